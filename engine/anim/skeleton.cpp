/*
 * Looks up joints in the flat hierarchy and turns local poses into model and skin matrices.
 */
#include "engine/anim/skeleton.h"

#include <cassert>

namespace engine::anim {

int Skeleton::Find(std::string_view name) const {
    // With duplicate names the first joint wins.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

bool Skeleton::IsUnder(int j, int ancestor) const {
    // Ends because each parent has a smaller index than its child; a negative `j` is under
    // nothing.
    while (j >= 0) {
        if (j == ancestor) return true;
        j = parents[static_cast<size_t>(j)];
    }
    return false;
}

void LocalToModel(const Skeleton& skeleton, std::span<const JointTransform> locals, std::span<Mat4> models) {
    assert(locals.size() >= skeleton.size() && models.size() >= skeleton.size());
    for (size_t i = 0; i < skeleton.size(); ++i) {
        const Mat4 local = locals[i].Matrix();
        const int p = skeleton.parents[i];
        // The parent's matrix is already final, as parents come first in the array.
        models[i] = p < 0 ? local : models[static_cast<size_t>(p)] * local;
    }
}

void SkinMatrices(const Skin& skin, std::span<const Mat4> models, std::span<Mat4> out) {
    assert(out.size() >= skin.joints.size());
    // The inverse bind acts first, taking a vertex from bind space into the joint's space.
    for (size_t i = 0; i < skin.joints.size(); ++i) out[i] = models[static_cast<size_t>(skin.joints[i])] * skin.inverseBind[i];
}

}  // namespace engine::anim
