// The lucky wheel on the game's own MainMenu scene: every stop of the disc lands
// on a segment and pays its prize, the spinning and prize sounds, the one-hour
// cooldown and when its timer runs, the day-change spin, the videos through the
// real reward dispatch, and the wheel's data rules.
#include "frontend/spin_wheel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ads/home_screen.h"
#include "ads/reward_dispatch.h"
#include "engine/data/scene_loader.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics.h"
#include "engine/ui/audio_backend.h"
#include "engine/ui/audio_clips.h"
#include "engine/ui/audio_source.h"
#include "engine/ui/button.h"
#include "frontend/spin_arrow.h"
#include "sdk/analytics.h"
#include "tests/frontend/menu_fixture.h"

namespace {

using engine::Prefs;
using frontendtest::MenuFixture;

const char* const kPanel = "Canvas/SpinWheelPanel";
const std::string kP = kPanel;

class SpinWheelTest : public MenuFixture {
protected:
    // A later start at `clock` with the wheel keys given; the panel is then opened
    // from the menu's wheel button.
    void OpenWheel(const std::string& clock, int spins, float timeSpin, int coins = 0) {
        ASSERT_NO_FATAL_FAILURE(Boot(2048, clock, [&](Prefs& p) {
            p.SetInt("Start", 1);
            p.SetString("RewardDay", engine::DateTime::Parse(clock)->WeekdayName());
            p.SetInt("Spin", spins);
            p.SetFloat("TimeSpin", timeSpin);
            p.SetInt("Coins", coins);
        }));
        engine::clock().Set(*engine::DateTime::Parse(clock));  // the panel's first tick at exactly `clock`
        ASSERT_TRUE(Press("Canvas/ToonBabyMainMenu/Wheel"));
        ASSERT_TRUE(Active(kPanel));
        Frames(1);
    }
    frontend::SpinWheel& wheel() { return *frontend::SpinWheel::instance; }
    int Spins() { return engine::prefs().GetInt("Spin"); }
    int Coins() { return engine::prefs().GetInt("Coins"); }
    bool SpinButtonInteractable() { return Obj(kP + "/SpinButton").GetComponent<engine::Button>()->interactable; }
    float DiscAngle() { return Obj(kP + "/Wheel").transform().eulerAngles().z; }
    // Frames until the prize panel shows (at most as long as the longest spin and a bit).
    bool TurnUntilPaid() {
        for (int frames = 0; frames < 400 && !Active(kP + "/CongratePanel"); ++frames) Frames(1);
        return Active(kP + "/CongratePanel");
    }
};

// Records what the panel's sound source asks of the audio backend, by verb and clip.
class PanelSound final : public engine::AudioBackend {
public:
    explicit PanelSound(uint64_t source) : source_(source) {
        engine::AudioBackend::Install(this);
        // The shipped spinning sound lasts 3 s: a spin of 15 (2.5 s) stops while it plays.
        engine::AudioClips::SetLength("wheel_spin", 3.0f);
        engine::AudioClips::SetLength("congrats", 1.5f);
    }
    ~PanelSound() override {
        engine::AudioBackend::Install(nullptr);
        engine::AudioClips::Clear();
    }
    std::vector<std::string> calls;

