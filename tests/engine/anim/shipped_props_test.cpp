// The props and buildings the town is furnished with: each file loads, stands on
// the floor with its origin where a scene places it, keeps to its triangle budget,
// and has the nodes and clips the levels move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "engine/anim/model_cache.h"

namespace {

using namespace engine;
using namespace engine::anim;

struct Bounds {
    Vec3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec3 hi{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    size_t triangles = 0;
};

// Every vertex in model space at the given joint pose: rigid meshes by their joint's
// matrix, skinned ones by their skin matrices.
Bounds BoundsOf(const Model& m, std::span<const JointTransform> pose) {
    std::vector<Mat4> models(m.skeleton.size());
    LocalToModel(m.skeleton, pose, models);
    Bounds b;
    for (const MeshInstance& inst : m.instances) {
        std::vector<Mat4> skin;
        if (inst.skin >= 0) {
            skin.resize(m.skins[static_cast<size_t>(inst.skin)].joints.size());
            SkinMatrices(m.skins[static_cast<size_t>(inst.skin)], models, skin);
        }
        for (const MeshPrimitive& prim : m.meshes[static_cast<size_t>(inst.mesh)].primitives) {
            b.triangles += prim.indices.empty() ? prim.positions.size() / 3 : prim.indices.size() / 3;
            for (size_t v = 0; v < prim.positions.size(); ++v) {
                const Mat4& at = inst.skin >= 0 ? skin[prim.joints[v][0]] : models[static_cast<size_t>(inst.joint)];
                const Vec3 p = at.TransformPoint(prim.positions[v]);
                b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y), std::min(b.lo.z, p.z)};
                b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y), std::max(b.hi.z, p.z)};
            }
        }
    }
    return b;
}

Bounds RestBounds(const Model& m) { return BoundsOf(m, m.skeleton.rest); }

struct Prop {
    const char* file;
    float minHeight, maxHeight;  // metres
    size_t budget;               // triangles
};

// Props a few hundred triangles, buildings under two thousand.
constexpr Prop kProps[] = {
    {"bottle", 0.15f, 0.3f, 400},          {"high_chair", 0.9f, 1.4f, 400},     {"bathtub", 0.5f, 1.1f, 600},
    {"changing_table", 0.8f, 1.3f, 400},   {"cot", 0.8f, 1.2f, 600},            {"toy_box", 0.5f, 1.2f, 400},
    {"teddy", 0.25f, 0.5f, 500},           {"toy_blocks", 0.1f, 0.4f, 300},     {"toy_ball", 0.2f, 0.4f, 300},
    {"watering_can", 0.25f, 0.5f, 400},    {"plant_pot", 0.4f, 1.0f, 400},      {"cat", 0.3f, 0.6f, 600},
    {"cat_bowl", 0.03f, 0.15f, 300},       {"stove", 0.85f, 1.3f, 500},         {"cooking_pot", 0.15f, 0.3f, 300},
    {"dining_table", 0.7f, 1.1f, 400},     {"chair", 0.8f, 1.1f, 300},          {"sofa", 0.7f, 1.1f, 400},
    {"fridge", 1.6f, 2.0f, 300},           {"kitchen_counter", 0.85f, 1.2f, 400}, {"bed", 0.8f, 1.4f, 400},
    {"door", 1.9f, 2.2f, 300},             {"mobile", 0.5f, 0.9f, 500},         {"market", 3.0f, 6.0f, 2000},
    {"school", 6.0f, 12.0f, 2000},         {"doctors", 3.0f, 7.0f, 2000},       {"shed", 2.0f, 3.5f, 1000},
    {"windmill", 8.0f, 14.0f, 2000},       {"pond", 0.05f, 1.0f, 1000},         {"rug", 0.01f, 0.03f, 500},
};

TEST(ShippedProps, EachStandsOnTheFloorAtItsOriginWithinItsBudget) {
    ModelCache cache;
    for (const Prop& p : kProps) {
        const std::string file = std::string(p.file) + ".glb";
        SCOPED_TRACE(file);
        const auto entry = cache.Get(file);
        ASSERT_NE(entry.model, nullptr) << entry.error;
        const Bounds b = RestBounds(*entry.model);
        EXPECT_NEAR(b.lo.y, 0.0f, 0.01f);
        EXPECT_GE(b.hi.y, p.minHeight);
        EXPECT_LE(b.hi.y, p.maxHeight);
        EXPECT_LE(b.triangles, p.budget);
        // The door is placed at its hinge and the mobile at the clamp on a cot's rail.
        if (std::string(p.file) == "door" || std::string(p.file) == "mobile") continue;
        // The origin lies inside the footprint, near its middle.
        for (const auto& [lo, hi] : {std::pair{b.lo.x, b.hi.x}, std::pair{b.lo.z, b.hi.z}}) {
            EXPECT_LT(lo, 0.0f);
            EXPECT_GT(hi, 0.0f);
            EXPECT_LT(std::abs(lo + hi) / 2, 0.25f * (hi - lo) + 0.01f);
        }
    }
}

