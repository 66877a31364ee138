// The bubble-popping round of the "Bubble" scene, played through the scene
// itself: bubbles rising from the bottom at intervals, a tap popping one for a
// point with its sound and "+1", bubbles that get away, the 30 s timer, the
// result with "Play again" and "Back", a pause; and, on small scenes of their
// own, a pool that runs out and the data rules.
#include "game/minigames/bubble_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time/time.h"
#include "engine/ui/audio_source.h"
#include "game/minigames/bubble.h"
#include "tests/game/minigames/minigame_fixture.h"

namespace minigames_test {
namespace {

using game::Bubble;
using game::BubbleGame;

// Each test enters the real scene with its round already running, then steps frames, taps bubbles
// and reads the score, the timer and the pool. A bubble is never created or destroyed here: it is
// an object under Canvas/Bubbles that is shown on launch and hidden again when popped or gone, so
// its number stays valid throughout. Tests shorten the waiting by writing timeLeft or a bubble's
// position directly.
class BubbleSceneTest : public MinigameTest {
public:
    void SetUp() override { Enter("Bubble"); }
    BubbleGame& Round() { return Get<BubbleGame>("BubbleGame"); }
    Bubble& BubbleAt(int i) { return Get<Bubble>("Canvas/Bubbles/" + std::to_string(i)); }
    // Returned by value, so a place noted earlier can be compared with where the bubble is now.
    engine::Vec2 Where(int i) { return Obj("Canvas/Bubbles/" + std::to_string(i)).rect->position; }
    int Rising() {
        int n = 0;
        // Both conditions are needed to count: the bubble's own flag and the object really being
        // shown.
        for (const auto& b : Round().bubbles) n += b->rising && b->gameObject().activeInHierarchy();
        return n;
    }
};

TEST_F(BubbleSceneTest, ARoundStartsWithTheFullTimeAndBubblesRiseFromTheBottomAtIntervals) {
    BubbleGame& g = Round();
    EXPECT_TRUE(g.playing);
    EXPECT_EQ(TextOf("Canvas/HUD/TimerText"), "Time: 30");
    EXPECT_EQ(TextOf("Canvas/HUD/ScoreText"), "Score: 0");
    EXPECT_FALSE(Shown("Canvas/ResultPanel"));
    EXPECT_FALSE(Shown("Canvas/PopLabel"));

    // The first bubble comes at once, just below the screen, somewhere across it.
    ASSERT_TRUE(Shown("Canvas/Bubbles/0"));
    EXPECT_EQ(Rising(), 1);
    const Bubble& first = BubbleAt(0);
    EXPECT_GE(first.riseSpeed, g.riseSpeedMin);
    EXPECT_LE(first.riseSpeed, g.riseSpeedMax);
    const engine::Vec2 start = Where(0);
    EXPECT_GE(start.x, g.spawnXMin);
    EXPECT_LE(start.x, g.spawnXMax);
    EXPECT_GE(start.y, g.bottomY);
    // Entering the scene may already have moved the bubble, so up to two frames at the highest
    // speed are allowed above the bottom.
    EXPECT_LE(start.y, g.bottomY + g.riseSpeedMax * 2 * kDt);

    // It rises every frame at its speed, keeping its place across.
    float y = start.y;
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        // The speed is per second, so one frame moves it by riseSpeed * kDt; at 120 a second and
        // 60 frames that would be 2.
        EXPECT_NEAR(Where(0).y - y, first.riseSpeed * kDt, 1e-3);
        // Compared exactly, since nothing may touch x while the bubble rises.
        EXPECT_EQ(Where(0).x, start.x);
        y = Where(0).y;
    }
    // One more every 0.7 s: at 0, 0.7 and 1.4 s.
    Seconds(1.5 - 11 * kDt);
    EXPECT_EQ(Rising(), 3);
    EXPECT_TRUE(Shown("Canvas/Bubbles/2"));
    EXPECT_FALSE(Shown("Canvas/Bubbles/3"));
    // About 28.5 s are left, so a started second still counts; cutting the fraction off would show
    // 28.
    EXPECT_EQ(TextOf("Canvas/HUD/TimerText"), "Time: 29");
}

TEST_F(BubbleSceneTest, ATapPopsARisingBubbleForAPointWithItsSoundAndPlusOne) {
    Frames(2);
    auto& pop = Get<engine::AudioSource>("Sounds/Pop");
    // Noted before the tap, because the label has to appear where the bubble was when it popped.
    const engine::Vec2 at = Where(0);
    ASSERT_TRUE(Tap("Canvas/Bubbles/0"));
    EXPECT_EQ(Round().score, 1);
    EXPECT_EQ(TextOf("Canvas/HUD/ScoreText"), "Score: 1");
    EXPECT_EQ(pop.plays, 1);
    EXPECT_FALSE(Shown("Canvas/Bubbles/0"));
    EXPECT_FALSE(BubbleAt(0).rising);
    ASSERT_TRUE(Shown("Canvas/PopLabel"));
    EXPECT_EQ(TextOf("Canvas/PopLabel"), "+1");
    EXPECT_EQ(Obj("Canvas/PopLabel").rect->position.x, at.x);
    EXPECT_EQ(Obj("Canvas/PopLabel").rect->position.y, at.y);

    // A popped bubble cannot be popped again.
    EXPECT_FALSE(Tap("Canvas/Bubbles/0"));
    // The direct call goes past the tap, so Pop() itself has to refuse a bubble that is not
    // rising.
    BubbleAt(0).Pop();
    EXPECT_EQ(Round().score, 1);
    EXPECT_EQ(pop.plays, 1);

    // The "+1" goes after half a second.
    Seconds(0.45);
    EXPECT_TRUE(Shown("Canvas/PopLabel"));
    Seconds(0.1);
    EXPECT_FALSE(Shown("Canvas/PopLabel"));
}

TEST_F(BubbleSceneTest, ABubbleThatGetsAwayScoresNothingAndGoesBackToThePool) {
    Frames(1);
    // Put just under the top, so the next step upwards carries it over without waiting for the
    // whole climb.
    Obj("Canvas/Bubbles/0").rect->position.y = Round().topY - 0.01f;
    Frames(2);
    EXPECT_FALSE(Shown("Canvas/Bubbles/0"));
    EXPECT_FALSE(BubbleAt(0).rising);
    EXPECT_EQ(Round().score, 0);
    EXPECT_FALSE(Shown("Canvas/PopLabel"));
    // The next launch takes the first free bubble of the pool: this one, from the bottom again.
    Seconds(0.7);
    ASSERT_TRUE(Shown("Canvas/Bubbles/0"));
    // The launch was only a few frames ago, so even the fastest bubble has climbed for less than
    // 0.2 s. A bubble that came back where it had left would fail here.
    EXPECT_LT(Where(0).y, Round().bottomY + Round().riseSpeedMax * 0.2f);
}

// One bubble needs the singular in the text, which is why 1 is tried beside 0 and 3.
TEST_F(BubbleSceneTest, WhenTheTimeRunsOutTheResultShowsTheScore) {
    const struct {
        int pops;
        const char* text;
    } cases[] = {{0, "Time's up! You popped 0 bubbles."},
                 {1, "Time's up! You popped 1 bubble."},
                 {3, "Time's up! You popped 3 bubbles."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Resets the score between cases, and in the first case restarts a round that is still
        // running.
        Round().PlayAgain();
        // Bubbles come 0.7 s apart, so three pops need about 1.4 s; frames are run until enough
        // have been hit.
        for (int popped = 0; popped < c.pops;) {
            Frames(1);
            // Stops at the wanted number even if more bubbles are on screen, so the score is
            // exactly c.pops.
            for (int i = 0; i < 10 && popped < c.pops; ++i)
                if (Shown("Canvas/Bubbles/" + std::to_string(i)) && Tap("Canvas/Bubbles/" + std::to_string(i))) ++popped;
        }
        // Measured from the time actually left, since the pops used up a different amount in each
        // case. One second then remains.
        Seconds(Round().timeLeft - 1.0);
        EXPECT_TRUE(Round().playing);
        EXPECT_FALSE(Shown("Canvas/ResultPanel"));
        // A little over the last second, so the end is passed; the timer must then read 0 and not
        // go below it.
        Seconds(1.05);
        EXPECT_FALSE(Round().playing);
        EXPECT_EQ(TextOf("Canvas/HUD/TimerText"), "Time: 0");
        ASSERT_TRUE(Shown("Canvas/ResultPanel"));
        EXPECT_EQ(TextOf("Canvas/ResultPanel/ResultText"), c.text);
        EXPECT_EQ(Round().score, c.pops);
        // Every bubble has gone and no more come.
        Seconds(2);
        EXPECT_EQ(Rising(), 0);
        for (int i = 0; i < 10; ++i) EXPECT_FALSE(Shown("Canvas/Bubbles/" + std::to_string(i))) << i;
    }
}

TEST_F(BubbleSceneTest, PlayAgainStartsAFreshRound) {
    Frames(2);
    ASSERT_TRUE(Tap("Canvas/Bubbles/0"));
    // Less than one frame, so the next frame ends the round.
    Round().timeLeft = 0.001f;
    Frames(1);
    ASSERT_TRUE(Shown("Canvas/ResultPanel"));
    ASSERT_TRUE(Tap("Canvas/ResultPanel/PlayAgainButton"));
    EXPECT_FALSE(Shown("Canvas/ResultPanel"));
    EXPECT_TRUE(Round().playing);
    // Checked before another frame runs: the press itself must reset the score, the timer and
    // their texts.
    EXPECT_EQ(Round().score, 0);
    EXPECT_EQ(TextOf("Canvas/HUD/ScoreText"), "Score: 0");
    EXPECT_EQ(TextOf("Canvas/HUD/TimerText"), "Time: 30");
    Frames(1);
    // Exactly one: the old round's bubbles are gone, and the new round launches its first at once
    // instead of waiting out an interval.
    EXPECT_EQ(Rising(), 1);
    ASSERT_TRUE(Tap("Canvas/Bubbles/0"));
    EXPECT_EQ(TextOf("Canvas/HUD/ScoreText"), "Score: 1");
}

TEST_F(BubbleSceneTest, BothBackButtonsReturnToTheMenu) {
    for (const char* path : {"Canvas/BackButton", "Canvas/ResultPanel/BackButton"}) {
        SCOPED_TRACE(path);
        // The pass before ended in the menu, so the scene is entered anew each time.
        Enter("Bubble");
        // The result's button can be tapped only while its panel is shown, so the round is brought
        // to its end first.
        if (std::string(path).find("Result") != std::string::npos) {
            Round().timeLeft = 0.001f;
            Frames(1);
        }
        ASSERT_TRUE(Tap(path));
        Frames(1);
        EXPECT_EQ(SceneName(), "MainMenu");
    }
}

TEST_F(BubbleSceneTest, APauseHoldsTheTimerAndTheBubbles) {
    Frames(3);
    const float left = Round().timeLeft;
    const engine::Vec2 at = Where(0);
    engine::Time::SetTimeScale(0);
    Seconds(2);
    // Exact equality, as a frame without game time may not take off even a rounding error.
    EXPECT_EQ(Round().timeLeft, left);
    EXPECT_EQ(Where(0).y, at.y);
    // Two seconds would have brought launches at 0.7 s and 1.4 s, so the launch clock has to stand
    // still as well.
    EXPECT_EQ(Rising(), 1);
    engine::Time::SetTimeScale(1);
    Frames(1);
    EXPECT_LT(Round().timeLeft, left);
    EXPECT_GT(Where(0).y, at.y);
}

// --- Small scenes of their own ---------------------------------------------------

std::string SmallRound(int pool, const std::string& extra = "") {
    // The bubbles and the list of paths to them are built side by side, so SmallRound(2) gives
    // objects 0 and 1 and the references "C/0" and "C/1".
    std::string bubbles, refs;
    for (int i = 0; i < pool; ++i) {
        const std::string n = std::to_string(i);
        // Starts hidden, as a free bubble of the pool does, and points back to its round.
        bubbles += std::string(i ? "," : "") + R"({"name": ")" + n +
                   R"(", "active": false, "rect": {"size": [100, 100]}, "components": [{"type": "Bubble", "game": "Round"}]})";
        refs += std::string(i ? "," : "") + "\"C/" + n + "\"";
    }
    // Equal speed limits leave nothing to chance, and 10 a second is slow enough to keep bubbles
    // on screen. Extra members need a leading comma and may repeat one given here, such as
    // spawnInterval; the cases below count on the later value being used.
    return R"({"objects": [
      {"name": "Round", "components": [{"type": "BubbleGame", "bubbles": [)" + refs + R"(], "spawnInterval": 0.1,
        "riseSpeedMin": 10, "riseSpeedMax": 10, "scoreText": "C/Score", "timerText": "C/Time", "resultPanel": "C/Result")" +
           extra + R"(}]},
      {"name": "C", "rect": {"size": [1280, 720]}, "children": [)" + bubbles + (pool ? "," : "") + R"(
        {"name": "Score", "rect": {}, "components": [{"type": "Text"}]},
        {"name": "Time", "rect": {}, "components": [{"type": "Text"}]},
        {"name": "Result", "active": false, "rect": {}}]}]})";
}

