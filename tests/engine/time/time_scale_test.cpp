// The time scale: what stands still at scale 0 and what slows down at 0.5 (scaled
// waits, physics steps, scheduled calls, tweens, deltaTime) and what runs on
// regardless (WaitRealtime, unscaledDeltaTime, Update).
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/platform.h"
#include "engine/time/time.h"
#include "engine/time/tween.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Routine;

constexpr double kDt = 1.0 / 60;

class ClockProbe : public engine::Component {
    CRADLE_COMPONENT(ClockProbe)
public:
    int updates = 0, fixedUpdates = 0, pings = 0;
    bool scaledDone = false, realtimeDone = false;
    float tweenValue = -1;
    bool tweenDone = false;
    double lastDelta = -1, lastUnscaledDelta = -1;

    void Update() override {
        ++updates;
        lastDelta = engine::Time::deltaTime();
        lastUnscaledDelta = engine::Time::unscaledDeltaTime();
    }
    void FixedUpdate() override { ++fixedUpdates; }
    void Ping() { ++pings; }

    Routine Scaled(float s) {
        co_await engine::WaitSeconds{s};
        scaledDone = true;
    }
    Routine Realtime(float s) {
        co_await engine::WaitRealtime{s};
        realtimeDone = true;
    }
};

CRADLE_REGISTER(ClockProbe)
void ClockProbe::reflect(engine::Reflection<ClockProbe>& r) {
    r.field("updates", &ClockProbe::updates).op("Ping", &ClockProbe::Ping);
}

// After one warm-up frame (which starts the probe and leaves 1/60 s in the physics
// accumulator), each row sets the scale, starts a 1 s scaled wait, a 1 s realtime
// wait, a 1 s Invoke and a 1 s tween from 0 to 1, then runs `frames` frames at 60 a
// second.
struct ScaleCase {
    const char* name;
    float scale;
    int frames;
    bool scaledDone, realtimeDone, invoked;
    float tweenValue;
    bool tweenDone;
    int fixedSteps;
    friend void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }
};

const ScaleCase kScaleCases[] = {
    // 61/60 s gathered in steps of 0.02 s: 50 steps.
    {"NormalOneSecond", 1, 60, true, true, true, 1.0f, true, 50},
    {"NormalJustShort", 1, 59, false, false, false, 59.0f / 60, false, 50},
    {"HalfOneSecond", 0.5f, 60, false, true, false, 0.5f, false, 25},
    {"HalfTwoSeconds", 0.5f, 120, true, true, true, 1.0f, true, 50},
    {"ZeroOneSecond", 0, 60, false, true, false, 0.0f, false, 0},
    {"ZeroTenSeconds", 0, 600, false, true, false, 0.0f, false, 0},
};

class TimeScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(TimeScale, ScalesWaitsStepsCallsAndTweens) {
    const ScaleCase& c = GetParam();
    engine::Engine eng;
    auto scene = std::make_unique<engine::Scene>("A", 0);
    auto root = std::make_shared<GameObject>("Root");
    Ref<ClockProbe> p(root->AddComponent<ClockProbe>());
    scene->AddRoot(root);
    eng.EnterScene(std::move(scene));
    eng.Frame(kDt);
    ASSERT_EQ(p->fixedUpdates, 0);

    engine::Time::SetTimeScale(c.scale);
    p->StartRoutine(p->Scaled(1));
    p->StartRoutine(p->Realtime(1));
    p->Invoke("Ping", 1);
    engine::TweenValue(
        *p, 0, 1, 1, [q = p.Get()](float v) { q->tweenValue = v; }, [q = p.Get()] { q->tweenDone = true; });
    for (int i = 0; i < c.frames; ++i) eng.Frame(kDt);

    EXPECT_EQ(p->scaledDone, c.scaledDone);
    EXPECT_EQ(p->realtimeDone, c.realtimeDone);
    EXPECT_EQ(p->pings, c.invoked ? 1 : 0);
    EXPECT_NEAR(p->tweenValue, c.tweenValue, 1e-4);
    EXPECT_EQ(p->tweenDone, c.tweenDone);
    EXPECT_EQ(p->fixedUpdates, c.fixedSteps);
    EXPECT_EQ(p->updates, c.frames + 1);  // Update ignores the scale
    EXPECT_NEAR(p->lastDelta, kDt * c.scale, 1e-9);
    EXPECT_NEAR(p->lastUnscaledDelta, kDt, 1e-9);
    EXPECT_NEAR(engine::Time::time(), kDt * (1 + c.scale * c.frames), 1e-4);
    EXPECT_NEAR(engine::Time::unscaledTime(), kDt * (1 + c.frames), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Table, TimeScale, testing::ValuesIn(kScaleCases),
                         [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

// Waits and calls frozen at scale 0 go on from where they stood once it is back.
TEST(TimeScaleResume, FrozenProgressResumesWhereItStood) {
    engine::Engine eng;
    auto go = GameObject::Create("Root");
    Ref<ClockProbe> p(go->AddComponent<ClockProbe>());
    eng.Frame(kDt);
    p->StartRoutine(p->Scaled(1));
    p->Invoke("Ping", 1);
    for (int i = 0; i < 30; ++i) eng.Frame(kDt);
    engine::Time::SetTimeScale(0);
    for (int i = 0; i < 100; ++i) eng.Frame(kDt);
    EXPECT_FALSE(p->scaledDone);
    engine::Time::SetTimeScale(1);
    for (int i = 0; i < 29; ++i) eng.Frame(kDt);
    EXPECT_FALSE(p->scaledDone);
    EXPECT_EQ(p->pings, 0);
    eng.Frame(kDt);
    EXPECT_TRUE(p->scaledDone);
    EXPECT_EQ(p->pings, 1);
}

TEST(TimeScaleResume, NegativeScaleIsZero) {
    engine::Engine eng;
    engine::Time::SetTimeScale(-2);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    eng.Frame(kDt);
    EXPECT_EQ(engine::Time::deltaTime(), 0);
}

// NaN or infinity would make every scaled timer and the frame's physics steps
// endless; such a scale is refused with an error, and time runs on as it was.
TEST(TimeScaleResume, NonFiniteScaleIsRefused) {
    engine::EngineConfig quiet;
    quiet.logToStderr = false;
    engine::Engine eng(quiet);
    engine::Time::SetTimeScale(0.5f);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        engine::Time::SetTimeScale(bad);
        EXPECT_EQ(engine::Time::timeScale(), 0.5f) << bad;
    }
    eng.Frame(kDt);
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), static_cast<float>(kDt * 0.5));
    size_t errors = 0;
    for (const auto& e : eng.platform().log.entries()) errors += e.level == engine::LogLevel::Error;
    EXPECT_EQ(errors, 3u);
}

}  // namespace
