// The collider components: their registration (names, fields, defaults, data
// rules) and their shapes in world space under turned and scaled transforms.
#include "engine/physics/collider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/reflection.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/physics.h"
#include "engine/physics/polygon_collider_2d.h"
#include "engine/physics/sphere_collider.h"

namespace {

using engine::GameObject;
using engine::json;
using engine::Vec2;
using engine::Vec3;

// Keeps the order of registration, so comparing the result with a list checks the order of the
// fields as well as their names.
std::vector<std::string> FieldNames(const engine::TypeInfo& t) {
    std::vector<std::string> names;
    for (const auto& f : t.fields) names.push_back(f.name);
    return names;
}

// Works through the registry alone: each type is found by name, created by its factory and read
// through its fields, without an object or a scene.
TEST(ColliderRegistrationTest, TypesFieldsAndDefaults) {
    struct Case {
        const char* type;
        std::vector<std::string> fields;
        // The nested braces become a JSON object because each inner pair starts with a string,
        // while {0, 0, 0} becomes an array. Numbers compare by value, so an integer 1 here equals
        // a float 1. The polygon's row leaves out points, so that default is not compared here.
        json defaults;  // field -> driver value of a new component
        const char* base;
    } cases[] = {
        {"BoxCollider", {"center", "size", "isTrigger"}, {{"center", {0, 0, 0}}, {"size", {1, 1, 1}}, {"isTrigger", true}}, "Collider"},
        {"SphereCollider", {"center", "radius", "isTrigger"}, {{"center", {0, 0, 0}}, {"radius", 0.5}, {"isTrigger", true}}, "Collider"},
        {"BoxCollider2D", {"offset", "size", "isTrigger"}, {{"offset", {0, 0}}, {"size", {1, 1}}, {"isTrigger", true}}, "Collider2D"},
        {"CircleCollider2D", {"offset", "radius", "isTrigger"}, {{"offset", {0, 0}}, {"radius", 0.5}, {"isTrigger", true}}, "Collider2D"},
        {"PolygonCollider2D", {"offset", "points", "isTrigger"}, {{"offset", {0, 0}}, {"isTrigger", true}}, "Collider2D"},
    };
    for (const auto& c : cases) {
        // Adds the type name to failure messages, which would otherwise not tell the rows of the
        // table apart.
        SCOPED_TRACE(c.type);
        const engine::TypeInfo* t = engine::Registry::Get().Find(c.type);
        ASSERT_NE(t, nullptr);
        // Checked before use, since a registered type may have no factory, as the base types below
        // show.
        ASSERT_TRUE(t->factory);
        EXPECT_EQ(FieldNames(*t), c.fields);
        auto made = t->factory();
        for (auto it = c.defaults.begin(); it != c.defaults.end(); ++it)
            EXPECT_EQ(t->Field(it.key())->get(made.get()), it.value()) << it.key();
        const engine::TypeInfo* base = engine::Registry::Get().Find(c.base);
        ASSERT_NE(base, nullptr);
        // The bases are registered so that they can be looked up, but cannot be created from data.
        EXPECT_FALSE(base->factory) << "abstract";
        EXPECT_TRUE(base->isInstance(made.get()));
    }
}

// Loads values through the reflected fields, then reads the C++ members to see that they arrived.
// A value of the wrong kind makes load return false.
TEST(ColliderRegistrationTest, FieldsLoadFromSceneData) {
    const engine::TypeInfo* t = engine::Registry::Get().Find("BoxCollider");
    ASSERT_NE(t, nullptr);
    auto made = t->factory();
    // A default context is enough here, as these fields hold plain values and no references to
    // other objects.
    engine::LoadContext ctx;
    std::string err;
    ASSERT_TRUE(t->Field("size")->load(made.get(), json::array({2, 3, 4}), ctx, err));
    ASSERT_TRUE(t->Field("center")->load(made.get(), json::array({1, 0, 0}), ctx, err));
    ASSERT_TRUE(t->Field("isTrigger")->load(made.get(), false, ctx, err));
    // The static cast is valid because the factory of BoxCollider made this component.
    const auto* box = static_cast<engine::BoxCollider*>(made.get());
    EXPECT_EQ(box->size, (Vec3{2, 3, 4}));
    EXPECT_EQ(box->center, (Vec3{1, 0, 0}));
    EXPECT_FALSE(box->isTrigger);
    EXPECT_FALSE(t->Field("size")->load(made.get(), "big", ctx, err));

    const engine::TypeInfo* poly = engine::Registry::Get().Find("PolygonCollider2D");
    auto p = poly->factory();
    // Points are given as an array of two-number arrays, and their order is kept.
    ASSERT_TRUE(poly->Field("points")->load(p.get(), json::parse("[[0,0],[2,0],[0,2]]"), ctx, err));
    EXPECT_EQ(static_cast<engine::PolygonCollider2D*>(p.get())->points, (std::vector<Vec2>{{0, 0}, {2, 0}, {0, 2}}));
}

// Runs the registered checks directly on a component, without loading. In "a dent" the boundary
// turns left at (2, 0), with cross product 1, and right at (1, 0.5), with cross product -2, so it
// is not convex. Points in a line have cross product 0 and enclose no area.
TEST(ColliderRegistrationTest, PolygonPointsRule) {
    const engine::TypeInfo* t = engine::Registry::Get().Find("PolygonCollider2D");
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(t->checks.empty());
    struct Case {
        const char* name;
        std::vector<Vec2> points;
        bool fault;
    } cases[] = {
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, false},
        {"the default square", engine::PolygonCollider2D{}.points, false},
        {"two points", {{0, 0}, {1, 0}}, true},
        {"a dent", {{0, 0}, {2, 0}, {1, 0.5f}, {2, 2}, {0, 2}}, true},
        {"all in a line", {{0, 0}, {1, 1}, {2, 2}}, true},
        {"empty", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh component per case, so no points carry over from the previous one.
        engine::PolygonCollider2D p;
        p.points = c.points;
        std::vector<std::string> faults;
        for (const auto& check : t->checks) check(p, faults);
        if (c.fault) {
            // The whole list is compared: a bad polygon gives this one message, even when it has
            // no points at all.
            EXPECT_EQ(faults, std::vector<std::string>{"points must form a convex polygon of at least 3 points"});
        } else {
            EXPECT_TRUE(faults.empty());
        }
    }
}

// --- World shapes -------------------------------------------------------------------

class ColliderShapeTest : public ::testing::Test {
protected:
    // A new engine for each test, as the fixture is built anew every time.
    engine::Engine eng;
    // Create returns a handle; the tests use the plain pointer behind it and do not delete it.
    GameObject* Make(const std::string& name, GameObject* parent = nullptr) {
        return GameObject::Create(name, parent).Get();
    }
};

// The tolerance absorbs float rounding, for example from a 90 degree turn, whose cosine does not
// come out as exactly zero.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// Compares point by point, so the starting corner and the winding must match too, not just the
// outline.
void ExpectNear(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    // Stops before the loop could index past the shorter list. A fatal assertion in a helper
    // leaves the helper, not the calling test.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, 1e-5f) << "point " << i;
        EXPECT_NEAR(a[i].y, b[i].y, 1e-5f) << "point " << i;
    }
}

