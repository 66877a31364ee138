/*
 * Picks a target, works out the place to see it from, pulls that place in front of walls and turns
 * the camera to the target. Snap goes there in one jump, while LateUpdate covers part of the gap
 * each frame; both use the same Target, Goal, InView and Look steps. The only state carried
 * between frames is the camera's own position, so easing starts from wherever the last frame left
 * it. With no target the camera stays as it is.
 */
#include "game/controls/follow_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/time/time.h"
#include "game/controls/heading.h"

namespace game {

CRADLE_REGISTER(FollowCamera)

namespace {

void CheckData(const FollowCamera& fc, std::vector<std::string>& faults) {
    if (!fc.player && !fc.car) faults.push_back("player: not set, nor the car; the camera has nothing to follow");
    if (fc.smoothing < 0) faults.push_back("smoothing: must not be below 0");
    if (fc.wallMargin < 0) faults.push_back("wallMargin: must not be below 0");
}

}  // namespace

void FollowCamera::reflect(engine::Reflection<FollowCamera>& r) {
    r.field("player", &FollowCamera::player)
        .field("car", &FollowCamera::car)
        .field("offset", &FollowCamera::offset)
        .field("carOffset", &FollowCamera::carOffset)
        .field("carOffsetTurns", &FollowCamera::carOffsetTurns)
        .field("lookHeight", &FollowCamera::lookHeight)
        .field("smoothing", &FollowCamera::smoothing)
        .field("snapOnStart", &FollowCamera::snapOnStart)
        .field("avoidWalls", &FollowCamera::avoidWalls)
        .field("wallMargin", &FollowCamera::wallMargin)
        .field("zones", &FollowCamera::zones)
        .op("Snap", &FollowCamera::Snap)
        .check(&CheckData);
}

engine::GameObject* FollowCamera::Target() const {
    CarDriver* c = car.Live();
    if (c && c->Driving()) return &c->gameObject();
    if (auto* p = player.Live(); p && p->activeInHierarchy()) return p;
    if (c && c->gameObject().activeInHierarchy()) return &c->gameObject();
    return nullptr;
}

engine::Vec3 FollowCamera::Goal(const engine::GameObject& target) const {
    const engine::Vec3 at = target.transform().position();
    const CarDriver* c = car.Live();
    // The car has its own offset and never looks at the zones, even when it stands inside one.
    if (c && &c->gameObject() == &target) {
        if (!carOffsetTurns) return at + carOffset;
        // Only the heading is taken from the car's rotation, so a car that pitches or rolls does
        // not tilt the offset.
        const float yaw = heading::OfRotation(target.transform().rotation());
        return at + engine::Quat::Euler({0, yaw, 0}).Rotate(carOffset);
    }
    // The first match wins, so where zones overlap their order in the list decides.
    for (const auto& z : zones)
        if (const CameraZone* zone = z.Live(); zone && zone->Holds(at)) return at + zone->offset;
    return at + offset;
}

void FollowCamera::Look(const engine::GameObject& target) {
    const engine::Vec3 at = target.transform().position() + engine::Vec3{0, lookHeight, 0};
    transform().SetRotation(heading::LookAt(transform().position(), at));
}

engine::Vec3 FollowCamera::InView(const engine::GameObject& target, engine::Vec3 place) const {
    if (!avoidWalls || !engine::Engine::HasCurrent()) return place;
    const engine::Vec3 eye = target.transform().position() + engine::Vec3{0, lookHeight, 0};
    const engine::Vec3 back = place - eye;
    const float distance = engine::Length(back);
    if (!(distance > 0)) return place;
    const engine::Vec3 dir = back * (1 / distance);
    engine::RaycastHit hit;
    // The ray reaches wallMargin past the wanted place, so a wall just behind the camera counts
    // too: with a distance of 10 and a margin of 0.3, a hit at 10.2 brings the camera in to 9.9.
    if (!engine::Engine::Current().physics().Raycast(eye, dir, distance + wallMargin, hit, &target)) return place;
    // A solid nearer than the margin would give a negative distance and put the camera beyond the
    // look point; 0 leaves it on that point.
    const float keep = std::max(0.0f, hit.distance - wallMargin);
    return keep < distance ? eye + dir * keep : place;
}

void FollowCamera::Start() {
    if (snapOnStart) Snap();
}

void FollowCamera::Snap() {
    const engine::GameObject* target = Target();
    if (!target) return;
    transform().SetPosition(InView(*target, Goal(*target)));
    Look(*target);
}

void FollowCamera::LateUpdate() {
    const engine::GameObject* target = Target();
    if (!target) return;
    const float dt = engine::Time::deltaTime();
    if (dt <= 0) return;
    const engine::Vec3 goal = Goal(*target);
    // The exponential makes the easing independent of frame rate: at smoothing 3, one frame of 0.1
    // s closes about 26% of the gap, and two frames of 0.05 s close the same.
    const float k = smoothing > 0 ? 1 - std::exp(-smoothing * dt) : 1;
    const engine::Vec3 p = transform().position();
    transform().SetPosition(InView(*target, p + (goal - p) * k));
    // Must follow SetPosition, since Look aims from the camera's current position.
    Look(*target);
}

}  // namespace game
