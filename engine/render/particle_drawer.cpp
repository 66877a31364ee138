/*
 * Collects the particles of a frame's emitters into one array of instances and draws each emitter
 * as a run of that array. Begin clears the frame's lists and takes the camera's axes, Add appends
 * a run and its Batch, Upload sorts the batches and sends the instances, and DrawEmitter draws one
 * batch. The calls must come in that order, because Add measures depth with the view from Begin
 * and DrawEmitter reads the uploaded buffer by the batch's range.
 */
#include "engine/render/particle_drawer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/particles/particle_emitter.h"
#include "engine/render/world_renderer.h"

namespace engine::render {

namespace {

constexpr int kDotSize = 64;
// Below half a step of 8-bit alpha: 255 / 512 is about 0.498, which rounds to 0.
constexpr float kInvisible = 1.0f / 512;

// These must match the layout locations in kVertex.
enum { kCorner = 0, kCentre = 1, kColour = 2 };

// The corners reach 0.5 each way, so aCentre.w is the billboard's full width: size 2 spans one
// unit either side of the centre.
const char* const kVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentre;
layout(location = 2) in vec4 aColour;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColour;
void main() {
    vec3 p = aCentre.xyz + (aCorner.x * uRight + aCorner.y * uUp) * aCentre.w;
    gl_Position = uViewProj * vec4(p, 1.0);
    vUv = aCorner + 0.5;
    vColour = aColour;
}
)";

const char* const kFragment = R"(
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uDot;
out vec4 fragColour;
void main() {
    vec4 c = vColour * texture(uDot, vUv);
    if (c.a < 0.004) discard;  // the dot's empty corners cost no blending
    fragColour = c;
}
)";

// Positions in the uniform name list given to MakeShader; keep both in the same order.
enum Uniform { uViewProj, uRight, uUp };

// Two triangles of corners about the centre, half a size each way.
const float kCorners[12] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};

// A white dot whose alpha is full in its middle and falls smoothly to nothing at the rim.
std::vector<uint8_t> SoftDot() {
    std::vector<uint8_t> rgba(static_cast<size_t>(kDotSize) * kDotSize * 4, 255);
    for (int y = 0; y < kDotSize; ++y)
        for (int x = 0; x < kDotSize; ++x) {
            const float dx = (x + 0.5f) / kDotSize * 2 - 1, dy = (y + 0.5f) / kDotSize * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Alpha is full out to r = 0.4 and zero from r = 1 on, which covers the square's
            // corners. At r = 0.85, t is 0.25, a is 0.15625 and the stored byte is 40.
            const float t = std::clamp((1 - r) / 0.6f, 0.0f, 1.0f);
            const float a = t * t * (3 - 2 * t);
            rgba[(static_cast<size_t>(y) * kDotSize + x) * 4 + 3] = static_cast<uint8_t>(std::lround(a * 255));
        }
    return rgba;
}

}  // namespace

ParticleDrawer::ParticleDrawer(gpu::Device& device, std::string& error) : device_(device) {
    shader_ = device_.MakeShader({"particles", kVertex, kFragment, {"uViewProj", "uRight", "uUp"}, {"uDot"}}, error);
    if (!shader_) return;
    gpu::PipelineDesc p;
    p.shader = shader_;
    // Offsets follow Instance: the centre and size are read together as one vec4, with the colour
    // 16 bytes in.
    p.attrs = {{kCorner, gpu::AttrFormat::Float2, 0, 0},
               {kCentre, gpu::AttrFormat::Float4, 0, 1},
               {kColour, gpu::AttrFormat::Float4, 16, 1}};
    p.strides = {8, static_cast<int>(sizeof(Instance))};
    p.perInstance = {false, true};
    p.depthTest = true;
    p.depthWrite = false;
    p.blend = gpu::Blend::Alpha;
    alpha_ = device_.MakePipeline(p);
    p.blend = gpu::Blend::Additive;
    additive_ = device_.MakePipeline(p);
    corners_ = device_.MakeBuffer({gpu::BufferKind::Vertex, kCorners, sizeof kCorners, false});
    instances_ = device_.MakeBuffer({gpu::BufferKind::Vertex, nullptr, 256 * sizeof(Instance), true});
    const std::vector<uint8_t> dot = SoftDot();
    gpu::ImageDesc image;
    image.width = image.height = kDotSize;
    image.data = dot.data();
    dot_ = device_.MakeImage(image);
}

ParticleDrawer::~ParticleDrawer() {
    device_.Destroy(dot_);
    device_.Destroy(instances_);
    device_.Destroy(corners_);
    device_.Destroy(shader_);
}

void ParticleDrawer::Begin(const CameraView& view) {
    view_ = view;
    const Vec3 right = view.rotation().Rotate({1, 0, 0}), up = view.rotation().Rotate({0, 1, 0});
    right_[0] = right.x, right_[1] = right.y, right_[2] = right.z;
    up_[0] = up.x, up_[1] = up.y, up_[2] = up.z;
    data_.clear();
    batches_.clear();
    drawn_ = 0;
}

void ParticleDrawer::Add(const ParticleEmitter& emitter, const Placement& placement) {
    const auto& particles = emitter.particles();
    if (particles.empty()) return;
    const bool local = emitter.space == ParticleSpace::Local;
    Batch b;
    b.first = static_cast<int>(data_.size());
    b.additive = emitter.blend == ParticleBlend::Additive;
    Vec3 sum;
    for (const auto& p : particles) {
        const float t = p.age / p.lifetime;
        const Color c = emitter.ColorAt(t);
        const float size = emitter.SizeAt(t);
        if (c.a < kInvisible || size <= 0) continue;
        // The placement's scale moves local particles apart but does not change their size.
        const Vec3 at = local ? placement.position + placement.rotation.Rotate(Scale(placement.scale, p.position))
                              : p.position;
        sum += at;
        data_.push_back({{at.x, at.y, at.z}, size, {c.r, c.g, c.b, std::min(c.a, 1.0f)}});
    }
    b.count = static_cast<int>(data_.size()) - b.first;
    // Also keeps the mean below from dividing by zero.
    if (b.count == 0) return;
    b.depth = view_.ToView(sum * (1.0f / b.count)).z;
    batches_.push_back(b);
}

void ParticleDrawer::Upload() {
    // Only the batches move; data_ keeps its order, so each `first` stays valid, but an emitter's
    // index may change here.
    std::sort(batches_.begin(), batches_.end(), [](const Batch& a, const Batch& b) { return a.depth > b.depth; });
    if (!data_.empty()) device_.UpdateBuffer(instances_, data_.data(), data_.size() * sizeof(Instance));
}

void ParticleDrawer::DrawEmitter(int i, const Mat4& viewProj) {
    const Batch& b = batches_[i];
    device_.ApplyPipeline(b.additive ? additive_ : alpha_);
    device_.SetUniform(uViewProj, viewProj.data(), 16);
    device_.SetUniform(uRight, right_, 3);
    device_.SetUniform(uUp, up_, 3);
    gpu::Bindings bind;
    bind.vertexBuffers = {corners_, instances_};
    // The offset is in bytes: a batch starting at instance 10 begins at 320.
    bind.vertexOffsets = {0, static_cast<int>(b.first * sizeof(Instance))};
    bind.images[0] = dot_;
    device_.ApplyBindings(bind);
    device_.Draw(0, 6, b.count);
    drawn_ += b.count;
}

}  // namespace engine::render