    void Play(uint64_t s, const std::string& clip, float, bool loop) override {
        if (s == source_) calls.push_back("play " + clip + (loop ? " loop" : ""));
    }
    void Pause(uint64_t s) override {
        if (s == source_) calls.push_back("pause");
    }
    void Resume(uint64_t s) override {
        if (s == source_) calls.push_back("resume");
    }
    void Stop(uint64_t s) override {
        if (s == source_) calls.push_back("stop");
    }
    void SetVolume(uint64_t, float) override {}
    void SetMasterVolume(float) override {}

private:
    uint64_t source_;
};

// A seed whose first draw of the wheel's range gives `start`.
uint64_t SeedFor(int start) {
    for (uint64_t seed = 1;; ++seed) {
        engine::Random r(seed);
        if (r.Range(frontend::SpinWheel::kMinStart, frontend::SpinWheel::kMaxStart + 1) == start) return seed;
    }
}

// The prize of the segment lying at `localDegrees` of the disc, read from the
// scene's layout: eight wedges of 45 degrees from 41 degrees on.
int PrizeAt(double localDegrees) {
    static const int prizes[] = {50, 100, 150, 200, 250, 300, 500, 1000};
    const double from = std::fmod(std::fmod(localDegrees - 41.0, 360.0) + 360.0, 360.0);
    return prizes[static_cast<int>(from / 45.0)];
}

TEST_F(SpinWheelTest, EveryStartValueStopsOnOneSegmentAndPaysItsPrize) {
    for (int start = frontend::SpinWheel::kMinStart; start <= frontend::SpinWheel::kMaxStart; ++start) {
        SCOPED_TRACE(start);
        ASSERT_NO_FATAL_FAILURE(OpenWheel("2026-12-22T10:00:00", 1, 30000, 7));
        ASSERT_TRUE(Active(kP + "/SpinButton"));
        engine::random().Seed(SeedFor(start));
        ASSERT_TRUE(Press(kP + "/SpinButton"));
        EXPECT_EQ(Spins(), 0);
        EXPECT_NEAR(engine::prefs().GetFloat("TimeSpin"), 36000.0f, 0.1f);  // the panel's last tick
        EXPECT_FALSE(SpinButtonInteractable());
        EXPECT_FALSE(Active(kP + "/BackButton"));
        EXPECT_FALSE(Active(kP + "/GetCoinsButton"));

        // Turn frame by frame until the pointer is armed, adding up the turn.
        auto& arrow = *Obj(kP + "/Arrow").GetComponent<frontend::SpinArrow>();
        double turned = 0;
        float last = DiscAngle();
        int frames = 0;
        while (!arrow.isSpin && frames < 400) {
            Frames(1);
            ++frames;
            const float now = DiscAngle();
            turned += std::fmod(now - last + 360.0, 360.0);
            last = now;
        }
        EXPECT_EQ(frames, 10 * start);
        EXPECT_NEAR(turned, 5.0 * start * start + start / 2.0, 0.1);

        // The pointer, at the top of the disc, lies inside exactly one segment.
        auto* pointer = Obj(kP + "/Arrow").GetComponent<engine::Collider2D>();
        int under = 0;
        std::string segment;
        for (const auto& seg : Obj(kP + "/Wheel").children())
            if (eng->physics().Overlapping(*pointer, *seg->GetComponent<engine::Collider2D>()) ||
                engine::Overlaps(pointer->WorldShape(), seg->GetComponent<engine::Collider2D>()->WorldShape())) {
                ++under;
                segment = seg->name();
            }
        EXPECT_EQ(under, 1);
        const int prize = PrizeAt(90.0 - DiscAngle());
        EXPECT_EQ(segment, std::to_string(prize));

        Frames(3);  // the next physics steps report the segment to the armed pointer
        EXPECT_FALSE(arrow.isSpin);
        EXPECT_EQ(Coins(), 7 + prize);
        EXPECT_TRUE(Active(kP + "/CongratePanel"));
        EXPECT_EQ(TextAt(kP + "/CongratePanel/Msg"), std::to_string(prize));
        EXPECT_EQ(TextAt(kP + "/CoinsBar/CoinsText"), std::to_string(7 + prize));
        EXPECT_TRUE(SpinButtonInteractable());
        EXPECT_TRUE(Active(kP + "/BackButton"));
        EXPECT_TRUE(Active(kP + "/GetCoinsButton"));
        EXPECT_TRUE(Active(kP + "/OtherPanel"));  // no spin left
        Frames(60);
        EXPECT_EQ(Coins(), 7 + prize);  // one prize per spin
    }
}

TEST_F(SpinWheelTest, TheSpinningSoundGivesWayToThePrizeSoundOnceAndComesBackForTheNextSpin) {
    ASSERT_NO_FATAL_FAILURE(OpenWheel("2026-12-22T10:00:00", 2, 30000));
    PanelSound sound(Obj(kPanel).GetComponent<engine::AudioSource>()->InstanceId());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        sound.calls.clear();
        engine::random().Seed(SeedFor(15));
        ASSERT_TRUE(Press(kP + "/SpinButton"));
        EXPECT_EQ(sound.calls, (std::vector<std::string>{"play wheel_spin"}));
        ASSERT_TRUE(TurnUntilPaid());
        // The spinning sound is cut off and the prize sound plays once, not looping.
        EXPECT_EQ(sound.calls, (std::vector<std::string>{"play wheel_spin", "stop", "play congrats"}));
        ASSERT_TRUE(Press(kP + "/CongratePanel/CloseButton"));
    }
}

