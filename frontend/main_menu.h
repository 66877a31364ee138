// MainMenu: the hub between levels. On its start it sets up the stored state on
// the very first start, advances the daily-reward calendar when the weekday has
// changed, applies the stored volume and quality, keeps the wheel label ticking
// and marks the level buttons. Its operations are the targets of the menu's
// buttons and of the reward dispatch: choosing a mode and a level, buying locked
// levels with coins or a rewarded video, coin rewards and their doubling, store
// and privacy links, quitting, and starting play through the loading screen.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/platform/clock.h"
#include "engine/ui/audio_source.h"
#include "engine/ui/text.h"

namespace frontend {

class MainMenu : public engine::Component {
    CRADLE_COMPONENT(MainMenu)
public:
    // The running menu; set before its first frame and never cleared, so that the
    // mode number of the last menu stays readable once its scene is gone.
    static inline engine::Ref<MainMenu> instance;

    engine::Ref<engine::GameObject> dailyReward;  // the daily-reward panel
    int Number = 1;                               // play mode: 1 first, 2 second, 3 see PlayMode; never stored
    engine::Ref<engine::Text> coinsText;
    engine::Ref<engine::GameObject> ToonBabyMainMenu;  // the main screen
    engine::Ref<engine::GameObject> ClassicMode;       // level panel of mode 1
    engine::Ref<engine::GameObject> BloonMood;         // level panel of mode 2
    engine::Ref<engine::GameObject> ClassicHighLight;
    engine::Ref<engine::GameObject> BloonHighlight;
    engine::Ref<engine::AudioSource> clickAudioSource;
    engine::Ref<engine::Text> timeLeft;   // availability of the lucky wheel
    engine::Ref<engine::Text> spinText;   // wheel spins held
    engine::Ref<engine::GameObject> loading;  // loading screen, carries LoadingSync
    std::vector<engine::Ref<engine::GameObject>> levelButtons;  // one per level index, in index order
    std::vector<int> levelPrices;                               // coin price per level index
    engine::Ref<engine::GameObject> lockedlevelPanel;
    engine::Ref<engine::Text> levelPriceText;
    engine::Ref<engine::GameObject> notEnoughPanelLevel;
    engine::Sprite HighlightSelectedlevel;  // face of the selected level's button
    engine::Sprite NormalSprite;            // face of every other level button
    engine::Ref<engine::GameObject> congratePanel;
    engine::Ref<engine::Text> congrateMsg;  // amount shown; read back when doubling

    void Awake() override;
    void Start() override;

    void ModeSelection(int Num);
    void PlayMode();
    void LoadBloonMode(std::string ModeType);
    void BabyModeLevel();
    void SelectChpater(int ind);
    void SelectLevel(int index);
    void HighLightLevel();
    void UnlockLevelYes();
    void WatchAdToUnlockLevel();
    void RewardUnlockLevel();
    void WatchAdForCoins();
    void GiveRewardCoinsAfterRewardAdComplete(int amount);
    void DoubleCoins();
    void DoubleRewardCoins();
    void RewardCoinsFree();
    void RewardCoins();
    void Play();
    void PlayGame();
    void ContinueAgain();
    void UpdateText();
    void ClickSound();
    void RateUs();
    void MoreGames();
    void PrivacyPolicy();
    void ExitYes();
    void WatchAdToGetCoins();

private:
    void SetQuality();
    void UnlockLevel();
    void ChangeDay();
    void FirstStart();
    engine::Routine TimeUpdate();
    engine::Routine WaitLoading();
    // The level button of `index`, or null (logged) when the scene has none.
    engine::GameObject* LevelButton(int index, const char* caller) const;
    void MarkButton(engine::GameObject& button, bool selected) const;

    engine::DateTime time;  // moment of the wheel timer's last tick
    int levelIndex = 0;     // level index last passed to SelectLevel
    int CoinReward = 0;     // last coin amount paid on the menu by a rewarded video
};

}  // namespace frontend
