// AudioBackend: where sound sources send their sound. The desktop build puts a
// mixer behind it; the default backend is silent. Sources keep their own state
// (playing, paused, times started) whatever the backend does, so headless runs
// and tests see the same sound state as a desktop run.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

class AudioBackend {
public:
    // The range of pitches a backend plays; sources keep theirs within it.
    static constexpr float kMinPitch = 0.1f;
    static constexpr float kMaxPitch = 4.0f;

    virtual ~AudioBackend() = default;

    // `source` identifies one sound source; `volume` is its own, 0..1, before the master volume.
    virtual void Play(uint64_t source, const std::string& clip, float volume, bool loop) = 0;
    virtual void Pause(uint64_t source) = 0;
    virtual void Resume(uint64_t source) = 0;
    virtual void Stop(uint64_t source) = 0;
    virtual void SetVolume(uint64_t source, float volume) = 0;
    virtual void SetMasterVolume(float volume) = 0;
    // The rate the source's clip plays at (1 = as recorded); a backend without it plays every clip at 1.
    virtual void SetPitch(uint64_t /*source*/, float /*pitch*/) {}

    // The backend in use; the silent one unless another was installed.
    static AudioBackend& Current();
    // Installs `backend` (not owned; null restores the silent one).
    static void Install(AudioBackend* backend);
};

}  // namespace engine
