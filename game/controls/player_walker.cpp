/*
 * Turns the axis input into a step and a heading on the ground plane, and tells the animator what
 * came of it. Update first rules out the cases in which she stands, then moves her through the
 * CharacterController if an enabled one is there, or directly if not. The speed passed to
 * SetWalking is measured from the positions before and after the move, not taken from `speed`.
 */
#include "game/controls/player_walker.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/character_controller.h"
#include "engine/time/time.h"
#include "engine/ui/animator.h"
#include "game/controls/control_input.h"
#include "game/controls/heading.h"

namespace game {

CRADLE_REGISTER(PlayerWalker)

namespace {

void CheckData(const PlayerWalker& w, std::vector<std::string>& faults) {
    if (!(w.speed > 0)) faults.push_back("speed: must be above 0, got " + std::to_string(w.speed));
    if (w.turnSpeed < 0) faults.push_back("turnSpeed: must not be below 0");
    if (w.areaLimit < 0) faults.push_back("areaLimit: must not be below 0");
}

}  // namespace

void PlayerWalker::reflect(engine::Reflection<PlayerWalker>& r) {
    r.field("speed", &PlayerWalker::speed)
        .field("turnSpeed", &PlayerWalker::turnSpeed)
        .field("areaLimit", &PlayerWalker::areaLimit)
        .field("walkBool", &PlayerWalker::walkBool)
        .field("speedFloat", &PlayerWalker::speedFloat)
        .field("car", &PlayerWalker::car)
        .field("walking", &PlayerWalker::walking)
        .field("held", &PlayerWalker::held)
        .check(&CheckData);
}

void PlayerWalker::SetWalking(bool on, float metresPerSecond) {
    auto* animator = GetComponent<engine::Animator>();
    // Sent on every call, ahead of the early return, because the speed can change while `walking`
    // stays the same; the bool is sent only when it flips.
    if (animator && !speedFloat.empty()) animator->SetFloat(speedFloat, metresPerSecond);
    if (walking == on) return;
    walking = on;
    if (animator && !walkBool.empty()) animator->SetBool(walkBool, on);
}

void PlayerWalker::Update() {
    const CarDriver* driven = car.Live();
    if (held || (driven && driven->Driving())) {
        SetWalking(false);
        return;
    }
    const float dt = engine::Time::deltaTime();
    if (dt <= 0) return;  // paused: she stands as she was
    engine::Vec2 input = ControlInput::Current().Axis();
    const float len = std::sqrt(Dot(input, input));
    if (len == 0) {
        SetWalking(false);
        return;
    }
    // Scaled to length 1 so that the diagonal is no faster: (1, 1) becomes about (0.71, 0.71). The
    // zero case has returned above, so the division is sound.
    input = input * (1 / len);
    const engine::Vec3 dir{input.x, 0, input.y};

    engine::Transform& t = transform();
    const engine::Vec3 from = t.position();
    engine::Vec3 p = from + dir * (speed * dt);
    if (areaLimit > 0) {
        p.x = std::clamp(p.x, -areaLimit, areaLimit);
        p.z = std::clamp(p.z, -areaLimit, areaLimit);
    }
    auto* controller = GetComponent<engine::CharacterController>();
    if (controller && controller->isActiveAndEnabled())
        controller->Move(p - from);
    else
        t.SetPosition(p);
    // Read back because the controller may have moved her less than asked, or elsewhere.
    p = t.position();
    const float fromYaw = heading::OfRotation(t.rotation());
    const float toYaw = heading::Of(dir);
    // At 720 degrees per second a 0.02 s frame turns her by at most 14.4 degrees; she moves in the
    // new direction at once, while her body catches up.
    const float yaw = turnSpeed > 0 ? heading::TurnTowards(fromYaw, toYaw, turnSpeed * dt) : toYaw;
    t.SetRotation(engine::Quat::Euler({0, yaw, 0}));
    // Held at the area's edge or against a wall she moves slower than she tries
    // to, or not at all.
    const engine::Vec3 flat{p.x - from.x, 0, p.z - from.z};
    // Pushing against a wall keeps `walking` true with a speed near 0. dt is above 0 here, as the
    // paused case has already returned.
    SetWalking(true, engine::Length(flat) / dt);
}

}  // namespace game
