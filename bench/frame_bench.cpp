// The cost of the engine's frame loop over a bare loop of virtual calls on the
// same objects: 10,000 components whose Update does a trivial increment, run by
// one Engine::Frame per iteration (BM_EngineFrame), against a plain loop that calls
// Update on those very components from a vector (BM_ComponentUpdateFloor).
// Goal: BM_EngineFrame within 1.2x BM_ComponentUpdateFloor.
//
// BM_BareVirtualLoop is a reference only: 16-byte heap objects packed back to
// back. The gap between it and the floor is the components' own size and place
// in memory (each lives on the heap next to its game object and spans two cache
// lines), which no frame loop can remove.
#include <benchmark/benchmark.h>

#include <memory>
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

// 10,000 root objects with one counter each, entered and started.
struct CounterScene {
    engine::Engine eng{Quiet()};
    std::vector<BenchCounter*> counters;
    CounterScene() {
        auto scene = std::make_unique<engine::Scene>("Bench", 0);
        for (int i = 0; i < kObjects; ++i) {
            auto go = std::make_shared<engine::GameObject>("Counter");
            counters.push_back(go->AddComponent<BenchCounter>());
            scene->AddRoot(go);
        }
        eng.EnterScene(std::move(scene));
        eng.Frame(kDt);  // every component starts
    }
    static engine::EngineConfig Quiet() {
        engine::EngineConfig config;
        config.logToStderr = false;
        return config;
    }
};

void BM_EngineFrame(benchmark::State& state) {
    CounterScene s;
    for (auto _ : state) {
        s.eng.Frame(kDt);
        benchmark::ClobberMemory();
    }
    if (s.counters.front()->count < 2) state.SkipWithError("the components were not updated");
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_EngineFrame);

void BM_ComponentUpdateFloor(benchmark::State& state) {
    CounterScene s;
    std::vector<engine::Component*> components(s.counters.begin(), s.counters.end());
    for (auto _ : state) {
        for (engine::Component* c : components) c->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ComponentUpdateFloor);

}  // namespace

BENCHMARK_MAIN();
