// Scheduling by name: Invoke("Op", s) runs a registered operation after s seconds
// of scaled time, in the frame where the time has passed; it survives
// deactivation, and destruction, a scene change or CancelInvoke end it.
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

constexpr double kDt = 1.0 / 60;

class Pinger : public engine::Component {
    CRADLE_COMPONENT(Pinger)
public:
    std::vector<uint64_t> pings, pongs;  // frames of each call
    bool repeat = false;                 // Ping schedules itself again
    void Ping() {
        pings.push_back(engine::Time::frameCount());
        if (repeat) Invoke("Ping", 0.5f);
    }
    void Pong() { pongs.push_back(engine::Time::frameCount()); }
    void Take(int) {}
};

CRADLE_REGISTER(Pinger)
void Pinger::reflect(engine::Reflection<Pinger>& r) {
    r.op("Ping", &Pinger::Ping).op("Pong", &Pinger::Pong).op("Take", &Pinger::Take);
}

struct Fixture {
    engine::Engine eng;
    Ref<GameObject> go;
    Ref<Pinger> pinger;
    Fixture() {
        auto scene = std::make_unique<engine::Scene>("A", 0);
        auto root = std::make_shared<GameObject>("Root");
        go = Ref<GameObject>(root);
        pinger = root->AddComponent<Pinger>();
        scene->AddRoot(root);
        eng.EnterScene(std::move(scene));
        eng.SetSceneFactory(
            [](const std::string& n, std::vector<std::string>&) { return std::make_unique<engine::Scene>(n, 1); });
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) eng.Frame(kDt);
    }
};

// Ping is scheduled for 1 s after frame 2; at frame 10 the event happens.
struct InvokeCase {
    const char* name;
    std::function<void(Fixture&)> event;
    std::vector<uint64_t> pings;
    friend void PrintTo(const InvokeCase& c, std::ostream* os) { *os << c.name; }
};

const InvokeCase kInvokeCases[] = {
    {"Nothing", [](Fixture&) {}, {62}},
    {"ObjectDeactivated", [](Fixture& f) { f.go->SetActive(false); }, {62}},
    {"ComponentDisabled", [](Fixture& f) { f.pinger->SetEnabled(false); }, {62}},
    {"ObjectDestroyed", [](Fixture& f) { engine::Destroy(f.go.Get()); }, {}},
    {"ComponentDestroyed", [](Fixture& f) { engine::Destroy(f.pinger.Get()); }, {}},
    {"SceneChange", [](Fixture& f) { f.eng.LoadScene("B"); }, {}},
    {"CancelByName", [](Fixture& f) { f.pinger->CancelInvoke("Ping"); }, {}},
    {"CancelOtherName", [](Fixture& f) { f.pinger->CancelInvoke("Pong"); }, {62}},
    {"CancelAll", [](Fixture& f) { f.pinger->CancelInvoke(); }, {}},
    {"ScheduledAgain", [](Fixture& f) { f.pinger->Invoke("Ping", 0.5f); }, {40, 62}},
};

class Invokes : public testing::TestWithParam<InvokeCase> {};

TEST_P(Invokes, RunAfterScaledTimeUnlessEnded) {
    const InvokeCase& c = GetParam();
    Fixture f;
    f.Step(2);
    f.pinger->Invoke("Ping", 1);
    EXPECT_TRUE(f.pinger->IsInvoking("Ping"));
    EXPECT_FALSE(f.pinger->IsInvoking("Pong"));
    f.Step(8);
    c.event(f);
    f.Step(100);
    EXPECT_EQ(f.pinger->pings, c.pings);
    EXPECT_FALSE(f.pinger->IsInvoking("Ping"));
}

INSTANTIATE_TEST_SUITE_P(Table, Invokes, testing::ValuesIn(kInvokeCases),
                         [](const testing::TestParamInfo<InvokeCase>& info) { return std::string(info.param.name); });

// Scheduled from inside Update, the call counts its time from the next frame on,
// as the waits of routines do; an operation may schedule itself again.
TEST(InvokeTiming, FromInsideAFrameAndRepeating) {
    Fixture f;
    f.Step(4);
    f.pinger->repeat = true;
    f.pinger->Invoke("Ping", 0.5f);
    f.Step(100);
    EXPECT_EQ(f.pinger->pings, (std::vector<uint64_t>{34, 64, 94}));
}

TEST(InvokeTiming, SeveralCallsRunInTheirOwnFrames) {
    Fixture f;
    f.pinger->Invoke("Pong", 0.25f);
    f.pinger->Invoke("Ping", 0.5f);
    f.pinger->Invoke("Pong", 1);
    f.pinger->Invoke("Ping", 0.1f);  // a little over 0.1 s as a float: still 6 frames
    f.Step(70);
    EXPECT_EQ(f.pinger->pings, (std::vector<uint64_t>{6, 30}));
    EXPECT_EQ(f.pinger->pongs, (std::vector<uint64_t>{15, 60}));
}

TEST(InvokeTiming, UnknownOrArgumentOperationIsRefusedWithAnError) {
    Fixture f;
    const size_t logged = f.eng.platform().log.entries().size();
    f.pinger->Invoke("Nope", 0.1f);
    f.pinger->Invoke("Take", 0.1f);  // takes an argument: not invocable by name
    EXPECT_FALSE(f.pinger->IsInvoking("Nope"));
    EXPECT_FALSE(f.pinger->IsInvoking("Take"));
    EXPECT_EQ(f.eng.platform().log.entries().size(), logged + 2);
    f.Step(10);
}

}  // namespace
