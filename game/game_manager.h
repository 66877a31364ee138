// GameManager: the controller of the gameplay scene. It starts the level stored
// under "Level" (activates its object, shows its task text, runs its countdown),
// and owns how a level ends: completion with a coin count-up and the unlock of the
// next level, failure, running out of time with a continue by rewarded video,
// skipping and doubling coins by rewarded video, and a final-level completion.
// It serves the gameplay buttons (pause, resume, restart, home, next level, rate
// us, the task, skip and times-up panels), places the gameplay ads and sends the
// gameplay analytics events. Moving on never happens inside the scene: the next
// level is stored and the scene's loading screen loads "GamePlay" afresh.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/audio_source.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/text_animator.h"

namespace game {

class LevelManager;

class GameManager : public engine::Component {
    CRADLE_COMPONENT(GameManager)
public:
    static inline engine::Ref<GameManager> instance;  // the controller of the running gameplay scene

    engine::Ref<LevelManager> levelManager;            // script of the active level object
    std::vector<engine::Ref<engine::GameObject>> levels;  // one object per level index, inactive in the scene
    std::vector<int> levelCoins;                       // coins paid for completing each level
    std::vector<std::string> levelsTask;               // task text of each level
    engine::Ref<engine::GameObject> instractionsPanel;
    engine::Ref<engine::Text> timeText;                // countdown display, MM:SS
    std::vector<int> LevelTime;                        // countdown length of each level, seconds
    float timeRemaining = 0;
    bool timerIsRunning = false;
    engine::Ref<engine::TextAnimator> instructionText;
    engine::Ref<engine::TextAnimator> LevelInfo;
    engine::Ref<engine::GameObject> currentLevel;
    int currentLevelNo = 0;
    int Parkcoins = 0;                                 // coins collected on the current track
    int totalcoins = 23;                               // coins to collect on the current track
    engine::Ref<engine::Text> CoinsCounterText;
    engine::Ref<engine::AudioSource> clickAudioSource;
    engine::Ref<engine::AudioSource> AmbulanceSound;
    engine::Ref<engine::AudioSource> BabyCryingSound;
    std::vector<engine::Ref<engine::AudioSource>> Babysounds;
    engine::Ref<engine::GameObject> levelCompleted;
    engine::Ref<engine::GameObject> levelCompletedFinal;
    engine::Ref<engine::GameObject> loading;           // carries the loading bar that loads "GamePlay"
    engine::Ref<engine::Text> completeCoinsText;       // always a whole number
    engine::Ref<engine::Button> RewardDoubleButton;
    bool isComplete = false;
    bool isFailed = false;
    engine::Ref<engine::GameObject> pausedPanel, controls, taskPanel, taskButton, taskCompleteButton, skipLevelPanel,
        levelFailedPanel, ContinuePanel, timesUpPanel;

    // Length of the continue granted by a rewarded video, whatever the level.
    static constexpr float kContinueSeconds = 360;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Ends of a level.
    void LevelCompleted();
    void LevelCompletedFinal();
    void LevelFailed();
    // Reward targets, called by the ad layer's reward dispatch.
    void AfterWatchVideoContinueGame();
    void DoubleCoins();
    void SkipLevel();
    // Buttons.
    void WatchVideoForExtraTime();
    void CancelContinue();
    void WatchAdDoubleCoins();
    void WatchSkipLevel();
    void SkipActive();
    void SkipClose();
    void NextLevel();
    void Pause();
    void Resume();
    void Restart();
    void RestartLevel();
    void Home();
    void RateUs();
    void Task();
    void TaskBtn();
    void TaskCompleteButton();
    void TimesUp();
    void RewardTime();
    void Timescale();
    void ClickSound();

    // currentLevelNo of the running controller (0 when none has run).
    static int GetLevelNumber();
    // Counts the level-complete label up to `addScore` over 2 s and pays it at once.
    void CountUp(float addScore);
    // Stores the successor of the stored level and shows the loading screen.
    void GoNext();
    // Shows or hides the medium rectangle.
    void CallMrec();

    // The countdown text for `seconds` left: minutes and seconds of seconds + 1, "02:00".
    static std::string TimeDisplay(float seconds);

private:
    // The whole minutes and seconds that TimeDisplay shows for `seconds` left.
    static std::pair<int, int> TimeShown(float seconds);
    std::optional<std::pair<int, int>> shownTime_;  // on the countdown label, once set
    engine::Routine Wait_advert0();
    engine::Routine ViewTaskWait();
    // The stored level index, read at the moment of use.
    static int StoredLevel();
    // Entries of the level arrays; an index without one is logged and gives the default.
    int CoinsOf(int level) const;
    void ShowTask(const std::string& text);
    static void SendButton(const std::string& buttonName);
    static void SendLevelEvent(const std::string& eventName, int level);
};

}  // namespace game
