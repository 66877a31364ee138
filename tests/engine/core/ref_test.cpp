// Ref<T> across destruction: it tests false and equals nullptr, the target's plain
// fields stay readable and its reference fields are released. The static
// `instance` pattern keeps one object across scene changes. ActionList skips a
// call whose target is gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/action_list.h"
#include "engine/time/time.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Routine;

// At this step 120 frames make 2 s, which the Keeper test relies on.
constexpr double kDt = 1.0 / 60;

class Holder : public engine::Component {
    CRADLE_COMPONENT(Holder)
public:
    int mode = 0;
    std::string title;
    // The fields below hold references in different forms: to an object, to a component, in a
    // vector and inside an action list. The tests expect all of them to be released when the
    // holder is destroyed.
    Ref<GameObject> other;
    Ref<Holder> peer;
    std::vector<Ref<GameObject>> many;
    engine::ActionList actions;
    int pings = 0;
    void Ping() { ++pings; }
};

CRADLE_REGISTER(Holder)
void Holder::reflect(engine::Reflection<Holder>& r) {
    r.field("mode", &Holder::mode)
        .field("title", &Holder::title)
        .field("other", &Holder::other)
        .field("peer", &Holder::peer)
        .field("many", &Holder::many)
        .field("actions", &Holder::actions)
        .op("Ping", &Holder::Ping);
}

// Menu and Target are separate trees, with Child under Menu. Destroying Menu therefore takes Child
// along and leaves Target alive, although Menu's holder refers to both.
struct Fixture {
    engine::Engine eng;
    Ref<GameObject> menu, target, child;
    Ref<Holder> holder, targetHolder, childHolder;
    Fixture() {
        menu = GameObject::Create("Menu");
        child = GameObject::Create("Child", menu.Get());
        target = GameObject::Create("Target");
        holder = menu->AddComponent<Holder>();
        childHolder = child->AddComponent<Holder>();
        targetHolder = target->AddComponent<Holder>();
        holder->mode = 3;
        holder->title = "levels";
        holder->other = target;
        holder->peer = targetHolder;
        holder->many = {target, child};
        childHolder->mode = 5;
        eng.Frame(kDt);
    }
};

TEST(RefAfterDestroy, TestsFalseKeepsPlainFieldsReleasesRefs) {
    Fixture f;
    // A second Ref to the same component, made before the destruction. The loop below shows that
    // both see the change.
    Ref<Holder> gone = f.holder;
    ASSERT_TRUE(gone);
    engine::Destroy(f.menu.Get());
    EXPECT_TRUE(gone) << "destruction waits for the end of the frame";
    EXPECT_TRUE(f.menu);
    f.eng.Frame(kDt);

    for (const Ref<Holder>& r : {gone, f.holder}) {
        EXPECT_FALSE(r);
        EXPECT_TRUE(r == nullptr);
        // Live() gives null for a destroyed target, while Get() still gives the pointer. Code that
        // needs a working target has to use the first or test the Ref.
        EXPECT_EQ(r.Live(), nullptr);
        ASSERT_NE(r.Get(), nullptr) << "the target itself stays readable";
        EXPECT_EQ(r->mode, 3);
        EXPECT_EQ(r->title, "levels");
        EXPECT_EQ(r->other.Get(), nullptr);
        EXPECT_EQ(r->peer.Get(), nullptr);
        // Holds for an entry of either kind: Target, which is still alive, and Child, which was
        // destroyed along with Menu.
        for (const auto& m : r->many) EXPECT_EQ(m.Get(), nullptr);
    }
    EXPECT_FALSE(f.menu);
    EXPECT_TRUE(f.menu == nullptr);
    EXPECT_EQ(f.menu->name(), "Menu");
    // The child went with its parent and keeps its fields too.
    EXPECT_FALSE(f.child);
    EXPECT_FALSE(f.childHolder);
    EXPECT_EQ(f.childHolder->mode, 5);
    // What the released fields pointed at lives on.
    EXPECT_TRUE(f.target);
    EXPECT_TRUE(f.targetHolder);
    EXPECT_EQ(f.eng.FindObject("Menu"), nullptr);
}

