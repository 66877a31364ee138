/*
 * Checks calendar arithmetic and the clock built on it. The DateTime tests send text, civil fields
 * and raw second counts through the type and expect every route to agree on the same whole seconds
 * since 1970-01-01, with any fraction kept apart. The Clock tests pass in a lambda as the source
 * of real time, so a test moves time by assigning a variable and nothing has to sleep. Only the
 * last test reads the machine's own clock.
 */
#include "engine/platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <random>

namespace engine {
namespace {

// An accepted text must also print back unchanged, so a row marked valid has to be in exactly the
// form ToString writes.
struct ParseCase {
    const char* text;
    bool valid;
};

// Some refused rows are as long as a valid text, 19 characters, so a length check alone would let
// them through: " 2026-01-01T00:00:0" starts with a space, and "+026-01-01T00:00:00" would pass as
// year 26 with a number parser that takes signs.
const ParseCase kParseCases[] = {
    {"2026-12-22T10:00:00", true},
    {"2024-02-29T00:00:00", true},   // leap year
    {"2000-02-29T12:30:45", true},   // divisible by 400: leap
    {"2026-02-28T23:59:59", true},
    {"1970-01-01T00:00:00", true},
    {"0001-01-01T00:00:00", true},
    {"9999-12-31T23:59:59", true},
    {"2026-02-29T00:00:00", false},  // not a leap year
    {"1900-02-29T00:00:00", false},  // divisible by 100 only: not leap
    {"2026-04-31T00:00:00", false},
    {"2026-00-10T00:00:00", false},
    {"2026-13-01T00:00:00", false},
    {"2026-01-00T00:00:00", false},
    {"2026-01-32T00:00:00", false},
    {"2026-01-01T24:00:00", false},
    {"2026-01-01T00:60:00", false},
    {"2026-01-01T00:00:60", false},
    {"2026-1-01T00:00:00", false},
    {"2026-01-01 00:00:00", false},
    {"2026-01-01T00:00", false},
    {"2026-01-01T00:00:00Z", false},
    {"2026-01-01T00:00:00 ", false},
    {" 2026-01-01T00:00:0", false},
    {"2026/01/01T00:00:00", false},
    {"20a6-01-01T00:00:00", false},
    {"2026-01-01T0x:00:00", false},
    {"+026-01-01T00:00:00", false},
    {"", false},
};

TEST(DateTimeTest, ParseAcceptsOnlyRealDatesInTheExactForm) {
    for (const auto& c : kParseCases) {
        SCOPED_TRACE(c.text);
        auto t = DateTime::Parse(c.text);
        EXPECT_EQ(t.has_value(), c.valid);
        if (t) {
            EXPECT_EQ(t->ToString(), c.text);
        }
    }
}

TEST(DateTimeTest, FieldsOfAParsedDate) {
    auto t = DateTime::Parse("2024-02-29T13:45:07");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Year(), 2024);
    EXPECT_EQ(t->Month(), 2);
    EXPECT_EQ(t->Day(), 29);
    EXPECT_EQ(t->Hour(), 13);
    EXPECT_EQ(t->Minute(), 45);
    EXPECT_EQ(t->Second(), 7);
    // 31 days of January plus 29 of February.
    EXPECT_EQ(t->DayOfYear(), 60);
    EXPECT_EQ(t->SecondsOfDay(), 13 * 3600 + 45 * 60 + 7);
    EXPECT_EQ(*t, DateTime::FromCivil(2024, 2, 29, 13, 45, 7));
    EXPECT_EQ(DateTime::FromCivil(1970, 1, 1).seconds, 0);
}

TEST(DateTimeTest, WeekdayOfKnownDates) {
    // Days before 1970 count negative, and % in C++ then gives a negative remainder. 1969-12-31 is
    // day -1, one back from Thursday (4), so it must come out as 3, Wednesday. The 2038 row is
    // 2^31 seconds, one more than a signed 32-bit count can hold.
    const std::pair<const char*, const char*> cases[] = {
        {"1970-01-01T00:00:00", "Thursday"}, {"1969-12-31T23:59:59", "Wednesday"},
        {"2000-01-01T12:00:00", "Saturday"}, {"2024-02-29T00:00:00", "Thursday"},
        {"2026-12-22T10:00:00", "Tuesday"},  {"1900-03-01T00:00:00", "Thursday"},
        {"1600-02-29T00:00:00", "Tuesday"},  {"2038-01-19T03:14:08", "Tuesday"},
    };
    const char* names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (const auto& [text, weekday] : cases) {
        SCOPED_TRACE(text);
        auto t = DateTime::Parse(text);
        ASSERT_TRUE(t);
        EXPECT_STREQ(t->WeekdayName(), weekday);
        EXPECT_STREQ(names[t->DayOfWeek()], weekday);
    }
}

TEST(DateTimeTest, DayOfYearCountsLeapDays) {
    EXPECT_EQ(DateTime::FromCivil(2024, 12, 31).DayOfYear(), 366);
    EXPECT_EQ(DateTime::FromCivil(2023, 12, 31).DayOfYear(), 365);
    // 31 + 28 + 1 = 60, and one more in the leap year 2024.
    EXPECT_EQ(DateTime::FromCivil(2023, 3, 1).DayOfYear(), 60);
    EXPECT_EQ(DateTime::FromCivil(2024, 3, 1).DayOfYear(), 61);
    EXPECT_EQ(DateTime::FromCivil(1969, 1, 1).DayOfYear(), 1);
}

// The calendar arithmetic agrees with the C library's UTC conversion over a wide
// range, before 1970 included.
TEST(DateTimeTest, CivilFieldsAgreeWithTheCLibrary) {
    std::mt19937_64 gen(7);
    // Roughly the years 1019 to 5138.
    std::uniform_int_distribution<int64_t> seconds(-30'000'000'000, 100'000'000'000);
    for (int i = 0; i < 5000; ++i) {
        DateTime t;
        t.seconds = seconds(gen);
        time_t raw = static_cast<time_t>(t.seconds);
        tm utc{};
        ASSERT_NE(gmtime_r(&raw, &utc), nullptr);
        SCOPED_TRACE(t.seconds);
        // tm counts years from 1900 and both months and days of the year from 0, hence the added
        // offsets; tm_mday and tm_wday compare directly.
        ASSERT_EQ(t.Year(), utc.tm_year + 1900);
        ASSERT_EQ(t.Month(), utc.tm_mon + 1);
        ASSERT_EQ(t.Day(), utc.tm_mday);
        ASSERT_EQ(t.Hour(), utc.tm_hour);
        ASSERT_EQ(t.Minute(), utc.tm_min);
        ASSERT_EQ(t.Second(), utc.tm_sec);
        ASSERT_EQ(t.DayOfWeek(), utc.tm_wday);
        ASSERT_EQ(t.DayOfYear(), utc.tm_yday + 1);
        ASSERT_EQ(DateTime::FromCivil(t.Year(), t.Month(), t.Day(), t.Hour(), t.Minute(), t.Second()), t);
    }
}

TEST(DateTimeTest, AddSecondsKeepsTheFraction) {
    DateTime t = DateTime::FromCivil(2026, 12, 31, 23, 59, 59);
    DateTime a = t.AddSeconds(0.25);
    EXPECT_EQ(a.seconds, t.seconds);
    EXPECT_DOUBLE_EQ(a.fraction, 0.25);
    // 0.25 + 0.75 is exact in binary, so the sum carries a whole second and leaves a fraction of
    // exactly 0.
    DateTime b = a.AddSeconds(0.75);
    EXPECT_EQ(b.ToString(), "2027-01-01T00:00:00");
    EXPECT_EQ(b.fraction, 0.0);
    // The fraction stays at or above 0: going back half a second borrows a whole one, giving
    // seconds - 1 and +0.5.
    DateTime c = t.AddSeconds(-0.5);
    EXPECT_EQ(c.seconds, t.seconds - 1);
    EXPECT_DOUBLE_EQ(c.fraction, 0.5);
    EXPECT_DOUBLE_EQ(b.SecondsSince(c), 1.5);
    EXPECT_DOUBLE_EQ(c.SecondsSince(b), -1.5);
    // 60 days on from 31 December: 31 reach 31 January, 28 more reach 28 February, and the last
    // one 1 March.
    EXPECT_EQ(t.AddSeconds(86400 * 60).ToString(), "2027-03-01T23:59:59");
}

TEST(ClockTest, StartsAtTheGivenTimeAndRunsOnWithRealTime) {
    double realtime = 12.0;  // the run has been going for a while when the clock starts
    // The lambda captures by reference, so later assignments to realtime reach the clock. The 12
    // seconds already elapsed must not be added to the start time.
    Clock clock([&] { return realtime; }, DateTime::Parse("2026-12-22T23:59:30"));
    EXPECT_EQ(clock.Now().ToString(), "2026-12-22T23:59:30");
    realtime += 90.5;
    DateTime now = clock.Now();
    EXPECT_EQ(now.ToString(), "2026-12-23T00:01:00");
    EXPECT_DOUBLE_EQ(now.fraction, 0.5);
    EXPECT_STREQ(now.WeekdayName(), "Wednesday");
}

TEST(ClockTest, SetTakesEffectAndRunsOnFromThere) {
    double realtime = 0;
    Clock clock([&] { return realtime; }, DateTime::Parse("2026-01-01T00:00:00"));
    realtime = 100;
    clock.Set(*DateTime::Parse("2030-06-15T08:00:00"));
    EXPECT_EQ(clock.Now().ToString(), "2030-06-15T08:00:00");
    realtime = 160;
    EXPECT_EQ(clock.Now().ToString(), "2030-06-15T08:01:00");
}

TEST(ClockTest, WithoutAStartItShowsTheMachinesLocalTime) {
    Clock clock([] { return 0.0; }, std::nullopt);
    time_t raw = time(nullptr);
    tm local{};
    localtime_r(&raw, &local);
    DateTime machine = DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                           local.tm_min, local.tm_sec);
    // The test and the clock read the machine's time at slightly different moments, so they are
    // compared with a tolerance.
    EXPECT_LT(std::abs(clock.Now().SecondsSince(machine)), 5.0);
}

}  // namespace
}  // namespace engine
