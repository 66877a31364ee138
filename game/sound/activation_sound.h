// ActivationSound: plays `sound` each time its object becomes active, as the
// completion jingle when the level-complete panel shows.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/audio_source.h"

namespace game {

class ActivationSound : public engine::Component {
    CRADLE_COMPONENT(ActivationSound)
public:
    engine::Ref<engine::AudioSource> sound;

    void OnEnable() override;
};

}  // namespace game
