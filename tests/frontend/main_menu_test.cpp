// The main menu through a real engine on the game's own MainMenu scene: first
// start, the calendar's day change, level selection and buying, coin rewards and
// their doubling, the wheel label, modes, links and the scene data rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/home_screen.h"
#include "engine/data/scene_loader.h"
#include "engine/ui/audio_listener.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/quality_settings.h"
#include "frontend/main_menu.h"
#include "game/state_keys.h"
#include "sdk/analytics.h"
#include "tests/frontend/menu_fixture.h"

namespace {

using engine::Prefs;
using frontendtest::MenuFixture;
namespace keys = game::keys;

// At start the menu shows exactly one of these two panels: the calendar on a first start or a new
// weekday, the main panel otherwise. Tests that press main panel buttons after a first start
// therefore swap the two by hand.
const char* const kMain = "Canvas/ToonBabyMainMenu";
const char* const kDaily = "Canvas/DailyReward";

// A later start: the first-start set-up has run before.
void LaterStart(Prefs& p) { p.SetInt("Start", 1); }

// The analytics events of that name sent so far, in order.
std::vector<sdk::AnalyticsEvent> EventsNamed(const std::string& name) {
    // The events are copied out in sending order, so a caller can count them and index them while
    // later calls send more. No match gives an empty vector, which the locked level test relies
    // on.
    std::vector<sdk::AnalyticsEvent> out;
    for (const auto& e : sdk::analytics().events())
        if (e.name == name) out.push_back(e);
    return out;
}

using MainMenuTest = MenuFixture;

// --- First start -------------------------------------------------------------------

TEST_F(MainMenuTest, FirstStartChoosesTheQualityFromTheDeviceMemory) {
    struct Case {
        int memoryMB;
        const char* quality;
        int preset;
    };
    // The memory limit for Medium is inclusive: 3072 MB still gives Medium and one megabyte more
    // gives High. Each name has its own preset number, 1, 3 or 5, and both are checked because the
    // name is stored while the preset is applied.
    for (const Case& c : {Case{2048, "Low", 1}, Case{3072, "Medium", 3}, Case{3073, "High", 5}}) {
        SCOPED_TRACE(c.memoryMB);
        // Preset 0 is none of the expected values, so a preset left over from the previous case
        // cannot pass for the menu's own choice.
        engine::QualitySettings::SetQualityLevel(0);
        ASSERT_NO_FATAL_FAILURE(Boot(c.memoryMB));
        EXPECT_EQ(engine::prefs().GetString("Quality"), c.quality);
        EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), c.preset);
        const auto& log = eng->platform().log.entries();
        // The log entry must equal the quality name as a whole; a longer line that merely contains
        // it does not count.
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const auto& e) { return e.text == c.quality; }));
    }
}

TEST_F(MainMenuTest, FirstStartOpensLevelsZeroAndTenAndShowsTheCalendarAtDayZero) {
    // A volume other than 1 is set first, so the full volume read after the boot must come from
    // the first-start set-up.
    engine::AudioListener::SetVolume(0.25f);
    ASSERT_NO_FATAL_FAILURE(Boot());
    Prefs& p = engine::prefs();
    EXPECT_EQ(p.GetString("Level0"), "Unlocked");
    EXPECT_EQ(p.GetString("Level10"), "Unlocked");
    EXPECT_FLOAT_EQ(p.GetFloat("Volume"), 1.0f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.0f);
    EXPECT_EQ(p.GetInt("Start"), 1);
    EXPECT_TRUE(Active(kDaily));
    EXPECT_FALSE(Active(kMain));
    // The calendar keys stay unwritten: day 0, unclaimed, no weekday.
    EXPECT_FALSE(p.HasKey("Day"));
    EXPECT_FALSE(p.HasKey("Claim"));
    EXPECT_FALSE(p.HasKey("RewardDay"));
    // Every other level shows its lock; the first level of each mode does not.
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        // A level button's children are read by position: 0 is the lock icon, 1 the label and 2
        // the selection marker. Reordering them in the scene would make these tests look at the
        // wrong object.
        EXPECT_EQ(LevelButton(i).children()[0]->activeSelf(), i != 0 && i != 10);
    }
    EXPECT_EQ(engine::device().sleepTimeout(), engine::SleepTimeout::NeverSleep);
}

// --- Day change ---------------------------------------------------------------------

