// Transforms: world position, rotation and scale through nested, rotated and scaled
// parents; setting world values under a parent; the cache of world values that
// changes above an object mark stale; Euler angles to rotations and back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace {

using engine::GameObject;
using engine::Quat;
using engine::Ref;
using engine::Vec3;

// Loose enough for the rounding that float products gather through a few levels of parents.
constexpr float kTol = 1e-4f;

void ExpectNear(Vec3 got, Vec3 want, float tol = kTol) {
    EXPECT_NEAR(got.x, want.x, tol) << "x";
    EXPECT_NEAR(got.y, want.y, tol) << "y";
    EXPECT_NEAR(got.z, want.z, tol) << "z";
}

// Two rotations are the same when they turn every axis alike.
void ExpectSameRotation(Quat got, Quat want, float tol = kTol) {
    // The components are not compared directly because q and -q are the same rotation with every
    // sign flipped.
    for (Vec3 axis : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}) ExpectNear(got.Rotate(axis), want.Rotate(axis), tol);
}

// The defaults are no offset, no turn and unit scale, so a table row can stop after the values it
// cares about: {{1, 0, 0}} is a pure translation.
struct Link {
    Vec3 position{}, euler{}, scale{1, 1, 1};
};

// A chain of objects, each the child of the one before; the expectations are for
// the last one, worked out by hand (a rotation of +90 about Y turns +X to -Z, one
// of +90 about Z turns +X to +Y, one of +90 about X turns +Z to -Y).
struct ChainCase {
    const char* name;
    std::vector<Link> chain;
    Vec3 position, forward, up, lossyScale;
    friend void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }
};