// A base type finds a derived component whether it is given as a template argument, a type object
// or a name. The Collider2D lookup has to pass over the sphere added first, so the 3D and the
// plane colliders are separate families.
TEST_F(ColliderShapeTest, BaseTypesFindEveryCollider) {
    GameObject* a = Make("A");
    auto* sphere = a->AddComponent<engine::SphereCollider>();
    auto* poly = a->AddComponent<engine::PolygonCollider2D>();
    EXPECT_EQ(a->GetComponent<engine::Collider>(), sphere);
    EXPECT_EQ(a->GetComponent<engine::Collider2D>(), poly);
    EXPECT_EQ(a->GetComponent(engine::Collider::StaticType()), sphere);
    EXPECT_EQ(a->GetComponent("Collider2D"), poly);
}

// Tracing the center (0.5, 0, 0): the object's scale leaves x alone, the turn about z makes it (0,
// 0.5, 0), the position gives (1, 2.5, 3), and the parent's doubled x gives (2, 2.5, 3).
TEST_F(ColliderShapeTest, BoxTakesPositionRotationAndLossyScale) {
    GameObject* parent = Make("Parent");
    parent->transform().localScale = {2, 1, 1};
    GameObject* a = Make("A", parent);
    a->transform().localPosition = {1, 2, 3};
    a->transform().SetLocalEulerAngles({0, 0, 90});
    a->transform().localScale = {1, 3, 1};
    auto* box = a->AddComponent<engine::BoxCollider>();
    box->center = {0.5f, 0, 0};
    box->size = {1, 1, -2};  // a negative size is a size

    const auto shape = std::get<engine::OrientedBox>(box->WorldShape());
    ExpectNear(shape.center, a->transform().TransformPoint(box->center));
    ExpectNear(shape.center, {2, 2.5f, 3});
    // The scale is read from the transform instead of being written as numbers, because a turned
    // child under an unevenly scaled parent has no exact scale per axis.
    const Vec3 s = a->transform().lossyScale();
    // Half of each size times the absolute scale. For z the size -2 counts as 2, so its half is 1
    // and the factor drops out.
    ExpectNear(shape.halfExtents, {std::fabs(s.x) * 0.5f, std::fabs(s.y) * 0.5f, std::fabs(s.z)});
    // The turn of 90 degrees about z takes the box's x axis to the world's y axis.
    ExpectNear(shape.rotation.Rotate({1, 0, 0}), {0, 1, 0});
}

