/*
 * Two countdowns in Update drive a round: timeLeft ends it through EndRound, and untilNextBubble
 * paces LaunchNext, which takes an idle bubble from the pool. The bubbles move and hide themselves
 * and report taps back through Popped. PlayAgain resets the round's state and serves as the first
 * start too, while playing keeps Update and Popped idle between rounds.
 */
#include "game/minigames/bubble_game.h"

#include <cmath>
#include <string>

#include "engine/core/scene_manager.h"
#include "engine/platform/log.h"
#include "engine/platform/platform.h"
#include "engine/time/time.h"
#include "game/minigames/bubble.h"

namespace game {

CRADLE_REGISTER(BubbleGame)

namespace {

void CheckRound(const BubbleGame& g, std::vector<std::string>& faults) {
    if (g.bubbles.empty()) faults.push_back("bubbles: the round needs at least one bubble");
    for (size_t i = 0; i < g.bubbles.size(); ++i)
        if (!g.bubbles[i]) faults.push_back("bubbles: entry " + std::to_string(i) + " is not set");
    if (!(g.roundSeconds > 0)) faults.push_back("roundSeconds: must be more than 0");
    // The launch loop in Update relies on this: an interval of 0 or less would never bring its
    // countdown above 0.
    if (!(g.spawnInterval > 0)) faults.push_back("spawnInterval: must be more than 0");
    if (!(g.riseSpeedMin > 0) || g.riseSpeedMax < g.riseSpeedMin)
        faults.push_back("riseSpeedMin: must be more than 0 and at most riseSpeedMax");
    if (g.spawnXMax < g.spawnXMin) faults.push_back("spawnXMin: must be at most spawnXMax");
    if (!(g.topY > g.bottomY)) faults.push_back("topY: must lie above bottomY");
    if (!g.scoreText) faults.push_back("scoreText: not set");
    if (!g.timerText) faults.push_back("timerText: not set");
    if (!g.resultPanel) faults.push_back("resultPanel: not set");
}

}  // namespace

void BubbleGame::reflect(engine::Reflection<BubbleGame>& r) {
    r.field("bubbles", &BubbleGame::bubbles)
        .field("roundSeconds", &BubbleGame::roundSeconds)
        .field("spawnInterval", &BubbleGame::spawnInterval)
        .field("riseSpeedMin", &BubbleGame::riseSpeedMin)
        .field("riseSpeedMax", &BubbleGame::riseSpeedMax)
        .field("spawnXMin", &BubbleGame::spawnXMin)
        .field("spawnXMax", &BubbleGame::spawnXMax)
        .field("bottomY", &BubbleGame::bottomY)
        .field("topY", &BubbleGame::topY)
        .field("popLabelSeconds", &BubbleGame::popLabelSeconds)
        .field("scoreText", &BubbleGame::scoreText)
        .field("timerText", &BubbleGame::timerText)
        .field("resultPanel", &BubbleGame::resultPanel)
        .field("resultText", &BubbleGame::resultText)
        .field("popLabel", &BubbleGame::popLabel)
        .field("popSound", &BubbleGame::popSound)
        .field("score", &BubbleGame::score)
        .field("timeLeft", &BubbleGame::timeLeft)
        .field("playing", &BubbleGame::playing)
        .field("untilNextBubble", &BubbleGame::untilNextBubble)
        .op("PlayAgain", &BubbleGame::PlayAgain)
        .op("BackToMenu", &BubbleGame::BackToMenu)
        .op("HidePopLabel", &BubbleGame::HidePopLabel)
        .check(&CheckRound);
}

void BubbleGame::Start() { PlayAgain(); }

void BubbleGame::PlayAgain() {
    // A round can be restarted while bubbles are still up, so the pool is emptied before the new
    // launches.
    for (auto& b : bubbles)
        if (Bubble* bubble = b.Live()) bubble->Sink();
    if (resultPanel) resultPanel->SetActive(false);
    HidePopLabel();
    score = 0;
    timeLeft = roundSeconds;
    untilNextBubble = 0;  // the first bubble comes at once
    playing = true;
    // No countdown from a positive time shows -1, so ShowTime is sure to rewrite the label, even
    // if the new round begins on the second last shown.
    shownSeconds_ = -1;
    ShowScore();
    ShowTime();
}

void BubbleGame::BackToMenu() { engine::SceneManager::LoadScene("MainMenu"); }

void BubbleGame::HidePopLabel() {
    if (popLabel) popLabel->SetActive(false);
}

void BubbleGame::Update() {
    if (!playing) return;
    const float dt = engine::Time::deltaTime();
    timeLeft -= dt;
    if (timeLeft <= 0) {
        // A long frame can overshoot the end; without this the label could show a negative number.
        // The return below then keeps new bubbles from being launched after EndRound has cleared
        // the pool.
        timeLeft = 0;
        ShowTime();
        EndRound();
        return;
    }
    ShowTime();
    untilNextBubble -= dt;
    // Catches up after a long frame. With the interval at 0.7, a countdown at -1.5 launches three
    // times, passing -0.8 and -0.1 to end at 0.6. Adding the interval instead of assigning it
    // keeps the overshoot, so the average pace holds.
    while (untilNextBubble <= 0) {
        LaunchNext();
        untilNextBubble += spawnInterval;
    }
}

void BubbleGame::LaunchNext() {
    for (auto& b : bubbles) {
        Bubble* bubble = b.Live();
        // The bubble's own rising flag is the only record of which pool entries are in use.
        if (!bubble || bubble->rising) continue;
        const float x = engine::random().Range(spawnXMin, spawnXMax);
        const float speed = engine::random().Range(riseSpeedMin, riseSpeedMax);
        bubble->Launch(x, bottomY, speed);
        return;
    }
    // Every bubble of the pool is on screen: this launch is skipped.
}

void BubbleGame::Popped(Bubble& bubble) {
    if (!playing) return;
    ++score;
    ShowScore();
    if (popSound) popSound->Play();
    if (popLabel) {
        // The position is copied without conversion, so the label lands on the burst only if its
        // parent rectangle matches the bubble's.
        if (popLabel->rect && bubble.gameObject().rect) popLabel->rect->position = bubble.gameObject().rect->position;
        popLabel->SetActive(true);
        // Restarts the label's time. After pops at 0 and 0.4 seconds, the first pending call would
        // hide the second label at 0.5 instead of 0.9.
        CancelInvoke("HidePopLabel");
        Invoke("HidePopLabel", popLabelSeconds);
    }
}

void BubbleGame::EndRound() {
    playing = false;
    // Sink does not go through Popped, so bubbles cleared here leave the score as it is.
    for (auto& b : bubbles)
        if (Bubble* bubble = b.Live()) bubble->Sink();
    HidePopLabel();
    if (resultText)
        resultText->SetText("Time's up! You popped " + std::to_string(score) + (score == 1 ? " bubble." : " bubbles."));
    if (resultPanel) resultPanel->SetActive(true);
    engine::Log("BubbleGame: round over with " + std::to_string(score) + " popped");
}

void BubbleGame::ShowScore() {
    if (scoreText) scoreText->SetText("Score: " + std::to_string(score));
}

void BubbleGame::ShowTime() {
    // Rounding up shows 30 for 29.3 seconds left and keeps 0 for the moment the time is up. The
    // comparison below limits text changes to about one a second.
    const int seconds = static_cast<int>(std::ceil(timeLeft));
    if (seconds == shownSeconds_) return;
    shownSeconds_ = seconds;
    if (timerText) timerText->SetText("Time: " + std::to_string(seconds));
}

}  // namespace game
