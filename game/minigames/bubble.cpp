/*
 * A bubble alternates between hidden and rising, with the rising flag as its whole state. Launch
 * sets it; Pop and Sink clear it and hide the object, which also makes the bubble free for
 * BubbleGame::LaunchNext to use again.
 */
#include "game/minigames/bubble.h"

#include "game/minigames/bubble_game.h"
#include "engine/time/time.h"

namespace game {

CRADLE_REGISTER(Bubble)

namespace {

void CheckBubble(const Bubble& b, std::vector<std::string>& faults) {
    if (!b.game) faults.push_back("game: not set; a bubble needs the round it belongs to");
    if (!b.gameObject().rect) faults.push_back("a bubble is a UI object and needs a rect");
}

}  // namespace

void Bubble::reflect(engine::Reflection<Bubble>& r) {
    r.field("game", &Bubble::game)
        .field("riseSpeed", &Bubble::riseSpeed)
        .field("rising", &Bubble::rising)
        .op("Pop", &Bubble::Pop)
        .check(&CheckBubble);
}

void Bubble::Launch(float x, float y, float speed) {
    if (gameObject().rect) gameObject().rect->position = {x, y};
    riseSpeed = speed;
    rising = true;
    gameObject().SetActive(true);
}

void Bubble::Pop() {
    if (!rising) return;
    // Cleared before anything else, so a repeated tap returns above and one launch scores at most
    // once.
    rising = false;
    BubbleGame* round = game.Live();
    // Told before the object is hidden; the round reads this bubble's position to place its label.
    if (round) round->Popped(*this);
    gameObject().SetActive(false);
}

void Bubble::Sink() {
    rising = false;
    gameObject().SetActive(false);
}

void Bubble::Update() {
    if (!rising || !gameObject().rect) return;
    auto& position = gameObject().rect->position;
    position.y += riseSpeed * engine::Time::deltaTime();
    const BubbleGame* round = game.Live();
    // The limit belongs to the round, so without a live round the bubble just keeps rising.
    if (round && position.y > round->topY) Sink();
}

}  // namespace game
