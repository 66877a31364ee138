// The mother's character controller, the car and the follow camera's ray, each
// for one frame among 2,000 static solid colliders: boxes of 1 to 6 m (some
// turned) and a few spheres, on a jittered grid 4 m apart over a 180 m square, as
// a town's walls, furniture, trees and parked cars. The walker goes at 5 m/s and
// the car at 14 m/s, both at 60 frames a second, on a course that keeps running
// into things and sliding along them; the ray is the camera's 15 m look back.
// The `blocked` counter is the share of frames in which a solid cut the move
// short. `BM_WalkerAgainstEverything` is the same walker box tested against every
// collider's shape with no broad phase, for reference.
// Goal: a walker or car frame within 0.2 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/contact.h"
#include "engine/physics/ground_mover.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"

namespace {

constexpr int kSolids = 2000;
constexpr float kSpacing = 4;
constexpr float kFrame = 1.0f / 60;

engine::EngineConfig Quiet() {
    engine::EngineConfig config;
    config.logToStderr = false;
    return config;
}

struct Town {
    engine::Engine eng{Quiet()};
    std::vector<engine::Shape3D> shapes;  // every solid's world shape, for the reference loop
    int side = 0;

    Town() {
        side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(kSolids))));
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> jitter(-0.6f, 0.6f), size(0.5f, 3.0f), turn(0, 90), chance(0, 1);
        for (int i = 0; i < kSolids; ++i) {
            auto go = engine::GameObject::Create("Solid" + std::to_string(i));
            const engine::Vec3 at{(i % side) * kSpacing + jitter(rng), 1, (i / side) * kSpacing + jitter(rng)};
            go->transform().SetPosition(at);
            engine::Collider* c = nullptr;
            if (chance(rng) < 0.1f) {
                auto* s = go->AddComponent<engine::SphereCollider>();
                s->radius = 0.4f;
                c = s;
            } else {
                auto* b = go->AddComponent<engine::BoxCollider>();
                b->size = {size(rng), 2, size(rng)};
                if (chance(rng) < 0.3f) go->transform().SetEulerAngles({0, turn(rng), 0});
                c = b;
            }
            c->isTrigger = false;
            shapes.push_back(c->WorldShape());
        }
        eng.physics().Step();  // the solids are seen as of a step
    }
    // A point in the middle of the town, in a street between the solids.
    engine::Vec3 Middle() const { return {side * kSpacing / 2 + kSpacing / 2, 0, side * kSpacing / 2 + kSpacing / 2}; }
};

// A course that turns a full circle every four seconds, started again from the
// middle every ten, so that the mover keeps meeting solids at every angle.
struct Course {
    int frame = 0;
    engine::Vec3 Direction() {
        const float a = static_cast<float>(frame % 240) * (6.2831853f / 240);
        ++frame;
        return {std::sin(a), 0, std::cos(a)};
    }
    bool Restart() const { return frame % 600 == 0; }
};

void BM_WalkerFrame(benchmark::State& state) {
    Town town;
    auto go = engine::GameObject::Create("Mother");
    auto* walker = go->AddComponent<engine::CharacterController>();
    walker->radius = 0.4f;
    walker->height = 1.8f;
    go->transform().SetPosition(town.Middle());
    Course course;
    int64_t blocked = 0;
    for (auto _ : state) {
        if (course.Restart()) go->transform().SetPosition(town.Middle());
        const engine::Vec3 made = walker->Move(course.Direction() * (5 * kFrame));
        blocked += Length(made) < 0.99f * 5 * kFrame;
        benchmark::DoNotOptimize(made);
    }
    // The share of frames in which a solid cut the move short.
    state.counters["blocked"] = static_cast<double>(blocked) / static_cast<double>(state.iterations());
}

void BM_CarFrame(benchmark::State& state) {
    Town town;
    auto go = engine::GameObject::Create("Car");
    auto* body = go->AddComponent<engine::BoxCollider>();
    body->size = {2, 1.5f, 4};
    body->isTrigger = false;
    go->transform().SetPosition(town.Middle());
    std::vector<engine::Shape3D> scratch;
    Course course;
    int64_t blocked = 0;
    for (auto _ : state) {
        if (course.Restart()) go->transform().SetPosition(town.Middle());
        const engine::Vec3 dir = course.Direction();
        go->transform().SetRotation(engine::Quat::Euler({0, std::atan2(dir.x, dir.z) * 57.29578f, 0}));
        const engine::Shape3D shape = body->WorldShape();
        const engine::GroundMove m =
            engine::MoveOnGround(std::get<engine::OrientedBox>(shape), dir * (14 * kFrame), go.Get(), scratch);
        go->transform().SetPosition(go->transform().position() + m.moved);
        blocked += m.blocked;
        benchmark::DoNotOptimize(m);
    }
    state.counters["blocked"] = static_cast<double>(blocked) / static_cast<double>(state.iterations());
}

void BM_CameraRay(benchmark::State& state) {
    Town town;
    Course course;
    const engine::Vec3 eye = town.Middle() + engine::Vec3{0, 1, 0};
    for (auto _ : state) {
        engine::RaycastHit hit;
        const engine::Vec3 back = course.Direction() * -12 + engine::Vec3{0, 9, 0};
        benchmark::DoNotOptimize(town.eng.physics().Raycast(eye, back, 15, hit));
    }
}

void BM_WalkerAgainstEverything(benchmark::State& state) {
    Town town;
    const engine::Vec3 at = town.Middle();
    const engine::Bounds3 box{at - engine::Vec3{0.4f, 0, 0.4f}, at + engine::Vec3{0.4f, 1.8f, 0.4f}};
    for (auto _ : state) {
        int met = 0;
        for (const engine::Shape3D& s : town.shapes) {
            engine::Vec3 push;
            met += engine::Separation(box, s, push);
        }
        benchmark::DoNotOptimize(met);
    }
}

BENCHMARK(BM_WalkerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CarFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CameraRay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkerAgainstEverything)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
