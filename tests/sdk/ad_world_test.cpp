// The ad world both networks share: which loads fill, the driver's overrides, the
// consent value read at start, the real-time schedule and the shown list.
#include "sdk/ad_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/platform.h"

namespace sdk {
namespace {

using nlohmann::json;

// Builds the run config with `ads` as the "ads" member of the raw settings. The settings have to
// be complete before the engine is constructed from them, which is why each test passes them here
// and not through the world. The json is taken by value and moved in, so a caller can hand over a
// braced literal.
engine::EngineConfig WithAds(json ads) {
    engine::EngineConfig c;
    c.logToStderr = false;
    // The double braces make an object with one member: nlohmann reads a list of pairs that start
    // with a string as an object, not as an array.
    c.raw = json{{"ads", std::move(ads)}};
    return c;
}

constexpr double kDt = 1.0 / 64;

// The config has no "ads" member at all here, which is a different case from the empty object that
// other tests pass. No fill is the answer for both networks, with a unit and with an empty one.
TEST(AdWorld, WithoutSettingsNothingFillsAndTheDefaultsHold) {
    engine::EngineConfig c;
    c.logToStderr = false;
    engine::Engine eng(c);
    AdWorld& world = adWorld();
    EXPECT_EQ(world.FillFor(AdNetwork::Mediation, AdFormat::Interstitial, "u"), AdFill::NoFill);
    EXPECT_EQ(world.FillFor(AdNetwork::Direct, AdFormat::Banner, ""), AdFill::NoFill);
    EXPECT_DOUBLE_EQ(world.latency(), 0.5);
    EXPECT_DOUBLE_EQ(world.showSeconds(), 1.0);
    EXPECT_EQ(world.npa(), 1) << "no stored consent asks for non-personalised ads";
}

TEST(AdWorld, TheRunConfigSetsFillPerNetworkAndFormat) {
    engine::Engine eng(WithAds({{"latency", 0.25},
                                {"showSeconds", 3},
                                {"mediation", {{"interstitial", "fill"}, {"banner", "nofill"}}},
                                {"direct", {{"rewarded", "fill"}}}}));
    AdWorld& world = adWorld();
    EXPECT_DOUBLE_EQ(world.latency(), 0.25);
    EXPECT_DOUBLE_EQ(world.showSeconds(), 3);
    EXPECT_EQ(world.FillFor(AdNetwork::Mediation, AdFormat::Interstitial, "any"), AdFill::Fill);
    EXPECT_EQ(world.FillFor(AdNetwork::Mediation, AdFormat::Banner, "any"), AdFill::NoFill);
    EXPECT_EQ(world.FillFor(AdNetwork::Direct, AdFormat::Rewarded, "any"), AdFill::Fill);
    // Direct lists only "rewarded", so its interstitial falls back to no fill although mediation
    // fills the same format.
    EXPECT_EQ(world.FillFor(AdNetwork::Direct, AdFormat::Interstitial, "any"), AdFill::NoFill)
        << "the networks are separate";
}

// One bad member doesn't spoil the others or stop the engine; each falls back to its default.
// Three are wrong: a latency that is text, a format name that doesn't exist ("popup") and a fill
// mode that doesn't exist ("maybe"), hence the three warnings counted at the end.
TEST(AdWorld, BadConfigMembersAreReportedAndIgnored) {
    engine::Engine eng(WithAds({{"latency", "soon"}, {"mediation", {{"popup", "fill"}, {"mrec", "maybe"}}}}));
    AdWorld& world = adWorld();
    EXPECT_DOUBLE_EQ(world.latency(), 0.5);
    EXPECT_EQ(world.FillFor(AdNetwork::Mediation, AdFormat::Mrec, ""), AdFill::NoFill);
    std::vector<std::string> warnings;
    // Since(0) gives the log from its beginning. Searching backwards from position 0 is a
    // starts-with test, so only lines that begin with "Ads:" count and other warnings of the
    // engine don't disturb the number.
    for (const auto& e : eng.platform().log.Since(0))
        if (e.text.rfind("Ads:", 0) == 0) warnings.push_back(e.text);
    EXPECT_EQ(warnings.size(), 3u);
}

// The most specific setting wins: first one for the unit, then one for the whole format, then the
// run config. Here the config fills interstitials, "menu" alone is set to nofill, and "game" still
// fills until the whole format is changed.
TEST(AdWorld, DriverOverridesGoFromUnitToFormatToConfig) {
    engine::Engine eng(WithAds({{"mediation", {{"interstitial", "fill"}}}}));
    AdWorld& world = adWorld();
    std::string error;
    ASSERT_TRUE(world.Configure(AdNetwork::Mediation, AdFormat::Interstitial, "nofill", "menu", error));
    EXPECT_EQ(world.FillFor(AdNetwork::Mediation, AdFormat::Interstitial, "menu"), AdFill::NoFill);
    EXPECT_EQ(world.FillFor(AdNetwork::Mediation, AdFormat::Interstitial, "game"), AdFill::Fill);
    // An empty unit means the whole format. It now hides the config's "fill" for "game", which has
    // no setting of its own.
    ASSERT_TRUE(world.Configure(AdNetwork::Mediation, AdFormat::Interstitial, "nofill", "", error));
    EXPECT_EQ(world.FillFor(AdNetwork::Mediation, AdFormat::Interstitial, "game"), AdFill::NoFill);
    // A whole-format setting replaces the unit settings made before it.
    ASSERT_TRUE(world.Configure(AdNetwork::Mediation, AdFormat::Interstitial, "fill", "", error));
    EXPECT_EQ(world.FillFor(AdNetwork::Mediation, AdFormat::Interstitial, "menu"), AdFill::Fill);
    // An unknown mode is refused with false, and the error text quotes the word so that the driver
    // can see what was wrong.
    EXPECT_FALSE(world.Configure(AdNetwork::Mediation, AdFormat::Interstitial, "often", "", error));
    EXPECT_NE(error.find("often"), std::string::npos);
}

// Expiry and injected notices are passed on through the callbacks a network attaches. Before
// Attach an injection fails and names the network; afterwards the callbacks run inside the call
// itself, since no frame is run before the list is checked.
TEST(AdWorld, ExpireAndInjectReachTheAttachedNetworkOnly) {
    engine::Engine eng(WithAds(json::object()));
    AdWorld& world = adWorld();
    std::string error;
    EXPECT_FALSE(world.Inject(AdNetwork::Direct, AdFormat::Rewarded, AdNotice::Revenue, "", error));
    EXPECT_NE(error.find("direct"), std::string::npos);
    std::vector<std::string> seen;
    world.Attach(
        AdNetwork::Direct, [&](AdFormat f, const std::string& u) { seen.push_back(std::string("expire ") + Name(f) + u); },
        [&](AdFormat f, AdNotice n, const std::string& u) {
            seen.push_back(std::string("inject ") + Name(f) + " " + Name(n) + u);
        });
    EXPECT_TRUE(world.Configure(AdNetwork::Direct, AdFormat::Rewarded, "expire", "", error));
    // Expiring ads of a network that isn't attached still succeeds, unlike Inject above, but it
    // reaches nobody: the direct callbacks record nothing for it.
    EXPECT_TRUE(world.Configure(AdNetwork::Mediation, AdFormat::Rewarded, "expire", "", error));
    EXPECT_TRUE(world.Inject(AdNetwork::Direct, AdFormat::Banner, AdNotice::Loaded, "x", error));
    // The unit is glued to the end of each entry: an empty one adds nothing, and "x" turns
    // "loaded" into "loadedx".
    EXPECT_EQ(seen, (std::vector<std::string>{"expire rewarded", "inject banner loadedx"}));
}

TEST(AdWorld, TheConsentReadAtStartIsKept) {
    engine::Engine eng(WithAds(json::object()));
    // Stored after the engine exists but before the first adWorld() call. The order matters: the
    // test relies on the value being picked up no sooner than that call, and a later change must
    // not show.
    eng.platform().prefs.SetInt("npa", 0);
    AdWorld& world = adWorld();
    EXPECT_EQ(world.npa(), 0);
    eng.platform().prefs.SetInt("npa", 1);
    EXPECT_EQ(world.npa(), 0) << "read once, at start";
}

// Due time decides the order, and equal due times run in the order they were scheduled. After(0.5)
// is scheduled first here but runs last, and "quarter a" precedes "quarter b".
TEST(AdWorld, WorksRunInAFrameOnRealTimeInDueOrder) {
    engine::Engine eng(WithAds(json::object()));
    AdWorld& world = adWorld();
    std::vector<std::string> ran;
    world.After(0.5, [&] { ran.push_back("half"); });
    world.After(0.25, [&] { ran.push_back("quarter a"); });
    world.After(0.25, [&] { ran.push_back("quarter b"); });
    world.After(0, [&] {
        ran.push_back("now");
        // Work scheduled from within running work waits for the next frame even with no delay.
        // Otherwise a callback that schedules itself again would keep one frame from ending.
        world.After(0, [&] { ran.push_back("after now"); });
    });
    EXPECT_TRUE(ran.empty()) << "nothing runs outside a frame";
    eng.time().timeScale = 0;  // the ad world ignores the pause
    eng.Frame(kDt);
    EXPECT_EQ(ran, (std::vector<std::string>{"now"}));
    eng.Frame(kDt);
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "after now"}));
    // Two frames have already run, so these make 15 in all, about 0.234 s, just short of the
    // quarter second.
    for (int i = 0; i < 13; ++i) eng.Frame(kDt);  // 15/64 s
    EXPECT_EQ(ran.size(), 2u);
    eng.Frame(kDt);  // 16/64 s
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "after now", "quarter a", "quarter b"}));
    // Brings the total to 32 frames, exactly 0.5 s.
    for (int i = 0; i < 16; ++i) eng.Frame(kDt);
    EXPECT_EQ(ran.back(), "half");
}

