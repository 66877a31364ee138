// SceneHandOver: a scene that hands over to another by itself, after its delay of
// scaled time counted from the component's start, or at once through a button.
#include <gtest/gtest.h>

#include <string>

#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "tests/frontend/inline_scene_fixture.h"

namespace {

// Builds the scene with both ways out, the timed component and a button, so one document serves
// every timing test. std::to_string writes the delay as a plain decimal, 3 becoming 3.000000,
// which JSON reads as a number.
std::string HandOverDoc(float delay) {
    return R"({"name": "Small", "objects": [
      {"name": "HandOver", "components": [{"type": "SceneHandOver", "sceneName": "MainMenu", "delay": )" +
           std::to_string(delay) + R"(}]},
      {"name": "PlayButton", "rect": {"size": [300, 100]}, "components": [
        {"type": "Button", "onClick": [{"call": "SceneManager.LoadScene", "arg": "MainMenu"}]}
      ]}
    ]})";
}

using SceneHandOverTest = frontendtest::InlineSceneFixture;

TEST_F(SceneHandOverTest, HandsOverAfterItsDelay) {
    ASSERT_NO_FATAL_FAILURE(Enter(HandOverDoc(3)));
    // At 60 frames a second the 3 s delay is 180 frames: 170 stop short of it, and 15 more make
    // 185, just past it.
    Frames(170);
    EXPECT_EQ(sceneName(), "Small");
    EXPECT_EQ(menuLoads(), 0);
    Frames(15);
    EXPECT_EQ(sceneName(), "MainMenu");
    EXPECT_EQ(eng->activeScene()->buildIndex(), 1);
    EXPECT_EQ(menuLoads(), 1);
}

TEST_F(SceneHandOverTest, TheDelayRunsOnScaledTime) {
    ASSERT_NO_FATAL_FAILURE(Enter(HandOverDoc(1)));
    engine::Time::SetTimeScale(0.5f);
    // At half speed 1.9 s count as 0.95 s of the delay, and 0.2 s more bring it to 1.05 s, past
    // the 1 s asked for.
    Seconds(1.9);
    EXPECT_EQ(sceneName(), "Small");
    Seconds(0.2);
    EXPECT_EQ(sceneName(), "MainMenu");
    engine::Time::SetTimeScale(1);
}

TEST_F(SceneHandOverTest, AButtonCanHandOverAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Enter(HandOverDoc(3)));
    ASSERT_TRUE(Find<engine::Button>("PlayButton")->Press());
    Frames(1);
    EXPECT_EQ(sceneName(), "MainMenu");
    // Runs well past the 3 s delay, so a timer that had outlived its scene would show as a second
    // menu load.
    Seconds(4);
    EXPECT_EQ(menuLoads(), 1);  // the delayed load went with the scene
}

TEST(SceneHandOverData, ASceneNameIsNeededAndTheDelayCannotBeNegative) {
    // Each case breaks one rule and keeps the other, so exactly one fault is expected from it.
    for (const std::string& fields : {std::string(R"("delay": 1)"), std::string(R"("sceneName": "MainMenu", "delay": -1)")}) {
        SCOPED_TRACE(fields);
        const auto faults = frontendtest::FaultsOf(R"({"name": "Small", "objects": [
          {"name": "HandOver", "components": [{"type": "SceneHandOver", )" + fields + R"(}]}]})");
        EXPECT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
    }
}

}  // namespace
