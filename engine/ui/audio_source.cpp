/*
 * Turns play, pause and fade requests into backend calls while keeping its own account of how far
 * the clip has run. The position is `offset_` plus the real time since `resumedAt_` times
 * `sentPitch_`, so pausing or changing the pitch first banks the elapsed part in `offset_`. Update
 * ends finished clips, moves the fades, then sends the backend a pitch or volume only when it
 * differs from the last one sent.
 */
#include "engine/ui/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/ui/audio_backend.h"
#include "engine/ui/audio_clips.h"
#include "engine/ui/audio_listener.h"

namespace engine {

CRADLE_REGISTER(AudioSource)

namespace {
constexpr double kTimeEpsilon = 1e-6;  // as the engine's timers: a remainder below this has run out

// The picks from clip lists draw from a generator of their own, so that how many
// steps were heard never changes the game's own draws (traffic, prizes).
Random& Picks() {
    static Random picks(1);
    return picks;
}
}  // namespace

void AudioSource::reflect(Reflection<AudioSource>& r) {
    r.field("clip", &AudioSource::clip)
        .field("clips", &AudioSource::clips)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("music", &AudioSource::music)
        .field("fadeTime", &AudioSource::fadeTime)
        .field("isPlaying", &AudioSource::isPlaying)
        .field("isPaused", &AudioSource::isPaused)
        .field("plays", &AudioSource::plays)
        .op("Play", &AudioSource::Play)
        .op("Pause", &AudioSource::Pause)
        .op("UnPause", &AudioSource::UnPause)
        .op("Stop", &AudioSource::Stop)
        .op("FadeIn", &AudioSource::FadeIn)
        .op("FadeOut", &AudioSource::FadeOut)
        .op("SetEnabled", &Component::SetEnabled);
}

double AudioSource::Now() { return Engine::HasCurrent() ? Engine::Current().time().unscaledTime : 0.0; }

float AudioSource::EffectiveVolume() const {
    // Written as a negation so that a NaN volume is silent too.
    if (mute || !(volume > 0)) return 0;
    if (!(music ? AudioListener::musicOn() : AudioListener::soundOn())) return 0;
    return (volume < 1 ? volume : 1) * fadeLevel_;
}

float AudioSource::EffectivePitch() const {
    return std::isfinite(pitch) ? std::clamp(pitch, AudioBackend::kMinPitch, AudioBackend::kMaxPitch) : 1.0f;
}

void AudioSource::PickClip() {
    const int n = static_cast<int>(clips.size());
    if (n == 0) return;
    int pick = 0;
    if (n > 1) {
        // False before the first pick, and when `clips` has since shrunk past the last index; the
        // draw then covers the whole list.
        const bool canSkip = lastPick_ >= 0 && lastPick_ < n;
        pick = Picks().Range(0, canSkip ? n - 1 : n);
        // With 4 clips and a last pick of 1, the draw is 0..2; 1 and 2 move up to 2 and 3, so 1
        // cannot come up.
        if (canSkip && pick >= lastPick_) ++pick;  // any but the last one
    }
    lastPick_ = pick;
    clip = clips[pick];
}

void AudioSource::Play() { Start(1); }

void AudioSource::Start(float fadeLevel) {
    if (!isActiveAndEnabled()) {
        LogWarning("AudioSource on " + gameObject().Path() + " cannot play: it is disabled or its object is inactive");
        return;
    }
    // Comes before the name check because it may replace `clip`.
    PickClip();
    if (clip.name.empty()) {
        LogWarning("AudioSource on " + gameObject().Path() + " has no clip to play");
        return;
    }
    isPlaying = true;
    isPaused = false;
    ++plays;
    offset_ = 0;
    resumedAt_ = lastUpdate_ = Now();
    fadeLevel_ = fadeLevel;
    fadeStep_ = 0;
    // Read after `fadeLevel_` is set, which it multiplies by: a start from FadeIn reaches the
    // backend at volume 0.
    sentVolume_ = EffectiveVolume();
    sentPitch_ = EffectivePitch();
    AudioBackend::Current().Play(InstanceId(), clip.name, sentVolume_, loop);
    AudioBackend::Current().SetPitch(InstanceId(), sentPitch_);
}

void AudioSource::Pause() {
    if (!isPlaying) return;
    // Two real seconds at pitch 1.5 add 3 seconds of clip.
    offset_ += (Now() - resumedAt_) * sentPitch_;
    isPlaying = false;
    isPaused = true;
    AudioBackend::Current().Pause(InstanceId());
}

void AudioSource::UnPause() {
    if (!isPaused) return;
    isPaused = false;
    isPlaying = true;
    // Moving both clocks keeps the paused time out of the position and out of a fade, which goes
    // on from where it stood.
    resumedAt_ = lastUpdate_ = Now();
    AudioBackend::Current().Resume(InstanceId());
}

void AudioSource::Stop() {
    fadeStep_ = 0;
    if (!isPlaying && !isPaused) return;
    isPlaying = false;
    isPaused = false;
    offset_ = 0;
    AudioBackend::Current().Stop(InstanceId());
}

void AudioSource::FadeIn() {
    if (!isPlaying) {
        Start(0);
        // Start can refuse, for a disabled source or an empty clip name; no fade is set up then.
        if (!isPlaying) return;
    }
    if (fadeTime > 0) {
        // `fadeLevel_` stays as it is, so a fade-out caught at 0.4 climbs from 0.4.
        fadeStep_ = 1 / fadeTime;
    } else {
        fadeLevel_ = 1;
        fadeStep_ = 0;
    }
}

void AudioSource::FadeOut() {
    if (!isPlaying) return;
    if (!(fadeTime > 0)) {
        Stop();
        return;
    }
    fadeStep_ = -1 / fadeTime;
}

double AudioSource::time() const {
    double t = offset_ + (isPlaying ? (Now() - resumedAt_) * sentPitch_ : 0.0);
    const double length = AudioClips::Length(clip.name);
    // A loop 7.5 seconds into a 3 second clip reads 1.5.
    if (loop && length > 0) t = std::fmod(t, length);
    return t;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
    if (!isPlaying) return;
    const double now = Now();
    // A 3 second clip at pitch 2 ends after 1.5 real seconds.
    if (!loop && offset_ + (now - resumedAt_) * sentPitch_ + kTimeEpsilon >= AudioClips::Length(clip.name)) {
        Stop();
        return;
    }
    if (fadeStep_ != 0) {
        fadeLevel_ = std::clamp(fadeLevel_ + fadeStep_ * static_cast<float>(now - lastUpdate_), 0.0f, 1.0f);
        if (fadeLevel_ >= 1) fadeStep_ = 0;
        // The sign test spares a fade-in still at 0 because no time has passed since its start.
        if (fadeLevel_ <= 0 && fadeStep_ < 0) {
            Stop();
            return;
        }
    }
    // Moved on frames without a fade too, so that a later fade does not jump by the time played
    // before it.
    lastUpdate_ = now;
    if (const float p = EffectivePitch(); p != sentPitch_) {
        // The stretch so far is banked at the old pitch before the new one applies; otherwise the
        // position would jump.
        offset_ += (now - resumedAt_) * sentPitch_;
        resumedAt_ = now;
        sentPitch_ = p;
        AudioBackend::Current().SetPitch(InstanceId(), p);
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
