#include "engine/render/world_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/pixel_canvas.h"
#include "engine/ui/mesh_shape.h"

namespace engine::render {

namespace {

constexpr int kCylinderSides = 16;
constexpr int kSphereStacks = 8;
constexpr int kSphereSlices = 12;
// How far outside the canvas (in canvas half-sizes) triangles are clipped, so that
// huge projected coordinates never reach the rasteriser.
constexpr float kGuardBand = 4.0f;
constexpr float kAmbient = 0.45f;
constexpr float kDiffuse = 0.55f;

Vec3 Normalised(Vec3 v) {
    const float len = Length(v);
    return len > 0 ? v * (1.0f / len) : Vec3{0, 1, 0};
}

// The direction towards the light in the world: from above, a little to the side
// and from behind a camera that looks along +z.
const Vec3 kToLight = Normalised({0.35f, 1.0f, -0.55f});

// Adds triangle (a, b, c) of a convex shape around the origin, wound so that
// (b - a) x (c - a) points along `outward`.
void AddTriangle(WorldPainter::Mesh& m, uint16_t a, uint16_t b, uint16_t c, Vec3 outward) {
    const Vec3 pa = m.vertices[a], pb = m.vertices[b], pc = m.vertices[c];
    if (Dot(Cross(pb - pa, pc - pa), outward) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

uint16_t AddVertex(WorldPainter::Mesh& m, Vec3 v) {
    m.vertices.push_back(v);
    return static_cast<uint16_t>(m.vertices.size() - 1);
}

WorldPainter::Mesh MakeBox() {
    WorldPainter::Mesh m;
    for (int i = 0; i < 8; ++i) AddVertex(m, {(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    // Each face by its four corners in order around it.
    const uint16_t faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}};
    for (const auto& f : faces) {
        const Vec3 out = (m.vertices[f[0]] + m.vertices[f[2]]) * 0.5f;
        AddTriangle(m, f[0], f[1], f[2], out);
        AddTriangle(m, f[0], f[2], f[3], out);
    }
    return m;
}

WorldPainter::Mesh MakeCylinder() {
    WorldPainter::Mesh m;
    const uint16_t bottom = AddVertex(m, {0, -0.5f, 0}), top = AddVertex(m, {0, 0.5f, 0});
    for (int i = 0; i < kCylinderSides; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / kCylinderSides;
        AddVertex(m, {0.5f * std::cos(a), -0.5f, 0.5f * std::sin(a)});
        AddVertex(m, {0.5f * std::cos(a), 0.5f, 0.5f * std::sin(a)});
    }
    for (int i = 0; i < kCylinderSides; ++i) {
        const int j = (i + 1) % kCylinderSides;
        const auto b0 = static_cast<uint16_t>(2 + 2 * i), t0 = static_cast<uint16_t>(3 + 2 * i);
        const auto b1 = static_cast<uint16_t>(2 + 2 * j), t1 = static_cast<uint16_t>(3 + 2 * j);
        const Vec3 side = (m.vertices[b0] + m.vertices[b1]) * 0.5f;
        const Vec3 out{side.x, 0, side.z};
        AddTriangle(m, b0, b1, t1, out);
        AddTriangle(m, b0, t1, t0, out);
        AddTriangle(m, top, t0, t1, {0, 1, 0});
        AddTriangle(m, bottom, b1, b0, {0, -1, 0});
    }
    return m;
}

WorldPainter::Mesh MakeSphere() {
    WorldPainter::Mesh m;
    const uint16_t south = AddVertex(m, {0, -0.5f, 0});
    for (int s = 1; s < kSphereStacks; ++s) {
        const float lat = kPi * static_cast<float>(s) / kSphereStacks - kPi / 2;
        for (int l = 0; l < kSphereSlices; ++l) {
            const float lon = 2 * kPi * static_cast<float>(l) / kSphereSlices;
            AddVertex(m, {0.5f * std::cos(lat) * std::cos(lon), 0.5f * std::sin(lat), 0.5f * std::cos(lat) * std::sin(lon)});
        }
    }
    const uint16_t north = AddVertex(m, {0, 0.5f, 0});
    auto ring = [](int s, int l) { return static_cast<uint16_t>(1 + (s - 1) * kSphereSlices + (l % kSphereSlices)); };
    for (int l = 0; l < kSphereSlices; ++l) {
        const uint16_t a = ring(1, l), b = ring(1, l + 1);
        AddTriangle(m, south, a, b, (m.vertices[a] + m.vertices[b]) * 0.5f);
        const uint16_t c = ring(kSphereStacks - 1, l), d = ring(kSphereStacks - 1, l + 1);
        AddTriangle(m, north, c, d, (m.vertices[c] + m.vertices[d]) * 0.5f);
    }
    for (int s = 1; s < kSphereStacks - 1; ++s)
        for (int l = 0; l < kSphereSlices; ++l) {
            const uint16_t a = ring(s, l), b = ring(s, l + 1), c = ring(s + 1, l + 1), d = ring(s + 1, l);
            const Vec3 out = (m.vertices[a] + m.vertices[c]) * 0.5f;
            AddTriangle(m, a, b, c, out);
            AddTriangle(m, a, c, d, out);
        }
    return m;
}

// A quad lies in the XY plane and is seen from both sides.
WorldPainter::Mesh MakeQuad() {
    WorldPainter::Mesh m;
    for (Vec3 v : {Vec3{-0.5f, -0.5f, 0}, Vec3{0.5f, -0.5f, 0}, Vec3{0.5f, 0.5f, 0}, Vec3{-0.5f, 0.5f, 0}})
        AddVertex(m, v);
    m.indices = {0, 1, 2, 0, 2, 3};
    m.twoSided = true;
    return m;
}

uint8_t Channel(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

struct Plane {
    Vec3 n;
    float d;
    float Distance(Vec3 p) const { return Dot(n, p) + d; }
};

// Sutherland-Hodgman against one plane; `out` gets at most count + 1 points.
int ClipPolygon(const Vec3* in, int count, const Plane& plane, Vec3* out) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Vec3 a = in[i], b = in[(i + 1) % count];
        const float da = plane.Distance(a), db = plane.Distance(b);
        if (da >= 0) out[n++] = a;
        if ((da >= 0) != (db >= 0)) {
            const float t = da / (da - db);
            out[n++] = a + (b - a) * t;
        }
    }
    return n;
}

// The rotation as matrix columns (the images of the unit axes).
void Columns(const Quat& q, Vec3& x, Vec3& y, Vec3& z) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    x = {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)};
    y = {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)};
    z = {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)};
}

}  // namespace