TEST_F(MainMenuTest, ALaterStartAdvancesTheCalendarOnlyWhenTheWeekdayDiffers) {
    // The weekday name comes from the same date as the boot clock, so it is spelled as the engine
    // spells it. That date is a Tuesday, so the other day becomes Monday; the Sunday branch keeps
    // the two different if the date is moved to a Monday.
    const std::string today = engine::DateTime::Parse("2026-12-22T10:00:00")->WeekdayName();
    const std::string otherDay = today == "Monday" ? "Sunday" : "Monday";
    struct Case {
        const char* name;
        const char* rewardDay;  // null: never stored
        int day, expectedDay, expectedClaim;
        bool panel;
    };
    // The rows hold pointers into the two strings above, which must outlive the table. Only a
    // differing weekday moves the calendar: day 2 becomes 3, day 6 wraps to 0, and a weekday that
    // was never stored counts as different, so day 0 becomes 1. Each advance also clears the claim
    // and shows the panel.
    const Case cases[] = {
        {"same weekday", today.c_str(), 6, 6, 1, false},
        {"other weekday", otherDay.c_str(), 2, 3, 0, true},
        {"other weekday after day 6", otherDay.c_str(), 6, 0, 0, true},
        {"never claimed, same day", nullptr, 0, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Boot(2048, "2026-12-22T10:00:00", [&](Prefs& p) {
            LaterStart(p);
            p.SetInt("Day", c.day);
            p.SetInt("Claim", 1);
            // The key is left out rather than written as an empty text, so the last row really
            // starts without a stored weekday.
            if (c.rewardDay) p.SetString("RewardDay", c.rewardDay);
        }));
        Prefs& p = engine::prefs();
        EXPECT_EQ(p.GetInt("Day"), c.expectedDay);
        EXPECT_EQ(p.GetInt("Claim"), c.expectedClaim);
        // An advance also stores today's weekday, which stops a second start on the same day from
        // advancing again. Without an advance the stored weekday must be untouched.
        EXPECT_EQ(p.GetString("RewardDay"), c.panel ? today : std::string(c.rewardDay ? c.rewardDay : ""));
        EXPECT_EQ(Active(kDaily), c.panel);
        EXPECT_EQ(Active(kMain), !c.panel);
        // A later start runs no first-start set-up, yet opens level 10 every time.
        EXPECT_FALSE(p.HasKey("Level0"));
        EXPECT_FALSE(p.HasKey("Quality"));
        EXPECT_EQ(p.GetString("Level10"), "Unlocked");
    }
}

TEST_F(MainMenuTest, ALaterStartAppliesTheStoredVolumeAndQuality) {
    engine::QualitySettings::SetQualityLevel(0);
    // With 4096 MB a first start would choose High, preset 5. Getting preset 3 shows that a later
    // start follows the stored name and does not look at the memory again.
    ASSERT_NO_FATAL_FAILURE(Boot(4096, "2026-12-22T10:00:00", [](Prefs& p) {
        LaterStart(p);
        p.SetFloat("Volume", 0.4f);
        p.SetString("Quality", "Medium");
    }));
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.4f);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 3);

    // Any other stored name leaves the preset as it is.
    engine::QualitySettings::SetQualityLevel(2);
    ASSERT_NO_FATAL_FAILURE(Boot(4096, "2026-12-22T10:00:00", [](Prefs& p) {
        LaterStart(p);
        // This differs from a known name only in its first letter, so the match is case-sensitive.
        p.SetString("Quality", "low");
    }));
    // Preset 2 belongs to none of the three quality names, so finding it unchanged means that no
    // name was matched, not even as a fallback.
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 2);
}

// --- Levels -------------------------------------------------------------------------

TEST_F(MainMenuTest, SelectingALockedLevelOffersItForItsPriceAndKeepsTheLevel) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    // The price is pinned here because the message below repeats it; if the scene's price changes,
    // both have to change together.
    ASSERT_EQ(menu().levelPrices.at(3), 300);
    menu().SelectLevel(3);
    EXPECT_TRUE(Active("Canvas/LockedLevelPanel"));
    EXPECT_EQ(TextAt("Canvas/LockedLevelPanel/Message"), "YOU NEED 300 COINS TO UNLOCK THIS LEVEL.");
    EXPECT_EQ(engine::prefs().GetInt("Level"), 0);
    EXPECT_TRUE(LevelButton(0).children()[2]->activeSelf());  // the marker stays where it was
    EXPECT_FALSE(LevelButton(3).children()[2]->activeSelf());
    // Only a selection that takes effect is reported, so the refused one leaves no event.
    EXPECT_TRUE(EventsNamed("LevelSelection").empty());
}

