/*
 * Collects the models of a frame, sorts their pieces by how they can be drawn, and issues the
 * shadow and colour calls. A frame runs Begin, then the Adds, then the draw calls, the first of
 * which settles the lists; objects added after that would miss the upload. Rigid models are first
 * offered to the still batches, and what those do not take joins the skinned pieces as items.
 * Items with a row in the joint image are drawn in instanced runs, the others one by one with
 * matrices from matrices_.
 */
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
// These numbers are the attribute locations written in the shader sources, so both must change
// together.
enum { kPosition = 0, kNormal = 1, kColour = 2, kUv = 3, kJoints = 4, kWeights = 5, kRow = 6 };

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

// Skinning from the joint image instead: each instance's row holds its joint
// matrices (four texels each) and, after the last joint's, its placement.
const char* const kInstancedSkinning = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aJoints;
layout(location = 5) in vec4 aWeights;
layout(location = 6) in float aRow;
uniform highp sampler2D uJointImage;
mat4 JointMatrix(int j) {
    ivec2 t = ivec2(j * 4, int(aRow + 0.5));
    return mat4(texelFetch(uJointImage, t, 0), texelFetch(uJointImage, t + ivec2(1, 0), 0),
                texelFetch(uJointImage, t + ivec2(2, 0), 0), texelFetch(uJointImage, t + ivec2(3, 0), 0));
}
mat4 SkinMatrix() {
    float total = aWeights.x + aWeights.y + aWeights.z + aWeights.w;
    if (total <= 0.0) return JointMatrix(32);
    ivec4 j = ivec4(aJoints + 0.5);
    return aWeights.x * JointMatrix(j.x) + aWeights.y * JointMatrix(j.y) + aWeights.z * JointMatrix(j.z) +
           aWeights.w * JointMatrix(j.w);
}
)";
static_assert(kMaxSkinJoints == 32, "the skinning programs hold 32 joints");

// A row of the joint image: the joints' matrices, then the placement.
constexpr int kRowTexels = (kMaxSkinJoints + 1) * 4;
// 33 matrices of four RGBA texels are 132 texels, or 528 floats, a row.
constexpr int kRowFloats = kRowTexels * 4;

const char* const kLitVertex = R"(
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aUv;
uniform vec4 uBaseColour;
out float vAlpha;
out vec2 vUv;
void main() {
    vec4 colour = aColour * uBaseColour;
    PlaceLit(SkinMatrix(), aPosition, aNormal, colour.rgb, true);
    vAlpha = colour.a;
    vUv = aUv;
}
)";

// The order is that of the uniform names in MakePrograms, since a uniform is set by its place in
// that list.
enum LitUniform { uJoints, uPlacement, uViewProj, uShadow, uShadowOffset, uBaseColour, uToSun, uSunColour, uSky,
                  uGround, uFog, uFogColour, uCamera };

const char* const kShadowVertex = R"(
uniform mat4 uViewProj;
void main() {
    gl_Position = uViewProj * (SkinMatrix() * vec4(aPosition, 1.0));
}
)";

// Shadows need only depth, so no colour is computed.
const char* const kShadowFragment = R"(
void main() {}
)";

// The shadow program's uniforms start as the lit one's: joints, then placement.
enum ShadowUniform { sViewProj = 2 };

gpu::PipelineDesc ModelPipeline(gpu::Shader shader, bool shadow, bool instanced) {
    gpu::PipelineDesc p;
    p.shader = shader;
    // The offsets are bytes into one interleaved vertex: position 0, normal 12, colour 24, uv 40,
    // joints 48, weights 64.
    p.attrs = {{kPosition, gpu::AttrFormat::Float3, 0, 0}, {kJoints, gpu::AttrFormat::Float4, 48, 0},
               {kWeights, gpu::AttrFormat::Float4, 64, 0}};
    if (instanced) {
        // The second buffer holds one float for each instance, the row of the joint image it is
        // skinned from.
        p.attrs.push_back({kRow, gpu::AttrFormat::Float1, 0, 1});
        p.strides[1] = 4;
        p.perInstance[1] = true;
    }
    if (!shadow) {
        p.attrs.push_back({kNormal, gpu::AttrFormat::Float3, 12, 0});
        p.attrs.push_back({kColour, gpu::AttrFormat::Float4, 24, 0});
        p.attrs.push_back({kUv, gpu::AttrFormat::Float2, 40, 0});
    }
    p.strides[0] = kVertexFloats * 4;
    p.indexed = true;
    p.depthTest = true;
    p.depthWrite = true;
    // A model's faces wind counter-clockwise seen from outside in its own
    // right-handed space, which this left-handed world shows as clockwise. What
    // faces away is hidden behind what faces the eye (or the sun): culling it
    // halves the triangles a CPU rasteriser sets up.
    p.cull = gpu::Cull::Back;
    p.front = gpu::Winding::Clockwise;
    return p;
}

