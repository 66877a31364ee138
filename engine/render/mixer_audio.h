// MixerAudio: the desktop's sound, an AudioBackend over SDL2_mixer. Clips are
// files under the assets folder, `sounds/NAME.wav` (or `.ogg`), loaded on first
// use and kept; each sound source plays on a mixer channel of its own, at its
// volume times the master volume and at its pitch (a PitchedVoice on the channel
// reads the clip at that rate; loops join without a gap). When the audio device
// cannot open, it says so in one log line and stays silent; the sources keep
// their state either way.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/render/pitched_voice.h"
#include "engine/ui/audio_backend.h"

struct Mix_Chunk;

namespace engine::render {

class SdlLibrary;

class MixerAudio final : public AudioBackend {
public:
    explicit MixerAudio(std::string assetsDir);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // Opens the audio device; false (one log line, silence from then on) when it cannot.
    bool Open();
    bool open() const { return open_; }

    void Play(uint64_t source, const std::string& clip, float volume, bool loop) override;
    void Pause(uint64_t source) override;
    void Resume(uint64_t source) override;
    void Stop(uint64_t source) override;
    void SetVolume(uint64_t source, float volume) override;
    void SetMasterVolume(float volume) override;
    void SetPitch(uint64_t source, float pitch) override;

    // The app going to the background and coming back: every sound that is playing
    // holds while suspended, and only those go on again; the sources' own pauses
    // and plays meanwhile are kept.
    void SetSuspended(bool suspended);
    bool suspended() const { return suspended_; }

    // What the mixer is doing for a source: sounding (playing and not paused),
    // paused, and the channel volume it was given (0..1). For checks and tools.
    bool Sounding(uint64_t source) const;
    bool Paused(uint64_t source) const;
    float ChannelVolume(uint64_t source) const;
    // Seconds into the clip the source has played (within one pass when it loops), -1 when it has no sound.
    double Position(uint64_t source) const;
    // The clip loaded under `name`, loading it now if needed; null when it has no file.
    Mix_Chunk* Clip(const std::string& name);

private:
    struct Voice {
        int channel = -1;
        float volume = 1;
        float pitch = 1;
        std::unique_ptr<PitchedVoice> stream;  // read by the channel's effect; freed only once the channel is halted
    };

    // The source's channel when that channel still plays its sound, else -1.
    int ChannelOf(uint64_t source) const;
    void ApplyVolume(int channel, float volume) const;

    std::string assetsDir_;
    std::unique_ptr<SdlLibrary> sdl_;
    bool audioStarted_ = false;
    bool open_ = false;
    int frequency_ = 0;  // of the device, frames a second
    int channels_ = 0;   // of the device
    float master_ = 1;
    std::map<std::string, Mix_Chunk*> clips_;  // null: no such file (said once)
    std::map<uint64_t, Voice> voices_;
    std::map<int, uint64_t> owners_;  // channel -> the source that last started on it
    bool suspended_ = false;
    std::set<int> held_;              // channels the suspension paused
};

}  // namespace engine::render