TEST(RefAfterDestroy, DestroyedComponentAloneLeavesItsObject) {
    Fixture f;
    engine::Destroy(f.holder.Get());
    f.eng.Frame(kDt);
    EXPECT_FALSE(f.holder);
    EXPECT_EQ(f.holder->mode, 3);
    EXPECT_EQ(f.holder->other.Get(), nullptr);
    EXPECT_TRUE(f.menu);
    EXPECT_EQ(f.menu->GetComponent<Holder>(), nullptr);
    // Only the one component went, so Child and its own holder are untouched.
    EXPECT_TRUE(f.childHolder);
}

TEST(RefAfterDestroy, ComparisonsAndConversions) {
    Fixture f;
    Ref<engine::Component> asComponent = f.holder;
    EXPECT_TRUE(asComponent == f.holder);
    EXPECT_FALSE(asComponent == f.targetHolder);
    EXPECT_TRUE(Ref<Holder>() == nullptr);
    EXPECT_EQ(engine::RefCast<Holder>(asComponent).Get(), f.holder.Get());
    engine::Destroy(f.menu.Get());
    f.eng.Frame(kDt);
    EXPECT_FALSE(asComponent);
    // Comparing two Refs goes by target, even a dead one, while comparing with nullptr goes by
    // whether the target is alive. A dead Ref can thus equal both nullptr and another Ref.
    EXPECT_TRUE(asComponent == f.holder) << "still the same target";
}

// --- The static instance pattern ----------------------------------------------------

// Keeps one instance for the whole run: a second copy, arriving with a later scene,
// destroys its own object in Awake.
class Keeper : public engine::Component {
    CRADLE_COMPONENT(Keeper)
public:
    // Static, so it outlasts an engine and a test. The fixture clears it at both ends.
    static inline Ref<Keeper> instance;
    // Counted over all copies, duplicates included, while ticks and pings belong to one object.
    static inline int awakes = 0, destroys = 0;
    int ticks = 0, pings = 0;

    void Awake() override {
        ++awakes;
        // This tests whether the instance is alive, so after the first Keeper is destroyed a new
        // one could take its place.
        if (instance) {
            engine::Destroy(&gameObject());
            // Destroy only marks the object, so the method must stop here. Going on would replace
            // the instance and start a routine and a call on the duplicate.
            return;
        }
        instance = Ref<Keeper>(this);
        // Moves the object to the persistent scene, out of reach of the scene change that removes
        // the rest.
        engine::DontDestroyOnLoad(gameObject());
        StartRoutine(Count());
        Invoke("Ping", 2);
    }
    void OnDestroy() override { ++destroys; }
    void Ping() { ++pings; }
    Routine Count() {
        for (;;) {
            // The wait comes before the count, so ticks equals the number of frames run since
            // Awake.
            co_await engine::NextFrame{};
            ++ticks;
        }
    }
};

CRADLE_REGISTER(Keeper)
void Keeper::reflect(engine::Reflection<Keeper>& r) { r.field("ticks", &Keeper::ticks).op("Ping", &Keeper::Ping); }

struct KeeperScenes : testing::Test {
    engine::Engine eng;
    KeeperScenes() {
        Keeper::instance = nullptr;
        Keeper::awakes = Keeper::destroys = 0;
        // Every scene holds a Keeper and an object of its own.
        eng.SetSceneFactory([](const std::string& name, std::vector<std::string>&) {
            auto scene = std::make_unique<engine::Scene>(name, 0);
            auto keeper = std::make_shared<GameObject>("Keeper");
            keeper->AddComponent<Keeper>();
            scene->AddRoot(keeper);
            scene->AddRoot(std::make_shared<GameObject>("Own" + name));
            return scene;
        });
    }
    // Runs before the engine member is destroyed, so the static Ref does not hold on to an object
    // of a finished engine.
    ~KeeperScenes() override { Keeper::instance = nullptr; }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) eng.Frame(kDt);
    }
};

