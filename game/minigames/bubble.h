// Bubble: one bubble of the bubble-popping round. It waits hidden in the round's
// pool until BubbleGame launches it at the bottom of the screen, then rises at
// its own speed on scaled time. A tap (its button runs Pop) bursts it for a
// point; a bubble that leaves the top of the screen goes back to the pool.
#pragma once

#include "engine/core/component.h"

namespace game {

class BubbleGame;

class Bubble : public engine::Component {
    CRADLE_COMPONENT(Bubble)
public:
    engine::Ref<BubbleGame> game;  // the round it belongs to
    float riseSpeed = 0;           // canvas units per second while rising (runtime)
    bool rising = false;           // launched and not yet popped or gone (runtime)

    // Shows the bubble centred at (x, y) of its parent's rectangle, rising at `speed`.
    void Launch(float x, float y, float speed);
    // The button's action: bursts a rising bubble and tells the round.
    void Pop();
    // Back to the pool without a point.
    void Sink();

    void Update() override;
};

}  // namespace game
