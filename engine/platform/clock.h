// The local date and time. It starts at the configured time (or the machine's
// local time), can be set by tests and the driver, and then runs on with the
// frame loop's real time, so a headless run is deterministic.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A local calendar date and time of day, to the second, with a fraction.
struct DateTime {
    int64_t seconds = 0;   // whole seconds since 1970-01-01T00:00:00 local
    double fraction = 0;   // [0, 1)

    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // "YYYY-MM-DDTHH:MM:SS"; nullopt when malformed or out of range.
    static std::optional<DateTime> Parse(std::string_view text);
    std::string ToString() const;  // "YYYY-MM-DDTHH:MM:SS"

    int Year() const;
    int Month() const;      // 1..12
    int Day() const;        // 1..31
    int Hour() const;
    int Minute() const;
    int Second() const;
    int DayOfWeek() const;  // 0 = Sunday .. 6 = Saturday
    int DayOfYear() const;  // 1..366
    const char* WeekdayName() const;  // "Sunday" ..
    double SecondsOfDay() const;       // time of day in seconds, with the fraction
    DateTime AddSeconds(double s) const;
    double SecondsSince(const DateTime& earlier) const;
    bool operator==(const DateTime&) const = default;
};

class Clock {
public:
    // `realtime` gives the run's unscaled seconds; `start` empty: the machine's local time.
    Clock(std::function<double()> realtime, std::optional<DateTime> start);
    DateTime Now() const;
    void Set(DateTime now);

private:
    std::function<double()> realtime_;
    DateTime base_;
    double realtimeAtBase_ = 0;
};

}  // namespace engine
