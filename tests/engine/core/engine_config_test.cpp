/*
 * Checks how a run configuration in JSON becomes an EngineConfig. FromJson fills a config the
 * caller already owns, returns whether it succeeded and reports a failure through the error
 * string. The tests cover a complete document, partial and empty ones that must leave other fields
 * as they were, a seed at the top of its range, and a table of faulty documents. For those the
 * message must begin with the path of the offending member, and the config must stay unchanged.
 */
#include "engine/core/engine_config.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using nlohmann::json;

// Besides the members read into typed fields, this holds "crosspromo" and "ads" sections, which
// the test below expects to find again through raw.
const char* kFullConfig = R"({
  "clock": "2026-12-22T10:00:00",
  "seed": 1,
  "device": { "memoryMB": 4096, "dpi": 320.0, "online": true, "nativeAttach": true,
              "screen": [2400, 1080], "installedPackages": ["com.Marrowind.example"] },
  "app": { "identifier": "com.cradle.game", "displayName": "Cradle",
           "storeBase": "https://store.example", "siteBase": "https://studio.example" },
  "crosspromo": { "feedUrl": "http://127.0.0.1:8080/ad/1.json",
                  "backscreenFeedUrl": "http://127.0.0.1:8080/ad/1.json" },
  "ads": { "latency": 0.5, "showSeconds": 1.0,
           "mediation": { "interstitial": "fill", "rewarded": "fill" },
           "direct": { "rewarded": "nofill" } }
})";

// Covers the typed fields one by one, then the raw copy of the whole document.
TEST(EngineConfigTest, ReadsTheFullExample) {
    EngineConfig c;
    std::string error;
    json doc = json::parse(kFullConfig);
    ASSERT_TRUE(EngineConfig::FromJson(doc, c, error)) << error;
    EXPECT_EQ(c.clock, "2026-12-22T10:00:00");
    EXPECT_EQ(c.seed, 1u);
    EXPECT_EQ(c.device.memoryMB, 4096);
    EXPECT_EQ(c.device.dpi, 320.0f);
    EXPECT_TRUE(c.device.online);
    EXPECT_TRUE(c.device.nativeAttach);
    EXPECT_EQ(c.device.installedPackages, std::vector<std::string>{"com.Marrowind.example"});
    // The two-element "screen" array is split into separate fields, width first.
    EXPECT_EQ(c.device.screenWidth, 2400);
    EXPECT_EQ(c.device.screenHeight, 1080);
    EXPECT_EQ(c.app.identifier, "com.cradle.game");
    EXPECT_EQ(c.app.displayName, "Cradle");
    EXPECT_EQ(c.app.storeBase, "https://store.example");
    EXPECT_EQ(c.app.siteBase, "https://studio.example");
    // The document is kept whole, so settings without a typed field here, such as the feed address
    // checked next, can still be looked up by key.
    EXPECT_EQ(c.raw, doc);
    EXPECT_EQ(c.raw["crosspromo"]["feedUrl"], "http://127.0.0.1:8080/ad/1.json");
}

// Parsing lays the document over the config that is passed in. Fields it doesn't mention keep what
// they held before, whether set by the caller or by default.
TEST(EngineConfigTest, AbsentMembersKeepTheirValues) {
    EngineConfig c;
    // Both are set before parsing and named nowhere in the document, so a FromJson that started
    // from a fresh config would lose them and fail here.
    c.dataDir = "/tmp/data";
    c.logToStderr = false;
    std::string error;
    ASSERT_TRUE(EngineConfig::FromJson(json::parse(R"({"device": {"dpi": 480, "online": false},
                                                      "app": {"displayName": "Other"}})"),
                                       c, error))
        << error;
    EXPECT_EQ(c.dataDir, "/tmp/data");
    EXPECT_FALSE(c.logToStderr);
    // Clock and seed have no default: they test as false until a document supplies them, so "not
    // given" can be told from a seed of 0.
    EXPECT_FALSE(c.clock);
    EXPECT_FALSE(c.seed);
    EXPECT_EQ(c.device.dpi, 480.0f);
    EXPECT_FALSE(c.device.online);
    // A "device" object that names only dpi and online must not reset its neighbours, so memoryMB
    // and nativeAttach still have their defaults.
    EXPECT_EQ(c.device.memoryMB, 4096);
    EXPECT_TRUE(c.device.nativeAttach);
    EXPECT_EQ(c.app.displayName, "Other");
    EXPECT_EQ(c.app.identifier, "com.cradle.game");

    EngineConfig empty;
    // An empty object is a valid document: the defaults stand and raw is an empty object.
    ASSERT_TRUE(EngineConfig::FromJson(json::object(), empty, error));
    EXPECT_EQ(empty.device.memoryMB, 4096);
    EXPECT_EQ(empty.raw, json::object());
}

