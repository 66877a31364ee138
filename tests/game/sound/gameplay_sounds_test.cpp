// The sounds of the gameplay scene as it ships: steps on the garden, the road and
// the house floor, the engine while she drives, the house and town loops by where
// she is, a door as she passes through a doorway, the siren only on the way to the
// hospital or the doctor, the baby's cry only where she needs something until she
// has it, a sound for every step a level acts out, the loops held while the game is
// paused, the jingle when a level completes, and the sound and music switches and
// the master volume over all of them, as the backend hears them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/ui/audio_backend.h"
#include "engine/ui/audio_listener.h"
#include "engine/ui/audio_source.h"
#include "game/sound/floor_surface.h"
#include "game/sound/footsteps.h"
#include "game/task_pose.h"
#include "tests/game/gameplay_fixture.h"

namespace {

using engine::Vec3;

// What the sources ask of the backend: the last clip, volume and pitch of each.
class HeardBackend final : public engine::AudioBackend {
public:
    struct Voice {
        std::string clip;
        float volume = -1, pitch = 1;
        bool on = false;
    };
    std::map<uint64_t, Voice> voices;
    float master = 1;

    void Play(uint64_t id, const std::string& clip, float volume, bool) override {
        voices[id] = {clip, volume, 1, true};
    }
    void Pause(uint64_t) override {}
    void Resume(uint64_t) override {}
    void Stop(uint64_t id) override { voices[id].on = false; }
    void SetVolume(uint64_t id, float v) override { voices[id].volume = v; }
    void SetMasterVolume(float v) override { master = v; }
    void SetPitch(uint64_t id, float p) override { voices[id].pitch = p; }
};

class GamePlaySoundsTest : public game_test::GamePlayTest {
protected:
    GamePlaySoundsTest() { engine::AudioBackend::Install(&backend); }
    ~GamePlaySoundsTest() override {
        engine::AudioListener::SetSoundOn(true);
        engine::AudioListener::SetMusicOn(true);
        engine::AudioListener::SetVolume(1);
        engine::AudioBackend::Install(nullptr);
    }
    HeardBackend::Voice& Heard(const std::string& path) {
        return backend.voices[Get<engine::AudioSource>(path).InstanceId()];
    }
    // Puts the mother at `at` and walks her along x at 2 m/s for `frames` frames.
    void WalkFrom(Vec3 at, int frames) {
        auto& t = Obj("Player").transform();
        t.SetPosition(at);
        Frames(1);
        for (int i = 0; i < frames; ++i) {
            t.SetPosition(t.position() + Vec3{2 * float(game_test::kDt), 0, 0});
            Frames(1);
        }
    }
    // Where the first floor of `surface` lies, wherever the scene keeps it.
    Vec3 FloorOf(const std::string& surface) {
        Vec3 at{1e6f, 0, 1e6f};
        eng.ForEachObject([&](engine::GameObject& go) {
            if (at.x != 1e6f || !go.activeInHierarchy()) return;
            for (const auto& c : go.components())
                if (auto* f = dynamic_cast<game::FloorSurface*>(c.get()); f && f->surface == surface)
                    at = go.transform().TransformPoint(f->center);
        });
        EXPECT_NE(at.x, 1e6f) << "no " << surface << " floor in the scene";
        return at;
    }
    void Walk(int frames) {
        auto& t = Obj("Player").transform();
        for (int i = 0; i < frames; ++i) {
            t.SetPosition(t.position() + Vec3{2 * float(game_test::kDt), 0, 0});
            Frames(1);
        }
    }
    HeardBackend backend;
};

TEST_F(GamePlaySoundsTest, HerStepsSoundOfTheGardenTheRoadAndTheHouse) {
    Play(0);
    const Vec3 home = FloorOf("wood");
    const struct {
        const char* where;
        Vec3 at;
        const char* clipPrefix;
    } cases[] = {{"garden", {-30, 0, -30}, "step_grass_"}, {"street", {6.5f, 0, -10}, "step_road_"},
                 {"house", home - Vec3{1, 0, 0}, "step_wood_"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const int before = Get<game::Footsteps>("Player").steps;
        WalkFrom(c.at, 40);  // 1.3 m
        EXPECT_GE(Get<game::Footsteps>("Player").steps, before + 1);
        EXPECT_EQ(Heard("Sounds/Footsteps").clip.rfind(c.clipPrefix, 0), 0u) << Heard("Sounds/Footsteps").clip;
    }
}

TEST_F(GamePlaySoundsTest, TheHouseAndTownLoopsFollowHerInAndOut) {
    Play(0);
    WalkFrom(FloorOf("wood"), 0);
    Frames(150);
    EXPECT_TRUE(Heard("Sounds/HouseMusic").on);
    EXPECT_FALSE(Heard("Sounds/TownMusic").on);
    WalkFrom({-30, 0, -30}, 0);
    Frames(150);
    EXPECT_FALSE(Heard("Sounds/HouseMusic").on);
    EXPECT_TRUE(Heard("Sounds/TownMusic").on);
    EXPECT_LT(Get<engine::AudioSource>("Sounds/TownMusic").volume, Get<engine::AudioSource>("Sounds/Coin").volume)
        << "the loops stay well below the effects";
}

TEST_F(GamePlaySoundsTest, TheSwitchesAndTheMasterVolumeHoldOverTheNewSounds) {
    Play(0);
    WalkFrom({-30, 0, -30}, 0);
    Frames(150);  // the town loop has faded in
    engine::AudioListener::SetMusicOn(false);
    Walk(40);
    EXPECT_EQ(Heard("Sounds/TownMusic").volume, 0) << "music off";
    EXPECT_GT(Heard("Sounds/Footsteps").volume, 0) << "the steps are sound, not music";
    engine::AudioListener::SetMusicOn(true);
    engine::AudioListener::SetSoundOn(false);
    Walk(40);
    EXPECT_EQ(Heard("Sounds/Footsteps").volume, 0) << "sound off";
    EXPECT_GT(Heard("Sounds/TownMusic").volume, 0) << "the music plays on";
    engine::AudioListener::SetSoundOn(true);
    engine::AudioListener::SetVolume(0.4f);
    EXPECT_FLOAT_EQ(backend.master, 0.4f) << "the master volume is the backend's, over every source";
}

TEST_F(GamePlaySoundsTest, TheEngineRisesAsTheCarGoesFaster) {
    Play(1);  // a driving level
    Obj("Player").SetActive(false);  // she is in the car
    auto& car = Obj("PlayerCar").transform();
    float last = 0;
    for (float speed : {2.0f, 7.0f, 12.0f}) {
        for (int i = 0; i < 60; ++i) {
            car.SetPosition(car.position() + Vec3{0, 0, speed * float(game_test::kDt)});
            Frames(1);
        }
        EXPECT_TRUE(Heard("Sounds/Engine").on);
        EXPECT_GT(Heard("Sounds/Engine").pitch, last) << speed;
        last = Heard("Sounds/Engine").pitch;
    }
}

TEST_F(GamePlaySoundsTest, ADoorSoundsOnceEachTimeSheWalksThroughADoorway) {
    Play(0);
    auto& t = Obj("Player").transform();
    const auto& door = Get<engine::AudioSource>("Sounds/Door");
    // Along z, from (x, z0) to (x, z1) at 2 m/s.
    const auto walk = [&](float x, float z0, float z1) {
        t.SetPosition({x, 0, z0});
        Frames(2);
        const float step = (z1 > z0 ? 2.0f : -2.0f) * float(game_test::kDt);
        for (float z = z0; (z1 > z0) ? z < z1 : z > z1; z += step) {
            t.SetPosition({x, 0, z});
            Frames(1);
        }
    };
    walk(-30, -30, -25);  // the garden far from the house: no door
    const int start = door.plays;
    EXPECT_EQ(start, 0);
    walk(-11.5f, 1.5f, 6.5f);  // in through the front door
    EXPECT_EQ(door.plays, start + 1);
    Frames(60);  // standing in the living room
    EXPECT_EQ(door.plays, start + 1);
    walk(-9.0f, 6.5f, 9.5f);  // across the living room, no doorway
    EXPECT_EQ(door.plays, start + 1);
    walk(-11.5f, 9.0f, 13.0f);  // into the nursery
    EXPECT_EQ(door.plays, start + 2);
    walk(-11.5f, 13.0f, 1.5f);  // back out through both doorways
    EXPECT_EQ(door.plays, start + 4);
}

TEST_F(GamePlaySoundsTest, TheSirenSoundsOnlyOnTheWayToTheHospitalOrTheDoctor) {
    std::vector<std::string> tasks;
    {
        game::GameManager& gm = Play(0);
        tasks = gm.levelsTask;
    }
    ASSERT_EQ(tasks.size(), 16u);
    for (int level = 0; level < 16; ++level) {
        const std::string& task = tasks[static_cast<size_t>(level)];
        SCOPED_TRACE(task);
        Play(level);
        ASSERT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));  // the level's first step begins
        Frames(30);
        const bool emergency = task.find("hospital") != std::string::npos || task.find("doctor") != std::string::npos;
        EXPECT_EQ(Get<engine::AudioSource>("Sounds/Ambulance").isPlaying, emergency);
    }
}

