/*
 * Collects a frame's shapes, models and particle emitters, then draws a sun shadow map and the lit
 * world from them. Begin resets the frame and fits the shadow box, the Add calls fill parallel
 * arrays that share one index per instance, and DrawShadows culls, sorts and uploads those
 * instances before it fills the map. Draw then reuses the same sorted list and the same instance
 * buffer, so the order within a frame has to be Begin, Add, DrawShadows, Draw. Shapes that keep
 * still for long enough move into a separate caster list, whose shadows are redrawn only when the
 * plan asks for it.
 */
#include "engine/render/world_renderer.h"
#include "engine/render/world_lighting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/anim/model_renderer.h"
#include "engine/ui/environment.h"
#include "engine/ui/mesh_shape.h"

namespace engine::render {

namespace {

constexpr int kShadowSize = 1024;
constexpr float kShadowReach = 60;     // how far from the camera shadows are drawn (world units)
constexpr float kCasterReach = 80;     // how far towards the sun casters are looked for
// AddShape drops shapes with less alpha than this: it is under half a step of an 8-bit channel, as
// 255 / 512 is 0.498.
constexpr float kInvisible = 1.0f / 512;
// The shadow box's centre moves in steps of this many texels.
constexpr int kBoxStep = 64;

// Vertex attribute locations.
enum { kPosition = 0, kNormal = 1, kRow0 = 2, kRow1 = 3, kRow2 = 4, kColour = 5 };

// PlaceLit comes from kWorldPlacement, which the constructor puts in front of this text. The mat4
// constructor takes columns while an instance stores rows, hence the transpose.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aRow0;
layout(location = 3) in vec4 aRow1;
layout(location = 4) in vec4 aRow2;
layout(location = 5) in vec4 aColour;
uniform float uTwoSided;
out float vAlpha;
void main() {
    PlaceLit(transpose(mat4(aRow0, aRow1, aRow2, vec4(0.0, 0.0, 0.0, 1.0))), aPosition, aNormal, aColour.rgb,
             uTwoSided > 0.5);
    vAlpha = aColour.a;
}
)";

// Lit comes from kWorldLighting, put in front of this text by the constructor.
const char* const kLitFragment = R"(
in float vAlpha;
out vec4 fragColour;

void main() {
    fragColour = vec4(Lit(vec3(1.0)), vAlpha);
}
)";

// The values are indices into the uniform names passed to MakeShader in the constructor, so both
// lists must keep the same order; a name added to one alone would shift the uniforms after it.
enum LitUniform { uViewProj, uShadow, uShadowOffset, uToSun, uSunColour, uSky, uGround, uFog, uFogColour, uCamera,
                  uTwoSided };

// Locations 1 and 5 are absent because the shadow pipelines drop the normal and the colour. The
// other numbers stay as in the lit shader, so both read the same buffers.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aRow0;
layout(location = 3) in vec4 aRow1;
layout(location = 4) in vec4 aRow2;
uniform mat4 uViewProj;
void main() {
    mat4 model = transpose(mat4(aRow0, aRow1, aRow2, vec4(0.0, 0.0, 0.0, 1.0)));
    gl_Position = uViewProj * (model * vec4(aPosition, 1.0));
}
)";

// Only depth is wanted from the shadow pass, and the rasteriser writes that without any fragment
// output.
const char* const kShadowFragment = R"(
void main() {}
)";

// The length test keeps a zero or nearly zero vector from being divided by its length; the
// fallback should be a unit vector, as it is returned as it stands.
Vec3 Normalised(Vec3 v, Vec3 fallback) {
    const float len = Length(v);
    return len > 1e-6f ? v * (1.0f / len) : fallback;
}

void Rgb(Color c, float k, float out[3]) {
    out[0] = c.r * k;
    out[1] = c.g * k;
    out[2] = c.b * k;
}

