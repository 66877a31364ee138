// Two emitters of 500 live particles each at 1280 x 720: the engine's frame
// (both simulated: born, aged, moved, retired) and the off-screen OpenGL ES 3
// draw through Mesa's llvmpipe (one instanced billboard draw per emitter over a
// lit ground with its shadow map, 4x multisampling), waited for until the GPU
// has finished. Each iteration is one frame; p50/p99 are the percentiles of
// whole frames, with the drawing alone beside them.
//
// The floor: the same frame with both emitters stopped and emptied (the ground
// and the sky only). BM_SimulateTwoEmittersOf500: the simulation alone, no drawing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/data/scene_loader.h"
#include "engine/particles/particle_emitter.h"
#include "engine/render/screenshot.h"

#include "bench/drawn_frames.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kWidth = 1280, kHeight = 720;

// A fountain (alpha, falling back) and a plume (additive, rising), 500 each once warm.
engine::json Scene() {
    engine::json objects = engine::json::array();
    objects.push_back({{"name", "Camera"}, {"tag", "MainCamera"},
                       {"transform", {{"position", {0, 2, -6}}, {"rotation", {10, 0, 0}}}},
                       {"components", engine::json::array({{{"type", "Camera"}}})}});
    objects.push_back({{"name", "Ground"},
                       {"components", engine::json::array({{{"type", "MeshShape"}, {"size", {30, 0.1, 30}},
                                                            {"center", {0, -0.05, 0}}, {"color", {0.5, 0.7, 0.4, 1}}}})}});
    const auto emitter = [](const char* name, double x, const char* blend, engine::json gravity) {
        return engine::json{
            {"name", name},
            {"transform", {{"position", {x, 0.2, 2}}}},
            {"components", engine::json::array({{{"type", "ParticleEmitter"}, {"rate", 1000}, {"maxCount", 500},
                                                 {"lifetime", {0.8, 1.2}}, {"speed", {2, 4}}, {"spread", 25},
                                                 {"radius", 0.2}, {"gravity", gravity}, {"startSize", 0.25},
                                                 {"endSize", 0.1}, {"startColor", {1, 0.8, 0.3, 1}},
                                                 {"endColor", {1, 0.3, 0.1, 0}}, {"blend", blend}}})}};
    };
    objects.push_back(emitter("Fountain", -1.5, "Alpha", {0, -6, 0}));
    objects.push_back(emitter("Plume", 1.5, "Additive", {0, 0.5, 0}));
    return {{"name", "Particles"}, {"objects", objects}};
}

// The engine in the scene, warmed until both pools are full.
std::unique_ptr<engine::Engine> Warm(benchmark::State& state) {
    engine::EngineConfig cfg;
    cfg.logToStderr = false;
    auto eng = std::make_unique<engine::Engine>(cfg);
    std::vector<std::string> faults;
    auto scene = engine::SceneLoader::Build(Scene(), "particles.json", faults);
    if (!scene || !faults.empty()) {
        state.SkipWithError("the particle scene does not build");
        return nullptr;
    }
    eng->EnterScene(std::move(scene));
    for (int i = 0; i < 120; ++i) eng->Frame(kFrame);
    return eng;
}

engine::ParticleEmitter& Emitter(engine::Engine& eng, const char* name) {
    return *eng.FindObject(name)->GetComponent<engine::ParticleEmitter>();
}

void RunFrames(benchmark::State& state, bool particles) {
    auto eng = Warm(state);
    if (!eng) return;
    if (!particles)
        for (const char* name : {"Fountain", "Plume"}) {
            Emitter(*eng, name).Stop();
            Emitter(*eng, name).Clear();
        }
    engine::render::OffscreenFrame frame(kWidth, kHeight);
    if (!frame.ok()) {
        state.SkipWithError(frame.error().c_str());
        return;
    }
    bench::TimeDrawnFrames(state, *eng, frame, kFrame);
    state.counters["particles"] = Emitter(*eng, "Fountain").liveCount() + Emitter(*eng, "Plume").liveCount();
}

void BM_TwoEmittersOf500(benchmark::State& state) { RunFrames(state, true); }
void BM_TwoEmittersFloor(benchmark::State& state) { RunFrames(state, false); }

void BM_SimulateTwoEmittersOf500(benchmark::State& state) {
    auto eng = Warm(state);
    if (!eng) return;
    engine::ParticleEmitter& a = Emitter(*eng, "Fountain");
    engine::ParticleEmitter& b = Emitter(*eng, "Plume");
    for (auto _ : state) {
        a.Step(static_cast<float>(kFrame));
        b.Step(static_cast<float>(kFrame));
        benchmark::DoNotOptimize(a.particles().data());
        benchmark::DoNotOptimize(b.particles().data());
    }
    state.counters["particles"] = a.liveCount() + b.liveCount();
}

}  // namespace

BENCHMARK(BM_TwoEmittersOf500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoEmittersFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulateTwoEmittersOf500)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
