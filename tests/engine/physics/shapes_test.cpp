/*
 * Checks the overlap functions for boxes, spheres, circles and convex polygons, along with their
 * bounds and the test for convex point lists, directly on shape values and without an engine. Most
 * tests walk a table of named cases with worked distances and ask for each answer in both argument
 * orders, so a result that depends on the order shows up. Touching counts as overlapping
 * throughout, and many cases sit just inside or just outside that limit. The small builders at the
 * top make boxes, rectangles and turned polygons for the tables.
 */
#include "engine/physics/shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Circle;
using engine::ConvexPolygon;
using engine::OrientedBox;
using engine::Quat;
using engine::Sphere;
using engine::Vec2;
using engine::Vec3;

Quat Euler(float x, float y, float z) { return Quat::Euler({x, y, z}); }

// Takes half sizes, so a half of 0.5 gives a side of 1. The default rotation leaves the box
// unturned.
OrientedBox Box(Vec3 center, Vec3 half, Quat rotation = {}) { return {center, half, rotation}; }
OrientedBox Cube(Vec3 center, Quat rotation = {}) { return Box(center, {0.5f, 0.5f, 0.5f}, rotation); }

// A rectangle of half size `half` around `center`, turned by `degrees` about its centre.
ConvexPolygon Rect(Vec2 center, Vec2 half, float degrees = 0) {
    const float a = degrees * engine::kDegToRad, c = std::cos(a), s = std::sin(a);
    ConvexPolygon p;
    // The corners run counter-clockwise. Each is turned about the origin first and moved to the
    // centre afterwards; the other order would swing the whole rectangle around the origin. Turned
    // by 90 degrees, corner (2, 0.1) becomes (-0.1, 2).
    for (Vec2 corner : {Vec2{-half.x, -half.y}, Vec2{half.x, -half.y}, Vec2{half.x, half.y}, Vec2{-half.x, half.y}})
        p.points.push_back({center.x + corner.x * c - corner.y * s, center.y + corner.x * s + corner.y * c});
    return p;
}

// Works on its own copy and lists the same points the other way round. The shape stays the same
// and only its winding changes, which must not affect an overlap.
ConvexPolygon Reversed(ConvexPolygon p) {
    std::reverse(p.points.begin(), p.points.end());
    return p;
}

// Turns every point of `p` by `degrees` about `pivot`.
ConvexPolygon Turned(ConvexPolygon p, float degrees, Vec2 pivot = {}) {
    const float a = degrees * engine::kDegToRad, c = std::cos(a), s = std::sin(a);
    for (auto& v : p.points) {
        // The offset from the pivot is what gets turned. With the default pivot this is the
        // origin, which serves as the wheel's hub in TurnedWedge.
        const Vec2 d = v - pivot;
        v = {pivot.x + d.x * c - d.y * s, pivot.y + d.x * s + d.y * c};
    }
    return p;
}

// Half of this, 0.707, is the distance from the centre of a unit square to its corner, the reach
// of a cube turned by 45 degrees.
const float kRoot2 = std::sqrt(2.0f);

// --- 3D ---------------------------------------------------------------------------

struct BoxCase {
    const char* name;
    OrientedBox a, b;
    bool overlap;
};

