// The reward dispatch: the table of kinds in order, exact matching, the call of a
// live target only, and the reset, counter and event that follow every dispatch.
#include "ads/reward_dispatch.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/prefs.h"
#include "engine/ui/text.h"
#include "game/state_keys.h"
#include "tests/ads/ads_fixture.h"
#include "tests/engine/platform/temp_dir.h"

namespace ads {
namespace {

namespace keys = game::keys;
using engine::Ref;
using testing::Params;

class Dispatch : public testing::AdsWorld {
protected:
    Dispatch() { MakeAdsManager(); }

    // A gameplay controller with one level's data, playing level 3 of 4.
    game::GameManager& MakeGameManager() {
        keys::Set(keys::Level, 3);
        auto go = engine::GameObject::Create("GameManager");
        auto* gm = go->AddComponent<game::GameManager>();
        gm->levelCoins = {10, 20, 30, 40};
        gm->LevelTime = {60, 60, 60, 60};
        return *gm;
    }
    // A menu that has not started yet, with the label its coin doubling reads.
    frontend::MainMenu& MakeMainMenu() {
        auto go = engine::GameObject::Create("MainMenu");
        auto* menu = go->AddComponent<frontend::MainMenu>();
        auto label = engine::GameObject::Create("CongrateMsg");
        menu->congrateMsg = Ref<engine::Text>(label->AddComponent<engine::Text>());
        menu->congrateMsg->SetText("50");
        return *menu;
    }

    void Pay(const std::string& kind) {
        HomeScreen::rewardString = kind;
        GiveReward();
    }
    // Names of the events sent since the last look, with their parameters.
    std::vector<std::pair<std::string, sdk::AnalyticsParams>> Sent() {
        std::vector<std::pair<std::string, sdk::AnalyticsParams>> out;
        for (auto& e : NewEvents()) out.emplace_back(e.name, e.params);
        return out;
    }
};

TEST(RewardRoutes, TheTenKindsInTheirOrder) {
    std::vector<std::string_view> kinds;
    for (const auto& r : RewardRoutes()) kinds.push_back(r.kind);
    EXPECT_EQ(kinds, (std::vector<std::string_view>{"DailyReward2x", "SkipLevel", "UnlockLevel", "FreeSpin",
                                                    "DoubleCoinsSpin", "DoubleCoins", "WatchAdCoinsSpin",
                                                    "WatchAdCoinsFree", "DoubleCoinsMenu", "ContinueGame"}));
}

TEST_F(Dispatch, WithoutTargetsEveryKindStillResetsCountsAndReports) {
    keys::Set(keys::Reward, 7);
    const std::vector<std::string> kinds = {"DailyReward2x", "SkipLevel", "UnlockLevel", "FreeSpin", "DoubleCoinsSpin",
                                            "DoubleCoins", "WatchAdCoinsSpin", "WatchAdCoinsFree", "DoubleCoinsMenu",
                                            "ContinueGame", "", "NotAKind"};
    Forget();
    int expected = 7;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind);
        Pay(kind);
        ++expected;
        EXPECT_EQ(HomeScreen::rewardString, "");
        EXPECT_EQ(keys::GetInt(keys::Reward), expected);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].first, "RewardedAdCalls");
        EXPECT_EQ(sent[0].second, Params({{"Mode", "Rewarded"}, {"RewardAdCounetr", std::to_string(expected).c_str()}}));
    }
    EXPECT_EQ(keys::GetInt(keys::Coins), 0);
}

// What each kind pays with a live gameplay controller (level 3, 40 coins) and a
// live menu (its reward panel showing 50) present at once.
struct Paid {
    const char* kind;
    int coins;
    bool nextLevelUnlocked;
    int level;
    float timeRemaining;
};

TEST_F(Dispatch, EachKindReachesItsOwnTargetOnly) {
    constexpr float kLeft = 5;
    constexpr float kContinue = game::GameManager::kContinueSeconds;
    const Paid table[] = {
        {"SkipLevel", 0, true, 3, kLeft},
        {"DoubleCoins", 80, false, 3, kLeft},
        {"ContinueGame", 0, false, 3, kContinue},
        {"UnlockLevel", 0, false, 0, kLeft},  // the menu's chosen level, 0 before any choice
        {"WatchAdCoinsFree", 50, false, 3, kLeft},
        {"DoubleCoinsMenu", 50, false, 3, kLeft},
        // The wheel's and the calendar's kinds reach neither of the live screens.
        {"WatchAdCoinsSpin", 0, false, 3, kLeft},
        {"DailyReward2x", 0, false, 3, kLeft},
        {"FreeSpin", 0, false, 3, kLeft},
        {"DoubleCoinsSpin", 0, false, 3, kLeft},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.kind);
        for (const auto& [key, value] : engine::prefs().All()) engine::prefs().DeleteKey(key);
        auto& gm = MakeGameManager();
        auto& menu = MakeMainMenu();
        gm.timeRemaining = kLeft;
        Pay(row.kind);
        EXPECT_EQ(keys::GetInt(keys::Coins), row.coins);
        EXPECT_EQ(keys::IsUnlocked(4), row.nextLevelUnlocked);
        EXPECT_EQ(keys::GetInt(keys::Level), row.level);
        EXPECT_FLOAT_EQ(gm.timeRemaining, row.timeRemaining);
        EXPECT_EQ(keys::GetInt(keys::Reward), 1);
        engine::Destroy(&gm.gameObject());
        engine::Destroy(&menu.gameObject());
        Step(1);
    }
}

