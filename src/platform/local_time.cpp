/*
 * Converts between calendar fields, day counts and seconds, and does date arithmetic in two ways.
 * The plain way gives every day 86400 seconds and rests on daysFromCivil and its inverse
 * civilFromDays. The zoned way goes through mktime and localtime_r, so daylight-saving changes
 * count, and it falls back to the plain way when a time cannot be placed. Both clocks pass their
 * time through withinWritableYears, and FakeClock moves by the zoned way.
 */
#include "platform/local_time.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace pimbo::platform {

namespace {

constexpr long long kSecondsPerDay = 86400;

// Rounds down where C++ division rounds toward zero, so times before 1970 land in the right day:
// -1 second is day -1 with 86399 seconds left, that is 23:59:59. b must not be zero.
long long floorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

long long toEpochSeconds(const LocalDateTime& t) {
    // Carry an out-of-range month into the year; days, hours, minutes and seconds are linear.
    long long monthIndex = static_cast<long long>(t.year) * 12 + (t.month - 1);
    // Month 14 of 2023 has index 24289, giving year 2024 and month 2; month 0 of 2024 gives
    // December 2023.
    int year = static_cast<int>(floorDiv(monthIndex, 12));
    int month = static_cast<int>(monthIndex - static_cast<long long>(year) * 12) + 1;
    long long days = daysFromCivil(year, month, 1) + (t.day - 1);
    return days * kSecondsPerDay + static_cast<long long>(t.hour) * 3600 +
           static_cast<long long>(t.minute) * 60 + t.second;
}

LocalDateTime fromEpochSeconds(long long s) {
    long long days = floorDiv(s, kSecondsPerDay);
    // Between 0 and 86399 even for negative s, so no time field comes out negative.
    long long rest = s - days * kSecondsPerDay;
    LocalDateTime t = civilFromDays(days);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

// Years the C library places on the time line in every zone we meet; beyond them, the plain calendar.
constexpr int kFirstZonedYear = 1;
constexpr int kLastZonedYear = 9999;

// Seconds since 1970-01-01 00:00 UTC of a wall time in the process's time zone, or nothing when the
// C library cannot place it. Out-of-range fields are carried by mktime as by the plain calendar.
std::optional<long long> zonedInstant(const LocalDateTime& t) {
    if (t.year < kFirstZonedYear || t.year > kLastZonedYear) return std::nullopt;
    std::tm parts{};
    parts.tm_year = t.year - 1900;
    parts.tm_mon = t.month - 1;
    parts.tm_mday = t.day;
    parts.tm_hour = t.hour;
    parts.tm_min = t.minute;
    parts.tm_sec = t.second;
    parts.tm_isdst = -1;  // the zone's rules decide
    // mktime returns -1 both on failure and for the last second before 1970 UTC; clearing errno
    // first lets the check below tell them apart.
    errno = 0;
    std::time_t r = std::mktime(&parts);
    if (r == static_cast<std::time_t>(-1) && errno != 0) return std::nullopt;
    return static_cast<long long>(r);
}

std::optional<LocalDateTime> zonedWallTime(long long instant) {
    std::time_t seconds = static_cast<std::time_t>(instant);
    std::tm parts{};
    if (!localtime_r(&seconds, &parts)) return std::nullopt;
    // A leap second can be reported as 60, which isValid would refuse, so it is held at 59.
    LocalDateTime t{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                    parts.tm_hour,        parts.tm_min,     parts.tm_sec > 59 ? 59 : parts.tm_sec};
    if (t.year < kFirstZonedYear || t.year > kLastZonedYear) return std::nullopt;
    return t;
}

// The caller must make sure that at + 1 lies inside s. Signs and spaces are refused, which a
// general number parser might accept.
bool twoDigits(std::string_view s, size_t at, int& out) {
    char a = s[at], b = s[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    out = (a - '0') * 10 + (b - '0');
    return true;
}

}  // namespace

// So 2000 and 2024 are leap years, while 1900 is not.
bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isValid(const LocalDateTime& t) {
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= daysInMonth(t.year, t.month) &&
           t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
           t.second <= 59;
}

// Counts days through 400-year eras of 146097 days each, with the year starting on 1 March so
// that the leap day falls at the end of the counted year.
long long daysFromCivil(int year, int month, int day) {
    // January and February belong to the counted year that began the March before.
    long long y = static_cast<long long>(year) - (month <= 2 ? 1 : 0);
    long long era = floorDiv(y, 400);
    long long yearOfEra = y - era * 400;                                          // 0 … 399
    long long monthFromMarch = month > 2 ? month - 3 : month + 9;                 // 0 … 11
    // Five months from March span 153 days, and the rounding puts each month's start in place:
    // April (1) begins at day 31, May (2) at day 61.
    long long dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;               // 0 … 365
    long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1 January 1970: era 4, year 369 of the era, day 306 of the year, hence 584388 + 135080 -
    // 719468 = 0.
    return era * 146097 + dayOfEra - 719468;  // 719468 days from 1 March 0000 to 1 January 1970
}

LocalDateTime civilFromDays(long long days) {
    long long z = days + 719468;
    long long era = floorDiv(z, 146097);
    long long dayOfEra = z - era * 146097;                                                // 0 … 146096
    // Takes the leap days out before dividing by 365. On the era's last day, 146096 - 100 + 4 - 1
    // = 145999 gives year 399; without the last term it would give 400.
    long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);  // 0 … 365
    // Undoes the month formula of daysFromCivil: day 30 gives 0 (March), day 31 gives 1 (April).
    long long monthFromMarch = (5 * dayOfYear + 2) / 153;                                // 0 … 11
    LocalDateTime t;
    t.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    t.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    t.year = static_cast<int>(yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0));
    return t;
}