TEST(ShippedProps, TheDoorHangsFromItsHingeAtTheOrigin) {
    ModelCache cache;
    const auto door = cache.Get("door.glb").model;
    ASSERT_NE(door, nullptr);
    const Bounds b = RestBounds(*door);
    EXPECT_NEAR(b.hi.x, 0.0f, 0.02f);   // the hinge pins stand just proud of the edge
    EXPECT_NEAR(b.lo.x, -0.9f, 0.05f);  // the leaf runs along -X, to the hinge's right seen from the front
    EXPECT_LT(b.hi.z - b.lo.z, 0.15f);  // a leaf, not a block
}

TEST(ShippedProps, MovingPartsAreNodesOfTheirOwn) {
    ModelCache cache;
    for (const auto& [file, root, part] : {std::tuple{"windmill.glb", "windmill", "Blades"}, {"mobile.glb", "mobile", "Spinner"}}) {
        SCOPED_TRACE(file);
        const auto m = cache.Get(file).model;
        ASSERT_NE(m, nullptr);
        const int r = m->skeleton.Find(root), j = m->skeleton.Find(part);
        ASSERT_GE(j, 0);
        EXPECT_TRUE(m->skeleton.IsUnder(j, r));
        const bool hasMesh = std::any_of(m->instances.begin(), m->instances.end(), [&](const MeshInstance& i) { return i.joint == j; });
        EXPECT_TRUE(hasMesh);
        // Its clip "spin" turns it a quarter by a quarter of the clip and leaves the rest still.
        const Clip* spin = m->FindClip("spin");
        ASSERT_NE(spin, nullptr);
        std::vector<JointTransform> pose = m->skeleton.rest;
        SampleClip(*spin, spin->duration / 4, pose);
        const Quat q = pose[static_cast<size_t>(j)].rotation;
        EXPECT_NEAR(std::abs(q.w), std::cos(3.14159265f / 4), 1e-3f);
        EXPECT_EQ(pose[static_cast<size_t>(r)].rotation.w, m->skeleton.rest[static_cast<size_t>(r)].rotation.w);
    }
    // The sails turn about the hub high on the tower's front.
    const auto windmill = cache.Get("windmill.glb").model;
    const Vec3 hub = windmill->skeleton.rest[static_cast<size_t>(windmill->skeleton.Find("Blades"))].translation;
    EXPECT_GT(hub.y, 6.0f);
    EXPECT_GT(hub.z, 1.0f);
}

TEST(ShippedProps, TheCatIsSkinnedAndItsClipsMoveIt) {
    ModelCache cache;
    const auto cat = cache.Get("cat.glb").model;
    ASSERT_NE(cat, nullptr);
    ASSERT_EQ(cat->skins.size(), 1u);
    const Bounds rest = RestBounds(*cat);
    for (const char* clip : {"idle", "walk", "eat"}) {
        SCOPED_TRACE(clip);
        const Clip* c = cat->FindClip(clip);
        ASSERT_NE(c, nullptr);
        EXPECT_GT(c->duration, 0.0f);
    }
    // Eating, the head dips toward a bowl in front of the cat while the paws stay down.
    std::vector<JointTransform> pose = cat->skeleton.rest;
    SampleClip(*cat->FindClip("eat"), 0.0f, pose);
    std::vector<Mat4> models(cat->skeleton.size());
    LocalToModel(cat->skeleton, pose, models);
    std::vector<Mat4> restModels(cat->skeleton.size());
    LocalToModel(cat->skeleton, cat->skeleton.rest, restModels);
    const size_t head = static_cast<size_t>(cat->skeleton.Find("head"));
    EXPECT_LT(models[head].Translation().y, restModels[head].Translation().y - 0.03f);
    const Bounds eating = BoundsOf(*cat, pose);
    EXPECT_NEAR(eating.lo.y, rest.lo.y, 0.03f);
    // Walking moves the legs: the pose half a stride on differs from the first.
    std::vector<JointTransform> a = cat->skeleton.rest, b = cat->skeleton.rest;
    const Clip* walk = cat->FindClip("walk");
    SampleClip(*walk, 0.0f, a);
    SampleClip(*walk, walk->duration / 2, b);
    const size_t leg = static_cast<size_t>(cat->skeleton.Find("leg.FL"));
    const float dot = a[leg].rotation.x * b[leg].rotation.x + a[leg].rotation.y * b[leg].rotation.y +
                      a[leg].rotation.z * b[leg].rotation.z + a[leg].rotation.w * b[leg].rotation.w;
    EXPECT_LT(std::abs(dot), 0.99f);
}

}  // namespace
