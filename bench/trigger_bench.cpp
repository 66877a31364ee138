// One physics step of the trigger world against a bare sort-and-sweep over the same
// bounds. N colliders (boxes, some turned about Y, and spheres, all triggers) stand
// on a jittered grid: "Apart" leaves a gap around each, "Crowded" packs them so
// that each overlaps several neighbours (stays every step), "Moving" shifts a tenth
// of the apart ones every step. BM_BareSortAndSweep sorts copies of the colliders'
// world bounds on x and sweeps them for overlapping bounds, nothing else.
// Goals: 1,000 triggers within 0.1 ms and 3x the bare sweep; growth close to linear.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"

namespace {

enum class Layout { Apart, Crowded };

engine::EngineConfig Quiet() {
    engine::EngineConfig config;
    config.logToStderr = false;
    return config;
}

// N trigger colliders on a square grid in the XZ plane, `spacing` apart, jittered.
struct TriggerField {
    engine::Engine eng{Quiet()};
    std::vector<engine::GameObject*> objects;
    std::vector<engine::Vec3> homes;

    TriggerField(int n, Layout layout) {
        const float spacing = layout == Layout::Apart ? 3.0f : 0.7f;
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> jitter(-0.15f, 0.15f), turn(0, 90);
        for (int i = 0; i < n; ++i) {
            auto go = engine::GameObject::Create("T" + std::to_string(i));
            const engine::Vec3 at{(i % side) * spacing + jitter(rng), jitter(rng), (i / side) * spacing + jitter(rng)};
            go->transform().SetPosition(at);
            if (i % 3 == 2) {
                go->AddComponent<engine::SphereCollider>();
            } else {
                go->AddComponent<engine::BoxCollider>();
                if (i % 3 == 1) go->transform().SetEulerAngles({0, turn(rng), 0});
            }
            objects.push_back(go.Get());
            homes.push_back(at);
        }
        eng.physics().Step();  // every pair of the layout is known
    }
};

void BM_TriggerStepApart(benchmark::State& state) {
    TriggerField field(static_cast<int>(state.range(0)), Layout::Apart);
    for (auto _ : state) field.eng.physics().Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TriggerStepCrowded(benchmark::State& state) {
    TriggerField field(static_cast<int>(state.range(0)), Layout::Crowded);
    for (auto _ : state) field.eng.physics().Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TriggerStepMoving(benchmark::State& state) {
    TriggerField field(static_cast<int>(state.range(0)), Layout::Apart);
    const size_t n = field.objects.size();
    size_t next = 0;
    float offset = 0.5f;
    for (auto _ : state) {
        for (size_t k = 0; k < n / 10; ++k) {
            field.objects[next]->transform().SetPosition(field.homes[next] + engine::Vec3{offset, 0, 0});
            if (++next == n) next = 0, offset = -offset;
        }
        field.eng.physics().Step();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The colliders' world bounds, read once; each iteration sorts a copy and sweeps it.
void BareSortAndSweep(benchmark::State& state, Layout layout) {
    TriggerField field(static_cast<int>(state.range(0)), layout);
    std::vector<engine::Bounds3> bounds;
    for (auto* go : field.objects) bounds.push_back(engine::BoundsOf(go->GetComponent<engine::Collider>()->WorldShape()));
    std::vector<engine::Bounds3> work;
    size_t pairs = 0;
    for (auto _ : state) {
        work = bounds;
        std::sort(work.begin(), work.end(), [](const auto& a, const auto& b) { return a.min.x < b.min.x; });
        pairs = 0;
        for (size_t i = 0; i < work.size(); ++i)
            for (size_t j = i + 1; j < work.size() && work[j].min.x <= work[i].max.x; ++j)
                pairs += work[j].min.y <= work[i].max.y && work[i].min.y <= work[j].max.y &&
                         work[j].min.z <= work[i].max.z && work[i].min.z <= work[j].max.z;
        benchmark::DoNotOptimize(pairs);
    }
    state.counters["pairs"] = static_cast<double>(pairs);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BareSortAndSweepApart(benchmark::State& state) { BareSortAndSweep(state, Layout::Apart); }
void BM_BareSortAndSweepCrowded(benchmark::State& state) { BareSortAndSweep(state, Layout::Crowded); }

#define TRIGGER_COUNTS ->Arg(250)->Arg(1000)->Arg(4000)->Arg(10000)->Arg(16000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_TriggerStepApart) TRIGGER_COUNTS;
BENCHMARK(BM_BareSortAndSweepApart) TRIGGER_COUNTS;
BENCHMARK(BM_TriggerStepCrowded) TRIGGER_COUNTS;
BENCHMARK(BM_BareSortAndSweepCrowded) TRIGGER_COUNTS;
BENCHMARK(BM_TriggerStepMoving) TRIGGER_COUNTS;

}  // namespace

BENCHMARK_MAIN();
