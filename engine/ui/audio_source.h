// AudioSource: plays a sound clip on its object. It keeps the state the game and
// the driver read (playing, paused, times started) and hands the sound itself to
// the AudioBackend, at its own volume and pitch, under the master volume and the
// sound or music switch of AudioListener (`music` marks a background loop).
//
// Playback runs on real time, as sound does on a phone: a clip that does not loop
// stops once its length (AudioClips) has passed at its pitch, time-scale pauses
// included. Play restarts from the beginning, also while paused, and counts as a
// start; with `clips` set, each start picks one of them at random (never the same
// twice in a row), for sounds such as footsteps. FadeIn and FadeOut move the
// sound's level from silence to `volume` and back over `fadeTime` real seconds,
// so two loops can crossfade. A source plays only while enabled on an active
// object; deactivating it stops the sound, and with `playOnAwake` every
// activation starts it again.
#pragma once

#include <vector>

#include "engine/core/component.h"

namespace engine {

class AudioSource : public Component {
    CRADLE_COMPONENT(AudioSource)
public:
    SoundClip clip;
    std::vector<SoundClip> clips;  // when set, each start plays one of them (and sets `clip` to it)
    float volume = 1;  // 0..1 at use
    float pitch = 1;   // playback rate, within the backend's range at use; 2 = an octave up
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;
    bool music = false;    // under the music switch rather than the sound switch
    float fadeTime = 1;    // seconds of FadeIn and FadeOut
    bool isPlaying = false;  // runtime
    bool isPaused = false;   // runtime
    int plays = 0;           // times started (runtime)

    void Play();
    void Pause();
    void UnPause();
    void Stop();
    // Starts the sound from silence (or turns a fade-out round) and brings it up to `volume`.
    void FadeIn();
    // Brings the sound down to silence, then stops it.
    void FadeOut();
    // Seconds into the clip.
    double time() const;
    // The share of `volume` the fades leave, 0..1.
    float fadeLevel() const { return fadeLevel_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Describe(json& v) const override;

private:
    float EffectiveVolume() const;
    float EffectivePitch() const;
    void PickClip();
    // Starts the clip from its beginning at `fadeLevel` of its volume.
    void Start(float fadeLevel);
    static double Now();

    double offset_ = 0;     // seconds of the clip played before the last start, resume or change of pitch
    double resumedAt_ = 0;  // real time of the last start, resume or change of pitch
    double lastUpdate_ = 0; // real time the fades last moved
    float sentVolume_ = -1; // the volume the backend last heard
    float sentPitch_ = 1;   // the pitch the backend last heard
    float fadeLevel_ = 1;
    float fadeStep_ = 0;    // change of fadeLevel_ a real second: > 0 fading in, < 0 fading out
    int lastPick_ = -1;     // index into `clips` of the last start
};

}  // namespace engine
