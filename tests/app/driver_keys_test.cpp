// The driver's held keys on a walking mother (tests/fixtures/keys: "Mother" with a
// PlayerWalker at 4 m/s, facing +z): `hold` walks her for the time asked, `keydown`
// and `keyup` hold keys between other commands, several at once; unknown keys and
// bad times fail with a clear error and hold nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/driver.h"
#include "app/session.h"

namespace {

using nlohmann::json;

class DriverKeysTest : public testing::Test {
protected:
    void SetUp() override {
        cradle::SessionOptions options;
        options.scenesDir = std::string(CRADLE_SOURCE_DIR) + "/tests/fixtures/keys";
        std::vector<std::string> faults;
        ASSERT_TRUE(session.Open(options, faults)) << (faults.empty() ? "" : faults.front());
        driver = std::make_unique<cradle::Driver>(session.engine());
        Answer("frames 1");
    }

    json Answer(const std::string& line, bool ok = true) {
        std::string out;
        EXPECT_EQ(driver->Execute(line, out), ok) << line << ": " << out;
        return json::parse(out);
    }
    // The mother's world position.
    json At() { return Answer("object Mother")["value"]["position"]; }
    double Moved(const json& from, int axis) { return At()[axis].get<double>() - from[axis].get<double>(); }

    cradle::Session session;
    std::unique_ptr<cradle::Driver> driver;
};

TEST_F(DriverKeysTest, HoldWalksForTheTimeAskedThenLetsGo) {
    const json start = At();
    const json answer = Answer("hold Up 1.5");
    EXPECT_EQ(answer["frame"], 1 + 90);
    EXPECT_NEAR(answer["realtime"].get<double>(), 91.0 / 60.0, 1e-9);
    EXPECT_NEAR(Moved(start, 2), 4 * 1.5, 0.05);  // speed x seconds
    EXPECT_NEAR(Moved(start, 0), 0, 1e-6);
    // Released: she stands.
    const json after = At();
    Answer("frames 30");
    EXPECT_NEAR(Moved(after, 2), 0, 1e-6);
}

TEST_F(DriverKeysTest, KeydownHoldsAcrossCommandsAndKeysCombine) {
    const json start = At();
    Answer("keydown W");
    Answer("keydown D");
    Answer("frames 60");
    // Up and right at once: one second along the diagonal at her speed.
    EXPECT_NEAR(Moved(start, 2), 4 / std::sqrt(2.0), 0.05);
    EXPECT_NEAR(Moved(start, 0), 4 / std::sqrt(2.0), 0.05);
    Answer("keyup D");
    const json straight = At();
    Answer("frames 30");
    EXPECT_NEAR(Moved(straight, 2), 2, 0.05);
    EXPECT_NEAR(Moved(straight, 0), 0, 1e-6);
    Answer("keyup W");
    Answer("keyup W");  // letting go of a key that is up is no fault
    const json still = At();
    Answer("frames 30");
    EXPECT_NEAR(Moved(still, 2), 0, 1e-6);
}

TEST_F(DriverKeysTest, HoldLetsGoOfAKeyThatKeydownHeld) {
    Answer("keydown Up");
    Answer("hold Up 0.5");
    const json after = At();
    Answer("frames 30");
    EXPECT_NEAR(Moved(after, 2), 0, 1e-6);
}

TEST_F(DriverKeysTest, UnknownKeysAndBadTimesFailAndHoldNothing) {
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"hold Foo 1", "hold: unknown key \"Foo\""},
        {"hold up 1", "hold: unknown key \"up\""},
        {"keydown Shift", "keydown: unknown key \"Shift\""},
        {"keyup", "keyup: missing NAME (a key)"},
        {"key Nope", "key: unknown key \"Nope\""},
        {"hold Up", "hold: missing SECONDS"},
        {"hold Up x", "hold: expected a number of seconds above 0, got \"x\""},
        {"hold Up -1", "hold: expected a number of seconds above 0, got \"-1\""},
        {"hold Up 0", "hold: expected a number of seconds above 0, got \"0\""},
        {"hold Up nan", "hold: expected a number of seconds above 0, got \"nan\""},
        {"hold Up 1e300", "hold: \"1e300\" seconds is too many frames"},
        {"hold Up 1 2", "hold: unexpected \"2\""},
        {"keydown Up Left", "keydown: unexpected \"Left\""},
    };
    const json start = At();
    for (const auto& c : cases) {
        const json answer = Answer(c.line, false);
        EXPECT_EQ(answer["ok"], false) << c.line;
        EXPECT_EQ(answer["error"].get<std::string>().rfind(c.error, 0), 0u) << c.line << ": " << answer;
    }
    Answer("frames 30");
    EXPECT_NEAR(Moved(start, 2), 0, 1e-6);
    EXPECT_EQ(Answer("frames 0")["frame"], 31);
}

}  // namespace
