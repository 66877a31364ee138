// AudioSource: plays a sound clip on its object. It keeps the state the game and
// the driver read (playing, paused, times started) and hands the sound itself to
// the AudioBackend, at its own volume under the master volume of AudioListener.
//
// Playback runs on real time, as sound does on a phone: a clip that does not loop
// stops once its length (AudioClips) has passed, time-scale pauses included. Play
// restarts from the beginning, also while paused, and counts as a start. A source
// plays only while enabled on an active object; deactivating it stops the sound,
// and with `playOnAwake` every activation starts it again.
#pragma once

#include "engine/core/component.h"

namespace engine {

class AudioSource : public Component {
    CRADLE_COMPONENT(AudioSource)
public:
    SoundClip clip;
    float volume = 1;  // 0..1 at use
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;
    bool isPlaying = false;  // runtime
    bool isPaused = false;   // runtime
    int plays = 0;           // times started (runtime)

    void Play();
    void Pause();
    void UnPause();
    void Stop();
    // Seconds into the clip.
    double time() const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Describe(json& v) const override;

private:
    float EffectiveVolume() const;
    static double Now();

    double offset_ = 0;     // seconds played before the last start or resume
    double resumedAt_ = 0;  // real time of the last start or resume
    float sentVolume_ = -1; // the volume the backend last heard
};

}  // namespace engine