// Float order as unsigned order (for sort keys).
uint32_t OrderedBits(float f) {
    // Positive floats already sort as integers, so they only need the top bit set to land above
    // the negatives; negatives sort backwards, so all their bits are flipped. For example -2
    // becomes 0x3FFFFFFF, -1 becomes 0x407FFFFF and 1 becomes 0xBF800000, which is the right
    // order.
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

// A frame whose z axis points along `forward` (unit), with y as near world up as it can be.
Quat LookRotation(Vec3 forward) {
    Vec3 up{0, 1, 0};
    // Close to vertical, the cross product with world up shrinks towards zero and gives no
    // dependable x axis, so z stands in for up.
    if (std::fabs(Dot(up, forward)) > 0.99f) up = {0, 0, 1};
    const Vec3 x = Normalised(Cross(up, forward), {1, 0, 0});
    const Vec3 y = Cross(forward, x);
    // The rotation whose columns are x, y, forward.
    const float m00 = x.x, m11 = y.y, m22 = forward.z;
    // Each branch takes the square root for a component that is well away from zero, then divides
    // by four times that component to get the others. With forward (0, 0, 1) the axes are the
    // identity, the trace is 3, s is 4 and w is 0.25 * 4 = 1.
    const float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1) * 2;
        q = {(y.z - forward.y) / s, (forward.x - x.z) / s, (x.y - y.x) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1 + m00 - m11 - m22) * 2;
        q = {0.25f * s, (y.x + x.y) / s, (forward.x + x.z) / s, (y.z - forward.y) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1 + m11 - m00 - m22) * 2;
        q = {(y.x + x.y) / s, 0.25f * s, (forward.y + y.z) / s, (forward.x - x.z) / s};
    } else {
        const float s = std::sqrt(1 + m22 - m00 - m11) * 2;
        q = {(forward.x + x.z) / s, (forward.y + y.z) / s, 0.25f * s, (x.y - y.x) / s};
    }
    // Takes out the rounding left by the steps above, so the result can be inverted and used as a
    // pure rotation.
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

// Buffer 0 holds mesh vertices of 24 bytes, three floats of position and three of normal. Buffer 1
// advances once per instance and holds 64 bytes: three matrix rows at 0, 16 and 32, then the
// colour at 48. These offsets must follow the Instance struct.
gpu::PipelineDesc InstancedPipeline(gpu::Shader shader) {
    gpu::PipelineDesc p;
    p.shader = shader;
    p.attrs = {{kPosition, gpu::AttrFormat::Float3, 0, 0},  {kNormal, gpu::AttrFormat::Float3, 12, 0},
               {kRow0, gpu::AttrFormat::Float4, 0, 1},      {kRow1, gpu::AttrFormat::Float4, 16, 1},
               {kRow2, gpu::AttrFormat::Float4, 32, 1},     {kColour, gpu::AttrFormat::Float4, 48, 1}};
    p.strides = {24, static_cast<int>(sizeof(WorldRenderer::Instance))};
    p.perInstance = {false, true};
    p.indexed = true;
    p.depthTest = true;
    p.depthWrite = true;
    return p;
}

}  // namespace

