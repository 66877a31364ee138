// A car model's wheels roll by the distance the car goes over their radius,
// forwards and back, and stand still with the car.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/model_renderer.h"
#include "engine/ui/animator.h"
#include "game/controls/car_wheels.h"
#include "tests/game/small_scene_fixture.h"

namespace {

class CarWheelsTest : public game_test::SmallSceneTest {
public:
    void SetUp() override {
        Load(R"({"name": "Street", "objects": [{"name": "Car", "transform": {"rotation": [0, 90, 0]}, "components": [
            {"type": "ModelRenderer", "model": "family_car.glb"}, {"type": "Animator"},
            {"type": "CarWheels", "wheelRadius": 0.4}]}]})");
        Frames(1);
    }
    // Where the rear left wheel's own up axis points, in the model's frame.
    engine::Vec3 WheelUp() {
        auto& renderer = Get<engine::ModelRenderer>("Car");
        const int joint = renderer.GetModel()->skeleton.Find("wheel.RL");
        EXPECT_GE(joint, 0);
        return renderer.ModelMatrices()[static_cast<size_t>(joint)].TransformVector({0, 1, 0});
    }
    void Move(float metres) {
        engine::Transform& t = Obj("Car").transform();
        t.SetPosition(t.position() + t.rotation().Rotate({0, 0, metres}));
        Frames(1);
        Frames(1);  // the pose of the frame after the move holds the roll
    }
};

TEST_F(CarWheelsTest, WheelsRollByDistanceOverRadius) {
    const float quarterTurn = 0.4f * 3.14159265f / 2;
    Move(quarterTurn);
    EXPECT_NEAR(Get<game::CarWheels>("Car").turned, 90, 0.01f);
    // The top of the wheel has rolled forward (+z of the car).
    const engine::Vec3 up = WheelUp();
    EXPECT_NEAR(up.z, 1, 1e-3f);
    EXPECT_NEAR(up.y, 0, 1e-3f);
    // Standing still holds them; reversing rolls them back.
    Frames(5);
    EXPECT_NEAR(Get<game::CarWheels>("Car").turned, 90, 0.01f);
    Move(-quarterTurn);
    EXPECT_NEAR(Get<game::CarWheels>("Car").turned, 0, 0.01f);
    EXPECT_NEAR(WheelUp().y, 1, 1e-3f);
    // Moving sideways is no roll.
    engine::Transform& t = Obj("Car").transform();
    t.SetPosition(t.position() + t.rotation().Rotate({1, 0, 0}));
    Frames(1);
    EXPECT_NEAR(Get<game::CarWheels>("Car").turned, 0, 0.01f);
}

TEST(CarWheelsData, NeedsAnAnimatorAndAPositiveRadius) {
    const auto faults = game_test::FaultsOf(R"({"name": "S", "objects": [{"name": "Car", "components": [
        {"type": "CarWheels", "wheelRadius": 0}]}]})");
    ASSERT_EQ(faults.size(), 2u) << ::testing::PrintToString(faults);
}

}  // namespace
