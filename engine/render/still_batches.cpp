/*
 * Merges rigid objects that stay put into world-space buffers, grouped by ground cell and texture,
 * and draws them for the shadow and the main pass. Settle runs first in a frame: it compares each
 * offer with the object's record, breaks cells that lost a member, then bakes waiting cells within
 * a vertex budget. Bake collects a cell's objects, transforms their vertices into scratch arrays
 * and has FlushGroup upload them with coarser index lists. Records refer to cells by index, so a
 * cell stays in its place in the list even when it is broken and empty.
 */
#include "engine/render/still_batches.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/mesh_simplify.h"
#include "engine/render/model_drawer.h"
#include "engine/render/world_lighting.h"

namespace engine::render {

namespace {

// The side of a cell (world units): small enough that a view leaves the parts
// of the town behind it out and draws the far ones from their coarse copies,
// large enough that a view is a few dozen calls. On a CPU rasteriser the
// triangles cost more than the calls.
constexpr float kCellSize = 16;
// Vertices baked in one frame at the most (a cell larger than this is still baked whole).
constexpr int kBakeBudget = 24000;
// The cell sizes (world units) of a group's far copies, and the canvas span
// of a cell up to which one is drawn instead: detail that small is not seen.
constexpr std::array<float, 2> kFarDetail{0.1f, 0.3f};
constexpr float kFarPixels = 2;

// A direction's bucket: normals of one bucket point within about 30 degrees.
uint32_t FacingBucket(const float* n) {
    // Each component is rounded to one of five levels, 0 to 4, and the three are read as base-5
    // digits. Straight up (0, 1, 0) gives 2, 4, 2, so 2 * 25 + 4 * 5 + 2 = 72; the largest
    // possible value is 124.
    const auto level = [](float v) { return static_cast<uint32_t>(std::lround((std::clamp(v, -1.0f, 1.0f) + 1) * 2)); };
    return level(n[0]) * 25 + level(n[1]) * 5 + level(n[2]);
}

enum { kPosition = 0, kNormal = 1, kColour = 2, kUv = 3 };

// The model matrix is the identity because the baked positions and normals are already in world
// space.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aUv;
out float vAlpha;
out vec2 vUv;
void main() {
    PlaceLit(mat4(1.0), aPosition, aNormal, aColour.rgb, true);
    vAlpha = aColour.a;
    vUv = aUv;
}
)";

// The values are positions in the uniform name list given to MakeShader in the constructor, so
// both must keep the same order.
enum LitUniform { uViewProj, uShadow, uShadowOffset, uToSun, uSunColour, uSky, uGround, uFog, uFogColour, uCamera };

const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProj;
void main() {
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* const kShadowFragment = R"(
void main() {}
)";

// Height is ignored. Flooring, unlike truncation, keeps the cells on both sides of zero apart: x =
// -3 falls in column -1 and x = 3 in column 0. The column takes the upper 32 bits; the mask stops
// a negative row from spilling into them.
int64_t CellKey(Vec3 p) {
    const auto ix = static_cast<int64_t>(std::floor(p.x / kCellSize));
    const auto iz = static_cast<int64_t>(std::floor(p.z / kCellSize));
    return (ix << 32) ^ (iz & 0xFFFFFFFF);
}

// Compares matrices exactly, with no tolerance, so the slightest drift counts as a move and keeps
// an object out of the batches.
bool SamePieces(const std::vector<StillBatches::Piece>& was, std::span<const StillBatches::Piece> now) {
    if (was.size() != now.size()) return false;
    for (size_t i = 0; i < now.size(); ++i)
        if (was[i].primitive != now[i].primitive || was[i].world.m != now[i].world.m) return false;
    return true;
}

// Rounds to the nearest step after clamping: 0.5 becomes 128, and a product above 1 stays at 255.
uint8_t Unorm(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

}  // namespace

StillBatches::StillBatches(gpu::Device& device, std::string& error) : device_(device) {
    litShader_ = device_.MakeShader({"still batch", std::string(kWorldPlacement) + kLitVertex,
                                     std::string(kWorldLighting) + kModelLitFragment,
                                     {"uViewProj", "uShadow", "uShadowOffset", "uToSun", "uSunColour", "uSky", "uGround",
                                      "uFog", "uFogColour", "uCamera"},
                                     {"uShadowMap", "uBase"}},
                                    error);
    if (!litShader_) return;
    shadowShader_ = device_.MakeShader({"still batch shadow", kShadowVertex, kShadowFragment, {"uViewProj"}, {}}, error);
    if (!shadowShader_) return;
    gpu::PipelineDesc p;
    p.shader = litShader_;
    p.attrs = {{kPosition, gpu::AttrFormat::Float3, offsetof(BakedVertex, position), 0},
               {kNormal, gpu::AttrFormat::Float3, offsetof(BakedVertex, normal), 0},
               {kColour, gpu::AttrFormat::UByte4Norm, offsetof(BakedVertex, colour), 0},
               {kUv, gpu::AttrFormat::Float2, offsetof(BakedVertex, uv), 0}};
    p.strides = {sizeof(BakedVertex), 0};
    p.indexed = true;
    p.depthTest = true;
    p.depthWrite = true;
    // Baked wound as the models' fronts (mirrored pieces turned back, two-sided
    // ones with their back faces as faces of their own): back faces are culled.
    p.cull = gpu::Cull::Back;
    p.front = gpu::Winding::Clockwise;
    lit_ = device_.MakePipeline(p);
    p.shader = shadowShader_;
    // Keeps only the position, which must therefore stay first in the list. The strides are
    // unchanged, so the shadow pass reads the same vertex buffers as the lit one.
    p.attrs.resize(1);
    p.colourWrite = false;
    // Pushes the stored depths back a little, which keeps lit surfaces from shadowing themselves.
    p.depthBiasSlope = 2.0f;
    p.depthBias = 2.0f;
    shadow_ = device_.MakePipeline(p);
    error.clear();
}

StillBatches::~StillBatches() {
    for (Cell& c : cells_) Dissolve(c);
    device_.Destroy(litShader_);
    device_.Destroy(shadowShader_);
}

// Finds the cell or appends an empty one. Appending can move the whole list, so references to
// cells taken before this call must not be used after it.
int StillBatches::CellOf(int64_t key) {
    for (size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].key == key) return static_cast<int>(i);
    cells_.push_back({});
    cells_.back().key = key;
    return static_cast<int>(cells_.size() - 1);
}

