// BubbleGame: the bubble-popping round of the "Bubble" scene. Bubbles from a pool
// laid out in the scene rise from the bottom of the screen at intervals, each at
// a random place and speed; tapping one pops it for a point (the score label
// counts up, a "+1" shows where it burst and the pop sound plays). When the
// round's time runs out the bubbles go, and the result panel shows the score with
// its "Play again" (PlayAgain) and "Back" (BackToMenu) buttons. Everything runs
// on scaled time.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/ui/audio_source.h"
#include "engine/ui/text.h"

namespace game {

class Bubble;

class BubbleGame : public engine::Component {
    CRADLE_COMPONENT(BubbleGame)
public:
    std::vector<engine::Ref<Bubble>> bubbles;  // the pool; at most this many on screen at once
    float roundSeconds = 30;
    float spawnInterval = 0.7f;                      // seconds between two launches
    float riseSpeedMin = 140, riseSpeedMax = 260;    // canvas units per second
    float spawnXMin = -560, spawnXMax = 560;         // where bubbles start, across the screen
    float bottomY = -420;                            // start height, just below the screen
    float topY = 420;                                // a bubble above this has got away
    float popLabelSeconds = 0.5f;                    // how long the "+1" stays
    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::Text> timerText;
    engine::Ref<engine::GameObject> resultPanel;
    engine::Ref<engine::Text> resultText;
    engine::Ref<engine::GameObject> popLabel;        // the "+1", moved to each burst
    engine::Ref<engine::AudioSource> popSound;

    int score = 0;           // bubbles popped this round (runtime)
    float timeLeft = 0;      // seconds of the round left (runtime)
    bool playing = false;    // a round is under way (runtime)
    float untilNextBubble = 0;  // seconds to the next launch (runtime)

    // A new round: score 0, the full time, the result panel hidden.
    void PlayAgain();
    // Back to the main menu.
    void BackToMenu();
    void HidePopLabel();
    // A rising bubble was tapped.
    void Popped(Bubble& bubble);

    void Start() override;
    void Update() override;

private:
    void LaunchNext();
    void EndRound();
    void ShowScore();
    void ShowTime();
    int shownSeconds_ = -1;
};

}  // namespace game
