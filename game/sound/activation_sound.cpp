/*
 * Plays the sound from OnEnable, so each activation repeats it; without a live source nothing
 * happens.
 */
#include "game/sound/activation_sound.h"

namespace game {

CRADLE_REGISTER(ActivationSound)

void ActivationSound::reflect(engine::Reflection<ActivationSound>& r) { r.field("sound", &ActivationSound::sound); }

void ActivationSound::OnEnable() {
    if (engine::AudioSource* s = sound.Live()) s->Play();
}

}  // namespace game
