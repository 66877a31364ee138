// ParticleEmitter's simulation: the live count settles at rate x lifetime and is
// capped by the pool, bursts give their count, scaled time drives it (a paused
// game holds every particle still), size and colour follow a particle's age,
// world and local space, one-shot emitters, replays from a seed, and scene data
// that cannot make a sensible emitter is a load fault naming the field.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/data/scene_loader.h"
#include "engine/particles/particle_emitter.h"
#include "engine/time/time.h"

namespace {

using engine::ParticleEmitter;

// The fixed frame step. Seconds and MeanCount convert with it, so one second is 60 frames.
constexpr double kDt = 1.0 / 60;

// Wraps the fields in a scene with one object, "Fx". They are bare JSON members without braces;
// the comma before them is added when there are any, so an empty string also gives a valid
// document. The name "small" has to match the "small.json" passed to Build, because the loader
// reports a name that differs from its file.
std::string Scene(const std::string& emitterFields, const std::string& transform = R"({"position": [0, 0, 0]})") {
    return R"({"name": "small", "objects": [{"name": "Fx", "transform": )" + transform +
           R"(, "components": [{"type": "ParticleEmitter")" + (emitterFields.empty() ? "" : ", " + emitterFields) +
           "}]}]}";
}

// Builds without an engine and drops the scene, for tests that need nothing but the faults.
std::vector<std::string> Faults(const std::string& doc) {
    std::vector<std::string> faults;
    engine::SceneLoader::Build(engine::json::parse(doc), "small.json", faults);
    return faults;
}

class ParticleEmitterTest : public ::testing::Test {
protected:
    ParticleEmitterTest() : eng(Quiet()) {}
    static engine::EngineConfig Quiet() {
        engine::EngineConfig c;
        c.logToStderr = false;
        return c;
    }

    // The reference belongs to the scene just entered. The next Enter replaces that scene, so a
    // test that calls it again must use the new reference.
    ParticleEmitter& Enter(const std::string& fields, const std::string& transform = R"({"position": [0, 0, 0]})") {
        std::vector<std::string> faults;
        auto scene = engine::SceneLoader::Build(engine::json::parse(Scene(fields, transform)), "small.json", faults);
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
        eng.EnterScene(std::move(scene));
        return *eng.FindObject("Fx")->GetComponent<ParticleEmitter>();
    }
    void Seconds(double s) {
        // Rounds to whole frames, because a quotient that lands just under a whole number would
        // lose a frame if cut off: 0.2 s has to be 12 frames, not 11.
        for (int i = 0, n = static_cast<int>(std::lround(s / kDt)); i < n; ++i) eng.Frame(kDt);
    }
    // The live count averaged over `s` seconds of frames.
    double MeanCount(ParticleEmitter& e, double s) {
        // The count rises and falls as particles are born and die, so a single reading could hit a
        // peak. Three seconds give 180 samples.
        double sum = 0;
        const int n = static_cast<int>(std::lround(s / kDt));
        for (int i = 0; i < n; ++i) {
            eng.Frame(kDt);
            sum += e.liveCount();
        }
        return sum / n;
    }