std::string toTimestampText(const LocalDateTime& t) {
    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d %02d:%02d:%02d", t.day, t.month, t.year,
                          t.hour, t.minute, t.second);
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

std::optional<LocalDateTime> parseTimestampText(std::string_view s) {
    // The length is tested first, which keeps the indexing here and in twoDigits within the text.
    if (s.size() != 19 || s[2] != '-' || s[5] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    LocalDateTime t;
    int century = 0, yearInCentury = 0;
    if (!twoDigits(s, 0, t.day) || !twoDigits(s, 3, t.month) || !twoDigits(s, 6, century) ||
        !twoDigits(s, 8, yearInCentury) || !twoDigits(s, 11, t.hour) || !twoDigits(s, 14, t.minute) ||
        !twoDigits(s, 17, t.second))
        return std::nullopt;
    t.year = century * 100 + yearInCentury;
    // Digits alone would let 30-02-2024 through.
    if (!isValid(t)) return std::nullopt;
    return t;
}

LocalDateTime addSeconds(const LocalDateTime& t, long long seconds) {
    return fromEpochSeconds(toEpochSeconds(t) + seconds);
}

long long secondsBetween(const LocalDateTime& from, const LocalDateTime& to) {
    return toEpochSeconds(to) - toEpochSeconds(from);
}

// Real time passed: on a night when clocks jump from 02:00 to 03:00, 01:30 to 03:30 is 3600
// seconds, while secondsBetween gives 7200.
long long elapsedSeconds(const LocalDateTime& from, const LocalDateTime& to) {
    auto a = zonedInstant(from), b = zonedInstant(to);
    // Both must be zoned or neither: the two scales differ by the zone's offset, so mixing them
    // would add that offset to the result.
    if (a && b) return *b - *a;
    return secondsBetween(from, to);
}

int elapsedMinutes(const LocalDateTime& from, const LocalDateTime& to) {
    long long seconds = elapsedSeconds(from, to);
    // A clock set back counts as no time passed. Otherwise partial minutes are dropped, so 119
    // seconds is 1, and a huge span stops at the largest int.
    if (seconds <= 0) return 0;
    long long minutes = seconds / 60;
    return minutes > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(minutes);
}

LocalDateTime addElapsed(const LocalDateTime& t, long long seconds) {
    if (auto start = zonedInstant(t))
        if (auto later = zonedWallTime(*start + seconds)) return *later;
    return addSeconds(t, seconds);
}

LocalDateTime addCalendar(const LocalDateTime& t, int years, int months, long long days) {
    long long monthIndex = static_cast<long long>(t.year) * 12 + (t.month - 1) + static_cast<long long>(years) * 12 + months;
    int year = static_cast<int>(floorDiv(monthIndex, 12));
    int month = static_cast<int>(monthIndex - static_cast<long long>(year) * 12) + 1;
    // The day is cut to the month's length before days are added: 31 January 2024 plus one month
    // and one day is 29 February, then 1 March.
    int day = std::min(t.day, daysInMonth(year, month));
    LocalDateTime date = civilFromDays(daysFromCivil(year, month, day) + days);
    date.hour = t.hour;
    date.minute = t.minute;
    date.second = t.second;
    // A time of day that the date's daylight-saving change skips becomes the time it reads as.
    if (auto instant = zonedInstant(date))
        if (auto wall = zonedWallTime(*instant)) return *wall;
    return date;
}

int dayOfWeek(const LocalDateTime& t) {
    long long days = floorDiv(toEpochSeconds(t), kSecondsPerDay);
    long long weekday = (days + 4) % 7;  // 1 January 1970 was a Thursday
    // Sunday is 0. The remainder can be negative before 1970: day -5 gives -1, which becomes 6, a
    // Saturday.
    return static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
}

LocalDateTime withinWritableYears(const LocalDateTime& t) {
    // The whole date moves to the nearest end of the range, so later times stay no earlier than
    // the ones before them.
    if (t.year > kLastWritableYear) return LocalDateTime{kLastWritableYear, 12, 31, 23, 59, 59};
    if (t.year < kFirstWritableYear) return LocalDateTime{kFirstWritableYear, 1, 1, 0, 0, 0};
    return t;
}

LocalDateTime SystemClock::now() const {
    std::time_t seconds = std::time(nullptr);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return withinWritableYears(LocalDateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                                             parts.tm_min, parts.tm_sec > 59 ? 59 : parts.tm_sec});
}

const Clock& systemClock() {
    static const SystemClock clock;
    return clock;
}

void FakeClock::set(const LocalDateTime& t) {
    now_ = withinWritableYears(t);
    // A leftover part of a second would make the next advance tick early.
    fraction_ = 0;
}

void FakeClock::advance(double seconds) {
    // Sums of binary fractions such as 1/60 land a hair off the whole second; within a
    // nanosecond counts as the whole second.
    constexpr double kSnap = 1e-9;
    double total = fraction_ + seconds;
    // From 0.75, a step of 0.5 moves one second and keeps 0.25. A total just under 1 also counts
    // as 1, and its tiny negative remainder is reset to 0 below. A step back of 0.25 from 0 gives
    // -1 second and keeps 0.75.
    double whole = std::floor(total + kSnap);
    fraction_ = total - whole;
    if (fraction_ < kSnap) fraction_ = 0;
    if (whole != 0) now_ = withinWritableYears(addElapsed(now_, static_cast<long long>(whole)));
}

}  // namespace pimbo::platform