WorldRenderer::WorldRenderer(gpu::Device& device, std::string& error) : device_(device), meshes_(device) {
    litShader_ = device_.MakeShader({"world", std::string(kWorldPlacement) + kLitVertex,
                                     std::string(kWorldLighting) + kLitFragment,
                                     {"uViewProj", "uShadow", "uShadowOffset", "uToSun", "uSunColour", "uSky", "uGround",
                                      "uFog", "uFogColour", "uCamera", "uTwoSided"},
                                     {"uShadowMap"}},
                                    error);
    // A failure returns early with the error text set and leaves the later members empty; reaching
    // the end clears the text.
    if (!litShader_) return;
    shadowShader_ = device_.MakeShader({"shadow", kShadowVertex, kShadowFragment, {"uViewProj"}, {}}, error);
    if (!shadowShader_) return;

    gpu::PipelineDesc p = InstancedPipeline(litShader_);
    p.cull = gpu::Cull::Back;
    opaque_ = device_.MakePipeline(p);
    p.cull = gpu::Cull::None;
    twoSided_ = device_.MakePipeline(p);
    // See-through shapes are still hidden by nearer opaque ones, but must not write depth, or they
    // would hide what is blended after them.
    p.depthWrite = false;
    p.blend = gpu::Blend::Alpha;
    seeThrough_ = device_.MakePipeline(p);

    gpu::PipelineDesc s = InstancedPipeline(shadowShader_);
    // The normal is the second entry and the colour the last, so this relies on the order in
    // InstancedPipeline. The strides stay as they are because the buffers still hold both.
    s.attrs.erase(s.attrs.begin() + 1);  // no normal
    s.attrs.pop_back();                  // no colour
    s.colourWrite = false;
    // The bias moves stored depths away from the sun, which keeps a lit surface from shadowing
    // itself through rounding and the map's limited resolution.
    s.depthBiasSlope = 2.0f;
    s.depthBias = 2.0f;
    // Made before cull is set to Back, so this pipeline keeps the cull setting InstancedPipeline
    // left.
    shadowTwoSided_ = device_.MakePipeline(s);
    s.cull = gpu::Cull::Back;
    shadowPipe_ = device_.MakePipeline(s);

    gpu::ImageDesc map;
    map.width = map.height = kShadowSize;
    map.format = gpu::PixelFormat::Depth24;
    map.renderTarget = true;
    map.depthCompare = true;
    shadowMap_ = device_.MakeImage(map);
    shadowPass_ = device_.MakePass({{}, shadowMap_}, error);
    if (!shadowPass_) return;
    kept_ = std::make_unique<KeptShadowMap>(device_, kShadowSize, error);
    if (!error.empty()) return;
    instanceBuffer_ = device_.MakeBuffer({gpu::BufferKind::Vertex, nullptr, 64 * sizeof(Instance), true});
    models_ = std::make_unique<ModelDrawer>(device_, error);
    if (!error.empty()) return;
    particles_ = std::make_unique<ParticleDrawer>(device_, error);
    if (!error.empty()) return;
    failedModel_.shape = ShapeKind::Box;
    failedModel_.size = {0.25f, 0.25f, 0.25f};
    failedModel_.center = {0, 0.125f, 0};
    failedModel_.color = {1, 0, 1, 1};
    error.clear();
}

WorldRenderer::~WorldRenderer() {
    // The helpers were built on the device and are let go before the shared buffer, shadow map and
    // shaders are destroyed.
    kept_.reset();
    models_.reset();
    particles_.reset();
    device_.Destroy(instanceBuffer_);
    device_.Destroy(shadowPass_);
    device_.Destroy(shadowMap_);
    device_.Destroy(litShader_);
    device_.Destroy(shadowShader_);
}

void WorldRenderer::Begin(const CameraView& view, const Environment* env) {
    view_ = view;
    viewProj_ = view.Projection() * view.ViewMatrix();
    static const Environment kDefaults;
    const Environment& e = env ? *env : kDefaults;
    // An environment without a usable sun direction gets a sun straight overhead, so FitShadow can
    // rely on a unit vector.
    toSun_ = Normalised(e.sunDirection, {0, 1, 0});
    Rgb(e.sunColor, std::max(e.sunIntensity, 0.0f), sunColour_);
    Rgb(e.skyColor, std::max(e.ambientIntensity, 0.0f), sky_);
    Rgb(e.groundColor, std::max(e.ambientIntensity, 0.0f), ground_);
    fog_[0] = e.fogStart;
    fog_[1] = e.fogEnd;
    // Fog with an end at or before its start counts as off, which also keeps the division below
    // from meeting zero. A start of 20 and an end of 100 give 1 / 80 = 0.0125.
    fog_[2] = e.fog && e.fogEnd > e.fogStart ? 1.0f : 0.0f;
    fog_[3] = fog_[2] > 0 ? 1 / (e.fogEnd - e.fogStart) : 0.0f;
    Rgb(e.fogColor, 1, fogColour_);
    // These six arrays are parallel: entry i of each describes the same instance, so they are
    // cleared together here and filled together in AddShape.
    instances_.clear();
    radii_.clear();
    centres_.clear();
    meshOf_.clear();
    listOf_.clear();
    stillOf_.clear();
    drawn_ = triangles_ = 0;
    // Counts up before any Add, so the first frame is 1 and the 0 in a fresh ShapeRecord never
    // passes for a frame that was seen.
    ++frame_;
    recordsSeen_ = 0;
    // Has to come before the models' Begin, which is handed the box worked out here.
    FitShadow();
    if (models_) models_->Begin(view_, {sunFrame_.Inverse(), shadowCentre_, shadowRadius_, shadowDepth_, shadowTexel_});
    if (particles_) particles_->Begin(view_);
}