WorldPainter::WorldPainter() : box_(MakeBox()), cylinder_(MakeCylinder()), sphere_(MakeSphere()), quad_(MakeQuad()) {}

void WorldPainter::Begin(const CameraView& view) {
    view_ = view;
    tris_.clear();
    lightInView_ = view_.ToView(view_.position() + kToLight);
    toView_ = view_.rotation().Inverse();
    const Vec2 unit = view_.ToCanvas({1, 1, 1});
    sideX_ = std::fabs(unit.x - kCanvasWidth * 0.5f);
    sideY_ = std::fabs(unit.y - kCanvasHeight * 0.5f);
    // Inverse lengths of the side planes' normals, of the view and of the guard band.
    const float hw = kCanvasWidth * 0.5f, hh = kCanvasHeight * 0.5f;
    invSide_ = {1 / std::sqrt(sideX_ * sideX_ + hw * hw), 1 / std::sqrt(sideY_ * sideY_ + hh * hh)};
    const float bx = hw * kGuardBand, by = hh * kGuardBand;
    invGuard_ = {1 / std::sqrt(sideX_ * sideX_ + bx * bx), 1 / std::sqrt(sideY_ * sideY_ + by * by)};
}

void WorldPainter::Add(const MeshShape& shape) {
    const Transform& t = shape.transform();
    Add(shape, {t.position(), t.rotation(), t.lossyScale()});
}

