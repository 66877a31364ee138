/*
 * Converts between a running count of local seconds and calendar fields, and keeps a settable
 * clock on top of it. DaysFromCivil and CivilFromDays are inverses, so the calendar getters derive
 * their fields from the count instead of storing them. Clock holds a base time and the realtime
 * reading taken with it; Now adds the realtime elapsed since then, and Set renews both.
 */
#include "engine/platform/clock.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace engine {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Rounds toward negative infinity, where C++ division truncates toward zero. One second before the
// epoch, -1 / 86400 is 0, but FloorDiv gives day -1 and FloorMod gives second 86399.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// Days since 1970-01-01 of a proleptic Gregorian date. Years are counted in eras
// of 400 years (146097 days), each starting on March 1st, so the leap day falls at
// the end of a year of the era.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;                                   // [0, 399]
    // Months run from March = 0 to February = 11, and (153 * month + 2) / 5 is the number of days
    // before one: 31 for April, 306 for January.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;  // [0, 365]
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;           // [0, 146096]
    // 719468 is the day count from 0000-03-01 to 1970-01-01: that date gives era 4, yoe 369 and
    // doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year;
    int month;
    int day;
};

Civil CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing, so the last day of a leap year stays in it: doe
    // 1460 gives 1459 / 365 = 3, not 4.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2), month, day};
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// `m` must be 1..12, since it indexes the table; Parse tests the month first.
int DaysInMonth(int64_t y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

int64_t DaysOf(const DateTime& t) { return FloorDiv(t.seconds, kSecondsPerDay); }

// Reads `count` decimal digits at `at`; false when any is not a digit.
bool Digits(std::string_view text, size_t at, size_t count, int& out) {
    out = 0;
    for (size_t i = at; i < at + count; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

}  // namespace

// Fields are not range-checked; an excess carries over, so hour 24 becomes midnight of the next
// day.
DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second) {
    DateTime t;
    t.seconds = DaysFromCivil(year, month, day) * kSecondsPerDay + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
    return t;
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    // The length is tested first, so the indexing here and in Digits stays within the text.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    int y, mo, d, h, mi, s;
    if (!Digits(text, 0, 4, y) || !Digits(text, 5, 2, mo) || !Digits(text, 8, 2, d) || !Digits(text, 11, 2, h) ||
        !Digits(text, 14, 2, mi) || !Digits(text, 17, 2, s))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return FromCivil(y, mo, d, h, mi, s);
}

std::string DateTime::ToString() const {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", Year(), Month(), Day(), Hour(), Minute(), Second());
    return buf;
}

int DateTime::Year() const { return static_cast<int>(CivilFromDays(DaysOf(*this)).year); }
int DateTime::Month() const { return CivilFromDays(DaysOf(*this)).month; }
int DateTime::Day() const { return CivilFromDays(DaysOf(*this)).day; }
int DateTime::Hour() const { return static_cast<int>(FloorMod(seconds, kSecondsPerDay) / 3600); }
int DateTime::Minute() const { return static_cast<int>(FloorMod(seconds, 3600) / 60); }
int DateTime::Second() const { return static_cast<int>(FloorMod(seconds, 60)); }

// 1970-01-01 was a Thursday.
int DateTime::DayOfWeek() const { return static_cast<int>(FloorMod(DaysOf(*this) + 4, 7)); }

int DateTime::DayOfYear() const {
    const int64_t days = DaysOf(*this);
    return static_cast<int>(days - DaysFromCivil(CivilFromDays(days).year, 1, 1) + 1);
}

const char* DateTime::WeekdayName() const {
    static constexpr const char* kNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return kNames[DayOfWeek()];
}

double DateTime::SecondsOfDay() const { return static_cast<double>(FloorMod(seconds, kSecondsPerDay)) + fraction; }

// The floor keeps the fraction in [0, 1) for negative steps: 0.25 - 0.5 = -0.25 becomes -1 whole
// second and 0.75.
DateTime DateTime::AddSeconds(double s) const {
    const double total = fraction + s;
    const double whole = std::floor(total);
    DateTime t;
    t.seconds = seconds + static_cast<int64_t>(whole);
    t.fraction = total - whole;
    if (t.fraction >= 1) {  // rounding of a tiny negative remainder
        t.fraction = 0;
        t.seconds += 1;
    }
    return t;
}

double DateTime::SecondsSince(const DateTime& earlier) const {
    return static_cast<double>(seconds - earlier.seconds) + (fraction - earlier.fraction);
}

namespace {

// The machine's local time, as a local calendar time counted like UTC.
DateTime MachineNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    DateTime t = DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                     local.tm_sec > 59 ? 59 : local.tm_sec);
    t.fraction = static_cast<double>(ts.tv_nsec) / 1e9;
    return t;
}

}  // namespace

Clock::Clock(std::function<double()> realtime, std::optional<DateTime> start) : realtime_(std::move(realtime)) {
    Set(start ? *start : MachineNow());
}

// Computed afresh from the base, so rounding does not build up between calls. With a base taken at
// 12.0, a reading of 14.5 gives base + 2.5 s; without a realtime source the clock stands still.
DateTime Clock::Now() const {
    const double now = realtime_ ? realtime_() : 0;
    return base_.AddSeconds(now - realtimeAtBase_);
}

void Clock::Set(DateTime now) {
    base_ = now;
    realtimeAtBase_ = realtime_ ? realtime_() : 0;
}

}  // namespace engine