void WorldRenderer::Add(ModelRenderer& model, const Placement& placement) {
    // Failed models all share failedModel_, so its address cannot tell one from another; the null
    // owner keeps these boxes out of the still set.
    if (models_ && !models_->Add(model, placement) && model.failed) AddShape(failedModel_, placement, nullptr);
}

void WorldRenderer::Add(const ParticleEmitter& emitter, const Placement& placement) {
    if (particles_) particles_->Add(emitter, placement);
}

// The shape's address is its identity from frame to frame: a shape that moves in memory starts
// counting its still frames anew.
void WorldRenderer::Add(const MeshShape& shape, const Placement& placement) { AddShape(shape, placement, &shape); }

void WorldRenderer::AddShape(const MeshShape& shape, const Placement& placement, const MeshShape* owner) {
    if (shape.color.a < kInvisible) return;
    Vec3 size = shape.size;
    // A quad's own z size is not used, so a zero there must not make the test below reject it.
    if (shape.shape == ShapeKind::Quad) size.z = 1;
    const Vec3 total = Scale(placement.scale, size);
    if (total.x == 0 || total.y == 0 || total.z == 0) return;
    const Quat& q = placement.rotation;
    // The rotated and scaled axes are the columns of the model matrix; the instance below stores
    // them row by row with the origin as the fourth column.
    const Vec3 ax = q.Rotate({total.x, 0, 0}), ay = q.Rotate({0, total.y, 0}), az = q.Rotate({0, 0, total.z});
    const Vec3 origin = placement.position + q.Rotate(Scale(placement.scale, shape.center));
    const int mesh = MeshLibrary::ShapeId(shape.shape, shape.smooth);
    // The mesh's radius times the longest axis bounds the shape however it is stretched: axes of
    // 1, 2 and 4 give four times the radius. Culling may keep a little too much, but it loses
    // nothing visible.
    const float radius = meshes_.Get(mesh).radius * std::max({Length(ax), Length(ay), Length(az)});
    // A mirrored placement turns every winding round: such shapes are drawn from both sides.
    const bool mirrored = Dot(Cross(ax, ay), az) < 0;
    uint8_t list = kOpaque;
    // Tested first because a see-through shape, mirrored or not, already goes through a pipeline
    // that culls neither side.
    if (shape.color.a < 1) list = kSeeThrough;
    else if (mirrored || shape.shape == ShapeKind::Quad) list = kTwoSided;
    Instance in{{ax.x, ay.x, az.x, origin.x, ax.y, ay.y, az.y, origin.y, ax.z, ay.z, az.z, origin.z},
                {shape.color.r, shape.color.g, shape.color.b, std::min(shape.color.a, 1.0f)}};
    instances_.push_back(in);
    radii_.push_back(radius);
    centres_.push_back(origin);
    meshOf_.push_back(mesh);
    listOf_.push_back(list);
    // A see-through shape skips HoldsStill, so its record is not marked as seen and
    // ForgetUnseenShapes removes it.
    stillOf_.push_back(owner && list != kSeeThrough && HoldsStill(owner, in, mesh, list) ? 1 : 0);
}

// Keeps one record per owner and counts the frames in a row in which its matrix, mesh and list
// came out the same. A new record starts at 0, so a shape first added in frame 10 becomes still in
// frame 10 + kStillFrames. The rows are compared bit by bit, so the slightest move starts the
// count again. Colour is left out, as a shadow does not depend on it.
bool WorldRenderer::HoldsStill(const MeshShape* owner, const Instance& in, int mesh, uint8_t list) {
    const auto [it, fresh] = shapeRecords_.try_emplace(owner);
    ShapeRecord& r = it->second;
    const bool wasStill = r.still >= kStillFrames;
    // Added twice in a frame: never still, its two placements cannot both be kept.
    const bool same = !fresh && r.seen != frame_ && r.mesh == mesh && r.list == list &&
                      std::memcmp(r.rows, in.rows, sizeof r.rows) == 0;
    // Counted once per record even if the shape is added twice, so that the total can be compared
    // with the number of records.
    if (r.seen != frame_) ++recordsSeen_;
    r.seen = frame_;
    if (!same) {
        std::memcpy(r.rows, in.rows, sizeof r.rows);
        r.mesh = mesh;
        r.list = list;
        r.still = 0;
    } else if (r.still < kStillFrames) {
        ++r.still;
    }
    const bool still = r.still >= kStillFrames;
    // Joining and leaving both change the set of still casters, so either one has to change the
    // version.
    if (still != wasStill) ++stillVersion_;
    return still;
}

