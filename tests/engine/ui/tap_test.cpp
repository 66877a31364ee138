// Taps on objects: a button takes the tap as a click (when it can); otherwise an
// active object with an enabled collider takes it and its components hear OnTap.
#include "engine/ui/tap.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/ui/button.h"
#include "tests/engine/physics/physics_probe.h"
#include "tests/engine/ui/ui_probe.h"

namespace {

using engine::GameObject;
using physics_test::PhysicsTestProbe;
using ui_test::UiTestListener;

// The members are public because the lambdas in the case table reach them through a `TapTest&`,
// which protected access from a test's derived class would not allow. The listener has its own
// object, so a case that deactivates the tapped object does not touch it.
class TapTest : public ::testing::Test {
public:
    engine::Engine eng;
    GameObject* listenerObject = GameObject::Create("Listener").Get();
    UiTestListener* listener = listenerObject->AddComponent<UiTestListener>();

    // The click runs `Bump` on "Listener", so the number of entries in `heard` is the number of
    // times the button's list ran.
    engine::Button* MakeButton(GameObject* go) {
        auto* b = go->AddComponent<engine::Button>();
        ui_test::AddCall(b->onClick, "Listener", "UiTestListener.Bump");
        return b;
    }
};

// Clicks and taps are counted apart so that a row shows which of the two paths took the tap, while
// `handled` is what `TapObject` returns.
struct TapCase {
    const char* name;
    std::function<void(GameObject*, TapTest&)> arrange;
    bool handled;
    size_t clicks;  // runs of the button's list
    size_t taps;    // OnTap heard by the probe
};

TEST_F(TapTest, WhoTakesATap) {
    const std::vector<TapCase> cases = {
        {"button", [](GameObject* go, TapTest& t) { t.MakeButton(go); }, true, 1, 0},
        {"button not interactable",
         [](GameObject* go, TapTest& t) { t.MakeButton(go)->SetInteractable(false); }, false, 0, 0},
        {"button inactive",
         [](GameObject* go, TapTest& t) {
             t.MakeButton(go);
             go->SetActive(false);
         }, false, 0, 0},
        {"collider", [](GameObject* go, TapTest&) { go->AddComponent<engine::BoxCollider>(); }, true, 0, 1},
        {"2D collider", [](GameObject* go, TapTest&) { go->AddComponent<engine::CircleCollider2D>(); }, true, 0, 1},
        {"disabled collider",
         [](GameObject* go, TapTest&) { go->AddComponent<engine::BoxCollider>()->SetEnabled(false); }, false, 0, 0},
        {"inactive collider",
         [](GameObject* go, TapTest&) {
             go->AddComponent<engine::BoxCollider>();
             go->SetActive(false);
         }, false, 0, 0},
        {"neither", [](GameObject*, TapTest&) {}, false, 0, 0},
        {"a button comes before a collider",
         [](GameObject* go, TapTest& t) {
             // The collider is added first, so the button wins by its kind and not by the order of
             // the components.
             go->AddComponent<engine::BoxCollider>();
             t.MakeButton(go);
         }, true, 1, 0},
        {"a blocked button does not fall through to the collider",
         [](GameObject* go, TapTest& t) {
             // The collider here is enabled and would take the tap on its own, as the "collider"
             // row shows; the blocked button still ends the matter with `handled` false and a
             // silent probe.
             go->AddComponent<engine::BoxCollider>();
             t.MakeButton(go)->SetInteractable(false);
         }, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = GameObject::Create(c.name).Get();
        // Each object gets a probe, also in the "neither" row, which shows that a component able
        // to hear `OnTap` is not enough without a collider.
        auto* probe = go->AddComponent<PhysicsTestProbe>();
        c.arrange(go, *this);
        // The listener is shared by all rows and must be emptied; the tapped object and its probe
        // are new each time.
        listener->heard.clear();
        EXPECT_EQ(engine::TapObject(*go), c.handled);
        EXPECT_EQ(listener->heard.size(), c.clicks);
        EXPECT_EQ(probe->notes.size(), c.taps);
    }
}

TEST_F(TapTest, ADestroyedObjectTakesNoTap) {
    // Kept as the handle, not as a raw pointer, because it is used again after the object's
    // destruction.
    auto go = GameObject::Create("Gone");
    MakeButton(go.Get());
    engine::Destroy(go.Get());
    // A frame runs between `Destroy` and the tap, so the tap comes after the destruction has had
    // its turn in the frame loop.
    eng.Frame(1.0 / 60);
    EXPECT_FALSE(engine::TapObject(*go));
    EXPECT_TRUE(listener->heard.empty());
}

}  // namespace
