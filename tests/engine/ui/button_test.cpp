// Buttons: a click runs the click list only when the button is enabled, its object
// active in the hierarchy, and it is interactable; Press tells whether it ran.
#include "engine/ui/button.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "tests/engine/ui/ui_probe.h"

namespace {

using engine::Button;
using engine::GameObject;
using ui_test::UiTestListener;

//   Canvas
//     Panel
//       PlayButton [Button]
//   Listener [UiTestListener]
class ButtonTest : public ::testing::Test {
public:
    // The members are public because the arrange functions in the case table reach them from
    // outside the class. Declaration order matters too: the engine comes first, and each parent
    // object before its child.
    engine::Engine eng;
    GameObject* canvas = GameObject::Create("Canvas").Get();
    GameObject* panel = GameObject::Create("Panel", canvas).Get();
    GameObject* go = GameObject::Create("PlayButton", panel).Get();
    Button* button = go->AddComponent<Button>();
    GameObject* listenerObject = GameObject::Create("Listener").Get();
    UiTestListener* listener = listenerObject->AddComponent<UiTestListener>();

    // The call names its target by object path and its operation by component and name. It depends
    // on the object being called "Listener" and on the component's registered operation.
    ButtonTest() { ui_test::AddCall(button->onClick, "Listener", "UiTestListener.Bump"); }
};

// One row of the table: arrange brings the fixture into a state, and runs says whether a click
// must get through in that state.
struct ClickCase {
    const char* name;
    std::function<void(ButtonTest&)> arrange;
    bool runs;
};

TEST_F(ButtonTest, ClickRunsOnlyWhenTheButtonCanTakeIt) {
    const std::vector<ClickCase> cases = {
        {"ready", [](ButtonTest&) {}, true},
        {"not interactable", [](ButtonTest& t) { t.button->SetInteractable(false); }, false},
        {"own object inactive", [](ButtonTest& t) { t.go->SetActive(false); }, false},
        {"parent inactive", [](ButtonTest& t) { t.panel->SetActive(false); }, false},
        {"component disabled", [](ButtonTest& t) { t.button->SetEnabled(false); }, false},
        {"interactable again", [](ButtonTest& t) {
             t.button->SetInteractable(false);
             t.button->SetInteractable(true);
         }, true},
        {"reactivated", [](ButtonTest& t) {
             t.panel->SetActive(false);
             t.panel->SetActive(true);
         }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the four switches are set back before each. Otherwise a
        // button disabled by one case would also block the next.
        button->SetInteractable(true);
        button->SetEnabled(true);
        go->SetActive(true);
        panel->SetActive(true);
        c.arrange(*this);
        listener->heard.clear();
        // The invoked count runs on across the cases, so only the difference from here is
        // compared.
        const int before = button->onClick.invoked;
        EXPECT_EQ(button->CanPress(), c.runs);
        EXPECT_EQ(button->Press(), c.runs);
        button->Click();
        // Press and Click each run the list once, which makes two runs or none. CanPress only
        // answers the question; if it ran the list, the count would be three.
        EXPECT_EQ(button->onClick.invoked - before, c.runs ? 2 : 0);
        EXPECT_EQ(listener->heard.size(), c.runs ? 2u : 0u);
    }
}

TEST_F(ButtonTest, OperationsAsActionListsAndTheDriverCallThem) {
    const auto& type = Button::StaticType();
    ASSERT_TRUE(engine::InvokeOp(*go, type, *type.Op("SetInteractable"), false));
    // The operation itself succeeds even though the button refuses the click. A true result from
    // InvokeOp therefore does not say that the click list ran; the empty listener does.
    ASSERT_TRUE(engine::InvokeOp(*go, type, *type.Op("Click"), {}));
    EXPECT_TRUE(listener->heard.empty());
    EXPECT_EQ(engine::DescribeComponent(button)["interactable"], false);
    ASSERT_TRUE(engine::InvokeOp(*go, type, *type.Op("SetInteractable"), true));
    ASSERT_TRUE(engine::InvokeOp(*go, type, *type.Op("Click"), {}));
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"Bump"}));
    EXPECT_EQ(engine::DescribeComponent(button)["interactable"], true);
    // Two clicks were made, but the one on the button that was not interactable never reached the
    // list and is not counted.
    EXPECT_EQ(engine::Codec<engine::ActionList>::Write(button->onClick)["invoked"], 1);
}

TEST_F(ButtonTest, AClickThatHidesItsOwnPanelFinishesItsList) {
    // The call added by the fixture is dropped so that the hiding call can come first. Were Bump
    // still ahead of it, the test would not show that the list goes on after the panel is hidden.
    button->onClick.calls.clear();
    ui_test::AddCall(button->onClick, "Canvas/Panel", "GameObject.SetActive", false);
    ui_test::AddCall(button->onClick, "Listener", "UiTestListener.Bump");
    EXPECT_TRUE(button->Press());
    // The button's own object was never switched off; it is inactive because its parent panel is.
    EXPECT_FALSE(go->activeInHierarchy());
    EXPECT_EQ(listener->heard.size(), 1u) << "later calls of the list still run";
    EXPECT_FALSE(button->Press()) << "the hidden button takes no more clicks";
}

TEST_F(ButtonTest, TintFollowsInteractable) {
    button->disabledColor = {0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_EQ(button->tint(), button->normalColor);
    button->SetInteractable(false);
    // No frame runs between the change and this read, so the tint must follow the state at once.
    EXPECT_EQ(button->tint(), button->disabledColor);
}

TEST_F(ButtonTest, TargetGraphicResolvesToTheImage) {
    auto* image = go->AddComponent<engine::Image>();
    engine::LoadContext ctx;
    std::string err;
    // Loading the path does not set the pointer yet. It leaves one pending entry in the context,
    // with the component type to look for and a function that stores the result.
    ASSERT_TRUE(Button::StaticType().Field("targetGraphic")->load(button, "Canvas/Panel/PlayButton", ctx, err));
    ASSERT_EQ(ctx.refs.size(), 1u);
    EXPECT_EQ(ctx.refs[0].componentType, "Image");
    // This does by hand the step that normally finishes a load: the found component is handed to
    // the pending entry, and only then does targetGraphic point to the image.
    ctx.refs[0].assign(image->shared_from_this());
    EXPECT_EQ(button->targetGraphic.Get(), image);
}

}  // namespace
