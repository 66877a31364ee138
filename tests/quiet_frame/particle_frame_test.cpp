// Busy emitters allocate nothing once warm: particles are born and die every
// frame inside each emitter's fixed pool, bursts included, and a full pool
// drops what it cannot hold instead of growing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/data/scene_loader.h"
#include "engine/particles/particle_emitter.h"
#include "tests/quiet_frame/counting_allocator.h"

namespace {

using quiet_frame_test::AllocationCounter;

// The counter's scope closes before the expectation runs, because Google Test may itself allocate
// when it builds a failure message.
TEST(ParticleQuietFrame, AWarmEmitterFrameAllocatesNothing) {
    engine::EngineConfig config;
    config.logToStderr = false;
    engine::Engine eng(config);
    // Stream is sized to overfill its pool: 400 births a second times the 0.4 s middle of its
    // lifetime range is about 160 particles, above maxCount 150.
    const std::string doc = R"({"name": "small", "objects": [
        {"name": "Stream", "components": [{"type": "ParticleEmitter", "rate": 400, "maxCount": 150,
            "lifetime": [0.2, 0.6], "speed": [1, 3], "gravity": [0, -9.8, 0], "radius": 0.2}]},
        {"name": "Local", "components": [{"type": "ParticleEmitter", "rate": 50, "burst": 20, "maxCount": 80,
            "space": "Local", "shape": "Sphere", "lifetime": [0.5, 1]}]}]})";
    std::vector<std::string> faults;
    auto scene = engine::SceneLoader::Build(engine::json::parse(doc), "small.json", faults);
    ASSERT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    eng.EnterScene(std::move(scene));
    // One second of warm-up, as long as the longest lifetime in the scene (1 s), so births and
    // deaths both happen before counting starts.
    for (int i = 0; i < 60; ++i) eng.Frame(1.0 / 60);
    auto* local = eng.FindObject("Local")->GetComponent<engine::ParticleEmitter>();
    for (int frame = 0; frame < 120; ++frame) {
        size_t allocations = 0;
        {
            AllocationCounter counter;
            // Bursts fall on frames 0, 30, 60 and 90, inside the counted scope.
            if (frame % 30 == 0) local->Burst();
            eng.Frame(1.0 / 60);
            allocations = counter.count();
        }
        EXPECT_EQ(allocations, 0u) << "frame " << frame;
    }
    // Guards against a hollow pass: an emitter that spawned nothing would allocate nothing too.
    EXPECT_EQ(eng.FindObject("Stream")->GetComponent<engine::ParticleEmitter>()->liveCount(), 150) << "the pool is full";
}

}  // namespace
