/*
 * Draws the reward calendar from two stored values, the day and the claim flag, and pays that
 * day's coins. Drawing runs on each activation and reads the stored values afresh, so a change of
 * day or claim shows the next time the panel is enabled. Both payouts get their amount from the
 * same lookup by stored day and pay nothing when the day has no entry. The second payout is
 * requested through the home screen's rewarded video, with a text tag set beforehand to say which
 * reward is wanted.
 */
#include "frontend/reward_system.h"

#include <climits>
#include <cstdint>
#include <string>

#include "ads/home_screen.h"
#include "engine/platform/platform.h"
#include "engine/ui/animator.h"
#include "engine/ui/image.h"
#include "frontend/coin_text.h"
#include "game/state_keys.h"

namespace frontend {

CRADLE_REGISTER(RewardSystem)

namespace keys = game::keys;
using engine::GameObject;
using engine::Ref;

namespace {

constexpr const char* kClaimed = "CLAIMED";


// The text label on a tile's child 1, where "CLAIMED" is written.
engine::Text* TileLabel(const GameObject& tile) {
    // Children count from 0, so a tile needs at least two; null covers both a missing child and a
    // child without a Text.
    if (tile.children().size() < 2) return nullptr;
    return tile.children()[1]->GetComponent<engine::Text>();
}

void CheckData(const RewardSystem& r, std::vector<std::string>& faults) {
    const std::string days = std::to_string(RewardSystem::kDays);
    if (r.rewardPoints.size() != RewardSystem::kDays)
        faults.push_back("rewardPoints: has " + std::to_string(r.rewardPoints.size()) + " entries, the calendar has " +
                         days + " days (\"Day\" 0 to 6)");
    if (r.rewardImage.size() != RewardSystem::kDays)
        faults.push_back("rewardImage: has " + std::to_string(r.rewardImage.size()) + " tiles, the calendar has " +
                         days + " days (\"Day\" 0 to 6)");
    // Tiles are checked one by one even when their number is wrong, so a single check lists the
    // faults of both kinds.
    for (size_t i = 0; i < r.rewardImage.size(); ++i) {
        const std::string at = "rewardImage[" + std::to_string(i) + "]: ";
        const GameObject* tile = r.rewardImage[i].Get();
        // The component tests below dereference the tile, so an unset entry has to be skipped
        // here.
        if (!tile) {
            faults.push_back(at + "no tile set");
            continue;
        }
        if (!tile->GetComponent<engine::Image>()) faults.push_back(at + "\"" + tile->Path() + "\" has no Image");
        if (!tile->GetComponent<engine::Animator>()) faults.push_back(at + "\"" + tile->Path() + "\" has no Animator");
        if (!TileLabel(*tile)) faults.push_back(at + "\"" + tile->Path() + "\" has no Text on its child 1");
    }
    for (size_t i = 0; i < r.rewardPoints.size(); ++i)
        if (r.rewardPoints[i] < 0)
            faults.push_back("rewardPoints[" + std::to_string(i) + "]: " + std::to_string(r.rewardPoints[i]) +
                             " coins; a day pays 0 or more");
    const std::pair<const char*, bool> required[] = {
        {"congratesPanel", static_cast<bool>(r.congratesPanel)},
        {"congratesText", static_cast<bool>(r.congratesText)},
        {"claimButton", static_cast<bool>(r.claimButton)},
        {"coinsText", static_cast<bool>(r.coinsText)},
    };
    for (const auto& [field, set] : required)
        if (!set) faults.push_back(std::string(field) + ": not set");
}

}  // namespace

void RewardSystem::reflect(engine::Reflection<RewardSystem>& r) {
    r.field("rewardPoints", &RewardSystem::rewardPoints)
        .field("rewardImage", &RewardSystem::rewardImage)
        .field("congratesPanel", &RewardSystem::congratesPanel)
        .field("congratesText", &RewardSystem::congratesText)
        .field("claimButton", &RewardSystem::claimButton)
        .field("highlightSprite", &RewardSystem::highlightSprite)
        .field("coinsText", &RewardSystem::coinsText)
        .staticField("instance", &RewardSystem::instance)
        .op("Claim", &RewardSystem::Claim)
        .op("WatchAdToDoubleCoins", &RewardSystem::WatchAdToDoubleCoins)
        .op("RewardDoubleCoins", &RewardSystem::RewardDoubleCoins)
        .check(&CheckData);
}

void RewardSystem::OnEnable() { DrawCalendar(); }

void RewardSystem::Start() {
    instance = Ref<RewardSystem>(this);
    // Claim 0 means unclaimed. DrawCalendar applies the same rule, so the button ends up the same
    // whichever of the two runs last.
    if (claimButton) claimButton->SetInteractable(keys::GetInt(keys::Claim) == 0);
}

// Days before today always read "CLAIMED", claimed or not: a missed day is passed over.
void RewardSystem::DrawCalendar() {
    // Animators go off on all live tiles, today's included; nothing in this class turns them on
    // again.
    for (const auto& ref : rewardImage)
        if (GameObject* tile = ref.Live())
            if (auto* anim = tile->GetComponent<engine::Animator>()) anim->SetEnabled(false);

    const bool claimed = keys::GetInt(keys::Claim) != 0;
    const int day = keys::GetInt(keys::Day);
    // With seven tiles, days 0 to 6 pass; -1 or 7 only logs a warning, and the rest of the drawing
    // still runs.
    if (day >= 0 && static_cast<size_t>(day) < rewardImage.size()) {
        if (GameObject* tile = rewardImage[static_cast<size_t>(day)].Live()) {
            auto* image = tile->GetComponent<engine::Image>();
            if (claimed) {
                if (auto* label = TileLabel(*tile)) label->SetText(kClaimed);
                if (image) image->SetColor({1, 1, 1, 1});
            } else if (image) {
                image->sprite = highlightSprite;
            }
        }
    } else {
        engine::LogWarning("RewardSystem: stored \"Day\" " + keys::Decimal(day) + " has no calendar tile");
    }
    // The index is compared as a signed number. Unsigned, a day of -1 would turn into a huge value
    // and mark every tile. Day 3 marks tiles 0, 1 and 2; day 7 marks all seven.
    for (size_t i = 0; i < rewardImage.size() && static_cast<int64_t>(i) < day; ++i)
        if (GameObject* tile = rewardImage[i].Live())
            if (auto* label = TileLabel(*tile)) label->SetText(kClaimed);

    if (claimButton) claimButton->SetInteractable(!claimed);
}

// Writes points only on success. The range comes from rewardPoints, not from the tiles, so a day
// may have a tile and still pay nothing.
bool RewardSystem::TodaysPoints(int& points, const char* caller) const {
    const int day = keys::GetInt(keys::Day);
    if (day < 0 || static_cast<size_t>(day) >= rewardPoints.size()) {
        engine::LogWarning(std::string("RewardSystem.") + caller + ": stored \"Day\" " + keys::Decimal(day) +
                           " has no reward; nothing paid");
        return false;
    }
    points = rewardPoints[static_cast<size_t>(day)];
    return true;
}

// Neither checks nor redraws the claim: the panel that opens covers the button
// until the calendar is drawn again.
void RewardSystem::Claim() {
    int points = 0;
    // Leaving here also keeps the claim flag and weekday untouched, so a day without an entry is
    // not recorded as claimed.
    if (!TodaysPoints(points, "Claim")) return;
    // Add returns the new balance. With 120 coins stored and a day worth 50, the panel shows 50
    // and the coin text 170.
    const int coins = keys::Add(keys::Coins, points);
    if (congratesText) congratesText->SetText(keys::Decimal(points));
    if (coinsText) coinsText->SetText(keys::Decimal(coins));
    if (congratesPanel) congratesPanel->SetActive(true);
    keys::Set(keys::RewardDay, engine::clock().Now().WeekdayName());
    // DrawCalendar reads this flag on the next activation to label today's tile and disable the
    // button.
    keys::Set(keys::Claim, 1);
}

void RewardSystem::WatchAdToDoubleCoins() {
    auto* home = ads::HomeScreen::instance.Live();
    if (!home) {
        engine::LogWarning("RewardSystem.WatchAdToDoubleCoins: no HomeScreen; no rewarded video requested");
        return;
    }
    // The tag is static and has to be in place before the video is requested. Without a live home
    // screen the method has already returned, leaving the tag as it was.
    ads::HomeScreen::rewardString = "DailyReward2x";
    home->ShowRewardedAd();
}

// Pays the day's amount once more, whether or not it was claimed; the panel then
// shows the new balance, not the doubled amount.
void RewardSystem::RewardDoubleCoins() {
    // The amount is looked up again by the day stored now, not remembered from the claim. After a
    // claim that left 170 coins on a 50-coin day, both texts show 220.
    int points = 0;
    if (!TodaysPoints(points, "RewardDoubleCoins")) return;
    const int coins = keys::Add(keys::Coins, points);
    if (coinsText) coinsText->SetText(keys::Decimal(coins));
    if (congratesText) congratesText->SetText(keys::Decimal(coins));
}

}  // namespace frontend
