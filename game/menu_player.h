// MenuPlayer: a character of the main menu that reacts to a tap. Every tap fires
// its "Cry" animation; a tap while it is at rest also swaps its sound for the
// click sound, and 2 s (game time) later it returns to its normal sound.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/animator.h"
#include "engine/ui/audio_source.h"

namespace game {

class MenuPlayer : public engine::Component {
    CRADLE_COMPONENT(MenuPlayer)
public:
    engine::SoundClip normalSound, clickSound;
    bool isSound = true;  // at rest: the next tap changes the sound

    static constexpr float kClickSeconds = 2;  // scaled

    void Start() override;
    void OnTap() override;

private:
    engine::Routine BackToNormal();
    // Stops the sound source, gives it `clip` and plays it.
    void PlayClip(const engine::SoundClip& clip);

    engine::Animator* animator_ = nullptr;
    engine::AudioSource* sound_ = nullptr;
};

}  // namespace game
