// Routines: the frame in which each kind of wait ends, stopping by handle, by
// deactivation, by destruction and by a scene change, and what does not stop them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/platform.h"
#include "engine/time/time.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Routine;

constexpr double kDt = 1.0 / 60;

// Frames in which routines reached their marks.
std::vector<uint64_t> gMarks;
void Mark() { gMarks.push_back(engine::Time::frameCount()); }

class RoutineProbe : public engine::Component {
    CRADLE_COMPONENT(RoutineProbe)
public:
    int ticks = 0;                             // steps of the counting routines
    std::function<void()> nextUpdate;          // run once, from the next Update
    engine::RoutineHandle selfHandle;          // for a routine that stops itself

    void Update() override {
        if (auto f = std::move(nextUpdate)) {
            nextUpdate = nullptr;
            f();
        }
    }

    // Counts a step every frame, forever.
    Routine Count() {
        for (;;) {
            co_await engine::NextFrame{};
            ++ticks;
        }
    }
    // Counts three steps, then stops itself by its own handle; `thenReturn` ends the
    // body at once, else it waits on (and must never be resumed).
    Routine StopsItself(bool thenReturn) {
        for (;;) {
            co_await engine::NextFrame{};
            if (++ticks == 3) {
                StopRoutine(selfHandle);
                if (thenReturn) co_return;
                co_await engine::NextFrame{};
                ADD_FAILURE() << "a stopped routine was resumed";
            }
        }
    }
};

CRADLE_REGISTER(RoutineProbe)
void RoutineProbe::reflect(engine::Reflection<RoutineProbe>& r) { r.field("ticks", &RoutineProbe::ticks); }

// Routine bodies for the wait table.
Routine Seconds(std::vector<float> waits) {
    for (float s : waits) {
        co_await engine::WaitSeconds{s};
        Mark();
    }
}
Routine Realtime(float s) {
    co_await engine::WaitRealtime{s};
    Mark();
}
Routine Frames(int n) {
    for (int i = 0; i < n; ++i) {
        co_await engine::NextFrame{};
        Mark();
    }
}
Routine Until(std::function<bool()> pred) {
    co_await engine::WaitUntil{std::move(pred)};
    Mark();
}
Routine Instant() {
    Mark();
    co_return;
}
// Awaits `child`, marks, then waits one more frame and marks again.
Routine Parent(std::function<Routine()> child) {
    co_await child();
    Mark();
    co_await engine::NextFrame{};
    Mark();
}

struct Fixture {
    engine::Engine eng;
    Ref<GameObject> go;
    Ref<RoutineProbe> probe;

    explicit Fixture(const std::string& sceneName = "A") {
        gMarks.clear();
        auto scene = std::make_unique<engine::Scene>(sceneName, 0);
        auto root = std::make_shared<GameObject>("Root");
        go = Ref<GameObject>(root);
        probe = root->AddComponent<RoutineProbe>();
        scene->AddRoot(root);
        eng.EnterScene(std::move(scene));
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) eng.Frame(kDt);
    }
    uint64_t frame() const { return engine::Time::frameCount(); }
};

struct WaitCase {
    const char* name;
    float timeScale;
    // Builds the routine; `start` is the frame in which it starts.
    std::function<Routine(uint64_t start)> make;
    std::vector<uint64_t> marksAfterStart;  // frames of the marks, counted from the start
    int frames = 150;                       // frames to run
    friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
};

