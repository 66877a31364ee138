// The order of lifecycle notifications: scene entry, activation and deactivation,
// enabling, destruction, run-time components and objects, and scene changes. One
// table of expected logs; each row runs on the same small scene:
//
//   Root   [LifeProbe, LifeProbe "#2"]
//     A    [LifeProbe]
//       A1 [LifeProbe]
//     B    [LifeProbe]   (inactive)
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace {

using engine::GameObject;
using engine::Ref;

// World's constructor clears this, and rows that start from an entered scene clear it again after
// their first frame.
std::vector<std::string> gLog;

// Records every notification as "<object name><label>.<notification>". Per-frame
// calls are counted; only the first Update of each component is logged, which is
// what the lifecycle promises about (Start comes before it).
class LifeProbe : public engine::Component {
    CRADLE_COMPONENT(LifeProbe)
public:
    // Tells two probes on one object apart in the log. It shows only in lines logged after it is
    // set, so it has to be set before Awake to appear there.
    std::string label;
    // These go on counting when the log stays silent. The sequence test compares enables with
    // disables, and the rows check how many frames reached a component.
    int updates = 0, lateUpdates = 0, fixedUpdates = 0, enables = 0, disables = 0;
    // Called at each OnDisable (to look at the tree while it is being disabled) and
    // at each OnDestroy.
    static inline std::function<void(LifeProbe&)> onDisable, onDestroy;

    void Awake() override { Note("Awake"); }
    void OnEnable() override {
        ++enables;
        Note("OnEnable");
    }
    void Start() override { Note("Start"); }
    void Update() override {
        // The post-increment lets the first call through with 0, and later calls only count.
        if (updates++ == 0) Note("Update");
    }
    void FixedUpdate() override { ++fixedUpdates; }
    void LateUpdate() override { ++lateUpdates; }
    void OnDisable() override {
        ++disables;
        Note("OnDisable");
        // The hook is empty unless a test sets it, and calling an empty std::function throws. It
        // runs after the line is logged, so what the hook causes appears later in the log.
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }

private:
    void Note(const char* what) { gLog.push_back(name() + label + "." + what); }
};

CRADLE_REGISTER(LifeProbe)
void LifeProbe::reflect(engine::Reflection<LifeProbe>& r) {
    r.field("label", &LifeProbe::label).field("updates", &LifeProbe::updates);
}

// The engine is declared first, so it exists before any object is made and is destroyed after the
// scene and the Refs.
struct World {
    engine::Engine eng;
    // Owned here until Enter moves it into the engine. After that it is null, so Enter can be
    // called once per World.
    std::unique_ptr<engine::Scene> pending = std::make_unique<engine::Scene>("A", 0);
    Ref<GameObject> root, a, a1, b;
    Ref<LifeProbe> rootProbe, rootProbe2, aProbe, a1Probe, bProbe;

    World() {
        gLog.clear();
        // Root is made outside the running world, and so are the children created under it. Adding
        // their probes therefore logs nothing until the scene is entered.
        auto r = std::make_shared<GameObject>("Root");
        root = Ref<GameObject>(r);
        rootProbe = r->AddComponent<LifeProbe>();
        rootProbe2 = r->AddComponent<LifeProbe>();
        rootProbe2->label = "#2";
        a = GameObject::Create("A", r.get());
        aProbe = a->AddComponent<LifeProbe>();
        a1 = GameObject::Create("A1", a.Get());
        a1Probe = a1->AddComponent<LifeProbe>();
        b = GameObject::Create("B", r.get());
        bProbe = b->AddComponent<LifeProbe>();
        // Done before entry, so B has never been awake when a row begins. Several rows rely on
        // that to see its first Awake or to see none at all.
        b->SetActive(false);
        pending->AddRoot(r);
    }
    // The hooks are static and may capture a test's locals. Clearing them here, before the members
    // are destroyed, keeps the engine's teardown from calling into them and keeps them out of the
    // next test.
    ~World() { LifeProbe::onDisable = LifeProbe::onDestroy = nullptr; }

    void Enter() { eng.EnterScene(std::move(pending)); }
    // A "frame" line marks where each frame begins.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Logged before the frame runs, so lines above it come from direct calls and lines
            // below it from the frame.
            gLog.push_back("frame");
            eng.Frame(1.0 / 60);
        }
    }
    void Mark(const char* what) { gLog.push_back(what); }
};

