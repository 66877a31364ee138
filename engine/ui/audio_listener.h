// AudioListener: the ear of the scene, usually on the main camera. Its master
// volume scales every sound source; it belongs to the app, not to a listener
// object, so it holds across scenes (the menu and the settings panel set it).
#pragma once

#include "engine/core/component.h"

namespace engine {

class AudioListener : public Component {
    CRADLE_COMPONENT(AudioListener)
public:
    static float volume() { return volume_; }
    // Sets the master volume, kept within 0..1 (NaN: 0).
    static void SetVolume(float v);

private:
    static inline float volume_ = 1;
};

}  // namespace engine
