// PitchedVoice: one clip played into the mixer's buffers at a pitch (1 = as
// recorded, 2 = an octave up and twice as fast, 0.5 = an octave down), reading
// between the clip's frames by linear interpolation. A looping voice reads across
// its end straight into its start, so the join adds no gap and no click; one that
// does not loop falls silent at its end and says it has finished.
//
// The mixer's audio thread renders while the game thread sets the pitch and reads
// the position, so both cross threads as atomics.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace engine::render {

class PitchedVoice {
public:
    // `frames`: `frameCount` frames of `channels` interleaved 16-bit samples, not owned.
    PitchedVoice(const int16_t* frames, size_t frameCount, int channels, bool loop);

    // Kept within the backends' range of pitches (AudioBackend); NaN leaves the pitch as it was.
    void SetPitch(float pitch);
    float pitch() const { return pitch_.load(std::memory_order_relaxed); }

    // Writes `frames` frames (interleaved, the clip's channel count) of what the
    // clip sounds like from the current position on, and moves the position on.
    void Render(int16_t* out, size_t frames);

    // Frames of the clip played so far (within one pass of the clip when it loops).
    double position() const { return position_.load(std::memory_order_relaxed); }
    bool finished() const { return finished_.load(std::memory_order_relaxed); }

private:
    const int16_t* data_;
    size_t frameCount_;
    int channels_;
    bool loop_;
    std::atomic<float> pitch_{1.0f};
    std::atomic<double> position_{0.0};
    std::atomic<bool> finished_{false};
};

}  // namespace engine::render
