// The daily-reward calendar on the game's own MainMenu scene: drawing the tiles
// from the stored day and claim, the claim, the doubling video through the real
// reward dispatch, and the calendar's data rules.
#include "frontend/reward_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ads/home_screen.h"
#include "ads/reward_dispatch.h"
#include "engine/data/scene_loader.h"
#include "engine/render/ui_layout.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "tests/frontend/menu_fixture.h"

namespace {

using engine::Prefs;
using frontendtest::MenuFixture;

const char* const kDaily = "Canvas/DailyReward";
const char* const kClaimButton = "Canvas/DailyReward/ClaimButton";
const char* const kCongrates = "Canvas/DailyReward/CongratesPanel";
const char* const kToday = "Tuesday";  // 2026-12-22, the fixture's day

class RewardSystemTest : public MenuFixture {
protected:
    std::string TileText(int day) { return TextAt(std::string(kDaily) + "/Tiles/Day" + std::to_string(day) + "/Amount"); }
    engine::Image& TileImage(int day) {
        return *Obj(std::string(kDaily) + "/Tiles/Day" + std::to_string(day)).GetComponent<engine::Image>();
    }
    bool ClaimInteractable() { return Obj(kClaimButton).GetComponent<engine::Button>()->interactable; }
    // Hides and shows the panel again: it draws the calendar on every activation.
    void Reopen() {
        Obj(kDaily).SetActive(false);
        Obj(kDaily).SetActive(true);
        Frames(1);
    }
    void PayVideo(const std::string& kind) {
        ads::HomeScreen::rewardString = kind;
        ads::GiveReward();
    }
};

TEST_F(RewardSystemTest, AFirstClaimPaysDayZeroAndTheVideoPaysItAgain) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    ASSERT_EQ(engine::clock().Now().WeekdayName(), std::string(kToday));
    ASSERT_TRUE(Active(kDaily));
    EXPECT_TRUE(ClaimInteractable());
    EXPECT_EQ(TileImage(0).sprite.name, "day_tile_today");

    ASSERT_TRUE(Press(kClaimButton));
    Prefs& p = engine::prefs();
    EXPECT_EQ(p.GetInt("Coins"), 100);
    EXPECT_EQ(TextAt(std::string(kCongrates) + "/Amount"), "100");
    EXPECT_EQ(TextAt("Canvas/DailyReward/CoinsBar/CoinsText"), "100");
    EXPECT_TRUE(Active(kCongrates));
    EXPECT_EQ(p.GetInt("Claim"), 1);
    EXPECT_EQ(p.GetString("RewardDay"), kToday);
    // The claim itself neither redraws nor locks the button.
    EXPECT_TRUE(ClaimInteractable());
    EXPECT_EQ(TileText(0), "100");

    // The doubling video, through the dispatch: the day's amount once more, and the
    // panel shows the new balance.
    ASSERT_TRUE(Press(std::string(kCongrates) + "/DailyReward2x"));  // no ad anywhere: nothing paid
    EXPECT_EQ(ads::HomeScreen::rewardString, "DailyReward2x");
    EXPECT_EQ(p.GetInt("Coins"), 100);
    ads::GiveReward();
    EXPECT_EQ(p.GetInt("Coins"), 200);
    EXPECT_EQ(TextAt(std::string(kCongrates) + "/Amount"), "200");
    PayVideo("DailyReward2x");  // it never looks at the claim: every video pays
    EXPECT_EQ(p.GetInt("Coins"), 300);

    // A claimed day's face is plain white again, whatever tint it had.
    TileImage(0).SetColor({0.9f, 0.6f, 0.2f, 0.5f});
    Reopen();
    EXPECT_EQ(TileText(0), "CLAIMED");
    EXPECT_EQ(TileImage(0).color, (engine::Color{1, 1, 1, 1}));
    EXPECT_FALSE(ClaimInteractable());
}

TEST_F(RewardSystemTest, ThePrizePanelCoversTheClaimButtonAndItsCloseBringsBackTheMenu) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    ASSERT_TRUE(Press(kClaimButton));
    // Drawn after the button and over the whole panel.
    const auto& siblings = Obj(kDaily).children();
    const auto at = [&](const char* name) {
        return std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c->name() == name; });
    };
    EXPECT_GT(at("CongratesPanel"), at("ClaimButton"));
    // The whole screen, whatever its shape.
    for (const engine::render::CanvasSize canvas : {engine::render::CanvasSize{1280, 720}, {1600, 720}, {1280, 960}}) {
        const auto cover = engine::render::CanvasRectOf(Obj(kCongrates), canvas);
        ASSERT_TRUE(cover);
        EXPECT_EQ(cover->x, 0);
        EXPECT_EQ(cover->y, 0);
        EXPECT_EQ(cover->width, canvas.width);
        EXPECT_EQ(cover->height, canvas.height);
    }

    ASSERT_TRUE(Press(std::string(kCongrates) + "/CollectButton"));
    EXPECT_FALSE(Active(kDaily));
    EXPECT_FALSE(Active(kCongrates));
    EXPECT_TRUE(Active("Canvas/ToonBabyMainMenu"));
    EXPECT_EQ(TextAt("Canvas/ToonBabyMainMenu/CoinsBar/CoinsText"), "100");
}

