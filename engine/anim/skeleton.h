// A skeleton: the joint hierarchy of a model as one flat array ordered parents
// first, with its rest pose. Every node of a model is a joint, so clips move
// bones and plain parts (a car's wheels) alike, and one pass turns local poses
// into model-space matrices.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/pose_math.h"

namespace engine::anim {

struct Skeleton {
    std::vector<std::string> names;
    std::vector<int> parents;          // parents[i] < i; -1 for a root
    std::vector<JointTransform> rest;  // local rest pose

    size_t size() const { return names.size(); }
    // The joint of that name, or -1.
    int Find(std::string_view name) const;
    // Whether joint `j` is `ancestor` or lies below it.
    bool IsUnder(int j, int ancestor) const;
};

// Local poses to model-space matrices, in one pass over the parents-first array.
void LocalToModel(const Skeleton& skeleton, std::span<const JointTransform> locals, std::span<Mat4> models);

// A skin: the joints a mesh is bound to and their inverse bind matrices.
struct Skin {
    std::vector<int> joints;  // skeleton joint of each skin joint
    std::vector<Mat4> inverseBind;
};

// The matrix of each skin joint for this frame: model matrix times inverse bind.
void SkinMatrices(const Skin& skin, std::span<const Mat4> models, std::span<Mat4> out);

}  // namespace engine::anim
