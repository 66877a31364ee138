// The gameplay controller in the real "GamePlay" scene: level start, the moving-on
// table with its unlocks, the ends of a level (each only once), the countdown and
// its display, continue and cancel, double coins, the final-level completion, the
// panels and the time scale, the medium-rectangle wait, the analytics events each
// placed after its ad call, a skipped level's whole way to the reloaded scene, and
// payments at the largest balance.
#include "game/game_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ads/home_screen.h"
#include "ads/home_screen1.h"
#include "ads/reward_dispatch.h"
#include "engine/ui/audio_source.h"
#include "game/level_manager.h"
#include "tests/game/gameplay_fixture.h"

namespace {

using game::GameManager;
using game_test::EventTexts;
using game_test::GamePlayTest;

const std::string kLevelPath = "Levels/Level";

class GameManagerTest : public GamePlayTest {
public:
    engine::AudioSource& Sound(const std::string& name) {
        return *Obj("Sounds/" + name).GetComponent<engine::AudioSource>();
    }
    // What the reward dispatch does once the rewarded video has paid.
    void EarnReward() { ads::GiveReward(); }
    // The countdown runs out in the next two frames.
    void RunOutOfTime(GameManager& gm) {
        gm.timeRemaining = 0.01f;
        Frames(2);
    }
};

TEST_F(GameManagerTest, StartsTheStoredLevel) {
    for (int level : {0, 9, 15}) {
        SCOPED_TRACE(level);
        engine::Time::SetTimeScale(0);  // the level start sets it back to 1
        GameManager& gm = Play(level);
        EXPECT_EQ(gm.currentLevelNo, level);
        EXPECT_EQ(GameManager::GetLevelNumber(), level);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(Shown(kLevelPath + std::to_string(i)), i == level) << i;
        EXPECT_EQ(gm.currentLevel.Get(), &Obj(kLevelPath + std::to_string(level)));
        EXPECT_EQ(gm.levelManager.Get(), Obj(kLevelPath + std::to_string(level)).GetComponent<game::LevelManager>());
        EXPECT_FLOAT_EQ(gm.timeRemaining, static_cast<float>(gm.LevelTime[level]));  // the first frame ran at scale 0
        EXPECT_TRUE(gm.timerIsRunning);
        EXPECT_EQ(gm.instructionText->text, gm.levelsTask[level]);
        EXPECT_EQ(gm.LevelInfo->text, gm.levelsTask[level]);
        EXPECT_TRUE(Shown("Canvas/InstructionsPanel"));
        EXPECT_FLOAT_EQ(Scale(), 1);
        EXPECT_FALSE(gm.isComplete);
        EXPECT_FALSE(gm.isFailed);
    }
}

TEST_F(GameManagerTest, StoredLevelWithoutAnEntryIsLoggedAndPlaysNothing) {
    struct Case { int level, next; };
    for (const auto [level, next] : {Case{-1, 0}, Case{16, 17}, Case{40, 41}, Case{INT_MAX, INT_MAX}}) {
        SCOPED_TRACE(level);
        const uint64_t mark = Mark();
        GameManager& gm = Play(level);
        for (int i = 0; i < 16; ++i) EXPECT_FALSE(Shown(kLevelPath + std::to_string(i)));
        EXPECT_FALSE(gm.timerIsRunning);
        EXPECT_EQ(CountLog(mark, "GameManager: level " + std::to_string(level) + " has no entry in levels (16 entries)"), 1);
        gm.TaskBtn();  // no script: nothing runs
        gm.LevelCompleted();
        EXPECT_EQ(Coins(), 0);
        EXPECT_TRUE(Unlocked(next));
        gm.GoNext();  // any index outside the two sequences moves on by one, up to the largest
        EXPECT_EQ(StoredLevel(), next);
    }
}

// Completing (then Next) or skipping (by video) moves on by the successor table,
// unlocking the index after the level just played.
TEST_F(GameManagerTest, MovingOnFollowsTheSuccessorTable) {
    struct Step { int level, next; };
    const Step table[] = {{0, 1}, {1, 2}, {7, 8}, {8, 0}, {9, 10}, {10, 11}, {14, 15}, {15, 10}};
    struct Route {
        const char* name;
        std::function<void(GameManagerTest&, GameManager&)> leave;
        bool pays;
    };
    const Route routes[] = {
        {"next level",
         [](GameManagerTest& t, GameManager& gm) {
             gm.LevelCompleted();
             EXPECT_TRUE(t.Tap("Canvas/LevelCompleted/NextButton"));
         },
         true},
        {"next level while time stands still",
         [](GameManagerTest& t, GameManager& gm) {
             gm.LevelCompleted();
             engine::Time::SetTimeScale(0);
             EXPECT_TRUE(t.Tap("Canvas/LevelCompleted/NextButton"));
         },
         true},
        {"skip by video",
         [](GameManagerTest& t, GameManager&) {
             EXPECT_TRUE(t.Tap("Canvas/HUD/SkipButton"));
             EXPECT_FLOAT_EQ(t.Scale(), 0);
             EXPECT_TRUE(t.Tap("Canvas/SkipLevelPanel/WatchVideoButton"));
             EXPECT_EQ(ads::HomeScreen::rewardString, "SkipLevel");
             t.EarnReward();
         },
         false},
    };
    for (const auto& route : routes)
        for (const auto& step : table) {
            SCOPED_TRACE(std::string(route.name) + " from " + std::to_string(step.level));
            engine::prefs().SetInt("Coins", 0);
            engine::prefs().SetString(game::keys::LevelKey(step.level + 1), "");
            GameManager& gm = Play(step.level);
            route.leave(*this, gm);
            EXPECT_TRUE(Unlocked(step.level + 1));
            EXPECT_FLOAT_EQ(Scale(), 1);
            EXPECT_EQ(Coins(), route.pays ? gm.levelCoins[step.level] : 0);
            Frames(59);
            EXPECT_EQ(StoredLevel(), step.level);
            EXPECT_FALSE(Shown("Canvas/Loading"));
            Frames(1);  // 1 s of scaled time after the press
            EXPECT_EQ(StoredLevel(), step.next);
            EXPECT_TRUE(Shown("Canvas/Loading"));
        }
}

TEST_F(GameManagerTest, OnlyTheFirstEndOfALevelCounts) {
    enum End { Complete, Fail };
    struct Case {
        const char* name;
        std::vector<End> ends;
    };
    const Case cases[] = {
        {"complete twice", {Complete, Complete}},
        {"fail after completing", {Complete, Fail}},
        {"complete after failing", {Fail, Complete}},
        {"fail twice", {Fail, Fail}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::prefs().SetInt("Coins", 0);
        engine::prefs().SetString("Level4", "");
        GameManager& gm = Play(3);
        const uint64_t mark = Mark();
        for (End e : c.ends) e == Complete ? gm.LevelCompleted() : gm.LevelFailed();
        const bool completed = c.ends.front() == Complete;
        EXPECT_EQ(gm.isComplete, completed);
        EXPECT_EQ(gm.isFailed, !completed);
        EXPECT_EQ(Shown("Canvas/LevelCompleted"), completed);
        EXPECT_EQ(Shown("Canvas/LevelFailedPanel"), !completed);
        EXPECT_FALSE(Shown("Canvas/Controls"));
        EXPECT_FALSE(gm.timerIsRunning);
        EXPECT_EQ(Coins(), completed ? gm.levelCoins[3] : 0);
        EXPECT_EQ(Unlocked(4), completed);
        EXPECT_EQ(EventTexts(EventsSince(mark)),
                  std::vector<std::string>{completed ? "LevelComplete(LevelIndex=3)" : "LevelFailed(LevelIndex=3)"});
    }
}

TEST_F(GameManagerTest, CountdownShowsMinutesAndSecondsOfOneSecondMore) {
    struct Case { float seconds; const char* shown; };
    const Case table[] = {
        {119.5f, "02:00"}, {120, "02:01"}, {59, "01:00"}, {58.9f, "00:59"}, {0.3f, "00:01"},
        {0, "00:01"},      {-0.01f, "00:00"}, {360, "06:01"}, {359.5f, "06:00"}, {5999, "100:00"},
        // A long last frame: below -1 s both parts are negative, each still with two digits.
        {-1, "00:00"},     {-1.5f, "-01:-01"}, {-61.5f, "-02:-01"},
    };
    for (const auto& c : table) EXPECT_EQ(GameManager::TimeDisplay(c.seconds), c.shown) << c.seconds;
}

// Running out only stops the countdown and opens the continue panel: the game
// goes on (scale 1, controls shown) until the player chooses.
TEST_F(GameManagerTest, RunningOutOfTimeOnlyOpensTheContinuePanel) {
    GameManager& gm = Play(0);
    const uint64_t mark = Mark();
    gm.timeRemaining = 0.01f;
    Frames(1);
    EXPECT_EQ(TextOf("Canvas/HUD/TimeText"), "00:00");  // dropped below 0 in this frame
    EXPECT_FALSE(Shown("Canvas/ContinuePanel"));
    Frames(1);
    EXPECT_TRUE(Shown("Canvas/ContinuePanel"));
    EXPECT_FALSE(gm.timerIsRunning);
    EXPECT_FLOAT_EQ(gm.timeRemaining, 0);
    Frames(60);
    EXPECT_EQ(CountLog(mark, "Time has run out!"), 1);
    EXPECT_EQ(TextOf("Canvas/HUD/TimeText"), "00:00");
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_TRUE(Shown("Canvas/Controls"));
    EXPECT_FALSE(gm.isFailed);
    EXPECT_TRUE(EventsSince(mark).empty());
}

TEST_F(GameManagerTest, ContinueByVideoRestartsAtSixMinutesForEveryLevel) {
    for (int level : {0, 15}) {
        SCOPED_TRACE(level);
        GameManager& gm = Play(level);
        RunOutOfTime(gm);
        ASSERT_TRUE(Shown("Canvas/ContinuePanel"));
        EXPECT_TRUE(Tap("Canvas/ContinuePanel/ContinueButton"));
        EXPECT_EQ(ads::HomeScreen::rewardString, "ContinueGame");
        EXPECT_TRUE(Shown("Canvas/ContinuePanel"));  // nothing happens before the reward
        EarnReward();
        EXPECT_FLOAT_EQ(gm.timeRemaining, 360);
        EXPECT_TRUE(gm.timerIsRunning);
        EXPECT_FALSE(Shown("Canvas/ContinuePanel"));
        EXPECT_FLOAT_EQ(Scale(), 1);
        Frames(1);
        EXPECT_EQ(TextOf("Canvas/HUD/TimeText"), "06:00");
    }
}

TEST_F(GameManagerTest, CancellingTheContinueFailsTheLevelAndLeavesTimeStopped) {
    GameManager& gm = Play(5);
    RunOutOfTime(gm);
    const uint64_t mark = Mark();
    EXPECT_TRUE(Tap("Canvas/ContinuePanel/CancelButton"));
    EXPECT_EQ(CountLog(mark, "Time has run out!"), 1);
    EXPECT_FALSE(Shown("Canvas/ContinuePanel"));
    EXPECT_TRUE(Shown("Canvas/LevelFailedPanel"));
    EXPECT_TRUE(gm.isFailed);
    EXPECT_FLOAT_EQ(gm.timeRemaining, 0);
    EXPECT_FLOAT_EQ(Scale(), 0);
    Frames(30);
    EXPECT_FLOAT_EQ(Scale(), 0);
    EXPECT_EQ(EventTexts(EventsSince(mark)), std::vector<std::string>{"LevelFailed(LevelIndex=5)"});
}

// A continue earned after the level failed gives fresh time behind a closed
// failed panel, but the level stays failed: the controls stay hidden and it can
// no longer complete or fail again.
TEST_F(GameManagerTest, ContinueAfterFailingLeavesTheLevelFailed) {
    GameManager& gm = Play(7);
    gm.LevelFailed();
    ASSERT_TRUE(Shown("Canvas/LevelFailedPanel"));
    const uint64_t mark = Mark();
    gm.AfterWatchVideoContinueGame();
    EXPECT_FALSE(Shown("Canvas/LevelFailedPanel"));
    EXPECT_TRUE(gm.timerIsRunning);
    EXPECT_FLOAT_EQ(gm.timeRemaining, 360);
    EXPECT_TRUE(gm.isFailed);
    EXPECT_FALSE(Shown("Canvas/Controls"));
    gm.LevelCompleted();
    gm.LevelFailed();
    EXPECT_FALSE(gm.isComplete);
    EXPECT_FALSE(Shown("Canvas/LevelCompleted"));
    EXPECT_FALSE(Shown("Canvas/LevelFailedPanel"));
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(EventsSince(mark).empty());
}

// The task button steps the script of the level started; presses past its last
// task do nothing. The "Done" button steps the script of the level stored now
// (which differs only once the next level has been stored) and hides itself.
TEST_F(GameManagerTest, TaskButtonsStepTheLevelScripts) {
    GameManager& gm = Play(2);
    game::LevelManager& script = *gm.levelManager.Live();
    const int tasks = static_cast<int>(script.tasks.size());
    ASSERT_GE(tasks, 2);
    for (int press = 1; press <= tasks + 1; ++press) {
        gm.TaskBtn();
        EXPECT_EQ(script.taskIndex, std::min(press, tasks)) << press;
    }

    GameManager& again = Play(2);
    game::LevelManager& current = *again.levelManager.Live();
    game::LevelManager& stored = *again.levels[3]->GetComponent<game::LevelManager>();
    Obj("Canvas/TaskCompleteButton").SetActive(true);
    again.TaskCompleteButton();
    EXPECT_EQ(current.taskIndex, 1);
    EXPECT_FALSE(Shown("Canvas/TaskCompleteButton"));
    engine::prefs().SetInt("Level", 3);
    Obj("Canvas/TaskCompleteButton").SetActive(true);
    EXPECT_TRUE(Tap("Canvas/TaskCompleteButton"));
    EXPECT_EQ(current.taskIndex, 1);
    EXPECT_EQ(stored.taskIndex, 1);
    EXPECT_FALSE(Shown("Canvas/TaskCompleteButton"));
}

// The label counts up over 2 s; the coins are paid at once. The video doubles
// once per completion: 3x paid in all, the label ending at 2x.
TEST_F(GameManagerTest, DoubleCoinsPaysOncePerCompletion) {
    GameManager& gm = Play(2);
    const int coins = gm.levelCoins[2];
    const auto label = [&] { return std::stoi(TextOf("Canvas/LevelCompleted/CoinsText")); };
    gm.LevelCompleted();
    EXPECT_EQ(Coins(), coins);
    EXPECT_TRUE(gm.RewardDoubleButton->interactable);
    Frames(60);
    EXPECT_NEAR(label(), coins / 2, 1);
    Frames(54);
    EXPECT_LT(label(), coins);
    Frames(6);
    EXPECT_EQ(label(), coins);

    EXPECT_TRUE(Tap("Canvas/LevelCompleted/DoubleCoinsButton"));
    EXPECT_EQ(ads::HomeScreen::rewardString, "DoubleCoins");
    EarnReward();
    EXPECT_FALSE(gm.RewardDoubleButton->interactable);
    EXPECT_EQ(Coins(), 3 * coins);
    Frames(60);
    EXPECT_NEAR(label(), coins + coins / 2, 1);  // on from the shown figure
    Frames(60);
    EXPECT_EQ(label(), 2 * coins);
    EXPECT_FALSE(Tap("Canvas/LevelCompleted/DoubleCoinsButton"));
    EXPECT_EQ(Coins(), 3 * coins);

    GameManager& again = Play(2);  // the next completion offers it again
    again.LevelCompleted();
    EXPECT_TRUE(again.RewardDoubleButton->interactable);
    EXPECT_EQ(Coins(), 4 * coins);
}

// A balance near the largest integer stops there rather than wrapping round to a
// negative one; a count-up to no number pays nothing.
TEST_F(GameManagerTest, PaymentsStopAtTheLargestBalance) {
    struct Case {
        const char* name;
        int level;
        std::function<void(GameManager&)> pay;
    };
    const Case cases[] = {
        {"completion", 0, [](GameManager& g) { g.LevelCompleted(); }},
        {"double coins", 0, [](GameManager& g) { g.DoubleCoins(); }},
        {"final completion", 9, [](GameManager& g) { g.LevelCompletedFinal(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameManager& gm = Play(c.level);
        engine::prefs().SetInt("Coins", INT_MAX - 1);
        c.pay(gm);
        EXPECT_EQ(Coins(), INT_MAX);
    }
    GameManager& gm = Play(0);
    engine::prefs().SetInt("Coins", 70);
    const uint64_t mark = Mark();
    gm.CountUp(std::nanf(""));
    Frames(130);
    EXPECT_EQ(Coins(), 70);
    EXPECT_EQ(TextOf("Canvas/LevelCompleted/CoinsText"), "0");
    EXPECT_EQ(CountLog(mark, "GameManager: cannot count up to nan coins; nothing is paid"), 1);
}

TEST_F(GameManagerTest, FinalCompletionPaysAndLeavesTheCountdownRunning) {
    GameManager& gm = Play(9);
    const uint64_t mark = Mark();
    gm.LevelCompletedFinal();
    EXPECT_TRUE(Shown("Canvas/LevelCompletedFinal"));
    EXPECT_FALSE(Shown("Canvas/Controls"));
    EXPECT_EQ(Coins(), gm.levelCoins[9]);
    EXPECT_FALSE(gm.isComplete);
    EXPECT_FALSE(Unlocked(10));
    EXPECT_TRUE(gm.timerIsRunning);
    const float before = gm.timeRemaining;
    Frames(30);
    EXPECT_LT(gm.timeRemaining, before);
    RunOutOfTime(gm);
    EXPECT_TRUE(Shown("Canvas/ContinuePanel"));
    EXPECT_TRUE(Shown("Canvas/LevelCompletedFinal"));
    EXPECT_TRUE(EventsSince(mark).empty());
}

TEST_F(GameManagerTest, PauseStopsTimeAndSoundsAndResumeStartsEverySound) {
    GameManager& gm = Play(8);  // the baby cries from the level's start until she is rocked
    ASSERT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
    engine::AudioSource& ambulance = Sound("Ambulance");
    ASSERT_FALSE(ambulance.isPlaying);  // stopped before the pause
    ASSERT_TRUE(Sound("BabyCrying").isPlaying);
    ASSERT_TRUE(Sound("BabyRattle").isPlaying);
    EXPECT_TRUE(Tap("Canvas/HUD/PauseButton"));
    EXPECT_FLOAT_EQ(Scale(), 0);
    EXPECT_TRUE(Shown("Canvas/PausedPanel"));
    EXPECT_FALSE(Shown("Canvas/Controls"));
    EXPECT_FALSE(gm.timerIsRunning);
    for (const char* s : {"BabyCrying", "BabyRattle"}) EXPECT_TRUE(Sound(s).isPaused) << s;
    const float left = gm.timeRemaining;
    Frames(120);
    EXPECT_FLOAT_EQ(gm.timeRemaining, left);

    EXPECT_TRUE(Tap("Canvas/PausedPanel/ResumeButton"));
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_FALSE(Shown("Canvas/PausedPanel"));
    EXPECT_TRUE(Shown("Canvas/Controls"));
    EXPECT_TRUE(gm.timerIsRunning);
    // Every one of them, the ambulance stopped before the pause included.
    for (const char* s : {"Ambulance", "BabyCrying", "BabyLaugh", "BabyRattle"}) EXPECT_TRUE(Sound(s).isPlaying) << s;
    Frames(1);
    EXPECT_LT(gm.timeRemaining, left);
}

TEST_F(GameManagerTest, CompletionPausesOnlyTheBabySounds) {
    GameManager& gm = Play(0);
    Sound("Ambulance").Play();
    Sound("BabyCrying").Play();
    gm.LevelCompleted();
    EXPECT_TRUE(Sound("BabyRattle").isPaused);
    EXPECT_TRUE(Sound("Ambulance").isPlaying);
    EXPECT_TRUE(Sound("BabyCrying").isPlaying);
    EXPECT_FLOAT_EQ(Scale(), 1);  // the level runs on behind the panel
}

// The medium rectangle is toggled 2.1 s of real time after the interstitial is
// placed, also while the game is paused.
TEST_F(GameManagerTest, MediumRectangleFollowsTwoPointOneRealSeconds) {
    const std::pair<const char*, std::function<void(GameManagerTest&, GameManager&)>> moments[] = {
        {"pause", [](GameManagerTest& t, GameManager&) { t.Tap("Canvas/HUD/PauseButton"); }},
        {"completion", [](GameManagerTest&, GameManager& gm) { gm.LevelCompleted(); }},
        {"failure", [](GameManagerTest&, GameManager& gm) { gm.LevelFailed(); }},
    };
    for (const auto& [name, moment] : moments) {
        SCOPED_TRACE(name);
        GameManager& gm = Play(0);
        ads::HomeScreen1& mrec = *ads::HomeScreen1::instance.Live();
        const auto toggled = [&] { return mrec.isAdShown || mrec.showOnLoadRequest; };
        mrec.HideMrec();
        moment(*this, gm);
        Frames(125);
        EXPECT_FALSE(toggled());
        Frames(1);
        EXPECT_TRUE(toggled());
    }
}

TEST_F(GameManagerTest, TaskPanelClosesAfterFourSecondsOfGameTime) {
    Play(0);
    EXPECT_TRUE(Tap("Canvas/HUD/TaskButton"));
    EXPECT_TRUE(Shown("Canvas/TaskPanel"));
    EXPECT_FALSE(Shown("Canvas/HUD/TaskButton"));
    Frames(120);
    Tap("Canvas/HUD/SkipButton");  // time stands still while the skip panel is open
    Frames(300);
    EXPECT_TRUE(Shown("Canvas/TaskPanel"));
    Tap("Canvas/SkipLevelPanel/CloseButton");
    Frames(119);
    EXPECT_TRUE(Shown("Canvas/TaskPanel"));
    Frames(1);
    EXPECT_FALSE(Shown("Canvas/TaskPanel"));
    EXPECT_TRUE(Shown("Canvas/HUD/TaskButton"));
}

TEST_F(GameManagerTest, TimesUpPanelOnlyChangesTheScaleAndNotAfterCompletion) {
    GameManager& gm = Play(0);
    gm.TimesUp();
    EXPECT_FLOAT_EQ(Scale(), 0);
    EXPECT_TRUE(Shown("Canvas/TimesUpPanel"));
    EXPECT_TRUE(gm.timerIsRunning);
    EXPECT_TRUE(Tap("Canvas/TimesUpPanel/ContinueButton"));
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_FALSE(Shown("Canvas/TimesUpPanel"));
    gm.LevelCompleted();
    gm.TimesUp();
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_FALSE(Shown("Canvas/TimesUpPanel"));
}

TEST_F(GameManagerTest, RestartShowsTheLoadingScreenAndHomeLoadsTheMenu) {
    Play(4);
    EXPECT_TRUE(Tap("Canvas/HUD/PauseButton"));
    EXPECT_TRUE(Tap("Canvas/PausedPanel/RestartButton"));
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_TRUE(Shown("Canvas/Loading"));
    EXPECT_EQ(StoredLevel(), 4);

    GameManager& gm = Play(4);
    const int loads = eng.sceneLoads();
    gm.RestartLevel();
    Frames(1);
    EXPECT_EQ(eng.sceneLoads(), loads + 1);
    EXPECT_EQ(eng.activeScene()->name(), "GamePlay");

    Play(4);
    EXPECT_TRUE(Tap("Canvas/HUD/PauseButton"));
    EXPECT_TRUE(Tap("Canvas/PausedPanel/HomeButton"));
    EXPECT_FLOAT_EQ(Scale(), 1);
    Frames(1);
    EXPECT_EQ(eng.activeScene()->name(), "MainMenu");
}

TEST_F(GameManagerTest, RateUsOpensTheStorePage) {
    GameManager& gm = Play(0);
    gm.LevelCompleted();
    const size_t before = engine::app().openedUrls().size();
    EXPECT_TRUE(Tap("Canvas/LevelCompleted/RateUsButton"));
    ASSERT_EQ(engine::app().openedUrls().size(), before + 1);
    EXPECT_EQ(engine::app().openedUrls().back().url, "https://store.example/store/apps/details?id=com.cradle.game");
}

// Each gameplay event, after the ad call of the same operation. The ad call's
// trace is the line its controller writes to the debug log.
TEST_F(GameManagerTest, EventsFollowTheirAdCalls) {
    const auto interstitial = [](const std::string& line) {
        return line == "GamePlay" || line.rfind("<color=red>Request: </color>", 0) == 0 ||
               line.rfind("<color=red>Show: </color>", 0) == 0;
    };
    const auto rewarded = [](const std::string& line) {
        return line == "Request Reward" || line.rfind("<color=red>Rewarded Video Show: </color>", 0) == 0;
    };
    const auto hidden = [](const std::string& line) { return line == "⏹️ Hiding MREC"; };
    const auto button = [](const std::string& name) { return "ButtonPressed(ScreenName=GamePlay, ButtonName=" + name + ")"; };
    struct Case {
        const char* name;
        std::function<void(GameManager&)> act;
        std::function<bool(const std::string&)> adTrace;  // null: the operation places no ad
        std::string event;
    };
    const Case cases[] = {
        {"continue", [](GameManager& g) { g.WatchVideoForExtraTime(); }, rewarded, button("ContinueGame")},
        {"double coins", [](GameManager& g) { g.WatchAdDoubleCoins(); }, rewarded, button("WatchAdsDoubleCoins")},
        {"skip", [](GameManager& g) { g.WatchSkipLevel(); }, rewarded, button("SkipLevel")},
        {"pause", [](GameManager& g) { g.Pause(); }, interstitial, button("Pause")},
        {"resume", [](GameManager& g) { g.Resume(); }, hidden, button("Resume")},
        {"restart", [](GameManager& g) { g.Restart(); }, hidden, button("Restart")},
        {"next level", [](GameManager& g) { g.NextLevel(); }, hidden, button("NextLevel")},
        {"home", [](GameManager& g) { g.Home(); }, interstitial, button("Home")},
        {"rate us", [](GameManager& g) { g.RateUs(); }, nullptr, button("RateUs")},
        {"completed", [](GameManager& g) { g.LevelCompleted(); }, interstitial, "LevelComplete(LevelIndex=6)"},
        {"failed", [](GameManager& g) { g.LevelFailed(); }, interstitial, "LevelFailed(LevelIndex=6)"},
        {"continue cancelled", [](GameManager& g) { g.CancelContinue(); }, interstitial, "LevelFailed(LevelIndex=6)"},
        {"skipped", [](GameManager& g) { g.SkipLevel(); }, nullptr, "SkipLevel(LevelIndex=6)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameManager& gm = Play(6);
        ads::HomeScreen1::instance->isAdShown = true;  // so that hiding it leaves a trace
        const uint64_t mark = Mark();
        c.act(gm);
        const auto events = EventsSince(mark);
        ASSERT_EQ(EventTexts(events), std::vector<std::string>{c.event});
        if (!c.adTrace) continue;
        uint64_t adSeq = 0;
        for (const auto& line : LogsSince(mark))
            if (c.adTrace(line.text) && !adSeq) adSeq = line.stamp.seq;
        ASSERT_NE(adSeq, 0u) << "no trace of the ad call";
        EXPECT_LT(adSeq, events.front().stamp.seq);
        Frames(1);
    }
}

// A level skipped by rewarded video, from the skip panel to the new level: time
// stands still while the panel is open, the reward unlocks the next index and
// sends "SkipLevel" between the button's event and the dispatch's count, "Level"
// moves on by the table 1 s later, and the loading bar loads the scene afresh
// with the new level running. The menu ran before, as in play, so the bar loads.
TEST_F(GameManagerTest, SkippedLevelReloadsTheSceneWithItsSuccessor) {
    ASSERT_TRUE(eng.LoadSceneNow("MainMenu"));
    Frames(1);
    struct Case { int level, next; };
    for (const Case c : {Case{8, 0}, Case{15, 10}}) {
        SCOPED_TRACE(c.level);
        GameManager& gm = Play(c.level);
        const uint64_t mark = Mark();
        EXPECT_TRUE(Tap("Canvas/HUD/SkipButton"));
        EXPECT_FLOAT_EQ(Scale(), 0);
        EXPECT_TRUE(Shown("Canvas/SkipLevelPanel"));
        Frames(30);
        EXPECT_TRUE(Tap("Canvas/SkipLevelPanel/WatchVideoButton"));
        EXPECT_EQ(ads::HomeScreen::rewardString, "SkipLevel");
        EarnReward();
        EXPECT_EQ(ads::HomeScreen::rewardString, "");
        EXPECT_FLOAT_EQ(Scale(), 1);
        EXPECT_TRUE(Unlocked(c.level + 1));
        EXPECT_FALSE(gm.isComplete);
        EXPECT_EQ(Coins(), 0);
        const std::string counted = std::to_string(engine::prefs().GetInt("Reward", 0));
        EXPECT_EQ(EventTexts(EventsSince(mark)),
                  (std::vector<std::string>{"ButtonPressed(ScreenName=GamePlay, ButtonName=SkipLevel)",
                                            "SkipLevel(LevelIndex=" + std::to_string(c.level) + ")",
                                            "RewardedAdCalls(Mode=Rewarded, RewardAdCounetr=" + counted + ")"}));
        Seconds(1);
        EXPECT_EQ(StoredLevel(), c.next);
        EXPECT_TRUE(Shown("Canvas/Loading"));
        EXPECT_TRUE(Shown("Canvas/SkipLevelPanel"));  // left as it is until the reload
        const int loads = eng.sceneLoads();
        Seconds(3.2);  // the bar fills, then loads "GamePlay"
        EXPECT_EQ(eng.sceneLoads(), loads + 1);
        EXPECT_EQ(SceneName(), "GamePlay");
        GameManager* fresh = GameManager::instance.Live();
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->currentLevelNo, c.next);
        EXPECT_TRUE(Shown(kLevelPath + std::to_string(c.next)));
        EXPECT_FALSE(Shown("Canvas/SkipLevelPanel"));
        EXPECT_FLOAT_EQ(Scale(), 1);
    }
}

}  // namespace
