/*
 * Builds the unit shapes on the CPU as interleaved vertices with 16-bit indices, then packs them
 * into one vertex and one index buffer. The shape functions feed corners to a Builder, which
 * appends to the MeshData it refers to and settles the winding of each triangle. The constructor
 * joins the lists, shifts the indices past the vertices already stored and records each shape's
 * range. Its loop order must match the arithmetic in ShapeId, because an id is a plain index into
 * the recorded meshes.
 */
#include "engine/render/mesh_library.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

constexpr int kCylinderSides = 20;
constexpr int kSphereStacks = 10;
constexpr int kSphereSlices = 16;
constexpr int kShapeKinds = 4;

// A vector of length zero has no direction, so it becomes straight up instead of being divided by
// zero.
Vec3 Normalised(Vec3 v) {
    const float len = Length(v);
    return len > 0 ? v * (1.0f / len) : Vec3{0, 1, 0};
}

class Builder {
public:
    explicit Builder(MeshData& d) : d_(d) {}
    uint16_t Vertex(Vec3 p, Vec3 n) {
        d_.vertices.insert(d_.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        // Six floats make a vertex: after the third one the list holds 18, and 18 / 6 - 1 gives
        // index 2. The 16-bit result limits a mesh to 65536 vertices.
        return static_cast<uint16_t>(d_.vertices.size() / 6 - 1);
    }
    Vec3 Position(uint16_t i) const { return {d_.vertices[i * 6u], d_.vertices[i * 6u + 1], d_.vertices[i * 6u + 2]}; }
    // Triangle a, b, c facing `outward`: counter-clockwise as seen from outside.
    // The engine's frames are left-handed (x right, y up, z forward), so that is
    // the winding whose cross product points inward.
    void Triangle(uint16_t a, uint16_t b, uint16_t c, Vec3 outward) {
        const Vec3 pa = Position(a), pb = Position(b), pc = Position(c);
        // Swapping two corners reverses the cross product, so a caller may pass them in either
        // order as long as `outward` is right.
        if (Dot(Cross(pb - pa, pc - pa), outward) > 0) std::swap(b, c);
        d_.indices.insert(d_.indices.end(), {a, b, c});
    }
    // A flat triangle with its own three vertices.
    void FlatTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
        Vec3 n = Normalised(Cross(b - a, c - a));
        if (Dot(n, outward) < 0) n = -n;
        // The three Vertex calls may run in any order; each returns the index of the corner it
        // stored, so the triangle comes out the same.
        Triangle(Vertex(a, n), Vertex(b, n), Vertex(c, n), outward);
    }

private:
    MeshData& d_;
};