TEST(PhysicsShapesTest, OrientedBoxPairs) {
    // In the crossed ridges rows x45 gives the lower cube a ridge along x, and z45 gives the upper
    // one a ridge along z. Each reaches 0.707 towards the other, so they meet at 1.414: a height
    // of 1.38 overlaps and 1.45 does not.
    const Quat z45 = Euler(0, 0, 45), z30 = Euler(0, 0, 30), x45 = Euler(45, 0, 0);
    // The z30 rows turn the offset together with the cubes, so 0.99 and 1.01 are measured along
    // the cubes' own face direction. The drifted quaternion is a 45 degree turn about z with its
    // length off by 1 percent; it must give the same answer as the exact turn at 1.15.
    const BoxCase cases[] = {
        {"same place", Cube({}), Cube({}), true},
        {"apart along x", Cube({}), Cube({1.01f, 0, 0}), false},
        {"faces touching", Cube({}), Cube({1, 0, 0}), true},
        {"faces touching along z", Cube({}), Cube({0, 0, -1}), true},
        {"one inside the other", Box({}, {3, 3, 3}), Cube({0.5f, -0.5f, 1}), true},
        {"apart diagonally, bounds overlap", Cube({}), Cube({1.01f, 1.01f, 0}), false},
        // A corner of a cube turned 45 degrees reaches 0.707 from its centre.
        {"turned corner reaches", Cube({}), Cube({1.15f, 0, 0}, z45), true},
        {"unturned does not reach", Cube({}), Cube({1.15f, 0, 0}), false},
        {"turned corner touches the face", Cube({}), Cube({0.5f + 0.5f * kRoot2, 0, 0}, z45), true},
        {"turned corner falls short", Cube({}), Cube({1.22f, 0, 0}, z45), false},
        // A long bar overlaps a cube near its end, until it is turned upright.
        {"long bar reaches", Box({}, {2, 0.1f, 0.1f}), Cube({2.2f, 0, 0}), true},
        {"long bar turned away", Box({}, {2, 0.1f, 0.1f}, Euler(0, 0, 90)), Cube({2.2f, 0, 0}), false},
        {"long bar turned about y", Box({}, {2, 0.1f, 0.1f}, Euler(0, 90, 0)), Cube({2.2f, 0, 0}), false},
        // Two ridges crossing at right angles: only the axis across both edges separates.
        {"crossed ridges apart", Cube({}, x45), Cube({0, 1.45f, 0}, z45), false},
        {"crossed ridges overlapping", Cube({}, x45), Cube({0, 1.38f, 0}, z45), true},
        {"crossed ridges touching", Cube({}, x45), Cube({0, kRoot2, 0}, z45), true},
        // Equal rotations: every edge of one is parallel to an edge of the other.
        {"parallel edges, just inside", Cube({}, z30), Cube(z30.Rotate({0.99f, 0, 0}), z30), true},
        {"parallel edges, just apart", Cube({}, z30), Cube(z30.Rotate({1.01f, 0, 0}), z30), false},
        {"parallel edges, faces touching", Cube({}, z30), Cube(z30.Rotate({1, 0, 0}), z30), true},
        {"parallel edges, offset along two axes", Cube({}, z30), Cube(z30.Rotate({0.9f, 0.9f, 0.9f}), z30), true},
        {"flat box on a cube", Box({0, 0.5f, 0}, {1, 0, 1}), Cube({}), true},
        {"flat box above a cube", Box({0, 0.51f, 0}, {1, 0, 1}), Cube({}), false},
        {"drifted quaternion", Cube({}), Cube({1.15f, 0, 0}, {0, 0, 0.3826834f * 1.01f, 0.9238795f * 1.01f}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::Overlaps(c.a, c.b), c.overlap);
        EXPECT_EQ(engine::Overlaps(c.b, c.a), c.overlap);
        // The same question through the general Shape3D type has to agree with the direct call.
        EXPECT_EQ(engine::Overlaps(engine::Shape3D{c.a}, engine::Shape3D{c.b}), c.overlap);
        if (c.overlap) {
            // Checked in one direction only. Overlapping shapes must have overlapping bounds, but
            // not the reverse: the bounds of the two z30 cubes 1.01 apart overlap although the
            // cubes do not.
            EXPECT_TRUE(engine::Overlaps(engine::BoundsOf(c.a), engine::BoundsOf(c.b)));
        }
    }
}

TEST(PhysicsShapesTest, SpherePairs) {
    // The diagonal rows use the offset (2, 2, 1), whose length is exactly 3, the sum of the radii
    // 1 and 2. Raising z to 1.1 makes it about 3.03 and parts them. A radius of 0 stands for a
    // single point.
    struct Case {
        const char* name;
        Sphere a, b;
        bool overlap;
    } cases[] = {
        {"apart", {{0, 0, 0}, 0.5f}, {{1.01f, 0, 0}, 0.5f}, false},
        {"touching", {{0, 0, 0}, 0.5f}, {{1, 0, 0}, 0.5f}, true},
        {"touching on a diagonal", {{0, 0, 0}, 1}, {{2, 2, 1}, 2}, true},
        {"apart on a diagonal", {{0, 0, 0}, 1}, {{2, 2, 1.1f}, 2}, false},
        {"same centre", {{3, 3, 3}, 0.1f}, {{3, 3, 3}, 2}, true},
        {"a point inside", {{0, 0, 0}, 0}, {{0.2f, 0, 0}, 0.5f}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::Overlaps(c.a, c.b), c.overlap);
        EXPECT_EQ(engine::Overlaps(c.b, c.a), c.overlap);
    }
}

TEST(PhysicsShapesTest, SphereAgainstOrientedBox) {
    const Quat z45 = Euler(0, 0, 45);
    // For the corner rows the nearest box point is (0.5, 0.5, 0). From (0.8, 0.8, 0) it is 0.42
    // away, within the radius of 0.5; from (0.9, 0.9, 0) it is 0.57. With the cube turned by 45
    // degrees the sphere at (0.8, 0.8, 0) faces a flat side instead, 1.13 - 0.5 = 0.63 away.
    struct Case {
        const char* name;
        Sphere s;
        OrientedBox b;
        bool overlap;
    } cases[] = {
        {"centre inside", {{0.1f, 0.2f, 0.3f}, 0.01f}, Cube({}), true},
        {"touching a face", {{1, 0, 0}, 0.5f}, Cube({}), true},
        {"apart from a face", {{1.01f, 0, 0}, 0.5f}, Cube({}), false},
        // Beside a corner the bounds overlap but the closest point is too far.
        {"beside a corner", {{0.9f, 0.9f, 0}, 0.5f}, Cube({}), false},
        {"at a corner", {{0.8f, 0.8f, 0}, 0.5f}, Cube({}), true},
        {"turned corner reaches", {{1.2f, 0, 0}, 0.5f}, Cube({}, z45), true},
        {"unturned does not reach", {{1.2f, 0, 0}, 0.5f}, Cube({}), false},
        {"turned face is farther than the corner", {{0.8f, 0.8f, 0}, 0.5f}, Cube({}, z45), false},
        {"long box turned under it", {{0, 1.5f, 0}, 0.2f}, Box({}, {2, 0.1f, 0.1f}, Euler(0, 0, 90)), true},
        {"long box lying flat", {{0, 1.5f, 0}, 0.2f}, Box({}, {2, 0.1f, 0.1f}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::Overlaps(c.s, c.b), c.overlap);
        EXPECT_EQ(engine::Overlaps(c.b, c.s), c.overlap);
        EXPECT_EQ(engine::Overlaps(engine::Shape3D{c.s}, engine::Shape3D{c.b}), c.overlap);
    }
}

TEST(PhysicsShapesTest, BoundsOfTurnedBoxHoldItsCorners) {
    // The three half sizes and the three angles all differ, so mixing up two axes would change the
    // result.
    const OrientedBox b = Box({1, 2, 3}, {1, 0.5f, 0.25f}, Euler(20, 35, 60));
    const engine::Bounds3 bounds = engine::BoundsOf(b);
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                // The three signs run through all eight corners. The factors 1, 0.5 and 0.25
                // repeat the half sizes given to b above and have to change with them.
                const Vec3 p = b.center + b.rotation.Rotate({sx * 1.0f, sy * 0.5f, sz * 0.25f});
                // The small allowance is for rounding, since the corners and the bounds may be
                // computed in different ways.
                EXPECT_GE(p.x, bounds.min.x - 1e-5f);
                EXPECT_LE(p.x, bounds.max.x + 1e-5f);
                EXPECT_GE(p.y, bounds.min.y - 1e-5f);
                EXPECT_LE(p.y, bounds.max.y + 1e-5f);
                EXPECT_GE(p.z, bounds.min.z - 1e-5f);
                EXPECT_LE(p.z, bounds.max.z + 1e-5f);
            }
    // Tight: an unturned box's bounds are the box.
    const engine::Bounds3 plain = engine::BoundsOf(Box({1, 2, 3}, {1, 0.5f, 0.25f}));
    // Centre minus or plus half size: 1 - 1 = 0, 2 + 0.5 = 2.5 and 3 - 0.25 = 2.75.
    EXPECT_FLOAT_EQ(plain.min.x, 0);
    EXPECT_FLOAT_EQ(plain.max.y, 2.5f);
    EXPECT_FLOAT_EQ(plain.min.z, 2.75f);
}

TEST(PhysicsShapesTest, BoundsTouchingStillOverlap) {
    EXPECT_TRUE(engine::Overlaps(engine::Bounds3{{0, 0, 0}, {1, 1, 1}}, engine::Bounds3{{1, 0, 0}, {2, 1, 1}}));
    EXPECT_FALSE(engine::Overlaps(engine::Bounds3{{0, 0, 0}, {1, 1, 1}}, engine::Bounds3{{1.01f, 0, 0}, {2, 1, 1}}));
    EXPECT_TRUE(engine::Overlaps(engine::Bounds2{{0, 0}, {1, 1}}, engine::Bounds2{{0, 1}, {1, 2}}));
    EXPECT_FALSE(engine::Overlaps(engine::Bounds2{{0, 0}, {1, 1}}, engine::Bounds2{{0, 1.01f}, {1, 2}}));
    // A polygon without points must have bounds that meet nothing, even a large box around the
    // origin.
    EXPECT_FALSE(engine::Overlaps(engine::BoundsOf(ConvexPolygon{}), engine::Bounds2{{-9, -9}, {9, 9}}));
}

// --- 2D ---------------------------------------------------------------------------

TEST(PhysicsShapesTest, PolygonPairs) {
    const ConvexPolygon unit = Rect({}, {0.5f, 0.5f});
    // The long edge lies on x + y = 2. The square at (1.4, 1.4) has its nearest corner at (1.1,
    // 1.1), sum 2.2, outside; the one at (1.2, 1.2) has it at (0.9, 0.9), sum 1.8, inside.
    const ConvexPolygon triangle{{{0, 0}, {2, 0}, {0, 2}}};
    // Polygons of one or two points count as a point and a segment. The two segments in line share
    // the same normal and coincide along it, so only a comparison along their own direction finds
    // the gap from 1 to 1.1.
    struct Case {
        const char* name;
        ConvexPolygon a, b;
        bool overlap;
    } cases[] = {
        {"same place", unit, unit, true},
        {"apart", unit, Rect({1.01f, 0}, {0.5f, 0.5f}), false},
        {"edges touching", unit, Rect({1, 0}, {0.5f, 0.5f}), true},
        {"corners touching", unit, Rect({1, 1}, {0.5f, 0.5f}), true},
        {"inside", Rect({}, {3, 3}), unit, true},
        {"turned corner reaches", unit, Rect({1.15f, 0}, {0.5f, 0.5f}, 45), true},
        {"unturned does not reach", unit, Rect({1.15f, 0}, {0.5f, 0.5f}), false},
        {"turned corner touches the edge", unit, Rect({0.5f + 0.5f * kRoot2, 0}, {0.5f, 0.5f}, 45), true},
        {"long bar reaches", Rect({}, {2, 0.1f}), Rect({2.2f, 0}, {0.5f, 0.5f}), true},
        {"long bar turned away", Rect({}, {2, 0.1f}, 90), Rect({2.2f, 0}, {0.5f, 0.5f}), false},
        {"long bar turned to reach", Rect({}, {2, 0.1f}, 90), Rect({0, 2.2f}, {0.5f, 0.5f}), true},
        // Beside the triangle's long edge: the bounds overlap, the shapes do not.
        {"beside the long edge", triangle, Rect({1.4f, 1.4f}, {0.3f, 0.3f}), false},
        {"across the long edge", triangle, Rect({1.2f, 1.2f}, {0.3f, 0.3f}), true},
        {"either winding", Reversed(triangle), Rect({1.2f, 1.2f}, {0.3f, 0.3f}), true},
        {"either winding, apart", Reversed(triangle), Reversed(Rect({1.4f, 1.4f}, {0.3f, 0.3f})), false},
        {"a segment across", unit, ConvexPolygon{{{-1, 0.2f}, {1, 0.2f}}}, true},
        {"a segment beside", unit, ConvexPolygon{{{0.6f, -1}, {0.6f, 1}}}, false},
        {"a segment in line, past the end", ConvexPolygon{{{0, 0}, {1, 0}}}, ConvexPolygon{{{1.1f, 0}, {2, 0}}}, false},
        {"a point inside", unit, ConvexPolygon{{{0.2f, 0.2f}}}, true},
        {"a flat box on a box", unit, Rect({0, 0.5f}, {1, 0}), true},
        {"no points", unit, ConvexPolygon{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::Overlaps(c.a, c.b), c.overlap);
        EXPECT_EQ(engine::Overlaps(c.b, c.a), c.overlap);
        EXPECT_EQ(engine::Overlaps(engine::Shape2D{c.a}, engine::Shape2D{c.b}), c.overlap);
        if (c.overlap) {
            EXPECT_TRUE(engine::Overlaps(engine::BoundsOf(c.a), engine::BoundsOf(c.b)));
        }
    }
}

TEST(PhysicsShapesTest, CircleAgainstPolygon) {
    const ConvexPolygon unit = Rect({}, {0.5f, 0.5f});
    // Past the segment's end the circle's centre lies on the segment's line, yet the nearest point
    // of the segment is its end at (1, 0), 0.5 away and beyond the radius of 0.3. Without points
    // nothing overlaps, however large the circle.
    struct Case {
        const char* name;
        Circle c;
        ConvexPolygon p;
        bool overlap;
    } cases[] = {
        {"centre inside", {{0.1f, 0.1f}, 0.01f}, unit, true},
        {"centre inside, reversed winding", {{0.1f, 0.1f}, 0.01f}, Reversed(unit), true},
        {"polygon inside the circle", {{0, 0}, 5}, unit, true},
        {"touching an edge", {{1, 0}, 0.5f}, unit, true},
        {"apart from an edge", {{1.01f, 0}, 0.5f}, unit, false},
        {"beside a corner", {{0.9f, 0.9f}, 0.5f}, unit, false},
        {"at a corner", {{0.8f, 0.8f}, 0.5f}, unit, true},
        {"turned corner reaches", {{1.2f, 0}, 0.5f}, Rect({}, {0.5f, 0.5f}, 45), true},
        {"unturned does not reach", {{1.2f, 0}, 0.5f}, unit, false},
        {"a segment", {{0, 0.3f}, 0.3f}, ConvexPolygon{{{-1, 0}, {1, 0}}}, true},
        {"past a segment's end", {{1.5f, 0}, 0.3f}, ConvexPolygon{{{-1, 0}, {1, 0}}}, false},
        {"no points", {{0, 0}, 9}, ConvexPolygon{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::Overlaps(c.c, c.p), c.overlap);
        EXPECT_EQ(engine::Overlaps(c.p, c.c), c.overlap);
        EXPECT_EQ(engine::Overlaps(engine::Shape2D{c.c}, engine::Shape2D{c.p}), c.overlap);
    }
}

TEST(PhysicsShapesTest, CirclePairs) {
    EXPECT_TRUE(engine::Overlaps(Circle{{0, 0}, 0.5f}, Circle{{1, 0}, 0.5f}));
    EXPECT_FALSE(engine::Overlaps(Circle{{0, 0}, 0.5f}, Circle{{1.01f, 0}, 0.5f}));
    // The offset (3, 4) has length 5, so radii 1 and 4 just touch while 1 and 3.9 fall short by
    // 0.1.
    EXPECT_TRUE(engine::Overlaps(Circle{{0, 0}, 1}, Circle{{3, 4}, 4}));
    EXPECT_FALSE(engine::Overlaps(Circle{{0, 0}, 1}, Circle{{3, 4}, 3.9f}));
    // Two circles of radius 0 at one centre have distance 0 and radius sum 0, which still counts
    // as touching.
    EXPECT_TRUE(engine::Overlaps(Circle{{2, 2}, 0}, Circle{{2, 2}, 0}));
}

// A wheel segment, a wedge from the hub, turned to several angles: a probe point
// near the rim lies in it only while the turn brings the wedge over it.
TEST(PhysicsShapesTest, TurnedWedge) {
    const float r = 2;
    // The wedge covers 0 to 45 degrees and the probe sits at 90, so they overlap for turns between
    // 45 and 90, plus the 2 degrees or so that the probe spans on either side. A turn of -292.5 is
    // the same as 67.5 and has to overlap too.
    const ConvexPolygon wedge{{{0, 0}, {r, 0}, {r * std::cos(45 * engine::kDegToRad), r * std::sin(45 * engine::kDegToRad)}}};
    const Circle probe{{0, 1.4f}, 0.05f};  // straight up from the hub
    struct Case {
        float turn;
        bool overlap;
    } cases[] = {{0, false}, {22.5f, false}, {50, true}, {67.5f, true}, {85, true}, {95, false}, {180, false}, {-292.5f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("turn " + std::to_string(c.turn));
        const ConvexPolygon turned = Turned(wedge, c.turn);
        EXPECT_EQ(engine::Overlaps(probe, turned), c.overlap);
        // A square with the circle's radius as its half size, so polygon against polygon must give
        // the same answers as circle against polygon.
        EXPECT_EQ(engine::Overlaps(Rect(probe.center, {0.05f, 0.05f}), turned), c.overlap);
        // Turning the probe back instead gives the same answer.
        const ConvexPolygon probeBack = Turned(Rect(probe.center, {0.05f, 0.05f}), -c.turn);
        // Here the wedge stays unturned. Turning the square about the hub by the opposite angle
        // keeps the two in the same relative position.
        EXPECT_EQ(engine::Overlaps(probeBack, wedge), c.overlap);
    }
}

TEST(PhysicsShapesTest, ConvexPointLists) {
    // Both windings pass, and so does a point in the middle of an edge, but fewer than three
    // points or no area at all does not. The star bends the same way at every corner and fails
    // only because it goes round twice, 720 degrees instead of 360. Comparisons with NaN are
    // false, so a check that only looks for a wrong bend would let the last case through.
    struct Case {
        const char* name;
        std::vector<Vec2> points;
        bool convex;
    } cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"square, clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true},
        {"triangle", {{0, 0}, {2, 0}, {0, 2}}, true},
        {"a point on an edge", {{0, 0}, {1, 0}, {2, 0}, {2, 2}}, true},
        {"two points", {{0, 0}, {1, 0}}, false},
        {"none", {}, false},
        {"a repeated point", {{0, 0}, {1, 0}, {1, 0}, {1, 1}}, false},
        {"all in a line", {{0, 0}, {1, 0}, {2, 0}}, false},
        {"a dent", {{0, 0}, {2, 0}, {1, 0.5f}, {2, 2}, {0, 2}}, false},
        {"crossed", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, false},
        {"a star around twice", {{0, 1}, {0.588f, -0.809f}, {-0.951f, 0.309f}, {0.951f, 0.309f}, {-0.588f, -0.809f}}, false},
        {"doubling back", {{0, 0}, {2, 0}, {1, 0}, {1, 1}}, false},
        {"not a number", {{0, 0}, {1, 0}, {NAN, 1}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::IsConvexPolygon(c.points), c.convex);
    }
}

}  // namespace
