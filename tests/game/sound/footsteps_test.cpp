// Footsteps on a small scene of floors: a step every stride while the walker
// moves, from the clips of the floor under her (the smallest floor box holding
// her feet; grass outside every box), none while she stands, is placed or the
// game is paused; and the data rules of a floor.
#include "game/sound/footsteps.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/time/time.h"
#include "engine/ui/audio_clips.h"
#include "engine/ui/audio_source.h"
#include "game/sound/floor_surface.h"
#include "tests/game/small_scene_fixture.h"

namespace {

using engine::Vec3;

// A garden with a road across it and a house (scaled and turned) whose wooden
// floor holds a tiled kitchen; a shed whose floor is switched off.
constexpr const char* kScene = R"({"objects": [
  {"name": "Garden", "components": [{"type": "FloorSurface", "surface": "grass", "size": [100, 1, 100]}]},
  {"name": "Road", "transform": {"position": [0, 0, 20]},
   "components": [{"type": "FloorSurface", "surface": "road", "size": [100, 1, 4]}]},
  {"name": "House", "transform": {"position": [10, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
   "components": [{"type": "FloorSurface", "surface": "wood", "size": [4, 1, 3]}],
   "children": [{"name": "Kitchen", "transform": {"position": [1, 0, 0]},
                 "components": [{"type": "FloorSurface", "surface": "tile", "size": [1, 1, 1]}]}]},
  {"name": "Shed", "active": false, "transform": {"position": [-30, 0, -30]},
   "components": [{"type": "FloorSurface", "surface": "wood", "size": [6, 1, 6]}]},
  {"name": "Sounds", "children": [{"name": "Steps", "components": [{"type": "AudioSource"}]}]},
  {"name": "Mother", "transform": {"position": [0, 0, -10]},
   "components": [{"type": "Footsteps", "source": "Sounds/Steps", "stride": 0.8,
                   "wood": ["w1", "w2"], "tile": ["t1"], "grass": ["g1"], "road": ["r1"]}]}
]})";

class FootstepsTest : public game_test::SmallSceneTest {
protected:
    void SetUp() override {
        for (const char* clip : {"w1", "w2", "t1", "g1", "r1"}) engine::AudioClips::SetLength(clip, 0.1f);
        Load(kScene);
        Frames(1);
    }
    void TearDown() override {
        engine::AudioClips::Clear();
        engine::Time::SetTimeScale(1);
    }
    game::Footsteps& steps() { return Get<game::Footsteps>("Mother"); }
    engine::AudioSource& source() { return Get<engine::AudioSource>("Sounds/Steps"); }
    engine::Transform& mother() { return Obj("Mother").transform(); }
    // Walks along x at `speed` m/s for `frames` frames of 1/60 s.
    void Walk(float speed, int frames) {
        for (int i = 0; i < frames; ++i) {
            mother().SetPosition(mother().position() + Vec3{speed * float(game_test::kDt), 0, 0});
            Frames(1);
        }
    }
};

TEST_F(FootstepsTest, AStepEveryStrideWhileSheWalks) {
    Walk(2, 240);  // 8 m: the first step after half a stride, then one every 0.8 m
    EXPECT_EQ(steps().steps, 10);
    EXPECT_EQ(source().plays, 10);
    Walk(4, 60);  // running: 4 m, five more
    EXPECT_EQ(steps().steps, 15);
}

TEST_F(FootstepsTest, TheStepsFollowTheFloorUnderHerFeet) {
    const Vec3 kitchen = Obj("House/Kitchen").transform().position();
    const struct {
        const char* where;
        Vec3 at;
        const char* surface;
        std::vector<std::string> clips;
    } cases[] = {
        {"garden", {-20, 0, -10}, "grass", {"g1"}},
        {"road across the garden", {-20, 0, 20}, "road", {"r1"}},
        {"house, within its turned box", {8, 0, 3.5f}, "wood", {"w1", "w2"}},
        {"kitchen within the house", kitchen, "tile", {"t1"}},
        {"inactive shed", {-30, 0, -30}, "grass", {"g1"}},
        {"beyond every floor", {500, 0, 500}, "grass", {"g1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        mother().SetPosition(c.at - Vec3{0.2f, 0, 0});
        Frames(1);  // placed there: no step
        const int before = steps().steps;
        Walk(1.5f, 20);  // half a metre: one step
        EXPECT_EQ(steps().steps, before + 1);
        EXPECT_EQ(steps().lastSurface, c.surface);
        EXPECT_NE(std::find(c.clips.begin(), c.clips.end(), source().clip.name), c.clips.end()) << source().clip.name;
        EXPECT_EQ(game::FloorSurface::Under(c.at), c.surface);
    }
}

TEST_F(FootstepsTest, NoStepsWhileSheStandsIsPlacedOrTheGameIsPaused) {
    Walk(2, 60);
    const int walked = steps().steps;
    ASSERT_GT(walked, 0);
    Frames(120);
    EXPECT_EQ(steps().steps, walked) << "standing";
    EXPECT_FALSE(source().isPlaying) << "the last step has died away";
    Walk(0.3f, 300);  // creeping, below the speed of a step
    EXPECT_EQ(steps().steps, walked);
    mother().SetPosition(mother().position() + Vec3{20, 0, 0});
    Frames(1);
    EXPECT_EQ(steps().steps, walked) << "placed at a spawn point";
    engine::Time::SetTimeScale(0);
    Walk(2, 120);
    EXPECT_EQ(steps().steps, walked) << "paused";
    engine::Time::SetTimeScale(1);
    Walk(2, 14);  // a new walk steps after half a stride (the frame after the pause counts as a placement)
    EXPECT_EQ(steps().steps, walked + 1);
}

TEST_F(FootstepsTest, OnFootOnlyWhileHerObjectIsActive) {
    Obj("Mother").SetActive(false);  // in the car
    mother().SetPosition(mother().position() + Vec3{10, 0, 0});
    Frames(30);
    Obj("Mother").SetActive(true);
    Frames(1);
    EXPECT_EQ(steps().steps, 0) << "getting out of the car is no step";
}

TEST(FloorSurfaceData, ASurfaceOfNoKnownFloorOrANegativeBoxIsAFault) {
    const struct {
        const char* fields;
        const char* fault;
    } cases[] = {{R"("surface": "carpet")", "surface \"carpet\" is none of wood, tile, grass, road"},
                 {R"("surface": "wood", "size": [1, -1, 1])", "size has a negative side"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        engine::EngineConfig cfg;
        cfg.logToStderr = false;
        engine::Engine eng(cfg);
        const auto faults = game_test::FaultsOf(std::string(R"({"objects": [{"name": "F", "components": [{"type": "FloorSurface", )") +
                                                c.fields + "}]}]}");
        ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
        EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
    }
}

}  // namespace
