// A frame of GamePlay at 1280 x 720 as the desktop runs it: the engine's frame
// (logic) and the off-screen draw of it (SDL's software renderer), loaded through
// the real scene files. Each iteration is one frame; the p50/p99 counters are the
// percentiles of the frame times (logic and drawing together) over the run, with
// the drawing alone beside them. Two views: the level as it opens (the
// instructions panel over the world), and the level being played (the panel gone,
// the player walking with the camera following).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/scene_loader.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/screenshot.h"
#include "engine/ui/tap.h"

namespace {

constexpr double kFrame = 1.0 / 60;
using Clock = std::chrono::steady_clock;

struct Level {
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<engine::render::OffscreenFrame> frame;
    bool ok = false;

    explicit Level(bool playing) {
        engine::EngineConfig cfg;
        cfg.logToStderr = false;
        cfg.seed = 1;
        cfg.clock = "2026-12-22T10:00:00";
        eng = std::make_unique<engine::Engine>(cfg);
        const engine::SceneLoader loader(std::string(CRADLE_SOURCE_DIR) + "/scenes");
        std::vector<std::string> faults;
        if (!loader.Install(*eng, faults) || !eng->LoadSceneNow("GamePlay")) return;
        for (int i = 0; i < 60; ++i) eng->Frame(kFrame);
        if (playing) {
            if (auto* ok = eng->FindObject("Canvas/InstructionsPanel/OkButton")) engine::TapObject(*ok);
            eng->SetKeyHeld("W", true);
            for (int i = 0; i < 30; ++i) eng->Frame(kFrame);
        }
        frame = std::make_unique<engine::render::OffscreenFrame>(1280, 720);
        this->ok = frame->ok();
    }
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

void RunFrames(benchmark::State& state, bool playing) {
    Level level(playing);
    if (!level.ok) {
        state.SkipWithError("GamePlay could not be loaded or drawn");
        return;
    }
    std::vector<double> totals, draws;
    totals.reserve(100000);
    draws.reserve(100000);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        level.eng->Frame(kFrame);
        const auto t1 = Clock::now();
        level.frame->Draw(*level.eng);
        const auto t2 = Clock::now();
        totals.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
        draws.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    state.counters["p50_ms"] = Percentile(totals, 0.50);
    state.counters["p99_ms"] = Percentile(totals, 0.99);
    state.counters["draw_p50_ms"] = Percentile(draws, 0.50);
    state.counters["draw_p99_ms"] = Percentile(draws, 0.99);
    state.counters["triangles"] = level.frame->renderer()->stats().triangles;
    state.counters["ui_objects"] = level.frame->renderer()->stats().uiObjects;
}

void BM_GamePlayFrameOpening(benchmark::State& state) { RunFrames(state, false); }
void BM_GamePlayFramePlaying(benchmark::State& state) { RunFrames(state, true); }

}  // namespace

BENCHMARK(BM_GamePlayFrameOpening)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_GamePlayFramePlaying)->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCHMARK_MAIN();
