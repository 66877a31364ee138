// Frames of an engine drawn off-screen, timed one by one: the engine's frame
// (logic) then the draw, waited for until the GPU has finished. Reports the
// percentiles of whole frames (p50_ms, p99_ms) and of the drawing alone
// (draw_p50_ms, draw_p99_ms), with the renderer's counts of the last frame and
// the share of frames that drew the still casters' shadows (still_shadow_draws;
// the others used the kept map).
// cpu_ms is the CPU time of the whole process per frame (the rasteriser's
// threads included): the work done, which other programs on the machine do not
// stretch the way they stretch the wall-clock times.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/screenshot.h"

namespace bench {

// CPU time used by every thread of this process so far, in milliseconds.
inline double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

inline double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// Frames drawn before the timed ones, as a player sees the view before the
// measured frames: the models uploaded and what holds still baked into batches.
inline void WarmDrawnFrames(engine::Engine& eng, engine::render::OffscreenFrame& frame, double frameSeconds,
                            int frames = 60) {
    for (int i = 0; i < frames; ++i) {
        eng.Frame(frameSeconds);
        frame.Draw(eng);
    }
    frame.renderer()->Finish();
}

// One benchmark iteration a frame of `frameSeconds`.
inline void TimeDrawnFrames(benchmark::State& state, engine::Engine& eng, engine::render::OffscreenFrame& frame,
                            double frameSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    engine::render::FrameRenderer& renderer = *frame.renderer();
    std::vector<double> totals, draws;
    int stillShadowDraws = 0;
    totals.reserve(100000);
    draws.reserve(100000);
    const double cpu0 = ProcessCpuMs();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        eng.Frame(frameSeconds);
        const auto t1 = Clock::now();
        frame.Draw(eng);
        renderer.Finish();
        const auto t2 = Clock::now();
        totals.push_back(ms(t2 - t0));
        draws.push_back(ms(t2 - t1));
        stillShadowDraws += renderer.stats().stillShadows;
    }
    const double cpu = ProcessCpuMs() - cpu0;
    const auto& stats = renderer.stats();
    state.counters["cpu_ms"] = totals.empty() ? 0 : cpu / static_cast<double>(totals.size());
    state.counters["p50_ms"] = Percentile(totals, 0.50);
    state.counters["p99_ms"] = Percentile(totals, 0.99);
    state.counters["draw_p50_ms"] = Percentile(draws, 0.50);
    state.counters["draw_p99_ms"] = Percentile(draws, 0.99);
    state.counters["triangles"] = stats.triangles;
    state.counters["shapes"] = stats.shapes;
    state.counters["ui_objects"] = stats.uiObjects;
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["state_changes"] = stats.stateChanges;
    state.counters["samples"] = stats.samples;
    state.counters["still_shadow_draws"] = totals.empty() ? 0 : stillShadowDraws / static_cast<double>(totals.size());
}

}  // namespace bench