// A scene "B" with one root "Next" holding a probe.
std::unique_ptr<engine::Scene> NextScene(const std::string& name, std::vector<std::string>&) {
    auto scene = std::make_unique<engine::Scene>(name, 1);
    auto next = std::make_shared<GameObject>("Next");
    next->AddComponent<LifeProbe>();
    scene->AddRoot(next);
    return scene;
}

struct LifecycleCase {
    const char* name;
    bool entered;  // the scene has been entered and has run one frame, log cleared
    // Does everything the row is about, including entering the scene when entered is false.
    std::function<void(World&)> act;
    std::vector<std::string> expected;
    // Rows without it leave it null, and the test then skips it. It runs even if the log did not
    // match.
    std::function<void(World&)> check = nullptr;  // more to look at afterwards
    friend void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }
};

// Children come before their parents, while components on one object keep the order they were
// added in. B is absent because it was never enabled.
const std::vector<std::string> kDisableAll = {"A1.OnDisable", "A.OnDisable", "Root.OnDisable", "Root#2.OnDisable"};
// In the rows that join both lists, the whole subtree is disabled before the first OnDestroy.
const std::vector<std::string> kDestroyAll = {"A1.OnDestroy", "A.OnDestroy", "Root.OnDestroy", "Root#2.OnDestroy"};

