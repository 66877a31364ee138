/*
 * Runs the menu on top of stored keys: operations change coins, unlocked levels and the selected
 * level there, then redraw labels and buttons from what is stored. SelectLevel leaves its index in
 * levelIndex for the coin purchase and the rewarded unlock, so it has to run before them. A
 * rewarded video takes two steps, a request that names the reward and a separate operation that
 * grants it. The play mode lives only in Number, which LoadingSync reads through the static
 * instance once its bar is full.
 */
#include "frontend/main_menu.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <utility>

#include "ads/direct_ads_manager.h"
#include "ads/home_screen.h"
#include "ads/home_screen1.h"
#include "engine/core/scene_manager.h"
#include "engine/platform/platform.h"
#include "engine/time/time.h"
#include "engine/ui/audio_listener.h"
#include "engine/ui/image.h"
#include "engine/ui/quality_settings.h"
#include "frontend/coin_text.h"
#include "frontend/loading_sync.h"
#include "frontend/wheel_countdown.h"
#include "game/state_keys.h"

namespace frontend {

CRADLE_REGISTER(MainMenu)

namespace keys = game::keys;
using engine::GameObject;
using engine::Ref;

namespace {

// Level indexes every menu scene must offer: both modes, 0 to 15.
constexpr size_t kLevelCount = 16;
constexpr int kFreeCoins = 500;
constexpr int kFirstLevelOfMode1 = 0;
// Both modes share one run of level indexes, so the second level of mode 2 is 10 + 1 = 11, the
// index BabyModeLevel tests.
constexpr int kFirstLevelOfMode2 = 10;

// An unset reference is skipped, so a scene that lacks the object still gets the rest of the
// caller's work.
void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

void SetText(const Ref<engine::Text>& label, std::string text) {
    if (label) label->SetText(std::move(text));
}


// Quality name by the device's memory in megabytes.
const char* QualityForMemory(int memoryMB) {
    // Both limits are inclusive: 2048 gives "Low", 2049 and 3072 give "Medium", 3073 gives "High".
    // The names must match those SetQuality compares.
    if (memoryMB <= 2048) return "Low";
    if (memoryMB <= 3072) return "Medium";
    return "High";
}

// Adds one entry per fault and carries on, so one pass reports the gaps of the whole scene
// together.
void CheckData(const MainMenu& m, std::vector<std::string>& faults) {
    // A longer table passes; 15 entries fail because index 15 would have no button.
    if (m.levelButtons.size() < kLevelCount)
        faults.push_back("levelButtons: covers " + std::to_string(m.levelButtons.size()) +
                         " level indexes, needs at least " + std::to_string(kLevelCount) + " (0 to 15)");
    if (m.levelPrices.size() < kLevelCount)
        faults.push_back("levelPrices: covers " + std::to_string(m.levelPrices.size()) +
                         " level indexes, needs at least " + std::to_string(kLevelCount) + " (0 to 15)");
    for (size_t i = 0; i < m.levelButtons.size(); ++i) {
        const std::string at = "levelButtons[" + std::to_string(i) + "]: ";
        const GameObject* b = m.levelButtons[i].Get();
        if (!b) {
            faults.push_back(at + "no button set");
            // The tests below dereference the button, so an unset entry ends here with its one
            // fault.
            continue;
        }
        // UnlockLevel switches child 0 and MarkButton switches child 2, so the order of the
        // children matters as much as their number.
        if (b->children().size() < 3)
            faults.push_back(at + "\"" + b->Path() + "\" has " + std::to_string(b->children().size()) +
                             " children, needs 3 (lock icon, label, selection marker)");
        if (!b->GetComponent<engine::Image>()) faults.push_back(at + "\"" + b->Path() + "\" has no Image");
    }
    // The two mode highlights and the click sound are not listed, so a scene may leave them out
    // without a fault; the code that uses them tests for that.
    const std::pair<const char*, bool> required[] = {
        {"dailyReward", static_cast<bool>(m.dailyReward)},
        {"coinsText", static_cast<bool>(m.coinsText)},
        {"ToonBabyMainMenu", static_cast<bool>(m.ToonBabyMainMenu)},
        {"ClassicMode", static_cast<bool>(m.ClassicMode)},
        {"BloonMood", static_cast<bool>(m.BloonMood)},
        {"timeLeft", static_cast<bool>(m.timeLeft)},
        {"spinText", static_cast<bool>(m.spinText)},
        {"loading", static_cast<bool>(m.loading)},
        {"lockedlevelPanel", static_cast<bool>(m.lockedlevelPanel)},
        {"levelPriceText", static_cast<bool>(m.levelPriceText)},
        {"notEnoughPanelLevel", static_cast<bool>(m.notEnoughPanelLevel)},
        {"congratePanel", static_cast<bool>(m.congratePanel)},
        {"congrateMsg", static_cast<bool>(m.congrateMsg)},
    };
    for (const auto& [field, set] : required)
        if (!set) faults.push_back(std::string(field) + ": not set");
    // WaitLoading enables this component at the end of ContinueAgain and does nothing when it is
    // absent.
    if (m.loading && !m.loading->GetComponent<LoadingSync>())
        faults.push_back("loading: \"" + m.loading->Path() + "\" has no LoadingSync");
    // Only the success of the parse counts here; the number itself is not used.
    double shown = 0;
    if (m.congrateMsg && !ParseDecimal(m.congrateMsg->text, shown))
        faults.push_back("congrateMsg: text \"" + m.congrateMsg->text +
                         "\" is not a decimal number; doubling the coin reward reads it");
}

}  // namespace

// The strings are the names under which fields and operations are registered, separate from the
// C++ names. TimeUpdate and WaitLoading return routines, so their entries are small functions that
// hand the routine to StartRoutine; calling them plainly would not schedule it on the menu.
void MainMenu::reflect(engine::Reflection<MainMenu>& r) {
    r.staticField("instance", &MainMenu::instance)
        .field("dailyReward", &MainMenu::dailyReward)
        .field("Number", &MainMenu::Number)
        .field("coinsText", &MainMenu::coinsText)
        .field("ToonBabyMainMenu", &MainMenu::ToonBabyMainMenu)
        .field("ClassicMode", &MainMenu::ClassicMode)
        .field("BloonMood", &MainMenu::BloonMood)
        .field("ClassicHighLight", &MainMenu::ClassicHighLight)
        .field("BloonHighlight", &MainMenu::BloonHighlight)
        .field("clickAudioSource", &MainMenu::clickAudioSource)
        .field("timeLeft", &MainMenu::timeLeft)
        .field("spinText", &MainMenu::spinText)
        .field("time", &MainMenu::time)
        .field("loading", &MainMenu::loading)
        .field("levelButtons", &MainMenu::levelButtons)
        .field("levelPrices", &MainMenu::levelPrices)
        .field("lockedlevelPanel", &MainMenu::lockedlevelPanel)
        .field("levelPriceText", &MainMenu::levelPriceText)
        .field("notEnoughPanelLevel", &MainMenu::notEnoughPanelLevel)
        .field("levelIndex", &MainMenu::levelIndex)
        .field("HighlightSelectedlevel", &MainMenu::HighlightSelectedlevel)
        .field("NormalSprite", &MainMenu::NormalSprite)
        .field("CoinReward", &MainMenu::CoinReward)
        .field("congratePanel", &MainMenu::congratePanel)
        .field("congrateMsg", &MainMenu::congrateMsg)
        .op("ModeSelection", &MainMenu::ModeSelection)
        .op("PlayMode", &MainMenu::PlayMode)
        .op("LoadBloonMode", &MainMenu::LoadBloonMode)
        .op("BabyModeLevel", &MainMenu::BabyModeLevel)
        .op("SelectChpater", &MainMenu::SelectChpater)
        .op("SelectLevel", &MainMenu::SelectLevel)
        .op("HighLightLevel", &MainMenu::HighLightLevel)
        .op("UnlockLevelYes", &MainMenu::UnlockLevelYes)
        .op("WatchAdToUnlockLevel", &MainMenu::WatchAdToUnlockLevel)
        .op("RewardUnlockLevel", &MainMenu::RewardUnlockLevel)
        .op("WatchAdForCoins", &MainMenu::WatchAdForCoins)
        .op("GiveRewardCoinsAfterRewardAdComplete", &MainMenu::GiveRewardCoinsAfterRewardAdComplete)
        .op("DoubleCoins", &MainMenu::DoubleCoins)
        .op("DoubleRewardCoins", &MainMenu::DoubleRewardCoins)
        .op("RewardCoinsFree", &MainMenu::RewardCoinsFree)
        .op("RewardCoins", &MainMenu::RewardCoins)
        .op("Play", &MainMenu::Play)
        .op("PlayGame", &MainMenu::PlayGame)
        .op("ContinueAgain", &MainMenu::ContinueAgain)
        .op("UpdateText", &MainMenu::UpdateText)
        .op("ClickSound", &MainMenu::ClickSound)
        .op("RateUs", &MainMenu::RateUs)
        .op("MoreGames", &MainMenu::MoreGames)
        .op("PrivacyPolicy", &MainMenu::PrivacyPolicy)
        .op("ExitYes", &MainMenu::ExitYes)
        .op("WatchAdToGetCoins", &MainMenu::WatchAdToGetCoins)
        .op("SetQuality", &MainMenu::SetQuality)
        .op("UnlockLevel", &MainMenu::UnlockLevel)
        .op("TimeUpdate", +[](MainMenu& m) { m.StartRoutine(m.TimeUpdate()); })
        .op("WaitLoading", +[](MainMenu& m) { m.StartRoutine(m.WaitLoading()); })
        .check(&CheckData);
}

// --- Start sequence -------------------------------------------------------------

// The reward dispatch and the loading bar may look for the menu from the first
// frame on, so the reference is taken as soon as the object exists.
void MainMenu::Awake() { instance = Ref<MainMenu>(this); }

// The stored state is prepared first and read afterwards: on a first start, the volume and quality
// applied below are the ones FirstStart has just written.
void MainMenu::Start() {
    // Value tweens need no set-up in this engine.
    Show(ToonBabyMainMenu, true);
    instance = Ref<MainMenu>(this);
    engine::device().SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    // The wheel label and the loading bar both run on scaled time, so a scale of 0 left from
    // earlier would freeze them.
    engine::Time::SetTimeScale(1);

    // FirstStart sets this key to 1, so later starts take the calendar branch. Either branch may
    // replace the main screen shown above with the daily reward.
    if (keys::GetInt(keys::Start) == 1) ChangeDay();
    else FirstStart();

    engine::AudioListener::SetVolume(keys::GetFloat(keys::Volume));
    SetQuality();

    StartRoutine(TimeUpdate());
    UpdateText();

    // Done on each start, and before UnlockLevel below, so that the lock icon of level 10 is
    // already gone when the buttons are drawn.
    keys::Unlock(kFirstLevelOfMode2);
    if (Number == 1) {
        Show(ClassicHighLight, true);
        Show(BloonHighlight, false);
    }
    UnlockLevel();
}

// Compares weekday names only: any absence counts as one new day, and a return on
// the same weekday whole weeks later as none.
void MainMenu::ChangeDay() {
    const std::string today = engine::clock().Now().WeekdayName();
    if (keys::GetString(keys::RewardDay) == today) return;
    // The day runs from 0 to 6: a stored 5 becomes 6, and a stored 6 becomes 7 and wraps to 0.
    int day = keys::GetInt(keys::Day) + 1;
    if (day >= 7) day = 0;
    keys::Set(keys::Day, day);
    // Storing today's name makes another menu start on the same weekday return early, so the day
    // advances once.
    keys::Set(keys::RewardDay, today);
    keys::Set(keys::Claim, 0);
    Show(dailyReward, true);
    Show(ToonBabyMainMenu, false);
}

// Runs once per installation; the calendar keys stay unwritten (day 0, unclaimed).
void MainMenu::FirstStart() {
    Show(ToonBabyMainMenu, false);
    keys::Unlock(kFirstLevelOfMode1);
    keys::Set(keys::Volume, 1.0f);
    // Memory picks the quality only here; later starts apply the stored name.
    const char* quality = QualityForMemory(engine::device().memoryMB());
    keys::Set(keys::Quality, quality);
    engine::Log(quality);
    keys::Set(keys::Start, 1);
    Show(dailyReward, true);
    Show(ToonBabyMainMenu, false);
}

// A stored name that matches none of the three leaves the engine's current level in place.
void MainMenu::SetQuality() {
    const std::string quality = keys::GetString(keys::Quality);
    if (quality == "Low") engine::QualitySettings::SetQualityLevel(1);
    else if (quality == "Medium") engine::QualitySettings::SetQualityLevel(3);
    else if (quality == "High") engine::QualitySettings::SetQualityLevel(5);
}

// One tick at once, then one per second of scaled time while the menu exists.
engine::Routine MainMenu::TimeUpdate() {
    for (;;) {
        time = engine::clock().Now();
        const float now = static_cast<float>(time.SecondsOfDay());
        const float last = keys::GetFloat(keys::TimeSpin);
        const int spins = keys::GetInt(keys::Spin);
        std::string label = "Available";
        // The clock value restarts at midnight, so it can be below the stored one: 100 against a
        // stored 80000 gives -79900, and the label stays "Available". A held spin has the same
        // effect at any time.
        if (!(now - last <= 0) && spins < 1) {
            const float remaining = SpinCooldownRemaining(now, last);
            if (remaining > 0) label = CooldownText(remaining);
        }
        SetText(timeLeft, std::move(label));
        // The count is read from the store on each tick, so a spin gained or used elsewhere shows
        // up at the next one.
        SetText(spinText, keys::Decimal(spins));
        co_await engine::WaitSeconds{1};
    }
}

// Copies the stored values to the labels and changes nothing, so call it after the coins have been
// stored.
void MainMenu::UpdateText() {
    SetText(coinsText, keys::Decimal(keys::GetInt(keys::Coins)));
    SetText(spinText, keys::Decimal(keys::GetInt(keys::Spin)));
}

// --- Level buttons -----------------------------------------------------------------

GameObject* MainMenu::LevelButton(int index, const char* caller) const {
    // With 16 buttons, 0 to 15 pass, while -1 and 16 are logged under the caller's name. A button
    // that is no longer live is treated like a missing one.
    if (index >= 0 && static_cast<size_t>(index) < levelButtons.size())
        if (GameObject* b = levelButtons[static_cast<size_t>(index)].Live()) return b;
    engine::LogWarning(std::string("MainMenu.") + caller + ": no level button for index " + keys::Decimal(index));
    return nullptr;
}

// Child 2 is the selection marker; the button's face shows which level is selected.
void MainMenu::MarkButton(GameObject& button, bool selected) const {
    if (auto* image = button.GetComponent<engine::Image>())
        image->sprite = selected ? HighlightSelectedlevel : NormalSprite;
    // Index 2 needs at least three children; a button with fewer still gets its new face.
    if (button.children().size() > 2) button.children()[2]->SetActive(selected);
}

// Shows child 0, the lock icon, just while the level is locked. It reads the stored unlocks, so it
// must run after a change to them.
void MainMenu::UnlockLevel() {
    for (size_t i = 0; i < levelButtons.size(); ++i) {
        GameObject* b = levelButtons[i].Live();
        if (!b || b->children().empty()) continue;  // reported by the data check
        b->children()[0]->SetActive(!keys::IsUnlocked(static_cast<int>(i)));
    }
    HighLightLevel();
}

// Clears the live buttons before marking one, so no earlier selection stays lit. If the stored
// level has no button, none is marked and a warning is logged.
void MainMenu::HighLightLevel() {
    for (const auto& ref : levelButtons)
        if (GameObject* b = ref.Live()) MarkButton(*b, false);
    if (GameObject* b = LevelButton(keys::GetInt(keys::Level), "HighLightLevel")) MarkButton(*b, true);
}

// The argument is ignored: whichever chapter is chosen, the same buttons are redrawn.
void MainMenu::SelectChpater(int /*ind*/) { UnlockLevel(); }

void MainMenu::SelectLevel(int index) {
    // Recorded before the lock test because the purchase and the rewarded unlock need the index of
    // a level that is still locked.
    levelIndex = index;
    if (keys::IsUnlocked(index)) {
        keys::Set(keys::Level, index);
        if (auto* direct = ads::DirectAdsManager::instance.Live())
            direct->TwoParamAnalyticsFunc("LevelSelection", "ButtonName", "Level", "LevelIndex", keys::Decimal(index));
        else
            engine::LogWarning("MainMenu.SelectLevel: no DirectAdsManager; \"LevelSelection\" not sent");
    } else if (index >= 0 && static_cast<size_t>(index) < levelPrices.size()) {
        // The stored level is left alone, so tapping locked level 5 while level 2 is selected
        // opens the offer and keeps level 2 marked.
        Show(lockedlevelPanel, true);
        SetText(levelPriceText, "YOU NEED " + keys::Decimal(levelPrices[static_cast<size_t>(index)]) +
                                    " COINS TO UNLOCK THIS LEVEL.");
    } else {
        engine::LogWarning("MainMenu.SelectLevel: no price for level index " + keys::Decimal(index));
    }
    HighLightLevel();
}

void MainMenu::UnlockLevelYes() {
    if (levelIndex < 0 || static_cast<size_t>(levelIndex) >= levelPrices.size()) {
        engine::LogWarning("MainMenu.UnlockLevelYes: no price for level index " + keys::Decimal(levelIndex));
        return;
    }
    const int price = levelPrices[static_cast<size_t>(levelIndex)];
    // Having exactly the price is enough: 500 coins buy a level that costs 500 and leave 0.
    if (keys::GetInt(keys::Coins) < price) {
        Show(notEnoughPanelLevel, true);
        return;
    }
    // The price is widened before it is negated, so the negation cannot overflow an int.
    keys::Add(keys::Coins, -static_cast<int64_t>(price));
    keys::Unlock(levelIndex);
    keys::Set(keys::Level, levelIndex);
    // Both redraws read the store, so they come after the payment, the unlock and the new
    // selection.
    UpdateText();
    UnlockLevel();
}

// Grants the level last passed to SelectLevel without touching the coins, then closes the panel
// that reported too few.
void MainMenu::RewardUnlockLevel() {
    keys::Unlock(levelIndex);
    keys::Set(keys::Level, levelIndex);
    UnlockLevel();
    Show(notEnoughPanelLevel, false);
}

// Preselects the chosen mode's first level while the mode's second level is locked;
// no other button changes.
void MainMenu::BabyModeLevel() {
    const auto preselect = [this](int first) {
        keys::Unlock(first);
        if (GameObject* b = LevelButton(first, "BabyModeLevel")) MarkButton(*b, true);
        keys::Set(keys::Level, first);
    };
    // Once level 11 is unlocked the test fails, and the player's own stored selection is kept.
    if (Number == 2 && !keys::IsUnlocked(kFirstLevelOfMode2 + 1)) preselect(kFirstLevelOfMode2);
    if (Number == 1 && !keys::IsUnlocked(kFirstLevelOfMode1 + 1)) preselect(kFirstLevelOfMode1);
}

// --- Modes ---------------------------------------------------------------------

void MainMenu::ModeSelection(int Num) {
    // LoadingSync loads the gameplay scene only when it finds 1 or 2 here. A number other than
    // these two is stored but leaves the highlights as they were.
    Number = Num;
    if (Num == 1) {
        Show(ClassicHighLight, true);
        Show(BloonHighlight, false);
    } else if (Num == 2) {
        Show(ClassicHighLight, false);
        Show(BloonHighlight, true);
    }
}

void MainMenu::PlayMode() {
    switch (Number) {
        case 1:
            Show(BloonMood, false);
            Show(ClassicMode, true);
            break;
        case 2:
            Show(ClassicMode, false);
            Show(BloonMood, true);
            break;
        case 3:
            // Mode 3 shows no level panel and goes straight to the loading screen.
            Show(ClassicMode, false);
            Show(loading, true);
            break;
        default:
            break;
    }
}

void MainMenu::LoadBloonMode(std::string ModeType) {
    // Stored before the load is requested, so the choice is in place when the next scene starts.
    keys::Set(keys::Bloon, ModeType);
    engine::SceneManager::LoadScene("Bubble");
}

// --- Rewarded videos and coins ----------------------------------------------------

namespace {

void RequestRewardedAd(const char* kind, const char* caller) {
    auto* home = ads::HomeScreen::instance.Live();
    if (!home) {
        engine::LogWarning(std::string("MainMenu.") + caller + ": no HomeScreen; no rewarded video requested");
        return;
    }
    // Set before the video is requested, so the kind is known by the time it is shown. The string
    // is static: a later request replaces it, and a request without a live HomeScreen leaves it
    // unchanged.
    ads::HomeScreen::rewardString = kind;
    home->ShowRewardedAd();
}

}  // namespace

void MainMenu::WatchAdToUnlockLevel() { RequestRewardedAd("UnlockLevel", "WatchAdToUnlockLevel"); }

void MainMenu::WatchAdForCoins() { RequestRewardedAd("WatchAdCoinsFree", "WatchAdForCoins"); }

void MainMenu::DoubleCoins() { RequestRewardedAd("DoubleCoinsMenu", "DoubleCoins"); }

// Pays the amount and shows it as a bare number, because DoubleRewardCoins parses that label to
// learn what to pay.
void MainMenu::GiveRewardCoinsAfterRewardAdComplete(int amount) {
    Show(congratePanel, true);
    CoinReward = amount;
    SetText(coinsText, keys::Decimal(keys::Add(keys::Coins, amount)));
    SetText(congrateMsg, keys::Decimal(amount));
}

// Pays whatever the panel shows and doubles the display, so each further doubling
// pays the amount shown.
void MainMenu::DoubleRewardCoins() {
    double shown = 0;
    if (!congrateMsg || !ParseDecimal(congrateMsg->text, shown)) {
        engine::LogWarning("MainMenu.DoubleRewardCoins: the reward panel shows no decimal number; nothing paid");
        return;
    }
    // With 100 on the panel the first call pays 100 and shows 200, and the next pays 200 and shows
    // 400.
    const int paid = keys::WholeNumber(shown);
    SetText(coinsText, keys::Decimal(keys::Add(keys::Coins, paid)));
    // Doubles the parsed value and not the whole number paid, so a fraction survives: 12.5 becomes
    // 25.
    SetText(congrateMsg, ShortestDecimal(2 * shown));
}

// Pays the amount on the reward panel and doubles the display; the fixed 500 coins come from
// RewardCoins.
void MainMenu::RewardCoinsFree() { DoubleRewardCoins(); }

void MainMenu::RewardCoins() {
    keys::Add(keys::Coins, kFreeCoins);
    UpdateText();
}

void MainMenu::WatchAdToGetCoins() {}

// --- Play ------------------------------------------------------------------------

void MainMenu::Play() {
    // Only reports the button press; PlayGame and ContinueAgain are what open the loading screen.
    if (auto* direct = ads::DirectAdsManager::instance.Live())
        direct->OneParamAnalyticsFunc("MainMenu", "ButtonName", "Play");
    else
        engine::LogWarning("MainMenu.Play: no DirectAdsManager; \"MainMenu\" not sent");
}

void MainMenu::PlayGame() {
    if (auto* menuAds = ads::HomeScreen1::instance.Live()) menuAds->ShowInterstitial();
    else engine::LogWarning("MainMenu.PlayGame: no HomeScreen1; no interstitial");
    Show(loading, true);
    // The bar adds scaled frame time, so it would stand still if the scale were 0.
    engine::Time::SetTimeScale(1);
}

void MainMenu::ContinueAgain() {
    Show(loading, true);
    // Replaces the stored selection with level 0 but leaves the marked button as it is, since
    // nothing is redrawn here.
    keys::Set(keys::Level, 0);
    StartRoutine(WaitLoading());
}

engine::Routine MainMenu::WaitLoading() {
    co_await engine::WaitSeconds{2.5f};
    // Tested after the wait, because the loading screen may have changed during those 2.5 seconds.
    if (loading)
        if (auto* bar = loading->GetComponent<LoadingSync>()) bar->SetEnabled(true);
}

// --- Sound, links, exit -----------------------------------------------------------

void MainMenu::ClickSound() {
    if (clickAudioSource) clickAudioSource->Play();
}

void MainMenu::RateUs() {
    // The app's own identifier is the id in the link, so the store opens the page of this app.
    engine::app().OpenURL(engine::app().storeBase() + "/store/apps/details?id=" + engine::app().identifier());
}

void MainMenu::MoreGames() { engine::app().OpenURL(engine::app().storeBase() + "/store/apps/developer?id=Marrowind"); }

void MainMenu::PrivacyPolicy() { engine::app().OpenURL(engine::app().siteBase() + "/Marrowind-privacy.html"); }

void MainMenu::ExitYes() { engine::app().Quit(); }

}  // namespace frontend