TEST_F(SpinWheelTest, TheTimerRunsOnlyWhileThePanelIsOpenAndStartsAgainAfterEveryPrize) {
    ASSERT_NO_FATAL_FAILURE(OpenWheel("2026-12-22T10:59:58", 0, 36000));
    EXPECT_EQ(TextAt(kP + "/TimeMainText/TimeLeft"), "0:0:2");

    // Closed, the wheel gives nothing when the hour is up.
    ASSERT_TRUE(Press(kP + "/BackButton"));
    ASSERT_FALSE(Active(kPanel));
    Seconds(5);
    EXPECT_EQ(Spins(), 0);

    // Opened again, its first tick finds the hour over.
    ASSERT_TRUE(Press("Canvas/ToonBabyMainMenu/Wheel"));
    ASSERT_TRUE(Active(kPanel));
    EXPECT_EQ(Spins(), 1);
    EXPECT_TRUE(Active(kP + "/SpinButton"));
    EXPECT_FALSE(Active(kP + "/TimeMainText"));
    Seconds(1.5);  // its next tick sees the spin held and ends the timer

    // The prize starts it again: the countdown to the next spin runs from this spin.
    engine::random().Seed(SeedFor(15));
    ASSERT_TRUE(Press(kP + "/SpinButton"));
    ASSERT_TRUE(TurnUntilPaid());
    EXPECT_EQ(Spins(), 0);
    EXPECT_TRUE(Active(kP + "/TimeMainText"));
    EXPECT_FALSE(Active(kP + "/SpinButton"));
    EXPECT_TRUE(Active(kP + "/OtherPanel"));
    EXPECT_EQ(TextAt(kP + "/TimeMainText/TimeLeft").rfind("0:59:", 0), 0u) << TextAt(kP + "/TimeMainText/TimeLeft");
}

// The timer with no spin held, by the time of day and the last spin's.
struct Cooldown {
    const char* clock;
    float timeSpin;
    int spins;           // after the first tick
    const char* label;   // the countdown, when it runs
};

TEST_F(SpinWheelTest, ASpinComesBackAnHourAfterTheLastOne) {
    const Cooldown cases[] = {
        {"2026-12-22T10:30:00", 36000, 0, "0:30:0"},
        {"2026-12-22T10:59:59", 36000, 0, "0:0:1"},
        {"2026-12-22T11:00:00", 36000, 1, nullptr},
        {"2026-12-22T15:00:00", 36000, 1, nullptr},
        // A fresh install (no spin recorded) in the first hour after midnight waits for 01:00.
        {"2026-12-22T00:20:00", 0, 0, "0:40:0"},
        {"2026-12-22T09:00:00", 0, 1, nullptr},
    };
    for (const Cooldown& c : cases) {
        SCOPED_TRACE(c.clock);
        ASSERT_NO_FATAL_FAILURE(OpenWheel(c.clock, 0, c.timeSpin));
        EXPECT_EQ(Spins(), c.spins);
        EXPECT_EQ(TextAt(kP + "/SpinAmount/Text"), std::to_string(c.spins));
        if (c.label) {
            EXPECT_EQ(TextAt(kP + "/TimeMainText/TimeLeft"), c.label);
            EXPECT_TRUE(Active(kP + "/TimeMainText"));
            EXPECT_FALSE(Active(kP + "/SpinButton"));
            EXPECT_TRUE(Active(kP + "/OtherPanel"));
        } else {
            EXPECT_FALSE(Active(kP + "/TimeMainText"));
            EXPECT_TRUE(Active(kP + "/SpinButton"));
            EXPECT_FALSE(Active(kP + "/OtherPanel"));
        }
    }
}