// The seed is 2^64 - 1, the largest 64-bit unsigned value. Read through a double it would round up
// to 2^64, and a signed 64-bit integer can't hold it, so this passes only if the number stays
// unsigned all the way.
TEST(EngineConfigTest, LargeSeedsAreKeptWhole) {
    EngineConfig c;
    std::string error;
    ASSERT_TRUE(EngineConfig::FromJson(json::parse(R"({"seed": 18446744073709551615})"), c, error)) << error;
    EXPECT_EQ(c.seed, UINT64_MAX);
}

// A document that parses as JSON but must be refused, with the beginning of the message it should
// give.
struct WrongCase {
    const char* doc;
    const char* error;
};

// Several rows sit just past a limit: 2000.5 for a dpi of at most 2000, 1080 paired with a width
// of 8193, a height of 0. February 30 has the right shape but is no real day, and 99999999999 is
// whole but too large for a 32-bit int. A null counts as a wrong type, not as an absent member.
// List elements are named by index, so the second package is installedPackages[1].
const WrongCase kWrongCases[] = {
    {R"([1, 2])", "run config: expected an object"},
    {R"({"clock": 20261222})", "clock: expected a string"},
    {R"({"clock": null})", "clock: expected a string"},
    {R"({"clock": "2026-12-22 10:00:00"})", "clock: expected a local time \"YYYY-MM-DDTHH:MM:SS\", got"},
    {R"({"clock": "2026-02-30T10:00:00"})", "clock: expected a local time"},
    {R"({"clock": "tomorrow"})", "clock: expected a local time"},
    {R"({"seed": "1"})", "seed: expected a number"},
    {R"({"seed": 1.5})", "seed: expected a whole number"},
    {R"({"seed": -1})", "seed: expected a number of zero or more"},
    {R"({"device": 1})", "device: expected an object"},
    {R"({"device": {"memoryMB": "4G"}})", "device.memoryMB: expected a number"},
    {R"({"device": {"memoryMB": 1.5}})", "device.memoryMB: expected a whole number"},
    {R"({"device": {"memoryMB": 99999999999}})", "device.memoryMB: out of range"},
    {R"({"device": {"dpi": "high"}})", "device.dpi: expected a number"},
    {R"({"device": {"dpi": 1e300}})", "device.dpi: expected a number from 50 to 2000, got 1e+300"},
    {R"({"device": {"dpi": -1e300}})", "device.dpi: expected a number from 50 to 2000"},
    {R"({"device": {"dpi": 0}})", "device.dpi: expected a number from 50 to 2000, got 0"},
    {R"({"device": {"dpi": 2000.5}})", "device.dpi: expected a number from 50 to 2000"},
    {R"({"device": {"dpi": 1000000}})", "device.dpi: expected a number from 50 to 2000"},
    {R"({"device": {"online": 1}})", "device.online: expected true or false"},
    {R"({"device": {"nativeAttach": "no"}})", "device.nativeAttach: expected true or false"},
    {R"({"device": {"screen": [2400]}})", "device.screen: expected [width, height]"},
    {R"({"device": {"screen": [2400, 0]}})", "device.screen: expected [width, height]"},
    {R"({"device": {"screen": [8193, 1080]}})", "device.screen: expected [width, height]"},
    {R"({"device": {"screen": [2400.5, 1080]}})", "device.screen: expected [width, height]"},
    {R"({"device": {"screen": "2400x1080"}})", "device.screen: expected [width, height]"},
    {R"({"device": {"installedPackages": "com.a"}})", "device.installedPackages: expected a list of strings"},
    {R"({"device": {"installedPackages": ["com.a", 2]}})", "device.installedPackages[1]: expected a string"},
    {R"({"app": []})", "app: expected an object"},
    {R"({"app": {"identifier": 5}})", "app.identifier: expected a string"},
    {R"({"app": {"displayName": false}})", "app.displayName: expected a string"},
    {R"({"app": {"storeBase": {}}})", "app.storeBase: expected a string"},
    {R"({"app": {"siteBase": null}})", "app.siteBase: expected a string"},
};

// Each row gets a fresh config and error string, so nothing carries over from the row before, and
// the trace names the document that failed.
TEST(EngineConfigTest, AMemberOfTheWrongTypeIsAnErrorNamingIt) {
    for (const auto& c : kWrongCases) {
        SCOPED_TRACE(c.doc);
        EngineConfig config;
        // A marker that differs from the default, so the check after the call would notice both an
        // overwrite and a reset.
        config.app.displayName = "unchanged";
        std::string error;
        EXPECT_FALSE(EngineConfig::FromJson(json::parse(c.doc), config, error));
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test. A row may therefore leave out the tail of a message, such as the rejected
        // value after "got".
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(config.app.displayName, "unchanged");  // a faulty document changes nothing
        // The raw copy must not be stored either when the document is refused; it stays the empty
        // object of a new config.
        EXPECT_EQ(config.raw, json::object());
    }
}

}  // namespace
}  // namespace engine