    engine::Engine eng;
};

struct SteadyCase {
    const char* name;
    std::string fields;
    // rate x mean lifetime, or maxCount where that is smaller.
    double expected;
    // GoogleTest finds this function by argument lookup and prints the case's name instead of its
    // raw bytes.
    friend void PrintTo(const SteadyCase& c, std::ostream* os) { *os << c.name; }
};

// Takes WithParamInterface, not TestWithParam, because the engine fixture already derives from
// Test and a second Test base would be ambiguous.
class SteadyState : public ParticleEmitterTest, public ::testing::WithParamInterface<SteadyCase> {};

TEST_P(SteadyState, LiveCountSettlesAtRateTimesLifetime) {
    ParticleEmitter& e = Enter(GetParam().fields);
    // The wait must outlast the longest lifetime in the table, 2 s, so that deaths have caught up
    // with births before the average starts. The tolerance of 6 % is 1.2 particles for the first
    // case and 9 for the one with 150.
    Seconds(4);
    EXPECT_NEAR(MeanCount(e, 3), GetParam().expected, GetParam().expected * 0.06);
}

// The expected counts: 20 x 1 = 20; 50 x 1, the middle of 0.5 and 1.5, = 50; 600 x 0.25 = 150,
// with ten births in each frame; and 100 x 2 = 200, which the pool cuts to 40.
INSTANTIATE_TEST_SUITE_P(
    Emitters, SteadyState,
    ::testing::Values(SteadyCase{"FixedLifetime", R"("rate": 20, "lifetime": [1, 1], "maxCount": 500)", 20},
                      SteadyCase{"RangeOfLifetimes", R"("rate": 50, "lifetime": [0.5, 1.5], "maxCount": 500)", 50},
                      SteadyCase{"FasterThanFrames", R"("rate": 600, "lifetime": [0.25, 0.25], "maxCount": 500)", 150},
                      SteadyCase{"CappedByThePool", R"("rate": 100, "lifetime": [2, 2], "maxCount": 40)", 40}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticleEmitterTest, BurstsGiveTheirCountUpToThePool) {
    ParticleEmitter& e = Enter(R"("rate": 0, "burst": 25, "maxCount": 60, "lifetime": [5, 5])");
    eng.Frame(kDt);
    EXPECT_EQ(e.liveCount(), 25) << "a burst on enable";
    // The same operation an action list calls.
    const engine::OpInfo* burst = ParticleEmitter::StaticType().Op("Burst");
    ASSERT_NE(burst, nullptr);
    burst->Invoke(&e);
    EXPECT_EQ(e.liveCount(), 50);
    // The pool has room for ten of these 25, and the rest are dropped rather than replacing live
    // ones or waiting: nothing is left once the lifetime is over.
    burst->Invoke(&e);
    EXPECT_EQ(e.liveCount(), 60) << "the pool caps a burst";
    Seconds(5.1);
    EXPECT_EQ(e.liveCount(), 0) << "all lived out";
}

TEST_F(ParticleEmitterTest, TimeScaleZeroHoldsEveryParticleStill) {
    ParticleEmitter& e = Enter(R"("rate": 30, "lifetime": [1, 1], "speed": [2, 2], "gravity": [0, -3, 0])");
    Seconds(1);
    const int live = e.liveCount();
    // Makes sure there is something to compare, since the loop below would pass on an empty list.
    ASSERT_GT(live, 20);
    // Held by value, because the emitter goes on changing its own particles.
    const auto before = e.particles();
    engine::Time::SetTimeScale(0);
    Seconds(2);
    ASSERT_EQ(e.liveCount(), live);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(e.particles()[i].position, before[i].position);
        EXPECT_EQ(e.particles()[i].age, before[i].age);
    }
    // The scale is set through a static function and not through this test's engine, so it is put
    // back to 1 at the end.
    engine::Time::SetTimeScale(1);
    eng.Frame(kDt);
    EXPECT_NE(e.particles()[0].position, before[0].position) << "they go on when time runs again";
}

TEST_F(ParticleEmitterTest, HalfTimeScaleHalvesTheFlow) {
    ParticleEmitter& e = Enter(R"("rate": 0, "burst": 1, "speed": [2, 2], "spread": 0, "lifetime": [10, 10])");
    engine::Time::SetTimeScale(0.5f);
    Seconds(1);
    // One second at half scale is 0.5 s of game time, and at speed 2 that is 1 unit. Spread 0
    // sends the particle straight up, so y holds the whole distance.
    EXPECT_NEAR(e.particles()[0].position.y, 1.0f, 0.05f);
    engine::Time::SetTimeScale(1);
}

TEST_F(ParticleEmitterTest, SizeAndColourFollowEachParticlesAge) {
    ParticleEmitter& e = Enter(
        R"("rate": 0, "burst": 1, "lifetime": [2, 2], "startSize": 0.2, "endSize": 1.0,
           "startColor": [1, 0, 0, 1], "endColor": [0, 0, 1, 0])");
    Seconds(1);
    ASSERT_EQ(e.liveCount(), 1);
    const ParticleEmitter::Particle& p = e.particles()[0];
    // Age as a share of the lifetime, 1 s of 2 s. The size is then 0.2 + 0.5 x 0.8 = 0.6, and each
    // colour channel lies halfway. One frame is about 0.008 of this lifetime, so the tolerance of
    // 0.02 allows for a frame or two.
    const float t = p.age / p.lifetime;
    EXPECT_NEAR(t, 0.5f, 0.02f);
    EXPECT_NEAR(e.SizeAt(t), 0.6f, 0.02f);
    const engine::Color c = e.ColorAt(t);
    EXPECT_NEAR(c.r, 0.5f, 0.02f);
    EXPECT_NEAR(c.g, 0.0f, 1e-6f);
    EXPECT_NEAR(c.b, 0.5f, 0.02f);
    EXPECT_NEAR(c.a, 0.5f, 0.02f);
    EXPECT_EQ(e.SizeAt(0), 0.2f);
    EXPECT_EQ(e.SizeAt(1), 1.0f);
    EXPECT_EQ(e.ColorAt(1.5f), e.endColor) << "clamped past the end";
}

TEST_F(ParticleEmitterTest, GravityAndStartSpeedMoveParticles) {
    // Straight up at 4 a second, pulled down at 8: after 0.5 s, 4*0.5 - 8*0.25/2 = 1 high.
    ParticleEmitter& e =
        Enter(R"("rate": 0, "burst": 1, "speed": [4, 4], "spread": 0, "gravity": [0, -8, 0], "lifetime": [5, 5])");
    Seconds(0.5);
    EXPECT_NEAR(e.particles()[0].position.y, 1.0f, 0.05f);
    // 4 - 8 x 0.5 = 0, the top of the arc. One frame changes the speed by 8 / 60, about 0.13, so a
    // particle that is a frame too old or too young fails here.
    EXPECT_NEAR(e.particles()[0].velocity.y, 0.0f, 0.05f);
}

TEST_F(ParticleEmitterTest, ConeSpreadBoundsDirectionsAndSphereCoversAll) {
    ParticleEmitter& cone = Enter(R"("rate": 0, "burst": 200, "maxCount": 200, "speed": [1, 1], "spread": 30)");
    float lowest = 1;
    for (const auto& p : cone.particles()) lowest = std::min(lowest, p.velocity.y);
    // At speed 1 the y part of the velocity is the cosine of the angle from straight up. Spread is
    // measured from the axis, so 30 degrees allows nothing below about 0.866. No frame has run
    // yet: the burst is there as soon as the scene is entered.
    EXPECT_GE(lowest, std::cos(30 * engine::kDegToRad) - 1e-4f);
    ParticleEmitter& ball = Enter(R"("rate": 0, "burst": 200, "maxCount": 200, "speed": [1, 1], "shape": "Sphere")");
    int down = 0;
    for (const auto& p : ball.particles()) down += p.velocity.y < 0;
    // Half of the 200 should point down. The standard deviation is about 7, so 30 leaves ample
    // room for chance but still catches a half sphere.
    EXPECT_NEAR(down, 100, 30);
}

TEST_F(ParticleEmitterTest, WorldParticlesStayBehindAndLocalOnesMoveAlong) {
    for (const char* space : {"World", "Local"}) {
        ParticleEmitter& e = Enter(std::string(R"("rate": 0, "burst": 1, "speed": [0, 0], "lifetime": [9, 9], "space": ")") +
                                   space + "\"",
                                   R"({"position": [3, 0, 0]})");
        // The burst was emitted on entering, at x = 3, so this move comes after the birth. With
        // speed 0 nothing else can shift the particle.
        e.transform().SetPosition({10, 0, 0});
        Seconds(0.2);
        const bool world = std::string(space) == "World";
        // World: kept where it was emitted, in world units. Local: at the object's
        // origin, whichever way the object went.
        EXPECT_EQ(e.particles()[0].position, (world ? engine::Vec3{3, 0, 0} : engine::Vec3{0, 0, 0})) << space;
    }
}

TEST_F(ParticleEmitterTest, OnTheCanvasWorldParticlesStartFromTheRectPosition) {
    for (const char* space : {"World", "Local"}) {
        std::vector<std::string> faults;
        // Written out in full because Scene places its object by a transform, and this one needs a
        // rect. The two rect coordinates become x and y, with z at 0.
        const std::string doc = R"({"name": "small", "objects": [{"name": "Fx", "rect": {"position": [100, 50]},
            "components": [{"type": "ParticleEmitter", "rate": 0, "burst": 1, "speed": [0, 0], "space": ")" +
                                std::string(space) + R"("}]}]})";
        eng.EnterScene(engine::SceneLoader::Build(engine::json::parse(doc), "small.json", faults));
        ASSERT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
        const auto& e = *eng.FindObject("Fx")->GetComponent<ParticleEmitter>();
        const bool world = std::string(space) == "World";
        EXPECT_EQ(e.particles()[0].position, (world ? engine::Vec3{100, 50, 0} : engine::Vec3{0, 0, 0})) << space;
    }
}

