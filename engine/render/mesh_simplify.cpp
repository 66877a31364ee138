/*
 * Sorts the vertices by group and grid cell so that those sharing a cell lie side by side, picks
 * one existing vertex to stand for each run, and rewrites the triangles through that table. The
 * result depends only on the input, since ties are settled by vertex index.
 */
#include "engine/render/mesh_simplify.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace engine::render {

std::vector<uint32_t> ClusterTriangles(std::span<const Vec3> positions, std::span<const uint32_t> groups,
                                       std::span<const uint32_t> indices, float cellSize) {
    // Vertices beyond the shorter of the two lists have no group or no position, and triangles
    // naming them are skipped below.
    const size_t count = std::min(positions.size(), groups.size());
    struct Entry {
        uint32_t group;
        int32_t x, y, z;
        uint32_t vertex;
        auto Cell() const { return std::tie(group, x, y, z); }
    };
    std::vector<Entry> entries(count);
    // A cell size of zero or less puts finite positions in cell 0, so each group shrinks to one
    // vertex.
    const float inv = cellSize > 0 ? 1 / cellSize : 0;
    for (uint32_t v = 0; v < count; ++v) {
        const Vec3 p = positions[v] * inv;
        // Rounding down keeps cells equal across zero: with size 0.5, x = 0.2 falls in cell 0 and
        // x = -0.2 in cell -1, where truncation would merge them.
        entries[v] = {groups[v], static_cast<int32_t>(std::floor(p.x)), static_cast<int32_t>(std::floor(p.y)),
                      static_cast<int32_t>(std::floor(p.z)), v};
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.group, a.x, a.y, a.z, a.vertex) < std::tie(b.group, b.x, b.y, b.z, b.vertex);
    });
    // Each cell drawn from its vertex nearest the cell's mean.
    std::vector<uint32_t> representative(count);
    for (size_t first = 0; first < entries.size();) {
        size_t last = first + 1;
        while (last < entries.size() && entries[last].Cell() == entries[first].Cell()) ++last;
        Vec3 mean{};
        for (size_t i = first; i < last; ++i) mean = mean + positions[entries[i].vertex];
        mean = mean * (1.0f / static_cast<float>(last - first));
        uint32_t best = entries[first].vertex;
        float bestDistance = Length(positions[best] - mean);
        for (size_t i = first + 1; i < last; ++i) {
            const float d = Length(positions[entries[i].vertex] - mean);
            // On equal distance the earlier entry stays, which is the lower vertex index.
            if (d < bestDistance) {
                best = entries[i].vertex;
                bestDistance = d;
            }
        }
        for (size_t i = first; i < last; ++i) representative[entries[i].vertex] = best;
        first = last;
    }
    std::vector<uint32_t> out;
    out.reserve(indices.size());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        if (std::max({indices[t], indices[t + 1], indices[t + 2]}) >= count) continue;
        const uint32_t a = representative[indices[t]], b = representative[indices[t + 1]],
                       c = representative[indices[t + 2]];
        if (a == b || b == c || a == c) continue;
        out.insert(out.end(), {a, b, c});
    }
    return out;
}

}  // namespace engine::render
