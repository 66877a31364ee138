// The tappable menu character: every tap fires "Cry"; the first tap swaps its
// sound for the click sound, taps within the next 2 s (game time) only animate,
// and it returns to its normal sound 2 s after the tap that swapped it.
#include "game/menu_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time/time.h"
#include "engine/ui/animator.h"
#include "engine/ui/audio_source.h"
#include "engine/ui/tap.h"
#include "tests/game/small_scene_fixture.h"

namespace {

constexpr const char* kMenuScene = R"({"objects": [
  {"name": "Baby", "components": [
    {"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": true},
    {"type": "Animator", "controller": "Baby"},
    {"type": "AudioSource", "clip": "giggle", "loop": true, "playOnAwake": true},
    {"type": "MenuPlayer", "normalSound": "giggle", "clickSound": "cry"}]}
]})";

class MenuPlayerTest : public game_test::SmallSceneTest {
public:
    MenuPlayerTest() {
        Load(kMenuScene);
        Frames(1);
    }
    engine::AudioSource& Sound() { return Get<engine::AudioSource>("Baby"); }
    size_t Cries() { return Get<engine::Animator>("Baby").triggers.size(); }
    void Tap() { ASSERT_TRUE(engine::TapObject(Obj("Baby"))); }
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
};

TEST_F(MenuPlayerTest, TapsWithinTwoSecondsPlayTheClickSoundOnce) {
    ASSERT_EQ(Sound().plays, 1);  // its normal sound from the start
    Tap();
    EXPECT_EQ(Sound().clip.name, "cry");
    EXPECT_EQ(Sound().plays, 2);
    EXPECT_FALSE(Get<game::MenuPlayer>("Baby").isSound);
    Seconds(1);
    Tap();  // within the 2 s: the animation only
    EXPECT_EQ(Sound().clip.name, "cry");
    EXPECT_EQ(Sound().plays, 2);
    EXPECT_EQ(Cries(), 2u);
    Seconds(0.9);
    EXPECT_EQ(Sound().clip.name, "cry");
    Seconds(0.2);  // 2 s after the first tap, not after the second
    EXPECT_EQ(Sound().clip.name, "giggle");
    EXPECT_EQ(Sound().plays, 3);
    EXPECT_TRUE(Sound().isPlaying);
    EXPECT_TRUE(Get<game::MenuPlayer>("Baby").isSound);
    Tap();  // at rest again: swaps once more
    EXPECT_EQ(Sound().clip.name, "cry");
    EXPECT_EQ(Cries(), 3u);
    EXPECT_EQ(Get<engine::Animator>("Baby").triggers, (std::vector<std::string>{"Cry", "Cry", "Cry"}));
}

TEST_F(MenuPlayerTest, TheWaitRunsOnGameTime) {
    Tap();
    engine::Time::SetTimeScale(0);
    Seconds(5);
    EXPECT_EQ(Sound().clip.name, "cry");
    engine::Time::SetTimeScale(1);
    Seconds(2.1);
    EXPECT_EQ(Sound().clip.name, "giggle");
}

TEST(MenuPlayerData, ItNeedsItsAnimatorAndSoundSource) {
    engine::Engine eng{[] {
        engine::EngineConfig c;
        c.logToStderr = false;
        return c;
    }()};
    EXPECT_EQ(game_test::FaultsOf(R"({"objects": [{"name": "Baby", "components": [{"type": "MenuPlayer"}]}]})"),
              (std::vector<std::string>{"small.json: Baby: MenuPlayer: the object has no Animator for the \"Cry\" animation",
                                        "small.json: Baby: MenuPlayer: the object has no AudioSource to play its sounds"}));
}

}  // namespace
