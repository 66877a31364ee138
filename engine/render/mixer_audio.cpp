/*
 * Plays each source through a looping mixer channel whose output is replaced by a PitchedVoice.
 * Open has to succeed before Play has an effect; Play then finds the clip, attaches a new voice to
 * a free channel and records the pairing both ways, in voices_ and owners_. The other calls reach
 * a channel through ChannelOf, which trusts a pairing only when both sides agree. held_ separates
 * pauses made by a suspension from pauses the game asked for.
 */
#include "engine/render/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/platform/log.h"
#include "engine/render/sdl_library.h"
#include "engine/ui/audio_clips.h"

namespace engine::render {

namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
// Mix_OpenAudio counts this in sample frames, not bytes: 1024 frames at 44100 Hz are about 23 ms a
// buffer.
constexpr int kChunkBytes = 1024;
constexpr int kMixChannels = 32;  // sounds at once; one scene uses far fewer
const char* const kExtensions[] = {".wav", ".ogg"};

// NaN and infinities become 0, because std::clamp would let a NaN through to the rounding in
// ApplyVolume.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// The channel's effect: the clip, read by the source's voice at its pitch, takes the
// place of what the channel itself would play (the chunk, looped, only keeps the
// channel running; its volume is applied after effects, so the source's stands).
void RenderVoice(int, void* stream, int bytes, void* voice) {
    // A frame is one 16-bit sample for each of two channels, so 4096 bytes make 1024 frames.
    const size_t frames = static_cast<size_t>(bytes) / sizeof(int16_t) / kOutputChannels;
    static_cast<PitchedVoice*>(voice)->Render(static_cast<int16_t*>(stream), frames);
}

}  // namespace

