// A walker among solid colliders: blocked by a wall, sliding along one hit at an
// angle, climbing a low ledge and not a high one, never passing through a thin
// wall however fast, and not held up by triggers or its own collider.
#include "engine/physics/character_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"

namespace {

using engine::GameObject;
using engine::Vec3;

constexpr float kTol = 1e-3f;

class CharacterControllerTest : public ::testing::Test {
protected:
    engine::Engine eng;
    engine::CharacterController* walker = nullptr;

    // A walker 0.5 to each side and 2 tall, its feet at `at`.
    void Walker(Vec3 at) {
        GameObject* go = GameObject::Create("Walker").Get();
        go->transform().SetPosition(at);
        walker = go->AddComponent<engine::CharacterController>();
    }
    // A solid box of `size` around `center`, turned by `euler`.
    GameObject* Solid(Vec3 center, Vec3 size, Vec3 euler = {}, bool trigger = false) {
        GameObject* go = GameObject::Create("Solid").Get();
        go->transform().SetPosition(center);
        go->transform().SetEulerAngles(euler);
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        return go;
    }
    Vec3 Feet() { return walker->transform().position(); }
    void Step() { eng.Frame(0.02); }  // the solids are seen as of a physics step
};

TEST_F(CharacterControllerTest, AWallStopsItAtItsFace) {
    Walker({0, 0, 0});
    Solid({3, 1, 0}, {1, 4, 6});  // its face at x = 2.5
    Step();
    const Vec3 made = walker->Move({5, 0, 0});
    EXPECT_NEAR(Feet().x, 2.0f, kTol);
    EXPECT_NEAR(Feet().y, 0.0f, kTol);
    EXPECT_NEAR(made.x, 2.0f, kTol);
    walker->Move({-1, 0, 0});  // free to walk away again
    EXPECT_NEAR(Feet().x, 1.0f, kTol);
}

TEST_F(CharacterControllerTest, AWallHitAtAnAngleIsSlidAlong) {
    Walker({0, 0, 0});
    Solid({3, 1, 0}, {1, 4, 40});
    Step();
    walker->Move({4, 0, 3});  // into the wall and along it
    EXPECT_NEAR(Feet().x, 2.0f, kTol);
    EXPECT_NEAR(Feet().z, 3.0f, kTol) << "the part along the wall is kept";

    // A wall turned 45 degrees about Y, ahead of the walker and across its way.
    Walker({0, 0, -10});
    Solid({3, 1, -10}, {1, 4, 20}, {0, 45, 0});
    Step();
    const Vec3 start = Feet();
    walker->Move({3, 0, 0});
    const Vec3 moved = Feet() - start;
    EXPECT_GT(moved.x, 0.2f);
    EXPECT_GT(std::fabs(moved.z), 0.2f) << "turned aside along the face";
    EXPECT_LT(moved.x, 3.0f);
}

struct LedgeCase {
    float height;
    bool climbs;
};

TEST_F(CharacterControllerTest, ItClimbsLedgesUpToItsStepOffset) {
    const LedgeCase cases[] = {{0.1f, true}, {0.25f, true}, {0.45f, false}, {1.0f, false}};
    float z = 0;
    for (const LedgeCase& c : cases) {
        SCOPED_TRACE("ledge " + std::to_string(c.height));
        Walker({0, 0, z});
        Solid({4, c.height / 2, z}, {4, c.height, 2});  // from x = 2 to 6
        Step();
        walker->Move({3, 0, 0});
        if (c.climbs) {
            EXPECT_NEAR(Feet().x, 3.0f, kTol);
            EXPECT_NEAR(Feet().y, c.height, 2 * kTol) << "standing on the ledge";
        } else {
            EXPECT_NEAR(Feet().x, 1.5f, kTol) << "held at the ledge's face";
            EXPECT_NEAR(Feet().y, 0.0f, kTol);
        }
        z += 10;
    }
}

TEST_F(CharacterControllerTest, FollowingTheGroundItStepsDownOffALedgeAndOntoALowerOne) {
    Walker({0, 0, 0});
    walker->followGround = true;
    Solid({4, 0.125f, 0}, {4, 0.25f, 2});   // from x = 2 to 6, 0.25 high
    Solid({7, 0.05f, 0}, {2, 0.1f, 2});     // from x = 6 to 8, 0.1 high
    Step();
    walker->Move({3, 0, 0});
    EXPECT_NEAR(Feet().y, 0.25f, 2 * kTol);
    walker->Move({4, 0, 0});  // off the first, onto the lower one
    EXPECT_NEAR(Feet().x, 7.0f, kTol);
    EXPECT_NEAR(Feet().y, 0.1f, 2 * kTol);
    walker->Move({3, 0, 0});  // off that onto the open ground, and never below it
    EXPECT_NEAR(Feet().y, 0.0f, kTol);
    walker->Move({3, 0, 0});
    EXPECT_NEAR(Feet().y, 0.0f, kTol);
    // Without it, it stays at the height it climbed to.
    walker->followGround = false;
    walker->transform().SetPosition({0, 0, 0});
    walker->Move({10, 0, 0});
    EXPECT_NEAR(Feet().y, 0.25f, 2 * kTol);
}

TEST_F(CharacterControllerTest, AThinWallHoldsAtAnySpeed) {
    Walker({0, 0, 0});
    Solid({10, 1, 0}, {0.02f, 4, 4});
    Step();
    walker->Move({1000, 0, 0});
    EXPECT_LT(Feet().x, 10.0f);
    EXPECT_NEAR(Feet().x, 9.49f, kTol);
}

TEST_F(CharacterControllerTest, TriggersAndItsOwnColliderAreNotInTheWay) {
    Walker({0, 0, 0});
    walker->gameObject().AddComponent<engine::SphereCollider>()->isTrigger = false;  // its own, solid
    Solid({3, 1, 0}, {1, 4, 6}, {}, /*trigger=*/true);
    Step();
    walker->Move({6, 0, 0});
    EXPECT_NEAR(Feet().x, 6.0f, kTol);
}

TEST_F(CharacterControllerTest, ASolidSphereIsWalkedAround) {
    Walker({0, 0, 0.8f});
    GameObject* ball = GameObject::Create("Ball").Get();
    ball->transform().SetPosition({3, 1, 0});
    ball->AddComponent<engine::SphereCollider>()->isTrigger = false;  // radius 0.5
    Step();
    walker->Move({6, 0, 0});
    EXPECT_GT(Feet().x, 3.0f) << "pushed aside round it, not stopped";
    EXPECT_GT(Feet().z, 0.8f);
}

}  // namespace