// Frees the cell's buffers but does not touch the records that point at it; a caller that goes on
// using them must reset their cell to -1.
void StillBatches::Dissolve(Cell& cell) {
    if (cell.baked) ++generation_;
    for (const Group& g : cell.groups) {
        device_.Destroy(g.vertices);
        // A coarser list may share the full list's buffer, which must be destroyed only once.
        for (const IndexList& coarser : {g.shadowTriangles, g.far[0], g.far[1]})
            if (coarser.buffer.id != g.triangles.buffer.id) device_.Destroy(coarser.buffer);
        device_.Destroy(g.triangles.buffer);
    }
    cell.groups.clear();
    cell.baked = false;
    cell.members = cell.present = 0;
}

void StillBatches::Settle(std::span<Offer> offers, std::span<const Piece> pieces) {
    ++frame_;
    piecesDrawn_ = triangles_ = 0;
    for (Cell& c : cells_) c.present = 0;
    offered_.clear();
    for (Offer& o : offers) {
        // References into an unordered_map survive later insertions, so the pointers gathered in
        // offered_ hold for the whole frame.
        const auto [it, fresh] = records_.try_emplace(o.owner);
        Record& r = it->second;
        const std::span<const Piece> now = pieces.subspan(o.firstPiece, o.pieceCount);
        // Offered twice in a frame: never baked, its two placements cannot both be right.
        const bool same = !fresh && r.seen != frame_ && r.shows == o.shows && SamePieces(r.pieces, now);
        // A new or changed object starts over at 0 and counts up from its next unchanged offer, so
        // it reaches kStillFrames = 8 on its ninth identical frame in a row.
        if (!same) {
            r.shows = o.shows;
            r.pieces.assign(now.begin(), now.end());
            r.still = 0;
            r.cell = -1;  // its cell counts one present member fewer than it holds, and dissolves
        } else if (r.still < kStillFrames) {
            // True just once per still spell, as the counter stops here. The first opaque piece
            // decides the cell for the whole object, even when other pieces reach into a
            // neighbouring one.
            if (++r.still == kStillFrames) {
                const auto opaque = std::find_if(r.pieces.begin(), r.pieces.end(),
                                                 [](const Piece& p) { return !p.primitive->seeThrough(); });
                r.bakeable = opaque != r.pieces.end();
                if (r.bakeable) r.key = CellKey(opaque->world.TransformPoint(opaque->primitive->centre));
            }
        }
        r.seen = frame_;
        if (r.cell >= 0) ++cells_[static_cast<size_t>(r.cell)].present;
        offered_.push_back(&r);
    }
    // Objects not offered this frame are gone from the world, or hidden.
    for (auto it = records_.begin(); it != records_.end();) {
        // Only records that are absent from offered_ are erased, so its pointers stay valid. An
        // erased member was not counted as present, which breaks its cell below.
        if (it->second.seen != frame_) it = records_.erase(it);
        else ++it;
    }
    for (size_t i = 0; i < cells_.size(); ++i) {
        Cell& c = cells_[i];
        // The buffers hold all members together, so a single missing one forces the whole cell to
        // go.
        if (!c.baked || c.present == c.members) continue;
        Dissolve(c);
        // The remaining members keep their still count and can be baked again in the loop below,
        // in this same frame.
        for (Record* r : offered_)
            if (r->cell == static_cast<int>(i)) r->cell = -1;
    }
    // Bake what has newly held still, a budget's worth of cells.
    int budget = kBakeBudget;
    // The budget is checked between cells. A cell of 30,000 vertices is baked whole, leaves 24,000
    // - 30,000 = -6,000 and makes the others wait for a later frame. Bake also sets the cell of
    // the other objects it takes in, so they are skipped here.
    for (Record* r : offered_) {
        if (budget <= 0) break;
        if (r->cell < 0 && r->still >= kStillFrames && r->bakeable) budget -= Bake(r->key);
    }
    // Relies on offered_ having one entry per offer in the same order.
    for (size_t i = 0; i < offers.size(); ++i) offers[i].batched = offered_[i]->cell >= 0;
}

