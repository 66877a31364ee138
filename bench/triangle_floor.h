// The floor of a drawn-frame benchmark: a frame's world triangles (its shapes'
// and its models', posed as in that frame), placed in the world once, in one vertex buffer drawn by one shader in one call with no
// state changes, into a multisampled picture of the same size and resolved as
// the renderer's is: what the GPU needs at the least for what the renderer
// draws (one sample is drawn straight into the picture, as the renderer does).
// Reports p50_ms, p99_ms and the triangles.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "engine/anim/model_renderer.h"
#include "engine/anim/skinning.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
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

// Appends the triangles of every shown model of `eng`, posed for this frame, as
// x, y, z and r, g, b (the material's base colour) per vertex. Models out of
// sight are kept: the floor clips them as the renderer culls them.
inline void AppendModelTriangles(engine::Engine& eng, std::vector<float>& out) {
    std::vector<engine::anim::Mat4> skin;
    std::vector<engine::Vec3> positions, normals;
    eng.ForEachObject([&](engine::GameObject& go) {
        auto* renderer = go.GetComponent<engine::ModelRenderer>();
        if (!renderer || !go.activeInHierarchy() || !renderer->enabled() || !renderer->GetModel()) return;
        const engine::anim::Model& model = *renderer->GetModel();
        const auto place = engine::anim::Mat4::FromTRS(go.transform().position(), go.transform().rotation(),
                                                       go.transform().lossyScale());
        const auto joints = renderer->ModelMatrices();
        for (const engine::anim::MeshInstance& in : model.instances) {
            if (!renderer->Shows(in.joint) || in.mesh < 0 || static_cast<size_t>(in.mesh) >= model.meshes.size()) continue;
            engine::anim::Mat4 rigid = place;
            if (in.skin >= 0) {
                renderer->SkinMatrices(in.skin, skin);
                for (auto& m : skin) m = place * m;
            } else if (static_cast<size_t>(in.joint) < joints.size()) {
                rigid = place * joints[static_cast<size_t>(in.joint)];
            }
            for (const engine::anim::MeshPrimitive& prim : model.meshes[static_cast<size_t>(in.mesh)].primitives) {
                if (in.skin >= 0 && !prim.joints.empty()) {
                    engine::anim::SkinPrimitive(prim, skin, positions, normals);
                } else {
                    positions.clear();
                    for (const engine::Vec3& p : prim.positions) positions.push_back(rigid.TransformPoint(p));
                }
                engine::Color c;
                if (prim.material >= 0 && static_cast<size_t>(prim.material) < model.materials.size())
                    c = model.materials[static_cast<size_t>(prim.material)].baseColor;
                for (size_t t = 0; t + 2 < prim.indices.size(); t += 3) {
                    const uint32_t* tri = &prim.indices[t];
                    if (std::max({tri[0], tri[1], tri[2]}) >= positions.size()) continue;
                    for (int k = 0; k < 3; ++k) {
                        const engine::Vec3& v = positions[tri[k]];
                        out.insert(out.end(), {v.x, v.y, v.z, c.r, c.g, c.b});
                    }
                }
            }
        }
    });
}

// Draws `eng`'s current frame once through `frame` to take its triangles, then
// times the floor of them, one iteration a frame.
inline void TimeTriangleFloor(benchmark::State& state, engine::Engine& eng, engine::render::OffscreenFrame& frame,
                              int width, int height) {
    using Clock = std::chrono::steady_clock;
    frame.Draw(eng);
    std::vector<float> triangles;
    std::array<float, 16> viewProj{};
    frame.renderer()->PlacedTriangles(triangles, viewProj);
    AppendModelTriangles(eng, triangles);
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
    // As the renderer: one sample is drawn straight into the picture, more are resolved into it.
    const gpu::Image msColour = samples > 1 ? device.MakeImage(colour) : gpu::Image{};
    const gpu::Image msDepth = device.MakeImage(depth);
    colour.samples = 1;
    const gpu::Image picture = device.MakeImage(colour);
    const gpu::Pass picturePass = device.MakePass({picture, samples > 1 ? gpu::Image{} : msDepth}, error);
    const gpu::Pass drawPass = samples > 1 ? device.MakePass({msColour, msDepth}, error) : picturePass;
    if (!shader || !drawPass || !picturePass) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int vertices = static_cast<int>(triangles.size() / 6);
    std::vector<double> times;
    times.reserve(100000);
    const double cpu0 = ProcessCpuMs();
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
        if (samples > 1) device.Blit(drawPass, width, height, picturePass, width, height);
        device.Finish();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.counters["cpu_ms"] = times.empty() ? 0 : (ProcessCpuMs() - cpu0) / static_cast<double>(times.size());
    state.counters["p50_ms"] = Percentile(times, 0.50);
    state.counters["p99_ms"] = Percentile(times, 0.99);
    state.counters["triangles"] = vertices / 3;
    if (samples > 1) device.Destroy(drawPass);
    device.Destroy(picturePass);
    for (gpu::Image i : {msColour, msDepth, picture}) device.Destroy(i);
    device.Destroy(buffer);
    device.Destroy(shader);
}

}  // namespace bench
