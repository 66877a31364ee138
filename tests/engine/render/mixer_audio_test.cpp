// The SDL2_mixer sound backend over SDL's dummy audio driver (a real mixer with
// no sound card): clips by asset name from the game's sounds folder, a channel
// per source, pause and resume, volumes under the master volume, and silence,
// never a fault, for a missing clip or a device that cannot open.
#include "engine/render/mixer_audio.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>

#include "engine/render/frame_renderer.h"
#include "engine/ui/audio_clips.h"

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
