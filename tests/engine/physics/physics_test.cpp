// The trigger world through a running engine: enter, stay and exit at physics
// steps, the pairing rules, the delivery order, and callbacks that change the world.
#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/polygon_collider_2d.h"
#include "engine/physics/sphere_collider.h"
#include "engine/time/time.h"
#include "tests/engine/physics/physics_probe.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using physics_test::PhysicsTestProbe;
using Notes = std::vector<std::string>;

// Every test gets a fresh fixture, so its engine and its journal start empty. Probes made through
// Probe() hold a pointer to the journal, which lets a test check the order of notifications across
// several objects, while each probe's own notes show only what that one component heard.
class PhysicsTriggerTest : public ::testing::Test {
protected:
    engine::Engine eng;
    Notes journal;  // every probe's notes, in delivery order

    // The position is a world position, set after the object has its parent: in PairingRules the
    // child is given the same {400, 0, 0} as its parent and must overlap it. The result is a raw
    // pointer, so a test that reads an object after destroying it has to hold a Ref of its own.
    GameObject* Make(const std::string& name, Vec3 at = {}, GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent).Get();
        go->transform().SetPosition(at);
        return go;
    }
    // May be called several times on one object. Each call adds one more listener, and the
    // delivery tests expect these to hear in the order they were added.
    PhysicsTestProbe* Probe(GameObject* go) {
        auto* p = go->AddComponent<PhysicsTestProbe>();
        p->journal = &journal;
        return p;
    }
    // Runs frames of one physics step each.
    void Steps(int n = 1) {
        // At time scale 1 a frame of 0.02 is exactly one physics step. StepsFollowScaledTime
        // changes the scale, so it calls Frame itself with chosen lengths.
        for (int i = 0; i < n; ++i) eng.Frame(0.02);
    }
    engine::Physics& physics() { return eng.physics(); }
};

// --- Enter, stay, exit ------------------------------------------------------------

struct PairingCase {
    const char* name;
    // Each function adds one collider and returns it as a plain Component, the common base that
    // lets one table hold 3D and 2D colliders and lets the test compare the result with the
    // probe's last argument.
    std::function<engine::Component*(GameObject*)> addA, addB;
    const char* suffix;  // "" for 3D notifications, "2D" for 2D ones
};

engine::Component* AddBox(GameObject* go) { return go->AddComponent<engine::BoxCollider>(); }
// A collider is a trigger unless told otherwise, as the box against box row relies on, so a solid
// one has to clear the flag. One trigger in the pair is enough for both sides to be notified.
engine::Component* AddSolidSphere(GameObject* go) {
    auto* s = go->AddComponent<engine::SphereCollider>();
    s->isTrigger = false;
    return s;
}
engine::Component* AddSphere(GameObject* go) { return go->AddComponent<engine::SphereCollider>(); }
engine::Component* AddBoxCollider2D(GameObject* go) { return go->AddComponent<engine::BoxCollider2D>(); }
engine::Component* AddSolidCircle(GameObject* go) {
    auto* c = go->AddComponent<engine::CircleCollider2D>();
    c->isTrigger = false;
    return c;
}
engine::Component* AddPolygon(GameObject* go) { return go->AddComponent<engine::PolygonCollider2D>(); }

