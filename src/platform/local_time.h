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

// Arithmetic on the plain calendar (leap years, month and year ends), as if every day had 24 hours:
// no time zone, no daylight saving. Fields out of range in the input are carried over first
// (second 75 is the next minute's 15). Time that passes between two saved times is counted with
// the functions below instead.
LocalDateTime addSeconds(const LocalDateTime& t, long long seconds);
long long secondsBetween(const LocalDateTime& from, const LocalDateTime& to);  // to − from
int dayOfWeek(const LocalDateTime& t);                                          // 0 Sunday … 6 Saturday

// ---- Time that really passes ----
// Every count of time between two saved times, and every time added to a saved time, goes
// through these.
//
// A LocalDateTime is what the wall clock showed, without its offset from UTC. The time between two
// of them is the time that really passed: each is placed on the time line through the process's
// time zone (TZ, or the system's zone), so a night across the spring change counts the hours
// actually slept, one less than the wall clock suggests, and a night across the autumn change one
// more. The saved texts carry no offset, so a wall time the change skips (02:30 on the spring day
// in Berlin) reads as the same time after the change (03:30), and one that happens twice (02:30
// on the autumn day) reads as one of the two. Before year 1 and after 9999 the plain calendar is
// used.

// Seconds that really pass from `from` to `to`; negative when `to` is earlier.
long long elapsedSeconds(const LocalDateTime& from, const LocalDateTime& to);

// Whole minutes that really pass from `from` to `to`, for the needs that follow real time. A
// negative difference (the clock was moved back) counts as 0, so nothing is gained or lost, and a
// span too long for an int counts as INT_MAX instead of wrapping.
int elapsedMinutes(const LocalDateTime& from, const LocalDateTime& to);

// The wall time `seconds` really after `t` ("an hour after washing" is an hour of real time,
// across a daylight-saving change as well).
LocalDateTime addElapsed(const LocalDateTime& t, long long seconds);

// Calendar steps: the date moves by years and months (the day kept, or the month's last day when
// the month is shorter: 31 January + 1 month is 28 or 29 February), then by days; the time of day
// stays ("tomorrow at the same time", however long the day is); a time the daylight-saving change
// skips on the new date becomes the time it reads as (02:30 becomes 03:30).
LocalDateTime addCalendar(const LocalDateTime& t, int years, int months, long long days);

// Whole days since 1 January 1970 and back (a day count on the plain calendar, no time zone).
long long daysFromCivil(int year, int month, int day);
LocalDateTime civilFromDays(long long days);

// The years a saved time text can hold (four digits). A clock outside them (a device set to the
// year 10000) reads as the nearest end of this span, so what the game writes it can always read.
inline constexpr int kFirstWritableYear = 1;
inline constexpr int kLastWritableYear = 9999;
LocalDateTime withinWritableYears(const LocalDateTime& t);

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

// A clock that moves only when told to. advance() moves it as real time moves the wall clock
// (across a daylight-saving change as well) and keeps the part below a second, so sixty advances
// of 1/60 s move it by exactly one second.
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
