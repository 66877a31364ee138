/*
 * Maps the pending reward kind to one game operation through a constant table and pays it out.
 * GiveReward walks the table, calls the first row that matches, then clears the kind before it
 * counts, saves and reports the payout. A row looks up its component at the moment it is called,
 * so components created or destroyed between payouts need no registration here.
 */
#include "ads/reward_dispatch.h"

#include <array>
#include <string>

#include "ads/home_screen.h"
#include "engine/platform/platform.h"
#include "frontend/main_menu.h"
#include "frontend/reward_system.h"
#include "frontend/spin_wheel.h"
#include "game/game_manager.h"
#include "game/state_keys.h"
#include "sdk/analytics.h"

namespace ads {

namespace {

// Calls `call` on the live component behind `instance`, if there is one.
template <class T, class F>
bool Reach(const engine::Ref<T>& instance, F call) {
    T* target = instance.Live();
    if (!target) return false;
    call(*target);
    return true;
}

using game::GameManager;
using frontend::MainMenu;
using frontend::RewardSystem;
using frontend::SpinWheel;

// The lambdas capture nothing, which lets them convert to the plain function pointers of
// RewardRoute. The size is explicit and must change with the rows: one row too few would leave a
// last entry whose pay is null.
constexpr std::array<RewardRoute, 10> kRoutes{{
    {"DailyReward2x", [] { return Reach(RewardSystem::instance, [](RewardSystem& t) { t.RewardDoubleCoins(); }); }},
    {"SkipLevel", [] { return Reach(GameManager::instance, [](GameManager& t) { t.SkipLevel(); }); }},
    {"UnlockLevel", [] { return Reach(MainMenu::instance, [](MainMenu& t) { t.RewardUnlockLevel(); }); }},
    {"FreeSpin", [] { return Reach(SpinWheel::instance, [](SpinWheel& t) { t.RewardSpin(); }); }},
    {"DoubleCoinsSpin", [] { return Reach(SpinWheel::instance, [](SpinWheel& t) { t.RewardCoins(); }); }},
    {"DoubleCoins", [] { return Reach(GameManager::instance, [](GameManager& t) { t.DoubleCoins(); }); }},
    {"WatchAdCoinsSpin",
     [] { return Reach(SpinWheel::instance, [](SpinWheel& t) { t.GiveRewardCoinsAfterRewardAdComplete(50); }); }},
    {"WatchAdCoinsFree",
     [] { return Reach(MainMenu::instance, [](MainMenu& t) { t.GiveRewardCoinsAfterRewardAdComplete(50); }); }},
    {"DoubleCoinsMenu", [] { return Reach(MainMenu::instance, [](MainMenu& t) { t.DoubleRewardCoins(); }); }},
    {"ContinueGame", [] { return Reach(GameManager::instance, [](GameManager& t) { t.AfterWatchVideoContinueGame(); }); }},
}};

}  // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const RewardRoute> RewardRoutes() { return kRoutes; }

void GiveReward() {
    for (const RewardRoute& route : kRoutes) {
        if (route.kind != HomeScreen::rewardString) continue;
        // The result is ignored on purpose of the flow below: a kind whose component is gone is
        // still cleared and counted.
        route.pay();
        // Leaving here keeps a target that changes rewardString from matching a later row as well.
        break;
    }
    HomeScreen::rewardString = "";

    const int count = game::keys::Add(game::keys::Reward, 1);  // stops at the largest integer
    engine::prefs().Save();
    sdk::analytics().LogEvent("RewardedAdCalls", {{"Mode", "Rewarded"}, {"RewardAdCounetr", game::keys::Decimal(count)}});
}

}  // namespace ads