TEST_F(PhysicsTriggerTest, EnterStayExitForEveryKindOfPair) {
    // Each shape reaches 0.5 from its centre along x: 0.9 apart overlaps, 1.2 does not.
    const PairingCase cases[] = {
        {"box trigger, solid sphere", AddBox, AddSolidSphere, ""},
        {"sphere, sphere", AddSphere, AddSphere, ""},
        {"box, box", AddBox, AddBox, ""},
        {"2D box trigger, solid circle", AddBoxCollider2D, AddSolidCircle, "2D"},
        {"polygon, 2D box", AddPolygon, AddBoxCollider2D, "2D"},
        {"polygon, polygon", AddPolygon, AddPolygon, "2D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* a = Make("A");
        GameObject* b = Make("B", {5, 0, 0});
        engine::Component* colliderA = c.addA(a);
        engine::Component* colliderB = c.addB(b);
        auto* pa = Probe(a);
        auto* pb = Probe(b);
        const std::string s = c.suffix;

        // A step while the shapes are 5 apart. It must leave no notes, so that the Enter below can
        // only come from the move.
        Steps();
        EXPECT_TRUE(pa->notes.empty());
        b->transform().SetPosition({0.9f, 0, 0});
        // Three overlapping steps give Enter, Stay, Stay: the step that reports the Enter does not
        // report a Stay as well.
        Steps(3);
        b->transform().SetPosition({1.2f, 0, 0});
        // Two steps apart but a single Exit: the second one has to stay silent, because the pair
        // is already gone.
        Steps(2);
        EXPECT_EQ(pa->notes, (Notes{"Enter" + s + " B", "Stay" + s + " B", "Stay" + s + " B", "Exit" + s + " B"}));
        EXPECT_EQ(pb->notes, (Notes{"Enter" + s + " A", "Stay" + s + " A", "Stay" + s + " A", "Exit" + s + " A"}));
        // The argument is the other object's collider.
        if (s.empty()) {
            EXPECT_EQ(pa->lastOther, colliderB);
            EXPECT_EQ(pb->lastOther, colliderA);
        } else {
            EXPECT_EQ(pa->lastOther2D, colliderB);
            EXPECT_EQ(pb->lastOther2D, colliderA);
        }
        // The cases share one engine. Left active, the old A at the origin would overlap the next
        // case's A there when both are 3D or both 2D, and would break its check for empty notes.
        a->SetActive(false);
        b->SetActive(false);
    }
}

// Each rule has its own group of objects, and the groups stand 100 apart so that none can meet
// another. A single step then checks all four rules at once.
TEST_F(PhysicsTriggerTest, PairingRules) {
    // Neither a trigger: nothing.
    GameObject* solidA = Make("SolidA", {100, 0, 0});
    // Only 0.5 apart, where two boxes of reach 0.5 clearly overlap. The silence therefore has to
    // come from the missing trigger and not from the distance.
    GameObject* solidB = Make("SolidB", {100.5f, 0, 0});
    solidA->AddComponent<engine::BoxCollider>()->isTrigger = false;
    solidB->AddComponent<engine::BoxCollider>()->isTrigger = false;
    auto* pSolid = Probe(solidA);

    // Two colliders on one object: nothing.
    GameObject* both = Make("Both", {200, 0, 0});
    both->AddComponent<engine::BoxCollider>();
    both->AddComponent<engine::SphereCollider>();
    auto* pBoth = Probe(both);

    // A 3D and a 2D collider in one place: nothing.
    GameObject* flat = Make("Flat", {300, 0, 0});
    GameObject* deep = Make("Deep", {300, 0, 0});
    flat->AddComponent<engine::BoxCollider2D>();
    deep->AddComponent<engine::BoxCollider>();
    auto* pFlat = Probe(flat);
    auto* pDeep = Probe(deep);

    // A parent and its child are different objects: they pair.
    GameObject* parent = Make("Parent", {400, 0, 0});
    GameObject* child = Make("Child", {400, 0, 0}, parent);
    parent->AddComponent<engine::SphereCollider>();
    child->AddComponent<engine::SphereCollider>();
    auto* pParent = Probe(parent);

    Steps();
    EXPECT_TRUE(pSolid->notes.empty());
    EXPECT_TRUE(pBoth->notes.empty());
    EXPECT_TRUE(pFlat->notes.empty());
    EXPECT_TRUE(pDeep->notes.empty());
    // Exactly one Enter, naming the child: being related by parenting neither hides the pair nor
    // reports it twice.
    EXPECT_EQ(pParent->notes, Notes{"Enter Child"});
}

TEST_F(PhysicsTriggerTest, TurnedAndScaledObjectsOverlapByTheirWorldShape) {
    // A cube turned 45 degrees reaches 0.707 from its centre: 1.15 apart they overlap
    // only while it is turned.
    GameObject* a = Make("A");
    GameObject* b = Make("B", {1.15f, 0, 0});
    a->AddComponent<engine::BoxCollider>();
    b->AddComponent<engine::BoxCollider>();
    auto* pa = Probe(a);
    Steps();
    EXPECT_TRUE(pa->notes.empty());
    // The reaches now add up to 0.5 + 0.707 = 1.207, more than the 1.15 between the centres.
    // Unturned they add up to only 1.0.
    b->transform().SetEulerAngles({0, 0, 45});
    Steps();
    EXPECT_EQ(pa->notes, Notes{"Enter B"});
    b->transform().SetEulerAngles({0, 0, 0});
    // This step is needed to see the pair apart. Without it the box would go from turned to
    // stretched between two steps, overlapping at both, and the pair would report Stay instead of
    // Exit and Enter.
    Steps();
    b->transform().localScale = {1.4f, 1, 1};  // now reaches 0.7 from its centre, past A's face
    Steps();
    EXPECT_EQ(pa->notes, (Notes{"Enter B", "Exit B", "Enter B"}));
}

// --- Delivery order ---------------------------------------------------------------

TEST_F(PhysicsTriggerTest, ExitsThenEntersThenStaysInRegistrationOrder) {
    // A touches both B and C, which are 1.8 apart and so never pair with each other. D waits out
    // of reach for the second half of the test.
    GameObject* a = Make("A");
    GameObject* b = Make("B", {0.9f, 0, 0});
    GameObject* c = Make("C", {-0.9f, 0, 0});
    GameObject* d = Make("D", {5, 0, 0});
    // The colliders are added in the order A, B, C, D. That is the registration order which the
    // expected journals below depend on.
    for (GameObject* go : {a, b, c, d}) {
        go->AddComponent<engine::BoxCollider>();
        Probe(go);
    }
    Steps();
    // Both sides of one pair hear before the next pair starts, and the side registered first hears
    // first. A-B comes before A-C because B was added before C.
    EXPECT_EQ(journal, (Notes{"A: Enter B", "B: Enter A", "A: Enter C", "C: Enter A"}));

    journal.clear();
    b->transform().SetPosition({5.5f, 0, 0});  // leaves A, reaches D
    Steps();
    // One step holds all three kinds. A-C registered before B-D, yet its Stay comes last, so the
    // kind of notification decides first and registration order only sorts within a kind.
    EXPECT_EQ(journal, (Notes{"A: Exit B", "B: Exit A", "B: Enter D", "D: Enter B", "A: Stay C", "C: Stay A"}));
}

TEST_F(PhysicsTriggerTest, EveryComponentOfBothObjectsHears) {
    GameObject* a = Make("A");
    GameObject* b = Make("B", {0.5f, 0, 0});
    a->AddComponent<engine::BoxCollider>();
    auto* first = Probe(a);
    auto* second = Probe(a);
    auto* disabled = Probe(a);
    disabled->SetEnabled(false);  // trigger notifications reach disabled components too
    b->AddComponent<engine::SphereCollider>();
    auto* pb = Probe(b);
    Steps();
    EXPECT_EQ(first->notes, Notes{"Enter B"});
    EXPECT_EQ(second->notes, Notes{"Enter B"});
    EXPECT_EQ(disabled->notes, Notes{"Enter B"});
    EXPECT_EQ(pb->notes, Notes{"Enter A"});
    // The three probes on A all write with the prefix "A", hence three equal lines. They come
    // together, before B's, so one object's components are finished before the other object is
    // told.
    EXPECT_EQ(journal, (Notes{"A: Enter B", "A: Enter B", "A: Enter B", "B: Enter A"}));
}

// --- Time ---------------------------------------------------------------------------

TEST_F(PhysicsTriggerTest, StepsFollowScaledTime) {
    GameObject* a = Make("A");
    GameObject* b = Make("B", {0.5f, 0, 0});
    a->AddComponent<engine::BoxCollider>();
    b->AddComponent<engine::BoxCollider>();
    auto* pa = Probe(a);

    // Ten frames of 0.02 would be ten steps at scale 1. At scale 0 no scaled time builds up
    // either: otherwise the single 0.01 frame after the reset would already run a step.
    engine::Time::SetTimeScale(0);
    for (int i = 0; i < 10; ++i) eng.Frame(0.02);
    EXPECT_TRUE(pa->notes.empty()) << "no physics step runs while the time scale is 0";

    engine::Time::SetTimeScale(1);
    eng.Frame(0.01);
    EXPECT_TRUE(pa->notes.empty()) << "half a step of time runs no step";
    // The two halves add up to 0.01 + 0.01 = 0.02, so time left over from one frame must carry
    // into the next.
    eng.Frame(0.01);
    EXPECT_EQ(pa->notes, Notes{"Enter B"});

    pa->notes.clear();
    // 0.1 / 0.02 = 5 steps, and each delivers its own Stay; they are not merged into one for the
    // frame.
    eng.Frame(0.1);  // five steps in one frame
    EXPECT_EQ(pa->notes, Notes(5, "Stay B"));

    pa->notes.clear();
    engine::Time::SetTimeScale(0.5f);
    // Four frames of 0.02 at half speed are 0.04 of scaled time, which makes two steps.
    for (int i = 0; i < 4; ++i) eng.Frame(0.02);
    EXPECT_EQ(pa->notes, Notes(2, "Stay B"));
}

// --- Leaving the world --------------------------------------------------------------

struct SilenceCase {
    const char* name;
    // Both functions get B, its parent and B's collider, though each case uses only one of them.
    // This lets a single loop switch B out of the world at three different levels.
    std::function<void(GameObject* b, GameObject* holder, engine::Component* collider)> off, on;
    bool stepBetween;  // a physics step runs while B is out
};

TEST_F(PhysicsTriggerTest, APairThatGoesQuietIsDroppedWithoutExitAndEntersAgain) {
    // In the last two cases no step runs while B is out, so the shapes overlap at the steps before
    // and after. The expected second Enter, where comparing the two steps alone would give a Stay,
    // shows that switching off itself ends the pair.
    const SilenceCase cases[] = {
        {"object deactivated", [](GameObject* b, GameObject*, engine::Component*) { b->SetActive(false); },
         [](GameObject* b, GameObject*, engine::Component*) { b->SetActive(true); }, true},
        {"collider disabled", [](GameObject*, GameObject*, engine::Component* c) { c->SetEnabled(false); },
         [](GameObject*, GameObject*, engine::Component* c) { c->SetEnabled(true); }, true},
        {"parent deactivated", [](GameObject*, GameObject* h, engine::Component*) { h->SetActive(false); },
         [](GameObject*, GameObject* h, engine::Component*) { h->SetActive(true); }, true},
        {"off and on before the next step", [](GameObject* b, GameObject*, engine::Component*) { b->SetActive(false); },
         [](GameObject* b, GameObject*, engine::Component*) { b->SetActive(true); }, false},
        {"collider off and on before the next step",
         [](GameObject*, GameObject*, engine::Component* c) { c->SetEnabled(false); },
         [](GameObject*, GameObject*, engine::Component* c) { c->SetEnabled(true); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* a = Make("A");
        GameObject* holder = Make("Holder");
        GameObject* b = Make("B", {0.9f, 0, 0}, holder);
        a->AddComponent<engine::BoxCollider>();
        engine::Component* colliderB = b->AddComponent<engine::SphereCollider>();
        auto* pa = Probe(a);
        auto* pb = Probe(b);
        Steps(2);
        // An assertion that stops the test, since the checks below only mean something once the
        // pair is established and has reached its Stay.
        ASSERT_EQ(pa->notes, (Notes{"Enter B", "Stay B"}));

        c.off(b, holder, colliderB);
        // Asked straight after switching off, before any step, so the answer must not wait for the
        // next physics step. The colliders must still be found by GetComponent while they are
        // disabled or inactive.
        EXPECT_FALSE(physics().Overlapping(*a->GetComponent<engine::Collider>(), *b->GetComponent<engine::Collider>()));
        if (c.stepBetween) Steps(2);
        c.on(b, holder, colliderB);
        Steps();
        // No Exit stands between the Stay and the second Enter: a pair that goes quiet is
        // forgotten without a word, and its return counts as a new contact.
        EXPECT_EQ(pa->notes, (Notes{"Enter B", "Stay B", "Enter B"}));
        EXPECT_EQ(pb->notes, (Notes{"Enter A", "Stay A", "Enter A"}));
        a->SetActive(false);
        // Takes B out together with its parent, so that the next case's objects do not meet
        // leftovers in the same places.
        holder->SetActive(false);
    }
}

// The count covers 3D and 2D colliders together. Adding, enabling and activating show in it at
// once, without a step; after a Destroy the test runs a frame before reading it.
TEST_F(PhysicsTriggerTest, ColliderCountFollowsEnablingAndDestruction) {
    GameObject* a = Make("A");
    auto* box = a->AddComponent<engine::BoxCollider>();
    a->AddComponent<engine::CircleCollider2D>();
    EXPECT_EQ(physics().colliderCount(), 2u);
    box->SetEnabled(false);
    EXPECT_EQ(physics().colliderCount(), 1u);
    box->SetEnabled(true);
    EXPECT_EQ(physics().colliderCount(), 2u);
    a->SetActive(false);
    EXPECT_EQ(physics().colliderCount(), 0u);
    // Brings the count back to two before the box is destroyed, so the 1 expected next is the
    // circle that remains.
    a->SetActive(true);
    engine::Destroy(box);
    Steps();
    EXPECT_EQ(physics().colliderCount(), 1u);
    engine::Destroy(a);
    Steps();
    EXPECT_EQ(physics().colliderCount(), 0u);

    // An object created inactive joins on its first activation.
    GameObject* later = Make("Later");
    // Deactivated before the collider is added, so the collider joins an inactive object and must
    // not count until the object is activated.
    later->SetActive(false);
    later->AddComponent<engine::SphereCollider>();
    EXPECT_EQ(physics().colliderCount(), 0u);
    later->SetActive(true);
    EXPECT_EQ(physics().colliderCount(), 1u);
}

// --- Callbacks that change the world ----------------------------------------------

struct DestroyCase {
    const char* name;
    // Chooses what to destroy. It runs inside the hook, so a collider is looked up at the moment
    // of the Enter, while the step is still delivering.
    std::function<engine::Object*(GameObject* a, GameObject* b)> target;
    // Each case removes one of the two colliders, either directly or with its object, which leaves
    // 1.
    size_t collidersLeft;
};

TEST_F(PhysicsTriggerTest, DestroyingInsideEnterIsSafe) {
    const DestroyCase cases[] = {
        {"the other collider", [](GameObject*, GameObject* b) { return b->GetComponent<engine::Collider>(); }, 1},
        {"the other object", [](GameObject*, GameObject* b) { return b; }, 1},
        {"its own collider", [](GameObject* a, GameObject*) { return a->GetComponent<engine::Collider>(); }, 1},
        {"its own object", [](GameObject* a, GameObject*) { return a; }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* a = Make("A");
        GameObject* b = Make("B", {0.9f, 0, 0});
        a->AddComponent<engine::BoxCollider>();
        b->AddComponent<engine::BoxCollider>();
        auto* pa = Probe(a);
        auto* pb = Probe(b);
        // The Refs keep both objects readable (and the raw pointers valid) once destroyed.
        engine::Ref<PhysicsTestProbe> pbRef(pb), paRef(pa);
        // A's probe writes its note before it calls the hook, so "Enter B" is recorded even when
        // the hook destroys A itself.
        pa->hook = [&](PhysicsTestProbe&, const std::string& what, engine::Component&) {
            if (what == "Enter") engine::Destroy(c.target(a, b));
        };
        Steps();
        EXPECT_EQ(physics().colliderCount(), c.collidersLeft);
        // Copies of what both had heard when the destroying step ended. Whether B still got its
        // Enter in that step is left open; the test only requires that neither list grows
        // afterwards.
        const Notes aSaw = paRef->notes, bSaw = pbRef->notes;
        Steps(3);
        EXPECT_EQ(aSaw.front(), "Enter B");
        EXPECT_EQ(paRef->notes, aSaw) << "no exit or stay after the destruction";
        EXPECT_EQ(pbRef->notes, bSaw);
        // Skips what the case has already destroyed and removes the rest, so the next case starts
        // in an empty world. The assertion below stops the test if a collider is left over.
        for (GameObject* go : {a, b})
            if (!go->IsDestroyed()) engine::Destroy(go);
        Steps();
        ASSERT_EQ(physics().colliderCount(), 0u);
    }
}

TEST_F(PhysicsTriggerTest, ColliderSilencedDuringDeliveryHearsNoMore) {
    GameObject* a = Make("A");
    GameObject* b = Make("B", {0.9f, 0, 0});
    GameObject* c = Make("C", {-0.9f, 0, 0});
    for (GameObject* go : {a, b, c}) go->AddComponent<engine::BoxCollider>();
    auto* first = Probe(a);
    Probe(a);
    Probe(b);
    Probe(c);
    // A's first component switches B's collider off as soon as it hears of B: A's
    // second component and B hear nothing of that pair; the pair A-C goes on.
    first->hook = [&](PhysicsTestProbe&, const std::string& what, engine::Component& other) {
        // The probe has already written "A: Enter B" when this runs, so that line stays in the
        // journal. What has to disappear is the rest of the pair: A's second probe and B.
        if (what == "Enter" && other.name() == "B") b->GetComponent<engine::Collider>()->SetEnabled(false);
    };
    Steps();
    EXPECT_EQ(journal, (Notes{"A: Enter B", "A: Enter C", "A: Enter C", "C: Enter A"}));
    journal.clear();
    Steps();
    // The dropped pair gives no late Exit either, and A-C carries on with its Stay as if nothing
    // had happened.
    EXPECT_EQ(journal, (Notes{"A: Stay C", "A: Stay C", "C: Stay A"}));
}

TEST_F(PhysicsTriggerTest, ObjectDeactivatedDuringDeliveryHearsNoMore) {
    GameObject* a = Make("A");
    GameObject* b = Make("B", {0.9f, 0, 0});
    GameObject* c = Make("C", {-0.9f, 0, 0});
    for (GameObject* go : {a, b, c}) go->AddComponent<engine::BoxCollider>();
    auto* first = Probe(a);
    Probe(a);
    Probe(b);
    Probe(c);
    first->hook = [&](PhysicsTestProbe&, const std::string& what, engine::Component&) {
        // A-B is delivered first, so A goes inactive before A-C has its turn. C then hears nothing
        // either, although neither C nor its collider was touched.
        if (what == "Enter") a->SetActive(false);
    };
    Steps(3);
    EXPECT_EQ(journal, Notes{"A: Enter B"});
}

TEST_F(PhysicsTriggerTest, CallbacksMayMoveObjectsAndAddColliders) {
    GameObject* a = Make("A");
    GameObject* b = Make("B", {0.9f, 0, 0});
    a->AddComponent<engine::BoxCollider>();
    b->AddComponent<engine::BoxCollider>();
    auto* pa = Probe(a);
    GameObject* extra = nullptr;
    pa->hook = [&](PhysicsTestProbe&, const std::string& what, engine::Component&) {
        // The Enter from Extra calls this hook again in the next step. Without the check on extra
        // it would create another object then.
        if (what != "Enter" || extra) return;
        b->transform().SetPosition({9, 0, 0});
        extra = Make("Extra", {0.2f, 0, 0});
        extra->AddComponent<engine::SphereCollider>();
    };
    Steps();
    // Neither change shows in the running step: B has moved away and Extra already overlaps A, but
    // the pairs were fixed before delivery began.
    EXPECT_EQ(pa->notes, Notes{"Enter B"});
    Steps();
    EXPECT_EQ(pa->notes, (Notes{"Enter B", "Exit B", "Enter Extra"}));
}

TEST_F(PhysicsTriggerTest, EveryPairIsComputedBeforeAnyIsDelivered) {
    GameObject* a = Make("A");
    GameObject* b = Make("B", {0.9f, 0, 0});
    a->AddComponent<engine::BoxCollider>();
    b->AddComponent<engine::BoxCollider>();
    auto* pa = Probe(a);
    // Far from each other until A's enter brings them together: a 3D pair and a 2D pair.
    GameObject* c = Make("C", {50, 0, 0});
    GameObject* d = Make("D", {60, 0, 0});
    GameObject* p = Make("P", {70, 0, 0});
    GameObject* q = Make("Q", {80, 0, 0});
    c->AddComponent<engine::SphereCollider>();
    d->AddComponent<engine::SphereCollider>();
    p->AddComponent<engine::CircleCollider2D>();
    q->AddComponent<engine::CircleCollider2D>();
    auto* pc = Probe(c);
    auto* pp = Probe(p);
    // Puts C 0.5 from D and P 0.5 from Q, both well within the reach of 1.0 that two shapes of
    // radius 0.5 have together. This happens in the middle of delivery, on the first pair.
    pa->hook = [&](PhysicsTestProbe&, const std::string& what, engine::Component&) {
        if (what != "Enter") return;
        c->transform().SetPosition({60.5f, 0, 0});
        p->transform().SetPosition({80.5f, 0, 0});
    };
    Steps();
    EXPECT_EQ(pa->notes, Notes{"Enter B"});
    EXPECT_TRUE(pc->notes.empty()) << "the move came after this step's pairs were known";
    EXPECT_TRUE(pp->notes.empty()) << "the 2D pairs were known before the 3D ones were delivered";
    Steps();
    EXPECT_EQ(pc->notes, Notes{"Enter D"});
    EXPECT_EQ(pp->notes, Notes{"Enter2D Q"});
}

// --- A wheel ------------------------------------------------------------------------

// Eight wedge segments as children of a wheel turned about Z (and scaled by 2);
// a small pointer straight above the hub reads the segment under it.
class PhysicsWheelTest : public PhysicsTriggerTest {
protected:
    // Eight segments of 45 degrees close the full circle, so some segment lies under the pointer
    // at any turn.
    static constexpr int kSegments = 8;
    GameObject* wheel = nullptr;
    GameObject* pointer = nullptr;
    PhysicsTestProbe* reader = nullptr;

    // Overwrites wheel, pointer and reader. A test that builds twice has to deactivate the earlier
    // wheel and pointer first, or the new pointer would touch the old segments too.
    void Build(bool boxPointer) {
        wheel = Make("Wheel");
        wheel->transform().localScale = {2, 2, 1};
        const float a = 45 * engine::kDegToRad;
        for (int i = 0; i < kSegments; ++i) {
            GameObject* seg = Make("Segment" + std::to_string(i), {}, wheel);
            // The segments share the same local points and differ only in this angle: segment i
            // covers 45i to 45(i + 1) degrees of the unturned wheel.
            seg->transform().SetLocalEulerAngles({0, 0, 45.0f * i});
            auto* poly = seg->AddComponent<engine::PolygonCollider2D>();
            poly->points = {{0, 0}, {1, 0}, {std::cos(a), std::sin(a)}};  // from 0 to 45 degrees
        }
        // The outer edge of a segment is a straight chord, nearest to the hub at 2 * cos(22.5
        // degrees), about 1.85. At 1.4 the small pointer stays inside it at every turn.
        pointer = Make("Pointer", {0, 1.4f, 0});
        if (boxPointer) pointer->AddComponent<engine::BoxCollider2D>()->size = {0.1f, 0.1f};
        else pointer->AddComponent<engine::CircleCollider2D>()->radius = 0.05f;
        reader = Probe(pointer);
    }
    // Sets the angle and does not add to it, so the cases do not depend on their order.
    void Turn(float degrees) { wheel->transform().SetLocalEulerAngles({0, 0, degrees}); }
};

TEST_F(PhysicsWheelTest, PointerReadsTheSegmentUnderIt) {
    struct Case {
        float turn;
        // Worked example: for turn 200, (90 - 200) / 45 is -2.4, rounded down to -3, and adding 8
        // gives segment 5. Turns 3 and -87 leave only 3 degrees to a boundary, just more than the
        // 2 or so that the pointer spans on either side.
        int segment;  // segment i covers 45i + turn .. 45(i+1) + turn; the pointer is at 90
    } cases[] = {{22.5f, 1}, {67.5f, 0}, {112.5f, 7}, {200, 5}, {-30, 2}, {400, 1}, {3, 1}, {-87, 3}};
    for (bool box : {false, true}) {
        SCOPED_TRACE(box ? "box pointer" : "circle pointer");
        Build(box);
        for (const auto& c : cases) {
            SCOPED_TRACE("turn " + std::to_string(c.turn));
            Turn(c.turn);
            Steps();
            // Compares the whole set, so the segment of the previous turn must have sent its Exit
            // as well.
            EXPECT_EQ(reader->touching, std::set<std::string>{"Segment" + std::to_string(c.segment)});
        }
        wheel->SetActive(false);
        pointer->SetActive(false);
    }
}

TEST_F(PhysicsWheelTest, SpinningWheelPassesEverySegmentInTurn) {
    Build(false);
    std::vector<int> entered;
    bool collecting = false;  // the first step starts on a boundary, touching two segments at once
    // "Segment" has 7 characters, so the text from position 7 on is the segment's number.
    reader->hook = [&](PhysicsTestProbe&, const std::string& what, engine::Component& other) {
        if (collecting && what == "Enter2D") entered.push_back(std::stoi(other.name().substr(7)));
    };
    // 7 degrees a step: the pointer sometimes hops from one segment to the next within a
    // step and sometimes lies across a boundary, touching both.
    bool sawTwo = false, sawHop = false;
    // Frames 0 to 103 turn the wheel by 103 * 7 = 721 degrees, a little more than two full turns.
    for (int frame = 0; frame <= 103; ++frame) {  // two full turns
        Turn(0.5f + 7.0f * frame);
        journal.push_back("step");
        // Taken after the "step" marker is added, so the scan below reads only the notes of this
        // one step.
        const size_t before = journal.size();
        Steps();
        collecting = true;
        EXPECT_GE(reader->touching.size(), 1u);
        // The pointer spans about 4 degrees and a segment 45, so it can lie across one boundary
        // but never across two.
        EXPECT_LE(reader->touching.size(), 2u);
        sawTwo = sawTwo || reader->touching.size() == 2;
        bool exited = false, enteredNow = false;
        for (size_t i = before; i < journal.size(); ++i) {
            // Within a step the pointer hears that it left a segment before it hears of the next.
            if (journal[i].starts_with("Pointer: Exit2D")) {
                EXPECT_FALSE(enteredNow) << journal[i];
                exited = true;
            }
            if (journal[i].starts_with("Pointer: Enter2D")) enteredNow = true;
        }
        // A hop needs the boundary to cross the whole pointer within one step. That can happen
        // because a step of 7 degrees is wider than the pointer's 4.
        sawHop = sawHop || (exited && enteredNow);
    }
    EXPECT_TRUE(sawTwo);
    EXPECT_TRUE(sawHop);
    // Turning counter-clockwise brings the segments under the pointer in falling order.
    ASSERT_GE(entered.size(), 15u);
    // Adding 7 and taking the remainder by 8 steps back by one and wraps round: after 3 comes 2,
    // after 0 comes 7.
    for (size_t i = 1; i < entered.size(); ++i) EXPECT_EQ(entered[i], (entered[i - 1] + kSegments - 1) % kSegments);
}

// --- Taps ---------------------------------------------------------------------------

TEST_F(PhysicsTriggerTest, TapReachesEnabledComponentsOfObjectsWithAnEnabledCollider) {
    GameObject* button = Make("Button");
    auto* collider = button->AddComponent<engine::CircleCollider2D>();
    auto* on = Probe(button);
    auto* off = Probe(button);
    // Taps differ from trigger notifications here: a disabled component is passed over.
    off->SetEnabled(false);
    EXPECT_TRUE(physics().Tap(*button));
    EXPECT_EQ(on->notes, Notes{"Tap"});
    EXPECT_TRUE(off->notes.empty());

    GameObject* cube = Make("Cube");
    cube->AddComponent<engine::BoxCollider>();
    auto* pc = Probe(cube);
    EXPECT_TRUE(physics().Tap(*cube));
    EXPECT_EQ(pc->notes, Notes{"Tap"});

    collider->SetEnabled(false);
    EXPECT_FALSE(physics().Tap(*button)) << "no enabled collider";
    // Enabled again so that the inactive object is the only reason left for the next refusal.
    collider->SetEnabled(true);
    button->SetActive(false);
    EXPECT_FALSE(physics().Tap(*button)) << "inactive";
    EXPECT_EQ(on->notes, Notes{"Tap"});

    GameObject* bare = Make("Bare");
    auto* pBare = Probe(bare);
    EXPECT_FALSE(physics().Tap(*bare)) << "no collider";
    EXPECT_TRUE(pBare->notes.empty());
}

TEST_F(PhysicsTriggerTest, TapListenerMayDeactivateItsObject) {
    GameObject* go = Make("Go");
    go->AddComponent<engine::BoxCollider>();
    auto* first = Probe(go);
    auto* second = Probe(go);
    // Runs after the first probe has noted its tap. The second probe must then be skipped, yet Tap
    // still reports true because one listener was reached.
    first->onTap = [&] { go->SetActive(false); };
    EXPECT_TRUE(physics().Tap(*go));
    EXPECT_EQ(first->notes, Notes{"Tap"});
    EXPECT_TRUE(second->notes.empty()) << "the object went inactive before the second listener";
    EXPECT_FALSE(physics().Tap(*go));
}

}  // namespace
