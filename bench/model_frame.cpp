// Twenty skinned characters on screen at 1280 x 720: the engine's frame (their
// Animators posing them) and the off-screen OpenGL ES 3 draw through Mesa's
// llvmpipe (skinned in the vertex shader, sun shadow map, 4x multisampling),
// waited for until the GPU has finished. Each iteration is one frame; p50/p99
// are the percentiles of the frame times (logic and drawing together), with the
// drawing alone beside them.
//
// The floor: the same frame with the characters' ModelRenderers switched off
// (only the ground and the sky): what the picture costs without them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/model_renderer.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/scene_loader.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/screenshot.h"

#include "bench/drawn_frames.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kWidth = 1280, kHeight = 720, kCharacters = 20;

const char* const kCast[] = {"mother.glb", "father.glb", "girl.glb", "boy.glb", "doctor.glb"};

// Four rows of five walking and waving characters in front of the camera.
engine::json Crowd() {
    engine::json objects = engine::json::array();
    objects.push_back({{"name", "Camera"}, {"tag", "MainCamera"},
                       {"transform", {{"position", {0, 2.2, -5}}, {"rotation", {12, 0, 0}}}},
                       {"components", engine::json::array({{{"type", "Camera"}}})}});
    objects.push_back({{"name", "Ground"},
                       {"components", engine::json::array({{{"type", "MeshShape"}, {"size", {30, 0.1, 30}},
                                                            {"center", {0, -0.05, 0}}, {"color", {0.5, 0.7, 0.4, 1}}}})}});
    for (int c = 0; c < kCharacters; ++c) {
        const engine::json animator = {
            {"type", "Animator"},
            {"states", engine::json::array({{{"name", "Walk"}, {"clip", c % 2 ? "walk" : "wave"}}})}};
        objects.push_back({{"name", "Walker" + std::to_string(c)},
                           {"transform", {{"position", {(c % 5) * 1.2 - 2.4, 0, (c / 5) * 1.5}}, {"rotation", {0, 180, 0}}}},
                           {"components", engine::json::array({{{"type", "ModelRenderer"}, {"model", kCast[c % 5]}}, animator})}});
    }
    return {{"name", "Crowd"}, {"objects", objects}};
}

void RunFrames(benchmark::State& state, bool characters) {
    engine::EngineConfig cfg;
    cfg.logToStderr = false;
    engine::Engine eng(cfg);
    std::vector<std::string> faults;
    auto scene = engine::SceneLoader::Build(Crowd(), "crowd.json", faults);
    if (!scene || !faults.empty()) {
        state.SkipWithError("the crowd scene does not build");
        return;
    }
    eng.EnterScene(std::move(scene));
    eng.Frame(kFrame);
    if (!characters)
        for (int c = 0; c < kCharacters; ++c)
            eng.FindObject("Walker" + std::to_string(c))->GetComponent<engine::ModelRenderer>()->SetEnabled(false);
    engine::render::OffscreenFrame frame(kWidth, kHeight);
    if (!frame.ok()) {
        state.SkipWithError(frame.error().c_str());
        return;
    }
    bench::WarmDrawnFrames(eng, frame, kFrame);
    bench::TimeDrawnFrames(state, eng, frame, kFrame);
}

void BM_TwentySkinnedCharacters(benchmark::State& state) { RunFrames(state, true); }
void BM_TwentyCharactersFloor(benchmark::State& state) { RunFrames(state, false); }

}  // namespace

BENCHMARK(BM_TwentySkinnedCharacters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwentyCharactersFloor)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