TEST_F(SpinWheelTest, TheTimerTicksEverySecondAndStopsOnceASpinIsHeld) {
    ASSERT_NO_FATAL_FAILURE(OpenWheel("2026-12-22T10:59:58", 0, 36000));
    EXPECT_EQ(TextAt(kP + "/TimeMainText/TimeLeft"), "0:0:2");
    Seconds(1);
    EXPECT_EQ(TextAt(kP + "/TimeMainText/TimeLeft"), "0:0:1");
    EXPECT_EQ(Spins(), 0);
    Seconds(2.1);
    EXPECT_EQ(Spins(), 1);
    EXPECT_TRUE(Active(kP + "/SpinButton"));
    Seconds(3);
    EXPECT_EQ(Spins(), 1);  // stopped: no second spin for the same hour
}

TEST_F(SpinWheelTest, ADayChangeGivesOneSpinPerRunUntilTheNextSpin) {
    // Last spin at 20:00, back at 09:00 the next day.
    ASSERT_NO_FATAL_FAILURE(OpenWheel("2026-12-23T09:00:00", 0, 72000));
    EXPECT_EQ(Spins(), 1);
    EXPECT_TRUE(frontend::SpinWheel::isGetSpin());
    // Reopening in the same run gives none, even with no spin held.
    engine::prefs().SetInt("Spin", 0);
    Obj(kPanel).SetActive(false);
    engine::clock().Set(*engine::DateTime::Parse("2026-12-23T09:00:00"));
    Obj(kPanel).SetActive(true);
    EXPECT_EQ(Spins(), 0);
    EXPECT_EQ(TextAt(kP + "/TimeMainText/TimeLeft"), "0:720:0");  // an hour after 20:00, seen from 09:00
    EXPECT_TRUE(Active(kP + "/TimeMainText"));

    // A new run before 20:00 gives one more, whatever is held.
    ASSERT_NO_FATAL_FAILURE(OpenWheel("2026-12-23T12:00:00", 1, 72000));
    EXPECT_EQ(Spins(), 2);

    // A spin clears the grant, so a later day change may give one again in the same run.
    engine::random().Seed(SeedFor(15));
    ASSERT_TRUE(Press(kP + "/SpinButton"));
    EXPECT_FALSE(frontend::SpinWheel::isGetSpin());
}

