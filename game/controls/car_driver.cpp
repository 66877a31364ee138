/*
 * Turns the player's axis input into a signed speed, a yaw and a step over the ground. Update
 * settles the speed first, steers by that speed, then steps along the new heading, so the order of
 * the three matters. With a solid box on the object the step goes through the ground mover, and a
 * blocked step goes on to Bump, whose lower speed is what the next frame starts from. touching_
 * carries from frame to frame whether the car was already running into something.
 */
#include "game/controls/car_driver.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/ground_mover.h"
#include "engine/time/time.h"
#include "game/controls/control_input.h"
#include "game/controls/heading.h"

namespace game {

CRADLE_REGISTER(CarDriver)

namespace {

void CheckData(const CarDriver& c, std::vector<std::string>& faults) {
    auto positive = [&](float v, const char* field) {
        // Written as a negated test so that NaN, which compares false with everything, is reported
        // as well.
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

constexpr float kHeadOn = 0.7071f;  // cosine of 45 degrees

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
    const engine::GameObject* d = driver.Live();
    // With no live driver object this is false, not true: a driver that is gone does not count as
    // away, and only `driving` can then keep the car driven.
    return d && !d->activeInHierarchy();
}

void CarDriver::Update() {
    if (!Driving()) {
        speed = 0;  // parked
        // Cleared so that the first slanted contact after parking counts as a fresh blow in Bump.
        touching_ = false;
        return;
    }
    const float dt = engine::Time::deltaTime();
    if (dt <= 0) return;
    const engine::Vec2 input = ControlInput::Current().Axis();

    // A pedal against the motion stops at exactly 0 and only pushes the other way from the next
    // frame: at -0.1 m/s, braking at 16 over 0.02 s would add 0.32, but the result is held at 0.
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
        // Signed, so reversing swaps the turn: with steerFullSpeed 4, a speed of 2 gives 0.5 and
        // 45 degrees per second at steerSpeed 90, and a speed of -2 gives the same turn the other
        // way. At rest it is 0 and the car cannot turn on the spot.
        const float grip = std::clamp(speed / steerFullSpeed, -1.0f, 1.0f);
        yaw += steerSpeed * input.x * grip * dt;
        t.SetRotation(engine::Quat::Euler({0, yaw, 0}));
    }
    const engine::Vec3 from = t.position();
    engine::Vec3 p = from + heading::Forward(yaw) * (speed * dt);
    if (areaLimit > 0) {
        p.x = std::clamp(p.x, -areaLimit, areaLimit);
        p.z = std::clamp(p.z, -areaLimit, areaLimit);
    }
    const engine::BoxCollider* body = SolidBody();
    if (!body) {
        t.SetPosition(p);
        return;
    }
    const engine::Shape3D shape = body->WorldShape();
    // The step asked for is the one already clamped to the area. std::get requires that the
    // collider's world shape holds an OrientedBox and throws otherwise.
    const engine::GroundMove m = engine::MoveOnGround(std::get<engine::OrientedBox>(shape), p - from, &gameObject(), near_);
    t.SetPosition(from + m.moved);
    const bool hit = m.blocked && Bump(p - from, m.normal, dt);
    // Set only after Bump has run, because Bump reads the previous frame's value to tell a first
    // blow from scraping.
    touching_ = hit;
}

const engine::BoxCollider* CarDriver::SolidBody() const {
    for (const auto& c : gameObject().components())
        if (auto* box = dynamic_cast<const engine::BoxCollider*>(c.get()); box && !box->isTrigger && box->isActiveAndEnabled())
            return box;
    return nullptr;
}

// Met head on (within 45 degrees of square) the car stops. Met at a slant it
// glances off: the blow takes the share of its speed that went into the solid,
// and while it scrapes along, the brakes' deceleration works on that share.
bool CarDriver::Bump(engine::Vec3 motion, engine::Vec3 away, float dt) {
    const float length = engine::Length(motion);
    if (length == 0) return false;
    // The cosine of the angle between the motion and the line straight into the solid, given a
    // unit `away`. A car meeting a wall at 30 degrees to its surface gets 0.5: the first blow cuts
    // 14 m/s to 7, and each further frame of contact slows it at 16 * 0.5 = 8 m/s².
    const float into = -engine::Dot(motion * (1 / length), away);
    if (into <= 0) return false;  // pushed from the side or behind: its own way is free
    if (into >= kHeadOn)
        speed = 0;
    else if (!touching_)
        speed *= 1 - into;
    else
        speed = Slow(speed, brakeDeceleration * into * dt);
    return true;
}

}  // namespace game
