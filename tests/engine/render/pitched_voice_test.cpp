// A clip read at a pitch: the rate it moves through the clip, what it sounds
// like at one, two and half speed, a loop that joins without a gap, and a clip
// that ends in silence.
#include "engine/render/pitched_voice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/ui/audio_backend.h"

namespace {

using engine::render::PitchedVoice;

// A mono ramp: frame i holds 10 * i, so what a voice reads shows where it read.
std::vector<int16_t> Ramp(int frames) {
    std::vector<int16_t> v(frames);
    for (int i = 0; i < frames; ++i) v[i] = static_cast<int16_t>(10 * i);
    return v;
}

TEST(PitchedVoice, ThePitchIsTheRateThroughTheClip) {
    const std::vector<int16_t> clip = Ramp(1000);
    const struct {
        float pitch;
        std::vector<int16_t> first;  // the first four frames heard
    } cases[] = {{1, {0, 10, 20, 30}}, {2, {0, 20, 40, 60}}, {0.5f, {0, 5, 10, 15}}, {1.5f, {0, 15, 30, 45}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        PitchedVoice voice(clip.data(), clip.size(), 1, false);
        voice.SetPitch(c.pitch);
        std::vector<int16_t> out(100);
        voice.Render(out.data(), out.size());
        EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 4), c.first);
        EXPECT_DOUBLE_EQ(voice.position(), 100 * c.pitch);
        voice.Render(out.data(), out.size());
        EXPECT_DOUBLE_EQ(voice.position(), 200 * c.pitch) << "buffer after buffer, the rate holds";
    }
}

TEST(PitchedVoice, APitchOutsideTheRangeIsHeldWithinIt) {
    const std::vector<int16_t> clip = Ramp(10);
    PitchedVoice voice(clip.data(), clip.size(), 1, true);
    voice.SetPitch(100);
    EXPECT_FLOAT_EQ(voice.pitch(), engine::AudioBackend::kMaxPitch);
    voice.SetPitch(-1);
    EXPECT_FLOAT_EQ(voice.pitch(), engine::AudioBackend::kMinPitch);
    voice.SetPitch(NAN);
    EXPECT_FLOAT_EQ(voice.pitch(), engine::AudioBackend::kMinPitch) << "NaN leaves it as it was";
}

TEST(PitchedVoice, StereoFramesKeepTheirChannels) {
    const std::vector<int16_t> clip = {100, -100, 200, -200, 300, -300, 400, -400};
    PitchedVoice voice(clip.data(), 4, 2, false);
    voice.SetPitch(0.5f);
    std::vector<int16_t> out(8);
    voice.Render(out.data(), 4);
    EXPECT_EQ(out, (std::vector<int16_t>{100, -100, 150, -150, 200, -200, 250, -250}));
}

TEST(PitchedVoice, ALoopJoinsItsEndToItsStartWithoutAGap) {
    // Whole cycles of a sine: the frame after the last is the first again.
    constexpr int kFrames = 441, kCycles = 7;
    std::vector<int16_t> clip(kFrames);
    for (int i = 0; i < kFrames; ++i)
        clip[i] = static_cast<int16_t>(std::lround(20000 * std::sin(2 * M_PI * kCycles * i / kFrames)));
    int inside = 0;  // the largest step between neighbours within the clip
    for (int i = 1; i < kFrames; ++i) inside = std::max(inside, std::abs(clip[i] - clip[i - 1]));
    for (const float pitch : {1.0f, 1.37f, 0.61f}) {
        SCOPED_TRACE(pitch);
        PitchedVoice voice(clip.data(), clip.size(), 1, true);
        voice.SetPitch(pitch);
        std::vector<int16_t> out(static_cast<size_t>(5 * kFrames / pitch));  // about five passes
        for (size_t at = 0; at < out.size(); at += 64) voice.Render(out.data() + at, std::min<size_t>(64, out.size() - at));
        int worst = 0, silentRun = 0, longestSilence = 0;
        for (size_t i = 1; i < out.size(); ++i) {
            worst = std::max(worst, std::abs(out[i] - out[i - 1]));
            silentRun = out[i] == 0 ? silentRun + 1 : 0;
            longestSilence = std::max(longestSilence, silentRun);
        }
        EXPECT_LE(worst, inside * std::max(1.0f, pitch) + 2) << "no step at the join larger than the clip's own";
        EXPECT_LE(longestSilence, 1) << "no gap at the join";
        EXPECT_FALSE(voice.finished());
        EXPECT_LT(voice.position(), kFrames) << "the place stays within one pass";
    }
}

TEST(PitchedVoice, AClipThatDoesNotLoopEndsInSilence) {
    const std::vector<int16_t> clip = Ramp(10);
    PitchedVoice voice(clip.data(), clip.size(), 1, false);
    voice.SetPitch(2);
    std::vector<int16_t> out(8, 7);
    voice.Render(out.data(), out.size());
    EXPECT_EQ(out, (std::vector<int16_t>{0, 20, 40, 60, 80, 0, 0, 0}));
    EXPECT_TRUE(voice.finished());
    std::fill(out.begin(), out.end(), 7);
    voice.Render(out.data(), out.size());
    EXPECT_EQ(out, std::vector<int16_t>(8, 0)) << "and stays silent";
}

TEST(PitchedVoice, AnEmptyClipIsSilentAndFinished) {
    PitchedVoice voice(nullptr, 100, 1, true);
    std::vector<int16_t> out(4, 7);
    voice.Render(out.data(), out.size());
    EXPECT_EQ(out, std::vector<int16_t>(4, 0));
    EXPECT_TRUE(voice.finished());
}

}  // namespace
