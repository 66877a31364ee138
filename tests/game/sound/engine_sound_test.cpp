// The car's engine on a small scene: pitch and volume rise with the speed read
// from the car's motion, idle while she sits in the car, fade out when she has
// left it and the car stands, and a placement is no burst of speed.
#include "game/sound/engine_sound.h"

#include <gtest/gtest.h>

#include "engine/time/time.h"
#include "engine/ui/audio_clips.h"
#include "engine/ui/audio_source.h"
#include "tests/game/small_scene_fixture.h"

namespace {

using engine::Vec3;

constexpr const char* kScene = R"({"objects": [
  {"name": "Mother"},
  {"name": "Sounds", "children": [{"name": "Engine", "components": [
    {"type": "AudioSource", "clip": "engine", "loop": true, "fadeTime": 0.25}]}]},
  {"name": "Car", "transform": {"position": [0, 0, 0]},
   "components": [{"type": "EngineSound", "source": "Sounds/Engine", "driver": "Mother", "topSpeed": 14,
                   "idlePitch": 0.8, "topPitch": 2, "idleVolume": 0.3, "topVolume": 0.9}]}
]})";

class EngineSoundTest : public game_test::SmallSceneTest {
protected:
    void SetUp() override {
        engine::AudioClips::SetLength("engine", 0.5f);
        Load(kScene);
        Frames(1);
    }
    void TearDown() override { engine::AudioClips::Clear(); }
    engine::AudioSource& engineLoop() { return Get<engine::AudioSource>("Sounds/Engine"); }
    game::EngineSound& sound() { return Get<game::EngineSound>("Car"); }
    void Drive(float speed, int frames) {
        auto& car = Obj("Car").transform();
        for (int i = 0; i < frames; ++i) {
            car.SetPosition(car.position() + Vec3{0, 0, speed * float(game_test::kDt)});
            Frames(1);
        }
    }
};

TEST_F(EngineSoundTest, PitchAndVolumeRiseWithSpeed) {
    Obj("Mother").SetActive(false);  // she gets in
    Frames(30);
    EXPECT_TRUE(engineLoop().isPlaying) << "idling with her in the car";
    EXPECT_FLOAT_EQ(engineLoop().pitch, 0.8f);
    EXPECT_FLOAT_EQ(engineLoop().volume, 0.3f);
    float lastPitch = engineLoop().pitch, lastVolume = engineLoop().volume;
    for (float speed : {3.5f, 7.0f, 10.5f, 14.0f}) {
        SCOPED_TRACE(speed);
        Drive(speed, 90);  // long enough for the heard speed to settle
        EXPECT_NEAR(sound().speed, speed, 0.05f);
        EXPECT_GT(engineLoop().pitch, lastPitch);
        EXPECT_GT(engineLoop().volume, lastVolume);
        EXPECT_NEAR(engineLoop().pitch, 0.8f + 1.2f * speed / 14, 0.01f);
        lastPitch = engineLoop().pitch;
        lastVolume = engineLoop().volume;
    }
    Drive(30, 60);
    EXPECT_NEAR(engineLoop().pitch, 2.0f, 1e-4) << "no higher than the top note";
    Drive(0, 90);
    EXPECT_NEAR(engineLoop().pitch, 0.8f, 0.01f) << "back to idle when the car stops";
    EXPECT_TRUE(engineLoop().isPlaying);
}

TEST_F(EngineSoundTest, TheEngineStopsOnceSheHasLeftAndTheCarStands) {
    Obj("Mother").SetActive(false);
    Drive(8, 30);
    ASSERT_TRUE(engineLoop().isPlaying);
    Obj("Mother").SetActive(true);
    Drive(8, 10);
    EXPECT_TRUE(engineLoop().isPlaying) << "still rolling";
    Drive(0, 90);
    EXPECT_FALSE(engineLoop().isPlaying) << "faded out";
}

TEST_F(EngineSoundTest, APlacementOrAPauseIsNoBurstOfSpeed) {
    Obj("Mother").SetActive(false);
    Frames(10);
    auto& car = Obj("Car").transform();
    car.SetPosition({40, 0, 40});  // the level puts the car at its spawn point
    Frames(1);
    EXPECT_LT(sound().speed, 0.01f);
    engine::Time::SetTimeScale(0);
    Drive(14, 30);
    engine::Time::SetTimeScale(1);
    EXPECT_LT(sound().speed, 0.01f);
    EXPECT_FLOAT_EQ(engineLoop().pitch, 0.8f);
}

}  // namespace