void WorldRenderer::ForgetUnseenShapes() {
    // When every record was added to this frame there is nothing to remove, which spares the walk
    // over the map.
    if (recordsSeen_ == shapeRecords_.size()) return;
    for (auto it = shapeRecords_.begin(); it != shapeRecords_.end();) {
        if (it->second.seen == frame_) {
            ++it;
            continue;
        }
        // A still shape that goes away is part of the kept map, so the version must change or its
        // shadow would stay behind.
        if (it->second.still >= kStillFrames) ++stillVersion_;
        it = shapeRecords_.erase(it);
    }
}

void WorldRenderer::FitShadow() {
    // A sphere round the part of the view that gets shadows: its box in the sun's
    // frame stays the same size however the camera turns. The box's centre moves in
    // steps of kBoxStep whole texels, the box half a step larger than the sphere to
    // hold it wherever the step puts it: shadow edges hold still while the camera
    // moves, and a walking or turning camera keeps one box, and so the still
    // casters' kept map, for many frames.
    const float nearZ = view_.nearClip();
    const float farZ = std::min(view_.farClip(), nearZ + kShadowReach);
    Vec3 centre;
    float radius;
    if (view_.orthographic()) {
        // The sphere round a box is its half diagonal: half sizes of 4, 3 and 12 give a radius of
        // 13.
        const float hh = view_.halfHeight(), hw = hh * view_.aspect(), hd = (farZ - nearZ) * 0.5f;
        centre = view_.position() + view_.forward() * (nearZ + hd);
        radius = std::sqrt(hw * hw + hh * hh + hd * hd);
    } else {
        // In perspective these are the half extents at distance 1 from the eye, so a corner at
        // distance z lies z * sqrt(diag2) off the axis.
        const float th = view_.halfHeight(), tw = th * view_.aspect();
        const float diag2 = tw * tw + th * th;
        // The centre on the axis at distance d from the eye that is equally far from
        // the near and far corners.
        const float d = std::min(farZ, 0.5f * (nearZ + farZ) * (1 + diag2));
        centre = view_.position() + view_.forward() * d;
        const float farR = std::sqrt((farZ - d) * (farZ - d) + farZ * farZ * diag2);
        const float nearR = std::sqrt((d - nearZ) * (d - nearZ) + nearZ * nearZ * diag2);
        radius = std::max(farR, nearR);
    }
    // Keeps the texel size and the step above zero, since the centre is divided by the step.
    radius = std::max(radius, 1.0f);
    // The frame's z axis runs along the light, so smaller z means nearer to the sun.
    sunFrame_ = LookRotation(-toSun_);
    const Quat inv = sunFrame_.Inverse();
    Vec3 c = inv.Rotate(centre);
    // The box's half size is radius + step / 2, its texel (2 radius + step) / kShadowSize.
    shadowTexel_ = 2 * radius / (kShadowSize - kBoxStep);
    const float step = kBoxStep * shadowTexel_;
    // Rounding shifts each coordinate by at most half a step, which is just what the half size
    // adds. Rounding z as well keeps the depth range, and with it the whole matrix, the same
    // between steps.
    c.x = std::round(c.x / step) * step;
    c.y = std::round(c.y / step) * step;
    c.z = std::round(c.z / step) * step;
    const float half = radius + step * 0.5f;
    shadowCentre_ = c;
    shadowRadius_ = half;
    shadowDepth_ = half + kCasterReach;
    // The box from kCasterReach beyond it on the sun's side to its far side.
    const Mat4 toSun = Mat4::InverseFrame(sunFrame_, {0, 0, 0});
    Mat4 box = Mat4::Orthographic(half, half, c.z - shadowDepth_, c.z + half);
    // Orthographic is given only half sizes, so it is centred on the axis; these entries move the
    // box over c. The offset is divided by half because it applies after scaling.
    box.at(0, 3) = -c.x / half;
    box.at(1, 3) = -c.y / half;
    shadowMatrix_ = box * toSun;
}