const WaitCase kWaitCases[] = {
    {"WaitSecondsTwo", 1, [](uint64_t) { return Seconds({2}); }, {120}},
    {"WaitSecondsHalf", 1, [](uint64_t) { return Seconds({0.5f}); }, {30}},
    {"WaitSecondsTenth", 1, [](uint64_t) { return Seconds({0.1f}); }, {6}},
    {"WaitSecondsBackToBack", 1, [](uint64_t) { return Seconds({1, 1}); }, {60, 120}},
    {"WaitSecondsAtHalfScale", 0.5f, [](uint64_t) { return Seconds({1}); }, {120}},
    {"WaitSecondsAtScaleZero", 0, [](uint64_t) { return Seconds({0.1f}); }, {}},
    {"WaitRealtimeAtScaleZero", 0, [](uint64_t) { return Realtime(1); }, {60}},
    {"WaitRealtimeAtHalfScale", 0.5f, [](uint64_t) { return Realtime(1); }, {60}},
    {"NextFrame", 1, [](uint64_t) { return Frames(1); }, {1}},
    {"NextFrameThrice", 1, [](uint64_t) { return Frames(3); }, {1, 2, 3}},
    {"WaitUntilBecomesTrue", 1,
     [](uint64_t start) { return Until([start] { return engine::Time::frameCount() >= start + 7; }); }, {7}},
    {"WaitUntilAlreadyTrue", 1, [](uint64_t) { return Until([] { return true; }); }, {1}},
    {"WaitUntilNeverTrue", 1, [](uint64_t) { return Until([] { return false; }); }, {}},
    {"NoWaitRunsAtOnce", 1, [](uint64_t) { return Instant(); }, {0}},
    {"ChildWaitingSeconds", 1, [](uint64_t) { return Parent([] { return Seconds({0.5f}); }); }, {30, 30, 31}},
    {"ChildWaitingFrames", 1, [](uint64_t) { return Parent([] { return Frames(2); }); }, {1, 2, 2, 3}},
    {"ChildEndingAtOnce", 1, [](uint64_t) { return Parent([] { return Instant(); }); }, {0, 0, 1}},
    {"GrandchildWaitingSeconds", 1,
     [](uint64_t) { return Parent([] { return Parent([] { return Seconds({1}); }); }); }, {60, 60, 61, 61, 62}},
};

class Waits : public testing::TestWithParam<WaitCase> {};