int StillBatches::Bake(int64_t key) {
    const int index = CellOf(key);
    Cell& cell = cells_[static_cast<size_t>(index)];
    // An object has come to rest in a cell that is already baked: the old buffers go and its
    // members are released, so that the loop below collects them together with the newcomer.
    if (cell.baked) {
        Dissolve(cell);
        for (Record* r : offered_)
            if (r->cell == index) r->cell = -1;
    }
    baking_.clear();
    for (Record* r : offered_) {
        if (r->cell >= 0 || r->still < kStillFrames || !r->bakeable || r->key != key) continue;
        r->cell = index;
        ++cell.members;
        // The pointers lead into the records' own copies of the pieces, which stay unchanged
        // during the bake.
        for (const Piece& p : r->pieces)
            if (!p.primitive->seeThrough()) baking_.push_back(&p);
    }
    // All members were offered this frame; Settle counts them afresh in the next one.
    cell.present = cell.members;
    cell.baked = true;
    ++generation_;
    // Brings pieces with the same texture next to each other, so that each texture forms one run
    // that can be flushed as a group.
    std::stable_sort(baking_.begin(), baking_.end(),
                     [](const Piece* a, const Piece* b) { return a->primitive->texture.id < b->primitive->texture.id; });
    bakedVertices_.clear();
    bakedIndices_.clear();
    bakedPieces_.clear();
    int baked = 0, inGroup = 0;
    for (size_t i = 0; i < baking_.size(); ++i) {
        const Piece& piece = *baking_[i];
        const UploadedPrimitive& prim = *piece.primitive;
        BuildModelVertices(*prim.source, true, built_, builtIndices_);
        const size_t count = built_.size() / kModelVertexFloats;
        const size_t sides = prim.twoSided ? 2 : 1;
        // Indices are 16 bits wide. With 60,000 vertices waiting, a two-sided piece of 4,000 would
        // make 68,000, so the waiting ones are flushed first and the piece opens a new group.
        if (bakedVertices_.size() + count * sides > 65536) {
            FlushGroup(cell, prim.texture, inGroup);
            inGroup = 0;
        }
        const auto base = static_cast<uint32_t>(bakedVertices_.size());
        const float* m = piece.world.m.data();
        const Vec3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
        // Normals through the cofactors, as the lit programs turn them.
        const Vec3 n0 = Cross(c1, c2), n1 = Cross(c2, c0), n2 = Cross(c0, c1);
        // The sign of the matrix's determinant. A mirroring matrix such as a scale of (-1, 1, 1)
        // turns the cofactor normals inside out, and this factor turns them back.
        const float mirrored = Dot(c0, n0) < 0 ? -1.0f : 1.0f;
        for (size_t v = 0; v < count; ++v) {
            const float* in = &built_[v * kModelVertexFloats];
            const Vec3 p = piece.world.TransformPoint({in[0], in[1], in[2]});
            Vec3 n = n0 * in[3] + n1 * in[4] + n2 * in[5];
            const float len = Length(n);
            // A normal that collapses to zero length becomes straight up instead of being divided
            // by zero.
            n = len > 1e-20f ? n * (mirrored / len) : Vec3{0, 1, 0};
            // Multiplying the base colour into the vertex lets pieces of different colours share
            // one draw call.
            BakedVertex out{{p.x, p.y, p.z},
                            {n.x, n.y, n.z},
                            {Unorm(in[6] * prim.baseColour[0]), Unorm(in[7] * prim.baseColour[1]),
                             Unorm(in[8] * prim.baseColour[2]), Unorm(in[9] * prim.baseColour[3])},
                            {in[10], in[11]}};
            bakedVertices_.push_back(out);
        }
        // Appends the piece's triangles, shifted to where its vertices start. Swapping the last
        // two corners reverses the winding, which undoes the reversal a mirroring matrix causes.
        const auto wind = [this](uint32_t first, bool turned) {
            for (size_t t = 0; t + 2 < builtIndices_.size(); t += 3) {
                const uint32_t a = builtIndices_[t], b = builtIndices_[t + 1], c = builtIndices_[t + 2];
                for (uint32_t ix : {a, turned ? c : b, turned ? b : c}) bakedIndices_.push_back(static_cast<uint16_t>(first + ix));
            }
        };
        wind(base, mirrored < 0);
        if (prim.twoSided) {
            // The back: the same vertices facing the other way.
            const auto back = static_cast<uint32_t>(bakedVertices_.size());
            for (size_t v = 0; v < count; ++v) {
                // Copied out first, because push_back may reallocate the array being read.
                BakedVertex turned = bakedVertices_[base + v];
                for (float& n : turned.normal) n = -n;
                bakedVertices_.push_back(turned);
            }
            // The opposite condition to the front's, so the two sides always wind in opposite
            // directions.
            wind(back, mirrored > 0);
        }
        // Tags only the vertices just added; earlier ones keep the number of their own piece.
        bakedPieces_.resize(bakedVertices_.size(), static_cast<uint32_t>(inGroup));
        ++inGroup;
        baked += static_cast<int>(count * sides);
        const bool last = i + 1 == baking_.size();
        if (last || baking_[i + 1]->primitive->texture.id != prim.texture.id) {
            FlushGroup(cell, prim.texture, inGroup);
            inGroup = 0;
        }
    }
    // At least 1, so that every bake uses up some of the budget.
    return std::max(baked, 1);
}

