#include "engine/render/model_drawer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/anim/model_renderer.h"
#include "engine/platform/image_decoder.h"
#include "engine/platform/log.h"
#include "engine/render/world_renderer.h"
#include "engine/render/world_lighting.h"

namespace engine::render {

namespace {

// A vertex: position, normal, colour, texture coordinates, four joints, four weights.
constexpr int kVertexFloats = 3 + 3 + 4 + 2 + 4 + 4;
enum { kPosition = 0, kNormal = 1, kColour = 2, kUv = 3, kJoints = 4, kWeights = 5 };

// Skinning shared by both programs: the weighted joint matrices (a vertex without
// weights stays where the object places it).
const char* const kSkinning = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aJoints;
layout(location = 5) in vec4 aWeights;
uniform mat4 uJoints[32];
uniform mat4 uPlacement;
mat4 SkinMatrix() {
    float total = aWeights.x + aWeights.y + aWeights.z + aWeights.w;
    if (total <= 0.0) return uPlacement;
    ivec4 j = ivec4(aJoints + 0.5);
    return aWeights.x * uJoints[j.x] + aWeights.y * uJoints[j.y] + aWeights.z * uJoints[j.z] +
           aWeights.w * uJoints[j.w];
}
)";

const char* const kLitVertex = R"(
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aUv;
uniform vec4 uBaseColour;
out vec4 vColour;
out vec2 vUv;
void main() {
    PlaceLit(SkinMatrix(), aPosition, aNormal);
    vColour = aColour * uBaseColour;
    vUv = aUv;
}
)";

// The world's lighting on the texture's colour times the vertex's.
const char* const kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColour;
in vec2 vUv;
in vec4 vShadow;
uniform sampler2D uBase;
out vec4 fragColour;

void main() {
    vec3 n = normalize(vNormal);
    // Drawn from both sides: a face seen from behind is lit as its front.
    if (dot(n, uCamera - vWorld) < 0.0) n = -n;
    vec4 base = vColour * texture(uBase, vUv);
    fragColour = vec4(Lit(base.rgb, n, vWorld, vShadow), base.a);
}
)";

enum LitUniform { uJoints, uPlacement, uViewProj, uShadow, uShadowOffset, uBaseColour, uToSun, uSunColour, uSky,
                  uGround, uFog, uFogColour, uCamera };

const char* const kShadowVertex = R"(
uniform mat4 uViewProj;
void main() {
    gl_Position = uViewProj * (SkinMatrix() * vec4(aPosition, 1.0));
}
)";

const char* const kShadowFragment = R"(
void main() {}
)";

// The shadow program's uniforms start as the lit one's: joints, then placement.
enum ShadowUniform { sViewProj = 2 };

gpu::PipelineDesc ModelPipeline(gpu::Shader shader, bool shadow) {
    gpu::PipelineDesc p;
    p.shader = shader;
    p.attrs = {{kPosition, gpu::AttrFormat::Float3, 0, 0}, {kJoints, gpu::AttrFormat::Float4, 48, 0},
               {kWeights, gpu::AttrFormat::Float4, 64, 0}};
    if (!shadow) {
        p.attrs.push_back({kNormal, gpu::AttrFormat::Float3, 12, 0});
        p.attrs.push_back({kColour, gpu::AttrFormat::Float4, 24, 0});
        p.attrs.push_back({kUv, gpu::AttrFormat::Float2, 40, 0});
    }
    p.strides = {kVertexFloats * 4, 0};
    p.indexed = true;
    p.depthTest = true;
    p.depthWrite = true;
    // Models are drawn from both sides: a mirrored placement or an open mesh shows no holes.
    p.cull = gpu::Cull::None;
    return p;
}