using SmallBubbleRound = MinigameTest;  // each test enters a small round of its own

TEST_F(SmallBubbleRound, AFullPoolSkipsLaunchesUntilABubbleIsFree) {
    Load(SmallRound(2));
    // About ten launches fall due at 0.1 s apart, but two bubbles are there to take them; the rest
    // must pass without harm.
    Seconds(1);
    auto& g = Get<BubbleGame>("Round");
    EXPECT_TRUE(Obj("C/0").activeInHierarchy());
    EXPECT_TRUE(Obj("C/1").activeInHierarchy());
    // Without a pop sound or a "+1" a pop still counts.
    Get<Bubble>("C/1").Pop();
    EXPECT_EQ(g.score, 1);
    EXPECT_EQ(TextOf("C/Score"), "Score: 1");
    EXPECT_FALSE(Obj("C/1").activeInHierarchy());
    // One interval later another launch is due, and the bubble just popped is the only free one.
    Seconds(0.1);
    EXPECT_TRUE(Obj("C/1").activeInHierarchy());
    EXPECT_TRUE(Get<Bubble>("C/1").rising);
}

std::vector<std::string> FaultsOf(const std::string& doc) {
    std::vector<std::string> faults;
    auto scene = engine::SceneLoader::Build(engine::json::parse(doc), "small.json", faults);
    // Unlike a shot that is all in place, no document given here may load, so a scene is itself a
    // failure.
    EXPECT_EQ(scene, nullptr);
    return faults;
}