// The columns' lengths are the scales along the three axes. Taking the largest keeps a scaled
// sphere big enough: scales 2, 1 and 3 give 3.
float LargestScale(const float* m) {
    const auto column = [m](int c) { return std::sqrt(m[c * 4] * m[c * 4] + m[c * 4 + 1] * m[c * 4 + 1] + m[c * 4 + 2] * m[c * 4 + 2]); };
    return std::max({column(0), column(1), column(2)});
}

// Whether a column-major matrix turns the winding of what it places.
bool Mirrored(const float* m) {
    // The sign of the determinant tells: a scale of (-1, 1, 1) gives -1 and mirrors, while two
    // negative axes cancel out.
    const Vec3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
    return Dot(c0, Cross(c1, c2)) < 0;
}

// Column-major, with the translation in elements 12 to 14. The bottom row is ignored, so the
// matrix must be affine.
Vec3 Transform(const float* m, Vec3 p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

}  // namespace

bool ModelDrawer::MakePrograms(Programs& p, const char* skinning, const char* name, std::string& error) {
    // Compares the pointers, not the text, so the caller has to pass the constant itself.
    const bool instanced = skinning == kInstancedSkinning;
    // The order fixes the image slots the draw calls bind: 0 the shadow map, 1 the texture, 2 the
    // joint image. The shadow program has only the joint image, at slot 0.
    std::vector<std::string> samplers = {"uShadowMap", "uBase"};
    if (instanced) samplers.push_back("uJointImage");
    // Both kinds of program get the same uniform list, so one set of slot numbers serves the
    // instanced and the single path.
    p.lit = device_.MakeShader({name, std::string(skinning) + kWorldPlacement + kLitVertex,
                                std::string(kWorldLighting) + kModelLitFragment,
                                {"uJoints", "uPlacement", "uViewProj", "uShadow", "uShadowOffset", "uBaseColour", "uToSun",
                                 "uSunColour", "uSky", "uGround", "uFog", "uFogColour", "uCamera"},
                                samplers},
                               error);
    if (!p.lit) return false;
    p.shadow = device_.MakeShader({std::string(name) + " shadow", std::string(skinning) + kShadowVertex, kShadowFragment,
                                   {"uJoints", "uPlacement", "uViewProj"},
                                   instanced ? std::vector<std::string>{"uJointImage"} : std::vector<std::string>{}},
                                  error);
    if (!p.shadow) return false;
    gpu::PipelineDesc d = ModelPipeline(p.lit, false, instanced);
    p.opaque = device_.MakePipeline(d);
    // The description is changed step by step, so each pipeline inherits the changes made before
    // it: the see-through one is also two-sided, and it tests depth without writing it, so that it
    // does not hide what is blended after it.
    d.cull = gpu::Cull::None;
    p.opaqueTwoSided = device_.MakePipeline(d);
    d.depthWrite = false;
    d.blend = gpu::Blend::Alpha;
    p.seeThrough = device_.MakePipeline(d);
    gpu::PipelineDesc s = ModelPipeline(p.shadow, true, instanced);
    s.colourWrite = false;
    // The bias moves the stored depth away from the light, so that a lit surface does not shadow
    // itself through rounding.
    s.depthBiasSlope = 2.0f;
    s.depthBias = 2.0f;
    p.shadowPipe = device_.MakePipeline(s);
    s.cull = gpu::Cull::None;
    p.shadowTwoSided = device_.MakePipeline(s);
    return true;
}