// A primitive's vertices as uploaded; a primitive without normals is split into
// faces of their own, each with its face's normal.
void BuildVertices(const anim::MeshPrimitive& prim, bool rigid, std::vector<float>& out,
                   std::vector<uint32_t>& indices) {
    const bool flat = prim.normals.size() != prim.positions.size();
    std::vector<uint32_t> order;
    if (flat) {
        order = prim.indices;
        indices.resize(order.size());
        for (uint32_t i = 0; i < indices.size(); ++i) indices[i] = i;
    } else {
        order.resize(prim.positions.size());
        for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        indices = prim.indices;
    }
    out.clear();
    out.reserve(order.size() * kVertexFloats);
    for (size_t k = 0; k < order.size(); ++k) {
        const uint32_t v = order[k];
        const Vec3 p = prim.positions[v];
        Vec3 n{0, 1, 0};
        if (!flat) {
            n = prim.normals[v];
        } else {
            const size_t face = k / 3 * 3;
            if (face + 2 < order.size()) {
                const Vec3 a = prim.positions[order[face]], b = prim.positions[order[face + 1]],
                           c = prim.positions[order[face + 2]];
                const Vec3 f = Cross(b - a, c - a);
                const float len = Length(f);
                if (len > 1e-12f) n = f * (1.0f / len);
            }
        }
        const Color c = v < prim.colors.size() ? prim.colors[v] : Color{};
        const Vec2 uv = v < prim.uvs.size() ? prim.uvs[v] : Vec2{};
        const float vertex[kVertexFloats - 8] = {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a, uv.x, uv.y};
        out.insert(out.end(), vertex, vertex + kVertexFloats - 8);
        if (rigid || v >= prim.joints.size() || v >= prim.weights.size()) {
            const float one[8] = {0, 0, 0, 0, 1, 0, 0, 0};
            out.insert(out.end(), one, one + 8);
        } else {
            for (uint16_t j : prim.joints[v]) out.push_back(static_cast<float>(j));
            for (float w : prim.weights[v]) out.push_back(w);
        }
    }
}