TEST_F(MainMenuTest, SelectingAnOpenLevelStoresItAndReportsIt) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    // Level 10 is already open after a first start, so it can be selected without buying anything.
    menu().SelectLevel(10);
    EXPECT_EQ(engine::prefs().GetInt("Level"), 10);
    EXPECT_FALSE(Active("Canvas/LockedLevelPanel"));
    EXPECT_TRUE(LevelButton(10).children()[2]->activeSelf());
    EXPECT_FALSE(LevelButton(0).children()[2]->activeSelf());
    const auto events = EventsNamed("LevelSelection");
    ASSERT_EQ(events.size(), 1u);
    // The index is sent as text, although the saved level is a number.
    EXPECT_EQ(events[0].params, (sdk::AnalyticsParams{{"ButtonName", "Level"}, {"LevelIndex", "10"}}));
}

TEST_F(MainMenuTest, BuyingALevelNeedsTheWholePrice) {
    struct Case {
        int coins;
        bool bought;
    };
    // The limit is tested from both sides: 300 coins pay the price of 300 exactly and leave 0,
    // while 299 are one short and nothing is taken.
    for (const Case& c : {Case{300, true}, Case{299, false}}) {
        SCOPED_TRACE(c.coins);
        ASSERT_NO_FATAL_FAILURE(Boot(2048, "2026-12-22T10:00:00", [&](Prefs& p) { p.SetInt("Coins", c.coins); }));
        // Selecting must come first. The purchase call takes no index and acts on the level that
        // was last offered.
        menu().SelectLevel(3);
        menu().UnlockLevelYes();
        Prefs& p = engine::prefs();
        EXPECT_EQ(p.GetInt("Coins"), c.bought ? 0 : c.coins);
        EXPECT_EQ(keys::IsUnlocked(3), c.bought);
        EXPECT_EQ(p.GetInt("Level"), c.bought ? 3 : 0);
        EXPECT_EQ(Active("Canvas/NotEnoughPanelLevel"), !c.bought);
        EXPECT_EQ(LevelButton(3).children()[0]->activeSelf(), !c.bought);  // lock icon
        EXPECT_EQ(LevelButton(3).children()[2]->activeSelf(), c.bought);   // selection marker
        EXPECT_EQ(TextAt("Canvas/ToonBabyMainMenu/CoinsBar/CoinsText"), std::to_string(c.bought ? 0 : c.coins));
        EXPECT_TRUE(Active("Canvas/LockedLevelPanel"));  // buying does not close the offer
    }
}

TEST_F(MainMenuTest, AnUnlockByVideoOpensTheOfferedLevelForFree) {
    ASSERT_NO_FATAL_FAILURE(Boot(2048, "2026-12-22T10:00:00", [](Prefs& p) { p.SetInt("Coins", 10); }));
    menu().SelectLevel(12);
    // The refused purchase must not forget the offer: the reward call below has no index either,
    // and still has to open level 12. The 10 coins are too few for the price and stay untouched by
    // the free unlock.
    menu().UnlockLevelYes();
    ASSERT_TRUE(Active("Canvas/NotEnoughPanelLevel"));
    menu().RewardUnlockLevel();  // as the reward dispatch calls it for "UnlockLevel"
    EXPECT_TRUE(keys::IsUnlocked(12));
    EXPECT_EQ(engine::prefs().GetInt("Level"), 12);
    EXPECT_EQ(engine::prefs().GetInt("Coins"), 10);
    EXPECT_FALSE(Active("Canvas/NotEnoughPanelLevel"));
    EXPECT_FALSE(LevelButton(12).children()[0]->activeSelf());
    EXPECT_TRUE(LevelButton(12).children()[2]->activeSelf());
}

// A player counts levels from 1: the button of index i reads i + 1, and a click on
// it still selects index i.
TEST_F(MainMenuTest, EachLevelButtonShowsItsLevelNumberAndSelectsItsIndex) {
    // Every level is opened beforehand, because a press on a locked one would show the offer and
    // leave the stored level as it was.
    ASSERT_NO_FATAL_FAILURE(Boot(2048, "2026-12-22T10:00:00", [](Prefs& p) {
        for (int i = 0; i < 16; ++i) p.SetString("Level" + std::to_string(i), "Unlocked");
    }));
    Obj("Canvas/ClassicMode").SetActive(true);
    Obj("Canvas/BloonMood").SetActive(true);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        engine::GameObject& b = LevelButton(i);
        // Indexes 0 to 9 sit in the classic panel and 10 to 15 in the other, and objects are named
        // by index while labels count from 1. Index 10 is thus the object "10" in the second
        // panel, with the label "11".
        EXPECT_EQ(b.Path(), std::string(i < 10 ? "Canvas/ClassicMode" : "Canvas/BloonMood") + "/Levels/" +
                                std::to_string(i));
        auto* label = b.children()[1]->GetComponent<engine::Text>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, std::to_string(i + 1));
        ASSERT_TRUE(b.GetComponent<engine::Button>()->Press());
        EXPECT_EQ(engine::prefs().GetInt("Level"), i);
    }
}