ModelDrawer::ModelDrawer(gpu::Device& device, std::string& error) : device_(device) {
    if (!MakePrograms(single_, kSkinning, "model", error)) return;
    const uint8_t white[4] = {255, 255, 255, 255};
    gpu::ImageDesc w;
    w.data = white;
    white_ = device_.MakeImage(w);
    // Skinned objects of one model go in one instanced call where the joints fit in a float image.
    if (MakeJointImage(64)) {
        if (MakePrograms(instanced_, kInstancedSkinning, "instanced model", error)) {
            rowBuffer_ = device_.MakeBuffer({gpu::BufferKind::Vertex, nullptr, 256 * sizeof(float), true});
        } else {
            device_.Destroy(jointImage_);
            // An empty handle is what Add and Settle test to choose the single path, so it must
            // not outlive the program that reads it.
            jointImage_ = {};
        }
    }
    batches_ = std::make_unique<StillBatches>(device_, error);
    if (!error.empty()) return;
    error.clear();
}

bool ModelDrawer::MakeJointImage(int rows) {
    gpu::ImageDesc d;
    d.width = kRowTexels;
    d.height = rows;
    d.format = gpu::PixelFormat::Rgba32F;
    // The texels are matrix elements, and blending neighbouring ones would mix unrelated matrices.
    d.linear = false;
    // The new image is made before the old one goes, so a failure leaves the old image and its row
    // count as they were.
    const gpu::Image image = device_.MakeImage(d);
    if (!image) return false;
    device_.Destroy(jointImage_);
    jointImage_ = image;
    jointImageRows_ = rows;
    return true;
}

ModelDrawer::~ModelDrawer() {
    batches_.reset();
    for (auto& [model, gpu] : models_) Release(gpu);
    device_.Destroy(white_);
    device_.Destroy(jointImage_);
    device_.Destroy(rowBuffer_);
    for (Programs* p : {&single_, &instanced_}) {
        device_.Destroy(p->lit);
        device_.Destroy(p->shadow);
    }
}

