// The pointer on the canvas: the topmost UI object that takes it gets the press,
// blocking panels stop it, a click needs down and up on the same button, held
// controls hear down and up, sliders drag, and a press on no UI taps the nearest
// world object whose collider the camera ray hits.
#include "engine/render/pointer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using engine::Vec2;
using render_test::RenderTestProbe;

// Anchor and pivot both sit in the top-left corner and y is negated, because UI positions grow
// upwards, so x and y read as pixels from the canvas's top-left. At(100, 100, 300, 200) covers x
// 100 to 400 and y 100 to 300. It returns a bare "rect" member without outer braces, for splicing
// into an object.
std::string At(int x, int y, int w, int h) {
    return R"("rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [)" + std::to_string(x) +
           ", " + std::to_string(-y) + "], \"size\": [" + std::to_string(w) + ", " + std::to_string(h) + "]}";
}

// A button at the rect whose click runs its own probe's Click.
std::string Button(const std::string& name, const std::string& rect, const std::string& extra = "") {
    // The click target is built as "Canvas/" plus the name, so this works only for direct children
    // of the canvas. `extra` lands inside the components array after the Button, so it has to
    // begin with a comma.
    return R"({"name": ")" + name + R"(", )" + rect +
           R"(, "components": [{"type": "Image"}, {"type": "RenderTestProbe"}, {"type": "Button", "onClick": [{"target": "Canvas/)" +
           name + R"(", "call": "RenderTestProbe.Click"}]})" + extra + "]}";
}

class PointerTest : public render_test::RenderFixture {
protected:
    // `children` is a comma-separated list, and later entries are drawn over earlier ones. The
    // canvas has the 1280 x 720 size that the pointer positions in these tests assume.
    void EnterUi(const std::string& children) {
        Enter(R"([{"name": "Canvas", "rect": {"size": [1280, 720]}, "children": [)" + children + "]}]");
    }
    RenderTestProbe& Probe(const std::string& path) { return Comp<RenderTestProbe>(path); }
    void Click(Vec2 p) {
        pointer.Down(*eng, p);
        pointer.Up(*eng, p);
    }
    // Kept across scenes, while Enter replaces the engine and its objects; a test that enters more
    // than one scene resets it.
    engine::render::Pointer pointer;
};

// Under spans x 100 to 400, y 100 to 300, and Over spans x 200 to 500, y 150 to 350, so (250, 200)
// lies in both and (120, 120) in Under alone. Over wins by coming later among the siblings. The
// last sum stays at 2 because a click on neither adds nothing.
TEST_F(PointerTest, TheTopmostOfOverlappingButtonsGetsTheClick) {
    EnterUi(Button("Under", At(100, 100, 300, 200)) + ", " + Button("Over", At(200, 150, 300, 200)));
    Click({250, 200});  // where both lie
    EXPECT_EQ(Probe("Canvas/Over").clicks, 1);
    EXPECT_EQ(Probe("Canvas/Under").clicks, 0);
    Click({120, 120});  // only the lower one
    EXPECT_EQ(Probe("Canvas/Under").clicks, 1);
    EXPECT_EQ(Probe("Canvas/Over").clicks, 1);
    Click({50, 50});  // neither
    EXPECT_EQ(Probe("Canvas/Under").clicks + Probe("Canvas/Over").clicks, 2);
}

// The box sits 100 to the right of the bar's centre at (640, 360), so unturned it would cover x
// 720 to 760. The parent's 90 degree turn carries that offset to 100 straight up, which is y 260
// on screen. Hit testing therefore has to apply the parent's rotation, not just the rects.
TEST_F(PointerTest, ATurnedButtonTakesThePressWhereItIsDrawn) {
    EnterUi(R"({"name": "Bar", "rect": {"size": [300, 100]}, "transform": {"rotation": [0, 0, 90]},
                "children": [{"name": "Box", "rect": {"position": [100, 0], "size": [40, 40]},
                              "components": [{"type": "Image"}, {"type": "RenderTestProbe"},
                                             {"type": "Button", "onClick": [{"target": "Canvas/Bar/Box", "call": "RenderTestProbe.Click"}]}]}]})");
    auto& probe = Comp<RenderTestProbe>("Canvas/Bar/Box");
    Click({740, 360});  // where it would be unturned
    EXPECT_EQ(probe.clicks, 0);
    Click({640, 260});  // a quarter round, above the centre
    EXPECT_EQ(probe.clicks, 1);
}

