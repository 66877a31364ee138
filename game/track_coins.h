// TracKCoins: one coin of a driving or walking track. The player's character
// (tag "Player") collects it by touching it; the count lives in the gameplay
// controller (Parkcoins of totalcoins, shown in its CoinsCounterText). One more
// pickup once the count is full completes the track with a message on the
// instruction panel; the level's tasks decide what follows.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/audio_source.h"

namespace game {

class TracKCoins : public engine::Component {
    CRADLE_COMPONENT(TracKCoins)
public:
    engine::Ref<engine::GameObject> PaticleObject;  // pickup effect, moved here and restarted at each pickup
    engine::Ref<engine::AudioSource> CoinsSound;    // pickup sound

    static constexpr const char* kTrackCompleted = "Great You Have Completed the Track";

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void PlayEffect();
};

}  // namespace game