TEST_F(KeeperScenes, DuplicateDestroysItselfAndTheFirstLivesOn) {
    // Loads at once, without a frame, so the first Keeper has already awoken on the next line.
    ASSERT_TRUE(eng.LoadSceneNow("A"));
    Ref<Keeper> first = Keeper::instance;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->gameObject().scene(), &eng.persistentScene());
    EXPECT_EQ(eng.activeScene()->Find("Keeper"), nullptr);

    Step(30);
    eng.LoadScene("B");
    Step(1);  // B replaces A at the end of this frame; its Keeper awakes as a duplicate
    EXPECT_EQ(eng.activeScene()->name(), "B");
    EXPECT_EQ(Keeper::awakes, 2);
    // The duplicate asked for its own destruction while the scene was being entered at the end of
    // the frame, so it can still be found here.
    Ref<GameObject> duplicate(eng.activeScene()->Find("Keeper"));
    ASSERT_TRUE(duplicate);
    Step(1);  // the duplicate's object goes at the end of the next frame
    EXPECT_FALSE(duplicate);
    EXPECT_EQ(eng.activeScene()->Find("Keeper"), nullptr);
    EXPECT_NE(eng.activeScene()->Find("OwnB"), nullptr);
    EXPECT_EQ(Keeper::destroys, 1);

    EXPECT_TRUE(first);
    EXPECT_EQ(Keeper::instance.Get(), first.Get());
    EXPECT_EQ(eng.FindObject("Keeper"), &first->gameObject());
    // 30 + 1 + 1 frames.
    EXPECT_EQ(first->ticks, 32) << "its routine ran on through the change";
    EXPECT_EQ(first->pings, 0);
    // 32 + 88 = 120 frames, which is the 2 s given to Invoke in Awake.
    Step(88);
    EXPECT_EQ(first->pings, 1) << "its scheduled call ran at 2 s";

    eng.LoadScene("A");
    // The third Keeper awakes at the end of the first of these frames and is gone after the
    // second. The first one's ticks go from 120 to 123.
    Step(3);
    EXPECT_EQ(Keeper::awakes, 3);
    EXPECT_EQ(Keeper::destroys, 2);
    EXPECT_TRUE(first);
    EXPECT_EQ(first->ticks, 123);
    EXPECT_EQ(eng.persistentScene().roots().size(), 1u);
}

// --- ActionList -------------------------------------------------------------------

TEST(ActionListInvoke, SkipsDestroyedTargetsAndCounts) {
    Fixture f;
    const engine::TypeInfo& type = Holder::StaticType();
    const engine::OpInfo* ping = type.Op("Ping");
    ASSERT_NE(ping, nullptr);
    engine::ActionList list;
    // Target is listed twice, so one Invoke pings it twice and Child once.
    for (const Ref<GameObject>& t : {f.target, f.child, f.target}) {
        engine::ActionCall call;
        call.targetPath = t->Path();
        call.call = "Holder.Ping";
        call.target = t;
        call.type = &type;
        call.op = ping;
        list.calls.push_back(call);
    }
    list.Invoke();
    // Counts runs of the list, not calls made: three calls still give 1.
    EXPECT_EQ(list.invoked, 1);
    EXPECT_EQ(f.targetHolder->pings, 2);
    EXPECT_EQ(f.childHolder->pings, 1);

    engine::Destroy(f.child.Get());
    f.eng.Frame(kDt);
    list.Invoke();
    EXPECT_EQ(list.invoked, 2);
    EXPECT_EQ(f.targetHolder->pings, 4);
    EXPECT_EQ(f.childHolder->pings, 1) << "a destroyed target is skipped";

    // A live target whose component is gone is skipped too.
    engine::Destroy(f.targetHolder.Get());
    f.eng.Frame(kDt);
    list.Invoke();
    EXPECT_EQ(list.invoked, 3);
    EXPECT_EQ(f.targetHolder->pings, 4);
}

// A destroyed holder's action list lets go of its targets.
TEST(ActionListInvoke, DestroyedOwnerReleasesItsTargets) {
    Fixture f;
    engine::ActionCall call;
    call.target = f.target;
    call.type = &Holder::StaticType();
    call.op = call.type->Op("Ping");
    f.holder->actions.calls.push_back(call);
    engine::Destroy(f.menu.Get());
    f.eng.Frame(kDt);
    // Target itself is still alive, so the null comes from the owner's destruction and not from
    // the target's.
    EXPECT_EQ(f.holder->actions.calls[0].target.Get(), nullptr);
    f.holder->actions.Invoke();
    EXPECT_EQ(f.targetHolder->pings, 0);
    // The run is counted even though its one call has no target and is skipped.
    EXPECT_EQ(f.holder->actions.invoked, 1);
}

}  // namespace
