// The on-screen controls: the walking pad while she walks, the pedals and
// steering while the car is driven; a held button lets go when the controls
// are hidden, and the controls object itself is left to the gameplay screen.
#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "game/controls/touch_controls.h"
#include "tests/game/controls/controls_fixture.h"

namespace {

using game::Control;
using game::ControlInput;

// Runs a scene with the mother, a car and two pads under one controls object, and checks which pad
// shows and which control counts as held. Whether the mother is active decides the pad: the tests
// switch her on or off, step a frame and read the result. Buttons report to the shared
// ControlInput, which the walker and the car act on. Being hidden ends a button's hold just as
// lifting the finger does.
const char* kDoc = R"({"objects": [
  {"name": "Mother", "tag": "Player", "components": [{"type": "PlayerWalker", "car": "Car", "turnSpeed": 0}]},
  {"name": "Car", "transform": {"position": [20, 0, 0]}, "components": [{"type": "CarDriver", "driver": "Mother"}]},
  {"name": "Canvas", "rect": {"size": [1280, 720]}, "children": [
    {"name": "Controls", "rect": {"size": [1280, 720]},
     "components": [{"type": "TouchControls", "car": "Car", "walkPad": "Canvas/Controls/Walk",
                     "drivePad": "Canvas/Controls/Drive"}],
     "children": [
       {"name": "Walk", "rect": {"size": [1280, 720]}, "children": [
         {"name": "Up", "rect": {"size": [90, 90]}, "components": [{"type": "Image"}, {"type": "TouchButton", "control": "Forward"}]}]},
       {"name": "Drive", "active": false, "rect": {"size": [1280, 720]}, "children": [
         {"name": "Gas", "rect": {"size": [90, 90]}, "components": [{"type": "Image"}, {"type": "TouchButton", "control": "Forward"}]},
         {"name": "Brake", "rect": {"size": [90, 90]}, "components": [{"type": "Image"}, {"type": "TouchButton", "control": "Back"}]}]}
     ]}
  ]}
]})";

class TouchControlsTest : public game_test::ControlsTest {
public:
    // The frame after loading lets the components run once, so tests start from a settled choice
    // of pad.
    void SetUp() override {
        Load(kDoc);
        Step(1);
    }
    bool Shown(const std::string& path) { return Obj(path).activeInHierarchy(); }
};

TEST_F(TouchControlsTest, TheWalkingPadShowsWhileSheWalksAndThePedalsWhileSheDrives) {
    EXPECT_TRUE(Shown("Canvas/Controls/Walk"));
    EXPECT_FALSE(Shown("Canvas/Controls/Drive"));
    // Nothing calls SetDriving here: deactivating the car's driver is enough to bring up the
    // pedals and let the gas move the car.
    Obj("Mother").SetActive(false);
    Step(1);
    EXPECT_FALSE(Shown("Canvas/Controls/Walk"));
    EXPECT_TRUE(Shown("Canvas/Controls/Drive"));
    Get<game::TouchButton>("Canvas/Controls/Drive/Gas").OnPointerDown();
    Step(10);
    EXPECT_GT(At("Car").z, 0);
    Obj("Mother").SetActive(true);
    Step(1);
    EXPECT_TRUE(Shown("Canvas/Controls/Walk"));
    EXPECT_FALSE(Shown("Canvas/Controls/Drive"));
    // OnPointerUp was never called for the gas button, so only the hiding of its pad can have
    // ended the hold.
    EXPECT_FALSE(ControlInput::Current().TouchHeld(Control::Forward));  // the hidden pedal let go
}

TEST_F(TouchControlsTest, HidingTheControlsLetsGoOfAHeldButtonAndTheyStayHidden) {
    auto& up = Get<game::TouchButton>("Canvas/Controls/Walk/Up");
    up.OnPointerDown();
    EXPECT_TRUE(up.held);
    EXPECT_TRUE(ControlInput::Current().Held(Control::Forward));
    Obj("Canvas/Controls").SetActive(false);  // as the gameplay screen does at the end of a level
    EXPECT_FALSE(up.held);
    EXPECT_FALSE(ControlInput::Current().Held(Control::Forward));
    // Her place is taken after the release, so any movement in the next 10 frames would come from
    // a hold left behind.
    const engine::Vec3 p = At("Mother");
    Step(10);
    game_test::ExpectNear(At("Mother"), p);
    // This reads the object's own flag: the pad switching during those frames must not turn its
    // parent back on.
    EXPECT_FALSE(Obj("Canvas/Controls").activeSelf());
}

TEST_F(TouchControlsTest, AHeldButtonTintsItsImageAndLettingGoRestoresIt) {
    auto& up = Get<game::TouchButton>("Canvas/Controls/Walk/Up");
    auto& image = Get<engine::Image>("Canvas/Controls/Walk/Up");
    // An unusual colour with partial alpha shows that the button brings back what the image had,
    // not a fixed default.
    image.color = {0.2f, 0.4f, 0.6f, 0.5f};
    up.OnPointerDown();
    EXPECT_EQ(image.color, up.pressedColor);
    // Were the colour saved again here, the tint would be saved as the original and stay after the
    // release. One up must also be enough to end the hold after two downs.
    up.OnPointerDown();  // a second down is the same hold
    up.OnPointerUp();
    EXPECT_EQ(image.color, (engine::Color{0.2f, 0.4f, 0.6f, 0.5f}));
    EXPECT_FALSE(ControlInput::Current().Held(Control::Forward));
}

TEST_F(TouchControlsTest, TwoButtonsOfOneControlHoldItUntilBothLetGo) {
    // No frame is stepped in this test: the controls choose one pad by the mother's state, and
    // hiding this one again would let go of the gas button early.
    Obj("Canvas/Controls/Drive").SetActive(true);  // shown by hand for the measure; both pads take touches
    auto& up = Get<game::TouchButton>("Canvas/Controls/Walk/Up");
    auto& gas = Get<game::TouchButton>("Canvas/Controls/Drive/Gas");
    up.Press();
    gas.Press();
    up.Let();
    // Two holds less one leave one, so the control stays held; a plain on/off flag would already
    // be off here.
    EXPECT_TRUE(ControlInput::Current().TouchHeld(Control::Forward));
    gas.Let();
    EXPECT_FALSE(ControlInput::Current().TouchHeld(Control::Forward));
}

TEST(TouchControlsData, PadsAndButtonsMustBeWired) {
    // Neither object has a rect, which is what the button's message is about. The two missing pads
    // must be reported separately, in the same load.
    const std::string doc = R"({"objects": [{"name": "C", "components": [{"type": "TouchControls"}]},
        {"name": "B", "components": [{"type": "TouchButton"}]}]})";
    const std::string all = ::testing::PrintToString(game_test::FaultsOf(doc));
    EXPECT_NE(all.find("TouchControls.walkPad: not set"), std::string::npos) << all;
    EXPECT_NE(all.find("TouchControls.drivePad: not set"), std::string::npos) << all;
    EXPECT_NE(all.find("TouchButton.control: the button is not a UI object"), std::string::npos) << all;
}

}  // namespace
