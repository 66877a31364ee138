// Touch on the real level in a window of a phone's shape: one thumb holds the
// accelerator at the bottom right while the other steers at the bottom left,
// both at once, through SDL's finger events (the window over SDL's offscreen
// video driver, no display needed).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "engine/render/gpu/context.h"
#include "engine/render/pointer.h"
#include "engine/render/ui_layout.h"
#include "engine/render/window.h"
#include "engine/ui/tap.h"
#include "game/controls/car_driver.h"
#include "game/controls/control_input.h"
#include "game/controls/touch_controls.h"
#include "tests/game/gameplay_fixture.h"

namespace {

constexpr int kWidth = 2400, kHeight = 1080;

class TouchDriveTest : public game_test::GamePlayTest {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        // Keeps Mesa's driver loaded while the window opens and closes its own.
        ASSERT_TRUE(engine::render::gpu::OffscreenContext(error)) << error;
        ASSERT_TRUE(window.Open({kWidth, kHeight, "Cradle touch", false}, error)) << error;
        window.Pump(eng, mouse);
    }
    void TearDown() override { window.Close(); }

    // A finger event at the middle of the object's rect on the window's canvas.
    void Finger(Uint32 type, SDL_FingerID id, const std::string& path) {
        const engine::GameObject* go = eng.FindObject(path);
        ASSERT_NE(go, nullptr) << path;
        const auto rect = engine::render::CanvasRectOf(*go, engine::render::FitCanvas(kWidth, kHeight).canvas);
        ASSERT_TRUE(rect) << path;
        const float scale = kHeight / 720.0f;
        SDL_Event e{};
        e.type = type;
        e.tfinger.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = (rect->x + rect->width / 2) * scale / kWidth;
        e.tfinger.y = (rect->y + rect->height / 2) * scale / kHeight;
        SDL_PushEvent(&e);
    }
    void Step() {
        window.Pump(eng, mouse);
        eng.Frame(game_test::kDt);
    }

    engine::render::Pointer mouse;
    engine::render::Window window;
};

TEST_F(TouchDriveTest, TwoFingersDriveAndSteerAtOnce) {
    Play(0);
    if (auto* ok = eng.FindObject("Canvas/InstructionsPanel/OkButton")) engine::TapObject(*ok);
    Step();
    // The level's driving part: the car is driven and the controls show its pad.
    engine::GameObject* controls = eng.FindObject("Canvas/Controls");
    ASSERT_NE(controls, nullptr);
    controls->SetActive(true);
    auto* touch = controls->GetComponent<game::TouchControls>();
    ASSERT_TRUE(touch && touch->car.Live());
    game::CarDriver& car = *touch->car.Live();
    car.SetDriving(true);
    Step();
    ASSERT_TRUE(eng.FindObject("Canvas/Controls/Drive/Gas")->activeInHierarchy());
    const game::ControlInput& input = game::ControlInput::Current();
    ASSERT_EQ(input.Axis(), (engine::Vec2{0, 0}));
    const engine::Vec3 start = car.transform().position();
    const engine::Vec3 heading = car.transform().rotation().Rotate({0, 0, 1});
    Finger(SDL_FINGERDOWN, 1, "Canvas/Controls/Drive/Gas");
    Step();
    EXPECT_EQ(input.Axis(), (engine::Vec2{0, 1}));
    Finger(SDL_FINGERDOWN, 2, "Canvas/Controls/Drive/Right");
    Step();
    EXPECT_EQ(input.Axis(), (engine::Vec2{1, 1})) << "accelerating and steering right together";
    for (int i = 0; i < 60; ++i) Step();
    const engine::Vec3 moved = car.transform().position() - start;
    const engine::Vec3 now = car.transform().rotation().Rotate({0, 0, 1});
    EXPECT_GT(engine::Length(moved), 1.0f) << "the car drives";
    EXPECT_GT(heading.z * now.x - heading.x * now.z, 0.05f) << "and turns to the right";
    // The steering thumb moves over to the left key and lifts; the accelerator stays held.
    Finger(SDL_FINGERUP, 2, "Canvas/Controls/Drive/Right");
    Step();
    EXPECT_EQ(input.Axis(), (engine::Vec2{0, 1}));
    Finger(SDL_FINGERDOWN, 3, "Canvas/Controls/Drive/Left");
    Step();
    EXPECT_EQ(input.Axis(), (engine::Vec2{-1, 1}));
    Finger(SDL_FINGERUP, 1, "Canvas/Controls/Drive/Gas");
    Finger(SDL_FINGERUP, 3, "Canvas/Controls/Drive/Left");
    Step();
    EXPECT_EQ(input.Axis(), (engine::Vec2{0, 0}));
}

}  // namespace