// A sphere round the points (the centre of their box).
void Bound(const std::vector<Vec3>& points, Vec3& centre, float& radius) {
    if (points.empty()) return;
    Vec3 lo = points[0], hi = points[0];
    for (const Vec3& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    centre = (lo + hi) * 0.5f;
    radius = 0;
    for (const Vec3& p : points) radius = std::max(radius, Length(p - centre));
}

float LargestScale(const float* m) {
    const auto column = [m](int c) { return std::sqrt(m[c * 4] * m[c * 4] + m[c * 4 + 1] * m[c * 4 + 1] + m[c * 4 + 2] * m[c * 4 + 2]); };
    return std::max({column(0), column(1), column(2)});
}

Vec3 Transform(const float* m, Vec3 p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

}  // namespace

ModelDrawer::ModelDrawer(gpu::Device& device, std::string& error) : device_(device) {
    litShader_ = device_.MakeShader({"model", std::string(kSkinning) + kWorldPlacement + kLitVertex,
                                     std::string(kWorldLighting) + kLitFragment,
                                     {"uJoints", "uPlacement", "uViewProj", "uShadow", "uShadowOffset", "uBaseColour",
                                      "uToSun", "uSunColour", "uSky", "uGround", "uFog", "uFogColour", "uCamera"},
                                     {"uShadowMap", "uBase"}},
                                    error);
    if (!litShader_) return;
    shadowShader_ = device_.MakeShader(
        {"model shadow", std::string(kSkinning) + kShadowVertex, kShadowFragment, {"uJoints", "uPlacement", "uViewProj"}, {}},
        error);
    if (!shadowShader_) return;
    gpu::PipelineDesc p = ModelPipeline(litShader_, false);
    opaque_ = device_.MakePipeline(p);
    p.depthWrite = false;
    p.blend = gpu::Blend::Alpha;
    seeThrough_ = device_.MakePipeline(p);
    gpu::PipelineDesc s = ModelPipeline(shadowShader_, true);
    s.colourWrite = false;
    s.depthBiasSlope = 2.0f;
    s.depthBias = 2.0f;
    shadowPipe_ = device_.MakePipeline(s);
    const uint8_t white[4] = {255, 255, 255, 255};
    gpu::ImageDesc w;
    w.data = white;
    white_ = device_.MakeImage(w);
    error.clear();
}

ModelDrawer::~ModelDrawer() {
    for (auto& [model, gpu] : models_) Release(gpu);
    device_.Destroy(white_);
    device_.Destroy(litShader_);
    device_.Destroy(shadowShader_);
}

void ModelDrawer::Release(GpuModel& gpu) {
    for (gpu::Buffer b : gpu.buffers) device_.Destroy(b);
    for (gpu::Image i : gpu.images) device_.Destroy(i);
    gpu.buffers.clear();
    gpu.images.clear();
    gpu.meshes.clear();
}

const ModelDrawer::GpuModel* ModelDrawer::Upload(const std::shared_ptr<const anim::Model>& model) {
    auto it = models_.find(model.get());
    if (it != models_.end()) {
        if (it->second.source.lock() == model) return &it->second;
        // Another model now lives where a released one did.
        Release(it->second);
        models_.erase(it);
    }
    GpuModel& gpu = models_[model.get()];
    gpu.source = model;

    // Each image decoded once; one that cannot be is drawn white.
    std::vector<gpu::Image> images;
    for (const anim::EncodedImage& encoded : model->images) {
        DecodedImage decoded;
        std::string error;
        if (!DecodeImage(encoded.bytes, decoded, error)) {
            LogError(model->source + ": texture not usable (" + error + "); drawn untextured");
            images.push_back(white_);
            continue;
        }
        gpu::ImageDesc d;
        d.width = decoded.width;
        d.height = decoded.height;
        d.data = decoded.rgba.data();
        images.push_back(device_.MakeImage(d));
        gpu.images.push_back(images.back());
    }

    // Whether each mesh is drawn skinned somewhere (its vertices then keep their joints).
    std::vector<bool> skinned(model->meshes.size(), false);
    for (const anim::MeshInstance& in : model->instances)
        if (in.skin >= 0 && static_cast<size_t>(in.mesh) < skinned.size()) skinned[static_cast<size_t>(in.mesh)] = true;

    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    std::vector<uint16_t> shortIndices;
    gpu.meshes.resize(model->meshes.size());
    for (size_t m = 0; m < model->meshes.size(); ++m) {
        for (const anim::MeshPrimitive& prim : model->meshes[m].primitives) {
            BuildVertices(prim, !skinned[m], vertices, indices);
            const size_t count = vertices.size() / kVertexFloats;
            if (count == 0 || indices.empty()) continue;
            if (count > 65536) {
                LogError(model->source + ": mesh \"" + model->meshes[m].name + "\" has too many vertices to draw");
                continue;
            }
            shortIndices.assign(indices.begin(), indices.end());
            GpuPrimitive g;
            g.vertices = device_.MakeBuffer({gpu::BufferKind::Vertex, vertices.data(), vertices.size() * 4, false});
            g.indices = device_.MakeBuffer({gpu::BufferKind::Index, shortIndices.data(), shortIndices.size() * 2, false});
            gpu.buffers.push_back(g.vertices);
            gpu.buffers.push_back(g.indices);
            g.indexCount = static_cast<int>(shortIndices.size());
            g.texture = white_;
            if (prim.material >= 0 && static_cast<size_t>(prim.material) < model->materials.size()) {
                const anim::Material& mat = model->materials[static_cast<size_t>(prim.material)];
                g.baseColour[0] = mat.baseColor.r;
                g.baseColour[1] = mat.baseColor.g;
                g.baseColour[2] = mat.baseColor.b;
                g.baseColour[3] = mat.baseColor.a;
                if (mat.baseColorTexture >= 0 && static_cast<size_t>(mat.baseColorTexture) < images.size())
                    g.texture = images[static_cast<size_t>(mat.baseColorTexture)];
            }
            Bound(prim.positions, g.centre, g.radius);
            gpu.meshes[m].primitives.push_back(g);
        }
    }
    return &gpu;
}

void ModelDrawer::Begin(const CameraView& view, const ShadowBox& shadowBox) {
    view_ = view;
    shadowBox_ = shadowBox;
    matrices_.clear();
    items_.clear();
    shadowItems_.clear();
    drawn_ = triangles_ = 0;
    // Models no object shows any more give back their GPU memory.
    for (auto it = models_.begin(); it != models_.end();) {
        if (it->second.source.expired()) {
            Release(it->second);
            it = models_.erase(it);
        } else {
            ++it;
        }
    }
}

bool ModelDrawer::Add(ModelRenderer& renderer, const Placement& placement) {
    if (!renderer.Load()) return false;
    const std::shared_ptr<const anim::Model> model = renderer.SharedModel();
    if (!model) return false;
    const GpuModel* gpu = Upload(model);
    const std::span<const anim::Mat4> joints = renderer.ModelMatrices();
    const anim::Mat4 place = anim::Mat4::FromTRS(placement.position, placement.rotation, placement.scale);
    const auto push = [this](const anim::Mat4& m) {
        matrices_.insert(matrices_.end(), m.m.begin(), m.m.end());
        return static_cast<uint32_t>(matrices_.size() / 16 - 1);
    };
    const uint32_t placeIndex = push(place);
    const float scale = LargestScale(place.m.data());
    for (const anim::MeshInstance& in : model->instances) {
        if (!renderer.Shows(in.joint) || in.mesh < 0 || static_cast<size_t>(in.mesh) >= gpu->meshes.size()) continue;
        const GpuMesh& mesh = gpu->meshes[static_cast<size_t>(in.mesh)];
        if (mesh.primitives.empty()) continue;
        uint32_t first = 0, count = 1;
        Vec3 centre;
        float grow = 1;
        if (in.skin >= 0) {
            renderer.SkinMatrices(in.skin, skin_);
            if (skin_.empty() || skin_.size() > static_cast<size_t>(kMaxSkinJoints)) continue;
            first = static_cast<uint32_t>(matrices_.size() / 16);
            for (const anim::Mat4& s : skin_) push(place * s);
            count = static_cast<uint32_t>(skin_.size());
            // A posed skin strays from its bind pose; its sphere is kept generous.
            grow = 1.5f;
        } else {
            if (static_cast<size_t>(in.joint) >= joints.size()) continue;
            first = push(place * joints[static_cast<size_t>(in.joint)]);
        }
        const float* m = &matrices_[first * 16];
        const float k = in.skin >= 0 ? scale * grow : LargestScale(m);
        for (const GpuPrimitive& prim : mesh.primitives) {
            centre = Transform(in.skin >= 0 ? place.m.data() : m, prim.centre);
            const float radius = prim.radius * k;
            const bool seeThrough = prim.baseColour[3] < 1;
            const Item item{&prim, first, count, placeIndex, seeThrough};
            if (view_.SeesSphere(view_.ToView(centre), radius)) items_.push_back(item);
            if (seeThrough) continue;
            const Vec3 s = shadowBox_.toSunFrame.Rotate(centre) - shadowBox_.centre;
            if (std::fabs(s.x) - radius > shadowBox_.radius || std::fabs(s.y) - radius > shadowBox_.radius ||
                s.z - radius > shadowBox_.radius || s.z + radius < -shadowBox_.depth)
                continue;
            shadowItems_.push_back(item);
        }
    }
    return true;
}

void ModelDrawer::DrawItems(const std::vector<Item>& items, bool shadow, bool seeThrough) {
    for (const Item& it : items) {
        if (it.seeThrough != seeThrough) continue;
        const GpuPrimitive& p = *it.primitive;
        device_.SetUniformMatrices(uJoints, &matrices_[it.firstMatrix * 16], static_cast<int>(it.matrixCount));
        device_.SetUniform(uPlacement, &matrices_[it.placement * 16], 16);
        gpu::Bindings b;
        b.vertexBuffers = {p.vertices, {}};
        b.indexBuffer = p.indices;
        if (!shadow) {
            device_.SetUniform(uBaseColour, p.baseColour, 4);
            b.images[0] = shadowMap_;
            b.images[1] = p.texture;
        }
        device_.ApplyBindings(b);
        device_.Draw(0, p.indexCount);
        if (!shadow) {
            ++drawn_;
            triangles_ += p.indexCount / 3;
        }
    }
}

void ModelDrawer::DrawShadows(const Mat4& shadowMatrix) {
    if (shadowItems_.empty()) return;
    device_.ApplyPipeline(shadowPipe_);
    device_.SetUniform(sViewProj, shadowMatrix.data(), 16);
    DrawItems(shadowItems_, true, false);
}

void ModelDrawer::Draw(const WorldLight& light) {
    if (items_.empty()) return;
    shadowMap_ = light.shadowMap;
    for (const bool seeThrough : {false, true}) {
        device_.ApplyPipeline(seeThrough ? seeThrough_ : opaque_);
        device_.SetUniform(uViewProj, light.viewProj.data(), 16);
        device_.SetUniform(uShadow, light.shadow.data(), 16);
        device_.SetUniform(uShadowOffset, &light.shadowOffset, 1);
        device_.SetUniform(uToSun, light.toSun, 3);
        device_.SetUniform(uSunColour, light.sunColour, 3);
        device_.SetUniform(uSky, light.sky, 3);
        device_.SetUniform(uGround, light.ground, 3);
        device_.SetUniform(uFog, light.fog, 4);
        device_.SetUniform(uFogColour, light.fogColour, 3);
        device_.SetUniform(uCamera, light.camera, 3);
        DrawItems(items_, false, seeThrough);
    }
}

}  // namespace engine::render
