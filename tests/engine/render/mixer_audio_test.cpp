// The SDL2_mixer sound backend over SDL's dummy audio driver (a real mixer with
// no sound card, which still pulls buffers at the device's rate): clips by asset
// name from the game's sounds folder, a channel per source, pause and resume,
// volumes under the master volume, pitch, loops without a gap, and silence,
// never a fault, for a missing or broken clip or a device that cannot open.
#include "engine/render/mixer_audio.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/platform.h"

#include "engine/render/frame_renderer.h"
#include "engine/ui/audio_clips.h"
#include "tests/engine/platform/temp_dir.h"

namespace {

using engine::render::MixerAudio;

class MixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::AudioClips::Clear();
        ASSERT_TRUE(mixer.Open()) << "the dummy audio driver should always open";
    }

    MixerAudio mixer{engine::render::GameAssetsDir()};
};

TEST_F(MixerAudioTest, APlayedClipSoundsOnTheSourcesChannelUntilStopped) {
    mixer.Play(1, "click", 1.0f, true);
    EXPECT_TRUE(mixer.Sounding(1));
    EXPECT_FALSE(mixer.Sounding(2));
    mixer.Stop(1);
    EXPECT_FALSE(mixer.Sounding(1));
}

TEST_F(MixerAudioTest, SourcesPlayAtOnceAndStopAlone) {
    mixer.Play(1, "background_music", 1.0f, true);
    mixer.Play(2, "baby_laugh", 1.0f, true);
    ASSERT_TRUE(mixer.Sounding(1));
    ASSERT_TRUE(mixer.Sounding(2));
    mixer.Stop(2);
    EXPECT_TRUE(mixer.Sounding(1));
    EXPECT_FALSE(mixer.Sounding(2));
}

TEST_F(MixerAudioTest, PauseHoldsTheSoundAndResumeGoesOn) {
    mixer.Play(7, "ambulance_siren", 1.0f, true);
    mixer.Pause(7);
    EXPECT_TRUE(mixer.Paused(7));
    EXPECT_FALSE(mixer.Sounding(7));
    // A paused source keeps its channel: another source does not take it.
    mixer.Play(8, "click", 1.0f, true);
    EXPECT_TRUE(mixer.Paused(7));
    mixer.Resume(7);
    EXPECT_TRUE(mixer.Sounding(7));
    EXPECT_FALSE(mixer.Paused(7));
}

TEST_F(MixerAudioTest, TheAppInTheBackgroundHoldsOnlyWhatWasPlaying) {
    mixer.Play(1, "background_music", 1.0f, true);
    mixer.Play(2, "baby_laugh", 1.0f, true);
    mixer.Pause(2);  // paused by the game itself
    mixer.SetSuspended(true);
    EXPECT_TRUE(mixer.Paused(1));
    EXPECT_TRUE(mixer.Paused(2));
    // While away: a new sound starts held, and the game's own resume waits.
    mixer.Play(3, "click", 1.0f, true);
    EXPECT_TRUE(mixer.Paused(3));
    mixer.SetSuspended(false);
    EXPECT_TRUE(mixer.Sounding(1));
    EXPECT_TRUE(mixer.Paused(2)) << "the game's pause outlasts the app's return";
    EXPECT_TRUE(mixer.Sounding(3));

    mixer.SetSuspended(true);
    mixer.Resume(2);
    mixer.Pause(1);
    mixer.SetSuspended(false);
    EXPECT_TRUE(mixer.Sounding(2)) << "resumed while away: it goes on when the app is back";
    EXPECT_TRUE(mixer.Paused(1)) << "paused while away: it stays paused";
}