TEST(BubbleGameData, ARoundThatCannotPlayIsAFault) {
    const struct {
        const char* name;
        std::string doc;
        const char* fault;
    } cases[] = {
        {"no bubbles", SmallRound(0), "BubbleGame.bubbles: the round needs at least one bubble"},
        {"no time", SmallRound(1, R"(, "roundSeconds": 0)"), "BubbleGame.roundSeconds: must be more than 0"},
        {"no interval", SmallRound(1, R"(, "spawnInterval": 0)"), "BubbleGame.spawnInterval: must be more than 0"},
        {"speeds the wrong way", SmallRound(1, R"(, "riseSpeedMin": 300, "riseSpeedMax": 100)"),
         "BubbleGame.riseSpeedMin: must be more than 0 and at most riseSpeedMax"},
        {"top below bottom", SmallRound(1, R"(, "topY": -500)"), "BubbleGame.topY: must lie above bottomY"},
        {"a bubble without its round",
         R"({"objects": [{"name": "B", "rect": {}, "components": [{"type": "Bubble"}]}]})",
         "small.json: B: Bubble.game: not set; a bubble needs the round it belongs to"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto faults = FaultsOf(c.doc);
        bool found = false;
        // Matched as part of a message, so most cases leave out the file and object names in
        // front.
        for (const auto& f : faults) found = found || f.find(c.fault) != std::string::npos;
        EXPECT_TRUE(found) << ::testing::PrintToString(faults);
    }
}

}  // namespace
}  // namespace minigames_test