TEST_F(MainMenuTest, HighLightLevelGivesOnlyTheStoredLevelItsFaceAndMarker) {
    // Level 12 is stored as the selection without being unlocked, so the highlight follows the
    // stored index alone and does not ask whether the level is open.
    ASSERT_NO_FATAL_FAILURE(Boot(2048, "2026-12-22T10:00:00", [](Prefs& p) { p.SetInt("Level", 12); }));
    menu().HighLightLevel();
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        engine::GameObject& b = LevelButton(i);
        const bool selected = i == 12;
        EXPECT_EQ(b.GetComponent<engine::Image>()->sprite.name,
                  selected ? menu().HighlightSelectedlevel.name : menu().NormalSprite.name);
        EXPECT_EQ(b.children()[2]->activeSelf(), selected);
    }
    // If both faces were the same sprite, the comparison in the loop would hold for any button and
    // prove nothing.
    EXPECT_NE(menu().HighlightSelectedlevel.name, menu().NormalSprite.name);
}

TEST_F(MainMenuTest, BabyModeLevelPreselectsAModesFirstLevelWhileItsSecondIsLocked) {
    struct Case {
        const char* name;
        int number;
        const char* openKey;  // a level key stored "Unlocked" beforehand, or null
        int expectedLevel;
        int markedButton;     // -1: none marked by the call
    };
    // The second level of the mode decides. While level 1 or 11 is locked, the call selects level
    // 0 or 10; once it is open, the stored level 5 is kept. Mode 3 has no level panel, so nothing
    // changes there.
    const Case cases[] = {
        {"mode 2, level 11 locked", 2, nullptr, 10, 10},
        {"mode 2, level 11 open", 2, "Level11", 5, -1},
        {"mode 1, level 1 locked", 1, nullptr, 0, 0},
        {"mode 1, level 1 open", 1, "Level1", 5, -1},
        {"no mode", 3, nullptr, 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Boot(2048, "2026-12-22T10:00:00", [&](Prefs& p) {
            p.SetInt("Level", 5);
            p.SetString("Level5", "Unlocked");
            if (c.openKey) p.SetString(c.openKey, "Unlocked");
        }));
        // The first start has just opened level 0. Removing that key lets the check below see
        // whether the call opens it again by itself.
        engine::prefs().DeleteKey("Level0");
        menu().Number = c.number;
        menu().BabyModeLevel();
        EXPECT_EQ(engine::prefs().GetInt("Level"), c.expectedLevel);
        // Only the row that preselects level 0 may bring the key back; the rows that keep level 5
        // or choose level 10 must leave level 0 locked.
        EXPECT_EQ(keys::IsUnlocked(0), c.markedButton == 0);
        for (int i = 0; i < 16; ++i) {
            SCOPED_TRACE(i);
            // The previous selection keeps its marker: no other button is changed.
            const bool marked = i == c.markedButton || i == 5;
            // With mode 2 and level 11 locked, two buttons end up marked: 5 from the start-up
            // highlight and 10 from the call.
            EXPECT_EQ(LevelButton(i).children()[2]->activeSelf(), marked);
            EXPECT_EQ(LevelButton(i).GetComponent<engine::Image>()->sprite.name,
                      marked ? menu().HighlightSelectedlevel.name : menu().NormalSprite.name);
        }
    }
}

// --- Coins -----------------------------------------------------------------------------

TEST_F(MainMenuTest, ACoinVideoThenTwoDoublingsPayFiftyFiftyAndAHundred) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    const auto coins = [] { return engine::prefs().GetInt("Coins"); };
    const char* const msg = "Canvas/CongratePanel/Msg";
    const char* const coinsLabel = "Canvas/ToonBabyMainMenu/CoinsBar/CoinsText";

    // The amount to double is not kept in a variable: this call writes it into the message label,
    // and the doubling calls read it back from there.
    menu().GiveRewardCoinsAfterRewardAdComplete(50);  // as the dispatch pays "WatchAdCoinsFree"
    EXPECT_TRUE(Active("Canvas/CongratePanel"));
    EXPECT_EQ(coins(), 50);
    EXPECT_EQ(TextAt(msg), "50");
    EXPECT_EQ(TextAt(coinsLabel), "50");

    struct Step {
        int coins;
        const char* shown;
    };
    // Each doubling pays the amount shown and then shows twice that amount. The label "50" pays
    // 50, for a total of 100, and becomes "100"; that pays 100, for a total of 200, and becomes
    // "200".
    for (const Step& s : {Step{100, "100"}, Step{200, "200"}}) {
        menu().DoubleRewardCoins();  // as the dispatch pays "DoubleCoinsMenu"
        EXPECT_EQ(coins(), s.coins);
        EXPECT_EQ(TextAt(msg), s.shown);
        EXPECT_EQ(TextAt(coinsLabel), std::to_string(s.coins));
    }
    // The free twin pays the same way.
    menu().RewardCoinsFree();
    // The label read "200", so 200 more coins are paid. Starting from no coins, the label and the
    // total stay equal; the video test below starts with 10 coins to tell them apart.
    EXPECT_EQ(coins(), 400);
    EXPECT_EQ(TextAt(msg), "400");
}

