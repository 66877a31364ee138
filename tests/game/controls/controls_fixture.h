// A small world for the control components: the mother with her walker, the car
// with its driver, and an on-screen button for each control, held and let go as
// the desktop pointer would. Frames are 0.1 s so distances read as round numbers.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/time/time.h"
#include "game/controls/car_driver.h"
#include "game/controls/control_input.h"
#include "game/controls/player_walker.h"
#include "game/controls/touch_button.h"
#include "tests/game/small_scene_fixture.h"

namespace game_test {

constexpr double kStep = 0.1;

inline std::string ControlsWorld(const std::string& walker = R"("speed": 4, "turnSpeed": 0)",
                                 const std::string& car = R"("maxSpeed": 10, "acceleration": 5)") {
    auto button = [](const char* name, const char* control, int x) {
        return std::string(R"({"name": ")") + name + R"(", "rect": {"position": [)" + std::to_string(x) +
               R"(, -250], "size": [100, 100]}, "components": [{"type": "Image", "color": "#FFFFFF80"},
               {"type": "TouchButton", "control": ")" + control + R"("}]})";
    };
    return R"({"objects": [
      {"name": "Mother", "tag": "Player", "components": [
        {"type": "Animator", "controller": "Mother"},
        {"type": "PlayerWalker", "car": "Car", )" + walker + R"(}]},
      {"name": "Car", "tag": "Player", "transform": {"position": [20, 0, 0]}, "components": [
        {"type": "CarDriver", "driver": "Mother", )" + car + R"(}]},
      {"name": "Canvas", "rect": {"size": [1280, 720]}, "children": [)" +
           button("Forward", "Forward", -300) + "," + button("Back", "Back", -150) + "," + button("Left", "Left", 150) +
           "," + button("Right", "Right", 300) + R"(]}
    ]})";
}

class ControlsTest : public SmallSceneTest {
public:
    void Step(int n) { Frames(n, kStep); }
    engine::Vec3 At(const std::string& path) { return Obj(path).transform().position(); }
    float Heading(const std::string& path) { return Obj(path).transform().eulerAngles().y; }
    game::TouchButton& ButtonFor(const std::string& control) { return Get<game::TouchButton>("Canvas/" + control); }
    void Key(const std::string& key, bool held) { eng.SetKeyHeld(key, held); }
};

inline void ExpectNear(engine::Vec3 a, engine::Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace game_test
