// The cost of the engine's frame loop over a bare loop of virtual calls: 10,000
// components whose Update does a trivial increment, run by one Engine::Frame per
// iteration, against 10,000 heap objects whose virtual Update does the same.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace {

constexpr int kObjects = 10000;
constexpr double kDt = 1.0 / 60;

struct BareBase {
    virtual ~BareBase() = default;
    virtual void Update() = 0;
};

struct BareCounter : BareBase {
    int count = 0;
    void Update() override { ++count; }
};

class BenchCounter : public engine::Component {
    CRADLE_COMPONENT(BenchCounter)
public:
    int count = 0;
    void Update() override { ++count; }
};

CRADLE_REGISTER(BenchCounter)
void BenchCounter::reflect(engine::Reflection<BenchCounter>& r) { r.field("count", &BenchCounter::count); }

void BM_BareVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<BareBase>> owned;
    std::vector<BareBase*> objects;
    for (int i = 0; i < kObjects; ++i) {
        owned.push_back(std::make_unique<BareCounter>());
        objects.push_back(owned.back().get());
    }
    for (auto _ : state) {
        for (BareBase* o : objects) o->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_BareVirtualLoop);

void BM_EngineFrame(benchmark::State& state) {
    engine::EngineConfig config;
    config.logToStderr = false;
    engine::Engine eng(config);
    auto scene = std::make_unique<engine::Scene>("Bench", 0);
    for (int i = 0; i < kObjects; ++i) {
        auto go = std::make_shared<engine::GameObject>("O" + std::to_string(i));
        go->AddComponent<BenchCounter>();
        scene->AddRoot(go);
    }
    eng.EnterScene(std::move(scene));
    eng.Frame(kDt);  // every component starts
    for (auto _ : state) {
        eng.Frame(kDt);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_EngineFrame);

}  // namespace

BENCHMARK_MAIN();