// The menu's three video buttons through the whole route: each names its own
// reward kind and asks for a rewarded video, which plays to its end and pays
// through the reward dispatch. A coin video doubled twice pays 50, 50 and 100.
TEST_F(MainMenuTest, TheMenusVideoButtonsPayThroughTheRewardDispatch) {
    // The ad settings go in ahead of the boot. A video plays for half a second and the next needs
    // a tenth of a second to load, so the 2 s waits below leave ample room for both.
    runConfig["ads"] = {{"latency", 0.1}, {"showSeconds", 0.5}, {"mediation", {{"rewarded", "fill"}}}};
    ASSERT_NO_FATAL_FAILURE(Boot(2048, "2026-12-22T10:00:00", [](Prefs& p) { p.SetInt("Coins", 10); }));
    Obj(kDaily).SetActive(false);
    Obj(kMain).SetActive(true);
    Seconds(2);  // the first rewarded video loads
    // A failed ASSERT returns only from this lambda, so each call is wrapped in a fatal-failure
    // check to stop the whole test. Otherwise later steps would run on coins that were never paid.
    const auto watch = [&](const std::string& button, const char* kind) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(Press(button));
        // The press leaves the reward kind in shared static state, and the dispatch reads it when
        // the video ends. It must be empty again after the payment.
        EXPECT_EQ(ads::HomeScreen::rewardString, kind);
        Seconds(2);  // played to its end, paid, and the next one loaded
        EXPECT_EQ(ads::HomeScreen::rewardString, "");
    };
    const char* const msg = "Canvas/CongratePanel/Msg";

    ASSERT_NO_FATAL_FAILURE(watch("Canvas/ToonBabyMainMenu/GetCoinsButton", "WatchAdCoinsFree"));
    EXPECT_EQ(engine::prefs().GetInt("Coins"), 60);
    EXPECT_TRUE(Active("Canvas/CongratePanel"));
    EXPECT_EQ(TextAt(msg), "50");
    struct Step {
        int coins;
        const char* shown;
    };
    // The 10 starting coins keep the total apart from the label: 10 + 50 is 60, the first doubling
    // pays 50 for 110, and the second pays 100 for 210.
    for (const Step& s : {Step{110, "100"}, Step{210, "200"}}) {
        ASSERT_NO_FATAL_FAILURE(watch("Canvas/CongratePanel/DoubleCoins", "DoubleCoinsMenu"));
        EXPECT_EQ(engine::prefs().GetInt("Coins"), s.coins);
        EXPECT_EQ(TextAt(msg), s.shown);
    }
    Obj("Canvas/CongratePanel").SetActive(false);

    // A locked level opened by video costs no coins.
    Obj(kMain).SetActive(false);
    Obj("Canvas/BloonMood").SetActive(true);
    // The press on the locked level makes the offer that the video reward later opens, so it has
    // to come before the video.
    ASSERT_TRUE(Press("Canvas/BloonMood/Levels/12"));
    ASSERT_TRUE(Active("Canvas/LockedLevelPanel"));
    ASSERT_NO_FATAL_FAILURE(watch("Canvas/LockedLevelPanel/WatchAdToUnlockLevel", "UnlockLevel"));
    EXPECT_TRUE(keys::IsUnlocked(12));
    EXPECT_EQ(engine::prefs().GetInt("Level"), 12);
    EXPECT_EQ(engine::prefs().GetInt("Coins"), 210);
    EXPECT_FALSE(LevelButton(12).children()[0]->activeSelf());
    // Four videos were watched: one for coins, two doublings and one unlock. The saved counter and
    // the analytics events must agree on that.
    EXPECT_EQ(engine::prefs().GetInt("Reward"), 4);
    EXPECT_EQ(EventsNamed("RewardedAdCalls").size(), 4u);
}

