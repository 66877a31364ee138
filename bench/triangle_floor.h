// The floor of a drawn-frame benchmark: a frame's world triangles, placed in
// the world once, in one vertex buffer drawn by one shader in one call with no
// state changes, into a multisampled picture of the same size and resolved as
// the renderer's is: what the GPU needs at the least for what the renderer
// draws. Reports p50_ms, p99_ms and the triangles.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/gpu/context.h"
#include "engine/render/gpu/device.h"
#include "engine/render/screenshot.h"

#include "bench/drawn_frames.h"

namespace bench {

inline const char* const kFloorVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aColour;
uniform mat4 uViewProj;
out vec3 vColour;
void main() {
    vColour = aColour;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

inline const char* const kFloorFragment = R"(
in vec3 vColour;
out vec4 fragColour;
void main() { fragColour = vec4(vColour, 1.0); }
)";

// Draws `eng`'s current frame once through `frame` to take its triangles, then
// times the floor of them, one iteration a frame.
inline void TimeTriangleFloor(benchmark::State& state, engine::Engine& eng, engine::render::OffscreenFrame& frame,
                              int width, int height) {
    using Clock = std::chrono::steady_clock;
    frame.Draw(eng);
    std::vector<float> triangles;
    std::array<float, 16> viewProj{};
    frame.renderer()->PlacedTriangles(triangles, viewProj);
    const int samples = frame.renderer()->stats().samples;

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
    colour.width = width;
    colour.height = height;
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
    for (auto _ : state) {
        const auto t0 = Clock::now();
        device.BeginPass(drawPass, 0, 0, width, height, {true, true, {0.5f, 0.7f, 0.9f, 1}});
        device.ApplyPipeline(pipeline);
        device.SetUniform(0, viewProj.data(), 16);
        gpu::Bindings b;
        b.vertexBuffers[0] = buffer;
        device.ApplyBindings(b);
        device.Draw(0, vertices);
        device.EndPass();
        device.Blit(drawPass, width, height, picturePass, width, height);
        device.Finish();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.counters["p50_ms"] = Percentile(times, 0.50);
    state.counters["p99_ms"] = Percentile(times, 0.99);
    state.counters["triangles"] = vertices / 3;
    for (gpu::Pass pass : {drawPass, picturePass}) device.Destroy(pass);
    for (gpu::Image i : {msColour, msDepth, picture}) device.Destroy(i);
    device.Destroy(buffer);
    device.Destroy(shader);
}

}  // namespace bench