TEST_F(ParticleEmitterTest, OneShotEmitsForItsDurationThenLivesOut) {
    ParticleEmitter& e = Enter(R"("rate": 60, "looping": false, "duration": 0.5, "lifetime": [0.5, 0.5])");
    Seconds(0.5);
    // 60 x 0.5 = 30, and the first particles are only now reaching the end of their lifetime.
    EXPECT_NEAR(e.liveCount(), 30, 2);
    Seconds(0.2);
    // Not playing means no more births; particles born late are still alive at 0.7 s. The last of
    // them end by 0.5 + 0.5 = 1 s, before the next count at 1.2 s.
    EXPECT_FALSE(e.playing());
    Seconds(0.5);
    EXPECT_EQ(e.liveCount(), 0);
    e.Play();  // a one-shot plays again on demand
    Seconds(0.25);
    EXPECT_GT(e.liveCount(), 10);
}

TEST_F(ParticleEmitterTest, DeactivationClearsAndReactivationPlaysAgain) {
    ParticleEmitter& e = Enter(R"("rate": 0, "burst": 12, "lifetime": [3, 3])");
    Seconds(1);
    e.gameObject().SetActive(false);
    EXPECT_EQ(e.liveCount(), 0);
    e.gameObject().SetActive(true);
    // Exactly one new burst: the old particles were dropped on deactivation and do not come back.
    EXPECT_EQ(e.liveCount(), 12);
}