// The center's y is 0.25 * -4 + 1 = 0, so the sign of the scale counts for the position. The
// radius uses the largest absolute scale: the default 0.5 * 4 = 2.
TEST_F(ColliderShapeTest, SphereRadiusTakesTheLargestScale) {
    GameObject* a = Make("A");
    a->transform().localPosition = {1, 1, 1};
    a->transform().localScale = {1, -4, 2};
    auto* sphere = a->AddComponent<engine::SphereCollider>();
    sphere->center = {0, 0.25f, 0};
    const auto shape = std::get<engine::Sphere>(sphere->WorldShape());
    ExpectNear(shape.center, {1, 0, 1});
    EXPECT_FLOAT_EQ(shape.radius, 2);
}

// The parent's turn takes (x, y) to (-y, x), so the child's local (1, 0) becomes (0, 1) and it
// stands at (1, 2) in the world.
TEST_F(ColliderShapeTest, PlaneShapesUseXYPositionTurnAboutZAndXYScale) {
    GameObject* parent = Make("Parent");
    parent->transform().localPosition = {1, 1, 7};  // z plays no part
    parent->transform().SetLocalEulerAngles({0, 0, 90});
    GameObject* a = Make("A", parent);
    a->transform().localPosition = {1, 0, 0};  // one unit along the parent's x: up in the world

    auto* box = a->AddComponent<engine::BoxCollider2D>();
    box->offset = {0.5f, 0};
    // The corners start at the box's own lower left and run counterclockwise. That corner is (0,
    // -0.5) with the offset, turns to (0.5, 0) and lands at (1.5, 2).
    ExpectNear(std::get<engine::ConvexPolygon>(box->WorldShape()).points,
               {{1.5f, 2}, {1.5f, 3}, {0.5f, 3}, {0.5f, 2}});

    auto* poly = a->AddComponent<engine::PolygonCollider2D>();
    poly->points = {{0, 0}, {2, 0}, {0, 1}};
    // The point (2, 0) turns to (0, 2) and lands at (1, 4); (0, 1) turns to (-1, 0) and lands at
    // (0, 2).
    ExpectNear(std::get<engine::ConvexPolygon>(poly->WorldShape()).points, {{1, 2}, {1, 4}, {0, 2}});

    // Set after the box and polygon were checked, since their expected points assume a scale of 1.
    a->transform().localScale = {1, -3, 1};
    auto* circle = a->AddComponent<engine::CircleCollider2D>();
    circle->offset = {0, 1};  // scaled by -3, then turned: 3 units along the world's +x
    const auto c = std::get<engine::Circle>(circle->WorldShape());
    EXPECT_NEAR(c.center.x, 4, 1e-5f);
    EXPECT_NEAR(c.center.y, 2, 1e-5f);
    // The default radius 0.5 times the larger absolute scale of x and y, 3.
    EXPECT_FLOAT_EQ(c.radius, 1.5f);
}

// Setting points from code skips the data check, so the shape itself has to cope with too few
// points: WorldShape returns a polygon without any.
TEST_F(ColliderShapeTest, BrokenPolygonOverlapsNothing) {
    GameObject* a = Make("A");
    auto* poly = a->AddComponent<engine::PolygonCollider2D>();
    poly->points = {{0, 0}, {1, 0}};
    const auto shape = std::get<engine::ConvexPolygon>(poly->WorldShape());
    EXPECT_TRUE(shape.points.empty());
    GameObject* b = Make("B");
    // Both objects are at the origin, so this circle would cover the two points if they were used
    // at all.
    b->AddComponent<engine::CircleCollider2D>()->radius = 10;
    // Runs one frame with the broken polygon present before asking for the overlap.
    eng.Frame(0.02);
    EXPECT_FALSE(eng.physics().Overlapping(*poly, *b->GetComponent<engine::Collider2D>()));
}

}  // namespace
