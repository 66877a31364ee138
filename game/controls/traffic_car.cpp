#include "game/controls/traffic_car.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/time/time.h"
#include "game/controls/heading.h"

namespace game {

CRADLE_REGISTER(TrafficCar)

namespace {

// The traffic cars enabled in the current engine run, each listed once.
struct TrafficCars {
    std::vector<TrafficCar*> live;
};

TrafficCars& Traffic() {
    return engine::Engine::Current().Service<TrafficCars>([] { return std::make_unique<TrafficCars>(); });
}

// A solid part of the road user: its first enabled 3D collider's shape, else a
// point where it stands.
engine::Shape3D BodyOf(const engine::GameObject& go) {
    for (const auto& c : go.components())
        if (auto* col = dynamic_cast<const engine::Collider*>(c.get()); col && col->isActiveAndEnabled())
            return col->WorldShape();
    return engine::Sphere{go.transform().position(), 0.05f};
}

// Half the car's width and length on the ground, from its box collider, else 1 by 2.
engine::Vec2 Footprint(const engine::GameObject& go) {
    for (const auto& c : go.components())
        if (auto* box = dynamic_cast<const engine::BoxCollider*>(c.get())) {
            const engine::Vec3 s = go.transform().lossyScale();
            return {std::fabs(box->size.x * s.x) / 2, std::fabs(box->size.z * s.z) / 2};
        }
    return {1, 2};
}

void CheckData(const TrafficCar& car, std::vector<std::string>& faults) {
    if (car.waypoints.empty()) faults.push_back("waypoints: none; the car has nowhere to go");
    for (size_t i = 0; i < car.waypoints.size(); ++i)
        if (!car.waypoints[i]) faults.push_back("waypoints: entry " + std::to_string(i) + " is not set");
    if (car.speed < 0) faults.push_back("speed: must not be below 0");
    if (car.turnSpeed < 0) faults.push_back("turnSpeed: must not be below 0");
    if (car.lookAhead < 0) faults.push_back("lookAhead: must not be below 0");
    for (size_t i = 0; i < car.waitFor.size(); ++i)
        if (!car.waitFor[i]) faults.push_back("waitFor: entry " + std::to_string(i) + " is not set");
    if (!car.waypoints.empty() && (car.targetIndex < 0 || car.targetIndex >= static_cast<int>(car.waypoints.size())))
        faults.push_back("targetIndex: " + std::to_string(car.targetIndex) + " is not a waypoint");
}

}  // namespace

void TrafficCar::reflect(engine::Reflection<TrafficCar>& r) {
    r.field("waypoints", &TrafficCar::waypoints)
        .field("speed", &TrafficCar::speed)
        .field("turnSpeed", &TrafficCar::turnSpeed)
        .field("targetIndex", &TrafficCar::targetIndex)
        .field("lookAhead", &TrafficCar::lookAhead)
        .field("waitFor", &TrafficCar::waitFor)
        .field("laps", &TrafficCar::laps)
        .field("waiting", &TrafficCar::waiting)
        .check(&CheckData);
}

void TrafficCar::OnEnable() {
    auto& live = Traffic().live;
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
}

void TrafficCar::OnDisable() {
    std::erase(Traffic().live, this);
    waiting = false;
    blocker_ = nullptr;
}

const engine::GameObject* TrafficCar::InTheWay(engine::Vec3 way) const {
    const engine::Vec2 half = Footprint(gameObject());
    const engine::Vec3 at = transform().position();
    // A strip a little narrower than the car, from its nose to `lookAhead` beyond,
    // tall enough for anything on the road.
    engine::OrientedBox strip;
    strip.center = at + way * (half.y + lookAhead / 2) + engine::Vec3{0, 1, 0};
    strip.halfExtents = {0.8f * half.x, 2, lookAhead / 2};
    strip.rotation = engine::Quat::Euler({0, heading::Of(way), 0});
    auto blocks = [&](const engine::GameObject& other) {
        return &other != &gameObject() && other.activeInHierarchy() && engine::Overlaps(engine::Shape3D{strip}, BodyOf(other));
    };
    for (const TrafficCar* car : Traffic().live) {
        if (car == this || !blocks(car->gameObject())) continue;
        // It already waits for this one: this one goes, so that they never stand for ever.
        if (car->waiting && car->blocker_ == &gameObject()) continue;
        return &car->gameObject();
    }
    for (const auto& ref : waitFor)
        if (const engine::GameObject* other = ref.Live(); other && blocks(*other)) return other;
    return nullptr;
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
    if (lookAhead > 0) {
        const engine::GameObject* next = waypoints[targetIndex].Live();
        engine::Vec3 way = next ? next->transform().position() - p : engine::Vec3{};
        way.y = 0;
        const float len = Length(way);
        way = len > 1e-4f ? way * (1 / len) : heading::Forward(heading::OfRotation(t.rotation()));
        blocker_ = InTheWay(way);
        waiting = blocker_ != nullptr;
        if (waiting) return;
    }
    float left = speed * dt;
    engine::Vec3 facing{};
    // A frame may pass a waypoint and go on towards the next; each waypoint is
    // visited at most once a frame, so points on top of one another cannot spin it.
    for (int visited = 0; visited < n && left > 0; ++visited) {
        const engine::GameObject* point = waypoints[targetIndex].Live();
        if (!point) {
            Advance();
            continue;
        }
        const engine::Vec3 to = point->transform().position() - p;
        const float dist = Length(to);
        if (dist > 0) facing = to;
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
    if (facing.x != 0 || facing.z != 0) {
        const float from = heading::OfRotation(t.rotation());
        const float to = heading::Of(facing);
        const float yaw = turnSpeed > 0 ? heading::TurnTowards(from, to, turnSpeed * dt) : to;
        t.SetRotation(engine::Quat::Euler({0, yaw, 0}));
    }
}

}  // namespace game
