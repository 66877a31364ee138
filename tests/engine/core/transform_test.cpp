// Transforms: world position, rotation and scale through nested, rotated and scaled
// parents; setting world values under a parent; Euler angles to rotations and back.
#include <gtest/gtest.h>

#include <cmath>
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

constexpr float kTol = 1e-4f;

void ExpectNear(Vec3 got, Vec3 want, float tol = kTol) {
    EXPECT_NEAR(got.x, want.x, tol) << "x";
    EXPECT_NEAR(got.y, want.y, tol) << "y";
    EXPECT_NEAR(got.z, want.z, tol) << "z";
}

// Two rotations are the same when they turn every axis alike.
void ExpectSameRotation(Quat got, Quat want, float tol = kTol) {
    for (Vec3 axis : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}) ExpectNear(got.Rotate(axis), want.Rotate(axis), tol);
}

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
    ExpectNear(t.TransformPoint({0, 0, 0}), c.position);
}

TEST_P(Transforms, SettingWorldValuesUnderParentsRoundTrips) {
    Chain chain(GetParam().chain);
    engine::Transform& t = chain.last();
    const Vec3 local = t.localPosition;
    for (Vec3 world : {Vec3{3, -1, 7}, Vec3{0, 0, 0}, Vec3{-2.5f, 4, 0.25f}}) {
        t.SetPosition(world);
        ExpectNear(t.position(), world);
    }
    for (Vec3 euler : {Vec3{10, 20, 30}, Vec3{0, 270, 0}, Vec3{45, 0, 135}}) {
        const Quat q = Quat::Euler(euler);
        t.SetRotation(q);
        ExpectSameRotation(t.rotation(), q);
        t.SetEulerAngles(euler);
        ExpectSameRotation(Quat::Euler(t.eulerAngles()), q);
    }
    for (Vec3 p : {Vec3{1, 2, 3}, Vec3{-4, 0.5f, 2}}) ExpectNear(t.InverseTransformPoint(t.TransformPoint(p)), p);
    t.localPosition = local;
}

INSTANTIATE_TEST_SUITE_P(Table, Transforms, testing::ValuesIn(kChainCases),
                         [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

// Moving an object under another parent keeps its local values.
TEST(TransformParent, SetParentKeepsLocalValues) {
    Chain chain(std::vector<Link>{{{1, 2, 3}, {0, 90, 0}, {2, 2, 2}}});
    auto child = GameObject::Create("C");
    child->transform().localPosition = {1, 0, 0};
    child->SetParent(chain.objects[0].Get());
    ExpectNear(child->transform().localPosition, {1, 0, 0});
    ExpectNear(child->transform().position(), {1, 2, 1});
    EXPECT_EQ(child->Path(), "L0/C");
}

// --- Euler angles -----------------------------------------------------------------

struct EulerCase {
    Vec3 in, out;  // out: as ToEuler reports the rotation, each angle in [0, 360)
    friend void PrintTo(const EulerCase& c, std::ostream* os) {
        *os << "(" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")";
    }
};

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
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    const Vec3 back = q.ToEuler();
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
    ExpectSameRotation(Quat::Euler({10, 20, 30}),
                       Quat::AxisAngle({0, 1, 0}, 20) * Quat::AxisAngle({1, 0, 0}, 10) * Quat::AxisAngle({0, 0, 1}, 30));
}

}  // namespace