TEST_F(MixerAudioTest, PlayAgainRestartsOnOneChannel) {
    mixer.Play(3, "click", 1.0f, true);
    mixer.Play(3, "coin_pickup", 1.0f, true);
    EXPECT_TRUE(mixer.Sounding(3));
    EXPECT_EQ(Mix_Playing(-1), 1) << "the first sound must not keep playing on a channel of its own";
    mixer.Stop(3);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(MixerAudioTest, VolumeIsTheSourcesTimesTheMaster) {
    mixer.Play(4, "background_music", 0.5f, true);
    EXPECT_NEAR(mixer.ChannelVolume(4), 0.5f, 0.01f);
    mixer.SetMasterVolume(0.5f);
    EXPECT_NEAR(mixer.ChannelVolume(4), 0.25f, 0.01f);
    mixer.SetVolume(4, 1.0f);
    EXPECT_NEAR(mixer.ChannelVolume(4), 0.5f, 0.01f);
    mixer.SetMasterVolume(0.0f);
    EXPECT_NEAR(mixer.ChannelVolume(4), 0.0f, 0.01f);
    // A new sound starts under the master volume too.
    mixer.SetMasterVolume(0.8f);
    mixer.Play(5, "click", 0.5f, true);
    EXPECT_NEAR(mixer.ChannelVolume(5), 0.4f, 0.01f);
    // Out-of-range volumes are held within 0..1.
    mixer.SetVolume(5, 7.0f);
    EXPECT_NEAR(mixer.ChannelVolume(5), 0.8f, 0.01f);
    mixer.SetVolume(5, NAN);
    EXPECT_NEAR(mixer.ChannelVolume(5), 0.0f, 0.01f);
}

TEST_F(MixerAudioTest, LoadingAClipRecordsItsLength) {
    ASSERT_NE(mixer.Clip("wheel_spin"), nullptr);
    ASSERT_TRUE(engine::AudioClips::Known("wheel_spin"));
    // The wheel's ticking lasts three seconds (scripts/make_assets).
    EXPECT_NEAR(engine::AudioClips::Length("wheel_spin"), 3.0f, 0.05f);
    EXPECT_EQ(mixer.Clip("wheel_spin"), mixer.Clip("wheel_spin")) << "loaded once, then cached";
}

TEST_F(MixerAudioTest, AClipWithoutAFileStaysSilent) {
    const struct {
        const char* name;
    } cases[] = {{"no_such_clip"}, {"../sounds/click"}, {"/etc/passwd"}, {""}};
    for (const auto& c : cases) {
        EXPECT_EQ(mixer.Clip(c.name), nullptr) << c.name;
        mixer.Play(9, c.name, 1.0f, false);
        EXPECT_FALSE(mixer.Sounding(9)) << c.name;
        mixer.Pause(9);
        mixer.Resume(9);
        mixer.Stop(9);
    }
}

// Waits, up to a few seconds, for the audio thread to have played enough.
bool WaitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The three sources' places as the audio thread leaves each buffer: read there, all
// three belong to the same buffer whatever the main thread is doing meanwhile.
struct Places {
    double at[3];
};
std::mutex placesLock;
std::vector<Places> places;
void RecordPlaces(void* mixer, Uint8*, int) {
    const auto& m = *static_cast<const MixerAudio*>(mixer);
    std::lock_guard<std::mutex> hold(placesLock);
    places.push_back({{m.Position(1), m.Position(2), m.Position(3)}});
}
Places LatestPlaces() {
    std::lock_guard<std::mutex> hold(placesLock);
    return places.empty() ? Places{{-1, -1, -1}} : places.back();
}

TEST_F(MixerAudioTest, PitchIsTheRateASourceMovesThroughItsClip) {
    mixer.Play(1, "background_music", 1.0f, true);
    mixer.Play(2, "background_music", 1.0f, true);
    mixer.Play(3, "background_music", 1.0f, true);
    mixer.SetPitch(2, 2.0f);
    mixer.SetPitch(3, 0.5f);
    {
        std::lock_guard<std::mutex> hold(placesLock);
        places.clear();
    }
    Mix_SetPostMix(&RecordPlaces, &mixer);
    // Rates are compared between two buffers once all three sound, so it does not matter
    // in which buffer each one started.
    const auto rates = [](const Places& from, const Places& to) {
        const double moved = to.at[0] - from.at[0];
        return std::pair{(to.at[1] - from.at[1]) / moved, (to.at[2] - from.at[2]) / moved};
    };
    ASSERT_TRUE(WaitFor([&] { return LatestPlaces().at[2] > 0; })) << "the device pulls no sound";
    const Places start = LatestPlaces();
    ASSERT_TRUE(WaitFor([&] { return LatestPlaces().at[0] > start.at[0] + 0.3; }));
    const auto [twice, half] = rates(start, LatestPlaces());
    EXPECT_NEAR(twice, 2.0, 0.05);
    EXPECT_NEAR(half, 0.5, 0.03);

    // A change while playing holds from then on (from the next buffer after it).
    mixer.SetPitch(3, 1.5f);
    const double changedAt = LatestPlaces().at[0];
    ASSERT_TRUE(WaitFor([&] { return LatestPlaces().at[0] > changedAt; }));
    const Places from = LatestPlaces();
    ASSERT_TRUE(WaitFor([&] { return LatestPlaces().at[0] > from.at[0] + 0.3; }));
    const Places to = LatestPlaces();
    Mix_SetPostMix(nullptr, nullptr);
    EXPECT_NEAR(rates(from, to).second, 1.5, 0.05);
    EXPECT_EQ(mixer.Position(9), -1) << "a source with no sound has no place";
}

TEST_F(MixerAudioTest, AClipThatDoesNotLoopFallsSilentAtItsEndSoonerAtAHigherPitch) {
    mixer.SetSuspended(true);
    mixer.Play(1, "marker_ding", 1.0f, false);  // 0.6 s
    mixer.Play(2, "marker_ding", 1.0f, false);
    mixer.SetPitch(2, 3.0f);
    mixer.SetSuspended(false);
    ASSERT_TRUE(WaitFor([&] { return !mixer.Sounding(2); }));
    EXPECT_TRUE(mixer.Sounding(1)) << "at pitch 1 the clip is a third through";
    EXPECT_LT(mixer.Position(1), 0.45);
    ASSERT_TRUE(WaitFor([&] { return !mixer.Sounding(1); }));
}

// What the mixer sends to the device, frame by frame (left channel).
std::mutex heardLock;
std::vector<int16_t> heard;
void Hear(void*, Uint8* stream, int bytes) {
    std::lock_guard<std::mutex> hold(heardLock);
    const auto* s = reinterpret_cast<const int16_t*>(stream);
    for (int i = 0; i + 1 < bytes / 2; i += 2) heard.push_back(s[i]);
}

TEST_F(MixerAudioTest, ALoopPlaysOnAcrossItsJoinWithNoGap) {
    constexpr float kPitch = 1.3f;  // the car's engine a little above idle
    for (const char* loop : {"engine_loop"}) {
        SCOPED_TRACE(loop);
        const double length = [&] {
            mixer.Clip(loop);
            return engine::AudioClips::Length(loop);
        }();
        ASSERT_GT(length, 0.1);
        {
            std::lock_guard<std::mutex> hold(heardLock);
            heard.clear();
        }
        Mix_SetPostMix(&Hear, nullptr);
        mixer.Play(1, loop, 1.0f, true);
        mixer.SetPitch(1, kPitch);
        ASSERT_TRUE(WaitFor([&] {
            std::lock_guard<std::mutex> hold(heardLock);
            return heard.size() > static_cast<size_t>(2.5 * length / kPitch * 44100);  // past the join twice
        }));
        Mix_SetPostMix(nullptr, nullptr);
        mixer.Stop(1);
        EXPECT_LT(mixer.Position(1), length);
        std::lock_guard<std::mutex> hold(heardLock);
        // Skip the buffers before the sound started; from its first sample on no silence longer
        // than a few frames (a gap at the join would be a buffer's worth or more).
        const auto first = std::find_if(heard.begin(), heard.end(), [](int16_t v) { return v != 0; });
        ASSERT_NE(first, heard.end()) << "nothing was heard";
        size_t run = 0, longest = 0;
        for (auto it = first; it != heard.end() - 4096; ++it) {  // the last buffers may follow the stop
            run = *it == 0 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_LT(longest, 8u);
    }
}

TEST_F(MixerAudioTest, ShippedLoopsEndWhereTheyBegin) {
    // Each loop's last frame leads into its first as smoothly as its frames lead on inside it.
    for (const char* loop : {"engine_loop", "water_loop", "sizzle_loop", "house_loop", "town_loop", "menu_loop"}) {
        SCOPED_TRACE(loop);
        const Mix_Chunk* chunk = mixer.Clip(loop);
        ASSERT_NE(chunk, nullptr);
        const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
        const size_t frames = chunk->alen / 4;
        ASSERT_GT(frames, 1000u);
        int inside = 0;
        for (size_t i = 1; i < frames; ++i) inside = std::max(inside, std::abs(s[2 * i] - s[2 * (i - 1)]));
        EXPECT_LE(std::abs(s[0] - s[2 * (frames - 1)]), inside);
    }
}

TEST(MixerAudioClips, ABrokenFileIsAClearWarningAndSilence) {
    engine::EngineConfig cfg;
    cfg.logToStderr = false;
    engine::Engine eng(cfg);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::testing::TempDir dir;
    std::filesystem::create_directories(dir.path() / "sounds");
    std::string header(44, '\0');
    std::memcpy(header.data(), "RIFF\xff\xff\xff\x7fWAVEfmt ", 16);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"empty", ""}, {"noise", std::string(3000, '\x5a')}, {"cut_header", header.substr(0, 20)},
                 {"lying_header", header}};
    for (const auto& c : cases) engine::testing::WriteFile(dir / ("sounds/" + std::string(c.name) + ".wav"), c.bytes);
    MixerAudio mixer(dir.path().string());
    ASSERT_TRUE(mixer.Open());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mixer.Clip(c.name), nullptr);
        mixer.Play(1, c.name, 1.0f, true);
        mixer.SetPitch(1, 2.0f);
        EXPECT_FALSE(mixer.Sounding(1));
        mixer.Stop(1);
        const auto& log = eng.platform().log.entries();
        const bool said = std::any_of(log.begin(), log.end(), [&](const engine::LogEntry& e) {
            return e.level == engine::LogLevel::Warning && e.text.find(std::string("\"") + c.name + "\" cannot be read") != std::string::npos;
        });
        EXPECT_TRUE(said) << "a warning names the clip";
    }
}

TEST(MixerAudioWithoutDevice, SaysSoAndStaysSilent) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    MixerAudio mixer(engine::render::GameAssetsDir());
    EXPECT_FALSE(mixer.Open());
    EXPECT_FALSE(mixer.open());
    mixer.Play(1, "click", 1.0f, true);
    EXPECT_FALSE(mixer.Sounding(1));
    mixer.SetMasterVolume(0.3f);
    mixer.Pause(1);
    mixer.Resume(1);
    mixer.Stop(1);
    EXPECT_EQ(mixer.Clip("click"), nullptr);
}

}  // namespace
