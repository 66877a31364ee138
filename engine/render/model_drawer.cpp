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

constexpr int kVertexFloats = kModelVertexFloats;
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
                                     std::string(kWorldLighting) + kModelLitFragment,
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
    batches_ = std::make_unique<StillBatches>(device_, error);
    if (!error.empty()) return;
    error.clear();
}

ModelDrawer::~ModelDrawer() {
    batches_.reset();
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
    gpu.generation = ++uploads_;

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
            BuildModelVertices(prim, !skinned[m], vertices, indices);
            const size_t count = vertices.size() / kVertexFloats;
            if (count == 0 || indices.empty()) continue;
            if (count > 65536) {
                LogError(model->source + ": mesh \"" + model->meshes[m].name + "\" has too many vertices to draw");
                continue;
            }
            shortIndices.assign(indices.begin(), indices.end());
            UploadedPrimitive g;
            g.source = &prim;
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
            BoundingSphere(prim.positions, g.centre, g.radius);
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
    pieces_.clear();
    offers_.clear();
    settled_ = false;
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
    const auto shown = [&](const anim::MeshInstance& in) {
        return renderer.Shows(in.joint) && in.mesh >= 0 && static_cast<size_t>(in.mesh) < gpu->meshes.size() &&
               !gpu->meshes[static_cast<size_t>(in.mesh)].primitives.empty();
    };
    const bool rigid = std::none_of(model->instances.begin(), model->instances.end(),
                                    [&](const anim::MeshInstance& in) { return in.skin >= 0 && shown(in); });
    if (rigid) {
        // Its pieces wait for Settle, which knows whether a batch draws them.
        const auto first = static_cast<uint32_t>(pieces_.size());
        for (const anim::MeshInstance& in : model->instances) {
            if (!shown(in) || static_cast<size_t>(in.joint) >= joints.size()) continue;
            const anim::Mat4 world = place * joints[static_cast<size_t>(in.joint)];
            for (const UploadedPrimitive& prim : gpu->meshes[static_cast<size_t>(in.mesh)].primitives)
                pieces_.push_back({&prim, world});
        }
        offers_.push_back({&renderer, gpu->generation, first, static_cast<uint32_t>(pieces_.size()) - first});
        return true;
    }
    const auto push = [this](const anim::Mat4& m) {
        matrices_.insert(matrices_.end(), m.m.begin(), m.m.end());
        return static_cast<uint32_t>(matrices_.size() / 16 - 1);
    };
    const uint32_t placeIndex = push(place);
    const float scale = LargestScale(place.m.data());
    for (const anim::MeshInstance& in : model->instances) {
        if (!shown(in)) continue;
        const GpuMesh& mesh = gpu->meshes[static_cast<size_t>(in.mesh)];
        uint32_t first = 0, count = 1;
        if (in.skin >= 0) {
            renderer.SkinMatrices(in.skin, skin_);
            if (skin_.empty() || skin_.size() > static_cast<size_t>(kMaxSkinJoints)) continue;
            first = static_cast<uint32_t>(matrices_.size() / 16);
            for (const anim::Mat4& s : skin_) push(place * s);
            count = static_cast<uint32_t>(skin_.size());
        } else {
            if (static_cast<size_t>(in.joint) >= joints.size()) continue;
            first = push(place * joints[static_cast<size_t>(in.joint)]);
        }
        const float* m = &matrices_[first * 16];
        // A posed skin strays from its bind pose; its sphere is kept generous.
        const float k = in.skin >= 0 ? scale * 1.5f : LargestScale(m);
        for (const UploadedPrimitive& prim : mesh.primitives)
            AddItem(prim, first, count, placeIndex, Transform(in.skin >= 0 ? place.m.data() : m, prim.centre),
                    prim.radius * k);
    }
    return true;
}

void ModelDrawer::AddItem(const UploadedPrimitive& prim, uint32_t first, uint32_t count, uint32_t placement,
                          Vec3 centre, float radius) {
    const Item item{&prim, first, count, placement, prim.seeThrough()};
    if (view_.SeesSphere(view_.ToView(centre), radius)) items_.push_back(item);
    if (!item.seeThrough && shadowBox_.Holds(centre, radius)) shadowItems_.push_back(item);
}

void ModelDrawer::Settle() {
    if (settled_) return;
    settled_ = true;
    batches_->Settle(offers_, pieces_);
    for (const StillBatches::Offer& offer : offers_) {
        for (uint32_t i = offer.firstPiece; i < offer.firstPiece + offer.pieceCount; ++i) {
            const StillBatches::Piece& piece = pieces_[i];
            const UploadedPrimitive& prim = *piece.primitive;
            if (offer.batched && !prim.seeThrough()) continue;
            const auto index = static_cast<uint32_t>(matrices_.size() / 16);
            matrices_.insert(matrices_.end(), piece.world.m.begin(), piece.world.m.end());
            AddItem(prim, index, 1, index, Transform(piece.world.m.data(), prim.centre),
                    prim.radius * LargestScale(piece.world.m.data()));
        }
    }
}

void ModelDrawer::DrawItems(const std::vector<Item>& items, bool shadow, bool seeThrough) {
    for (const Item& it : items) {
        if (it.seeThrough != seeThrough) continue;
        const UploadedPrimitive& p = *it.primitive;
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
    Settle();
    batches_->DrawShadows(shadowBox_, shadowMatrix);
    if (shadowItems_.empty()) return;
    device_.ApplyPipeline(shadowPipe_);
    device_.SetUniform(sViewProj, shadowMatrix.data(), 16);
    DrawItems(shadowItems_, true, false);
}

void ModelDrawer::Draw(const WorldLight& light) {
    Settle();
    batches_->Draw(view_, light);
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
