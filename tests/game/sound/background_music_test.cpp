// The gameplay scene's music on a small scene: the house loop while the family
// is on an indoor floor and the town loop outside, crossfaded, following the
// mother on foot or the car while she drives; both under the music switch.
#include "game/sound/background_music.h"
#include "game/sound/activation_sound.h"

#include <gtest/gtest.h>

#include "engine/ui/audio_clips.h"
#include "engine/ui/audio_listener.h"
#include "engine/ui/audio_source.h"
#include "tests/game/small_scene_fixture.h"

namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "House", "transform": {"position": [0, 0, 50]},
   "components": [{"type": "FloorSurface", "surface": "wood", "size": [10, 1, 10]}]},
  {"name": "Mother", "transform": {"position": [0, 0, 50]}},
  {"name": "Car", "transform": {"position": [0, 0, 0]}},
  {"name": "Sounds", "children": [
    {"name": "HouseMusic", "components": [{"type": "AudioSource", "clip": "house", "loop": true, "music": true, "fadeTime": 0.5}]},
    {"name": "Jingle", "components": [{"type": "AudioSource", "clip": "jingle"}]},
    {"name": "TownMusic", "components": [{"type": "AudioSource", "clip": "town", "loop": true, "music": true, "fadeTime": 0.5}]},
    {"name": "Music", "components": [{"type": "BackgroundMusic", "house": "Sounds/HouseMusic", "town": "Sounds/TownMusic",
                                      "follow": ["Mother", "Car"]}]}]},
  {"name": "Panel", "active": false, "children": [
    {"name": "Jingle", "components": [{"type": "ActivationSound", "sound": "Sounds/Jingle"}]}]}
]})";

class BackgroundMusicTest : public game_test::SmallSceneTest {
protected:
    void SetUp() override {
        Load(kScene);
        Frames(1);
    }
    void TearDown() override { engine::AudioListener::SetMusicOn(true); }
    engine::AudioSource& houseLoop() { return Get<engine::AudioSource>("Sounds/HouseMusic"); }
    engine::AudioSource& townLoop() { return Get<engine::AudioSource>("Sounds/TownMusic"); }
};

TEST_F(BackgroundMusicTest, TheHouseLoopIndoorsAndTheTownLoopOutsideCrossfaded) {
    Frames(60);
    EXPECT_TRUE(houseLoop().isPlaying);
    EXPECT_FALSE(townLoop().isPlaying);
    EXPECT_TRUE(Get<game::BackgroundMusic>("Sounds/Music").indoors);

    Obj("Mother").transform().SetPosition({0, 0, 30});  // out of the door
    Frames(15);  // a quarter of a second into the crossfade: both heard
    EXPECT_TRUE(houseLoop().isPlaying);
    EXPECT_TRUE(townLoop().isPlaying);
    EXPECT_NEAR(houseLoop().fadeLevel(), 0.5f, 0.05f);
    EXPECT_NEAR(townLoop().fadeLevel(), 0.5f, 0.05f);
    Frames(30);
    EXPECT_FALSE(houseLoop().isPlaying);
    EXPECT_TRUE(townLoop().isPlaying);
    EXPECT_FLOAT_EQ(townLoop().fadeLevel(), 1);
}

TEST_F(BackgroundMusicTest, WhileSheDrivesTheCarDecides) {
    Obj("Mother").SetActive(false);  // in the car, which stands in the street
    Frames(60);
    EXPECT_TRUE(townLoop().isPlaying);
    EXPECT_FALSE(houseLoop().isPlaying);
    Obj("Car").transform().SetPosition({0, 0, 52});  // parked in the house, so to speak
    Frames(60);
    EXPECT_TRUE(houseLoop().isPlaying);
    EXPECT_FALSE(townLoop().isPlaying);
}

TEST_F(BackgroundMusicTest, TheMusicSwitchSilencesTheLoopsButKeepsTheirPlace) {
    Frames(60);
    engine::AudioListener::SetMusicOn(false);
    Frames(1);
    EXPECT_TRUE(houseLoop().isPlaying) << "silent, not stopped: it is heard again where it is";
    engine::AudioListener::SetMusicOn(true);
}

TEST_F(BackgroundMusicTest, APanelWithAnActivationSoundPlaysItEachTimeItShows) {
    auto* source = &Get<engine::AudioSource>("Sounds/Jingle");
    for (int shown = 1; shown <= 2; ++shown) {
        Obj("Panel").SetActive(true);
        EXPECT_EQ(source->plays, shown);
        Obj("Panel").SetActive(false);
    }
}

}  // namespace