TEST_F(MainMenuTest, DoublingPaysTheWholePartOfAFractionAndRefusesText) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    auto* msg = Obj("Canvas/CongratePanel/Msg").GetComponent<engine::Text>();
    // The text is set directly, bypassing any payment. The fraction is dropped only from the
    // payment, 12 coins, while the label doubles the full value: 12.5 becomes 25, not 24.
    msg->text = "12.5";
    menu().DoubleRewardCoins();
    EXPECT_EQ(engine::prefs().GetInt("Coins"), 12);
    EXPECT_EQ(msg->text, "25");
    msg->text = "lots";
    menu().DoubleRewardCoins();
    // Text that is not a number pays nothing and stays as it is, so the total is still the 12
    // coins from the step before.
    EXPECT_EQ(engine::prefs().GetInt("Coins"), 12);
    EXPECT_EQ(msg->text, "lots");
}

TEST_F(MainMenuTest, RewardCoinsAddsFiveHundred) {
    // A start of 7 coins shows that the 500 are added to the total rather than replacing it.
    ASSERT_NO_FATAL_FAILURE(Boot(2048, "2026-12-22T10:00:00", [](Prefs& p) { p.SetInt("Coins", 7); }));
    menu().RewardCoins();
    EXPECT_EQ(engine::prefs().GetInt("Coins"), 507);
    EXPECT_EQ(TextAt("Canvas/ToonBabyMainMenu/CoinsBar/CoinsText"), "507");
}

// --- Wheel label --------------------------------------------------------------------------

TEST_F(MainMenuTest, TheWheelLabelCountsDownAnHourFromTheLastSpin) {
    struct Case {
        const char* name;
        const char* clock;
        float timeSpin;
        int spins;
        const char* label;
    };
    // The last spin is stored in seconds since midnight. At 00:30 the clock stands at 1800, so a
    // spin at 1000 was 800 s ago and leaves 2800 s, which is 46:40. At 01:30 it was 4400 s ago,
    // more than an hour. A spin time ahead of the clock, 50000 against 36000, can only be from an
    // earlier day. A held spin overrides any time left.
    const Case cases[] = {
        {"46:40 left", "2026-12-22T00:30:00", 1000.0f, 0, "0:46:40"},
        {"an hour has passed", "2026-12-22T01:30:00", 1000.0f, 0, "Available"},
        {"spun later in the day (day changed since)", "2026-12-22T10:00:00", 50000.0f, 0, "Available"},
        // The first tick comes a frame after 10:00:00: 3599.98 s left, whose seconds
        // round within their minute.
        {"spun a moment ago", "2026-12-22T10:00:00", 36000.0f, 0, "0:59:60"},
        {"a spin is held", "2026-12-22T00:30:00", 1000.0f, 1, "Available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Boot(2048, c.clock, [&](Prefs& p) {
            p.SetFloat("TimeSpin", c.timeSpin);
            p.SetInt("Spin", c.spins);
        }));
        EXPECT_EQ(TextAt("Canvas/ToonBabyMainMenu/Wheel/TimeLeft"), c.label);
        EXPECT_EQ(TextAt("Canvas/ToonBabyMainMenu/Wheel/SpinText"), std::to_string(c.spins));
    }
}

TEST_F(MainMenuTest, TheWheelLabelTicksOncePerSecond) {
    ASSERT_NO_FATAL_FAILURE(Boot(2048, "2026-12-22T00:30:00", [](Prefs& p) { p.SetFloat("TimeSpin", 1000.0f); }));
    const char* const label = "Canvas/ToonBabyMainMenu/Wheel/TimeLeft";
    // At 60 frames a second, 58 more frames stay within the second of the first tick, so the label
    // must not have moved; the next two cross into the following one.
    Frames(58);
    EXPECT_EQ(TextAt(label), "0:46:40");
    Frames(2);
    EXPECT_EQ(TextAt(label), "0:46:39");
    engine::prefs().SetInt("Spin", 2);  // a spin arrives: the next tick shows it
    Seconds(1);
    EXPECT_EQ(TextAt(label), "Available");
    EXPECT_EQ(TextAt("Canvas/ToonBabyMainMenu/Wheel/SpinText"), "2");
}

// --- Modes and play ---------------------------------------------------------------------------

TEST_F(MainMenuTest, ModeSelectionMovesTheModeMarker) {
    struct Case {
        int num;
        bool classic, bloon;
    };
    ASSERT_NO_FATAL_FAILURE(Boot());
    const char* const classic = "Canvas/ToonBabyMainMenu/ClassicModeButton/ClassicHighLight";
    const char* const bloon = "Canvas/ToonBabyMainMenu/BloonModeButton/BloonHighlight";
    EXPECT_TRUE(Active(classic));  // Number 1 in the scene
    EXPECT_FALSE(Active(bloon));
    // The cases share one boot, so each starts from the marker the previous one left. Only 2
    // selects the second marker: 7 is kept as the number, yet shows the classic one.
    for (const Case& c : {Case{2, false, true}, Case{1, true, false}, Case{7, true, false}}) {
        SCOPED_TRACE(c.num);
        menu().ModeSelection(c.num);
        EXPECT_EQ(menu().Number, c.num);
        EXPECT_EQ(Active(classic), c.classic);
        EXPECT_EQ(Active(bloon), c.bloon);
    }
}