// Destroys only what this model made. The shared white image is not in the list, so a model with
// an unusable texture does not take it away from the others.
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
        // The key is a bare address, so a match alone does not prove it is the same model; the
        // weak reference does.
        if (it->second.source.lock() == model) return &it->second;
        // Another model now lives where a released one did.
        Release(it->second);
        models_.erase(it);
    }
    GpuModel& gpu = models_[model.get()];
    gpu.source = model;
    // The number rises with each upload, so a model uploaded again can be told from its earlier
    // self even at the same address.
    gpu.generation = ++uploads_;

    // Each image decoded once; one that cannot be is drawn white.
    std::vector<gpu::Image> images;
    for (const anim::EncodedImage& encoded : model->images) {
        DecodedImage decoded;
        std::string error;
        if (!DecodeImage(encoded.bytes, decoded, error)) {
            LogError(model->source + ": texture not usable (" + error + "); drawn untextured");
            // The list keeps one entry for each of the model's images, failed ones included,
            // because materials refer to images by index.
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
    // One skinned instance is enough to mark a mesh, since its primitives are uploaded once for
    // all its instances.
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
            // Indices are stored in 16 bits. With 65536 vertices the last index is 65535 and still
            // fits; one more would wrap round to 0.
            if (count > 65536) {
                LogError(model->source + ": mesh \"" + model->meshes[m].name + "\" has too many vertices to draw");
                continue;
            }
            shortIndices.assign(indices.begin(), indices.end());
            UploadedPrimitive g;
            g.source = &prim;
            g.vertices = device_.MakeBuffer({gpu::BufferKind::Vertex, vertices.data(), vertices.size() * 4, false});
            g.triangles = {device_.MakeBuffer({gpu::BufferKind::Index, shortIndices.data(), shortIndices.size() * 2, false}),
                           static_cast<int>(shortIndices.size())};
            g.shadowTriangles = CoarserList(device_, CoarseShadowTriangles(vertices, indices), g.triangles);
            gpu.buffers.push_back(g.vertices);
            gpu.buffers.push_back(g.triangles.buffer);
            // The coarser list can be the full one again. Its buffer is then listed once, so that
            // Release does not destroy it twice.
            if (g.shadowTriangles.buffer.id != g.triangles.buffer.id) gpu.buffers.push_back(g.shadowTriangles.buffer);
            // White leaves the base colour unchanged, so a primitive without a texture needs no
            // shader of its own.
            g.texture = white_;
            if (prim.material >= 0 && static_cast<size_t>(prim.material) < model->materials.size()) {
                const anim::Material& mat = model->materials[static_cast<size_t>(prim.material)];
                g.baseColour[0] = mat.baseColor.r;
                g.baseColour[1] = mat.baseColor.g;
                g.baseColour[2] = mat.baseColor.b;
                g.baseColour[3] = mat.baseColor.a;
                g.twoSided = mat.doubleSided;
                if (mat.baseColorTexture >= 0 && static_cast<size_t>(mat.baseColorTexture) < images.size())
                    g.texture = images[static_cast<size_t>(mat.baseColorTexture)];
            }
            BoundingSphere(prim.positions, g.centre, g.radius);
            // Items and pieces point at these primitives for the rest of the frame, so the list
            // must not grow after the upload.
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
    movingShadowSpheres_.clear();
    pieces_.clear();
    offers_.clear();
    instancedItems_.clear();
    instancedShadowItems_.clear();
    // jointRows_ keeps its storage and its old contents; only the rows taken anew are written.
    rows_ = 0;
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

// False means the model is not available. True means it was taken, even if none of its pieces
// turns out to be in view.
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
    // One visible skinned instance sends the whole model down the item path, including its
    // unskinned pieces.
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
        // The offer names its pieces by index, as pieces_ may move while later objects are added.
        // It also points at the renderer, which must live until Settle.
        offers_.push_back({&renderer, gpu->generation, first, static_cast<uint32_t>(pieces_.size()) - first});
        return true;
    }
    const auto push = [this](const anim::Mat4& m) {
        matrices_.insert(matrices_.end(), m.m.begin(), m.m.end());
        // Gives the matrix's number, not its float offset: when 48 floats are stored, the last
        // matrix is number 2.
        return static_cast<uint32_t>(matrices_.size() / 16 - 1);
    };
    const uint32_t placeIndex = push(place);
    const float scale = LargestScale(place.m.data());
    for (const anim::MeshInstance& in : model->instances) {
        if (!shown(in)) continue;
        const GpuMesh& mesh = gpu->meshes[static_cast<size_t>(in.mesh)];
        uint32_t first = 0, count = 1;
        int row = -1;
        if (in.skin >= 0) {
            renderer.SkinMatrices(in.skin, skin_);
            // A skin with no matrices, or with more than the programs hold, is left out, and the
            // model's other instances are still drawn.
            if (skin_.empty() || skin_.size() > static_cast<size_t>(kMaxSkinJoints)) continue;
            if (jointImage_) {
                row = AddRow(place);
                // Taken after AddRow, which may move jointRows_ as it grows.
                float* out = &jointRows_[static_cast<size_t>(row) * kRowFloats];
                for (size_t j = 0; j < skin_.size(); ++j) {
                    // The placement is multiplied in here, so the shader goes from the bind pose
                    // to the world with one matrix a joint.
                    const anim::Mat4 m = place * skin_[j];
                    std::memcpy(out + j * 16, m.m.data(), sizeof(float) * 16);
                }
            } else {
                // If the placement is matrix 0, a skin of three joints takes 1 to 3, giving first
                // = 1 and count = 3.
                first = static_cast<uint32_t>(matrices_.size() / 16);
                for (const anim::Mat4& s : skin_) push(place * s);
                count = static_cast<uint32_t>(skin_.size());
            }
        } else {
            if (static_cast<size_t>(in.joint) >= joints.size()) continue;
            // An unskinned piece keeps row -1 and is drawn alone, with this as its single joint
            // matrix.
            first = push(place * joints[static_cast<size_t>(in.joint)]);
        }
        // Points into matrices_, so nothing may be pushed there until the loop over the primitives
        // is done.
        const float* m = in.skin >= 0 ? place.m.data() : &matrices_[first * 16];
        // A posed skin strays from its bind pose; its sphere is kept generous.
        const float k = in.skin >= 0 ? scale * 1.5f : LargestScale(m);
        for (const UploadedPrimitive& prim : mesh.primitives)
            AddItem(prim, first, count, placeIndex, Transform(m, prim.centre), prim.radius * k, row, Mirrored(m));
    }
    return true;
}

