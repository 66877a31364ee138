// Coarser copies of a mesh's triangles for where its detail cannot be seen: the
// vertices are gathered into cubic cells of a given size, each cell drawn from
// one of its own vertices, and the triangles that lose an edge to a cell are
// left out. The copy is a list of indices into the same vertices, so it needs no
// vertex buffer of its own. Vertices of different `groups` (a joint, a piece, a
// facing) never share a cell: what moves apart or faces apart stays apart.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace engine::render {

// The triangles of `indices` (into `positions` and `groups`, one group a vertex)
// with every vertex moved onto its cell's representative, those with two
// corners on one vertex dropped. Triangles keep their winding.
std::vector<uint32_t> ClusterTriangles(std::span<const Vec3> positions, std::span<const uint32_t> groups,
                                       std::span<const uint32_t> indices, float cellSize);

}  // namespace engine::render
