// Skinning on the CPU: each vertex moved by up to four joint matrices, weighted.
// The renderer skins in its vertex shader; this is the reference it is checked
// against, and what tests and tools use.
#pragma once

#include <span>
#include <vector>

#include "engine/anim/model.h"

namespace engine::anim {

// Skinned positions (and normals, when the primitive has them) of `prim` under
// `skinMatrices` (see SkinMatrices). Weights are taken as they are: a vertex whose
// weights sum to zero stays where it is.
void SkinPrimitive(const MeshPrimitive& prim, std::span<const Mat4> skinMatrices, std::vector<Vec3>& positions,
                   std::vector<Vec3>& normals);

}  // namespace engine::anim
