// The coarse copy of a mesh: fine detail goes, what is larger than a cell keeps
// its place, its area and its winding, and vertices of different groups are
// never joined.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/mesh_simplify.h"

namespace {

using engine::Vec3;
using engine::render::ClusterTriangles;

// A square of side `size` in the XY plane made of n x n quads, wound toward +Z.
struct Grid {
    std::vector<Vec3> positions;
    std::vector<uint32_t> groups, indices;
    Grid(int n, float size, uint32_t group = 0) {
        for (int y = 0; y <= n; ++y)
            for (int x = 0; x <= n; ++x) {
                positions.push_back({size * x / n, size * y / n, 0});
                groups.push_back(group);
            }
        const auto at = [n](int x, int y) { return static_cast<uint32_t>(y * (n + 1) + x); };
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                indices.insert(indices.end(), {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y), at(x + 1, y + 1), at(x, y + 1)});
    }
};

// The signed area of each triangle seen from +Z, summed.
float Area(const std::vector<Vec3>& p, const std::vector<uint32_t>& ix, float* smallest = nullptr) {
    float total = 0, least = 1e30f;
    for (size_t t = 0; t + 2 < ix.size(); t += 3) {
        const Vec3 a = p[ix[t]], b = p[ix[t + 1]], c = p[ix[t + 2]];
        const float area = 0.5f * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
        total += area;
        least = std::min(least, area);
    }
    if (smallest) *smallest = least;
    return total;
}

TEST(ClusterTrianglesTest, FineDetailGoesWhileTheShapeKeepsItsAreaAndWinding) {
    const Grid fine(40, 1.0f);  // 2.5 cm quads
    const std::vector<uint32_t> coarse = ClusterTriangles(fine.positions, fine.groups, fine.indices, 0.1f);
    EXPECT_LT(coarse.size(), fine.indices.size() / 8);
    EXPECT_GT(coarse.size(), 0u);
    float smallest = 0;
    EXPECT_NEAR(Area(fine.positions, coarse, &smallest), 1.0f, 0.15f) << "the square still covered";
    EXPECT_GE(smallest, -1e-6f) << "no triangle turned round";
    for (uint32_t v : coarse) EXPECT_LT(v, fine.positions.size());
}

TEST(ClusterTrianglesTest, WhatIsLargerThanACellIsKeptAndWhatIsSmallerGoes) {
    const Grid big(2, 1.0f);     // 50 cm quads
    EXPECT_EQ(ClusterTriangles(big.positions, big.groups, big.indices, 0.1f), big.indices);
    const Grid tiny(2, 0.02f);   // a 2 cm square inside one cell
    EXPECT_TRUE(ClusterTriangles(tiny.positions, tiny.groups, tiny.indices, 0.1f).empty());
}

TEST(ClusterTrianglesTest, VerticesOfDifferentGroupsAreNeverJoined) {
    // Two fine squares on top of each other, on two joints.
    const Grid a(40, 1.0f, 0), b(40, 1.0f, 1);
    Grid both = a;
    const auto offset = static_cast<uint32_t>(a.positions.size());
    both.positions.insert(both.positions.end(), b.positions.begin(), b.positions.end());
    both.groups.insert(both.groups.end(), b.groups.begin(), b.groups.end());
    for (uint32_t i : b.indices) both.indices.push_back(i + offset);
    const std::vector<uint32_t> coarse = ClusterTriangles(both.positions, both.groups, both.indices, 0.1f);
    ASSERT_FALSE(coarse.empty());
    int fromB = 0;
    for (size_t t = 0; t < coarse.size(); t += 3) {
        const uint32_t g = both.groups[coarse[t]];
        EXPECT_EQ(both.groups[coarse[t + 1]], g);
        EXPECT_EQ(both.groups[coarse[t + 2]], g);
        fromB += g == 1;
    }
    EXPECT_EQ(static_cast<size_t>(fromB) * 2 * 3, coarse.size()) << "each square keeps its own half";
}

TEST(ClusterTrianglesTest, ATriangleNamingAMissingVertexIsLeftOut) {
    const Grid big(1, 1.0f);
    std::vector<uint32_t> indices = big.indices;
    indices.insert(indices.end(), {0, 1, 99});
    EXPECT_EQ(ClusterTriangles(big.positions, big.groups, indices, 0.1f), big.indices);
}

}  // namespace