// She cries when she is hungry, wet or tired (the feeding, changing and rocking
// levels) and stops once she is fed, changed or rocked; elsewhere she is quiet.
TEST_F(GamePlaySoundsTest, TheBabyCriesOnlyUntilSheHasWhatSheNeeds) {
    const auto putThere = [this](engine::GameObject& target) { return PutPlayerOn(target); };
    for (int level = 0; level < 16; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const bool needs = level == 2 || level == 6 || level == 8;
        Play(level);
        ASSERT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
        Frames(30);
        EXPECT_EQ(Get<engine::AudioSource>("Sounds/BabyCrying").isPlaying, needs);
        if (!needs) continue;
        ASSERT_TRUE(PlayThrough(level, putThere));
        EXPECT_FALSE(Get<engine::AudioSource>("Sounds/BabyCrying").isPlaying);
    }
}

// Each step the mother acts out in the house and garden is heard: a pick-up, a
// thing set down, pouring, water, the stove, the cat, the baby's giggle, or her
// crying stopping as she is rocked. Only a wave goes without one.
TEST_F(GamePlaySoundsTest, EveryStepALevelActsOutMakesASound) {
    const char* const actions[] = {"PickUp", "ToyDrop", "Pour", "Water", "Splash", "Sizzle", "Meow", "BabyLaugh"};
    const auto heard = [&] {
        int plays = 0;
        for (const char* a : actions) plays += Get<engine::AudioSource>(std::string("Sounds/") + a).plays;
        return plays;
    };
    for (int level : {0, 2, 3, 5, 6, 8, 10, 12, 15}) {
        SCOPED_TRACE("level " + std::to_string(level));
        int before = 0, steps = 0;
        bool wasCrying = false;
        const auto crying = [&] { return Get<engine::AudioSource>("Sounds/BabyCrying").isPlaying; };
        ASSERT_TRUE(PlayThrough(
            level,
            [&](engine::GameObject& target) {
                PutPlayerOn(target);
                before = heard();
                wasCrying = crying();
                return true;
            },
            0,
            [&] {
                for (const auto& child : Obj("Levels/Level" + std::to_string(level)).children())
                    if (auto* pose = child->GetComponent<game::TaskPose>(); pose && pose->posing && pose->state != "Wave") {
                        EXPECT_TRUE(heard() > before || (wasCrying && !crying()))
                            << child->Path() << " is acted out in silence";
                        ++steps;
                    }
            }));
        EXPECT_GE(steps, 1);
    }
}

