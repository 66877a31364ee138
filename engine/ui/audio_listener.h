// AudioListener: the ear of the scene, usually on the main camera. Its master
// volume scales every sound source, and two switches silence the sound effects
// or the music (the sources marked `music`, the background loops); they belong
// to the app, not to a listener object, so they hold across scenes (the menu and
// the settings panel set them).
#pragma once

#include "engine/core/component.h"

namespace engine {

class AudioListener : public Component {
    CRADLE_COMPONENT(AudioListener)
public:
    static float volume() { return volume_; }
    // Sets the master volume, kept within 0..1 (NaN: 0).
    static void SetVolume(float v);
    static bool soundOn() { return soundOn_; }
    static bool musicOn() { return musicOn_; }
    // Sources pick a change of switch up in their next frame.
    static void SetSoundOn(bool on) { soundOn_ = on; }
    static void SetMusicOn(bool on) { musicOn_ = on; }

private:
    static inline float volume_ = 1;
    static inline bool soundOn_ = true;
    static inline bool musicOn_ = true;
};

}  // namespace engine