TEST_F(MainMenuTest, PlayModeOpensTheChosenModesPanel) {
    struct Case {
        int number;
        bool classic, bloon, loading;
    };
    // Mode 3 has no levels to choose and goes straight to the loading screen, while an unknown
    // mode opens nothing. Each case boots afresh, since a panel opened by one would still be open
    // in the next.
    for (const Case& c : {Case{1, true, false, false}, Case{2, false, true, false}, Case{3, false, false, true},
                          Case{4, false, false, false}}) {
        SCOPED_TRACE(c.number);
        ASSERT_NO_FATAL_FAILURE(Boot());
        menu().Number = c.number;
        menu().PlayMode();
        EXPECT_EQ(Active("Canvas/ClassicMode"), c.classic);
        EXPECT_EQ(Active("Canvas/BloonMood"), c.bloon);
        EXPECT_EQ(Active("Canvas/Loading"), c.loading);
    }
}

TEST_F(MainMenuTest, TheModeButtonsOpenTheLevelPanelsAndThePlayButtonStartsLoading) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    Obj(kDaily).SetActive(false);
    Obj(kMain).SetActive(true);
    ASSERT_TRUE(Obj("Canvas/ToonBabyMainMenu/BloonModeButton").GetComponent<engine::Button>()->Press());
    EXPECT_EQ(menu().Number, 2);
    EXPECT_TRUE(Active("Canvas/BloonMood"));
    EXPECT_FALSE(Active(kMain));
    // The mode button also preselects: level 11 is still locked, so the mode's first level, 10,
    // becomes the stored one.
    EXPECT_EQ(engine::prefs().GetInt("Level"), 10);
    EXPECT_TRUE(LevelButton(10).children()[2]->activeSelf());

    ASSERT_TRUE(Obj("Canvas/BloonMood/Levels/11").GetComponent<engine::Button>()->Press());
    EXPECT_TRUE(Active("Canvas/LockedLevelPanel"));
    EXPECT_EQ(TextAt("Canvas/LockedLevelPanel/Message"), "YOU NEED 1100 COINS TO UNLOCK THIS LEVEL.");
    // Pressing the locked level left the offer open, so the test closes it by hand before going on
    // to the play button.
    Obj("Canvas/LockedLevelPanel").SetActive(false);

    ASSERT_TRUE(Obj("Canvas/BloonMood/PlayButton").GetComponent<engine::Button>()->Press());
    EXPECT_TRUE(Active("Canvas/Loading"));
    const auto events = EventsNamed("MainMenu");
    // The mode and level presses must not send an event under this name; only the play button
    // does.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].params, (sdk::AnalyticsParams{{"ButtonName", "Play"}}));
    // Three buttons were pressed, and the count is a lower bound so that other sounds from the
    // same source do not break the test.
    EXPECT_GE(Obj("MenuManager").GetComponent<engine::AudioSource>()->plays, 3);
}

TEST_F(MainMenuTest, PlayGameRestoresTheTimeScale) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    // The loading bar fills over scaled time, so with a scale of 0 it would stand still and the
    // game would never load.
    engine::Time::SetTimeScale(0);
    menu().PlayGame();
    EXPECT_TRUE(Active("Canvas/Loading"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(MainMenuTest, LoadBloonModeStoresTheModeAndOpensTheBubbleScene) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    menu().LoadBloonMode("Bubble");
    Frames(1);
    EXPECT_EQ(engine::prefs().GetString("Bloon"), "Bubble");
    EXPECT_EQ(sceneName(), "Bubble");
    ASSERT_TRUE(Obj("Canvas/BackButton").GetComponent<engine::Button>()->Press());
    Frames(1);
    EXPECT_EQ(sceneName(), "MainMenu");
}

TEST_F(MainMenuTest, LinksOpenTheStoreAndPrivacyPagesAndExitQuits) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    struct Case {
        // A pointer to a member function lets one loop run all three link calls, which works
        // because they share the same signature with no arguments.
        void (frontend::MainMenu::*op)();
        const char* url;
    };
    const Case cases[] = {
        {&frontend::MainMenu::RateUs, "https://store.example/store/apps/details?id=com.cradle.game"},
        {&frontend::MainMenu::MoreGames, "https://store.example/store/apps/developer?id=Marrowind"},
        {&frontend::MainMenu::PrivacyPolicy, "https://studio.example/Marrowind-privacy.html"},
    };
    for (const Case& c : cases) {
        (menu().*c.op)();
        // Reading the last element of an empty list is undefined, so a call that opened nothing
        // has to stop the test here.
        ASSERT_FALSE(engine::app().openedUrls().empty());
        EXPECT_EQ(engine::app().openedUrls().back().url, c.url);
    }
    // One page per call: a link that opened two would still pass the check of the latest address,
    // but not this count.
    EXPECT_EQ(engine::app().openedUrls().size(), 3u);
    EXPECT_FALSE(engine::app().quitRequested());
    menu().ExitYes();
    EXPECT_TRUE(engine::app().quitRequested());
}