MixerAudio::MixerAudio(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {}

MixerAudio::~MixerAudio() {
    if (open_) {
        // Channels stop before their chunks are freed, since a playing channel still reads its
        // chunk. The voices and sdl_ are members and go after this body.
        Mix_HaltChannel(-1);
        for (auto& [name, chunk] : clips_)
            if (chunk) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudio::Open() {
    if (open_) return true;
    sdl_ = std::make_unique<SdlLibrary>();
    if (!sdl_->ok()) {
        LogWarning("Sound is off: " + sdl_->error());
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogWarning(std::string("Sound is off: no audio device (") + SDL_GetError() + ")");
        return false;
    }
    audioStarted_ = true;
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kChunkBytes) != 0) {
        LogWarning(std::string("Sound is off: the audio device cannot open (") + Mix_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioStarted_ = false;
        return false;
    }
    Uint16 format = 0;
    // RenderVoice and Play assume 16-bit stereo, so another format is refused. The frequency may
    // differ from the one asked for; the device's own is kept for clip lengths and positions.
    if (!Mix_QuerySpec(&frequency_, &format, &channels_) || format != AUDIO_S16SYS || channels_ != kOutputChannels) {
        LogWarning("Sound is off: the audio device opened in a sample format the mixer does not read");
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioStarted_ = false;
        return false;
    }
    Mix_Init(MIX_INIT_OGG);  // WAV needs no decoder; without Ogg support only .ogg clips stay silent
    Mix_AllocateChannels(kMixChannels);
    open_ = true;
    return true;
}

Mix_Chunk* MixerAudio::Clip(const std::string& name) {
    if (!open_) return nullptr;
    auto it = clips_.find(name);
    // A null entry is a hit too, so a clip that failed is neither looked up nor reported again.
    if (it != clips_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    // Asset names are plain names; anything that could leave the sounds folder is refused.
    const bool plain = !name.empty() && name.find("..") == std::string::npos && name.front() != '/';
    std::string tried;
    for (const char* ext : kExtensions) {
        if (!plain) break;
        const std::string path = assetsDir_ + "/sounds/" + name + ext;
        std::error_code ec;
        // The error code overload reports a failed check as false instead of throwing.
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        chunk = Mix_LoadWAV(path.c_str());
        if (chunk) break;
        // A .wav that fails to load still leaves the .ogg to be tried; this text is used only if
        // no file loads.
        tried = path + ": " + Mix_GetError();
    }
    if (chunk) {
        // At 44100 Hz this is 176400 bytes a second, so a chunk of 88200 bytes lasts half a
        // second.
        const double bytesPerSecond = double(frequency_) * channels_ * sizeof(int16_t);
        AudioClips::SetLength(name, static_cast<float>(chunk->alen / bytesPerSecond));
    } else if (!plain) {
        LogWarning("Sound clip \"" + name + "\" is not an asset name; it stays silent");
    } else if (!tried.empty()) {
        LogWarning("Sound clip \"" + name + "\" cannot be read (" + tried + "); it stays silent");
    } else {
        LogWarning("Sound clip \"" + name + "\" has no file under " + assetsDir_ + "/sounds; it stays silent");
    }
    clips_[name] = chunk;
    return chunk;
}

int MixerAudio::ChannelOf(uint64_t source) const {
    auto it = voices_.find(source);
    if (it == voices_.end() || it->second.channel < 0) return -1;
    auto owner = owners_.find(it->second.channel);
    return owner != owners_.end() && owner->second == source ? it->second.channel : -1;
}

void MixerAudio::ApplyVolume(int channel, float volume) const {
    // Source 0.5 and master 0.5 give 0.25 * 128 = 32.
    Mix_Volume(channel, static_cast<int>(std::lround(Clamp01(volume) * master_ * MIX_MAX_VOLUME)));
}

void MixerAudio::Play(uint64_t source, const std::string& clip, float volume, bool loop) {
    if (!open_) return;
    if (const int old = ChannelOf(source); old >= 0) {
        Mix_HaltChannel(old);
        owners_.erase(old);
        held_.erase(old);
    }
    Voice& voice = voices_[source];
    voice.volume = Clamp01(volume);
    // Cleared before the exits below, so a sound that cannot start leaves its source without a
    // channel while its volume and pitch are kept.
    voice.channel = -1;
    voice.stream.reset();  // its channel, if any, was halted above
    Mix_Chunk* chunk = Clip(clip);
    if (!chunk) return;
    // The voice decides when a clip that does not loop ends; the channel runs on,
    // silent, until the source stops it.
    const size_t frames = chunk->alen / sizeof(int16_t) / kOutputChannels;
    auto stream = std::make_unique<PitchedVoice>(reinterpret_cast<const int16_t*>(chunk->abuf), frames,
                                                 kOutputChannels, loop);
    stream->SetPitch(voice.pitch);
    // The effect goes on a free channel before the chunk starts there, so the very
    // first buffer is already the voice's.
    int channel = -1;
    // Mix_Playing also counts paused channels, so a paused source does not lose its channel.
    for (int c = 0; c < kMixChannels && channel < 0; ++c)
        if (!Mix_Playing(c)) channel = c;
    if (channel < 0) return;  // every channel busy: this sound is skipped
    if (Mix_RegisterEffect(channel, &RenderVoice, nullptr, stream.get()) == 0 ||
        Mix_PlayChannel(channel, chunk, -1) < 0) {
        Mix_UnregisterEffect(channel, &RenderVoice);
        LogWarning(std::string("Sound clip \"") + clip + "\" cannot play: " + Mix_GetError());
        return;
    }
    // Moving the pointer leaves the voice at the same address, the one the effect was given.
    voice.stream = std::move(stream);
    voice.channel = channel;
    owners_[channel] = source;
    ApplyVolume(channel, voice.volume);
    held_.erase(channel);
    if (suspended_) {
        // A sound started during a suspension is held at once and goes on with the others.
        Mix_Pause(channel);
        held_.insert(channel);
    }
}

void MixerAudio::Pause(uint64_t source) {
    if (const int c = ChannelOf(source); c >= 0) {
        Mix_Pause(c);
        held_.erase(c);  // paused by the game: it stays so when the app comes back
    }
}

void MixerAudio::Resume(uint64_t source) {
    const int c = ChannelOf(source);
    if (c < 0) return;
    if (suspended_)
        held_.insert(c);  // goes on when the app comes back
    else
        Mix_Resume(c);
}

void MixerAudio::Stop(uint64_t source) {
    if (const int c = ChannelOf(source); c >= 0) {
        Mix_HaltChannel(c);
        owners_.erase(c);
        held_.erase(c);
    }
    // The halt comes first because erasing the entry frees the stream the channel's effect reads.
    // The source's volume and pitch are forgotten with it.
    voices_.erase(source);
}

void MixerAudio::SetVolume(uint64_t source, float volume) {
    auto it = voices_.find(source);
    if (it == voices_.end()) return;
    it->second.volume = Clamp01(volume);
    if (const int c = ChannelOf(source); c >= 0) ApplyVolume(c, it->second.volume);
}

void MixerAudio::SetPitch(uint64_t source, float pitch) {
    auto it = voices_.find(source);
    if (it == voices_.end()) return;
    // A pitch that is not finite leaves the previous one in place.
    if (std::isfinite(pitch)) it->second.pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    if (it->second.stream) it->second.stream->SetPitch(it->second.pitch);
}

void MixerAudio::SetMasterVolume(float volume) {
    // Stored even while closed, so sounds played after Open take it.
    master_ = Clamp01(volume);
    if (!open_) return;
    for (const auto& [source, voice] : voices_)
        if (const int c = ChannelOf(source); c >= 0) ApplyVolume(c, voice.volume);
}

void MixerAudio::SetSuspended(bool suspended) {
    if (suspended == suspended_) return;
    suspended_ = suspended;
    if (!open_) return;
    if (suspended) {
        for (const auto& [channel, source] : owners_)
            if (Mix_Playing(channel) && !Mix_Paused(channel)) {
                Mix_Pause(channel);
                held_.insert(channel);
            }
    } else {
        for (const int channel : held_) Mix_Resume(channel);
        held_.clear();
    }
}

bool MixerAudio::Sounding(uint64_t source) const {
    const int c = ChannelOf(source);
    // The channel loops its chunk without end, so the voice has to say whether the clip is over. A
    // channel from ChannelOf implies a stream, as Play sets the two together.
    return c >= 0 && Mix_Playing(c) && !Mix_Paused(c) && !voices_.at(source).stream->finished();
}

double MixerAudio::Position(uint64_t source) const {
    if (ChannelOf(source) < 0 || frequency_ <= 0) return -1;
    return voices_.at(source).stream->position() / frequency_;
}

bool MixerAudio::Paused(uint64_t source) const {
    const int c = ChannelOf(source);
    return c >= 0 && Mix_Playing(c) && Mix_Paused(c);
}

float MixerAudio::ChannelVolume(uint64_t source) const {
    const int c = ChannelOf(source);
    // A volume of -1 asks for the current value without changing it. The result includes the
    // master volume, in steps of 1/128.
    return c >= 0 ? float(Mix_Volume(c, -1)) / MIX_MAX_VOLUME : 0.0f;
}

}  // namespace engine::render
