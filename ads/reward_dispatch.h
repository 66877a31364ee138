// The reward dispatch: when a rewarded video has paid out, the pending reward kind
// (HomeScreen::rewardString) names the game operation to call. The kinds are
// compared exactly, in a fixed order; a kind's target is called only while its
// component's `instance` lives. Whether or not a target was called, the kind is
// reset, the payout is counted under "Reward" and "RewardedAdCalls" is sent.
#pragma once

#include <span>
#include <string_view>

namespace ads {

struct RewardRoute {
    std::string_view kind;
    bool (*pay)();  // calls the kind's target; false when no target component lives
};

// The ten reward kinds in the order the dispatch compares them.
std::span<const RewardRoute> RewardRoutes();

// Pays the pending reward kind, then resets, counts and reports it.
void GiveReward();

}  // namespace ads
