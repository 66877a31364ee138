/*
 * Blends the joint matrices of each vertex by weight, then moves its position and normal by the
 * blended matrix. Vertices without usable weights are copied unchanged.
 */
#include "engine/anim/skinning.h"

namespace engine::anim {

void SkinPrimitive(const MeshPrimitive& prim, std::span<const Mat4> skinMatrices, std::vector<Vec3>& positions,
                   std::vector<Vec3>& normals) {
    const size_t n = prim.positions.size();
    positions.resize(n);
    normals.resize(prim.normals.size());
    // Joints and weights must both cover every vertex, or the whole primitive is treated as rigid.
    const bool skinned = prim.joints.size() == n && prim.weights.size() == n;
    for (size_t v = 0; v < n; ++v) {
        if (!skinned) {
            positions[v] = prim.positions[v];
            if (v < normals.size()) normals[v] = prim.normals[v];
            continue;
        }
        Mat4 m;
        // A new matrix is the identity, which would otherwise be added into the sum.
        m.m.fill(0);
        float total = 0;
        for (size_t k = 0; k < 4; ++k) {
            const float w = prim.weights[v][k];
            const size_t j = prim.joints[v][k];
            // A joint index beyond the matrices is skipped and its weight is not counted.
            if (w == 0 || j >= skinMatrices.size()) continue;
            total += w;
            for (size_t i = 0; i < 16; ++i) m.m[i] += skinMatrices[j].m[i] * w;
        }
        if (total == 0) {
            positions[v] = prim.positions[v];
            if (v < normals.size()) normals[v] = prim.normals[v];
            continue;
        }
        positions[v] = m.TransformPoint(prim.positions[v]);
        if (v < normals.size()) normals[v] = Normalized(m.TransformVector(prim.normals[v]));
    }
}

}  // namespace engine::anim
