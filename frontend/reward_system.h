// RewardSystem: the seven-day daily-reward calendar on the main menu's reward
// panel. Each activation draws the tiles from the stored day and claim; the claim
// button pays the day's coins once and remembers the claim with today's weekday;
// a rewarded video ("DailyReward2x") pays the day's coins once more.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace frontend {

class RewardSystem : public engine::Component {
    CRADLE_COMPONENT(RewardSystem)
public:
    static constexpr size_t kDays = 7;

    std::vector<int> rewardPoints;                            // coins per day of the cycle, indexed by "Day"
    std::vector<engine::Ref<engine::GameObject>> rewardImage;  // one tile per day: Image, Animator, Text on child 1
    engine::Ref<engine::GameObject> congratesPanel;
    engine::Ref<engine::Text> congratesText;
    engine::Ref<engine::Button> claimButton;
    engine::Sprite highlightSprite;  // face of today's tile while unclaimed
    engine::Ref<engine::Text> coinsText;
    // The running panel; set at its start, read by the reward dispatch.
    static inline engine::Ref<RewardSystem> instance;

    void OnEnable() override;
    void Start() override;

    void Claim();
    void WatchAdToDoubleCoins();
    void RewardDoubleCoins();

private:
    void DrawCalendar();
    // The stored day's coin amount; false (logged) when the stored day has no entry.
    bool TodaysPoints(int& points, const char* caller) const;
};

}  // namespace frontend
