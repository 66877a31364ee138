// The loops under a LoopsPause on a small scene: held while the time scale is 0
// and played on from there after; one-shots play out, and a loop someone else had
// already paused is left for them to resume.
#include "game/sound/loops_pause.h"

#include <gtest/gtest.h>

#include "engine/time/time.h"
#include "engine/ui/audio_clips.h"
#include "engine/ui/audio_source.h"
#include "tests/game/small_scene_fixture.h"

namespace {

class LoopsPauseTest : public game_test::SmallSceneTest {
protected:
    void SetUp() override {
        engine::AudioClips::SetLength("loops_pause_click", 5.0f);
        Load(R"({"objects": [{"name": "Sounds", "components": [{"type": "LoopsPause"}], "children": [
            {"name": "Music", "components": [{"type": "AudioSource", "clip": "music", "loop": true, "playOnAwake": true}]},
            {"name": "Group", "children": [
              {"name": "Engine", "components": [{"type": "AudioSource", "clip": "engine", "loop": true, "playOnAwake": true}]}]},
            {"name": "Crying", "components": [{"type": "AudioSource", "clip": "crying", "loop": true, "playOnAwake": true}]},
            {"name": "Click", "components": [{"type": "AudioSource", "clip": "loops_pause_click"}]}]}]})");
        Frames(1);
    }
    void TearDown() override { engine::Time::SetTimeScale(1); }
    engine::AudioSource& Source(const std::string& name) {
        return Get<engine::AudioSource>(name == "Engine" ? "Sounds/Group/Engine" : "Sounds/" + name);
    }
};

TEST_F(LoopsPauseTest, LoopsWaitForTheGameAndOneShotsPlayOut) {
    Source("Crying").Pause();  // the game's own pause of an ambient sound
    Source("Click").Play();
    engine::Time::SetTimeScale(0);
    Frames(1);
    EXPECT_TRUE(Get<game::LoopsPause>("Sounds").holding);
    for (const char* loop : {"Music", "Engine"}) EXPECT_TRUE(Source(loop).isPaused) << loop;
    EXPECT_TRUE(Source("Click").isPlaying);
    Frames(30);
    engine::Time::SetTimeScale(1);
    Frames(1);
    EXPECT_FALSE(Get<game::LoopsPause>("Sounds").holding);
    for (const char* loop : {"Music", "Engine"}) {
        EXPECT_TRUE(Source(loop).isPlaying) << loop;
        EXPECT_EQ(Source(loop).plays, 1) << loop << " went on, not again from its start";
    }
    EXPECT_TRUE(Source("Crying").isPaused) << "left to whoever paused it";
}

}  // namespace
