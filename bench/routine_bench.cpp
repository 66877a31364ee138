// The cost of the routine scheduler over bare coroutine resumption: 10,000 engine
// routines looping on `co_await NextFrame{}`, run by one RoutineScheduler::Tick per
// iteration, against 10,000 bare coroutines looping on `std::suspend_always`,
// resumed one after another. Goal: BM_RoutinesNextFrame within 5x BM_BareResume.
#include <benchmark/benchmark.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace {

constexpr int kRoutines = 10000;
constexpr double kDt = 1.0 / 60;

struct BareTask {
    struct promise_type {
        BareTask get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

BareTask BareLoop(int* steps) {
    for (;;) {
        co_await std::suspend_always{};
        ++*steps;
    }
}

class RoutineOwner : public engine::Component {
    CRADLE_COMPONENT(RoutineOwner)
public:
    int steps = 0;
    engine::Routine Loop() {
        for (;;) {
            co_await engine::NextFrame{};
            ++steps;
        }
    }
};

CRADLE_REGISTER(RoutineOwner)
void RoutineOwner::reflect(engine::Reflection<RoutineOwner>& r) { r.field("steps", &RoutineOwner::steps); }

void BM_BareResume(benchmark::State& state) {
    int steps = 0;
    std::vector<std::coroutine_handle<>> handles;
    for (int i = 0; i < kRoutines; ++i) {
        auto h = BareLoop(&steps).handle;
        h.resume();  // up to its first suspension, as a routine starts
        handles.push_back(h);
    }
    for (auto _ : state) {
        for (auto h : handles) h.resume();
        benchmark::ClobberMemory();
    }
    for (auto h : handles) h.destroy();
    state.SetItemsProcessed(state.iterations() * kRoutines);
}
BENCHMARK(BM_BareResume);

void BM_RoutinesNextFrame(benchmark::State& state) {
    engine::EngineConfig config;
    config.logToStderr = false;
    engine::Engine eng(config);
    auto owner = engine::GameObject::Create("Owner");
    auto* c = owner->AddComponent<RoutineOwner>();
    for (int i = 0; i < kRoutines; ++i) c->StartRoutine(c->Loop());
    engine::TimeState& time = eng.time();
    for (auto _ : state) {
        // What Engine::Frame does for routines, alone: the frame advances, then Tick.
        ++time.frameCount;
        eng.routines().Tick(time.frameCount, kDt, kDt);
        benchmark::ClobberMemory();
    }
    if (c->steps < kRoutines) state.SkipWithError("the routines did not run");
    state.SetItemsProcessed(state.iterations() * kRoutines);
}
BENCHMARK(BM_RoutinesNextFrame);

}  // namespace

BENCHMARK_MAIN();
