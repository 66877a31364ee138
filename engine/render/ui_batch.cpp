/*
 * Collects coloured, textured triangles on the CPU and sends them to the device in as few draws as
 * their order allows. Rect and Quad split their shapes into calls to Triangle, which appends
 * vertices and extends or starts a run. Draw uploads all the vertices and replays the runs,
 * picking a pipeline for each. Begin has to be called before a new frame's shapes, since Draw
 * leaves the lists as they are.
 */
#include "engine/render/ui_batch.h"

#include <algorithm>

namespace engine::render {

namespace {

// uScale is 2 / output size, so pixels map to clip space with y flipped: at a width of 1280, x =
// 640 gives 0, and y = 0 gives 1, the top edge.
const char* const kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform vec2 uScale;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = vec4(aPosition.x * uScale.x - 1.0, 1.0 - aPosition.y * uScale.y, 0.0, 1.0);
}
)";

const char* const kFragment = R"(
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
out vec4 fragColour;
void main() {
    fragColour = texture(uTexture, vUv) * vColour;
}
)";

// What has no texture (panels, bars, the dimming behind a panel) is its colour:
// on a CPU rasteriser a texture lookup is a good part of a blended pixel's cost.
const char* const kPlainFragment = R"(
in vec4 vColour;
out vec4 fragColour;
void main() {
    fragColour = vColour;
}
)";

}  // namespace

void UiBatch::Pack(Color c, uint8_t (&out)[4]) {
    const float v[4] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(std::clamp(v[i], 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Returns early when a shader cannot be made, leaving the later members unset.
UiBatch::UiBatch(gpu::Device& device, std::string& error) : device_(device) {
    shader_ = device_.MakeShader({"ui", kVertex, kFragment, {"uScale"}, {"uTexture"}}, error);
    if (!shader_) return;
    gpu::PipelineDesc p;
    p.shader = shader_;
    // Locations match the vertex shader and offsets match Vertex: position at 0, texture
    // coordinates at 8, colour at 16. Changing Vertex means changing these.
    p.attrs = {{0, gpu::AttrFormat::Float2, 0, 0}, {1, gpu::AttrFormat::Float2, 8, 0}, {2, gpu::AttrFormat::UByte4Norm, 16, 0}};
    p.strides = {static_cast<int>(sizeof(Vertex)), 0};
    p.blend = gpu::Blend::Alpha;
    pipeline_ = device_.MakePipeline(p);
    plainShader_ = device_.MakeShader({"ui plain", kVertex, kPlainFragment, {"uScale"}, {}}, error);
    if (!plainShader_) return;
    // Only the shader differs, so both pipelines read the same vertices and blend alike.
    p.shader = plainShader_;
    plain_ = device_.MakePipeline(p);
    buffer_ = device_.MakeBuffer({gpu::BufferKind::Vertex, nullptr, 4096 * sizeof(Vertex), true});
    const uint8_t white[4] = {255, 255, 255, 255};
    gpu::ImageDesc d;
    d.data = white;
    d.linear = false;
    white_ = device_.MakeImage(d);
}

UiBatch::~UiBatch() {
    device_.Destroy(buffer_);
    device_.Destroy(white_);
    device_.Destroy(shader_);
    device_.Destroy(plainShader_);
}

void UiBatch::Triangle(gpu::Image texture, const Vertex& a, const Vertex& b, const Vertex& c) {
    // Done before the run test, so that plain triangles in a row share one run.
    if (!texture) texture = white_;
    // Only the last run is compared: textures A, B, A make three runs, because merging the two A
    // runs would change what is blended over what.
    if (runs_.empty() || runs_.back().texture.id != texture.id)
        runs_.push_back({texture, static_cast<int>(vertices_.size()), 0});
    vertices_.push_back(a);
    vertices_.push_back(b);
    vertices_.push_back(c);
    runs_.back().count += 3;
}

void UiBatch::Rect(gpu::Image texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                   Color colour) {
    // The two triangles share the diagonal a to c, and the colour is packed once and copied to the
    // other corners.
    Vertex a{x0, y0, u0, v0, {}}, b{x1, y0, u1, v0, {}}, c{x1, y1, u1, v1, {}}, d{x0, y1, u0, v1, {}};
    Pack(colour, a.rgba);
    std::copy(a.rgba, a.rgba + 4, b.rgba);
    std::copy(a.rgba, a.rgba + 4, c.rgba);
    std::copy(a.rgba, a.rgba + 4, d.rgba);
    Triangle(texture, a, b, c);
    Triangle(texture, a, c, d);
}

void UiBatch::Quad(gpu::Image texture, const Vec2 (&p)[4], const Vec2 (&uv)[4], Color colour) {
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = {p[i].x, p[i].y, uv[i].x, uv[i].y, {}};
        Pack(colour, v[i].rgba);
    }
    // Splits along the diagonal from corner 0 to corner 2, so the corners must come in order
    // around the shape.
    Triangle(texture, v[0], v[1], v[2]);
    Triangle(texture, v[0], v[2], v[3]);
}

void UiBatch::Draw(int width, int height) {
    if (vertices_.empty()) return;
    device_.UpdateBuffer(buffer_, vertices_.data(), vertices_.size() * sizeof(Vertex));
    const float scale[2] = {2.0f / static_cast<float>(std::max(width, 1)), 2.0f / static_cast<float>(std::max(height, 1))};
    // Each pipeline has its own shader with its own uScale, so both are set once here and the loop
    // below can switch freely. Index 0 is the uniform's place in the list given to MakeShader.
    for (gpu::Pipeline p : {plain_, pipeline_}) {
        device_.ApplyPipeline(p);
        device_.SetUniform(0, scale, 2);
    }
    for (const Run& r : runs_) {
        device_.ApplyPipeline(r.texture.id == white_.id ? plain_ : pipeline_);
        gpu::Bindings b;
        b.vertexBuffers[0] = buffer_;
        b.images[0] = r.texture;
        device_.ApplyBindings(b);
        device_.Draw(r.first, r.count);
    }
}

}  // namespace engine::render