// How the calendar draws for a stored day and claim; `sameDay` keeps the menu's day
// change from running, otherwise it moves on first.
struct Drawn {
    int day;
    int claim;
    bool sameDay;
    int shownDay;
    std::set<int> claimed;  // tiles reading "CLAIMED"
    int highlighted;        // tile with the highlight face, -1 none
    bool interactable;
};

TEST_F(RewardSystemTest, TheCalendarDrawsTheStoredDayAndClaim) {
    const Drawn cases[] = {
        {3, 0, true, 3, {0, 1, 2}, 3, true},
        {3, 1, true, 3, {0, 1, 2, 3}, -1, false},
        {0, 0, true, 0, {}, 0, true},
        // Day 6 claimed, then a new weekday: back to day 0, unclaimed.
        {6, 1, false, 0, {}, 0, true},
        // Days passed over unclaimed still read "CLAIMED".
        {4, 0, false, 5, {0, 1, 2, 3, 4}, 5, true},
    };
    for (const Drawn& c : cases) {
        SCOPED_TRACE(std::to_string(c.day) + "/" + std::to_string(c.claim) + (c.sameDay ? " same day" : " new day"));
        ASSERT_NO_FATAL_FAILURE(Boot(2048, "2026-12-22T10:00:00", [&](Prefs& p) {
            p.SetInt("Start", 1);
            p.SetInt("Day", c.day);
            p.SetInt("Claim", c.claim);
            p.SetString("RewardDay", c.sameDay ? kToday : "Monday");
        }));
        if (c.sameDay) {
            ASSERT_FALSE(Active(kDaily));
            ASSERT_TRUE(Press("Canvas/ToonBabyMainMenu/DailyRewardButton"));
            Frames(1);
        }
        ASSERT_TRUE(Active(kDaily));
        EXPECT_EQ(engine::prefs().GetInt("Day"), c.shownDay);
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(TileText(i) == "CLAIMED", c.claimed.count(i) == 1);
            EXPECT_EQ(TileImage(i).sprite.name == "day_tile_today", i == c.highlighted);
            auto* anim = Obj(std::string(kDaily) + "/Tiles/Day" + std::to_string(i)).GetComponent<engine::Animator>();
            EXPECT_FALSE(anim->enabled());
        }
        EXPECT_EQ(ClaimInteractable(), c.interactable);
    }
}

TEST_F(RewardSystemTest, ADoublingBeforeThePanelWasEverShownReachesNothing) {
    ASSERT_NO_FATAL_FAILURE(Boot(2048, "2026-12-22T10:00:00", [](Prefs& p) {
        p.SetInt("Start", 1);
        p.SetString("RewardDay", kToday);
        p.SetInt("Coins", 5);
    }));
    ASSERT_FALSE(Active(kDaily));
    PayVideo("DailyReward2x");
    EXPECT_EQ(engine::prefs().GetInt("Coins"), 5);
    EXPECT_EQ(engine::prefs().GetInt("Reward"), 1);  // still counted
}

TEST(RewardSystemScenes, TheCalendarNeedsSevenDaysOfTilesWithLabels) {
    engine::EngineConfig cfg;
    cfg.logToStderr = false;
    engine::Engine eng(cfg);
    const auto doc = engine::json::parse(R"({"objects": [
      {"name": "Panel", "components": [{"type": "RewardSystem",
        "rewardPoints": [100, 200, 300, 400, 500, -1], "rewardImage": ["T0", "T1"]}]},
      {"name": "T0", "components": [{"type": "Image"}, {"type": "Animator"}],
       "children": [{"name": "Day"}, {"name": "Amount", "components": [{"type": "Text"}]}]},
      {"name": "T1", "components": [{"type": "Image"}], "children": [{"name": "Day"}]}
    ]})");
    std::vector<std::string> faults;
    EXPECT_EQ(engine::SceneLoader::Build(doc, "d.json", faults), nullptr);
    const std::vector<std::string> expected = {
        "d.json: Panel: RewardSystem.rewardPoints: has 6 entries, the calendar has 7 days (\"Day\" 0 to 6)",
        "d.json: Panel: RewardSystem.rewardImage: has 2 tiles, the calendar has 7 days (\"Day\" 0 to 6)",
        "d.json: Panel: RewardSystem.rewardImage[1]: \"T1\" has no Animator",
        "d.json: Panel: RewardSystem.rewardImage[1]: \"T1\" has no Text on its child 1",
        "d.json: Panel: RewardSystem.rewardPoints[5]: -1 coins; a day pays 0 or more",
        "d.json: Panel: RewardSystem.claimButton: not set",
    };
    for (const auto& f : expected) EXPECT_NE(std::find(faults.begin(), faults.end(), f), faults.end()) << f;
    EXPECT_FALSE(std::any_of(faults.begin(), faults.end(),
                             [](const std::string& f) { return f.find("rewardImage[0]") != std::string::npos; }));
}

}  // namespace
