#include "engine/render/pitched_voice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/ui/audio_backend.h"

namespace engine::render {

PitchedVoice::PitchedVoice(const int16_t* frames, size_t frameCount, int channels, bool loop)
    : data_(frames), frameCount_(frames ? frameCount : 0), channels_(std::max(channels, 1)), loop_(loop) {
    if (frameCount_ == 0) finished_.store(true, std::memory_order_relaxed);
}

void PitchedVoice::SetPitch(float pitch) {
    if (std::isnan(pitch)) return;
    pitch_.store(std::clamp(pitch, AudioBackend::kMinPitch, AudioBackend::kMaxPitch), std::memory_order_relaxed);
}

void PitchedVoice::Render(int16_t* out, size_t frames) {
    const size_t c = static_cast<size_t>(channels_);
    if (finished_.load(std::memory_order_relaxed)) {
        std::memset(out, 0, frames * c * sizeof(int16_t));
        return;
    }
    const double step = pitch_.load(std::memory_order_relaxed);
    const double length = static_cast<double>(frameCount_);
    double pos = position_.load(std::memory_order_relaxed);
    size_t i = 0;
    for (; i < frames; ++i) {
        if (pos >= length) break;  // only without a loop: a loop wraps as it steps
        const size_t a = static_cast<size_t>(pos);
        // The frame after the last one is the first again when looping: the join is one
        // more step between neighbours. Without a loop the clip fades to its last frame.
        const size_t b = a + 1 < frameCount_ ? a + 1 : (loop_ ? 0 : a);
        const double w = pos - static_cast<double>(a);
        for (size_t k = 0; k < c; ++k) {
            const double s = data_[a * c + k] * (1 - w) + data_[b * c + k] * w;
            out[i * c + k] = static_cast<int16_t>(std::lround(s));
        }
        pos += step;
        if (loop_ && pos >= length) pos = std::fmod(pos, length);
    }
    if (i < frames) {
        std::memset(out + i * c, 0, (frames - i) * c * sizeof(int16_t));
        finished_.store(true, std::memory_order_relaxed);
        pos = length;
    }
    position_.store(pos, std::memory_order_relaxed);
}

}  // namespace engine::render