// `clicks` is what the button below should count after one click: 0 when the panel blocks it, 1
// when the press goes through.
struct BlockCase {
    const char* name;
    const char* panel;  // the object drawn over the button
    int clicks;
};

// Blocking depends on an active object with an enabled image that is a raycast target, not on what
// can be seen: an image with alpha 0 still stops the press, while a holder without any image does
// not.
TEST_F(PointerTest, PanelsOverAButtonBlockItUnlessTheyLetThePointerThrough) {
    const std::vector<BlockCase> cases = {
        {"image panel", R"({"name": "Panel", "rect": {"size": [1280, 720]}, "components": [{"type": "Image", "color": [0, 0, 0, 0.5]}]})", 0},
        {"panel of an invisible image", R"({"name": "Panel", "rect": {"size": [1280, 720]}, "components": [{"type": "Image", "color": [0, 0, 0, 0]}]})", 0},
        {"image without raycast target", R"({"name": "Panel", "rect": {"size": [1280, 720]}, "components": [{"type": "Image", "raycastTarget": false}]})", 1},
        {"disabled image", R"({"name": "Panel", "rect": {"size": [1280, 720]}, "components": [{"type": "Image", "enabled": false}]})", 1},
        {"inactive panel", R"({"name": "Panel", "active": false, "rect": {"size": [1280, 720]}, "components": [{"type": "Image"}]})", 1},
        {"empty holder", R"({"name": "Panel", "rect": {"size": [1280, 720]}})", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnterUi(Button("Play", At(100, 100, 300, 200)) + ", " + c.panel);
        // EnterUi has just destroyed the previous case's objects, so the pointer drops whatever it
        // remembered of them before the next click.
        pointer = {};
        Click({250, 200});
        EXPECT_EQ(Probe("Canvas/Play").clicks, c.clicks);
    }
}

// A spans x 100 to 300 and B x 500 to 700. The press belongs to the button that took the down, and
// the place of the up decides whether it becomes a click.
TEST_F(PointerTest, AClickNeedsDownAndUpOnTheSameButton) {
    EnterUi(Button("A", At(100, 100, 200, 100)) + ", " + Button("B", At(500, 100, 200, 100)));
    pointer.Down(*eng, {150, 150});
    EXPECT_EQ(pointer.pressed(), &Obj("Canvas/A"));
    pointer.Up(*eng, {550, 150});
    EXPECT_EQ(Probe("Canvas/A").clicks, 0);
    EXPECT_EQ(Probe("Canvas/B").clicks, 0);

    pointer.Down(*eng, {150, 150});
    pointer.Move(*eng, {900, 600});
    pointer.Up(*eng, {900, 600});
    EXPECT_EQ(Probe("Canvas/A").clicks, 0);

    // Leaving the button does not cancel the press for good: coming back before the release still
    // clicks. The count of 1 also shows that the two earlier attempts added nothing.
    pointer.Down(*eng, {150, 150});
    pointer.Move(*eng, {900, 600});
    pointer.Move(*eng, {160, 160});  // back onto it before letting go
    pointer.Up(*eng, {160, 160});
    EXPECT_EQ(Probe("Canvas/A").clicks, 1);
    EXPECT_EQ(pointer.pressed(), nullptr);

    pointer.Up(*eng, {160, 160});  // an up without a down does nothing
    EXPECT_EQ(Probe("Canvas/A").clicks, 1);
}

// Both buttons share one rect, with Locked on top. It must swallow the press rather than hand it
// down, or a greyed-out button would set off whatever lies behind it.
TEST_F(PointerTest, AButtonThatCannotBePressedTakesNoClickButStillBlocks) {
    EnterUi(Button("Under", At(100, 100, 300, 200)) + ", " + Button("Locked", At(100, 100, 300, 200)));
    Comp<engine::Button>("Canvas/Locked").SetInteractable(false);
    Click({200, 200});
    EXPECT_EQ(Probe("Canvas/Locked").clicks, 0);
    EXPECT_EQ(Probe("Canvas/Under").clicks, 0);
}

// A move is enough to set the hover, with no press, and moving onto empty canvas clears it to
// null.
TEST_F(PointerTest, HoverFollowsThePointer) {
    EnterUi(Button("A", At(100, 100, 200, 100)));
    pointer.Move(*eng, {150, 150});
    EXPECT_EQ(pointer.hovered(), &Obj("Canvas/A"));
    pointer.Move(*eng, {10, 10});
    EXPECT_EQ(pointer.hovered(), nullptr);
}

// The label covers x 110 to 390 and y 110 to 190, so (250, 150) hits the text first. The click and
// the hover go up to the parent that holds the Button, while down is heard by the label and the
// parent alike.
TEST_F(PointerTest, ALabelOnAButtonPassesThePressToIt) {
    EnterUi(R"({"name": "Play", )" + At(100, 100, 300, 100) +
            R"(, "components": [{"type": "Image"}, {"type": "RenderTestProbe"},
                 {"type": "Button", "onClick": [{"target": "Canvas/Play", "call": "RenderTestProbe.Click"}]}],
               "children": [{"name": "Label", "rect": {"size": [280, 80]}, "components": [{"type": "Text", "text": "PLAY"}, {"type": "RenderTestProbe"}]}]})");
    Click({250, 150});
    EXPECT_EQ(Probe("Canvas/Play").clicks, 1);
    EXPECT_EQ(pointer.hovered(), &Obj("Canvas/Play"));
    EXPECT_EQ(Probe("Canvas/Play/Label").downs, 1);  // both hear down and up
    EXPECT_EQ(Probe("Canvas/Play").downs, 1);
    EXPECT_EQ(Probe("Canvas/Play").ups, 1);
}

