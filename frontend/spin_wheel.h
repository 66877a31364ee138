// SpinWheel: the lucky wheel on its panel of the main menu. A spin is spent to
// set the disc turning; it slows by a fixed step every frame, and when it stops
// the pointer (SpinArrow) reads the segment under it and the prize is paid here.
// Spins come back one hour after the last one, once after a change of day, and
// for a rewarded video; other videos pay 50 coins or double the shown prize.
#pragma once

#include "engine/core/component.h"
#include "engine/platform/clock.h"
#include "engine/ui/text.h"

namespace frontend {

class SpinArrow;

class SpinWheel : public engine::Component {
    CRADLE_COMPONENT(SpinWheel)
public:
    // Each frame's turn shrinks by this much; a spin starts at 15 to 29 degrees.
    static constexpr float kSlowDown = 0.1f;
    static constexpr int kMinStart = 15;
    static constexpr int kMaxStart = 29;

    engine::Ref<engine::GameObject> spin;  // the disc; its children with 2D colliders are the segments
    engine::Ref<SpinArrow> arrow;
    engine::Ref<engine::GameObject> congratePanel;
    engine::Ref<engine::Text> congrateMsg;  // amount shown; read back when doubling
    engine::Ref<engine::Text> timeLeft;
    engine::Ref<engine::GameObject> timeMainText;
    engine::Ref<engine::Text> spinAmounText;
    engine::Ref<engine::GameObject> spinButton;  // carries a Button
    engine::Ref<engine::GameObject> otherPanel;  // shown while no spin is held
    engine::Ref<engine::Text> coinsText;
    engine::SoundClip congrateSound;
    engine::Ref<engine::GameObject> backButton;
    engine::Ref<engine::GameObject> getCoinsButton;
    // The running wheel; read by the pointer and the reward dispatch.
    static inline engine::Ref<SpinWheel> instance;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;

    void SpinWheelClick();
    void SpinWheelCheck(int amount);
    void WatchAdsSpin();
    void RewardSpin();
    void GivethreeSpin();
    void DoubleCoins();
    void RewardCoins();
    void WatchAdForCoins();
    void GiveRewardCoinsAfterRewardAdComplete(int amount);

    // Whether the day-change spin has been given in this run of the app since its
    // start or since the last spin. One value per run, shared by every wheel.
    static bool isGetSpin();

private:
    static void SetGetSpin(bool given);
    void StartTimer();
    engine::Routine WheelTimer();
    void SetSpinButtonInteractable(bool on);

    bool isSpinWheel = false;  // the disc is turning
    float spinAmount = 0;      // this frame's turn, degrees
    engine::DateTime time;     // moment of the wheel timer's last tick
    int CoinReward = 0;        // last coin amount paid by a video
    engine::SoundClip spinSound_;    // the panel source's own clip, restored for each spin
    engine::RoutineHandle timer_;    // the running wheel timer, if any
};

}  // namespace frontend