TEST_F(GamePlaySoundsTest, PausingHoldsTheMusicAndTheIdlingEngineUntilResume) {
    Play(1);  // a driving level
    ASSERT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
    Frames(150);  // she sits in the car, the engine idles and the town loop has faded in
    auto& engine = Get<engine::AudioSource>("Sounds/Engine");
    auto& music = Get<engine::AudioSource>("Sounds/TownMusic");
    auto& click = Get<engine::AudioSource>("Sounds/Click");
    ASSERT_TRUE(engine.isPlaying);
    ASSERT_TRUE(music.isPlaying);
    ASSERT_TRUE(Tap("Canvas/HUD/PauseButton"));
    Frames(60);
    EXPECT_TRUE(engine.isPaused);
    EXPECT_TRUE(music.isPaused);
    EXPECT_FALSE(click.isPaused) << "the button's click plays out";
    const double heldAt = music.time();
    Frames(60);
    EXPECT_DOUBLE_EQ(music.time(), heldAt);
    ASSERT_TRUE(Tap("Canvas/PausedPanel/ResumeButton"));
    Frames(2);
    EXPECT_TRUE(engine.isPlaying);
    EXPECT_TRUE(music.isPlaying);
    EXPECT_GE(music.time(), heldAt) << "the loop plays on from where it was held";
    EXPECT_EQ(music.plays, 1) << "resumed, not started again";
}

TEST_F(GamePlaySoundsTest, ACompletedLevelPlaysTheJingle) {
    ASSERT_TRUE(PlayThrough(0, [this](engine::GameObject& target) {
        engine::GameObject& mover = Shown("Player") ? Obj("Player") : Obj("PlayerCar");
        mover.transform().SetPosition(target.transform().position());
        return true;
    }));
    ASSERT_TRUE(Shown("Canvas/LevelCompleted"));
    EXPECT_EQ(Get<engine::AudioSource>("Sounds/Jingle").plays, 1);
    EXPECT_EQ(Heard("Sounds/Jingle").clip, "level_jingle");
}

}  // namespace