// Gas has no Button, so its clicks stay 0 however often it is pressed. Its ups must match its
// downs even when the pointer is released far away, or a held control would stay held.
TEST_F(PointerTest, HeldControlsHearDownAndUpWhereverThePointerComesUp) {
    EnterUi(R"({"name": "Gas", )" + At(1000, 500, 160, 160) +
            R"(, "components": [{"type": "Image"}, {"type": "RenderTestProbe"}],
               "children": [{"name": "Label", "rect": {"size": [100, 40]}, "components": [{"type": "Text", "text": "GAS"}]}]})");
    auto& gas = Probe("Canvas/Gas");
    pointer.Down(*eng, {1010, 510});
    EXPECT_EQ(gas.downs, 1);
    EXPECT_EQ(gas.ups, 0);
    pointer.Move(*eng, {200, 200});
    pointer.Up(*eng, {200, 200});
    EXPECT_EQ(gas.ups, 1);
    pointer.Down(*eng, {1080, 580});  // on the label in its middle
    pointer.Up(*eng, {1080, 580});
    EXPECT_EQ(gas.downs, 2);
    EXPECT_EQ(gas.ups, 2);
    EXPECT_EQ(gas.clicks, 0);
    // A release that never came: the next press ends the held one first.
    pointer.Down(*eng, {1010, 510});
    // The second down first sends the missing up, taking ups from 2 to 3, and then its own down,
    // taking downs from 3 to 4.
    pointer.Down(*eng, {1010, 510});
    EXPECT_EQ(gas.downs, 4);
    EXPECT_EQ(gas.ups, 3);
    pointer.Up(*eng, {1010, 510});
    EXPECT_EQ(gas.ups, 4);
}