MeshData Box() {
    MeshData d;
    Builder b(d);
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3 n : normals) {
        // Two axes across the face.
        const Vec3 u = std::fabs(n.x) > 0 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
        // `u` is y on the x faces because x would be parallel to the normal there and this product
        // would be zero.
        const Vec3 v = Cross(n, u);
        const Vec3 c = n * 0.5f;
        uint16_t q[4];
        const float su[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, sv[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
        for (int i = 0; i < 4; ++i) q[i] = b.Vertex(c + u * su[i] + v * sv[i], n);
        b.Triangle(q[0], q[1], q[2], n);
        b.Triangle(q[0], q[2], q[3], n);
    }
    return d;
}

Vec3 Ring(float a, float y) { return {0.5f * std::cos(a), y, 0.5f * std::sin(a)}; }

MeshData Cylinder(bool smooth) {
    MeshData d;
    Builder b(d);
    for (int i = 0; i < kCylinderSides; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / kCylinderSides;
        const float a1 = 2 * kPi * static_cast<float>(i + 1) / kCylinderSides;
        const Vec3 b0 = Ring(a0, -0.5f), b1 = Ring(a1, -0.5f), t0 = Ring(a0, 0.5f), t1 = Ring(a1, 0.5f);
        // Points out through the middle of the side. The y parts are left out so that it stays
        // horizontal.
        const Vec3 mid = Normalised({(b0.x + b1.x), 0, (b0.z + b1.z)});
        if (smooth) {
            // Neighbouring sides compute the same normal at their shared edge, so the shading runs
            // on across it.
            const Vec3 n0 = Normalised({b0.x, 0, b0.z}), n1 = Normalised({b1.x, 0, b1.z});
            const uint16_t vb0 = b.Vertex(b0, n0), vb1 = b.Vertex(b1, n1), vt0 = b.Vertex(t0, n0), vt1 = b.Vertex(t1, n1);
            b.Triangle(vb0, vb1, vt1, mid);
            b.Triangle(vb0, vt1, vt0, mid);
        } else {
            b.FlatTriangle(b0, b1, t1, mid);
            b.FlatTriangle(b0, t1, t0, mid);
        }
        // The caps are flat in both forms, which keeps the rim a sharp edge.
        b.FlatTriangle({0, 0.5f, 0}, t0, t1, {0, 1, 0});
        b.FlatTriangle({0, -0.5f, 0}, b1, b0, {0, -1, 0});
    }
    return d;
}

Vec3 SpherePoint(int stack, int slice) {
    // Stack 0 is the bottom pole, stack 5 the equator (latitude 0) and stack 10 the top pole.
    const float lat = kPi * static_cast<float>(stack) / kSphereStacks - kPi / 2;
    const float lon = 2 * kPi * static_cast<float>(slice) / kSphereSlices;
    return {0.5f * std::cos(lat) * std::cos(lon), 0.5f * std::sin(lat), 0.5f * std::cos(lat) * std::sin(lon)};
}

MeshData Sphere(bool smooth) {
    MeshData d;
    Builder b(d);
    for (int s = 0; s < kSphereStacks; ++s)
        for (int l = 0; l < kSphereSlices; ++l) {
            const Vec3 p00 = SpherePoint(s, l), p01 = SpherePoint(s, l + 1), p11 = SpherePoint(s + 1, l + 1),
                       p10 = SpherePoint(s + 1, l);
            const Vec3 out = Normalised(p00 + p11);
            auto tri = [&](Vec3 a, Vec3 c, Vec3 e) {
                // At stack 0 the points p00 and p01 meet in the pole, at stack 9 p10 and p11 do.
                // That drops 32 of the 320 triangles and leaves 288.
                if (Length(Cross(c - a, e - a)) < 1e-7f) return;  // the poles' collapsed corners
                if (smooth) b.Triangle(b.Vertex(a, Normalised(a)), b.Vertex(c, Normalised(c)), b.Vertex(e, Normalised(e)), out);
                else b.FlatTriangle(a, c, e, out);
            };
            tri(p00, p01, p11);
            tri(p00, p11, p10);
        }
    return d;
}

// A quad lies in the XY plane, facing -z (towards a camera that looks along +z);
// it is drawn from both sides.
MeshData Quad() {
    MeshData d;
    Builder b(d);
    const Vec3 n{0, 0, -1};
    const uint16_t q0 = b.Vertex({-0.5f, -0.5f, 0}, n), q1 = b.Vertex({0.5f, -0.5f, 0}, n),
                   q2 = b.Vertex({0.5f, 0.5f, 0}, n), q3 = b.Vertex({-0.5f, 0.5f, 0}, n);
    b.Triangle(q0, q1, q2, n);
    b.Triangle(q0, q2, q3, n);
    return d;
}

float Radius(const MeshData& d, size_t firstVertex) {
    float r = 0;
    for (size_t i = firstVertex * 6; i + 5 < d.vertices.size(); i += 6)
        r = std::max(r, Length({d.vertices[i], d.vertices[i + 1], d.vertices[i + 2]}));
    return r;
}

}  // namespace

// Box and Quad have no curved surface, so `smooth` makes no difference to them.
MeshData MeshLibrary::UnitShape(ShapeKind kind, bool smooth) {
    switch (kind) {
        case ShapeKind::Box: return Box();
        case ShapeKind::Cylinder: return Cylinder(smooth);
        case ShapeKind::Sphere: return Sphere(smooth);
        case ShapeKind::Quad: return Quad();
    }
    return Box();
}

// A kind of value 2 gives 4 when flat and 5 when smooth, the place where the constructor's nested
// loops stored it.
int MeshLibrary::ShapeId(ShapeKind kind, bool smooth) { return static_cast<int>(kind) * 2 + (smooth ? 1 : 0); }

MeshLibrary::MeshLibrary(gpu::Device& device) : device_(device) {
    // Every unit shape in one vertex and one index buffer.
    MeshData all;
    std::vector<GpuMesh> shapes;
    for (int k = 0; k < kShapeKinds; ++k)
        for (int smooth = 0; smooth < 2; ++smooth) {
            const MeshData one = UnitShape(static_cast<ShapeKind>(k), smooth != 0);
            const auto base = static_cast<uint16_t>(all.vertices.size() / 6);
            GpuMesh m;
            m.firstIndex = static_cast<int>(all.indices.size());
            m.indexCount = static_cast<int>(one.indices.size());
            m.radius = Radius(one, 0);
            all.vertices.insert(all.vertices.end(), one.vertices.begin(), one.vertices.end());
            // A shape's own indices start at 0. With 24 vertices already stored, its index 3
            // becomes 27.
            for (uint16_t i : one.indices) all.indices.push_back(static_cast<uint16_t>(base + i));
            shapes.push_back(m);
        }
    const gpu::Buffer vb = device_.MakeBuffer({gpu::BufferKind::Vertex, all.vertices.data(), all.vertices.size() * 4});
    const gpu::Buffer ib = device_.MakeBuffer({gpu::BufferKind::Index, all.indices.data(), all.indices.size() * 2});
    // The meshes share these two buffers, so ownership is kept apart from them and each buffer is
    // destroyed once.
    owned_ = {vb, ib};
    for (GpuMesh& m : shapes) {
        m.vertices = vb;
        m.indices = ib;
        meshes_.push_back(m);
    }
}

MeshLibrary::~MeshLibrary() {
    for (gpu::Buffer b : owned_) device_.Destroy(b);
}

}  // namespace engine::render
