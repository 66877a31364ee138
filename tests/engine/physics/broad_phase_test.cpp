// The trigger world's broad phase against testing every pair: over many steps of a
// crowd of colliders of every kind and size that move, turn, grow, switch trigger,
// come and go, the pairs it reports are exactly those whose bounds and shapes
// overlap, as the exact tests alone say.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/physics.h"
#include "engine/physics/polygon_collider_2d.h"
#include "engine/physics/sphere_collider.h"

namespace {

using engine::Collider;
using engine::Collider2D;
using engine::Component;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// Each random choice draws from the one seeded generator, so the crowd depends on the order of the
// draws: a draw added anywhere changes everything that comes after it.
class BroadPhaseTest : public ::testing::Test {
protected:
    engine::Engine eng;
    std::mt19937 rng{11};
    // Nothing is ever removed from here, so an object's index stays put and the "O" + size names
    // given in Spawn stay unique.
    std::vector<engine::Ref<GameObject>> objects;  // destroyed ones stay readable

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    // The distribution includes both ends, hence n - 1. n must be at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // Mostly about a unit across, a few tiny or very large; a few far off.
    float Size() {
        // One size in twenty is 20 to 60 and one in twenty is 0.01 to 0.1; the other eighteen are
        // 0.3 to 2.
        const int kind = Pick(20);
        return kind == 0 ? Uniform(20, 60) : kind == 1 ? Uniform(0.01f, 0.1f) : Uniform(0.3f, 2);
    }
    Vec3 Place() {
        // One place in forty lies up to 3e7 out along x. Beyond 2^24 neighbouring floats are 2
        // apart, so unit-sized shapes there have coarsely rounded bounds.
        if (Pick(40) == 0) return {Uniform(-1, 1) * 3e7f, Uniform(-5, 5), 0};
        return {Uniform(-15, 15), Uniform(-3, 3), Uniform(-15, 15)};
    }

    void AddCollider(GameObject* go) {
        Component* c = nullptr;
        switch (Pick(5)) {
            case 0: c = go->AddComponent<engine::BoxCollider>(); break;
            case 1: c = go->AddComponent<engine::SphereCollider>(); break;
            case 2: c = go->AddComponent<engine::BoxCollider2D>(); break;
            case 3: c = go->AddComponent<engine::CircleCollider2D>(); break;
            default: c = go->AddComponent<engine::PolygonCollider2D>(); break;
        }
        Reshape(c);
        // Three in four become triggers. The rest stay solid, so pairs of two solids, which must
        // not be reported, occur too.
        if (auto* c3 = dynamic_cast<Collider*>(c)) c3->isTrigger = Pick(4) != 0;
        if (auto* c2 = dynamic_cast<Collider2D*>(c)) c2->isTrigger = Pick(4) != 0;
    }

    // New shaping fields for a collider, its transform left alone.
    void Reshape(Component* c) {
        const float s = Size();
        // The comma joins both assignments into the one statement the if governs; a semicolon
        // there would leave the second outside it.
        if (auto* b = dynamic_cast<engine::BoxCollider*>(c)) b->size = {s, Size(), s}, b->center = {0, Uniform(-1, 1), 0};
        if (auto* p = dynamic_cast<engine::SphereCollider*>(c)) p->radius = s / 2;
        if (auto* b = dynamic_cast<engine::BoxCollider2D*>(c)) b->size = {s, Size()}, b->offset = {Uniform(-1, 1), 0};
        if (auto* r = dynamic_cast<engine::CircleCollider2D*>(c)) r->radius = s / 2;
        // A right triangle with its corner at the object's origin, so its bounds lie to one side
        // of the origin instead of around it.
        if (auto* q = dynamic_cast<engine::PolygonCollider2D*>(c)) q->points = {{0, 0}, {s, 0}, {0, s}};
    }

    void Spawn() {
        // Some objects sit under a turned, scaled parent, some carry two colliders.
        GameObject* parent = objects.empty() || Pick(4) != 0 ? nullptr : Any();
        if (parent && parent->IsDestroyed()) parent = nullptr;
        auto go = GameObject::Create("O" + std::to_string(objects.size()), parent);
        go->transform().SetPosition(Place());
        // The bool multiplies the angle to zero in two cases of three, so about a third of the
        // objects are tipped about X as well as turned about Z.
        go->transform().SetEulerAngles({Uniform(0, 360) * (Pick(3) == 0), 0, Uniform(0, 360)});
        AddCollider(go.Get());
        if (Pick(6) == 0) AddCollider(go.Get());
        objects.push_back(go);
    }