// Each wait ends in the same frame whether the routine starts between frames or
// from inside an Update.
TEST_P(Waits, EndInTheExpectedFrame) {
    const WaitCase& c = GetParam();
    for (bool fromUpdate : {false, true}) {
        SCOPED_TRACE(fromUpdate ? "started from Update" : "started between frames");
        Fixture f;
        f.Step(3);
        engine::Time::SetTimeScale(c.timeScale);
        uint64_t start = 0;
        auto begin = [&] {
            start = f.frame();
            EXPECT_TRUE(f.probe->StartRoutine(c.make(start)));
        };
        if (fromUpdate) f.probe->nextUpdate = begin;
        else begin();
        f.Step(c.frames);
        std::vector<uint64_t> got;
        for (uint64_t m : gMarks) got.push_back(m - start);
        EXPECT_EQ(got, c.marksAfterStart);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Waits, testing::ValuesIn(kWaitCases),
                         [](const testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

TEST(Routines, StopByHandleStopsOnlyThatRoutine) {
    Fixture f;
    auto other = GameObject::Create("Other");
    auto* otherProbe = other->AddComponent<RoutineProbe>();
    auto h = f.probe->StartRoutine(f.probe->Count());
    auto h2 = otherProbe->StartRoutine(otherProbe->Count());
    ASSERT_TRUE(h);
    ASSERT_TRUE(h2);
    EXPECT_NE(h, h2);
    f.Step(3);
    f.probe->StopRoutine(h);
    f.Step(3);
    EXPECT_EQ(f.probe->ticks, 3);
    EXPECT_EQ(otherProbe->ticks, 6);
    f.probe->StopRoutine(h);                     // again: nothing
    f.probe->StopRoutine(engine::RoutineHandle{});  // never set: nothing
    f.Step();
    EXPECT_EQ(otherProbe->ticks, 7);
    EXPECT_EQ(f.eng.routines().Count(), 1u);
}

// What happens to a running counting routine (3 frames in) when its object or
// component meets each event: its count 3 frames later. Destruction and scene
// changes happen at the end of the frame, so the routine still counts in that one.
struct StopCase {
    const char* name;
    std::function<void(Fixture&)> event;
    int ticksAfter;
    friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

const StopCase kStopCases[] = {
    {"Nothing", [](Fixture&) {}, 6},
    {"ComponentDisabled", [](Fixture& f) { f.probe->SetEnabled(false); }, 6},
    {"ComponentDisabledAndEnabled",
     [](Fixture& f) {
         f.probe->SetEnabled(false);
         f.probe->SetEnabled(true);
     },
     6},
    {"ObjectDeactivated", [](Fixture& f) { f.go->SetActive(false); }, 3},
    {"ObjectDeactivatedAndReactivated",
     [](Fixture& f) {
         f.go->SetActive(false);
         f.go->SetActive(true);  // not restarted
     },
     3},
    {"ParentDeactivated",
     [](Fixture& f) {
         auto parent = GameObject::Create("Parent");
         f.go->SetParent(parent.Get());
         parent->SetActive(false);
     },
     3},
    {"ObjectDestroyed", [](Fixture& f) { engine::Destroy(f.go.Get()); }, 4},
    {"ComponentDestroyed", [](Fixture& f) { engine::Destroy(f.probe.Get()); }, 4},
    {"StopAllRoutines", [](Fixture& f) { f.probe->StopAllRoutines(); }, 3},
    {"SceneChange",
     [](Fixture& f) {
         f.eng.SetSceneFactory([](const std::string& n, std::vector<std::string>&) {
             return std::make_unique<engine::Scene>(n, 1);
         });
         f.eng.LoadScene("B");
     },
     4},
};

class RoutineStops : public testing::TestWithParam<StopCase> {};

TEST_P(RoutineStops, OnDeactivationDestructionOrSceneChangeOnly) {
    const StopCase& c = GetParam();
    Fixture f;
    ASSERT_TRUE(f.probe->StartRoutine(f.probe->Count()));
    f.Step(3);
    ASSERT_EQ(f.probe->ticks, 3);
    c.event(f);
    f.Step(3);
    EXPECT_EQ(f.probe->ticks, c.ticksAfter);
    EXPECT_EQ(f.eng.routines().Count(), c.ticksAfter == 6 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, RoutineStops, testing::ValuesIn(kStopCases),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// A routine that stops itself ends, and leaves the owner's bookkeeping intact: its
// other routines still stop when the object is deactivated.
TEST(Routines, RoutineThatStopsItself) {
    for (bool thenReturn : {true, false}) {
        SCOPED_TRACE(thenReturn ? "returns after stopping" : "waits after stopping");
        Fixture f;
        f.probe->selfHandle = f.probe->StartRoutine(f.probe->StopsItself(thenReturn));
        ASSERT_TRUE(f.probe->selfHandle);
        f.Step(5);
        EXPECT_EQ(f.probe->ticks, 3);
        EXPECT_EQ(f.eng.routines().Count(), 0u);

        gMarks.clear();
        ASSERT_TRUE(f.probe->StartRoutine(Frames(100)));
        f.Step(2);
        f.go->SetActive(false);
        f.Step(3);
        EXPECT_EQ(gMarks.size(), 2u) << "the second routine kept running after deactivation";
        EXPECT_EQ(f.eng.routines().Count(), 0u);
    }
}

// Deactivating the object while a routine awaits a child routine stops both; the
// scheduler lets go of both without touching either after it is gone.
TEST(Routines, DeactivationWhileAwaitingChild) {
    Fixture f;
    ASSERT_TRUE(f.probe->StartRoutine(Parent([] { return Frames(10); })));
    f.Step(2);
    EXPECT_EQ(gMarks.size(), 2u);
    f.go->SetActive(false);
    f.Step(15);
    EXPECT_EQ(gMarks.size(), 2u);
    EXPECT_EQ(f.eng.routines().Count(), 0u);
}

TEST(Routines, StopByHandleWhileAwaitingChildStopsTheChild) {
    Fixture f;
    auto h = f.probe->StartRoutine(Parent([] { return Frames(10); }));
    f.Step(2);
    f.probe->StopRoutine(h);
    f.Step(15);
    EXPECT_EQ(gMarks.size(), 2u);
    EXPECT_EQ(f.eng.routines().Count(), 0u);
}

TEST(Routines, StartOnInactiveObjectFailsGracefully) {
    Fixture f;
    f.go->SetActive(false);
    const size_t logged = f.eng.platform().log.entries().size();
    auto h = f.probe->StartRoutine(Instant());
    EXPECT_FALSE(h);
    EXPECT_TRUE(gMarks.empty()) << "the body must not run";
    EXPECT_EQ(f.eng.routines().Count(), 0u);
    EXPECT_GT(f.eng.platform().log.entries().size(), logged) << "a warning says why";
    f.go->SetActive(true);
    f.Step(2);
    EXPECT_TRUE(gMarks.empty());
}

TEST(Routines, StartOnDestroyedComponentFailsGracefully) {
    Fixture f;
    engine::Destroy(f.probe.Get());
    f.Step();
    EXPECT_FALSE(f.probe->StartRoutine(Instant()));
    EXPECT_TRUE(gMarks.empty());
}

}  // namespace
