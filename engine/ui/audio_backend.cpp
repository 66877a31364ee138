/*
 * Holds the process-wide pointer to the sound backend in use. It starts at one that ignores every
 * call and is never null, so callers of Current() need no check.
 */
#include "engine/ui/audio_backend.h"

namespace engine {

namespace {

class SilentBackend final : public AudioBackend {
public:
    void Play(uint64_t, const std::string&, float, bool) override {}
    void Pause(uint64_t) override {}
    void Resume(uint64_t) override {}
    void Stop(uint64_t) override {}
    void SetVolume(uint64_t, float) override {}
    void SetMasterVolume(float) override {}
};

SilentBackend silent;
AudioBackend* installed = &silent;

}  // namespace

AudioBackend& AudioBackend::Current() { return *installed; }

void AudioBackend::Install(AudioBackend* backend) { installed = backend ? backend : &silent; }

}  // namespace engine