void ModelDrawer::AddItem(const UploadedPrimitive& prim, uint32_t first, uint32_t count, uint32_t placement,
                          Vec3 centre, float radius, int row, bool mirrored) {
    // Mirroring turns the winding round, so culling would remove the faces that should show. Such
    // a piece is drawn without culling, like a two-sided one.
    const Item item{&prim, first, count, placement, prim.seeThrough(), prim.twoSided || mirrored, row};
    std::vector<Item>& seen = row >= 0 ? instancedItems_ : items_;
    std::vector<Item>& shadows = row >= 0 ? instancedShadowItems_ : shadowItems_;
    // The view and the shadow box are tested apart, because an object out of sight can still cast
    // a shadow into it.
    if (view_.SeesSphere(view_.ToView(centre), radius)) seen.push_back(item);
    // See-through pieces cast no shadow.
    if (!item.seeThrough && shadowBox_.Holds(centre, radius)) {
        shadows.push_back(item);
        movingShadowSpheres_.push_back({centre, radius});
    }
}

// The rigid objects' pieces that no batch draws become items.
void ModelDrawer::Settle() {
    // Each draw call asks for this, and the work must happen once a frame: a second run would add
    // the same items again.
    if (settled_) return;
    settled_ = true;
    batches_->Settle(offers_, pieces_);
    for (const StillBatches::Offer& offer : offers_) {
        for (uint32_t i = offer.firstPiece; i < offer.firstPiece + offer.pieceCount; ++i) {
            const StillBatches::Piece& piece = pieces_[i];
            const UploadedPrimitive& prim = *piece.primitive;
            // A batch draws only the opaque pieces. The see-through ones still become items, to be
            // blended after everything opaque.
            if (offer.batched && !prim.seeThrough()) continue;
            const Vec3 centre = Transform(piece.world.m.data(), prim.centre);
            const float radius = prim.radius * LargestScale(piece.world.m.data());
            if (jointImage_) {
                // Rigid vertices take joint 0: the pieces of one primitive (a car's wheels) share a call.
                const int row = AddRow(piece.world);
                // Only joint 0 and the placement are filled in, both with the same matrix, so a
                // vertex lands in the same place with or without weights.
                std::memcpy(&jointRows_[static_cast<size_t>(row) * kRowFloats], piece.world.m.data(), sizeof(float) * 16);
                AddItem(prim, 0, 1, 0, centre, radius, row, Mirrored(piece.world.m.data()));
                continue;
            }
            const auto index = static_cast<uint32_t>(matrices_.size() / 16);
            matrices_.insert(matrices_.end(), piece.world.m.begin(), piece.world.m.end());
            // The one matrix serves as joint and as placement.
            AddItem(prim, index, 1, index, centre, radius, -1, Mirrored(piece.world.m.data()));
        }
    }
    UploadInstances();
}

int ModelDrawer::AddRow(const anim::Mat4& placement) {
    const int row = rows_++;
    if (jointRows_.size() < static_cast<size_t>(rows_) * kRowFloats)
        jointRows_.resize(static_cast<size_t>(rows_) * kRowFloats);
    // The placement follows the 32 joints, 512 floats into the row, where the shader reads it as
    // joint 32. Row 2 starts at float 1056 and has its placement at 1568.
    std::memcpy(&jointRows_[static_cast<size_t>(row) * kRowFloats + kMaxSkinJoints * 16], placement.m.data(),
                sizeof(float) * 16);
    return row;
}

