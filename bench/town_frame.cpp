// The town's busiest view: a frame of GamePlay at 1280 x 720, the engine's frame
// (logic: traffic driving its loop, the cast walking and posing, particles) and
// the off-screen OpenGL ES 3 draw through Mesa's llvmpipe (4x multisampling,
// shadow map), waited for until the GPU has finished. Each iteration is one
// frame; p50/p99 are the percentiles of whole frames, with the drawing alone,
// the draw calls, state changes, shapes, triangles and the particles alive beside
// them.
//
// BM_TownView/level/view surveys every level's view once its instructions are
// read: view 0 is the follow camera, view 1 the level's guide camera where it has
// one (the overview its guide's "Next" switches to). The busiest of them by
// measurement (most draw calls, shapes and triangles) is the guide view of level
// 13: the town from the south, the road with its traffic, the
// house, the park, the walkers and the mother with the baby. BM_TownBusiestView
// times it with two emitters going in front of her.
//
// The floor: that view's world triangles in one buffer, one shader, one call.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/particles/particle_emitter.h"
#include "engine/platform/platform.h"
#include "engine/render/screenshot.h"
#include "engine/ui/tap.h"

#include "bench/drawn_frames.h"
#include "bench/gameplay_engine.h"
#include "bench/triangle_floor.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kLevels = 16;
constexpr int kBusiestLevel = 13;

enum class View { Follow = 0, Guide = 1 };

struct Town {
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<engine::render::OffscreenFrame> frame;
    std::string error;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng->Frame(kFrame);
    }

    bool Tap(const std::string& path) {
        engine::GameObject* go = eng->FindObject(path);
        return go && go->activeInHierarchy() && engine::TapObject(*go);
    }

    Town(int level, View view) {
        eng = bench::LoadGamePlay(level);
        if (!eng) {
            error = "GamePlay could not be loaded";
            return;
        }
        Frames(60);
        if (!Tap("Canvas/InstructionsPanel/OkButton")) {
            error = "no instructions to read";
            return;
        }
        Frames(120);  // the guide's first message is typed out, the traffic under way
        if (view == View::Guide) {
            if (!Tap("Canvas/Guides/Level" + std::to_string(level) + "/NextButton")) {
                error = "the level has no guide view";
                return;
            }
            Frames(30);
        }
        frame = std::make_unique<engine::render::OffscreenFrame>(kWidth, kHeight);
        if (!frame->ok()) error = frame->error();
    }

    int LiveParticles() const {
        int n = 0;
        eng->ForEachObject([&](engine::GameObject& go) {
            if (auto* e = go.GetComponent<engine::ParticleEmitter>(); e && go.activeInHierarchy()) n += e->liveCount();
        });
        return n;
    }
};

void RunView(benchmark::State& state, Town& town) {
    if (!town.error.empty()) {
        state.SkipWithError(town.error.c_str());
        return;
    }
    bench::WarmDrawnFrames(*town.eng, *town.frame, kFrame);
    bench::TimeDrawnFrames(state, *town.eng, *town.frame, kFrame);
    state.counters["particles"] = town.LiveParticles();
}

void BM_TownView(benchmark::State& state) {
    Town town(static_cast<int>(state.range(0)), static_cast<View>(state.range(1)));
    RunView(state, town);
}

// The busiest view with two emitters going in front of the player: the coin
// burst, made to keep bursting as if a track were being collected, and the
// watering can's spray.
Town BusiestView() {
    Town town(kBusiestLevel, View::Guide);
    if (!town.error.empty()) return town;
    engine::GameObject* player = town.eng->FindObject("Player");
    engine::GameObject* burst = town.eng->FindObject("Effects/CoinBurst");
    engine::GameObject* spray = town.eng->FindObject("Dressing/Home/Props/WateringCan/Spray");
    if (!player || !burst || !spray) {
        town.error = "the player, the coin burst or the watering can's spray is missing";
        return town;
    }
    auto& bursting = *burst->GetComponent<engine::ParticleEmitter>();
    bursting.looping = true;
    bursting.rate = 40;
    const engine::Vec3 feet = player->transform().position();
    burst->transform().SetPosition(feet + engine::Vec3{-1, 1.5f, 1});
    spray->transform().SetPosition(feet + engine::Vec3{1, 1, 1});
    burst->SetActive(true);
    spray->SetActive(true);
    town.Frames(60);
    if (!spray->activeInHierarchy()) town.error = "the watering can's spray does not play";
    return town;
}

void BM_TownBusiestView(benchmark::State& state) {
    Town town = BusiestView();
    RunView(state, town);
}

void BM_TownBusiestFloor(benchmark::State& state) {
    Town town = BusiestView();
    if (!town.error.empty()) {
        state.SkipWithError(town.error.c_str());
        return;
    }
    bench::TimeTriangleFloor(state, *town.eng, *town.frame, kWidth, kHeight);
}

void SurveyArgs(benchmark::internal::Benchmark* b) {
    for (int level = 0; level < kLevels; ++level) b->Args({level, static_cast<int>(View::Follow)});
    for (int level : {1, 13}) b->Args({level, static_cast<int>(View::Guide)});
}

}  // namespace

BENCHMARK(BM_TownBusiestView)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_TownBusiestFloor)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_TownView)->Apply(SurveyArgs)->ArgNames({"level", "view"})->Unit(benchmark::kMillisecond)->MinTime(0.5);

BENCHMARK_MAIN();
