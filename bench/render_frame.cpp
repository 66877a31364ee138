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

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/scene_loader.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/gpu/context.h"
#include "engine/render/gpu/device.h"
#include "engine/render/screenshot.h"
#include "engine/ui/tap.h"

#include "bench/drawn_frames.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kWidth = 1280, kHeight = 720;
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
        frame = std::make_unique<engine::render::OffscreenFrame>(kWidth, kHeight);
        this->ok = frame->ok();
    }
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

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

const char* const kFloorVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aColour;
uniform mat4 uViewProj;
out vec3 vColour;
void main() {
    vColour = aColour;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* const kFloorFragment = R"(
in vec3 vColour;
out vec4 fragColour;
void main() { fragColour = vec4(vColour, 1.0); }
)";

void BM_GamePlayFloor(benchmark::State& state) {
    Level level(false);
    if (!level.ok) {
        state.SkipWithError("GamePlay could not be loaded or drawn");
        return;
    }
    level.frame->Draw(*level.eng);
    std::vector<float> triangles;
    std::array<float, 16> viewProj{};
    level.frame->renderer()->PlacedTriangles(triangles, viewProj);
    const int samples = level.frame->renderer()->stats().samples;

    namespace gpu = engine::render::gpu;
    std::string error;
    const auto context = gpu::OffscreenContext(error);
    if (!context || !context->MakeCurrent()) {
        state.SkipWithError(error.c_str());
        return;
    }
    gpu::Device device(context->es());
    const gpu::Shader shader = device.MakeShader({"floor", kFloorVertex, kFloorFragment, {"uViewProj"}, {}}, error);
    gpu::PipelineDesc p;
    p.shader = shader;
    p.attrs = {{0, gpu::AttrFormat::Float3, 0, 0}, {1, gpu::AttrFormat::Float3, 12, 0}};
    p.strides = {24, 0};
    p.depthTest = p.depthWrite = true;
    const gpu::Pipeline pipeline = device.MakePipeline(p);
    const gpu::Buffer buffer = device.MakeBuffer({gpu::BufferKind::Vertex, triangles.data(), triangles.size() * 4});
    gpu::ImageDesc colour;
    colour.width = kWidth;
    colour.height = kHeight;
    colour.renderTarget = true;
    gpu::ImageDesc depth = colour;
    depth.format = gpu::PixelFormat::Depth24;
    colour.samples = depth.samples = samples;
    const gpu::Image msColour = device.MakeImage(colour), msDepth = device.MakeImage(depth);
    colour.samples = 1;
    const gpu::Image picture = device.MakeImage(colour);
    const gpu::Pass drawPass = device.MakePass({msColour, msDepth}, error);
    const gpu::Pass picturePass = device.MakePass({picture, {}}, error);
    if (!shader || !drawPass || !picturePass) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int vertices = static_cast<int>(triangles.size() / 6);
    std::vector<double> times;
    times.reserve(100000);
    const double cpu0 = bench::ProcessCpuMs();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        device.BeginPass(drawPass, 0, 0, kWidth, kHeight, {true, true, {0.5f, 0.7f, 0.9f, 1}});
        device.ApplyPipeline(pipeline);
        device.SetUniform(0, viewProj.data(), 16);
        gpu::Bindings b;
        b.vertexBuffers[0] = buffer;
        device.ApplyBindings(b);
        device.Draw(0, vertices);
        device.EndPass();
        device.Blit(drawPass, kWidth, kHeight, picturePass, kWidth, kHeight);
        device.Finish();
        times.push_back(Ms(Clock::now() - t0));
    }
    state.counters["cpu_ms"] = times.empty() ? 0 : (bench::ProcessCpuMs() - cpu0) / static_cast<double>(times.size());
    state.counters["p50_ms"] = bench::Percentile(times, 0.50);
    state.counters["p99_ms"] = bench::Percentile(times, 0.99);
    state.counters["triangles"] = vertices / 3;
    for (gpu::Pass pass : {drawPass, picturePass}) device.Destroy(pass);
    for (gpu::Image i : {msColour, msDepth, picture}) device.Destroy(i);
    device.Destroy(buffer);
    device.Destroy(shader);
}

}  // namespace

BENCHMARK(BM_GamePlayFrameOpening)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_GamePlayFramePlaying)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_GamePlayFloor)->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCHMARK_MAIN();