    GameObject* Any() { return objects[static_cast<size_t>(Pick(static_cast<int>(objects.size())))].Get(); }

    void Edit(GameObject* go) {
        // Destroyed objects remain in the list and can be picked, so a step may make fewer edits
        // than it asks for.
        if (go->IsDestroyed()) return;
        // Moving has three chances in nine and the other edits one each; default is reached only
        // by 8. Cases 5 to 7 touch the first component alone, so a second collider keeps its own
        // fields.
        switch (Pick(9)) {
            case 0: case 1: case 2: go->transform().SetPosition(go->transform().position() + Vec3{Uniform(-2, 2), 0, Uniform(-2, 2)}); break;
            case 3: go->transform().Rotate({0, Uniform(0, 90), Uniform(0, 90)}); break;
            case 4: go->transform().localScale = {Uniform(0.5f, 2), Uniform(0.5f, 2), 1}; break;
            case 5: Reshape(go->components().front().get()); break;
            case 6: {
                Component* c = go->components().front().get();
                if (auto* c3 = dynamic_cast<Collider*>(c)) c3->isTrigger = !c3->isTrigger;
                if (auto* c2 = dynamic_cast<Collider2D*>(c)) c2->isTrigger = !c2->isTrigger;
                break;
            }
            case 7: go->components().front()->SetEnabled(!go->components().front()->enabled()); break;
            default: go->SetActive(!go->activeSelf()); break;
        }
    }

    template <class C>
    std::vector<C*> Live() const {
        std::vector<C*> out;
        for (const auto& go : objects)
            if (go)
                for (const auto& c : go->components())
                    if (auto* x = dynamic_cast<C*>(c.get()); x && x->isActiveAndEnabled()) out.push_back(x);
        return out;
    }

    // Every pair of one dimension, tested one by one, against the world's answer.
    template <class C>
    int ExpectPairsAsTestedOneByOne() {
        const auto live = Live<C>();
        int overlapping = 0;
        for (size_t i = 0; i < live.size(); ++i)
            for (size_t j = i + 1; j < live.size(); ++j) {
                const C& a = *live[i];
                const C& b = *live[j];
                const auto sa = a.WorldShape(), sb = b.WorldShape();
                // Two colliders of one object never count, nor do two solids. Such pairs are still
                // asked about below, so a pair wrongly reported fails as surely as one missed.
                const bool expected = &a.gameObject() != &b.gameObject() && (a.isTrigger || b.isTrigger) &&
                                      engine::Overlaps(engine::BoundsOf(sa), engine::BoundsOf(sb)) &&
                                      engine::Overlaps(sa, sb);
                overlapping += expected;
                EXPECT_EQ(eng.physics().Overlapping(a, b), expected) << a.gameObject().Path() << " and " << b.gameObject().Path();
            }
        return overlapping;
    }
};

TEST_F(BroadPhaseTest, PairsAreThoseOfTestingEveryPair) {
    for (int i = 0; i < 150; ++i) Spawn();
    int pairs = 0;
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        for (int k = 0; k < 25; ++k) Edit(Any());
        // Runs at steps 0, 5, ... 35: eight times 40 on top of the first 150 makes 470 objects by
        // the end.
        if (step % 5 == 0)
            for (int k = 0; k < 40; ++k) Spawn();  // the crowd grows past the grid's size
        if (step % 7 == 3) engine::Destroy(Any());
        // Edits, spawns and destruction all come before the frame and nothing changes after it, so
        // the shapes read in the comparison belong to the state the step worked on.
        eng.Frame(0.02);
        pairs += ExpectPairsAsTestedOneByOne<Collider>();
        pairs += ExpectPairsAsTestedOneByOne<Collider2D>();
        // Stops at the first bad step, since one mistake could otherwise be repeated for thousands
        // of pairs in each later step.
        if (HasFailure()) return;
    }
    // Without overlaps every expectation would be false, and a world that reports nothing would
    // pass.
    EXPECT_GT(pairs, 400) << "the crowd should overlap often";
}

}  // namespace
