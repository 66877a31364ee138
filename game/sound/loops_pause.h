// LoopsPause: holds the looping sounds under its object (the music, the engine, a
// running tap) while the game is paused, that is while the time scale is 0, and
// lets each one it held play on from where it stopped when the game resumes.
// Loops that were already paused (the game's own ambient sounds) stay as they
// are, and one-shots such as the button click play out.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/ui/audio_source.h"

namespace game {

class LoopsPause : public engine::Component {
    CRADLE_COMPONENT(LoopsPause)
public:
    bool holding = false;  // the game is paused and the loops are held (runtime)

    void OnDisable() override;
    void Update() override;

private:
    void Hold(engine::GameObject& go);

    std::vector<engine::Ref<engine::AudioSource>> held_;
};

}  // namespace game
