#include "engine/render/kept_shadow_map.h"

namespace engine::render {

namespace {

// Fewer still triangles than this are drawn into each frame's map rather than
// copied: about the calling thread's cost of the copy's pixels on the rasteriser.
constexpr int kWorthKeeping = 2000;

// One triangle over the whole target: corners (-1, -1), (3, -1) and (-1, 3).
const char* const kCopyVertex = R"(
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kCopyFragment = R"(
uniform highp sampler2D uKept;
void main() {
    gl_FragDepth = texelFetch(uKept, ivec2(gl_FragCoord.xy), 0).r;
}
)";

}  // namespace

KeptShadowMap::KeptShadowMap(gpu::Device& device, int size, std::string& error) : device_(device), size_(size) {
    copyShader_ = device_.MakeShader({"kept shadow copy", kCopyVertex, kCopyFragment, {}, {"uKept"}}, error);
    if (!copyShader_) return;
    gpu::PipelineDesc p;
    p.shader = copyShader_;
    p.depthTest = true;  // depth is written only where it is tested; the frame's map is clear
    p.depthWrite = true;
    p.colourWrite = false;
    copy_ = device_.MakePipeline(p);
    gpu::ImageDesc map;
    map.width = map.height = size_;
    map.format = gpu::PixelFormat::Depth24;
    map.renderTarget = true;
    map.linear = false;  // read texel by texel: a depth image without comparison is not filterable
    map_ = device_.MakeImage(map);
    pass_ = device_.MakePass({{}, map_}, error);
}

KeptShadowMap::~KeptShadowMap() {
    device_.Destroy(pass_);
    device_.Destroy(map_);
    device_.Destroy(copyShader_);
}

KeptShadowMap::Plan KeptShadowMap::Choose(const Mat4& shadowMatrix, uint64_t stillVersion) {
    const Key key{shadowMatrix, stillVersion};
    const bool held = lastValid_ && key == last_;
    last_ = key;
    lastValid_ = true;
    if (keptValid_ && key == kept_) return triangles_ >= kWorthKeeping ? Plan::Reuse : Plan::Direct;
    if (!held) return Plan::Direct;
    kept_ = key;
    keptValid_ = true;
    return Plan::Redraw;
}

void KeptShadowMap::BeginRedraw() {
    device_.BeginPass(pass_, 0, 0, size_, size_, {false, true, {}});
}

void KeptShadowMap::EndRedraw(int triangles) {
    triangles_ = triangles;
    device_.EndPass();
}

void KeptShadowMap::CopyInto() {
    if (triangles_ == 0) return;
    device_.ApplyPipeline(copy_);
    gpu::Bindings b;
    b.images[0] = map_;
    device_.ApplyBindings(b);
    device_.Draw(0, 3);
}

}  // namespace engine::render