// --- Scene data -------------------------------------------------------------------------------

TEST(MainMenuScenes, TheMenuScenesHaveNoFaults) {
    engine::EngineConfig cfg;
    cfg.logToStderr = false;
    engine::Engine eng(cfg);
    std::vector<std::string> ours;
    // Validation covers the whole scene folder. Each fault starts with its file name, so matching
    // at position 0 keeps just the faults of these three scenes.
    for (const auto& f : engine::ValidateScenes(std::string(CRADLE_SOURCE_DIR) + "/scenes"))
        for (const char* file : {"MainMenu.json", "Start.json", "Bubble.json"})
            if (f.rfind(file, 0) == 0) ours.push_back(f);
    EXPECT_TRUE(ours.empty()) << ::testing::PrintToString(ours);
}

TEST(MainMenuScenes, TheDataRulesNameEveryGap) {
    engine::EngineConfig cfg;
    cfg.logToStderr = false;
    engine::Engine eng(cfg);
    // Two level buttons, one of them with too few children, two prices, a bar that
    // never fills and a reward text that cannot be doubled.
    const auto doc = engine::json::parse(R"({"objects": [
      {"name": "Menu", "components": [{"type": "MainMenu",
        "levelButtons": ["B0", "B1"], "levelPrices": [0, 100], "loading": "Loading", "congrateMsg": "Msg"}]},
      {"name": "B0", "components": [{"type": "Image"}], "children": [{"name": "a"}, {"name": "b"}, {"name": "c"}]},
      {"name": "B1", "children": [{"name": "a"}]},
      {"name": "Msg", "components": [{"type": "Text", "text": "fifty"}]},
      {"name": "Loading", "components": [{"type": "Image"}, {"type": "LoadingSync", "fillerAsync": "Loading", "waitTime": 0}]}
    ]})");
    std::vector<std::string> faults;
    // A scene with faults is not built at all, but the loader goes on after the first fault, so
    // one document can show every rule at once.
    EXPECT_EQ(engine::SceneLoader::Build(doc, "m.json", faults), nullptr);
    const auto has = [&](const std::string& text) {
        // Faults are compared as whole strings, so a change to the wording of a rule has to be
        // made here too.
        return std::find(faults.begin(), faults.end(), text) != faults.end();
    };
    EXPECT_TRUE(has("m.json: Menu: MainMenu.levelButtons: covers 2 level indexes, needs at least 16 (0 to 15)"));
    EXPECT_TRUE(has("m.json: Menu: MainMenu.levelPrices: covers 2 level indexes, needs at least 16 (0 to 15)"));
    EXPECT_TRUE(has("m.json: Menu: MainMenu.levelButtons[1]: \"B1\" has 1 children, needs 3 (lock icon, label, "
                    "selection marker)"));
    // The second button breaks two rules, too few children and no image, and each is reported
    // separately.
    EXPECT_TRUE(has("m.json: Menu: MainMenu.levelButtons[1]: \"B1\" has no Image"));
    EXPECT_TRUE(has("m.json: Menu: MainMenu.congrateMsg: text \"fifty\" is not a decimal number; doubling the coin "
                    "reward reads it"));
    EXPECT_TRUE(has("m.json: Menu: MainMenu.dailyReward: not set"));
    EXPECT_TRUE(has("m.json: Loading: LoadingSync.waitTime: must be more than 0 seconds, is 0"));
    // The first button has an image and three children, so no fault may name it, even though the
    // list it belongs to is too short.
    EXPECT_FALSE(std::any_of(faults.begin(), faults.end(),
                             [](const std::string& f) { return f.find("levelButtons[0]") != std::string::npos; }));
    // The loading object does carry the bar component, only with a bad wait time. That is reported
    // on the component itself and must not also count as a missing one.
    EXPECT_FALSE(has("m.json: Menu: MainMenu.loading: \"Loading\" has no LoadingSync"));
}

}  // namespace
