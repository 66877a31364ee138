/*
 * Measures how far the object moved along its forward axis since the last frame, adds that to a
 * running angle and sets the angle on each named joint through the Animator.
 */
#include "game/controls/car_wheels.h"

#include <cmath>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/ui/animator.h"

namespace game {

CRADLE_REGISTER(CarWheels)

namespace {

void CheckData(const CarWheels& w, std::vector<std::string>& faults) {
    if (!(w.wheelRadius > 0)) faults.push_back("wheelRadius: must be above 0, got " + std::to_string(w.wheelRadius));
    if (!w.GetComponent<engine::Animator>()) faults.push_back("the object has no Animator to turn the wheels with");
}

constexpr float kDegrees = 57.29578f;

}  // namespace

void CarWheels::reflect(engine::Reflection<CarWheels>& r) {
    r.field("wheels", &CarWheels::wheels)
        .field("wheelRadius", &CarWheels::wheelRadius)
        .field("turned", &CarWheels::turned)
        .check(&CheckData);
}

// Without this the first LateUpdate would measure from last_'s initial value and roll the wheels
// by the car's distance from there.
void CarWheels::Start() { last_ = transform().position(); }

void CarWheels::LateUpdate() {
    const engine::Vec3 now = transform().position();
    const engine::Vec3 forward = transform().rotation().Rotate({0, 0, 1});
    const float distance = engine::Dot(now - last_, forward);
    // Stored before the early returns, so a step that is skipped is not counted again later.
    last_ = now;
    if (distance == 0 || !(wheelRadius > 0)) return;
    // Distance over radius is in radians: 0.36 m on a 0.36 m wheel adds about 57.3 degrees. fmod
    // keeps the sign, so reversing may leave the angle between -360 and 0.
    turned = std::fmod(turned + distance / wheelRadius * kDegrees, 360.0f);
    auto* animator = GetComponent<engine::Animator>();
    if (!animator) return;
    const engine::Quat roll = engine::Quat::AxisAngle({1, 0, 0}, turned);
    if (jointsOf_ != wheels) {  // split once, not in every frame the car moves
        jointsOf_ = wheels;
        joints_.clear();
        std::istringstream names(wheels);
        for (std::string joint; names >> joint;) joints_.push_back(joint);
    }
    for (const std::string& joint : joints_) animator->SetJointRotation(joint, roll);
}

}  // namespace game
