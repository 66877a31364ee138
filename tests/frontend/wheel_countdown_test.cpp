// The wheel's cooldown text shared by the menu label and the wheel panel.
#include <gtest/gtest.h>

#include <limits>

#include "frontend/wheel_countdown.h"

namespace {

TEST(WheelCountdown, RemainingIsAnHourFromTheLastSpin) {
    EXPECT_FLOAT_EQ(frontend::SpinCooldownRemaining(1800, 1000), 2800);
    EXPECT_FLOAT_EQ(frontend::SpinCooldownRemaining(36000, 36000), 3600);
    EXPECT_FLOAT_EQ(frontend::SpinCooldownRemaining(40000, 36000), -400);
}

TEST(WheelCountdown, TextHasWholeMinutesAndRoundedSecondsWithoutLeadingZeros) {
    struct Case {
        float remaining;
        const char* text;
    };
    const Case cases[] = {
        {2800, "0:46:40"},
        {1800, "0:30:0"},
        {3599, "0:59:59"},
        {65.4f, "0:1:5"},
        {65.5f, "0:1:6"},    // halves round up
        {59.6f, "0:0:60"},   // the seconds round within their minute
        {0.2f, "0:0:0"},
        {0, "0:0:0"},
        {-5, "0:0:0"},
        {std::numeric_limits<float>::quiet_NaN(), "0:0:0"},
    };
    for (const Case& c : cases) EXPECT_EQ(frontend::CooldownText(c.remaining), c.text) << c.remaining;
}

}  // namespace
