// World-transform queries against reading a stored matrix. 256 chains of objects
// five deep, each link moved, turned and scaled under its parent; one iteration
// copies the world position and rotation of every chain's last object into an
// array, as a renderer or the physics would take them (BM_WorldQueryDeep). The floor, BM_StoredValueRead, reads the position and
// rotation stored in those same transforms (their local values), so that both
// touch the same memory. BM_StoredMatrixRead reads 256 matrices packed on the heap,
// for reference; BM_WorldQueryAfterRootMove first moves every chain's root, so that
// each query finds its chain changed.
// Goal: BM_WorldQueryDeep within 1.5x BM_StoredValueRead.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace {

constexpr int kChains = 256;
constexpr int kDepth = 5;

// What one query hands on: a world position and rotation.
struct Placement {
    engine::Vec3 position;
    engine::Quat rotation;
};

engine::EngineConfig Quiet() {
    engine::EngineConfig config;
    config.logToStderr = false;
    return config;
}

struct Chains {
    engine::Engine eng{Quiet()};
    std::vector<engine::Transform*> roots, leaves;
    Chains() {
        for (int c = 0; c < kChains; ++c) {
            engine::GameObject* parent = nullptr;
            for (int d = 0; d < kDepth; ++d) {
                auto go = engine::GameObject::Create("L", parent);
                engine::Transform& t = go->transform();
                t.localPosition = {1.0f + d, 0.5f * c, -0.25f * d};
                t.SetLocalEulerAngles({5.0f * d, 10.0f + c, 15.0f});
                t.localScale = {1.0f + 0.1f * d, 1, 0.9f};
                if (!parent) roots.push_back(&t);
                parent = go.Get();
            }
            leaves.push_back(&parent->transform());
        }
    }
};

void BM_WorldQueryDeep(benchmark::State& state) {
    Chains chains;
    std::vector<Placement> out(kChains);
    for (auto _ : state) {
        for (size_t i = 0; i < chains.leaves.size(); ++i) {
            const engine::Transform* t = chains.leaves[i];
            out[i] = {t->position(), t->rotation()};
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kChains);
}
BENCHMARK(BM_WorldQueryDeep);

void BM_WorldQueryAfterRootMove(benchmark::State& state) {
    Chains chains;
    std::vector<Placement> out(kChains);
    float x = 0;
    for (auto _ : state) {
        x = x == 0 ? 1.0f : 0.0f;
        for (engine::Transform* r : chains.roots) r->localPosition = {x, 0, 0};
        for (size_t i = 0; i < chains.leaves.size(); ++i) {
            const engine::Transform* t = chains.leaves[i];
            out[i] = {t->position(), t->rotation()};
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kChains);
}
BENCHMARK(BM_WorldQueryAfterRootMove);

void BM_StoredValueRead(benchmark::State& state) {
    Chains chains;
    std::vector<Placement> out(kChains);
    for (auto _ : state) {
        for (size_t i = 0; i < chains.leaves.size(); ++i) {
            const engine::Transform* t = chains.leaves[i];
            out[i] = {t->localPosition, t->localRotation};
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kChains);
}
BENCHMARK(BM_StoredValueRead);

// A world matrix (three axes and a position) with its rotation, one heap block each.
struct StoredWorld {
    float axes[9];
    engine::Vec3 position;
    engine::Quat rotation;
};

void BM_StoredMatrixRead(benchmark::State& state) {
    std::vector<std::unique_ptr<StoredWorld>> owned;
    std::vector<const StoredWorld*> stored;
    for (int c = 0; c < kChains; ++c) {
        owned.push_back(std::make_unique<StoredWorld>());
        owned.back()->position = {1.0f, 0.5f * c, 2};
        stored.push_back(owned.back().get());
    }
    std::vector<Placement> out(kChains);
    for (auto _ : state) {
        for (size_t i = 0; i < stored.size(); ++i) {
            const StoredWorld* w = stored[i];
            out[i] = {w->position, w->rotation};
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kChains);
}
BENCHMARK(BM_StoredMatrixRead);

}  // namespace

BENCHMARK_MAIN();
