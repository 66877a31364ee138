// The engine's frame: the documented order of one frame's work, application focus
// notifications, and the main-thread queue fed from other threads.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/time/time.h"
#include "engine/time/tween.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Routine;

// The frame-order and focus tests compare this log whole and in order, so each clears it once its
// setup is done.
std::vector<std::string> gLog;

// Logs every call it gets as "<object>.<call>".
class FrameProbe : public engine::Component {
    CRADLE_COMPONENT(FrameProbe)
public:
    void Awake() override { Note("Awake"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus(true)" : "Focus(false)"); }
    void OnApplicationPause(bool p) override { Note(p ? "Pause(true)" : "Pause(false)"); }
    void Ping() { Note("Invoked"); }
    Routine AfterStep() {
        // The wait is as long as the 0.02 s frame that the test measures, so the routine resumes
        // within that frame.
        co_await engine::WaitSeconds{0.02f};
        Note("Routine");
    }
    void Note(const std::string& what) { gLog.push_back(name() + "." + what); }
};

CRADLE_REGISTER(FrameProbe)
void FrameProbe::reflect(engine::Reflection<FrameProbe>& r) { r.op("Ping", &FrameProbe::Ping); }

std::unique_ptr<engine::Scene> OneProbeScene(const std::string& name, const std::string& object) {
    // The scene and its object are built outside the running engine, so adding the probe calls
    // nothing yet. Awake comes when the engine enters the scene.
    auto scene = std::make_unique<engine::Scene>(name, 0);
    auto go = std::make_shared<GameObject>(object);
    go->AddComponent<FrameProbe>();
    scene->AddRoot(go);
    return scene;
}

// One frame with every kind of work due: the posted work, one physics
// step, a new component's Start, Update, a scheduled call, a routine, a tween,
// LateUpdate, a destruction and a scene change, in the order engine.h gives.
TEST(FrameOrder, OneFrameRunsItsWorkInTheDocumentedOrder) {
    engine::Engine eng;
    gLog.clear();
    eng.EnterScene(OneProbeScene("A", "Old"));
    eng.SetSceneFactory([](const std::string& n, std::vector<std::string>&) { return OneProbeScene(n, "Next"); });
    // Old's Start is used up here, which leaves New as the one component with a Start due in the
    // measured frame.
    eng.Frame(0.01);  // starts Old; no physics step yet
    Ref<FrameProbe> old(eng.FindObject("Old")->GetComponent<FrameProbe>());
    // New awakes at once, before the log is cleared, but starts in the next frame. The physics
    // step comes before that Start, so New has no FixedUpdate line.
    auto fresh = GameObject::Create("New");
    fresh->AddComponent<FrameProbe>();
    eng.Post([] { gLog.push_back("Posted"); });
    old->Invoke("Ping", 0.02f);
    old->StartRoutine(old->AfterStep());
    // The Invoke delay, the routine's wait and the tween all last 0.02 s, so all three fall due in
    // the same frame and their order can be compared.
    engine::TweenValue(*old, 0, 1, 0.02f, [](float) {}, [] { gLog.push_back("Tween"); });
    // Destroy and LoadScene only queue their work. Old still gets Update and LateUpdate, and its
    // destruction comes before the scene change that removes New.
    engine::Destroy(&old->gameObject());
    eng.LoadScene("B");
    gLog.clear();

    eng.Frame(0.02);  // 0.03 s gathered: one physics step
    // Next awakes at the very end and has no Start line, since that waits for the following frame.
    const std::vector<std::string> expected = {
        "Posted",        "Old.FixedUpdate", "New.Start",  "Old.Update",    "New.Update",  "Old.Invoked",
        "Old.Routine",   "Tween",           "Old.LateUpdate", "New.LateUpdate", "Old.OnDisable", "Old.OnDestroy",
        "New.OnDisable", "New.OnDestroy",   "Next.Awake"};
    EXPECT_EQ(gLog, expected);
}

// --- Application focus ------------------------------------------------------------

struct FocusCase {
    const char* name;
    // Must not be empty, because the test reads focus.back() as the final state.
    std::vector<bool> focus;  // SetFocus calls in turn
    std::vector<std::string> expected;
    // gtest calls this to print a failing case by name.
    friend void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }
};

// A loss sends focus before pause and a gain undoes them in reverse. A call that changes nothing
// sends nothing, and a new engine counts as focused, hence the empty list for GainWhileFocused.
const FocusCase kFocusCases[] = {
    {"Lose", {false}, {"P.Focus(false)", "P.Pause(true)"}},
    {"LoseThenGain", {false, true}, {"P.Focus(false)", "P.Pause(true)", "P.Pause(false)", "P.Focus(true)"}},
    {"GainWhileFocused", {true}, {}},
    {"LoseTwice", {false, false}, {"P.Focus(false)", "P.Pause(true)"}},
};

class Focus : public testing::TestWithParam<FocusCase> {};

TEST_P(Focus, PairsFocusWithPause) {
    engine::Engine eng;
    auto go = GameObject::Create("P");
    go->AddComponent<FrameProbe>();
    // Lets the probe awake and start, so that only focus and pause calls follow the clear.
    eng.Frame(1.0 / 60);
    gLog.clear();
    for (bool f : GetParam().focus) eng.SetFocus(f);
    EXPECT_EQ(gLog, GetParam().expected);
    EXPECT_EQ(eng.focused(), GetParam().focus.back());
}

INSTANTIATE_TEST_SUITE_P(Table, Focus, testing::ValuesIn(kFocusCases),
                         [](const testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

// --- The main-thread queue ---------------------------------------------------------

TEST(MainThreadQueue, WorkPostedFromAnotherThreadRunsInTheNextFrameOnTheMainThread) {
    engine::Engine eng;
    const auto mainThread = std::this_thread::get_id();
    std::vector<int> ran;
    std::vector<std::thread::id> ranOn;
    std::vector<uint64_t> ranIn;
    std::thread worker([&] {
        // The closures run after this loop has ended, so i is captured by value. The vectors need
        // no lock, as the closures touch them on the main thread after the join.
        for (int i = 0; i < 3; ++i)
            eng.Post([&, i] {
                ran.push_back(i);
                ranOn.push_back(std::this_thread::get_id());
                ranIn.push_back(engine::Time::frameCount());
            });
    });
    // Joining first makes sure all three closures are queued before the frame that should run
    // them.
    worker.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the frame";
    eng.Frame(1.0 / 60);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    for (auto id : ranOn) EXPECT_EQ(id, mainThread);
    // The frame count is already raised when the queue is drained, so work in the engine's first
    // frame reads 1.
    EXPECT_EQ(ranIn, (std::vector<uint64_t>{1, 1, 1}));
}

TEST(MainThreadQueue, WorkPostedWhileDrainingWaitsForTheNextFrame) {
    engine::Engine eng;
    std::vector<uint64_t> frames;
    // The inner closure is posted while the queue is being drained. A drain that went on until the
    // queue was empty would give {1, 1} after the first frame.
    eng.Post([&] {
        frames.push_back(engine::Time::frameCount());
        eng.Post([&] { frames.push_back(engine::Time::frameCount()); });
    });
    eng.Frame(1.0 / 60);
    EXPECT_EQ(frames, (std::vector<uint64_t>{1}));
    eng.Frame(1.0 / 60);
    EXPECT_EQ(frames, (std::vector<uint64_t>{1, 2}));
}

TEST(MainThreadQueue, ManyThreadsPostingAtOnceLoseNothing) {
    engine::Engine eng;
    // A plain int is enough: the threads only post, and the increments run inside Frame on the
    // main thread.
    int count = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) eng.Post([&] { ++count; });
        });
    for (int i = 0; i < 20; ++i) eng.Frame(1.0 / 60);  // drains while they post
    for (auto& t : threads) t.join();
    // Runs whatever was posted after the last of the 20 frames. With the threads joined, the total
    // must be 4 * 500 = 2000.
    eng.Frame(1.0 / 60);
    EXPECT_EQ(count, 2000);
}

}  // namespace
