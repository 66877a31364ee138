/*
 * Turns a mesh primitive into the interleaved vertex floats and index list that the GPU takes, and
 * derives a coarser index list for shadows. The coarse list is computed from the finished
 * vertices, not from the source mesh, so its indices address the same vertex buffer. The float
 * order written by the first step is read back by position in the second, so the two must change
 * together.
 */
#include "engine/render/model_primitive.h"

#include <algorithm>

#include "engine/render/mesh_simplify.h"

namespace engine::render {

const char* const kModelLitFragment = R"(
in float vAlpha;
in vec2 vUv;
uniform sampler2D uBase;
out vec4 fragColour;

void main() {
    vec4 base = texture(uBase, vUv);
    fragColour = vec4(Lit(base.rgb), vAlpha * base.a);
}
)";

void BuildModelVertices(const anim::MeshPrimitive& prim, bool rigid, std::vector<float>& out,
                        std::vector<uint32_t>& indices) {
    // Without one normal per position, every triangle corner becomes its own vertex, so that each
    // face can carry its own normal.
    const bool flat = prim.normals.size() != prim.positions.size();
    const size_t count = flat ? prim.indices.size() : prim.positions.size();
    if (flat) {
        indices.resize(count);
        for (uint32_t i = 0; i < indices.size(); ++i) indices[i] = i;
    } else {
        indices = prim.indices;
    }
    out.clear();
    out.reserve(count * kModelVertexFloats);
    for (size_t k = 0; k < count; ++k) {
        const uint32_t v = flat ? prim.indices[k] : static_cast<uint32_t>(k);
        const Vec3 p = prim.positions[v];
        Vec3 n{0, 1, 0};
        if (!flat) {
            n = prim.normals[v];
        } else {
            // Rounds down to the triangle's first corner: k = 7 gives 6, so corners 6, 7 and 8
            // share one normal. An incomplete last triangle or one with almost no area keeps the
            // upward default, which avoids dividing by zero.
            const size_t face = k / 3 * 3;
            if (face + 2 < count) {
                const Vec3 a = prim.positions[prim.indices[face]], b = prim.positions[prim.indices[face + 1]],
                           c = prim.positions[prim.indices[face + 2]];
                const Vec3 f = Cross(b - a, c - a);
                const float len = Length(f);
                if (len > 1e-12f) n = f * (1.0f / len);
            }
        }
        const Color c = v < prim.colors.size() ? prim.colors[v] : Color{};
        const Vec2 uv = v < prim.uvs.size() ? prim.uvs[v] : Vec2{};
        const float vertex[kModelVertexFloats - 8] = {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a, uv.x, uv.y};
        out.insert(out.end(), vertex, vertex + kModelVertexFloats - 8);
        // One full weight on joint 0 lets unskinned vertices keep the skinned layout.
        if (rigid || v >= prim.joints.size() || v >= prim.weights.size()) {
            const float one[8] = {0, 0, 0, 0, 1, 0, 0, 0};
            out.insert(out.end(), one, one + 8);
        } else {
            for (uint16_t j : prim.joints[v]) out.push_back(static_cast<float>(j));
            for (float w : prim.weights[v]) out.push_back(w);
        }
    }
}

std::vector<uint32_t> CoarseShadowTriangles(const std::vector<float>& vertices, const std::vector<uint32_t>& indices) {
    const size_t count = vertices.size() / kModelVertexFloats;
    std::vector<Vec3> positions(count);
    std::vector<uint32_t> joints(count);
    for (size_t v = 0; v < count; ++v) {
        const float* in = &vertices[v * kModelVertexFloats];
        positions[v] = {in[0], in[1], in[2]};
        // The joint of the largest weight.
        const float* weights = in + 16;
        // On equal weights the first joint wins.
        const int most = static_cast<int>(std::max_element(weights, weights + 4) - weights);
        joints[v] = static_cast<uint32_t>(in[12 + most]);
    }
    return ClusterTriangles(positions, joints, indices, kShadowDetail);
}

IndexList CoarserList(gpu::Device& device, const std::vector<uint32_t>& coarse, IndexList whole) {
    // A list that saves nothing is dropped and `whole` returned, so the result may share its
    // buffer. Otherwise indices are narrowed to 16 bits and must fit.
    if (coarse.size() >= static_cast<size_t>(whole.count)) return whole;
    const std::vector<uint16_t> shorts(coarse.begin(), coarse.end());
    return {device.MakeBuffer({gpu::BufferKind::Index, shorts.data(), shorts.size() * sizeof(uint16_t), false}),
            static_cast<int>(shorts.size())};
}

void BoundingSphere(const std::vector<Vec3>& points, Vec3& centre, float& radius) {
    // No points leave both outputs untouched.
    if (points.empty()) return;
    Vec3 lo = points[0], hi = points[0];
    for (const Vec3& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // The box's middle is cheap to find but need not give the smallest sphere.
    centre = (lo + hi) * 0.5f;
    radius = 0;
    for (const Vec3& p : points) radius = std::max(radius, Length(p - centre));
}

}  // namespace engine::render
