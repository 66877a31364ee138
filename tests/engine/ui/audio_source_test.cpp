// Sound sources: starting, pausing, resuming and stopping, the count of starts,
// a clip that does not loop ending after its length of real time, what the
// backend hears, and the master volume.
#include "engine/ui/audio_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/action_list.h"
#include "engine/time/time.h"
#include "engine/ui/audio_backend.h"
#include "engine/ui/audio_clips.h"
#include "engine/ui/audio_listener.h"

namespace {

using engine::AudioSource;
using engine::GameObject;

// Records what sources ask of the backend, by verb and clip, source ids left out.
class RecordingBackend final : public engine::AudioBackend {
public:
    // SetMasterVolume and SetPitch add no entry here, so a test can compare the whole list without
    // allowing for them.
    std::vector<std::string> calls;
    // The -1 start is a value none of the tests expects, so a check cannot pass before the backend
    // has been told something.
    float lastVolume = -1, master = -1, lastPitch = -1;
    std::map<uint64_t, float> volumes;  // what each source last asked for

    // The starting volume arrives with the start itself, so it updates lastVolume without a
    // "volume" entry. That lets a test tell a source that starts silent from one that is turned
    // down a frame later.
    void Play(uint64_t id, const std::string& clip, float volume, bool loop) override {
        calls.push_back("play " + clip + (loop ? " loop" : ""));
        lastVolume = volumes[id] = volume;
    }
    void Pause(uint64_t) override { calls.push_back("pause"); }
    void Resume(uint64_t) override { calls.push_back("resume"); }
    void Stop(uint64_t) override { calls.push_back("stop"); }
    void SetVolume(uint64_t id, float v) override {
        calls.push_back("volume");
        lastVolume = volumes[id] = v;
    }
    void SetMasterVolume(float v) override { master = v; }
    void SetPitch(uint64_t, float p) override { lastPitch = p; }
};

using Calls = std::vector<std::string>;

// Frames of 1/8 s, exact in binary, so that clip ends land on frame boundaries.
constexpr double kDt = 0.125;

// Members are initialised in the order they stand, so the engine exists before the object and its
// source are made. They are destroyed in reverse, which means the backend goes before the engine.
// The two raw pointers own nothing.
class AudioSourceTest : public ::testing::Test {
protected:
    engine::Engine eng;
    RecordingBackend backend;
    GameObject* go = GameObject::Create("CoinsSound").Get();
    AudioSource* source = go->AddComponent<AudioSource>();