void WorldPainter::Add(const MeshShape& shape, const Placement& placement) {
    if (shape.color.a <= 0) return;
    const Mesh* mesh = &box_;
    Vec3 size = shape.size;
    switch (shape.shape) {
        case ShapeKind::Box: break;
        case ShapeKind::Cylinder: mesh = &cylinder_; break;
        case ShapeKind::Sphere: mesh = &sphere_; break;
        case ShapeKind::Quad:
            mesh = &quad_;
            size.z = 1;
            break;
    }
    const Vec3 scale = placement.scale;
    const Vec3 total = Scale(scale, size);
    if (total.x == 0 || total.y == 0 || (total.z == 0 && shape.shape != ShapeKind::Quad)) return;
    // view = toView * (position + rotation * (scale * (center + size * unit))): a
    // matrix with columns ax, ay, az and an offset.
    const Quat q = toView_ * placement.rotation;
    const Vec3 offset = Scale(scale, shape.center);
    Vec3 origin = view_.ToView(placement.position);
    if (offset.x != 0 || offset.y != 0 || offset.z != 0) origin += q.Rotate(offset);

    // Skip shapes wholly outside the view: their bounding sphere (the unit cube's
    // corners; a rotation keeps the columns' lengths).
    const float radius = 0.5f * Length(total);
    if (origin.z + radius < view_.nearClip() || origin.z - radius > view_.farClip()) return;
    const float hw = kCanvasWidth * 0.5f, hh = kCanvasHeight * 0.5f;
    if (view_.orthographic()) {
        if (std::fabs(origin.x) - radius > hw / sideX_ || std::fabs(origin.y) - radius > hh / sideY_) return;
    } else {
        if ((sideX_ * std::fabs(origin.x) - hw * origin.z) * invSide_.x > radius) return;
        if ((sideY_ * std::fabs(origin.y) - hh * origin.z) * invSide_.y > radius) return;
    }
    Vec3 ax, ay, az;
    Columns(q, ax, ay, az);
    ax = ax * total.x;
    ay = ay * total.y;
    az = az * total.z;

    placed_.resize(mesh->vertices.size());
    for (size_t i = 0; i < placed_.size(); ++i) {
        const Vec3 u = mesh->vertices[i];
        placed_[i] = origin + ax * u.x + ay * u.y + az * u.z;
    }
    // A shape wholly between the near and far planes and inside the guard band needs
    // no clipping: its corners are projected once.
    bool inside = origin.z - radius > view_.nearClip() && origin.z + radius < view_.farClip();
    if (inside) {
        const float bx = hw * kGuardBand, by = hh * kGuardBand;
        if (view_.orthographic()) {
            inside = std::fabs(origin.x) + radius < bx / sideX_ && std::fabs(origin.y) + radius < by / sideY_;
        } else {
            inside = (sideX_ * std::fabs(origin.x) - bx * origin.z) * invGuard_.x < -radius &&
                     (sideY_ * std::fabs(origin.y) - by * origin.z) * invGuard_.y < -radius;
        }
    }
    if (inside) {
        projected_.resize(placed_.size());
        for (size_t i = 0; i < placed_.size(); ++i) {
            const Vec2 p = view_.ToCanvas(placed_[i]);
            projected_[i] = {p.x, p.y};
        }
    }
    // A mirrored placement turns every winding around.
    const bool mirrored = Dot(Cross(ax, ay), az) < 0;
    const Color col = shape.color;
    const bool ortho = view_.orthographic();
    const uint8_t alpha = Channel(col.a);
    for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        const Vec3 v[3] = {placed_[mesh->indices[i]], placed_[mesh->indices[i + 1]], placed_[mesh->indices[i + 2]]};
        Vec3 normal = Cross(v[1] - v[0], v[2] - v[0]);
        if (mirrored) normal = -normal;
        const float facing = ortho ? -normal.z : -Dot(normal, v[0]);  // towards the eye
        if (facing <= 0) {
            if (!mesh->twoSided || facing == 0) continue;
            normal = -normal;
        }
        const float light = kAmbient + kDiffuse * std::max(0.0f, Dot(Normalised(normal), lightInView_));
        const SDL_Color color{Channel(col.r * light), Channel(col.g * light), Channel(col.b * light), alpha};
        const float depth = std::max({v[0].z, v[1].z, v[2].z}) * 0.25f + (v[0].z + v[1].z + v[2].z) * 0.25f;
        if (!inside) {
            Emit(v, 3, color, depth);
            continue;
        }
        const SDL_FPoint a = projected_[mesh->indices[i]], b = projected_[mesh->indices[i + 1]],
                         c = projected_[mesh->indices[i + 2]];
        if (std::max({a.x, b.x, c.x}) < 0 || std::max({a.y, b.y, c.y}) < 0 ||
            std::min({a.x, b.x, c.x}) > kCanvasWidth || std::min({a.y, b.y, c.y}) > kCanvasHeight)
            continue;
        tris_.push_back({depth, color, {a, b, c}});
    }
}