// Sorts the instances into the visible list and the caster lists the plan calls for, then sends
// all of them to the GPU as one buffer. It must run before any DrawList of the frame.
void WorldRenderer::Upload(KeptShadowMap::Plan plan) {
    items_.clear();
    shadowItems_.clear();
    keptItems_.clear();
    const Quat toSunFrame = sunFrame_.Inverse();
    for (uint32_t i = 0; i < instances_.size(); ++i) {
        const Vec3 v = view_.ToView(centres_[i]);
        const uint64_t list = listOf_[i];
        const uint64_t mesh = static_cast<uint64_t>(meshOf_[i]) & 0xFFFF;
        if (view_.SeesSphere(v, radii_[i])) {
            const uint32_t depth = OrderedBits(v.z);
            // The top two bits hold the list, so opaque sorts before two-sided and see-through
            // comes last. Solid shapes sort by mesh and then near to far, which makes long
            // batches; see-through ones sort by inverted depth first, since far to near matters
            // more than batching there. The 16-bit mesh mask keeps a mesh id from spilling into
            // the other fields.
            const uint64_t key = list == kSeeThrough ? (list << 62) | (static_cast<uint64_t>(~depth) << 16) | mesh
                                                     : (list << 62) | (mesh << 32) | depth;
            items_.push_back({key, i});
        }
        // Casters are tested apart from the view test above, because a shape outside the view can
        // still throw its shadow into it.
        if (list == kSeeThrough) continue;
        const Vec3 s = toSunFrame.Rotate(centres_[i]) - shadowCentre_;
        const float r = radii_[i];
        // A sphere test in the sun's frame. The z limits differ: the box reaches shadowDepth_
        // towards the sun but only shadowRadius_ away from it.
        if (std::fabs(s.x) - r > shadowRadius_ || std::fabs(s.y) - r > shadowRadius_ || s.z - r > shadowRadius_ ||
            s.z + r < -shadowDepth_)
            continue;
        const Item item{(list << 62) | (mesh << 32), i};
        // Under Direct every caster is drawn into the frame's map. Under Redraw the still ones go
        // to the kept map, and under Reuse they are left out, as the kept map already has them.
        if (!stillOf_[i] || plan == KeptShadowMap::Plan::Direct) shadowItems_.push_back(item);
        else if (plan == KeptShadowMap::Plan::Redraw) keptItems_.push_back(item);
    }
    const auto byKey = [](const Item& a, const Item& b) { return a.key < b.key; };
    std::sort(items_.begin(), items_.end(), byKey);
    std::sort(shadowItems_.begin(), shadowItems_.end(), byKey);
    std::sort(keptItems_.begin(), keptItems_.end(), byKey);
    // The buffer holds the visible items first, then the frame's casters, then the kept ones.
    // DrawShadows and DrawSeeThrough work out their first instance from this order.
    ordered_.clear();
    ordered_.reserve(items_.size() + shadowItems_.size() + keptItems_.size());
    for (const std::vector<Item>* list : {&items_, &shadowItems_, &keptItems_})
        for (const Item& it : *list) ordered_.push_back(instances_[it.instance]);
    if (!ordered_.empty()) device_.UpdateBuffer(instanceBuffer_, ordered_.data(), ordered_.size() * sizeof(Instance));
}

// Draws each run of neighbouring items with the same list and mesh as one instanced call. The
// items must already be sorted, and firstInstance is where items[0] lies in the uploaded buffer. A
// count of zero draws nothing.
int WorldRenderer::DrawList(const Item* items, size_t count, size_t firstInstance, bool shadow) {
    int triangles = 0;
    size_t i = 0;
    while (i < count) {
        const uint64_t list = items[i].key >> 62;
        const int mesh = meshOf_[items[i].instance];
        size_t j = i + 1;
        while (j < count && items[j].key >> 62 == list && meshOf_[items[j].instance] == mesh) ++j;
        gpu::Pipeline pipe = shadow ? (list == kOpaque ? shadowPipe_ : shadowTwoSided_)
                                    : (list == kOpaque ? opaque_ : list == kTwoSided ? twoSided_ : seeThrough_);
        device_.ApplyPipeline(pipe);
        if (!shadow) {
            const float twoSided = list == kOpaque ? 0.0f : 1.0f;
            device_.SetUniform(uTwoSided, &twoSided, 1);
        }
        const GpuMesh& m = meshes_.Get(mesh);
        gpu::Bindings b;
        b.vertexBuffers = {m.vertices, instanceBuffer_};
        // Instances are reached through a byte offset: firstInstance 10 with i 3 starts at 13 * 64
        // = 832.
        b.vertexOffsets = {0, static_cast<int>((firstInstance + i) * sizeof(Instance))};
        b.indexBuffer = m.indices;
        // The shadow map is bound only outside the shadow pass, as a pass may not sample the image
        // it is drawing into.
        if (!shadow) b.images[0] = shadowMap_;
        device_.ApplyBindings(b);
        device_.Draw(m.firstIndex, m.indexCount, static_cast<int>(j - i));
        triangles += static_cast<int>(j - i) * m.indexCount / 3;
        if (!shadow) drawn_ += static_cast<int>(j - i);
        i = j;
    }
    if (!shadow) triangles_ += triangles;
    return triangles;
}