TEST_F(Dispatch, TheTargetRunsBeforeTheCounterAndItsEventComeFirst) {
    MakeGameManager();
    Forget();
    Pay("SkipLevel");
    EXPECT_EQ(Sent(), (std::vector<std::pair<std::string, sdk::AnalyticsParams>>{
                          {"SkipLevel", Params({{"LevelIndex", "3"}})},
                          {"RewardedAdCalls", Params({{"Mode", "Rewarded"}, {"RewardAdCounetr", "1"}})},
                      }));
}

TEST_F(Dispatch, AKindDifferingInCaseCallsNothingButCounts) {
    MakeGameManager();
    for (const char* kind : {"skiplevel", "SKIPLEVEL", "SkipLevel ", " SkipLevel", "Skiplevel"}) {
        SCOPED_TRACE(kind);
        Pay(kind);
        EXPECT_FALSE(keys::IsUnlocked(4));
        EXPECT_EQ(HomeScreen::rewardString, "");
    }
    EXPECT_EQ(keys::GetInt(keys::Reward), 5);
    EXPECT_FALSE(game::GameManager::instance->IsInvoking("GoNext"));
}

TEST_F(Dispatch, ASecondReportForTheSameDisplayFindsTheEmptyKind) {
    auto& gm = MakeGameManager();
    Pay("ContinueGame");
    EXPECT_FLOAT_EQ(gm.timeRemaining, game::GameManager::kContinueSeconds);
    gm.timeRemaining = 5;
    Forget();
    GiveReward();  // the repeated revenue report: nothing is set in between
    EXPECT_FLOAT_EQ(gm.timeRemaining, 5);
    EXPECT_EQ(keys::GetInt(keys::Reward), 2);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].second, Params({{"Mode", "Rewarded"}, {"RewardAdCounetr", "2"}}));
}

TEST_F(Dispatch, AGoneTargetIsSkippedAfterItsSceneIsLeft) {
    eng().SetSceneFactory([](const std::string& name, std::vector<std::string>&) {
        return std::make_unique<engine::Scene>(name, 1);
    });
    auto& gm = MakeGameManager();
    gm.timeRemaining = 5;
    eng().LoadScene("MainMenu");  // the player went home from the level
    Step(1);
    ASSERT_FALSE(game::GameManager::instance);
    const float left = gm.timeRemaining;  // the gone controller stays readable
    Pay("ContinueGame");
    EXPECT_EQ(gm.timeRemaining, left);
    EXPECT_EQ(keys::GetInt(keys::Reward), 1);
}

TEST_F(Dispatch, TheCounterIsStoredAtOnce) {
    Pay("SkipLevel");
    Pay("SkipLevel");
    EXPECT_EQ(engine::prefs().GetInt("Reward"), 2);
}

TEST_F(Dispatch, ACounterAtTheLargestIntegerStaysThere) {
    keys::Set(keys::Reward, INT_MAX - 1);
    Forget();
    Pay("NotAKind");
    Pay("NotAKind");
    EXPECT_EQ(keys::GetInt(keys::Reward), INT_MAX);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& [name, params] : sent)
        EXPECT_EQ(params, Params({{"Mode", "Rewarded"}, {"RewardAdCounetr", "2147483647"}}));
}

// The base of SavedDispatch: its directory exists before the engine opens its store there.
struct DataDir {
    engine::testing::TempDir dir;
};

class SavedDispatch : private DataDir, public testing::AdsWorld {
protected:
    SavedDispatch() : AdsWorld(testing::QuietConfig(dir.path().string())) { MakeAdsManager(); }

    // The value of "Reward" in a copy of the store's main file alone, without its
    // write-ahead log: what a run killed right now would find on the next start.
    int RewardInMainFile() {
        const std::string copy = dir / "copy.sqlite";
        std::filesystem::remove(copy);
        std::filesystem::copy_file(dir / "prefs.sqlite", copy);
        engine::Prefs fromCopy(copy, nullptr);
        return fromCopy.GetInt("Reward", -1);
    }
};

TEST_F(SavedDispatch, EachDispatchSavesTheStoreAtOnce) {
    HomeScreen::rewardString = "SkipLevel";
    GiveReward();
    EXPECT_EQ(RewardInMainFile(), 1);
    GiveReward();  // the empty kind counts and saves as well
    EXPECT_EQ(RewardInMainFile(), 2);
}

TEST_F(Dispatch, TheDirectManagersRewardPathIsTheSameDispatch) {
    MakeGameManager();
    HomeScreen::rewardString = "SkipLevel";
    Forget();
    DirectAdsManager::instance->AllRewardsOnWatchingRewardedAds();
    EXPECT_TRUE(keys::IsUnlocked(4));
    EXPECT_EQ(HomeScreen::rewardString, "");
    EXPECT_EQ(keys::GetInt(keys::Reward), 1);
    EXPECT_EQ(Sent().back().first, "RewardedAdCalls");

    HomeScreen::rewardString = "NotAKind";
    HomeScreen::instance->GiveReward();
    EXPECT_EQ(keys::GetInt(keys::Reward), 2);
}

}  // namespace
}  // namespace ads
