/*
 * Runs a gameplay level from the stored level index to its end. Awake turns that index into a
 * level object, task text and countdown; Update counts down until it opens the continue panel.
 * LevelCompleted and LevelFailed exclude each other through isComplete and isFailed, while the
 * store stays on the same level until GoNext advances it behind the loading screen. Rewards take
 * two steps: a button method names the reward and asks for a video, and a separate method grants
 * it. The time scale is shared engine state that several panels set to 0, so the methods that
 * leave those panels set it back to 1.
 */
#include "game/game_manager.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ads/direct_ads_manager.h"
#include "ads/home_screen.h"
#include "ads/home_screen1.h"
#include "engine/core/scene_manager.h"
#include "engine/platform/platform.h"
#include "engine/time/time.h"
#include "engine/time/tween.h"
#include "game/level_manager.h"
#include "game/state_keys.h"
#include "game/track_coins.h"

namespace game {

CRADLE_REGISTER(GameManager)

namespace {

constexpr float kCountUpSeconds = 2;
constexpr float kMrecDelay = 2.1f;     // real seconds after an interstitial is placed
constexpr float kTaskPanelSeconds = 4;
constexpr float kGoNextDelay = 1;
// Only CheckData reads this. GoNext writes its own wrap points, 9 and 16, as literals, so a change
// in the number of levels has to touch both places.
constexpr int kStoredLevels = 16;      // the game stores level indexes 0 to 15

// At least two digits after the sign: 5 -> "05", -1 -> "-01", 100 -> "100".
std::string TwoDigits(int value) {
    // Sixteen bytes hold a sign, the ten digits of the largest 32-bit value and the terminator, so
    // the text is not cut.
    char buf[16];
    std::snprintf(buf, sizeof buf, value < 0 ? "-%02d" : "%02d", value < 0 ? -value : value);
    return buf;
}

// Pays the whole part of `amount`; the balance stops at the store's integer
// limits instead of wrapping round.
void AddCoins(double amount) { keys::Add(keys::Coins, keys::WholeNumber(amount)); }

// The index after `level`; a stored index at the largest integer (only a damaged
// store holds one) stays there instead of overflowing.
int Successor(int level) { return level < INT_MAX ? level + 1 : level; }

// An unset reference is skipped, so a scene that lacks one panel still runs the rest of the
// calling method. CheckData is where the gap gets reported.
void SetShown(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

// The ad singletons are expected before any placement; a missing one is logged, not followed.
template <class T>
T* AdComponent(const engine::Ref<T>& ref, const char* name) {
    if (T* t = ref.Live()) return t;
    engine::LogError(std::string("GameManager: no ") + name + " instance; the ad call is dropped");
    return nullptr;
}

ads::HomeScreen* HomeScreen() { return AdComponent(ads::HomeScreen::instance, "HomeScreen"); }
ads::HomeScreen1* HomeScreen1() { return AdComponent(ads::HomeScreen1::instance, "HomeScreen1"); }
ads::DirectAdsManager* Analytics() { return AdComponent(ads::DirectAdsManager::instance, "DirectAdsManager"); }

// Names the reward kind, then asks for the rewarded video, in that order.
void RequestReward(const char* kind) {
    // The string is static, so it is set even when no HomeScreen instance exists and the video
    // request is dropped.
    ads::HomeScreen::rewardString = kind;
    if (auto* hs = HomeScreen()) hs->ShowRewardedAd();
}

// Guards the per-level arrays, whose index comes from the store and may lie outside them. A miss
// is logged with the field name and false is returned, and the caller then picks its own default:
// 0 coins, 0 seconds, an empty task text or no level object.
template <class T>
bool HasEntry(const std::vector<T>& list, int index, const char* field) {
    if (index >= 0 && index < static_cast<int>(list.size())) return true;
    engine::LogError("GameManager: level " + keys::Decimal(index) + " has no entry in " + field + " (" +
                     keys::Decimal(static_cast<int>(list.size())) + " entries)");
    return false;
}

// Track coins anywhere under `go`, inactive ones included.
int CountTrackCoins(const engine::GameObject& go) {
    // Adds one per object that has the component, starting with `go` itself, then recurses through
    // the children. A track root with 24 coin objects below it gives 24.
    int n = go.GetComponent<TracKCoins>() ? 1 : 0;
    for (const auto& child : go.children()) n += CountTrackCoins(*child);
    return n;
}

// Collects data faults as text instead of stopping at the first, so one run lists them all. It is
// attached to the type at the end of reflect and changes nothing in the manager it inspects.
void CheckData(const GameManager& gm, std::vector<std::string>& faults) {
    const int count = static_cast<int>(gm.levels.size());
    if (count < kStoredLevels)
        faults.push_back("levels: " + keys::Decimal(count) + " entries; the game stores level indexes 0 to " +
                         keys::Decimal(kStoredLevels - 1));
    for (int i = 0; i < count; ++i) {
        const auto& level = gm.levels[static_cast<size_t>(i)];
        if (!level) faults.push_back("levels: entry " + keys::Decimal(i) + " is not set");
        else if (!level->GetComponent<LevelManager>())
            faults.push_back("levels: entry " + keys::Decimal(i) + " (" + level->Path() + ") has no LevelManager");
        // A track completes on the pickup after the last counted coin.
        if (!level) continue;
        // A level with no track coins passes, since it is not a coin track. With the default
        // totalcoins of 23, a track must hold exactly 24; 23 or 25 are both reported.
        const int coins = CountTrackCoins(*level);
        if (coins > 0 && coins != gm.totalcoins + 1)
            faults.push_back("levels: entry " + keys::Decimal(i) + " (" + level->Path() + ") has " + keys::Decimal(coins) +
                             " track coins; a track needs totalcoins + 1 = " + keys::Decimal(gm.totalcoins + 1));
    }
    // Only an array shorter than `levels` is a fault, because the missing tail would fall back to
    // defaults during play; surplus entries pass. With 16 levels and 15 entries in LevelTime,
    // level 15 has no time and the array is reported once.
    auto perLevel = [&](size_t size, const char* field) {
        if (static_cast<int>(size) < count)
            faults.push_back(std::string(field) + ": " + keys::Decimal(static_cast<int>(size)) + " entries for " +
                             keys::Decimal(count) + " levels");
    };
    perLevel(gm.levelCoins.size(), "levelCoins");
    perLevel(gm.levelsTask.size(), "levelsTask");
    perLevel(gm.LevelTime.size(), "LevelTime");
    // Pairs each reference's name with whether it is set, so one loop can report them all. A new
    // reference that the scene must provide needs its own row here.
    const std::pair<const char*, bool> required[] = {
        {"instractionsPanel", bool(gm.instractionsPanel)}, {"timeText", bool(gm.timeText)},
        {"instructionText", bool(gm.instructionText)},     {"LevelInfo", bool(gm.LevelInfo)},
        {"CoinsCounterText", bool(gm.CoinsCounterText)},   {"clickAudioSource", bool(gm.clickAudioSource)},
        {"AmbulanceSound", bool(gm.AmbulanceSound)},       {"BabyCryingSound", bool(gm.BabyCryingSound)},
        {"levelCompleted", bool(gm.levelCompleted)},       {"levelCompletedFinal", bool(gm.levelCompletedFinal)},
        {"loading", bool(gm.loading)},                     {"completeCoinsText", bool(gm.completeCoinsText)},
        {"RewardDoubleButton", bool(gm.RewardDoubleButton)}, {"pausedPanel", bool(gm.pausedPanel)},
        {"controls", bool(gm.controls)},                   {"taskPanel", bool(gm.taskPanel)},
        {"taskButton", bool(gm.taskButton)},               {"taskCompleteButton", bool(gm.taskCompleteButton)},
        {"skipLevelPanel", bool(gm.skipLevelPanel)},       {"levelFailedPanel", bool(gm.levelFailedPanel)},
        {"ContinuePanel", bool(gm.ContinuePanel)},         {"timesUpPanel", bool(gm.timesUpPanel)},
    };
    for (const auto& [field, set] : required)
        if (!set) faults.push_back(std::string(field) + ": not set");
    for (size_t i = 0; i < gm.Babysounds.size(); ++i)
        if (!gm.Babysounds[i]) faults.push_back("Babysounds: entry " + std::to_string(i) + " is not set");
    // Applies the same parse as CountUp, so the text accepted here is the text the count-up can
    // start from. errno is cleared first because strtol sets it on overflow but never resets it.
    // "12a" fails as parsing stops at the "a"; empty text needs its own test, since there the end
    // pointer also rests on the terminator.
    if (gm.completeCoinsText) {
        const std::string& t = gm.completeCoinsText->text;
        char* end = nullptr;
        errno = 0;
        std::strtol(t.c_str(), &end, 10);
        if (t.empty() || *end || errno)
            faults.push_back("completeCoinsText: shows \"" + t + "\"; the coin count-up starts from a whole number");
    }
}

}  // namespace

// Publishes fields and operations under string names. Code here also uses such a name: NextLevel
// and SkipLevel call Invoke with "GoNext", so a rename of that method must change the strings too.
// The two coroutines are wrapped in lambdas because they have to be handed to StartRoutine; the
// unary plus turns each lambda into a plain function pointer.
void GameManager::reflect(engine::Reflection<GameManager>& r) {
    r.staticField("instance", &GameManager::instance)
        .field("levelManager", &GameManager::levelManager)
        .field("levels", &GameManager::levels)
        .field("levelCoins", &GameManager::levelCoins)
        .field("levelsTask", &GameManager::levelsTask)
        .field("instractionsPanel", &GameManager::instractionsPanel)
        .field("timeText", &GameManager::timeText)
        .field("LevelTime", &GameManager::LevelTime)
        .field("timeRemaining", &GameManager::timeRemaining)
        .field("timerIsRunning", &GameManager::timerIsRunning)
        .field("instructionText", &GameManager::instructionText)
        .field("LevelInfo", &GameManager::LevelInfo)
        .field("currentLevel", &GameManager::currentLevel)
        .field("currentLevelNo", &GameManager::currentLevelNo)
        .field("Parkcoins", &GameManager::Parkcoins)
        .field("totalcoins", &GameManager::totalcoins)
        .field("CoinsCounterText", &GameManager::CoinsCounterText)
        .field("clickAudioSource", &GameManager::clickAudioSource)
        .field("AmbulanceSound", &GameManager::AmbulanceSound)
        .field("BabyCryingSound", &GameManager::BabyCryingSound)
        .field("Babysounds", &GameManager::Babysounds)
        .field("levelCompleted", &GameManager::levelCompleted)
        .field("levelCompletedFinal", &GameManager::levelCompletedFinal)
        .field("loading", &GameManager::loading)
        .field("completeCoinsText", &GameManager::completeCoinsText)
        .field("RewardDoubleButton", &GameManager::RewardDoubleButton)
        .field("isComplete", &GameManager::isComplete)
        .field("isFailed", &GameManager::isFailed)
        .field("pausedPanel", &GameManager::pausedPanel)
        .field("controls", &GameManager::controls)
        .field("taskPanel", &GameManager::taskPanel)
        .field("taskButton", &GameManager::taskButton)
        .field("taskCompleteButton", &GameManager::taskCompleteButton)
        .field("skipLevelPanel", &GameManager::skipLevelPanel)
        .field("levelFailedPanel", &GameManager::levelFailedPanel)
        .field("ContinuePanel", &GameManager::ContinuePanel)
        .field("timesUpPanel", &GameManager::timesUpPanel)
        .op("LevelCompleted", &GameManager::LevelCompleted)
        .op("LevelCompletedFinal", &GameManager::LevelCompletedFinal)
        .op("LevelFailed", &GameManager::LevelFailed)
        .op("AfterWatchVideoContinueGame", &GameManager::AfterWatchVideoContinueGame)
        .op("DoubleCoins", &GameManager::DoubleCoins)
        .op("SkipLevel", &GameManager::SkipLevel)
        .op("WatchVideoForExtraTime", &GameManager::WatchVideoForExtraTime)
        .op("CancelContinue", &GameManager::CancelContinue)
        .op("WatchAdDoubleCoins", &GameManager::WatchAdDoubleCoins)
        .op("WatchSkipLevel", &GameManager::WatchSkipLevel)
        .op("SkipActive", &GameManager::SkipActive)
        .op("SkipClose", &GameManager::SkipClose)
        .op("NextLevel", &GameManager::NextLevel)
        .op("Pause", &GameManager::Pause)
        .op("Resume", &GameManager::Resume)
        .op("Restart", &GameManager::Restart)
        .op("RestartLevel", &GameManager::RestartLevel)
        .op("Home", &GameManager::Home)
        .op("RateUs", &GameManager::RateUs)
        .op("Task", &GameManager::Task)
        .op("TaskBtn", &GameManager::TaskBtn)
        .op("TaskCompleteButton", &GameManager::TaskCompleteButton)
        .op("TimesUp", &GameManager::TimesUp)
        .op("RewardTime", &GameManager::RewardTime)
        .op("Timescale", &GameManager::Timescale)
        .op("ClickSound", &GameManager::ClickSound)
        .staticOp("GetLevelNumber", &GameManager::GetLevelNumber)
        .op("CountUp", &GameManager::CountUp)
        .op("GoNext", &GameManager::GoNext)
        .op("CallMrec", &GameManager::CallMrec)
        .op("Wait_advert0", +[](GameManager& g) { g.StartRoutine(g.Wait_advert0()); })
        .op("ViewTaskWait", +[](GameManager& g) { g.StartRoutine(g.ViewTaskWait()); })
        .check(&CheckData);
}

int GameManager::StoredLevel() { return keys::GetInt(keys::Level); }

int GameManager::CoinsOf(int level) const { return HasEntry(levelCoins, level, "levelCoins") ? levelCoins[level] : 0; }

// Level start: the stored level's object, task text and countdown.
void GameManager::Awake() {
    instance = engine::Ref<GameManager>(this);
    const int level = StoredLevel();
    // Kept for the life of this controller. GoNext later changes the stored index but not this
    // copy, so GetLevelNumber goes on reporting the level that was started.
    currentLevelNo = level;
    // With no entry the time is 0, so in a playable level the first Update goes straight to the
    // continue panel.
    timeRemaining = HasEntry(LevelTime, level, "LevelTime") ? static_cast<float>(LevelTime[level]) : 0;
    // A stored index without a level object has nothing to play: no countdown runs.
    const bool playable = HasEntry(levels, level, "levels") && levels[level];
    timerIsRunning = playable;
    if (playable) {
        currentLevel = levels[level];
        currentLevel->SetActive(true);
        levelManager = engine::Ref<LevelManager>(currentLevel->GetComponent<LevelManager>());
    }
    // Runs even without an entry: the empty string replaces whatever text the two labels carried
    // in the scene.
    ShowTask(HasEntry(levelsTask, level, "levelsTask") ? levelsTask[level] : std::string());
    isComplete = false;
    isFailed = false;
}

// The time scale outlives a scene load, so a level entered while it was 0, for example through
// RestartLevel from a frozen panel, would otherwise start frozen.
void GameManager::Start() {
    engine::Time::SetTimeScale(1);
    SetShown(instractionsPanel, true);
}

void GameManager::Update() {
    if (!timerIsRunning) return;
    // The frame that uses up the time only updates the label; the panel opens on the next one.
    // With 0.01 s left and a 0.02 s frame, the value becomes -0.01, the label shows "00:00", and
    // the following Update takes the path below.
    if (timeRemaining > 0) {
        timeRemaining -= engine::Time::deltaTime();
        // The label changes once a second; it is formatted only then.
        const auto shown = TimeShown(timeRemaining);
        // shownTime_ starts empty, and an empty optional differs from every pair, so the first
        // running frame writes the label whatever the scene put there.
        if (timeText && shown != shownTime_) {
            timeText->SetText(TimeDisplay(timeRemaining));
            shownTime_ = shown;
        }
        return;
    }
    // Out of time: the level waits for the player's choice on the continue panel.
    engine::Log("Time has run out!");
    // Clearing timerIsRunning below makes this a single event: later frames return at the top
    // until something restarts the countdown.
    SetShown(ContinuePanel, true);
    timeRemaining = 0;
    timerIsRunning = false;
}

// A frame longer than the time left plus one second takes the value below -1 s;
// minutes and seconds then both turn negative and keep their two digits each.
std::pair<int, int> GameManager::TimeShown(float seconds) {
    // The added second makes the label show each started second in full: 119.98 s left becomes
    // 120.98 and reads 2 and 0, "02:00", and 0.5 s left reads "00:01" only from 0 upwards of 1.5,
    // that is 2 and below round down to the whole second.
    const float s = seconds + 1;
    return {static_cast<int>(std::floor(s / 60)), static_cast<int>(std::floor(std::fmod(s, 60.0f)))};
}

std::string GameManager::TimeDisplay(float seconds) {
    const auto [minutes, secs] = TimeShown(seconds);
    return TwoDigits(minutes) + ":" + TwoDigits(secs);
}

void GameManager::ShowTask(const std::string& text) {
    if (instructionText) instructionText->SetText(text);
    if (LevelInfo) LevelInfo->SetText(text);
}

void GameManager::SendButton(const std::string& buttonName) {
    if (auto* a = Analytics()) a->TwoParamAnalyticsFunc("ButtonPressed", "ScreenName", "GamePlay", "ButtonName", buttonName);
}

void GameManager::SendLevelEvent(const std::string& eventName, int level) {
    if (auto* a = Analytics()) a->OneParamAnalyticsFunc(eventName, "LevelIndex", keys::Decimal(level));
}

// The first ending wins. Without the guard a second trigger would pay the coins and place the ads
// again, and a level already failed could still be completed.
void GameManager::LevelCompleted() {
    if (isComplete || isFailed) return;
    timerIsRunning = false;
    SetShown(levelCompleted, true);
    if (RewardDoubleButton) RewardDoubleButton->SetInteractable(true);
    SetShown(controls, false);
    const int level = StoredLevel();
    // Unlocks the next index but leaves the stored level alone, so DoubleCoins can still look up
    // this level's coins until GoNext runs. Finishing level 4 unlocks 5. The unlock does not
    // follow GoNext's wrap: finishing 8 unlocks 9 although 0 is played next.
    keys::Unlock(Successor(level));
    isComplete = true;
    CountUp(static_cast<float>(CoinsOf(level)));
    for (const auto& s : Babysounds)
        if (s) s->Pause();
    StartRoutine(Wait_advert0());
    if (auto* hs = HomeScreen()) hs->ShowInterstitial();
    SendLevelEvent("LevelComplete", level);
}

// Pays the stored level's coins straight into the balance, without the label count-up that
// LevelCompleted starts.
void GameManager::LevelCompletedFinal() {
    SetShown(levelCompletedFinal, true);
    SetShown(controls, false);
    AddCoins(CoinsOf(StoredLevel()));
}

// Shares its guard with LevelCompleted, so a level that has already ended cannot fail afterwards.
// CancelContinue also ends here once the player declines more time.
void GameManager::LevelFailed() {
    if (isComplete || isFailed) return;
    SetShown(levelFailedPanel, true);
    SetShown(controls, false);
    isFailed = true;
    timerIsRunning = false;
    StartRoutine(Wait_advert0());
    if (auto* hs = HomeScreen()) hs->ShowInterstitial();
    SendLevelEvent("LevelFailed", StoredLevel());
}

void GameManager::WatchVideoForExtraTime() {
    RequestReward("ContinueGame");
    SendButton("ContinueGame");
}

// Replaces the remaining time instead of adding to it, so the label restarts from "06:00". Both
// panels are hidden because nothing records which of them was open.
void GameManager::AfterWatchVideoContinueGame() {
    timeRemaining = kContinueSeconds;
    timerIsRunning = true;
    engine::Time::SetTimeScale(1);
    SetShown(ContinuePanel, false);
    SetShown(levelFailedPanel, false);
}

// LevelFailed runs before the time scale drops to 0. The delayed ad call it starts still comes
// through, because Wait_advert0 waits in real time.
void GameManager::CancelContinue() {
    engine::Log("Time has run out!");
    SetShown(ContinuePanel, false);
    if (auto* gm = instance.Live()) gm->LevelFailed();
    timeRemaining = 0;
    engine::Time::SetTimeScale(0);
}

// Payment and display are independent: the coins are added in full at the end of this call, while
// the tween only moves the label. A missing or unreadable label therefore never costs the player
// coins, and leaving the scene during the animation loses nothing.
void GameManager::CountUp(float addScore) {
    // Infinity and NaN have no whole number to pay or show, so they are turned away before either
    // the label or the balance is touched.
    if (!std::isfinite(addScore)) {
        engine::LogError("GameManager: cannot count up to " + std::to_string(addScore) + " coins; nothing is paid");
        return;
    }
    float from = 0;
    if (completeCoinsText) {
        const std::string& shown = completeCoinsText->text;
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(shown.c_str(), &end, 10);
        if (shown.empty() || *end || errno)
            engine::LogWarning("GameManager: completeCoinsText shows \"" + shown + "\", not a whole number; counting from 0");
        else
            from = static_cast<float>(v);
        // The callback runs after this method has returned, so it captures its own copy of the
        // reference and tests it on each step.
        engine::Ref<engine::Text> label = completeCoinsText;
        engine::TweenValue(*this, from, addScore, kCountUpSeconds, [label](float v) {
            if (label) label->SetText(keys::Decimal(keys::WholeNumber(std::floor(v))));
        });
    }
    AddCoins(addScore);
}

void GameManager::WatchAdDoubleCoins() {
    RequestReward("DoubleCoins");
    SendButton("WatchAdsDoubleCoins");
}

// The button is disabled first so that the offer cannot be taken again. The count-up then starts
// from the number the label shows at that moment, not from 0.
void GameManager::DoubleCoins() {
    if (RewardDoubleButton) RewardDoubleButton->SetInteractable(false);
    CountUp(2.0f * static_cast<float>(CoinsOf(StoredLevel())));
}

// The store is not touched yet: GoNext reads and advances it when the delayed call runs.
void GameManager::NextLevel() {
    engine::Time::SetTimeScale(1);
    ClickSound();
    Invoke("GoNext", kGoNextDelay);
    if (auto* h = HomeScreen1()) h->HideMrec();
    SendButton("NextLevel");
}

// The wrap is tested on the index after the step. From 3 the store goes to 4; from 8 it goes to 9
// and then back to 0; from 15 to 16 and then to 10. A stored 9 moves on to 10 and enters the
// second sequence, 10 to 15.
void GameManager::GoNext() {
    keys::Set(keys::Level, Successor(StoredLevel()));
    SetShown(loading, true);
    // The two sequences wrap: after 8 comes 0, after 15 comes 10.
    const int stored = StoredLevel();
    if (stored == 9) keys::Set(keys::Level, 0);
    else if (stored == 16) keys::Set(keys::Level, 10);
    SetShown(loading, true);
}

void GameManager::SkipActive() {
    engine::Time::SetTimeScale(0);
    SetShown(skipLevelPanel, true);
}

void GameManager::SkipClose() {
    engine::Time::SetTimeScale(1);
    SetShown(skipLevelPanel, false);
}

void GameManager::WatchSkipLevel() {
    RequestReward("SkipLevel");
    SendButton("SkipLevel");
}

// Does what completing a level does for progress, the unlock and the move to the next index, but
// pays no coins and leaves isComplete unset. The time scale goes back to 1 because SkipActive set
// it to 0.
void GameManager::SkipLevel() {
    engine::Time::SetTimeScale(1);
    const int level = StoredLevel();
    keys::Unlock(Successor(level));
    Invoke("GoNext", kGoNextDelay);
    SendLevelEvent("SkipLevel", level);
}

// Stops the countdown flag as well as the time scale, so Update returns early while the panel is
// open. The ad delay is unaffected, as it is measured in real time.
void GameManager::Pause() {
    ClickSound();
    for (const auto& s : {AmbulanceSound, BabyCryingSound})
        if (s) s->Pause();
    for (const auto& s : Babysounds)
        if (s) s->Pause();
    SetShown(pausedPanel, true);
    SetShown(controls, false);
    timerIsRunning = false;
    engine::Time::SetTimeScale(0);
    StartRoutine(Wait_advert0());
    if (auto* h = HomeScreen1()) h->ShowInterstitial();
    SendButton("Pause");
}

void GameManager::Resume() {
    ClickSound();
    for (const auto& s : {AmbulanceSound, BabyCryingSound})
        if (s) s->Play();
    for (const auto& s : Babysounds)
        if (s) s->Play();
    SetShown(pausedPanel, false);
    timerIsRunning = true;
    engine::Time::SetTimeScale(1);
    SetShown(controls, true);
    if (auto* h = HomeScreen1()) h->HideMrec();
    SendButton("Resume");
}

void GameManager::Restart() {
    ClickSound();
    engine::Time::SetTimeScale(1);
    SetShown(loading, true);  // "Level" is unchanged: the same level loads again
    if (auto* h = HomeScreen1()) h->HideMrec();
    SendButton("Restart");
}

void GameManager::RestartLevel() {
    const int index = engine::SceneManager::ActiveSceneBuildIndex();
    if (index >= 0) engine::SceneManager::LoadSceneByIndex(index);
    else engine::SceneManager::ReloadActiveScene();  // a scene outside the build list reloads by name
}

// The time scale is restored before the load, since it would otherwise carry over into the menu
// scene.
void GameManager::Home() {
    ClickSound();
    engine::Time::SetTimeScale(1);
    engine::SceneManager::LoadScene("MainMenu");
    if (auto* h = HomeScreen1()) {
        h->ShowInterstitial();
        h->HideMrec();
    }
    SendButton("Home");
}

void GameManager::RateUs() {
    ClickSound();
    engine::app().OpenURL(engine::app().storeBase() + "/store/apps/details?id=" + engine::app().identifier());
    SendButton("RateUs");
}

// Panel and button swap places: the button stays hidden while the panel is open and returns when
// ViewTaskWait closes it after 4 s.
void GameManager::Task() {
    SetShown(taskPanel, true);
    SetShown(taskButton, false);
    StartRoutine(ViewTaskWait());
}

engine::Routine GameManager::ViewTaskWait() {
    co_await engine::WaitSeconds{kTaskPanelSeconds};
    SetShown(taskPanel, false);
    SetShown(taskButton, true);
}

// Uses the script found in Awake, so it reaches the level that was started. TaskCompleteButton
// looks its script up again from the stored index; both end in the same TaskButton step.
void GameManager::TaskBtn() {
    if (auto* lm = levelManager.Live()) lm->TaskButton();
    else engine::LogWarning("GameManager: no level script is running; the task button does nothing");
}

void GameManager::TaskCompleteButton() {
    const int level = StoredLevel();
    LevelManager* lm = nullptr;
    if (HasEntry(levels, level, "levels") && levels[level]) lm = levels[level]->GetComponent<LevelManager>();
    if (lm) lm->TaskButton();
    else engine::LogWarning("GameManager: level " + keys::Decimal(level) + " has no level script to run a task");
    // The button is hidden whether or not a script was found.
    SetShown(taskCompleteButton, false);
}

// Ignored once the level is complete, so the completion screen is not covered. It freezes time
// until RewardTime closes the panel; neither method changes timeRemaining.
void GameManager::TimesUp() {
    if (isComplete) return;
    engine::Time::SetTimeScale(0);
    SetShown(timesUpPanel, true);
}

void GameManager::RewardTime() {
    SetShown(timesUpPanel, false);
    engine::Time::SetTimeScale(1);
}

void GameManager::Timescale() { engine::Time::SetTimeScale(1); }

void GameManager::ClickSound() {
    if (clickAudioSource) clickAudioSource->Play();
}

int GameManager::GetLevelNumber() {
    const GameManager* gm = instance.Get();
    return gm ? gm->currentLevelNo : 0;
}

// The wait is in real time because Pause and CancelContinue set the time scale to 0 while it is
// pending.
engine::Routine GameManager::Wait_advert0() {
    co_await engine::WaitRealtime{kMrecDelay};
    CallMrec();
}

// A toggle, not a show: the result depends on the rectangle's state at the time of the call.
void GameManager::CallMrec() {
    if (auto* h = HomeScreen1()) h->ToggleMRecVisibility();
}

}  // namespace game