// Reads items_ and instances_ as the last Upload left them, so it has to be called before the next
// Begin clears the instances. Only shapes are covered, not models or particles.
void WorldRenderer::PlacedTriangles(std::vector<float>& out) const {
    out.clear();
    for (const Item& it : items_) {
        const Instance& in = instances_[it.instance];
        // Ids below 8 pack the shape kind and the smooth flag: id 5 is kind 2, smooth. Any other
        // id gives an empty mesh and adds no triangles.
        const MeshData data = meshOf_[it.instance] < 8
                                  ? MeshLibrary::UnitShape(static_cast<ShapeKind>(meshOf_[it.instance] / 2),
                                                           meshOf_[it.instance] % 2 == 1)
                                  : MeshData{};
        for (uint16_t index : data.indices) {
            const float* v = &data.vertices[index * 6u];
            const float* r = in.rows;
            // v[4] is the y of the mesh's own normal, not turned by the instance, so the shade
            // runs from 0.6 for sides and undersides up to 1 for a normal pointing straight up.
            const float shade = 0.6f + 0.4f * std::max(0.0f, v[4]);
            for (int row = 0; row < 3; ++row)
                out.push_back(r[row * 4] * v[0] + r[row * 4 + 1] * v[1] + r[row * 4 + 2] * v[2] + r[row * 4 + 3]);
            for (int c = 0; c < 3; ++c) out.push_back(in.colour[c] * shade);
        }
    }
}

void WorldRenderer::DrawShadows() {
    using Plan = KeptShadowMap::Plan;
    // Has to come before the version is read, since dropping a still shape changes it.
    ForgetUnseenShapes();
    if (models_) models_->Settle();
    // Both counts only grow: their sum changes whenever either does.
    const uint64_t version = stillVersion_ + (models_ ? models_->stillGeneration() : 0);
    const Plan plan = kept_->Choose(shadowMatrix_, version);
    stillShadowsDrawn_ = plan != Plan::Reuse;
    Upload(plan);
    // The kept map is finished before the frame's own shadow pass opens. Its casters start in the
    // buffer after the visible items and the moving casters.
    if (plan == Plan::Redraw) {
        kept_->BeginRedraw();
        int triangles = DrawShadowCasters(keptItems_, items_.size() + shadowItems_.size());
        if (models_) triangles += models_->DrawStillShadows(shadowMatrix_);
        kept_->EndRedraw(triangles);
    }
    // Frame after frame of one kept map, only where moving casters were is put back.
    const bool restore = plan == Plan::Reuse && kept_->FrameMapHoldsKept();
    // Depth is cleared unless the map is being restored, which relies on what the previous frame
    // left in it.
    device_.BeginPass(shadowPass_, 0, 0, kShadowSize, kShadowSize, {false, !restore, {}});
    if (plan == Plan::Direct) {
        if (models_) models_->DrawStillShadows(shadowMatrix_);
    } else if (restore) {
        kept_->RestoreInto();
    } else {
        kept_->CopyInto();
    }
    DrawShadowCasters(shadowItems_, items_.size());
    if (models_) models_->DrawMovingShadows(shadowMatrix_);
    // Notes where moving casters were drawn over the kept shadows, so that a later restore knows
    // which parts of the map to put back. A Direct frame holds no kept map and notes nothing.
    if (plan != Plan::Direct) {
        for (const Item& it : shadowItems_) kept_->AddMoving(shadowMatrix_, centres_[it.instance], radii_[it.instance]);
        if (models_)
            for (const auto& [centre, radius] : models_->movingShadowSpheres()) kept_->AddMoving(shadowMatrix_, centre, radius);
    }
    kept_->EndFrame(plan != Plan::Direct);
    device_.EndPass();
}