// The slider spans x 100 to 500, so the value is (x - 100) / 400 of the 0 to 100 range: x 200
// gives 25 and x 400 gives 75. Only x matters once the drag has begun, and x 900 is held at the
// maximum. The list runs once for the down and once for each of the two moves; the release at the
// same place adds no fourth change.
TEST_F(PointerTest, DraggingASliderSetsItsValueAndRunsItsList) {
    EnterUi(R"({"name": "Volume", )" + At(100, 100, 400, 40) +
            R"(, "components": [{"type": "Image"}, {"type": "RenderTestProbe"},
                 {"type": "Slider", "minValue": 0, "maxValue": 100,
                  "onValueChanged": [{"target": "Canvas/Volume", "call": "RenderTestProbe.Changed"}]}]})");
    auto& slider = Comp<engine::Slider>("Canvas/Volume");
    auto& probe = Probe("Canvas/Volume");
    pointer.Down(*eng, {200, 120});
    EXPECT_NEAR(slider.value, 25, 0.01);
    EXPECT_EQ(probe.changes, 1);
    pointer.Move(*eng, {400, 300});  // off the slider, still dragging
    EXPECT_NEAR(slider.value, 75, 0.01);
    pointer.Move(*eng, {900, 120});
    EXPECT_NEAR(slider.value, 100, 0.01);
    pointer.Up(*eng, {900, 120});
    EXPECT_EQ(probe.changes, 3);
    pointer.Move(*eng, {100, 120});  // no longer dragging
    EXPECT_NEAR(slider.value, 100, 0.01);

    // At x 150 a working slider would drop to 12.5, so staying at 100 shows that the press was
    // ignored.
    slider.interactable = false;
    pointer.Down(*eng, {150, 120});
    pointer.Up(*eng, {150, 120});
    EXPECT_NEAR(slider.value, 100, 0.01);
}

// A camera at the origin looking along +z and two boxes with colliders on its axis.
const char* kWorld = R"([
    {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Far", "transform": {"position": [0, 0, 10]}, "components": [{"type": "BoxCollider", "size": [2, 2, 2]}, {"type": "RenderTestProbe"}]},
    {"name": "Near", "transform": {"position": [0, 0, 5]}, "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "RenderTestProbe"}]},
    {"name": "Side", "transform": {"position": [3, 0, 6], "rotation": [0, 45, 0]}, "components": [{"type": "BoxCollider"}, {"type": "RenderTestProbe"}]},
    {"name": "Canvas", "rect": {"size": [1280, 720]}, "children": [
        {"name": "Hud", "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "size": [200, 100]},
         "components": [{"type": "Image"}]}]}
])";

// The canvas fills the screen but has no image of its own, so a press off the HUD reaches the
// world. Near's sphere starts at depth 4.5 and Far's box at 9, both on the ray through the centre.
TEST_F(PointerTest, APressOnNoUiTapsTheNearestWorldObjectUnderIt) {
    Enter(kWorld);
    pointer.Down(*eng, {640, 360});
    pointer.Up(*eng, {640, 360});
    EXPECT_EQ(Probe("Near").taps, 1);
    EXPECT_EQ(Probe("Far").taps, 0);

    // An inactive object is no longer hit, so the same ray now reaches Far. The tap is counted on
    // the down, before any up.
    Obj("Near").SetActive(false);
    pointer.Down(*eng, {640, 360});
    EXPECT_EQ(Probe("Far").taps, 1);

    // The side box: 3 units right and 6 ahead projects 3/6 * 623.5 pixels right of the centre.
    pointer.Down(*eng, {640 + 311, 360});
    EXPECT_EQ(Probe("Side").taps, 1);

    // 300 pixels above the centre, while Far's front face, 1 unit high at depth 9, reaches only
    // about 69 pixels up.
    pointer.Down(*eng, {640, 60});  // above everything
    pointer.Down(*eng, {50, 40});   // on the HUD: the UI takes it
    EXPECT_EQ(Probe("Far").taps + Probe("Side").taps, 2);
    EXPECT_EQ(Probe("Near").taps, 1);
}

// The box stands where the other scene's camera would see it, but without a camera there is no ray
// to cast, and the answer is null.
TEST_F(PointerTest, WorldObjectAtFindsNothingWithoutACamera) {
    Enter(R"([{"name": "Box", "transform": {"position": [0, 0, 5]}, "components": [{"type": "BoxCollider"}]}])");
    EXPECT_EQ(engine::render::Pointer::WorldObjectAt(*eng, {640, 360}), nullptr);
}

}  // namespace
