// Numbers in driver commands: the whole word is the number, or it is refused.
#include "app/parse.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Runs tables of words through ParseInt and ParseDouble, where an empty optional marks a word that
// must be refused, and then checks ParseFloat at an exact value and past its range.
TEST(DriverNumbers, IntsAreWholeDecimalWordsIn32Bits) {
    // The minimum is written as -2147483647 - 1 because 2147483648 does not fit in an int; as
    // input, that same number must be refused, not wrapped.
    const std::pair<std::string, std::optional<int>> cases[] = {
        {"0", 0},           {"42", 42},         {"-7", -7},        {"+5", 5},
        {"2147483647", 2147483647},             {"-2147483648", -2147483647 - 1},
        {"2147483648", {}}, {"", {}},           {" 1", {}},        {"1 ", {}},
        {"1.0", {}},        {"0x10", {}},       {"12abc", {}},     {"abc", {}},
    };
    for (const auto& [text, want] : cases) {
        int v = 99;
        EXPECT_EQ(cradle::ParseInt(text, v), want.has_value()) << '"' << text << '"';
        if (want) {
            EXPECT_EQ(v, *want) << text;
        }
    }
}

TEST(DriverNumbers, RealsRefuseWhatIsNotPlainlyANumber) {
    // A leading space, nan, inf and hexadecimal are forms strtod would accept; 1e999 is past the
    // largest double, about 1.8e308.
    const std::pair<std::string, std::optional<double>> cases[] = {
        {"0.5", 0.5}, {"-2", -2.0}, {".25", 0.25}, {"1e3", 1000.0}, {"+1.5", 1.5},
        {"nan", {}},  {"inf", {}},  {"-inf", {}},  {"1e999", {}},   {"0x1p3", {}},
        {"", {}},     {" 1", {}},   {"1s", {}},    {"1,5", {}},
    };
    for (const auto& [text, want] : cases) {
        double v = 99;
        EXPECT_EQ(cradle::ParseDouble(text, v), want.has_value()) << '"' << text << '"';
        if (want) {
            EXPECT_DOUBLE_EQ(v, *want) << text;
        }
    }
    float f = 0;
    EXPECT_TRUE(cradle::ParseFloat("0.25", f));
    // 0.25 is a power of two and exact in a float, so plain equality is enough.
    EXPECT_EQ(f, 0.25f);
    EXPECT_FALSE(cradle::ParseFloat("1e39", f));  // beyond float
}

}  // namespace
