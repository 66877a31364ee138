/*
 * Turns play, pause and stop calls into state flags plus a clock reading, and forwards each change
 * to the current backend under the component's instance id. The position in the clip is derived,
 * not counted per frame: seconds banked in offset_, plus the real time since resumedAt_ while
 * playing. Update compares that sum with the clip's length to end a clip that does not loop, and
 * passes on volume changes made by writing the fields directly.
 */
#include "engine/ui/audio_source.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/ui/audio_backend.h"
#include "engine/ui/audio_clips.h"

namespace engine {

CRADLE_REGISTER(AudioSource)

namespace {
constexpr double kTimeEpsilon = 1e-6;  // as the engine's timers: a remainder below this has run out
}  // namespace

void AudioSource::reflect(Reflection<AudioSource>& r) {
    r.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("isPlaying", &AudioSource::isPlaying)
        .field("isPaused", &AudioSource::isPaused)
        .field("plays", &AudioSource::plays)
        .op("Play", &AudioSource::Play)
        .op("Pause", &AudioSource::Pause)
        .op("UnPause", &AudioSource::UnPause)
        .op("Stop", &AudioSource::Stop)
        .op("SetEnabled", &Component::SetEnabled);
}

// Without a current engine the clock stands at 0, so positions do not advance.
double AudioSource::Now() { return Engine::HasCurrent() ? Engine::Current().time().unscaledTime : 0.0; }

float AudioSource::EffectiveVolume() const {
    // Written as a negation so that NaN also gives 0; a NaN volume would differ from sentVolume_
    // in every Update and be sent each frame.
    if (mute || !(volume > 0)) return 0;
    return volume < 1 ? volume : 1;
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        LogWarning("AudioSource on " + gameObject().Path() + " cannot play: it is disabled or its object is inactive");
        return;
    }
    if (clip.name.empty()) {
        LogWarning("AudioSource on " + gameObject().Path() + " has no clip to play");
        return;
    }
    isPlaying = true;
    isPaused = false;
    ++plays;
    offset_ = 0;
    resumedAt_ = Now();
    sentVolume_ = EffectiveVolume();
    AudioBackend::Current().Play(InstanceId(), clip.name, sentVolume_, loop);
}

void AudioSource::Pause() {
    if (!isPlaying) return;
    // Banks the stretch just played: started at 10 s and paused at 12.5 s adds 2.5, and UnPause
    // then counts on from there with a new resumedAt_.
    offset_ += Now() - resumedAt_;
    isPlaying = false;
    isPaused = true;
    AudioBackend::Current().Pause(InstanceId());
}

void AudioSource::UnPause() {
    if (!isPaused) return;
    isPaused = false;
    isPlaying = true;
    resumedAt_ = Now();
    AudioBackend::Current().Resume(InstanceId());
}

void AudioSource::Stop() {
    // A source already stopped sends nothing, so OnDisable may follow a clip that ended by itself.
    if (!isPlaying && !isPaused) return;
    isPlaying = false;
    isPaused = false;
    offset_ = 0;
    AudioBackend::Current().Stop(InstanceId());
}

double AudioSource::time() const {
    double t = offset_ + (isPlaying ? Now() - resumedAt_ : 0.0);
    const double length = AudioClips::Length(clip.name);
    // 5 s into a looping 2 s clip reads as 1. A zero length is left out because fmod by zero gives
    // NaN.
    if (loop && length > 0) t = std::fmod(t, length);
    return t;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
    if (!isPlaying) return;
    // The sum is the unwrapped position. With the tolerance, a 1 s clip at 0.9999995 s ends now
    // rather than one frame later.
    if (!loop && offset_ + (Now() - resumedAt_) + kTimeEpsilon >= AudioClips::Length(clip.name)) {
        Stop();
        return;
    }
    const float v = EffectiveVolume();
    if (v != sentVolume_) {
        sentVolume_ = v;
        AudioBackend::Current().SetVolume(InstanceId(), v);
    }
}

void AudioSource::Describe(json& v) const {
    v["clip"] = Codec<SoundClip>::Write(clip);
    v["playing"] = isPlaying;
    v["paused"] = isPaused;
    v["plays"] = plays;
}

}  // namespace engine