// Lets a row put marks such as "frame" around the shared lists. Join({kDisableAll, {"frame"}})
// gives the four OnDisable lines and then "frame".
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// In rows marked true the probes on Root, A and A1 have already run one frame. Their counters
// start at 1, and their Awake, Start and first Update lines were cleared, so a line of that kind
// must come from something the row itself woke.
const LifecycleCase kLifecycleCases[] = {
    {"SceneEnter", false, [](World& w) { w.Enter(); w.Step(); },
     {"Root.Awake", "Root.OnEnable", "Root#2.Awake", "Root#2.OnEnable", "A.Awake", "A.OnEnable", "A1.Awake",
      "A1.OnEnable", "frame", "Root.Start", "Root#2.Start", "A.Start", "A1.Start", "Root.Update", "Root#2.Update",
      "A.Update", "A1.Update"},
     [](World& w) {
         EXPECT_TRUE(w.a1->activeInHierarchy());
         EXPECT_FALSE(w.b->activeInHierarchy());
         // B's probe exists but is inactive, so the frame passes it by.
         EXPECT_EQ(w.bProbe->updates, 0);
         EXPECT_EQ(w.rootProbe->lateUpdates, 1);
     }},
    {"ActivateInactiveChild", true, [](World& w) { w.b->SetActive(true); w.Step(); },
     {"B.Awake", "B.OnEnable", "frame", "B.Start", "B.Update"}},
    {"DeactivateParent", true, [](World& w) { w.root->SetActive(false); w.Step(); },
     Join({kDisableAll, {"frame"}}),
     [](World& w) {
         // The 1 is the frame run before the row began.
         EXPECT_EQ(w.aProbe->updates, 1);  // no Update while inactive
         EXPECT_EQ(w.a1Probe->lateUpdates, 1);
         // Deactivating Root leaves A's own flag set. That flag is what brings A back when Root is
         // activated again.
         EXPECT_TRUE(w.a->activeSelf());
         EXPECT_FALSE(w.a->activeInHierarchy());
     }},
    {"ReactivateParent", true,
     [](World& w) {
         // Disabling runs from the leaves up, but enabling runs from the root down. Awake and
         // Start are not repeated. A1 ends with 1 + 0 + 1 = 2 updates.
         w.root->SetActive(false);
         w.Step();
         w.root->SetActive(true);
         w.Step();
     },
     Join({kDisableAll, {"frame", "Root.OnEnable", "Root#2.OnEnable", "A.OnEnable", "A1.OnEnable", "frame"}}),
     [](World& w) { EXPECT_EQ(w.a1Probe->updates, 2); }},  // Updates go on, without a second Start
    {"ActivateChildUnderInactiveParent", true,
     [](World& w) {
         w.root->SetActive(false);
         // This only sets B's own flag. Its first Awake waits until Root is active, and then comes
         // in tree order after A1.
         w.b->SetActive(true);  // stays inactive in the hierarchy
         w.Step();
         w.root->SetActive(true);
         w.Step();
     },
     Join({kDisableAll,
           {"frame", "Root.OnEnable", "Root#2.OnEnable", "A.OnEnable", "A1.OnEnable", "B.Awake", "B.OnEnable", "frame",
            "B.Start", "B.Update"}})},
    {"DisableAndEnableComponent", true,
     [](World& w) {
         // Disabling a component affects neither its object nor the children. A1 is updated in all
         // three frames, while A misses the middle one.
         w.aProbe->SetEnabled(false);
         w.Step();
         w.aProbe->SetEnabled(true);
         w.Step();
     },
     {"A.OnDisable", "frame", "A.OnEnable", "frame"},
     [](World& w) {
         EXPECT_EQ(w.aProbe->updates, 2);  // no Update while disabled
         EXPECT_EQ(w.a1Probe->updates, 3);
     }},
    {"ComponentDisabledBeforeItsStart", true,
     [](World& w) {
         auto fresh = GameObject::Create("New", w.root.Get());
         auto* p = fresh->AddComponent<LifeProbe>();
         // AddComponent has already run Awake and OnEnable by now. Start is held back for as long
         // as the component is disabled, and comes in the first frame that finds it enabled.
         p->SetEnabled(false);
         w.Step();
         p->SetEnabled(true);
         w.Step();
     },
     {"New.Awake", "New.OnEnable", "New.OnDisable", "frame", "New.OnEnable", "frame", "New.Start", "New.Update"}},
    {"DestroyParentAtEndOfFrame", true,
     [](World& w) {
         engine::Destroy(w.root.Get());
         w.Mark("called");
         w.Step();
     },
     Join({{"called", "frame"}, kDisableAll, kDestroyAll}),
     [](World& w) {
         // The count is one frame from the setup plus the frame in which the destruction was
         // carried out.
         EXPECT_EQ(w.aProbe->updates, 2);  // still updated in the frame of the call
         EXPECT_EQ(w.aProbe->lateUpdates, 2);
         EXPECT_EQ(w.eng.activeScene()->Find("Root"), nullptr);
         EXPECT_TRUE(w.eng.activeScene()->roots().empty());
     }},
    {"DestroyChild", true,
     [](World& w) {
         engine::Destroy(w.a.Get());
         w.Mark("called");
         w.Step(2);
     },
     {"called", "frame", "A1.OnDisable", "A.OnDisable", "A1.OnDestroy", "A.OnDestroy", "frame"},
     [](World& w) {
         EXPECT_EQ(w.root->Find("A"), nullptr);
         // The child that remains is B.
         EXPECT_EQ(w.root->children().size(), 1u);
         EXPECT_EQ(w.rootProbe->updates, 3);
     }},
    {"DestroyComponent", true,
     [](World& w) {
         engine::Destroy(w.aProbe.Get());
         w.Mark("called");
         w.Step(2);
     },
     {"called", "frame", "A.OnDisable", "A.OnDestroy", "frame"},
     [](World& w) {
         // Destroying the component leaves its object and the child A1 alive. A1's 3 updates are
         // the setup frame plus both frames here.
         EXPECT_TRUE(w.a);
         EXPECT_EQ(w.a->GetComponent<LifeProbe>(), nullptr);
         EXPECT_EQ(w.a1Probe->updates, 3);
     }},
    {"DestroyNeverActiveObject", true,
     [](World& w) {
         engine::Destroy(w.b.Get());
         w.Step();
     },
     {"frame"}},  // never awoken: no OnDestroy
    {"DestroyObjectThatWasActiveOnce", true,
     [](World& w) {
         w.b->SetActive(true);
         w.Step();
         // Logs OnDisable at once. The later destruction finds B already disabled and adds only
         // OnDestroy.
         w.b->SetActive(false);
         engine::Destroy(w.b.Get());
         w.Step();
     },
     {"B.Awake", "B.OnEnable", "frame", "B.Start", "B.Update", "B.OnDisable", "frame", "B.OnDestroy"}},
    {"DestroyFromOnDestroyInTheSameFrame", true,
     [](World& w) {
         w.b->SetActive(true);
         w.Step();
         // This asks for B's destruction while the end-of-frame destructions are under way. B
         // still goes in that same pass, before the next "frame" line, so its 2 updates are the
         // frame it started in and the one it died in.
         LifeProbe::onDestroy = [&w](LifeProbe& p) {
             if (p.name() == "A1") engine::Destroy(w.b.Get());
         };
         engine::Destroy(w.a1.Get());
         w.Step(2);
     },
     {"B.Awake", "B.OnEnable", "frame", "B.Start", "B.Update", "frame", "A1.OnDisable", "A1.OnDestroy", "B.OnDisable",
      "B.OnDestroy", "frame"},
     [](World& w) { EXPECT_EQ(w.bProbe->updates, 2); }},
    {"ComponentAddedToActiveObject", true,
     [](World& w) {
         // The new probe has no label, so it logs as "A" just like the old one. The old one's
         // first Update is past, which makes the Start and Update lines the new probe's.
         w.a->AddComponent<LifeProbe>();
         w.Mark("added");
         w.Step(2);
     },
     {"A.Awake", "A.OnEnable", "added", "frame", "A.Start", "A.Update", "frame"}},
    {"ComponentAddedToInactiveObject", true,
     [](World& w) {
         // B is inactive, so Awake has not run when AddComponent returns and the label is set in
         // time to appear in "B+.Awake".
         w.b->AddComponent<LifeProbe>()->label = "+";
         w.Step();
         w.b->SetActive(true);
         w.Step();
     },
     {"frame", "B.Awake", "B.OnEnable", "B+.Awake", "B+.OnEnable", "frame", "B.Start", "B+.Start", "B.Update",
      "B+.Update"}},
    {"ObjectCreatedUnderInactiveParent", true,
     [](World& w) {
         auto late = GameObject::Create("Late", w.b.Get());
         late->AddComponent<LifeProbe>();
         w.Step();
         w.b->SetActive(true);
         w.Step();
         // No frame runs between these two calls, yet both notify at once: the child first on the
         // way down and the parent first on the way up. Neither probe starts again.
         w.b->SetActive(false);
         w.b->SetActive(true);
         w.Step();
     },
     {"frame", "B.Awake", "B.OnEnable", "Late.Awake", "Late.OnEnable", "frame", "B.Start", "Late.Start", "B.Update",
      "Late.Update", "Late.OnDisable", "B.OnDisable", "B.OnEnable", "Late.OnEnable", "frame"}},
    {"RootCreatedThenDeactivated", true,
     [](World& w) {
         auto solo = GameObject::Create("Solo");
         // Has to come before AddComponent. On an active object, Awake and OnEnable would run
         // inside that call.
         solo->SetActive(false);
         solo->AddComponent<LifeProbe>();
         w.Step();
         solo->SetActive(true);
         w.Step();
     },
     {"frame", "Solo.Awake", "Solo.OnEnable", "frame", "Solo.Start", "Solo.Update"}},
    {"ReparentUnderInactiveAndBack", true,
     [](World& w) {
         // Moving under an inactive parent acts like a deactivation, and moving back acts like an
         // activation without a second Awake or Start.
         w.a1->SetParent(w.b.Get());
         w.Step();
         w.a1->SetParent(w.root.Get());
         w.Step();
     },
     {"A1.OnDisable", "frame", "A1.OnEnable", "frame"},
     [](World& w) {
         EXPECT_EQ(w.a1->Path(), "Root/A1");
         EXPECT_EQ(w.a1Probe->updates, 2);
     }},
    {"OffWorldObjectParentedUnderLiveObject", true,
     [](World& w) {
         auto loose = std::make_shared<GameObject>("Loose");
         loose->AddComponent<LifeProbe>();
         GameObject::Create("LooseChild", loose.get())->AddComponent<LifeProbe>();
         w.Mark("built");
         // Joining a live parent wakes the whole loose subtree inside this call, parent first, and
         // also gives the child its scene.
         loose->SetParent(w.a.Get());
         w.Step();
     },
     {"built", "Loose.Awake", "Loose.OnEnable", "LooseChild.Awake", "LooseChild.OnEnable", "frame", "Loose.Start",
      "LooseChild.Start", "Loose.Update", "LooseChild.Update"},
     [](World& w) {
         GameObject* child = w.eng.FindObject("Root/A/Loose/LooseChild");
         ASSERT_NE(child, nullptr);
         EXPECT_TRUE(child->activeInHierarchy());
         EXPECT_EQ(child->scene(), w.eng.activeScene());
     }},
    {"SceneChangeAtEndOfFrame", true,
     [](World& w) {
         w.eng.SetSceneFactory(NextScene);
         // Only queues the change: "called" is logged first. The old scene goes at the end of the
         // first frame and Next awakes right after it, but starts in the second.
         w.eng.LoadScene("B");
         w.Mark("called");
         w.Step(2);
     },
     Join({{"called", "frame"}, kDisableAll, kDestroyAll,
           {"Next.Awake", "Next.OnEnable", "frame", "Next.Start", "Next.Update"}}),
     [](World& w) {
         EXPECT_EQ(w.eng.activeScene()->name(), "B");
         EXPECT_FALSE(w.root);
         EXPECT_FALSE(w.a1Probe);
         // B never awoke and so logs no OnDestroy, but it is gone with its scene all the same.
         EXPECT_FALSE(w.bProbe);
     }},
};