TEST_F(ParticleEmitterTest, PlayOnEnableOffWaitsForPlay) {
    ParticleEmitter& e = Enter(R"("rate": 50, "burst": 5, "playOnEnable": false)");
    Seconds(1);
    EXPECT_EQ(e.liveCount(), 0);
    e.Play();
    Seconds(0.5);
    // The burst of 5 plus 50 x 0.5 = 25 makes 30. No lifetime is given, so this and the wait after
    // Stop rest on the emitter's default.
    EXPECT_NEAR(e.liveCount(), 30, 2);
    e.Stop();
    Seconds(1.1);
    EXPECT_EQ(e.liveCount(), 0);
}

TEST_F(ParticleEmitterTest, TheSameSeedReplaysTheSameParticles) {
    // Ends at "seed": so that run can append the number.
    const std::string fields = R"("rate": 40, "speed": [1, 3], "spread": 60, "radius": 0.5, "lifetime": [0.5, 2], "seed": )";
    auto run = [&](int seed) {
        ParticleEmitter& e = Enter(fields + std::to_string(seed));
        Seconds(1.5);
        // Copies the positions out, because the next run replaces the scene that holds them.
        std::vector<engine::Vec3> at;
        for (const auto& p : e.particles()) at.push_back(p.position);
        return at;
    };
    const auto a = run(7), b = run(7), c = run(8);
    // Exact equality is meant: the same seed and the same frame steps must repeat every float.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

struct BadCase {
    const char* name;
    std::string fields;
    std::string fault;  // a part of the one fault expected
};

class BadEmitterData : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadEmitterData, IsALoadFaultNamingTheField) {
    const auto faults = Faults(Scene(GetParam().fields));
    // Each case breaks one rule and leaves the other fields at their defaults, so a second fault
    // would be a false alarm.
    ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
    EXPECT_NE(faults[0].find("small.json: Fx: ParticleEmitter"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find(GetParam().fault), std::string::npos) << faults[0];
}

// Some rows give the full message and others just the field name, where the wording is left open.
// The last row needs both fields: a duration of 0 is tested together with looping off, when the
// duration decides how long the emitter runs.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadEmitterData,
    ::testing::Values(BadCase{"NegativeRate", R"("rate": -5)", "ParticleEmitter.rate: must be 0 or more, not -5"},
                      BadCase{"RateNotANumber", R"("rate": "fast")", "rate"},
                      BadCase{"NegativeBurst", R"("burst": -1)", "burst: must be 0 or more"},
                      BadCase{"EmptyPool", R"("maxCount": 0)", "maxCount: must be 1 to 10000, not 0"},
                      BadCase{"HugePool", R"("maxCount": 2000000)", "maxCount: must be 1 to 10000"},
                      BadCase{"ZeroLifetime", R"("lifetime": [0, 1])", "lifetime: must be [min, max] seconds"},
                      BadCase{"LifetimeBackwards", R"("lifetime": [2, 1])", "lifetime: must be [min, max] seconds"},
                      BadCase{"LifetimeOneNumber", R"("lifetime": 2)", "lifetime"},
                      BadCase{"NegativeSpeed", R"("speed": [-1, 1])", "speed: must be [min, max]"},
                      BadCase{"SpreadTooWide", R"("spread": 270)", "spread: must be 0 to 180 degrees, not 270"},
                      BadCase{"NegativeSize", R"("endSize": -0.5)", "endSize: must be 0 or more"},
                      BadCase{"UnknownShape", R"("shape": "Cube")", "shape"},
                      BadCase{"UnknownBlend", R"("blend": "Glow")", "blend"},
                      BadCase{"OneShotWithoutTime", R"("looping": false, "duration": 0)", "duration:"}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks that nothing is refused, not the values that arrive. The two colours use both notations,
// a hex string and a list of four numbers.
TEST(ParticleEmitterData, EveryFieldReadsFromSceneData) {
    const auto faults = Faults(Scene(
        R"("rate": 5, "burst": 3, "maxCount": 50, "lifetime": [0.5, 1], "speed": [1, 2], "shape": "Sphere",
           "spread": 10, "radius": 0.3, "gravity": [0, -1, 0], "startSize": 0.1, "endSize": 0.4,
           "startColor": "#FFFFFFFF", "endColor": [1, 1, 0, 0], "space": "Local", "blend": "Additive",
           "looping": false, "duration": 2, "playOnEnable": false, "seed": 42)"));
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

}  // namespace
