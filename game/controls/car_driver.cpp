/*
 * Turns the two input axes into a signed speed along the car's heading, and that into a new
 * rotation and position, once a frame. Update first asks Driving whether the player has the car,
 * then settles speed, yaw and position in that order, each from the result before it. The speed
 * carries over between frames and drops to 0 when the car is not driven or is disabled.
 */
#include "game/controls/car_driver.h"

#include <algorithm>
#include <cmath>

#include "engine/time/time.h"
#include "game/controls/control_input.h"
#include "game/controls/heading.h"

namespace game {

CRADLE_REGISTER(CarDriver)

namespace {

void CheckData(const CarDriver& c, std::vector<std::string>& faults) {
    auto positive = [&](float v, const char* field) {
        // The negated comparison also reports NaN, for which v > 0 is false.
        if (!(v > 0)) faults.push_back(std::string(field) + ": must be above 0, got " + std::to_string(v));
    };
    positive(c.acceleration, "acceleration");
    positive(c.brakeDeceleration, "brakeDeceleration");
    positive(c.maxSpeed, "maxSpeed");
    positive(c.steerFullSpeed, "steerFullSpeed");
    if (c.maxReverseSpeed < 0) faults.push_back("maxReverseSpeed: must not be below 0");
    if (c.drag < 0) faults.push_back("drag: must not be below 0");
    if (c.areaLimit < 0) faults.push_back("areaLimit: must not be below 0");
    if (!c.driver && !c.driving) faults.push_back("driver: not set, and the car is not set driving; it can never be driven");
}

// `v` moved towards 0 by `step`, never past it.
float Slow(float v, float step) { return v > 0 ? std::max(0.0f, v - step) : std::min(0.0f, v + step); }

}  // namespace

void CarDriver::reflect(engine::Reflection<CarDriver>& r) {
    r.field("acceleration", &CarDriver::acceleration)
        .field("brakeDeceleration", &CarDriver::brakeDeceleration)
        .field("drag", &CarDriver::drag)
        .field("maxSpeed", &CarDriver::maxSpeed)
        .field("maxReverseSpeed", &CarDriver::maxReverseSpeed)
        .field("steerSpeed", &CarDriver::steerSpeed)
        .field("steerFullSpeed", &CarDriver::steerFullSpeed)
        .field("areaLimit", &CarDriver::areaLimit)
        .field("driver", &CarDriver::driver)
        .field("driving", &CarDriver::driving)
        .field("speed", &CarDriver::speed)
        .op("SetDriving", &CarDriver::SetDriving)
        .op("Driving", &CarDriver::Driving)
        .check(&CheckData);
}

bool CarDriver::Driving() const {
    if (!isActiveAndEnabled()) return false;
    if (driving) return true;
    // A missing driver does not count as away: with null here only `driving` can make the car
    // driven.
    const engine::GameObject* d = driver.Live();
    return d && !d->activeInHierarchy();
}

void CarDriver::Update() {
    if (!Driving()) {
        speed = 0;  // parked
        return;
    }
    const float dt = engine::Time::deltaTime();
    if (dt <= 0) return;
    const engine::Vec2 input = ControlInput::Current().Axis();

    // Braking stops at exactly 0, and the other direction begins a frame later. At -1 m/s, braking
    // at 16 m/s² for 0.1 s gives 0.6, which is cut to 0.
    if (input.y > 0)
        speed = speed < 0 ? std::min(0.0f, speed + brakeDeceleration * dt) : speed + acceleration * dt;
    else if (input.y < 0)
        speed = speed > 0 ? std::max(0.0f, speed - brakeDeceleration * dt) : speed - acceleration * dt;
    else
        speed = Slow(speed, drag * dt);
    speed = std::clamp(speed, -maxReverseSpeed, maxSpeed);

    engine::Transform& t = transform();
    float yaw = heading::OfRotation(t.rotation());
    if (input.x != 0) {
        // The sign of the speed carries into the grip, which reverses the turn when rolling
        // backwards. At 2 m/s with steerFullSpeed 4 it is 0.5, so 90 degrees a second become 45.
        const float grip = std::clamp(speed / steerFullSpeed, -1.0f, 1.0f);
        yaw += steerSpeed * input.x * grip * dt;
        t.SetRotation(engine::Quat::Euler({0, yaw, 0}));
    }
    engine::Vec3 p = t.position() + heading::Forward(yaw) * (speed * dt);
    if (areaLimit > 0) {
        // Each axis is held on its own and the speed is kept, so a car driven at an angle into the
        // edge slides along it.
        p.x = std::clamp(p.x, -areaLimit, areaLimit);
        p.z = std::clamp(p.z, -areaLimit, areaLimit);
    }
    t.SetPosition(p);
}

}  // namespace game