// In UnderRotatedScaledParent the local (1, 0, 0) is doubled to (2, 0, 0), turned to (0, 0, -2)
// and moved by (1, 2, 3) to (1, 2, 1). In NonUniformScale the middle object sits at (0, 1, 5); the
// last one's (1, 1, 1) is scaled to (2, 1, 3), turned about Y to (3, 1, -2) and about Z to (-1, 3,
// -2), and lands on (-1, 4, 3). Its lossy scale is the product by component, (2, 2, 3), whatever
// the rotations.
const ChainCase kChainCases[] = {
    {"Root", {{{1, 2, 3}, {0, 90, 0}, {2, 2, 2}}}, {1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {2, 2, 2}},
    {"UnderTranslatedParent", {{{1, 2, 3}}, {{1, 1, 1}}}, {2, 3, 4}, {0, 0, 1}, {0, 1, 0}, {1, 1, 1}},
    {"UnderRotatedScaledParent", {{{1, 2, 3}, {0, 90, 0}, {2, 2, 2}}, {{1, 0, 0}}}, {1, 2, 1}, {1, 0, 0}, {0, 1, 0},
     {2, 2, 2}},
    {"ThreeLevels",
     {{{0, 0, 5}, {0, 0, 90}}, {{1, 0, 0}, {0, 90, 0}, {2, 2, 2}}, {{1, 0, 0}, {90, 0, 0}}},
     {0, 1, 3}, {1, 0, 0}, {0, 1, 0}, {2, 2, 2}},
    {"NonUniformScale",
     {{{0, 0, 5}, {0, 0, 90}}, {{1, 0, 0}, {0, 90, 0}, {2, 1, 3}}, {{1, 1, 1}, {0, 0, 0}, {1, 2, 1}}},
     {-1, 4, 3}, {0, 1, 0}, {-1, 0, 0}, {2, 2, 3}},
};

// Builds the objects from the root down, named L0, L1 and so on. The engine is declared before the
// references, so it exists before the first object is created and outlives the references held
// here.
struct Chain {
    engine::Engine eng;
    std::vector<Ref<GameObject>> objects;
    explicit Chain(const std::vector<Link>& links) {
        GameObject* parent = nullptr;
        for (size_t i = 0; i < links.size(); ++i) {
            auto go = GameObject::Create("L" + std::to_string(i), parent);
            go->transform().localPosition = links[i].position;
            go->transform().SetLocalEulerAngles(links[i].euler);
            go->transform().localScale = links[i].scale;
            objects.push_back(go);
            parent = go.Get();
        }
    }
    // Needs at least one link, since back() on an empty vector is undefined.
    engine::Transform& last() { return objects.back()->transform(); }
};

class Transforms : public testing::TestWithParam<ChainCase> {};

TEST_P(Transforms, WorldValuesThroughParents) {
    const ChainCase& c = GetParam();
    Chain chain(c.chain);
    engine::Transform& t = chain.last();
    ExpectNear(t.position(), c.position);
    ExpectNear(t.rotation().Rotate({0, 0, 1}), c.forward);
    ExpectNear(t.rotation().Rotate({0, 1, 0}), c.up);
    ExpectNear(t.lossyScale(), c.lossyScale);
    // The local origin has nothing to scale or turn, so it must land exactly where position() says
    // the object is.
    ExpectNear(t.TransformPoint({0, 0, 0}), c.position);
}

TEST_P(Transforms, SettingWorldValuesUnderParentsRoundTrips) {
    Chain chain(GetParam().chain);
    engine::Transform& t = chain.last();
    const Vec3 local = t.localPosition;
    // The setter has to undo the parents' translation, rotation and scale to find the local value
    // to store; the world origin is included because under a moved parent it needs a local value
    // that is not zero.
    for (Vec3 world : {Vec3{3, -1, 7}, Vec3{0, 0, 0}, Vec3{-2.5f, 4, 0.25f}}) {
        t.SetPosition(world);
        ExpectNear(t.position(), world);
    }
    for (Vec3 euler : {Vec3{10, 20, 30}, Vec3{0, 270, 0}, Vec3{45, 0, 135}}) {
        const Quat q = Quat::Euler(euler);
        t.SetRotation(q);
        ExpectSameRotation(t.rotation(), q);
        t.SetEulerAngles(euler);
        // The angles read back are compared as a rotation, not number by number, because different
        // triples can describe the same one, as (120, 0, 0) and (60, 180, 180) do.
        ExpectSameRotation(Quat::Euler(t.eulerAngles()), q);
    }
    // Going back from world to local divides by the scale, which works here because no scale in
    // the table has a zero component.
    for (Vec3 p : {Vec3{1, 2, 3}, Vec3{-4, 0.5f, 2}}) ExpectNear(t.InverseTransformPoint(t.TransformPoint(p)), p);
    t.localPosition = local;
}

// GoogleTest builds test names from this string and takes only letters, digits and underscores,
// without duplicates, so a new row needs a name of that form.
INSTANTIATE_TEST_SUITE_P(Table, Transforms, testing::ValuesIn(kChainCases),
                         [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

// Moving an object under another parent keeps its local values.
TEST(TransformParent, SetParentKeepsLocalValues) {
    Chain chain(std::vector<Link>{{{1, 2, 3}, {0, 90, 0}, {2, 2, 2}}});
    auto child = GameObject::Create("C");
    child->transform().localPosition = {1, 0, 0};
    child->SetParent(chain.objects[0].Get());
    ExpectNear(child->transform().localPosition, {1, 0, 0});
    // The child's world position jumps from (1, 0, 0) to (1, 2, 1) on purpose: the same local
    // offset is now doubled, turned by 90 about Y and moved by the parent.
    ExpectNear(child->transform().position(), {1, 2, 1});
    EXPECT_EQ(child->Path(), "L0/C");
}

// --- The world cache ---------------------------------------------------------------

// World values worked out afresh from the local ones, walking up the parents.
Vec3 WalkPoint(const engine::Transform& t, Vec3 local) {
    // The order is scale, then rotate, then translate, with the result passed on as a local point
    // of the parent. Swapping scale and rotation would give other results under non-uniform scale.
    const Vec3 v = t.localPosition.value() + t.localRotation.value().Rotate(engine::Scale(t.localScale, local));
    return t.parent() ? WalkPoint(*t.parent(), v) : v;
}
Quat WalkRotation(const engine::Transform& t) {
    // The parent's rotation stands on the left because the right-hand factor of a product is
    // applied first: the object's own turn, then those above it.
    return t.parent() ? WalkRotation(*t.parent()) * t.localRotation : t.localRotation.value();
}
Vec3 WalkScale(const engine::Transform& t) {
    // Scales multiply component by component and ignore rotation, the same rule that lossyScale()
    // is held to.
    return t.parent() ? engine::Scale(WalkScale(*t.parent()), t.localScale) : t.localScale.value();
}

// Every object's cached world values against the walked ones.
void ExpectCacheMatchesWalk(const std::vector<Ref<GameObject>>& objects) {
    for (const auto& o : objects) {
        SCOPED_TRACE(o->Path());
        const engine::Transform& t = o->transform();
        ExpectNear(t.position(), WalkPoint(t, {}));
        ExpectSameRotation(t.rotation(), WalkRotation(t));
        ExpectNear(t.lossyScale(), WalkScale(t));
        // A point away from the origin also brings the object's own rotation and scale into the
        // result, which position() does not show.
        ExpectNear(t.TransformPoint({1, -2, 0.5f}), WalkPoint(t, {1, -2, 0.5f}));
    }
}

struct CacheEdit {
    const char* name;
    std::function<void(Chain&)> apply;  // on a chain of four, whose values were all read first
    friend void PrintTo(const CacheEdit& e, std::ostream* os) { *os << e.name; }
};

// The edits reach the root, the middle and the leaf, through plain assignment to a local value as
// well as through the setters; both ways have to be noticed by everything below.
const CacheEdit kCacheEdits[] = {
    {"RootMoved", [](Chain& c) { c.objects[0]->transform().localPosition = {4, -1, 2}; }},
    {"RootMovedInTheWorld", [](Chain& c) { c.objects[0]->transform().SetPosition({-3, 0, 9}); }},
    {"RootTurned", [](Chain& c) { c.objects[0]->transform().SetLocalEulerAngles({0, 0, 90}); }},
    {"RootRotatedAboutItsAxes", [](Chain& c) { c.objects[0]->transform().Rotate({30, 0, 0}); }},
    {"RootScaled", [](Chain& c) { c.objects[0]->transform().localScale = {2, 0.5f, 3}; }},
    {"MiddleTurnedInTheWorld", [](Chain& c) { c.objects[1]->transform().SetRotation(Quat::Euler({0, 45, 10})); }},
    {"MiddleScaled", [](Chain& c) { c.objects[2]->transform().localScale = {-1, 2, 1}; }},
    {"LeafMoved", [](Chain& c) { c.objects[3]->transform().SetPosition({1, 1, 1}); }},
    {"TwoLevelsChangedOneAfterTheOther",
     [](Chain& c) {
         // The lower object changes first and nothing is read in between, so the root's change
         // arrives while objects 2 and 3 still have the earlier one to catch up with.
         c.objects[2]->transform().localPosition = {0, 3, 0};
         c.objects[0]->transform().SetLocalEulerAngles({10, 20, 30});
     }},
    {"LocalValueCopiedFromAnother",
     [](Chain& c) { c.objects[1]->transform().localRotation = c.objects[3]->transform().localRotation; }},
};

class WorldCache : public testing::TestWithParam<CacheEdit> {};

TEST_P(WorldCache, ChangesAnywhereAboveReachEveryCachedValueBelow) {
    // Four links are needed because the edits index objects 0 to 3. Turns and uneven scales at
    // several levels make a missed update show in the numbers.
    Chain chain(std::vector<Link>{{{1, 2, 3}, {0, 90, 0}, {2, 2, 2}},
                                  {{1, 0, 0}, {0, 0, 90}, {1, 2, 1}},
                                  {{0, 1, 0}, {90, 0, 0}},
                                  {{0, 0, 2}, {0, 30, 0}, {1, 1, 3}}});
    ExpectCacheMatchesWalk(chain.objects);  // every value is cached now
    std::vector<uint64_t> before;
    for (const auto& o : chain.objects) before.push_back(o->transform().worldVersion());
    GetParam().apply(chain);
    ExpectCacheMatchesWalk(chain.objects);
    // Only the last object is compared, since an edit in the middle or at the leaf may leave the
    // versions above it as they were.
    EXPECT_NE(chain.last().worldVersion(), before.back()) << "the last object lies below every edit";
}

INSTANTIATE_TEST_SUITE_P(Table, WorldCache, testing::ValuesIn(kCacheEdits),
                         [](const testing::TestParamInfo<CacheEdit>& info) { return std::string(info.param.name); });

TEST(WorldCacheVersion, StaysWhileNothingAboveChangesAndLeavesSiblingsAlone) {
    Chain chain(std::vector<Link>{{{1, 0, 0}}, {{0, 1, 0}}});
    auto sibling = GameObject::Create("Sibling", chain.objects[0].Get());
    const engine::Transform& child = chain.last();
    const uint64_t version = child.worldVersion();
    // Reading twice must not raise the version, or code that compares versions would see a change
    // in every read.
    EXPECT_EQ(child.worldVersion(), version);
    sibling->transform().localPosition = {5, 5, 5};
    EXPECT_EQ(child.worldVersion(), version) << "a sibling's move is not this object's";
    // The sibling itself did move: the parent's (1, 0, 0) plus (5, 5, 5).
    ExpectNear(sibling->transform().position(), {6, 5, 5});
    chain.objects[0]->transform().localPosition = {2, 0, 0};
    EXPECT_NE(child.worldVersion(), version);
    ExpectNear(child.position(), {2, 1, 0});
}

// A moved object follows its new parent, and no longer its old one.
TEST(WorldCacheParent, ReparentedObjectsFollowTheirNewParent) {
    engine::Engine eng;
    auto oldParent = GameObject::Create("Old");
    auto newParent = GameObject::Create("New");
    oldParent->transform().localPosition = {10, 0, 0};
    newParent->transform().localPosition = {0, 10, 0};
    newParent->transform().SetLocalEulerAngles({0, 0, 90});
    auto child = GameObject::Create("Child", oldParent.Get());
    auto grandchild = GameObject::Create("Grandchild", child.Get());
    child->transform().localPosition = {1, 0, 0};
    grandchild->transform().localPosition = {1, 0, 0};
    // 10 + 1 + 1 along X. Reading it here also leaves a cached value under the old parent, which
    // SetParent must then make stale.
    ExpectNear(grandchild->transform().position(), {12, 0, 0});

    child->SetParent(newParent.Get());
    // The new parent's turn of 90 about Z sends each unit step along X to +Y, so the child is at
    // 10 + 1 and the grandchild at 10 + 1 + 1.
    ExpectNear(child->transform().position(), {0, 11, 0});
    ExpectNear(grandchild->transform().position(), {0, 12, 0});
    ExpectSameRotation(grandchild->transform().rotation(), Quat::Euler({0, 0, 90}));

    // A large move of the old parent would show at once if the child were still tied to it.
    oldParent->transform().localPosition = {-50, 0, 0};
    ExpectNear(grandchild->transform().position(), {0, 12, 0});
    newParent->transform().localPosition = {0, 20, 0};
    ExpectNear(grandchild->transform().position(), {0, 22, 0});

    child->SetParent(nullptr);  // a root again: its local values are its world ones
    // The two local offsets of 1 along X are all that is left, and no turn remains from the
    // parent.
    ExpectNear(grandchild->transform().position(), {2, 0, 0});
    ExpectSameRotation(grandchild->transform().rotation(), Quat{});
}

// --- Euler angles -----------------------------------------------------------------

struct EulerCase {
    Vec3 in, out;  // out: as ToEuler reports the rotation, each angle in [0, 360)
    friend void PrintTo(const EulerCase& c, std::ostream* os) {
        *os << "(" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")";
    }
};

// X comes back within 90 degrees of level, from 0 to 90 or from 270 up, so 120 about X is reported
// as 60 with Y and Z both turned by 180. At exactly 90 or 270, Y and Z turn about the same axis
// and cannot be told apart; the rows there expect Z to be 0 and Y to carry the turn. The rows from
// 85 to 89.9 check that the angles are still kept separate close to that point.
const EulerCase kEulerCases[] = {
    {{0, 0, 0}, {0, 0, 0}},
    {{30, 45, 60}, {30, 45, 60}},
    {{-30, 0, 0}, {330, 0, 0}},
    {{0, -90, 0}, {0, 270, 0}},
    {{0, 0, 180}, {0, 0, 180}},
    {{10, 200, 350}, {10, 200, 350}},
    {{120, 0, 0}, {60, 180, 180}},
    {{360, 720, -360}, {0, 0, 0}},
    {{45, 90, 45}, {45, 90, 45}},
    {{85, 10, 20}, {85, 10, 20}},
    {{89, 10, 20}, {89, 10, 20}},
    {{89.5f, 10, 20}, {89.5f, 10, 20}},
    {{89.9f, 10, 20}, {89.9f, 10, 20}},
    {{-89.5f, 300, 40}, {270.5f, 300, 40}},
    {{90, 30, 0}, {90, 30, 0}},
    {{270, 0, 0}, {270, 0, 0}},
};

class EulerAngles : public testing::TestWithParam<EulerCase> {};

TEST_P(EulerAngles, RoundTrip) {
    const EulerCase& c = GetParam();
    const Quat q = Quat::Euler(c.in);
    // The squared length must be 1, as a quaternion of any other length does not stand for a pure
    // rotation.
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    const Vec3 back = q.ToEuler();
    // The tolerance is wider since these are degrees taken back out of float products. The
    // comparison does not wrap, so 359.999 where 0 is expected fails.
    ExpectNear(back, c.out, 0.01f);
    ExpectSameRotation(Quat::Euler(back), q);
}

INSTANTIATE_TEST_SUITE_P(Table, EulerAngles, testing::ValuesIn(kEulerCases));

// Euler angles apply Z first, then X, then Y.
TEST(EulerOrder, ZThenXThenY) {
    const Quat q = Quat::Euler({90, 90, 0});
    // +Z: X turns it to -Y, then Y leaves -Y alone.
    ExpectNear(q.Rotate({0, 0, 1}), {0, -1, 0});
    const Quat r = Quat::Euler({0, 90, 90});
    // +X: Z turns it to +Y, then Y leaves it.
    ExpectNear(r.Rotate({1, 0, 0}), {0, 1, 0});
    // The product reads from right to left, so the Z factor at the end is the first to act.
    ExpectSameRotation(Quat::Euler({10, 20, 30}),
                       Quat::AxisAngle({0, 1, 0}, 20) * Quat::AxisAngle({1, 0, 0}, 10) * Quat::AxisAngle({0, 0, 1}, 30));
}

}  // namespace