    // A 0.5 s clip at 0.125 s a frame lasts 4 frames. The one frame run here comes before any
    // Play, so the frame counts in the tests start from their own calls.
    AudioSourceTest() {
        engine::AudioBackend::Install(&backend);
        engine::AudioClips::SetLength("coin", 0.5f);  // four frames
        source->clip.name = "coin";
        eng.Frame(kDt);  // the source has started
    }
    // The switches, the installed backend and the clip lengths are static state that would leak
    // into the next test. This body runs before the members are destroyed, so the recorder is
    // uninstalled while it still exists and before the engine goes down.
    ~AudioSourceTest() override {
        engine::AudioListener::SetSoundOn(true);
        engine::AudioListener::SetMusicOn(true);
        engine::AudioBackend::Install(nullptr);
        engine::AudioClips::Clear();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng.Frame(kDt);
    }
    // Playing and paused are separate flags: a paused source reports isPlaying false, and a
    // stopped one has both false.
    void ExpectState(bool playing, bool paused, int plays) {
        EXPECT_EQ(source->isPlaying, playing);
        EXPECT_EQ(source->isPaused, paused);
        EXPECT_EQ(source->plays, plays);
    }
};

TEST_F(AudioSourceTest, PlayPauseUnPauseStop) {
    ExpectState(false, false, 0);
    source->Play();
    ExpectState(true, false, 1);
    source->Pause();
    ExpectState(false, true, 1);
    source->Pause();  // already paused
    source->UnPause();
    ExpectState(true, false, 1);
    source->UnPause();  // not paused
    source->Stop();
    ExpectState(false, false, 1);
    source->Stop();
    source->UnPause();  // a stopped source does not resume
    ExpectState(false, false, 1);
    // Four entries for eight calls: the second Pause, the UnPause while playing, the second Stop
    // and the UnPause after it must send nothing.
    EXPECT_EQ(backend.calls, (Calls{"play coin", "pause", "resume", "stop"}));
}

// Each Play counts and goes back to position 0, whatever the state before. The backend gets a bare
// "play" for a restart, with no "stop" ahead of it, so a backend has to replace the running sound
// of that id itself.
TEST_F(AudioSourceTest, PlayRestartsAndCountsEveryStart) {
    source->Play();
    Frames(2);
    EXPECT_DOUBLE_EQ(source->time(), 0.25);
    source->Play();  // while playing
    EXPECT_EQ(source->plays, 2);
    EXPECT_DOUBLE_EQ(source->time(), 0);
    Frames(1);
    source->Pause();
    source->Play();  // while paused: from the start, not a resume
    ExpectState(true, false, 3);
    EXPECT_DOUBLE_EQ(source->time(), 0);
    EXPECT_EQ(backend.calls, (Calls{"play coin", "play coin", "pause", "play coin"}));
}

// The source finds the end by its own clock: three frames make 0.375 s, the fourth reaches 0.5 s.
// It then sends "stop" itself, since the backend interface recorded here has no way to report that
// a clip ran out.
TEST_F(AudioSourceTest, AClipThatDoesNotLoopEndsAfterItsLength) {
    source->Play();
    Frames(3);
    EXPECT_TRUE(source->isPlaying) << "0.375 s of a 0.5 s clip";
    Frames(1);
    ExpectState(false, false, 1);
    EXPECT_EQ(backend.calls.back(), "stop");
}

TEST_F(AudioSourceTest, TheClipEndsOnRealTimeEvenWhenTheGameIsPaused) {
    engine::Time::SetTimeScale(0);
    source->Play();
    Frames(4);
    EXPECT_FALSE(source->isPlaying);
}

// The 20 paused frames are 2.5 s, five times the clip's length, yet the position stays at 0.25 s.
// Two more frames after UnPause then complete the 0.5 s.
TEST_F(AudioSourceTest, APauseDoesNotUseUpTheClip) {
    source->Play();
    Frames(2);
    source->Pause();
    Frames(20);
    EXPECT_TRUE(source->isPaused);
    source->UnPause();
    Frames(1);
    EXPECT_TRUE(source->isPlaying) << "0.375 s played";
    Frames(1);
    EXPECT_FALSE(source->isPlaying);
}

// The position wraps: 1.625 s less three rounds of 0.5 s leaves 0.125 s. The rounds send nothing,
// so repeating the sound is the backend's work after the single "play" with loop set.
TEST_F(AudioSourceTest, ALoopingClipPlaysUntilStopped) {
    source->loop = true;
    source->Play();
    Frames(13);
    EXPECT_TRUE(source->isPlaying);
    EXPECT_DOUBLE_EQ(source->time(), 0.125);  // 1.625 s into a 0.5 s loop
    EXPECT_EQ(backend.calls, (Calls{"play coin loop"}));
}

// No length is set for this name, so the 1 s fallback applies: 7 frames are 0.875 s and the eighth
// reaches 1 s.
TEST_F(AudioSourceTest, AnUnknownClipLastsOneSecond) {
    source->clip.name = "unheard";
    source->Play();
    Frames(7);
    EXPECT_TRUE(source->isPlaying);
    Frames(1);
    EXPECT_FALSE(source->isPlaying);
}

// Each case undoes the one before it, so just one reason at a time blocks Play: no clip, a
// disabled component, an inactive object. A refused start neither counts in plays nor reaches the
// backend.
TEST_F(AudioSourceTest, NothingPlaysWithoutAClipOrWhenInactive) {
    source->clip.name.clear();
    source->Play();
    ExpectState(false, false, 0);
    source->clip.name = "coin";
    source->SetEnabled(false);
    source->Play();
    ExpectState(false, false, 0);
    source->SetEnabled(true);
    go->SetActive(false);
    source->Play();
    ExpectState(false, false, 0);
    EXPECT_TRUE(backend.calls.empty());
}

// No frames run here: SetActive stops and starts the source within the call. The count survives
// deactivation, going 1, 2, 3, and playOnAwake is set while the object is inactive so that the
// next activation is the first to use it.
TEST_F(AudioSourceTest, DeactivatingStopsAndPlayOnAwakeStartsAtEveryActivation) {
    source->loop = true;
    source->Play();
    go->SetActive(false);
    ExpectState(false, false, 1);
    source->playOnAwake = true;
    go->SetActive(true);
    ExpectState(true, false, 2);
    go->SetActive(false);
    go->SetActive(true);
    ExpectState(true, false, 3);
}

// The object is inactive while the component is added, so the clip and playOnAwake are set before
// activation looks at them. No frame is needed for the start.
TEST(AudioSourceAwake, PlayOnAwakeStartsWithTheScene) {
    engine::Engine eng;
    auto go = GameObject::Create("Ambience");
    go->SetActive(false);
    auto* source = go->AddComponent<AudioSource>();
    source->clip.name = "ambulance";
    source->playOnAwake = true;
    EXPECT_FALSE(source->isPlaying);
    go->SetActive(true);
    EXPECT_TRUE(source->isPlaying);
    EXPECT_EQ(source->plays, 1);
}

// Volume and mute are plain fields, so a change while playing is noticed in the next frame and not
// at the assignment. Unmuting and setting 7 fall in the same frame and give one "volume" call,
// with 7 clamped to 1.
TEST_F(AudioSourceTest, TheBackendHearsItsOwnVolumeAndMute) {
    source->volume = 0.5f;
    source->loop = true;
    source->Play();
    EXPECT_FLOAT_EQ(backend.lastVolume, 0.5f);
    source->mute = true;
    Frames(1);
    EXPECT_FLOAT_EQ(backend.lastVolume, 0);
    source->mute = false;
    source->volume = 7;
    Frames(1);
    EXPECT_FLOAT_EQ(backend.lastVolume, 1);
    Frames(3);
    EXPECT_EQ(backend.calls, (Calls{"play coin loop", "volume", "volume"})) << "only changes are sent";
}

// The operations are looked up by name and run through InvokeOp, the way data-driven callers reach
// them. The description gives the clip as its name, or as null when the name is empty.
TEST_F(AudioSourceTest, OperationsAndDriverValue) {
    const auto& type = AudioSource::StaticType();
    ASSERT_TRUE(engine::InvokeOp(*go, type, *type.Op("Play"), {}));
    ASSERT_TRUE(engine::InvokeOp(*go, type, *type.Op("Pause"), {}));
    engine::json v = engine::DescribeComponent(source);
    EXPECT_EQ(v["clip"], "coin");
    EXPECT_EQ(v["playing"], false);
    EXPECT_EQ(v["paused"], true);
    EXPECT_EQ(v["plays"], 1);
    ASSERT_TRUE(engine::InvokeOp(*go, type, *type.Op("UnPause"), {}));
    EXPECT_EQ(engine::DescribeComponent(source)["playing"], true);
    ASSERT_TRUE(engine::InvokeOp(*go, type, *type.Op("Stop"), {}));
    EXPECT_EQ(engine::DescribeComponent(source)["playing"], false);
    source->clip.name.clear();
    EXPECT_TRUE(engine::DescribeComponent(source)["clip"].is_null());
}

// The frames to the end are 0.5 / (0.125 * pitch): pitch 2 needs 2 frames, pitch 0.5 needs 8.
// Values outside the backend's range are clamped for the source's clock as well as for the sound,
// so pitch 0 still ends, after 40 frames or 5 s.
TEST_F(AudioSourceTest, PitchSetsTheRateTheClipPlaysAndEndsAt) {
    const struct {
        float pitch;
        int framesToEnd;  // of the 0.5 s clip, at 1/8 s a frame
        float heard;      // what the backend is told
    } cases[] = {{1, 4, 1}, {2, 2, 2}, {0.5f, 8, 0.5f}, {4, 1, 4}, {100, 1, engine::AudioBackend::kMaxPitch},
                 {0, 40, engine::AudioBackend::kMinPitch}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        source->pitch = c.pitch;
        source->Play();
        EXPECT_FLOAT_EQ(backend.lastPitch, c.heard);
        Frames(c.framesToEnd - 1);
        EXPECT_TRUE(source->isPlaying);
        // time() is the place in the clip, not the time elapsed: at pitch 0.5, seven frames take
        // 0.875 s but stand at 0.4375 s.
        EXPECT_NEAR(source->time(), (c.framesToEnd - 1) * kDt * c.heard, 1e-6);
        Frames(1);
        EXPECT_FALSE(source->isPlaying);
    }
}

TEST_F(AudioSourceTest, AChangeOfPitchWhilePlayingKeepsThePlaceInTheClip) {
    source->Play();
    Frames(2);  // 0.25 s in at pitch 1
    source->pitch = 2;
    Frames(1);  // the frame that sees the change: the clip ran at 1 until now
    EXPECT_FLOAT_EQ(backend.lastPitch, 2);
    EXPECT_NEAR(source->time(), 0.375, 1e-6);
    EXPECT_TRUE(source->isPlaying);
    Frames(1);  // 1/8 s at twice the rate passes the end
    EXPECT_FALSE(source->isPlaying);
}

// Play writes its pick into clip, replacing the "coin" of the fixture. The first comparison is
// with an empty name and so holds for any pick; from then on each start must differ from the one
// before.
TEST_F(AudioSourceTest, AListOfClipsPlaysOneAtRandomNeverTheSameTwiceInARow) {
    for (const char* name : {"a", "b", "c"}) {
        engine::AudioClips::SetLength(name, 0.1f);
        source->clips.push_back(engine::SoundClip{name});
    }
    std::map<std::string, int> heard;
    std::string last;
    for (int i = 0; i < 60; ++i) {
        source->Play();
        ASSERT_NE(source->clip.name, last) << "start " << i;
        last = source->clip.name;
        ++heard[last];
        EXPECT_EQ(backend.calls.back(), "play " + last);
    }
    EXPECT_EQ(heard.size(), 3u) << "every clip of the list is heard";
    // With a single entry the rule against repeats has to give way, or the second Play would have
    // nothing to choose.
    source->clips = {engine::SoundClip{"a"}};
    source->Play();
    source->Play();
    EXPECT_EQ(source->clip.name, "a") << "a list of one plays it every time";
}

// The music flag decides which switch a source obeys. Both sources share one backend, so the
// volumes are looked up by instance id; lastVolume would show only whichever spoke last.
TEST_F(AudioSourceTest, TheSoundAndMusicSwitchesSilenceTheirOwnSources) {
    auto* music = go->AddComponent<AudioSource>();
    music->clip.name = "coin";
    music->loop = source->loop = true;
    music->music = true;
    music->volume = source->volume = 0.8f;
    source->Play();
    music->Play();
    const struct {
        bool sound, music;
        float effect, loop;
    } cases[] = {{false, true, 0, 0.8f}, {true, false, 0.8f, 0}, {false, false, 0, 0}, {true, true, 0.8f, 0.8f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sound " << c.sound << ", music " << c.music);
        engine::AudioListener::SetSoundOn(c.sound);
        engine::AudioListener::SetMusicOn(c.music);
        // Running sources pick up a flipped switch in the next frame, hence the frame before the
        // volumes are read.
        Frames(1);
        EXPECT_FLOAT_EQ(backend.volumes[source->InstanceId()], c.effect);
        EXPECT_FLOAT_EQ(backend.volumes[music->InstanceId()], c.loop);
    }
    // A source started while its switch is off starts silent.
    engine::AudioListener::SetMusicOn(false);
    music->Play();
    EXPECT_FLOAT_EQ(backend.volumes[music->InstanceId()], 0);
    engine::AudioListener::SetMusicOn(true);
}

// With a fade time of four frames, each frame moves the volume by a quarter of 0.8, which is 0.2.
// A fade that is turned round goes on from the level reached: out to 0.4, in to 0.6, then out
// through 0.4 and 0.2 to 0, where the source stops.
TEST_F(AudioSourceTest, FadesBringTheSoundUpToItsVolumeAndDownToAStop) {
    source->loop = true;
    source->volume = 0.8f;
    source->fadeTime = 0.5f;  // four frames
    source->FadeIn();
    ExpectState(true, false, 1);
    EXPECT_FLOAT_EQ(backend.lastVolume, 0) << "from silence";
    Frames(2);
    EXPECT_NEAR(backend.lastVolume, 0.4f, 1e-5);
    Frames(3);
    EXPECT_FLOAT_EQ(backend.lastVolume, 0.8f);
    source->FadeIn();  // already up: stays
    Frames(1);
    EXPECT_FLOAT_EQ(backend.lastVolume, 0.8f);
    // Only the first FadeIn started the clip; one on a source already playing leaves the count
    // alone.
    EXPECT_EQ(source->plays, 1);

    source->FadeOut();
    Frames(2);
    EXPECT_NEAR(backend.lastVolume, 0.4f, 1e-5);
    source->FadeIn();  // turned round half-way
    Frames(1);
    EXPECT_NEAR(backend.lastVolume, 0.6f, 1e-5);
    source->FadeOut();  // from three quarters: three frames
    Frames(2);
    EXPECT_TRUE(source->isPlaying);
    Frames(1);
    ExpectState(false, false, 1);
    EXPECT_EQ(backend.calls.back(), "stop");

    source->fadeTime = 0;  // no fade time: at once
    source->FadeIn();
    EXPECT_TRUE(source->isPlaying);
    Frames(1);
    EXPECT_FLOAT_EQ(backend.lastVolume, 0.8f);
    source->FadeOut();
    EXPECT_FALSE(source->isPlaying);
}

// A refused length leaves the earlier 2.5 s in place. Length answers 1 s for a name it has no
// entry for, so Known is what tells a real 1 s clip from a missing one.
TEST(AudioClips, RefusesLengthsThatAreNoDuration) {
    engine::Engine eng;
    EXPECT_TRUE(engine::AudioClips::SetLength("a", 2.5f));
    EXPECT_FALSE(engine::AudioClips::SetLength("a", -1));
    EXPECT_FALSE(engine::AudioClips::SetLength("a", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(engine::AudioClips::SetLength("a", std::numeric_limits<float>::infinity()));
    EXPECT_FLOAT_EQ(engine::AudioClips::Length("a"), 2.5f);
    EXPECT_TRUE(engine::AudioClips::Known("a"));
    EXPECT_FALSE(engine::AudioClips::Known("b"));
    EXPECT_FLOAT_EQ(engine::AudioClips::Length("b"), 1.0f);
    engine::AudioClips::Clear();
}

TEST(AudioListener, MasterVolumeIsClampedAndReachesTheBackend) {
    RecordingBackend backend;
    engine::AudioBackend::Install(&backend);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN fails every comparison, so a clamp made of comparisons alone could let it through; it
    // has to come out as 0. Its row follows one that ends at 1, so a 0 cannot be left over from
    // before.
    const std::vector<std::pair<float, float>> cases = {{0.5f, 0.5f}, {-1, 0}, {2, 1}, {nan, 0}, {1, 1}, {0, 0}};
    for (const auto& [in, out] : cases) {
        engine::AudioListener::SetVolume(in);
        EXPECT_EQ(engine::AudioListener::volume(), out) << in;
        EXPECT_EQ(backend.master, out) << in;
    }
    // The driver reads the volume as a static field, with no listener in the scene.
    const auto* field = engine::AudioListener::StaticType().Field("volume");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isStatic);
    engine::AudioListener::SetVolume(0.25f);
    EXPECT_EQ(field->get(nullptr), 0.25);
    const auto* op = engine::AudioListener::StaticType().Op("SetVolume");
    ASSERT_NE(op, nullptr);
    // The static operation takes no instance, hence the null, and goes through the same clamp as a
    // direct call: 3 becomes 1.
    op->Invoke(nullptr, 3.0f);
    EXPECT_EQ(engine::AudioListener::volume(), 1);
    engine::AudioBackend::Install(nullptr);
}

}  // namespace