class Lifecycle : public testing::TestWithParam<LifecycleCase> {};

TEST_P(Lifecycle, NotifiesInOrder) {
    const LifecycleCase& c = GetParam();
    // A new World for each row, so no objects, counters or hooks carry over.
    World w;
    if (c.entered) {
        w.Enter();
        w.Step();
        gLog.clear();
    }
    c.act(w);
    EXPECT_EQ(gLog, c.expected);
    if (c.check) c.check(w);
}

INSTANTIATE_TEST_SUITE_P(Table, Lifecycle, testing::ValuesIn(kLifecycleCases),
                         [](const testing::TestParamInfo<LifecycleCase>& info) { return std::string(info.param.name); });

// Every OnDisable of a deactivated subtree runs with the whole subtree already
// inactive, whether it is deactivated or destroyed.
TEST(LifecycleDisable, WholeSubtreeIsInactiveAtEachOnDisable) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "Destroy" : "SetActive(false)");
        World w;
        w.Enter();
        w.Step();
        // Counts the hook's calls. Without the check for 4 (A1, A and the two on Root), the test
        // would pass even if the hook never ran.
        int seen = 0;
        LifeProbe::onDisable = [&](LifeProbe&) {
            ++seen;
            EXPECT_FALSE(w.root->activeInHierarchy());
            EXPECT_FALSE(w.a->activeInHierarchy());
            EXPECT_FALSE(w.a1->activeInHierarchy());
        };
        if (destroy) engine::Destroy(w.root.Get());
        else w.root->SetActive(false);
        // Needed for Destroy, which acts at the end of the frame. After SetActive(false) the four
        // calls have already been made.
        w.Step();
        EXPECT_EQ(seen, 4);
    }
}