void ModelDrawer::UploadInstances() {
    if (rows_ == 0) return;
    // Doubling keeps a slowly growing scene from making a new image every frame: 65 rows turn 64
    // into 128, while 200 rows are given exactly 200.
    if (rows_ > jointImageRows_ && !MakeJointImage(std::max(rows_, jointImageRows_ * 2))) {
        // No larger image: this frame's skinned objects are not drawn rather than drawn wrong.
        instancedItems_.clear();
        instancedShadowItems_.clear();
        return;
    }
    device_.UpdateImage(jointImage_, 0, 0, kRowTexels, rows_, jointRows_.data());
    // Objects showing one primitive lie together: each run is one call, its rows in order.
    const auto order = [](const Item& a, const Item& b) {
        // Opaque items come first, then equal primitives lie together, then equal culling, the
        // same three things DrawInstanced compares to find a run.
        if (a.seeThrough != b.seeThrough) return b.seeThrough;
        return a.primitive != b.primitive ? a.primitive < b.primitive : a.twoSided < b.twoSided;
    };
    std::sort(instancedItems_.begin(), instancedItems_.end(), order);
    std::sort(instancedShadowItems_.begin(), instancedShadowItems_.end(), order);
    rowOrder_.clear();
    for (const Item& it : instancedItems_) rowOrder_.push_back(static_cast<float>(it.row));
    // The shadow rows follow those in view, so the shadow pass starts reading at
    // instancedItems_.size(). With 5 items in view, the first shadow row is at byte 20.
    for (const Item& it : instancedShadowItems_) rowOrder_.push_back(static_cast<float>(it.row));
    if (!rowOrder_.empty()) device_.UpdateBuffer(rowBuffer_, rowOrder_.data(), rowOrder_.size() * sizeof(float));
}

void ModelDrawer::ApplyItemPipeline(const Programs& programs, const Item& it, bool shadow) {
    // The pipelines of one pair share its program: the uniforms already set stay.
    if (shadow) {
        device_.ApplyPipeline(it.twoSided ? programs.shadowTwoSided : programs.shadowPipe);
    } else {
        device_.ApplyPipeline(it.seeThrough ? programs.seeThrough : it.twoSided ? programs.opaqueTwoSided : programs.opaque);
    }
}

void ModelDrawer::DrawInstanced(const std::vector<Item>& items, size_t firstRow, const Programs& programs, bool shadow,
                                bool seeThrough) {
    for (size_t i = 0; i < items.size();) {
        const UploadedPrimitive& p = *items[i].primitive;
        size_t j = i + 1;
        while (j < items.size() && items[j].primitive == &p && items[j].seeThrough == items[i].seeThrough &&
               items[j].twoSided == items[i].twoSided)
            ++j;
        // Runs of the other kind are stepped over, not drawn; Draw comes back for them in its
        // second pass.
        if (items[i].seeThrough == seeThrough) {
            ApplyItemPipeline(programs, items[i], shadow);
            gpu::Bindings b;
            b.vertexBuffers = {p.vertices, rowBuffer_};
            // The offset is in bytes and makes the run's first instance read its own entry of the
            // row list.
            b.vertexOffsets = {0, static_cast<int>((firstRow + i) * sizeof(float))};
            // The coarser triangles serve shadows only, and only when the shadow box asks for
            // them.
            const IndexList& triangles = shadow && shadowBox_.Coarse() ? p.shadowTriangles : p.triangles;
            b.indexBuffer = triangles.buffer;
            if (shadow) {
                b.images[0] = jointImage_;
            } else {
                device_.SetUniform(uBaseColour, p.baseColour, 4);
                b.images[0] = shadowMap_;
                b.images[1] = p.texture;
                b.images[2] = jointImage_;
            }
            device_.ApplyBindings(b);
            const int count = static_cast<int>(j - i);
            device_.Draw(0, triangles.count, count);
            if (!shadow) {
                // Objects are counted, not calls: a run of 4 with 300 indices adds 4 here and 400
                // triangles below.
                drawn_ += count;
                triangles_ += count * (triangles.count / 3);
            }
        }
        i = j;
    }
}

void ModelDrawer::DrawItems(const std::vector<Item>& items, const Programs& programs, bool shadow, bool seeThrough) {
    for (const Item& it : items) {
        if (it.seeThrough != seeThrough) continue;
        ApplyItemPipeline(programs, it, shadow);
        const UploadedPrimitive& p = *it.primitive;
        // The uniforms go to the program of the pipeline applied last, so this has to follow
        // ApplyItemPipeline.
        device_.SetUniformMatrices(uJoints, &matrices_[it.firstMatrix * 16], static_cast<int>(it.matrixCount));
        device_.SetUniform(uPlacement, &matrices_[it.placement * 16], 16);
        gpu::Bindings b;
        b.vertexBuffers = {p.vertices, {}};
        const IndexList& triangles = shadow && shadowBox_.Coarse() ? p.shadowTriangles : p.triangles;
        b.indexBuffer = triangles.buffer;
        if (!shadow) {
            device_.SetUniform(uBaseColour, p.baseColour, 4);
            b.images[0] = shadowMap_;
            b.images[1] = p.texture;
        }
        device_.ApplyBindings(b);
        device_.Draw(0, triangles.count);
        if (!shadow) {
            ++drawn_;
            triangles_ += triangles.count / 3;
        }
    }
}

