#pragma once
// Local date and time on the Gregorian calendar, the timestamp text "dd-MM-yyyy HH:mm:ss",
// and the clock the game reads it from (the system's, or a settable one for tests).
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace pimbo::platform {

// A wall-clock moment in local time, whole seconds. Fields compare in declaration order, so
// <=> is chronological for valid values.
struct LocalDateTime {
    int year = 1970;
    int month = 1;   // 1 … 12
    int day = 1;     // 1 … days in the month
    int hour = 0;    // 0 … 23
    int minute = 0;  // 0 … 59
    int second = 0;  // 0 … 59

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
    friend auto operator<=>(const LocalDateTime&, const LocalDateTime&) = default;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);  // 0 for a month outside 1 … 12
bool isValid(const LocalDateTime& t);

// "dd-MM-yyyy HH:mm:ss", every field zero-padded (5 March 2024 9:07:00 gives "05-03-2024 09:07:00").
std::string toTimestampText(const LocalDateTime& t);

// Reads exactly the 19-character form above; nothing for any other text or an impossible date.
std::optional<LocalDateTime> parseTimestampText(std::string_view text);

// Real calendar arithmetic (leap years, month and year ends). Fields out of range in the input
// are carried over first (second 75 is the next minute's 15).
LocalDateTime addSeconds(const LocalDateTime& t, long long seconds);
long long secondsBetween(const LocalDateTime& from, const LocalDateTime& to);  // to − from
int dayOfWeek(const LocalDateTime& t);                                          // 0 Sunday … 6 Saturday

// Whole days since 1 January 1970 and back (a day count on the plain calendar, no time zone).
long long daysFromCivil(int year, int month, int day);
LocalDateTime civilFromDays(long long days);

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
};

// The device's local time (localtime_r, so the time zone and daylight saving apply).
class SystemClock final : public Clock {
public:
    LocalDateTime now() const override;
};

// One shared SystemClock.
const Clock& systemClock();

// A clock that moves only when told to. advance() keeps the part below a second, so sixty
// advances of 1/60 s move it by exactly one second.
class FakeClock final : public Clock {
public:
    FakeClock() = default;
    explicit FakeClock(const LocalDateTime& start) : now_(start) {}

    LocalDateTime now() const override { return now_; }
    void set(const LocalDateTime& t);
    void advance(double seconds);
    double subSecond() const { return fraction_; }  // 0 ≤ value < 1

private:
    LocalDateTime now_{};
    double fraction_ = 0;
};

}  // namespace pimbo::platform