void WorldPainter::Emit(const Vec3* poly, int count, SDL_Color color, float depth) {
    float minZ = poly[0].z, maxZ = poly[0].z;
    for (int i = 1; i < count; ++i) {
        minZ = std::min(minZ, poly[i].z);
        maxZ = std::max(maxZ, poly[i].z);
    }
    if (maxZ < view_.nearClip() || minZ > view_.farClip()) return;

    // Clip in view space only where needed: the near plane, then a guard band around the view.
    Vec3 bufA[16], bufB[16];
    const Vec3* in = poly;
    int n = count;
    Vec3* out = bufA;
    auto clip = [&](const Plane& p) {
        if (n < 3) return;
        bool all = true;
        for (int i = 0; i < n && all; ++i) all = p.Distance(in[i]) >= 0;
        if (all) return;
        n = ClipPolygon(in, n, p, out);
        in = out;
        out = (out == bufA) ? bufB : bufA;
    };
    clip({{0, 0, 1}, -view_.nearClip()});
    const float bx = kCanvasWidth * 0.5f * kGuardBand, by = kCanvasHeight * 0.5f * kGuardBand;
    if (view_.orthographic()) {
        clip({{-sideX_, 0, 0}, bx});
        clip({{sideX_, 0, 0}, bx});
        clip({{0, -sideY_, 0}, by});
        clip({{0, sideY_, 0}, by});
    } else {
        clip({{-sideX_, 0, bx}, 0});
        clip({{sideX_, 0, bx}, 0});
        clip({{0, -sideY_, by}, 0});
        clip({{0, sideY_, by}, 0});
    }
    if (n < 3) return;

    SDL_FPoint pts[16];
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (int i = 0; i < n; ++i) {
        const Vec2 p = view_.ToCanvas(in[i]);
        pts[i] = {p.x, p.y};
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Off-canvas triangles are not worth the rasteriser's time.
    if (maxX < 0 || maxY < 0 || minX > kCanvasWidth || minY > kCanvasHeight) return;
    for (int i = 1; i + 1 < n; ++i) tris_.push_back({depth, color, {pts[0], pts[i], pts[i + 1]}});
}

void WorldPainter::Draw(SDL_Renderer* renderer, const Viewport& viewport, PixelCanvas* pixels) {
    if (tris_.empty()) return;
    // Far to near: keys of the depth (as ordered bits, larger first) and the index,
    // so that equal depths keep the order they were added in.
    order_.resize(tris_.size());
    for (uint32_t i = 0; i < order_.size(); ++i) {
        uint32_t bits;
        std::memcpy(&bits, &tris_[i].depth, sizeof bits);
        bits = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);  // float order as unsigned order
        order_[i] = (static_cast<uint64_t>(~bits) << 32) | i;
    }
    std::sort(order_.begin(), order_.end());
    const float s = viewport.scale, ox = static_cast<float>(viewport.x), oy = static_cast<float>(viewport.y);
    auto toOutput = [&](SDL_FPoint p) { return SDL_FPoint{ox + p.x * s, oy + p.y * s}; };
    if (pixels) {
        for (uint64_t key : order_) {
            const Tri& t = tris_[static_cast<uint32_t>(key)];
            pixels->FillTriangle(toOutput(t.p[0]), toOutput(t.p[1]), toOutput(t.p[2]), t.color);
        }
        return;
    }
    vertices_.clear();
    vertices_.reserve(tris_.size() * 3);
    bool opaque = true;
    for (uint64_t key : order_) {
        const Tri& t = tris_[static_cast<uint32_t>(key)];
        opaque = opaque && t.color.a == 255;
        for (SDL_FPoint p : t.p) vertices_.push_back({toOutput(p), t.color, {0, 0}});
    }
    // SDL's software path blends far slower than it copies; opaque worlds need no blending.
    SDL_SetRenderDrawBlendMode(renderer, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer, nullptr, vertices_.data(), static_cast<int>(vertices_.size()), nullptr, 0);
}

}  // namespace engine::render
