/*
 * Spends each frame's travel distance along a closed list of points, then turns the car towards
 * the last leg it was on. Update walks the list through Advance, which moves the index and counts
 * laps, so the index, the lap count and the position carry over to the next frame.
 */
#include "game/controls/traffic_car.h"

#include <cmath>

#include "engine/time/time.h"
#include "game/controls/heading.h"

namespace game {

CRADLE_REGISTER(TrafficCar)

namespace {

void CheckData(const TrafficCar& car, std::vector<std::string>& faults) {
    if (car.waypoints.empty()) faults.push_back("waypoints: none; the car has nowhere to go");
    for (size_t i = 0; i < car.waypoints.size(); ++i)
        if (!car.waypoints[i]) faults.push_back("waypoints: entry " + std::to_string(i) + " is not set");
    if (car.speed < 0) faults.push_back("speed: must not be below 0");
    if (car.turnSpeed < 0) faults.push_back("turnSpeed: must not be below 0");
    if (!car.waypoints.empty() && (car.targetIndex < 0 || car.targetIndex >= static_cast<int>(car.waypoints.size())))
        faults.push_back("targetIndex: " + std::to_string(car.targetIndex) + " is not a waypoint");
}

}  // namespace

void TrafficCar::reflect(engine::Reflection<TrafficCar>& r) {
    r.field("waypoints", &TrafficCar::waypoints)
        .field("speed", &TrafficCar::speed)
        .field("turnSpeed", &TrafficCar::turnSpeed)
        .field("targetIndex", &TrafficCar::targetIndex)
        .field("laps", &TrafficCar::laps)
        .check(&CheckData);
}

void TrafficCar::Advance() {
    // Counted as the car leaves index 0, before the index moves: a car that starts with target 0
    // has lap 1 on its first arrival.
    if (targetIndex == 0) ++laps;
    if (++targetIndex >= static_cast<int>(waypoints.size())) targetIndex = 0;
}

void TrafficCar::Update() {
    const int n = static_cast<int>(waypoints.size());
    if (n == 0) return;
    if (targetIndex < 0 || targetIndex >= n) targetIndex = 0;
    const float dt = engine::Time::deltaTime();
    if (dt <= 0) return;

    engine::Transform& t = transform();
    engine::Vec3 p = t.position();
    float left = speed * dt;
    engine::Vec3 facing{};
    // A frame may pass a waypoint and go on towards the next; each waypoint is
    // visited at most once a frame, so points on top of one another cannot spin it.
    for (int visited = 0; visited < n && left > 0; ++visited) {
        const engine::GameObject* point = waypoints[targetIndex].Live();
        // A missing point costs no distance but uses up one visit, so the loop ends even if all of
        // them are missing.
        if (!point) {
            Advance();
            continue;
        }
        const engine::Vec3 to = point->transform().position() - p;
        const float dist = Length(to);
        // A point the car already stands on gives no direction, so the previous leg's is kept.
        if (dist > 0) facing = to;
        // With 3 m left and a point 2 m away, the car lands on the point and takes 1 m into the
        // next leg. Since left is above 0 here, dist is too, and the division is defined.
        if (dist > left) {
            p = p + to * (left / dist);
            left = 0;
        } else {
            p = point->transform().position();
            left -= dist;
            Advance();
        }
    }
    t.SetPosition(p);
    // A purely vertical leg, or no leg at all, has no heading; the car keeps the one it has.
    if (facing.x != 0 || facing.z != 0) {
        const float from = heading::OfRotation(t.rotation());
        const float to = heading::Of(facing);
        const float yaw = turnSpeed > 0 ? heading::TurnTowards(from, to, turnSpeed * dt) : to;
        t.SetRotation(engine::Quat::Euler({0, yaw, 0}));
    }
}

}  // namespace game