void StillBatches::FlushGroup(Cell& cell, gpu::Image texture, int pieces) {
    if (bakedIndices_.empty()) return;
    Group g;
    g.texture = texture;
    g.pieces = pieces;
    Vec3 lo{bakedVertices_[0].position[0], bakedVertices_[0].position[1], bakedVertices_[0].position[2]}, hi = lo;
    for (const BakedVertex& v : bakedVertices_) {
        lo = {std::min(lo.x, v.position[0]), std::min(lo.y, v.position[1]), std::min(lo.z, v.position[2])};
        hi = {std::max(hi.x, v.position[0]), std::max(hi.y, v.position[1]), std::max(hi.z, v.position[2])};
    }
    g.centre = (lo + hi) * 0.5f;
    // Half the diagonal of the bounding box: a box of 6 x 2 x 3 has a diagonal of 7 and gives a
    // radius of 3.5.
    g.radius = Length(hi - lo) * 0.5f;
    g.vertices = device_.MakeBuffer(
        {gpu::BufferKind::Vertex, bakedVertices_.data(), bakedVertices_.size() * sizeof(BakedVertex), false});
    g.triangles = {device_.MakeBuffer(
                       {gpu::BufferKind::Index, bakedIndices_.data(), bakedIndices_.size() * sizeof(uint16_t), false}),
                   static_cast<int>(bakedIndices_.size())};
    // The coarse shadow triangles, each piece on its own.
    std::vector<Vec3> positions(bakedVertices_.size());
    for (size_t v = 0; v < positions.size(); ++v)
        positions[v] = {bakedVertices_[v].position[0], bakedVertices_[v].position[1], bakedVertices_[v].position[2]};
    const std::vector<uint32_t> all(bakedIndices_.begin(), bakedIndices_.end());
    g.shadowTriangles = CoarserList(device_, ClusterTriangles(positions, bakedPieces_, all, kShadowDetail), g.triangles);
    // What is drawn lit keeps its faces apart by the way they face, so that none takes another's light.
    std::vector<uint32_t> facings(bakedVertices_.size());
    // Buckets end at 124, so steps of 128 keep pieces apart: piece 2 facing straight up gets 2 *
    // 128 + 72 = 328.
    for (size_t v = 0; v < facings.size(); ++v) facings[v] = bakedPieces_[v] * 128 + FacingBucket(bakedVertices_[v].normal);
    for (size_t level = 0; level < kFarDetail.size(); ++level)
        g.far[level] = CoarserList(device_, ClusterTriangles(positions, facings, all, kFarDetail[level]), g.triangles);
    cell.groups.push_back(g);
    // Emptied so that the next group's indices start again from vertex 0; the vectors keep their
    // memory.
    bakedVertices_.clear();
    bakedIndices_.clear();
    bakedPieces_.clear();
}

