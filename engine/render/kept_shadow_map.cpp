#include "engine/render/kept_shadow_map.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

// Texels round a moving caster's sphere that its shadow may still reach: the
// filtered lookup's neighbour and the slope bias.
constexpr int kMovingMargin = 3;
// The restored rectangles at the most: each is one small call.
constexpr size_t kMostRestores = 4;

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
    p.depthAlways = true;
    restore_ = device_.MakePipeline(p);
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
    if (keptValid_ && key == kept_) return triangles_ > 0 ? Plan::Reuse : Plan::Direct;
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

void KeptShadowMap::RestoreInto() {
    device_.ApplyPipeline(restore_);
    gpu::Bindings b;
    b.images[0] = map_;
    device_.ApplyBindings(b);
    for (const Rect& r : dirty_) {
        device_.Scissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        device_.Draw(0, 3);
    }
    device_.NoScissor();
}

void KeptShadowMap::AddMoving(const Mat4& shadowMatrix, Vec3 centre, float radius) {
    const float* m = shadowMatrix.m.data();
    // The sun's projection is orthographic: its x row's length is clip units per world unit.
    const float scale = std::sqrt(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]);
    const float x = m[0] * centre.x + m[4] * centre.y + m[8] * centre.z + m[12];
    const float y = m[1] * centre.x + m[5] * centre.y + m[9] * centre.z + m[13];
    const float half = static_cast<float>(size_) * 0.5f;
    const float reach = radius * scale * half + kMovingMargin;
    const auto texel = [&](float clip, float by) {
        return static_cast<int>(std::clamp(std::floor((clip + 1) * half + by), 0.0f, static_cast<float>(size_)));
    };
    const Rect r{texel(x, -reach), texel(y, -reach), texel(x, reach) + 1, texel(y, reach) + 1};
    if (r.x0 < std::min(r.x1, size_) && r.y0 < std::min(r.y1, size_))
        moving_.push_back({r.x0, r.y0, std::min(r.x1, size_), std::min(r.y1, size_)});
}

void KeptShadowMap::EndFrame(bool drewKept) {
    frameHoldsKept_ = drewKept && triangles_ > 0;
    // The moving casters' rectangles, joined two by two where that adds the
    // least area until few enough are left.
    const auto area = [](const Rect& r) { return static_cast<int64_t>(r.x1 - r.x0) * (r.y1 - r.y0); };
    const auto join = [](const Rect& a, const Rect& b) {
        return Rect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    };
    while (moving_.size() > kMostRestores) {
        size_t bestA = 0, bestB = 1;
        int64_t bestGrowth = INT64_MAX;
        for (size_t a = 0; a < moving_.size(); ++a)
            for (size_t b = a + 1; b < moving_.size(); ++b) {
                const int64_t growth = area(join(moving_[a], moving_[b])) - area(moving_[a]) - area(moving_[b]);
                if (growth < bestGrowth) {
                    bestGrowth = growth;
                    bestA = a;
                    bestB = b;
                }
            }
        moving_[bestA] = join(moving_[bestA], moving_[bestB]);
        moving_.erase(moving_.begin() + static_cast<std::ptrdiff_t>(bestB));
    }
    dirty_.swap(moving_);
    moving_.clear();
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
