// Rays against the solid colliders: the nearest one entered is met, triggers, the
// ignored object and what the ray starts inside are not; long rays find what lies
// far along them, and the nearest even when a larger one reaches nearer by its
// bounds; a ray of no direction or length meets nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"

namespace {

using engine::GameObject;
using engine::Vec3;

class RaycastTest : public ::testing::Test {
protected:
    engine::Engine eng;

    GameObject* Box(const char* name, Vec3 center, Vec3 size, bool trigger = false, float yaw = 0) {
        GameObject* go = GameObject::Create(name).Get();
        go->transform().SetPosition(center);
        go->transform().SetEulerAngles({0, yaw, 0});
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        return go;
    }
    GameObject* Ball(const char* name, Vec3 center, float radius) {
        GameObject* go = GameObject::Create(name).Get();
        go->transform().SetPosition(center);
        auto* s = go->AddComponent<engine::SphereCollider>();
        s->radius = radius;
        s->isTrigger = false;
        return go;
    }
    // The name of what the ray meets first, and its distance; "" for nothing.
    std::string Cast(Vec3 origin, Vec3 dir, float max, float* distance = nullptr, const GameObject* ignore = nullptr) {
        engine::RaycastHit hit;
        if (!eng.physics().Raycast(origin, dir, max, hit, ignore)) return "";
        if (distance) *distance = hit.distance;
        EXPECT_NEAR(Length(hit.point - (origin + dir * (hit.distance / Length(dir)))), 0, 1e-4);
        return hit.collider->gameObject().name();
    }
    void Step() { eng.Frame(0.02); }
};

TEST_F(RaycastTest, TheNearestSolidEnteredIsMet) {
    Box("Near", {0, 0, 5}, {2, 2, 2});
    Box("Far", {0, 0, 9}, {2, 2, 2});
    Ball("Ball", {3, 0, 0}, 1);
    Box("Turned", {0, 0, -6}, {2, 2, 2}, false, 45);  // a corner towards the ray at z = -6 + sqrt(2)
    Step();
    float d = 0;
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, 20, &d), "Near");
    EXPECT_NEAR(d, 4, 1e-4);
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 10}, 20, &d), "Near");  // the direction need not be a unit one
    EXPECT_NEAR(d, 4, 1e-4);
    EXPECT_EQ(Cast({0, 0, 0}, {1, 0, 0}, 20, &d), "Ball");
    EXPECT_NEAR(d, 2, 1e-4);
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, -1}, 20, &d), "Turned");
    EXPECT_NEAR(d, 6 - std::sqrt(2.0f), 1e-3);
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, 3.9f), "");  // short of it
    EXPECT_EQ(Cast({0, 0, 0}, {0, 1, 0}, 20), "");    // nothing that way
}

TEST_F(RaycastTest, TriggersTheIgnoredObjectAndWhatItStartsInAreLeftOut) {
    Box("Zone", {0, 0, 3}, {2, 2, 2}, true);
    GameObject* self = Box("Self", {0, 0, 5}, {2, 2, 2});
    Box("Around", {0, 0, 0}, {1, 1, 1});
    Box("Wall", {0, 0, 8}, {2, 2, 2});
    Step();
    float d = 0;
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, 20, &d, self), "Wall");
    EXPECT_NEAR(d, 7, 1e-4);
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, 20, &d), "Self");
}

TEST_F(RaycastTest, LongRaysFindTheNearestFarAlong) {
    Box("Far", {0, 0, 40}, {2, 2, 2});
    Box("Slab", {5, 0, 30}, {30, 2, 0.5f});
    // A long slanted bar whose bounds reach back to the ray's start but which
    // crosses the ray's line only near z = 25, and a small box entered at z = 20
    // that lies in a later stretch of the ray alone.
    Box("Lean", {5, 0, 13.25f}, {0.2f, 2, 28}, false, 156.94f);
    Box("Small", {0, 0, 20.5f}, {1, 1, 1});
    Step();
    float d = 0;
    EXPECT_EQ(Cast({0, 0, 1.5f}, {0, 0, 1}, 100, &d), "Small");
    EXPECT_NEAR(d, 18.5f, 1e-3);
    EXPECT_EQ(Cast({0, 0, 21.5f}, {0, 0, 1}, 100, &d), "Lean");
    EXPECT_NEAR(d, 25 - 21.5f, 0.3);  // its face, slanted to the ray, a little before its middle line
    EXPECT_EQ(Cast({-3, 0, 21.5f}, {0, 0, 1}, 100, &d), "Slab");
    EXPECT_NEAR(d, 30 - 0.25f - 21.5f, 1e-3);
}

TEST_F(RaycastTest, ARayOfNoDirectionOrLengthMeetsNothing) {
    Box("Wall", {0, 0, 5}, {2, 2, 2});
    Step();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 0}, 20), "");
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, -1), "");
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, nan), "");
    EXPECT_EQ(Cast({0, 0, 0}, {nan, 0, 1}, 20), "");
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, std::numeric_limits<float>::infinity()), "");
}

}  // namespace
