/*
 * Runs a prize wheel from the stored spin count to the paid coins. A once-a-second timer turns the
 * stored time of the last spin into either a countdown or a new spin and ends itself as soon as a
 * spin is held. The click spends that spin and stamps the time, the frame update slows the disc
 * and arms the pointer, and the reported prize is then paid, the button unlocked and the timer
 * started again. The prize label is also working state, because doubling reads its amount back
 * from the text. A data check tests beforehand that the pointer meets a segment at each whole
 * degree.
 */
#include "frontend/spin_wheel.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <variant>

#include "ads/direct_ads_manager.h"
#include "ads/home_screen.h"
#include "engine/core/engine.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/shapes.h"
#include "engine/platform/platform.h"
#include "engine/time/time.h"
#include "engine/ui/audio_source.h"
#include "engine/ui/button.h"
#include "frontend/coin_text.h"
#include "frontend/spin_arrow.h"
#include "frontend/wheel_countdown.h"
#include "game/state_keys.h"

namespace frontend {

CRADLE_REGISTER(SpinWheel)

namespace keys = game::keys;
using engine::GameObject;
using engine::Ref;

namespace {

// Per run of the app: the day-change spin given since the start or the last spin.
struct RunState {
    bool isGetSpin = false;
};

// The flag is held by the current engine as a service, built on first use, so the wheels of one
// run share it and it outlives the panel.
RunState& runState() {
    return engine::Engine::Current().Service<RunState>([] { return std::make_unique<RunState>(); });
}

// An unset reference is skipped, so a scene that lacks a panel or button still goes through the
// spin and payment steps.
void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

void SetText(const Ref<engine::Text>& label, std::string text) {
    if (label) label->SetText(std::move(text));
}


// The number must fill the whole name: "50" passes, while "50 coins", an empty name and a value
// too large for an int do not.
bool IsWholeNumber(const std::string& name) {
    int v = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
    return !name.empty() && ec == std::errc() && end == name.data() + name.size();
}

void RequestRewardedAd(const char* kind, const char* caller) {
    auto* home = ads::HomeScreen::instance.Live();
    if (!home) {
        engine::LogWarning(std::string("SpinWheel.") + caller + ": no HomeScreen; no rewarded video requested");
        return;
    }
    // The kind is written before the video is requested, so it is already in place when the reward
    // is dispatched. With no live home screen the function has returned by now and the previous
    // kind stays untouched.
    ads::HomeScreen::rewardString = kind;
    home->ShowRewardedAd();
}

// `shape` turned by `degrees` about `center` in the plane.
engine::Shape2D Turned(const engine::Shape2D& shape, engine::Vec2 center, float degrees) {
    // Positive angles turn counterclockwise: about (0, 0), the point (1, 0) turned by 90 degrees
    // lands on (0, 1).
    const float c = std::cos(degrees * engine::kDegToRad), s = std::sin(degrees * engine::kDegToRad);
    const auto turn = [&](engine::Vec2 p) {
        const engine::Vec2 d = p - center;
        return engine::Vec2{center.x + d.x * c - d.y * s, center.y + d.x * s + d.y * c};
    };
    return std::visit(
        [&](const auto& v) -> engine::Shape2D {
            using V = std::decay_t<decltype(v)>;
            // Turning moves a circle's centre but not its radius; a polygon needs each corner
            // turned, in the same order, which keeps it convex.
            if constexpr (std::is_same_v<V, engine::Circle>) {
                return engine::Circle{turn(v.center), v.radius};
            } else {
                engine::ConvexPolygon out;
                for (engine::Vec2 p : v.points) out.points.push_back(turn(p));
                return out;
            }
        },
        shape);
}

// The wheel's segments, their prizes and the pointer: wherever the disc stops, the
// pointer must meet a segment, or that spin pays nothing and the spin button
// stays locked. The disc stops at any angle (the stop offset adds to wherever the
// last spin left it), so every whole degree of its turn is tried.
void CheckWheel(const SpinWheel& w, std::vector<std::string>& faults) {
    const std::pair<const char*, bool> required[] = {
        {"spin", static_cast<bool>(w.spin)},
        {"arrow", static_cast<bool>(w.arrow)},
        {"congratePanel", static_cast<bool>(w.congratePanel)},
        {"congrateMsg", static_cast<bool>(w.congrateMsg)},
        {"timeLeft", static_cast<bool>(w.timeLeft)},
        {"timeMainText", static_cast<bool>(w.timeMainText)},
        {"spinAmounText", static_cast<bool>(w.spinAmounText)},
        {"spinButton", static_cast<bool>(w.spinButton)},
        {"otherPanel", static_cast<bool>(w.otherPanel)},
        {"coinsText", static_cast<bool>(w.coinsText)},
        {"backButton", static_cast<bool>(w.backButton)},
        {"getCoinsButton", static_cast<bool>(w.getCoinsButton)},
    };
    // Faults are collected rather than stopping at the first, so one check lists the unset
    // references together.
    for (const auto& [field, set] : required)
        if (!set) faults.push_back(std::string(field) + ": not set");
    if (w.spinButton && !w.spinButton->GetComponent<engine::Button>())
        faults.push_back("spinButton: \"" + w.spinButton->Path() + "\" has no Button");
    if (!w.GetComponent<engine::AudioSource>())
        faults.push_back("the wheel panel has no AudioSource for the spinning and prize sounds");
    // The label needs a number even before the first prize, since RewardCoins parses whatever text
    // it holds.
    double shown = 0;
    if (w.congrateMsg && !ParseDecimal(w.congrateMsg->text, shown))
        faults.push_back("congrateMsg: text \"" + w.congrateMsg->text +
                         "\" is not a decimal number; doubling the prize reads it");

    if (!w.spin) return;
    // Segments are the disc's direct children with a 2D collider; other children are decoration to
    // this check and may have any name.
    std::vector<const engine::Collider2D*> segments;
    for (const auto& child : w.spin->children()) {
        const auto* collider = child->GetComponent<engine::Collider2D>();
        if (!collider) continue;
        segments.push_back(collider);
        if (!IsWholeNumber(child->name()))
            faults.push_back("spin: segment \"" + child->Path() +
                             "\" must be named by its prize, a whole number of coins");
    }
    if (segments.empty()) {
        faults.push_back("spin: \"" + w.spin->Path() + "\" has no segments (children with a 2D collider)");
        return;
    }
    if (!w.arrow) return;
    const auto* pointer = w.arrow->GetComponent<engine::Collider2D>();
    if (!pointer) {
        faults.push_back("arrow: \"" + w.arrow->gameObject().Path() + "\" has no 2D collider");
        return;
    }
    if (!pointer->isTrigger) faults.push_back("arrow: the pointer's 2D collider must be a trigger");
    const engine::Vec3 c3 = w.spin->transform().position();
    const engine::Vec2 center{c3.x, c3.y};
    const engine::Shape2D reach = pointer->WorldShape();
    // Turning the one pointer backwards leaves the segments where they stand: a disc turned by 90
    // degrees is tested with the pointer at -90. The circle is walked in 360 steps, and one
    // overlap settles a step.
    for (int degree = 0; degree < 360; ++degree) {
        // Turning the disc by `degree` puts under the pointer what the pointer turned back meets.
        const engine::Shape2D probe = Turned(reach, center, -static_cast<float>(degree));
        bool met = false;
        for (const auto* seg : segments)
            if (engine::Overlaps(probe, seg->WorldShape())) {
                met = true;
                break;
            }
        if (!met) {
            // Only the first gap is reported; a wide gap would otherwise add a fault for each
            // degree it spans.
            faults.push_back("spin: with the disc turned " + std::to_string(degree) +
                             " degrees the pointer meets no segment");
            return;
        }
    }
}

}  // namespace

void SpinWheel::reflect(engine::Reflection<SpinWheel>& r) {
    r.field("spin", &SpinWheel::spin)
        .field("arrow", &SpinWheel::arrow)
        .field("isSpinWheel", &SpinWheel::isSpinWheel)
        .field("spinAmount", &SpinWheel::spinAmount)
        .field("congratePanel", &SpinWheel::congratePanel)
        .field("congrateMsg", &SpinWheel::congrateMsg)
        .field("timeLeft", &SpinWheel::timeLeft)
        .field("timeMainText", &SpinWheel::timeMainText)
        .field("spinAmounText", &SpinWheel::spinAmounText)
        .field("spinButton", &SpinWheel::spinButton)
        .field("otherPanel", &SpinWheel::otherPanel)
        .field("coinsText", &SpinWheel::coinsText)
        .field("congrateSound", &SpinWheel::congrateSound)
        .field("backButton", &SpinWheel::backButton)
        .field("getCoinsButton", &SpinWheel::getCoinsButton)
        .staticField("isGetSpin", &runState, &RunState::isGetSpin)
        .field("time", &SpinWheel::time)
        .staticField("instance", &SpinWheel::instance)
        .field("CoinReward", &SpinWheel::CoinReward)
        .op("SpinWheelClick", &SpinWheel::SpinWheelClick)
        .op("SpinWheelCheck", &SpinWheel::SpinWheelCheck)
        .op("WatchAdsSpin", &SpinWheel::WatchAdsSpin)
        .op("RewardSpin", &SpinWheel::RewardSpin)
        .op("GivethreeSpin", &SpinWheel::GivethreeSpin)
        .op("DoubleCoins", &SpinWheel::DoubleCoins)
        .op("RewardCoins", &SpinWheel::RewardCoins)
        .op("WatchAdForCoins", &SpinWheel::WatchAdForCoins)
        .op("GiveRewardCoinsAfterRewardAdComplete", &SpinWheel::GiveRewardCoinsAfterRewardAdComplete)
        .check(&CheckWheel);
}

bool SpinWheel::isGetSpin() { return runState().isGetSpin; }
void SpinWheel::SetGetSpin(bool given) { runState().isGetSpin = given; }

// Keeps the panel's own clip before SpinWheelCheck puts the prize sound in the same source;
// SpinWheelClick needs it back for the next spin.
void SpinWheel::Awake() {
    if (auto* source = GetComponent<engine::AudioSource>()) spinSound_ = source->clip;
}

void SpinWheel::Start() { instance = Ref<SpinWheel>(this); }

void SpinWheel::OnEnable() {
    // Started before the count is read, so that a spin granted by the timer's immediate first tick
    // is already included in the label and in the choice of panel below.
    StartTimer();
    const int spins = keys::GetInt(keys::Spin);
    SetText(spinAmounText, keys::Decimal(spins));
    if (spins > 0) {
        Show(spinButton, true);
        Show(otherPanel, false);
    } else {
        Show(otherPanel, true);  // the spin button keeps its state
    }
}

// A second timer would only repeat the first one's ticks: the new one replaces it.
void SpinWheel::StartTimer() {
    if (timer_) StopRoutine(timer_);
    timer_ = StartRoutine(WheelTimer());
}

// One tick at once, then one per second of scaled time, until a spin is held.
engine::Routine SpinWheel::WheelTimer() {
    // The day-change test stands before the held-spin test, so that gift is added even when spins
    // are left over. Times of day carry no date: a last spin at 80000 s and a tick at 30000 s give
    // -50000, which counts as a new day. The flag keeps the gift from repeating until the next
    // spin clears it.
    for (;;) {
        time = engine::clock().Now();
        const float now = static_cast<float>(time.SecondsOfDay());
        const float last = keys::GetFloat(keys::TimeSpin);
        // The time of day is at or before the last spin's: the day has changed since.
        if (now - last <= 0 && !isGetSpin()) {
            SetGetSpin(true);
            GivethreeSpin();
            co_return;
        }
        // A held spin needs no countdown, so the routine ends here; SpinWheelCheck and OnEnable
        // start it again.
        if (keys::GetInt(keys::Spin) != 0) co_return;
        // With a last spin at 36000 s and a tick at 37000 s, 2600 s remain and the label reads
        // "0:43:20".
        const float remaining = SpinCooldownRemaining(now, last);
        if (remaining > 0) {
            SetText(timeLeft, CooldownText(remaining));
            Show(spinButton, false);
            Show(timeMainText, true);
        } else {
            // The loop goes on after the grant; the next tick finds the held spin and ends it.
            GivethreeSpin();
            Show(timeMainText, false);
        }
        co_await engine::WaitSeconds{1};
    }
}

void SpinWheel::SetSpinButtonInteractable(bool on) {
    if (spinButton)
        if (auto* button = spinButton->GetComponent<engine::Button>()) button->SetInteractable(on);
}

// Relies on the spin button being shown only while a spin is held.
void SpinWheel::SpinWheelClick() {
    // The upper bound is exclusive, so the + 1 is what lets a spin start at kMaxStart.
    spinAmount = static_cast<float>(engine::random().Range(kMinStart, kMaxStart + 1));
    isSpinWheel = true;
    SetGetSpin(false);
    // The stamp is `time`, the moment of the timer's last tick, and the one-hour cooldown and the
    // day-change test both count from it.
    keys::Set(keys::TimeSpin, static_cast<float>(time.SecondsOfDay()));
    const int spins = keys::GetInt(keys::Spin) - 1;
    keys::Set(keys::Spin, spins);
    SetText(spinAmounText, keys::Decimal(spins));
    Show(timeMainText, false);
    // The button stays locked until SpinWheelCheck unlocks it, so a second click can't spend
    // another spin while the disc turns.
    SetSpinButtonInteractable(false);
    if (auto* source = GetComponent<engine::AudioSource>()) {
        source->clip = spinSound_;
        source->Play();
    }
    Show(backButton, false);
    Show(getCoinsButton, false);
}

// The slow-down is per frame, so where the disc stops depends only on the start
// value, never on the frame rate.
void SpinWheel::Update() {
    if (!isSpinWheel) return;
    if (spin) spin->transform().Rotate({0, 0, spinAmount});
    // A start of 15 takes about 150 frames and turns the disc some 1130 degrees in all; a start of
    // 29 takes about 290 frames and some 4220 degrees.
    spinAmount -= kSlowDown;
    if (spinAmount <= 0) {
        // Clearing the flag first makes this branch run once per spin, so the pointer is armed for
        // a single reading. The prize isn't known here; it comes back through SpinWheelCheck.
        isSpinWheel = false;
        if (arrow) arrow->isSpin = true;
    }
}

// Ends a spin: pays the segment's amount, then undoes the locks set by SpinWheelClick. The amount
// written to the prize label is what RewardCoins later doubles.
void SpinWheel::SpinWheelCheck(int amount) {
    const int coins = keys::Add(keys::Coins, amount);
    SetText(congrateMsg, keys::Decimal(amount));
    Show(congratePanel, true);
    SetText(coinsText, keys::Decimal(coins));
    SetSpinButtonInteractable(true);
    if (auto* source = GetComponent<engine::AudioSource>()) {
        // The source has one clip at a time: the prize sound takes its place until the next spin.
        source->Stop();
        source->clip = congrateSound;
        source->Play();
    }
    Show(backButton, true);
    Show(getCoinsButton, true);
    if (keys::GetInt(keys::Spin) <= 0) Show(otherPanel, true);
    // Comes last because the timer's first tick may grant a spin and hide the panel that the line
    // above has just shown.
    StartTimer();
}

// Only asks for the video; the spin itself is added by RewardSpin. The event is sent for the
// press, whether or not a video could be requested, and a running countdown overwrites the zeroed
// label at its next tick.
void SpinWheel::WatchAdsSpin() {
    SetText(timeLeft, "0:00:00");
    RequestRewardedAd("FreeSpin", "WatchAdsSpin");
    if (auto* direct = ads::DirectAdsManager::instance.Live())
        direct->TwoParamAnalyticsFunc("RewardSpin", "ScreenName", "SpinWheel", "ButtonName", "SpinWatchAds");
    else
        engine::LogWarning("SpinWheel.WatchAdsSpin: no DirectAdsManager; \"RewardSpin\" not sent");
}

// Leaves the stored time of the last spin alone, so a spin from a video neither restarts nor
// shortens the cooldown. A running timer stops by itself once it sees the held spin.
void SpinWheel::RewardSpin() {
    Show(spinButton, true);
    Show(otherPanel, false);
    const int spins = keys::GetInt(keys::Spin) + 1;
    keys::Set(keys::Spin, spins);
    SetText(spinAmounText, keys::Decimal(spins));
    Show(timeMainText, false);
}

// One spin, despite the name.
void SpinWheel::GivethreeSpin() {
    const int spins = keys::GetInt(keys::Spin) + 1;
    keys::Set(keys::Spin, spins);
    SetText(spinAmounText, keys::Decimal(spins));
    Show(spinButton, true);
    Show(otherPanel, false);
    Show(timeMainText, false);
}

void SpinWheel::DoubleCoins() { RequestRewardedAd("DoubleCoinsSpin", "DoubleCoins"); }

void SpinWheel::WatchAdForCoins() { RequestRewardedAd("WatchAdCoinsSpin", "WatchAdForCoins"); }

// Pays whatever the panel shows and doubles the display, so each further doubling
// pays the amount shown.
void SpinWheel::RewardCoins() {
    // With 50 on the panel this pays 50 more and shows 100; a second call pays 100 and shows 200.
    // The display thus equals the total paid for this prize so far. Text that doesn't parse leaves
    // both coins and label unchanged.
    double shown = 0;
    if (!congrateMsg || !ParseDecimal(congrateMsg->text, shown)) {
        engine::LogWarning("SpinWheel.RewardCoins: the prize panel shows no decimal number; nothing paid");
        return;
    }
    const int paid = keys::WholeNumber(shown);
    SetText(coinsText, keys::Decimal(keys::Add(keys::Coins, paid)));
    SetText(congrateMsg, ShortestDecimal(2 * shown));
}

// Writes the amount to the same label as a wheel prize, so RewardCoins can double it too.
void SpinWheel::GiveRewardCoinsAfterRewardAdComplete(int amount) {
    Show(congratePanel, true);
    CoinReward = amount;
    SetText(coinsText, keys::Decimal(keys::Add(keys::Coins, amount)));
    SetText(congrateMsg, keys::Decimal(amount));
}

}  // namespace frontend