int StillBatches::DrawShadows(const ShadowBox& box, const Mat4& shadowMatrix) {
    bool begun = false;
    int triangles = 0;
    for (const Cell& c : cells_) {
        if (!c.baked) continue;
        for (const Group& g : c.groups) {
            if (!box.Holds(g.centre, g.radius)) continue;
            // The pipeline is set on the first visible group, so a pass with nothing to draw
            // leaves the device's state alone.
            if (!begun) {
                device_.ApplyPipeline(shadow_);
                device_.SetUniform(0, shadowMatrix.data(), 16);
                begun = true;
            }
            gpu::Bindings b;
            b.vertexBuffers = {g.vertices, {}};
            const IndexList& list = box.Coarse() ? g.shadowTriangles : g.triangles;
            b.indexBuffer = list.buffer;
            device_.ApplyBindings(b);
            device_.Draw(0, list.count);
            triangles += list.count / 3;
        }
    }
    return triangles;
}

void StillBatches::Draw(const CameraView& view, const WorldLight& light) {
    bool begun = false;
    for (const Cell& c : cells_) {
        if (!c.baked) continue;
        for (const Group& g : c.groups) {
            if (!view.SeesSphere(view.ToView(g.centre), g.radius)) continue;
            if (!begun) {
                device_.ApplyPipeline(lit_);
                SetLightUniforms(device_, {uViewProj, uShadow, uShadowOffset, uToSun, uSunColour, uSky, uGround, uFog,
                                           uFogColour, uCamera},
                                 light);
                begun = true;
            }
            // The coarsest copy whose cells are too small to see at the group's nearest.
            const float nearest = std::max(Length(g.centre - view.position()) - g.radius, view.nearClip());
            // The distance is held at the near clip or beyond, so a camera inside the group's
            // sphere still gets a usable scale.
            const float perUnit = view.CanvasUnitsPerWorldUnit(nearest);
            const IndexList* list = &g.triangles;
            // Needs kFarDetail in ascending order, as it stops at the first level that is too
            // coarse. At 10 canvas units per world unit, 0.1 spans 1 and passes while 0.3 spans 3
            // and fails, so far[0] is drawn; at 5 both pass and far[1] is drawn.
            for (size_t level = 0; level < kFarDetail.size() && kFarDetail[level] * perUnit <= kFarPixels; ++level)
                list = &g.far[level];
            gpu::Bindings b;
            b.vertexBuffers = {g.vertices, {}};
            b.indexBuffer = list->buffer;
            // The image slots follow the order of the sampler names given to MakeShader:
            // uShadowMap, then uBase.
            b.images[0] = light.shadowMap;
            b.images[1] = g.texture;
            device_.ApplyBindings(b);
            device_.Draw(0, list->count);
            // The totals add up over calls until Settle sets them back to zero.
            piecesDrawn_ += g.pieces;
            triangles_ += list->count / 3;
        }
    }
}

}  // namespace engine::render