// A full-screen display: headless it ends by itself after its time, watched; with
// closeByPlayer it ends when closed, watched only once its time has run; a display
// the network dropped never ends.
struct DisplayCase {
    const char* name;
    bool closeByPlayer;
    int closeAtFrame;  // -1: nobody closes it
    bool drop;         // the network takes it off at frame 10
    std::vector<std::string> ends;  // "watched@FRAME" / "unwatched@FRAME"
    // gtest finds this by argument lookup and prints the case's name in failures instead of its
    // raw bytes.
    friend void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }
};

class Displays : public ::testing::TestWithParam<DisplayCase> {};

// Each frame runs before the drop or close of the same number, so a close takes effect in the
// following frame: closed at 32, the end is reported at 33, unwatched because 33/64 s is short of
// the full second. Closed at 100 it is reported at 101 as watched. The 200 frames, a little over 3
// s, outlast every case.
TEST_P(Displays, EndWhenTheirTimeRunsOrThePlayerClosesThem) {
    const DisplayCase& c = GetParam();
    engine::Engine eng(WithAds({{"showSeconds", 1.0}, {"closeByPlayer", c.closeByPlayer}}));
    AdWorld& world = adWorld();
    std::vector<std::string> ends;
    // Lives outside the loop because the end callback reads it by reference to note the frame it
    // ran in.
    int frame = 0;
    const uint64_t id = world.BeginDisplay(AdNetwork::Direct, AdFormat::Rewarded, "u", [&](bool watched) {
        ends.push_back(std::string(watched ? "watched@" : "unwatched@") + std::to_string(frame));
    });
    ASSERT_EQ(world.displays().size(), 1u);
    EXPECT_EQ(world.displays()[0].unit, "u");
    EXPECT_DOUBLE_EQ(world.Remaining(id), 1.0);
    for (frame = 1; frame <= 200; ++frame) {
        eng.Frame(kDt);
        if (frame == 10 && c.drop) world.DropDisplay(id);
        if (frame == c.closeAtFrame) {
            // Closing reports whether the display was still there. In the case that drops at frame
            // 10 and closes at 20 it is already gone, so the call returns false.
            EXPECT_EQ(world.CloseDisplay(id), !c.drop);
        }
    }
    EXPECT_EQ(ends, c.ends);
    // Only the display that nobody closes or drops may still be listed after the loop.
    EXPECT_TRUE(world.displays().empty() || (c.closeByPlayer && c.closeAtFrame < 0 && !c.drop));
    EXPECT_FALSE(world.CloseDisplay(id + 1)) << "no such display";
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Displays,
    ::testing::Values(DisplayCase{"HeadlessRunsItsTime", false, -1, false, {"watched@64"}},
                      DisplayCase{"HeadlessDropped", false, -1, true, {}},
                      DisplayCase{"PlayerClosesEarly", true, 32, false, {"unwatched@33"}},
                      DisplayCase{"PlayerClosesAfterTheTime", true, 100, false, {"watched@101"}},
                      DisplayCase{"PlayerNeverCloses", true, -1, false, {}},
                      DisplayCase{"PlayerDropped", true, 20, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdWorld, ShownEntriesAreStampedAndListedOnce) {
    engine::Engine eng(WithAds(json::object()));
    AdWorld& world = adWorld();
    // One frame first, so that the entries carry frame 1 and not the starting value.
    eng.Frame(kDt);
    world.RecordShown(AdNetwork::Mediation, AdFormat::Banner, "left", 0, AdSize{320, 50});
    world.RecordHidden(AdNetwork::Direct, AdFormat::Interstitial, "d0", 1);
    const auto all = world.ShownSince(0);
    ASSERT_EQ(all.size(), 2u);
    // The sequence number given is exclusive: asking from the first entry's number leaves only the
    // second.
    EXPECT_EQ(world.ShownSince(all[0].stamp.seq).size(), 1u);
    const json first = AdWorld::ToJson(all[0]);
    EXPECT_EQ(first["action"], "show");
    EXPECT_EQ(first["network"], "mediation");
    EXPECT_EQ(first["format"], "banner");
    EXPECT_EQ(first["unit"], "left");
    EXPECT_EQ(first["npa"], 0);
    EXPECT_EQ(first["size"], json::array({320, 50}));
    EXPECT_EQ(first["frame"], 1);
    const json second = AdWorld::ToJson(all[1]);
    EXPECT_EQ(second["action"], "hide");
    EXPECT_TRUE(second["size"].is_null());
    EXPECT_GT(second["seq"].get<uint64_t>(), first["seq"].get<uint64_t>());
}

// Each name must parse back to its own value. The lists are written out by hand, so a new format
// or notice has to be added here to be covered. Parsing is case-sensitive, so "Banner" gives no
// value.
TEST(AdWorld, NamesReadBackAsTheyAreWritten) {
    for (auto f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial, AdFormat::AppOpen,
                   AdFormat::Banner, AdFormat::Mrec})
        EXPECT_EQ(ParseAdFormat(Name(f)), f);
    for (auto n : {AdNotice::Revenue, AdNotice::Reward, AdNotice::Clicked, AdNotice::DisplayFailed, AdNotice::Hidden,
                   AdNotice::Loaded, AdNotice::LoadFailed})
        EXPECT_EQ(ParseAdNotice(Name(n)), n);
    EXPECT_EQ(ParseAdNetwork("direct"), AdNetwork::Direct);
    EXPECT_FALSE(ParseAdFormat("Banner").has_value());
}

}  // namespace
}  // namespace sdk