// Index 0 is uViewProj, the shadow shader's only uniform. DrawList sets no uniforms when drawing
// shadows, so the matrix has to be in place first.
int WorldRenderer::DrawShadowCasters(const std::vector<Item>& items, size_t firstInstance) {
    if (items.empty()) return 0;
    device_.ApplyPipeline(shadowPipe_);
    device_.SetUniform(0, shadowMatrix_.data(), 16);
    device_.ApplyPipeline(shadowTwoSided_);
    device_.SetUniform(0, shadowMatrix_.data(), 16);
    return DrawList(items.data(), items.size(), firstInstance, true);
}

void WorldRenderer::Draw() {
    const Vec3 eye = view_.position();
    const float camera[3] = {eye.x, eye.y, eye.z};
    const float toSun[3] = {toSun_.x, toSun_.y, toSun_.z};
    // One and a half shadow texels in world units, so the offset grows with the box: a texel of
    // 0.1 gives 0.15.
    const float offset = shadowTexel_ * 1.5f;
    {
        // The three pipelines share one program: its uniforms are set once.
        device_.ApplyPipeline(opaque_);
        device_.SetUniform(uViewProj, viewProj_.data(), 16);
        device_.SetUniform(uShadow, shadowMatrix_.data(), 16);
        device_.SetUniform(uShadowOffset, &offset, 1);
        device_.SetUniform(uToSun, toSun, 3);
        device_.SetUniform(uSunColour, sunColour_, 3);
        device_.SetUniform(uSky, sky_, 3);
        device_.SetUniform(uGround, ground_, 3);
        device_.SetUniform(uFog, fog_, 4);
        device_.SetUniform(uFogColour, fogColour_, 3);
        device_.SetUniform(uCamera, camera, 3);
    }
    // Opaque shapes, then models, then what blends over them.
    size_t seeThrough = 0;
    while (seeThrough < items_.size() && items_[seeThrough].key >> 62 != kSeeThrough) ++seeThrough;
    DrawList(items_.data(), seeThrough, 0, false);
    WorldLight light;
    light.viewProj = viewProj_;
    light.shadow = shadowMatrix_;
    light.shadowOffset = offset;
    std::memcpy(light.toSun, toSun, sizeof toSun);
    std::memcpy(light.sunColour, sunColour_, sizeof sunColour_);
    std::memcpy(light.sky, sky_, sizeof sky_);
    std::memcpy(light.ground, ground_, sizeof ground_);
    std::memcpy(light.fogColour, fogColour_, sizeof fogColour_);
    std::memcpy(light.camera, camera, sizeof camera);
    std::memcpy(light.fog, fog_, sizeof fog_);
    light.shadowMap = shadowMap_;
    if (models_) models_->Draw(light);
    DrawSeeThrough(seeThrough);
}

// See-through shapes (far to near from the sort) and particle emitters (far to
// near of their own), merged by view depth so each blends over what lies behind it.
void WorldRenderer::DrawSeeThrough(size_t first) {
    if (particles_) particles_->Upload();
    const int emitters = particles_ ? particles_->emitters() : 0;
    size_t next = first;
    // One round more than there are emitters: the last has a depth below any shape's and so draws
    // the shapes that are left. With shapes at depths 9, 5 and 2 and one emitter at 4, the order
    // is 9, 5, the emitter, then 2.
    for (int e = 0; e <= emitters; ++e) {
        const float depth = e < emitters ? particles_->depth(e) : -1e30f;
        size_t end = next;
        while (end < items_.size() && view_.ToView(centres_[items_[end].instance]).z > depth) ++end;
        // A program keeps its uniforms across the particles' draws: DrawList sets only its own.
        DrawList(items_.data() + next, end - next, next, false);
        // The index into items_ is also the instance's place in the buffer, because the visible
        // items were uploaded first.
        next = end;
        if (e < emitters) particles_->DrawEmitter(e, viewProj_);
    }
}

}  // namespace engine::render
