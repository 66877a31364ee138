// WebAudio: the browser build's sound, an AudioBackend over the page's Web Audio
// context. Clips are the packed files sounds/NAME.wav (or .ogg), decoded by the
// browser on first use; each source plays through a gain of its own into the
// master gain. Browsers start sound only after the player's first touch, click or
// key (Unlock); until then plays are remembered and the looping ones start then.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/audio_backend.h"

namespace cradle::web {

class WebAudio final : public engine::AudioBackend {
public:
    explicit WebAudio(std::string assetsDir);

    void Play(uint64_t source, const std::string& clip, float volume, bool loop) override;
    void Pause(uint64_t source) override;
    void Resume(uint64_t source) override;
    void Stop(uint64_t source) override;
    void SetVolume(uint64_t source, float volume) override;
    void SetMasterVolume(float volume) override;

    // The player's first gesture: the context may sound from now on.
    void Unlock();
    // A hidden page is silent, as a phone keeps an app in the background.
    void SetSuspended(bool suspended);

private:
    std::string assetsDir_;
};

}  // namespace cradle::web
