// Footsteps: the sound of a walker's steps. Every `stride` metres she covers on
// the ground, one step plays on `source`, picked from the clips of the floor
// under her feet (FloorSurface); standing still, or moving slower than
// `minSpeed`, she makes no sound. Her motion is read from her object's
// position, so whatever moves her (walking, a spawn point, a cut scene) counts
// alike; a jump of more than `maxStep` metres in one frame is a placement, not a
// step. Steps run on scaled time: a paused game makes none.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/audio_source.h"

namespace game {

class Footsteps : public engine::Component {
    CRADLE_COMPONENT(Footsteps)
public:
    engine::Ref<engine::AudioSource> source;  // where the steps sound
    std::vector<engine::SoundClip> wood, tile, grass, road;  // steps on each floor
    float stride = 0.75f;   // metres a step
    float minSpeed = 0.5f;  // metres a second below which she is standing
    float maxStep = 3.0f;   // metres in one frame above which she was placed, not walking
    int steps = 0;            // steps sounded (runtime)
    std::string lastSurface;  // the floor of the last step (runtime)

    void OnEnable() override;
    void Update() override;

private:
    const std::vector<engine::SoundClip>& ClipsFor(const std::string& surface) const;
    void Step();

    engine::Vec3 last_{};
    float walked_ = 0;  // metres since the last step
};

}  // namespace game