int ModelDrawer::DrawStillShadows(const Mat4& shadowMatrix) {
    // The batches do not know what they draw until the offers are settled, and this may be the
    // frame's first draw call.
    Settle();
    return batches_->DrawShadows(shadowBox_, shadowMatrix);
}

void ModelDrawer::DrawMovingShadows(const Mat4& shadowMatrix) {
    Settle();
    if (!instancedShadowItems_.empty()) {
        // Applied only so that the matrix reaches the instanced shadow program; the runs then pick
        // their own pipeline and keep the uniform.
        device_.ApplyPipeline(instanced_.shadowPipe);
        device_.SetUniform(sViewProj, shadowMatrix.data(), 16);
        // See-through pieces were never put in the shadow lists, so one pass over the opaque ones
        // covers them.
        DrawInstanced(instancedShadowItems_, instancedItems_.size(), instanced_, true, false);
    }
    if (shadowItems_.empty()) return;
    device_.ApplyPipeline(single_.shadowPipe);
    // The single program has uniforms of its own, so the matrix is set again.
    device_.SetUniform(sViewProj, shadowMatrix.data(), 16);
    DrawItems(shadowItems_, single_, true, false);
}

// Sets the light on whichever program is applied at the moment. The slots come from the caller, so
// programs with different uniform orders can share it.
void SetLightUniforms(gpu::Device& device, const LightSlots& slots, const WorldLight& light) {
    device.SetUniform(slots.viewProj, light.viewProj.data(), 16);
    device.SetUniform(slots.shadow, light.shadow.data(), 16);
    device.SetUniform(slots.shadowOffset, &light.shadowOffset, 1);
    device.SetUniform(slots.toSun, light.toSun, 3);
    device.SetUniform(slots.sunColour, light.sunColour, 3);
    device.SetUniform(slots.sky, light.sky, 3);
    device.SetUniform(slots.ground, light.ground, 3);
    device.SetUniform(slots.fog, light.fog, 4);
    device.SetUniform(slots.fogColour, light.fogColour, 3);
    device.SetUniform(slots.camera, light.camera, 3);
}

void ModelDrawer::SetLight(const WorldLight& light) {
    // The slots are matched by position, so their order here has to follow the fields of
    // LightSlots.
    SetLightUniforms(device_, {uViewProj, uShadow, uShadowOffset, uToSun, uSunColour, uSky, uGround, uFog, uFogColour, uCamera},
                     light);
}

void ModelDrawer::Draw(const WorldLight& light) {
    Settle();
    batches_->Draw(view_, light);
    // Kept for the calls below, which bind it with each primitive's texture.
    shadowMap_ = light.shadowMap;
    // Everything opaque is drawn before anything see-through, whose blending needs the colours and
    // depths behind it to be there already.
    for (const bool seeThrough : {false, true}) {
        const auto any = [seeThrough](const std::vector<Item>& items) {
            return std::any_of(items.begin(), items.end(), [seeThrough](const Item& it) { return it.seeThrough == seeThrough; });
        };
        // With nothing of this kind to draw, the pipeline change and the light's uniforms are
        // saved.
        if (any(instancedItems_)) {
            device_.ApplyPipeline(seeThrough ? instanced_.seeThrough : instanced_.opaque);
            SetLight(light);
            DrawInstanced(instancedItems_, 0, instanced_, false, seeThrough);
        }
        if (any(items_)) {
            device_.ApplyPipeline(seeThrough ? single_.seeThrough : single_.opaque);
            SetLight(light);
            DrawItems(items_, single_, false, seeThrough);
        }
    }
}

}  // namespace engine::render