TEST_F(SpinWheelTest, VideosPayThroughTheDispatch) {
    ASSERT_NO_FATAL_FAILURE(OpenWheel("2026-12-22T10:30:00", 0, 36000, 10));
    ASSERT_FALSE(Active(kP + "/SpinButton"));

    // No ad anywhere: the request pays nothing and the label waits for the next tick.
    ASSERT_TRUE(Press(kP + "/OtherPanel/WatchAdsSpin"));
    EXPECT_EQ(ads::HomeScreen::rewardString, "FreeSpin");
    EXPECT_EQ(Spins(), 0);
    EXPECT_EQ(TextAt(kP + "/TimeMainText/TimeLeft"), "0:00:00");
    const auto& events = sdk::analytics().events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "RewardSpin");
    EXPECT_EQ(events.back().params, (sdk::AnalyticsParams{{"ScreenName", "SpinWheel"}, {"ButtonName", "SpinWatchAds"}}));
    Seconds(1);
    EXPECT_EQ(TextAt(kP + "/TimeMainText/TimeLeft"), "0:29:59");

    struct Paid {
        const char* kind;
        int spins;
        int coins;
        const char* shown;
        const char* coinsLabel;  // the free spin writes no balance
    };
    // A free spin, 50 coins, then two doublings of the shown amount.
    const Paid steps[] = {
        {"FreeSpin", 1, 10, "0", "0"},
        {"WatchAdCoinsSpin", 1, 60, "50", "60"},
        {"DoubleCoinsSpin", 1, 110, "100", "110"},
        {"DoubleCoinsSpin", 1, 210, "200", "210"},
    };
    for (const Paid& s : steps) {
        SCOPED_TRACE(s.kind);
        ads::HomeScreen::rewardString = s.kind;
        ads::GiveReward();
        EXPECT_EQ(Spins(), s.spins);
        EXPECT_EQ(Coins(), s.coins);
        EXPECT_EQ(TextAt(kP + "/CongratePanel/Msg"), s.shown);
        EXPECT_EQ(TextAt(kP + "/CoinsBar/CoinsText"), s.coinsLabel);
    }
    EXPECT_TRUE(Active(kP + "/SpinButton"));
    EXPECT_FALSE(Active(kP + "/OtherPanel"));
    EXPECT_TRUE(Active(kP + "/CongratePanel"));
}

TEST_F(SpinWheelTest, APrizeOfTwoHundredDoublesToFourHundred) {
    ASSERT_NO_FATAL_FAILURE(OpenWheel("2026-12-22T10:30:00", 0, 36000, 0));
    wheel().SpinWheelCheck(200);
    EXPECT_EQ(Coins(), 200);
    ads::HomeScreen::rewardString = "DoubleCoinsSpin";
    ads::GiveReward();
    EXPECT_EQ(Coins(), 400);
    EXPECT_EQ(TextAt(kP + "/CongratePanel/Msg"), "400");
}

TEST(SpinWheelScenes, TheWheelNeedsPrizeNamedSegmentsUnderThePointerEverywhere) {
    engine::EngineConfig cfg;
    cfg.logToStderr = false;
    engine::Engine eng(cfg);
    // Two segments cover only the upper half of the disc, one of them misnamed.
    const auto doc = engine::json::parse(R"({"objects": [
      {"name": "Panel", "components": [{"type": "AudioSource"},
        {"type": "SpinWheel", "spin": "Disc", "arrow": "Arrow"}]},
      {"name": "Disc", "children": [
        {"name": "100", "components": [{"type": "PolygonCollider2D", "points": [[0, 0], [200, 0], [0, 200]]}]},
        {"name": "lots", "components": [{"type": "PolygonCollider2D", "points": [[0, 0], [0, 200], [-200, 0]]}]}]},
      {"name": "Arrow", "transform": {"position": [0, 150, 0]},
       "components": [{"type": "CircleCollider2D", "radius": 5}, {"type": "SpinArrow"}]}
    ]})");
    std::vector<std::string> faults;
    EXPECT_EQ(engine::SceneLoader::Build(doc, "w.json", faults), nullptr);
    const auto has = [&](const std::string& text) { return std::find(faults.begin(), faults.end(), text) != faults.end(); };
    EXPECT_TRUE(has("w.json: Panel: SpinWheel.spin: segment \"Disc/lots\" must be named by its prize, a whole number "
                    "of coins"));
    // Turned 90 degrees or more, the pointer (at 90 degrees) looks at the empty lower half.
    EXPECT_TRUE(std::any_of(faults.begin(), faults.end(), [](const std::string& f) {
        return f.find("SpinWheel.spin: with the disc turned ") != std::string::npos &&
               f.find(" degrees the pointer meets no segment") != std::string::npos;
    })) << ::testing::PrintToString(faults);
    EXPECT_FALSE(std::any_of(faults.begin(), faults.end(), [](const std::string& f) {
        return f.find("with the disc turned 0 degrees") != std::string::npos;
    }));
}

}  // namespace
