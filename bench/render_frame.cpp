// A frame of GamePlay at 1280 x 720 as the desktop runs it: the engine's frame
// (logic) and the off-screen draw of it with OpenGL ES 3 through Mesa's llvmpipe,
// waited for until the GPU has finished, loaded through the real scene files.
// Each iteration is one frame; the p50/p99 counters are the percentiles of the
// frame times (logic and drawing together), with the drawing alone beside them,
// and the draw calls and state changes (pipelines and bindings applied) of a
// frame. Two views: the level as it opens (the instructions panel over the
// world), and the level being played (the panel gone, the player walking with
// the camera following).
//
// The floor: the opening view's world triangles, placed in the world once, in
// one vertex buffer drawn by one shader in one call with no state changes, into
// the same multisampled picture: what the GPU needs at the least for what the
// renderer draws.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/screenshot.h"
#include "engine/ui/tap.h"

#include "bench/drawn_frames.h"
#include "bench/gameplay_engine.h"
#include "bench/triangle_floor.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kWidth = 1280, kHeight = 720;

struct Level {
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<engine::render::OffscreenFrame> frame;
    bool ok = false;

    explicit Level(bool playing) {
        eng = bench::LoadGamePlay();
        if (!eng) return;
        for (int i = 0; i < 60; ++i) eng->Frame(kFrame);
        if (playing) {
            if (auto* ok = eng->FindObject("Canvas/InstructionsPanel/OkButton")) engine::TapObject(*ok);
            eng->SetKeyHeld("W", true);
            for (int i = 0; i < 30; ++i) eng->Frame(kFrame);
        }
        frame = std::make_unique<engine::render::OffscreenFrame>(kWidth, kHeight);
        this->ok = frame->ok();
        if (this->ok) bench::WarmDrawnFrames(*eng, *frame, kFrame);
    }
};

void RunFrames(benchmark::State& state, bool playing) {
    Level level(playing);
    if (!level.ok) {
        state.SkipWithError("GamePlay could not be loaded or drawn");
        return;
    }
    bench::TimeDrawnFrames(state, *level.eng, *level.frame, kFrame);
}

void BM_GamePlayFrameOpening(benchmark::State& state) { RunFrames(state, false); }
void BM_GamePlayFramePlaying(benchmark::State& state) { RunFrames(state, true); }

void BM_GamePlayFloor(benchmark::State& state) {
    Level level(false);
    if (!level.ok) {
        state.SkipWithError("GamePlay could not be loaded or drawn");
        return;
    }
    bench::TimeTriangleFloor(state, *level.eng, *level.frame, kWidth, kHeight);
}

}  // namespace

BENCHMARK(BM_GamePlayFrameOpening)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_GamePlayFramePlaying)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_GamePlayFloor)->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCHMARK_MAIN();