// A long run of activations, enablings and moves in the tree: after each, every
// component has had exactly one more OnEnable than OnDisable while it is active and
// enabled (else as many), and the next frame updates exactly those components.
TEST(LifecycleSequence, NotificationsPairUpAndUpdatesFollowActivity) {
    World w;
    w.Enter();
    w.Step();
    const std::vector<Ref<GameObject>> objects = {w.root, w.a, w.a1, w.b};
    const std::vector<Ref<LifeProbe>> probes = {w.rootProbe, w.rootProbe2, w.aProbe, w.a1Probe, w.bProbe};
    // A fixed seed gives the same moves in each run, so a failing step number can be reproduced.
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, so they are dropped. The first two
        // draws show the path: next(3) gives 0 and next(4) gives 2, so step 0 toggles A1.
        return (seed >> 8) % n;
    };
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        switch (next(3)) {
            case 0: {
                auto& o = objects[next(4)];
                o->SetActive(!o->activeSelf());
                break;
            }
            case 1: {
                auto& p = probes[next(5)];
                p->SetEnabled(!p->enabled());
                break;
            }
            case 2: {
                // A move under another object (a move that would make a cycle is refused).
                auto& o = objects[1 + next(3)];
                // The moved object is A, A1 or B, never Root, which stays at the top of the scene.
                // The new parent can be any of the four, even the object itself or one below it.
                o->SetParent(objects[next(4)].Get());
                break;
            }
        }
        std::vector<int> before;
        for (auto& p : probes) {
            // Checked before the frame, so the notifications must already have been sent by the
            // call itself. For a probe that was never active, both counts are 0.
            EXPECT_EQ(p->enables - p->disables, p->isActiveAndEnabled() ? 1 : 0) << p->name() << p->label;
            before.push_back(p->updates);
        }
        w.Step();
        // A probe active for the first time also counts one update here, as its Start and first
        // Update share a frame.
        for (size_t i = 0; i < probes.size(); ++i)
            EXPECT_EQ(probes[i]->updates - before[i], probes[i]->isActiveAndEnabled() ? 1 : 0)
                << probes[i]->name() << probes[i]->label;
    }
}

}  // namespace
