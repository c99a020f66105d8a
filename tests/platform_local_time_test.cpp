/*
 * Checks the timestamp text, the calendar arithmetic and the clocks that rest on both. Times
 * travel as plain field values. addSeconds and secondsBetween count every day as 86400 seconds,
 * while elapsedSeconds, elapsedMinutes and addElapsed count real time in the local zone, so a day
 * there can last 23 or 25 hours. Tests that depend on clock changes therefore set a ScopedTimeZone
 * before they compute anything.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/local_time.h"
#include "support/table_cases.h"
#include "support/time_zone.h"

namespace pimbo::platform {
namespace {

using pimbo::testing::caseName;
using pimbo::testing::PrintTo;
using pimbo::testing::ScopedTimeZone;

// Fields left out are zero, so a date alone means its midnight. Nothing is checked or carried
// here: 75 seconds stay 75, which one of the calendar cases needs.
LocalDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return LocalDateTime{y, mo, d, h, mi, s}; }

TEST(TimestampText, IsZeroPaddedAndReadsBack) {
    struct Case {
        LocalDateTime time;
        const char* text;
    };
    // The year 987 shows that the year is padded to four digits as well, as 0987, and reads back
    // as the same number.
    const Case cases[] = {
        {at(2024, 3, 5, 9, 7, 0), "05-03-2024 09:07:00"},
        {at(1999, 12, 31, 23, 59, 59), "31-12-1999 23:59:59"},
        {at(2026, 1, 1, 0, 0, 0), "01-01-2026 00:00:00"},
        {at(2024, 2, 29, 12, 30, 5), "29-02-2024 12:30:05"},
        {at(987, 6, 1, 1, 2, 3), "01-06-0987 01:02:03"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toTimestampText(c.time), c.text);
        EXPECT_EQ(parseTimestampText(c.text), c.time) << c.text;
    }
}

TEST(TimestampText, RejectsAnythingButTheStrictForm) {
    // The entries with a leading space or plus sign have the full 19 characters, so a check of the
    // length does not catch them. A lenient number reader would take both, which is why each place
    // must hold a digit.
    const char* bad[] = {
        "",
        "05-03-2024 09:07:0",    // short
        "05-03-2024 09:07:000",  // long
        "5-3-2024 9:7:0",        // unpadded
        " 5-03-2024 09:07:00",
        "05/03/2024 09:07:00",
        "05-03-2024T09:07:00",
        "05-03-2024 09.07.00",
        "+5-03-2024 09:07:00",
        "05-03-2o24 09:07:00",
        "00-01-2024 00:00:00",   // day 0
        "32-01-2024 00:00:00",
        "31-04-2024 00:00:00",   // April has 30 days
        "29-02-2023 00:00:00",   // not a leap year
        "29-02-1900 00:00:00",
        "01-00-2024 00:00:00",
        "01-13-2024 00:00:00",
        "01-01-2024 24:00:00",
        "01-01-2024 00:60:00",
        "01-01-2024 00:00:60",
    };
    for (const char* text : bad) EXPECT_EQ(parseTimestampText(text), std::nullopt) << '"' << text << '"';
    // 2000 divides by 400 and so has a 29 February, unlike 1900 in the list above. This keeps the
    // parser from passing by refusing that day in every century year.
    EXPECT_TRUE(parseTimestampText("29-02-2000 00:00:00"));
}

TEST(Calendar, AddsAndMeasuresAcrossMonthYearAndLeapDays) {
    struct Case {
        LocalDateTime from;
        long long seconds;
        LocalDateTime to;
    };
    const long long day = 86400;
    // From 1970 to 2000 there are 30 * 365 + 7 = 10957 days, and times 86400 that is 946684800. In
    // the last row 23:59:75 lies 15 seconds past midnight, so adding 0 seconds already moves the
    // date to 1 January.
    const Case cases[] = {
        {at(2024, 2, 28, 23, 59, 59), 1, at(2024, 2, 29)},
        {at(2023, 2, 28, 23, 59, 59), 1, at(2023, 3, 1)},
        {at(2024, 2, 29), day, at(2024, 3, 1)},
        {at(2024, 3, 1), -1, at(2024, 2, 29, 23, 59, 59)},
        {at(1900, 2, 28), day, at(1900, 3, 1)},
        {at(2000, 2, 28), day, at(2000, 2, 29)},
        {at(2100, 2, 28, 12), day, at(2100, 3, 1, 12)},
        {at(2025, 12, 31, 23, 59, 59), 1, at(2026, 1, 1)},
        {at(2026, 1, 1), -1, at(2025, 12, 31, 23, 59, 59)},
        {at(2026, 4, 30, 12), day, at(2026, 5, 1, 12)},
        {at(2026, 12, 22, 21, 5, 1), 7 * day, at(2026, 12, 29, 21, 5, 1)},
        {at(2024, 1, 1), 366 * day, at(2025, 1, 1)},
        {at(2023, 1, 1), 365 * day, at(2024, 1, 1)},
        {at(1970, 1, 1), 946684800, at(2000, 1, 1)},
        {at(2024, 6, 15, 10, 20, 30), 0, at(2024, 6, 15, 10, 20, 30)},
        {at(1969, 12, 31, 23, 59, 59), 1, at(1970, 1, 1)},
        {at(2024, 12, 31, 23, 59, 75), 0, at(2025, 1, 1, 0, 0, 15)},  // an overflowing field carries
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toTimestampText(c.from) + " + " + std::to_string(c.seconds));
        EXPECT_EQ(addSeconds(c.from, c.seconds), c.to);
        // The distance must agree with the sum, and swapping the ends may only flip its sign. For
        // the row with 75 seconds this means secondsBetween has to count the overflowing field in
        // full to arrive at 0.
        EXPECT_EQ(secondsBetween(c.from, c.to), c.seconds);
        EXPECT_EQ(secondsBetween(c.to, c.from), -c.seconds);
    }
}

TEST(Calendar, DaysRoundTripOverFourCenturies) {
    // The range is longer than the 400 years after which the calendar repeats, so every kind of
    // century year comes up: 1900, 2100, 2200 and 2300 are common years, 2000 is a leap year.
    for (long long d = daysFromCivil(1900, 1, 1); d <= daysFromCivil(2300, 12, 31); ++d) {
        LocalDateTime t = civilFromDays(d);
        ASSERT_TRUE(isValid(t)) << d;
        ASSERT_EQ(daysFromCivil(t.year, t.month, t.day), d);
        // Ties the two ways of stepping together: 86400 seconds after one midnight must be the
        // next day number. The checks in this loop are ASSERTs, so a broken rule stops at the
        // first bad day and does not report thousands.
        ASSERT_EQ(addSeconds(t, 86400), civilFromDays(d + 1));
    }
}

TEST(Calendar, DayOfWeekAndOrdering) {
    // Monday is 1, so Thursday gives 4 and Saturday 6. The Wednesday before 1970 must give 3,
    // which a remainder taken from a negative day count could miss.
    EXPECT_EQ(dayOfWeek(at(1970, 1, 1)), 4);   // Thursday
    EXPECT_EQ(dayOfWeek(at(1969, 12, 31)), 3);
    EXPECT_EQ(dayOfWeek(at(2000, 1, 1)), 6);   // Saturday
    EXPECT_EQ(dayOfWeek(at(2024, 2, 29)), 4);
    EXPECT_EQ(dayOfWeek(at(2026, 12, 22, 23, 59)), 2);  // Tuesday
    // The larger field decides: 31 December 2025 at 23:59:59 comes first although its month, day
    // and time are all greater than those of 1 January 2026.
    EXPECT_LT(at(2025, 12, 31, 23, 59, 59), at(2026, 1, 1));
    EXPECT_LT(at(2026, 1, 31), at(2026, 2, 1));
}

// ---- Time that really passes between two saved times ----

struct ElapsedCase {
    const char* what;
    const char* zone;  // the local time zone of the device
    const char* from;  // saved timestamp texts
    const char* to;
    // What elapsedMinutes must return: whole minutes, 0 if the second time is earlier, and INT_MAX
    // if the count does not fit.
    int minutes;
};

class ElapsedMinutes : public ::testing::TestWithParam<ElapsedCase> {};

TEST_P(ElapsedMinutes, CountsRealTimeNeverBackwardsNeverWrapping) {
    const auto& c = GetParam();
    // The zone has to be set before any time is compared. From 01:30 to 03:30 on 31 March 2024 is
    // 60 minutes in Berlin but 120 in UTC.
    ScopedTimeZone zone(c.zone);
    ASSERT_TRUE(zone.loaded()) << c.zone << " is not installed (the tzdata package)";
    auto from = parseTimestampText(c.from), to = parseTimestampText(c.to);
    ASSERT_TRUE(from && to);
    EXPECT_EQ(elapsedMinutes(*from, *to), c.minutes);
    // The signed count runs both ways, and adding it back lands on the later time.
    long long seconds = elapsedSeconds(*from, *to);
    // Only the minutes stop at 0. With the clock moved back five minutes, elapsedMinutes gives 0
    // while elapsedSeconds gives -300.
    EXPECT_EQ(elapsedSeconds(*to, *from), -seconds);
    // For the spring change in Berlin, 01:30 plus 3600 elapsed seconds must read 03:30, because
    // the hour from 02:00 is skipped.
    if (seconds > 0) {
        EXPECT_EQ(toTimestampText(addElapsed(*from, seconds)), c.to);
    }
}

// 2024 in Berlin: clocks go forward 02:00 → 03:00 on 31 March and back 03:00 → 02:00 on 27 October.
// In New York they go forward on 10 March.
constexpr const char* kBerlin = "Europe/Berlin";
// The longer results can be worked out by hand. On 27 October the hour from 02:00 comes twice, so
// midnight to 06:00 lasts 7 hours. From March 2024 to March 2100 there are 76 * 365 + 18 = 27758
// days, or 39971520 minutes. From 08:00:30 to 08:02:29 is 119 seconds, which is one whole minute.
// Years 1 to 9999 hold over five billion minutes, more than an int can.
INSTANTIATE_TEST_SUITE_P(
    Calendar, ElapsedMinutes,
    ::testing::Values(
        ElapsedCase{"a night across 31 March", kBerlin, "31-03-2024 22:00:00", "01-04-2024 07:00:00", 9 * 60},
        ElapsedCase{"two hours across 31 January", kBerlin, "31-01-2024 23:00:00", "01-02-2024 01:00:00", 120},
        ElapsedCase{"an hour across 30 April", kBerlin, "30-04-2023 23:30:00", "01-05-2023 00:30:00", 60},
        ElapsedCase{"two hours across February, common year", kBerlin, "28-02-2023 23:00:00", "01-03-2023 01:00:00", 120},
        ElapsedCase{"28 February in a leap year has a day after it", kBerlin, "28-02-2024 23:00:00",
                    "01-03-2024 01:00:00", 26 * 60},
        ElapsedCase{"two hours across the leap day", kBerlin, "29-02-2024 23:00:00", "01-03-2024 01:00:00", 120},
        ElapsedCase{"2100 is no leap year", kBerlin, "28-02-2100 23:00:00", "01-03-2100 01:00:00", 120},
        ElapsedCase{"the year's end", kBerlin, "31-12-2024 23:30:00", "01-01-2025 00:15:00", 45},
        ElapsedCase{"a leap year", kBerlin, "01-01-2024 00:00:00", "01-01-2025 00:00:00", 366 * 24 * 60},
        ElapsedCase{"one real hour over the spring change", kBerlin, "31-03-2024 01:30:00", "31-03-2024 03:30:00", 60},
        ElapsedCase{"a night over the spring change", kBerlin, "30-03-2024 23:00:00", "31-03-2024 07:00:00", 7 * 60},
        ElapsedCase{"a night over the autumn change", kBerlin, "27-10-2024 00:00:00", "27-10-2024 06:00:00", 7 * 60},
        ElapsedCase{"New York's spring change", "America/New_York", "10-03-2024 01:30:00", "10-03-2024 03:30:00", 60},
        ElapsedCase{"UTC has no change", "UTC", "31-03-2024 01:30:00", "31-03-2024 03:30:00", 120},
        ElapsedCase{"59 s is no minute", kBerlin, "10-03-2024 08:00:00", "10-03-2024 08:00:59", 0},
        ElapsedCase{"whole minutes only", kBerlin, "10-03-2024 08:00:30", "10-03-2024 08:02:29", 1},
        ElapsedCase{"no time", kBerlin, "10-03-2024 08:00:00", "10-03-2024 08:00:00", 0},
        ElapsedCase{"clock moved back 5 minutes", kBerlin, "10-03-2024 08:05:00", "10-03-2024 08:00:00", 0},
        ElapsedCase{"clock moved back 3 hours", kBerlin, "10-03-2024 12:00:00", "10-03-2024 09:00:00", 0},
        ElapsedCase{"clock moved back over a month end", kBerlin, "01-03-2024 00:30:00", "29-02-2024 23:30:00", 0},
        ElapsedCase{"clock moved back 3 days", kBerlin, "10-03-2024 08:00:00", "07-03-2024 08:00:00", 0},
        ElapsedCase{"clock moved back a year", kBerlin, "10-03-2025 08:00:00", "10-03-2024 08:00:00", 0},
        ElapsedCase{"76 years ahead", kBerlin, "10-03-2024 08:00:00", "10-03-2100 08:00:00", 39971520},
        ElapsedCase{"longer than an int saturates", kBerlin, "01-01-0001 00:00:00", "31-12-9999 23:59:59", INT_MAX}),
    caseName<ElapsedCase>);

TEST(Calendar, StepsByMonthsAndDaysKeepTheTimeOfDay) {
    struct Case {
        LocalDateTime from;
        int years, months;
        long long days;
        LocalDateTime to;
    };
    // A day the target month lacks falls back to that month's last day and does not spill into the
    // next: 31 January plus one month is 29 February in 2024 and 28 February in 2023. Day steps
    // may cross a year or go backwards.
    const Case cases[] = {
        {at(2024, 1, 31, 8), 0, 1, 0, at(2024, 2, 29, 8)},  // the month's last day
        {at(2023, 1, 31, 8), 0, 1, 0, at(2023, 2, 28, 8)},
        {at(2024, 2, 29, 8), 1, 0, 0, at(2025, 2, 28, 8)},
        {at(2024, 12, 5, 8), 0, 1, 0, at(2025, 1, 5, 8)},
        {at(2024, 12, 31, 23, 30), 0, 0, 1, at(2025, 1, 1, 23, 30)},
        {at(2024, 12, 31, 23, 30), 0, 0, 7, at(2025, 1, 7, 23, 30)},
        {at(2024, 2, 28, 12), 0, 0, 1, at(2024, 2, 29, 12)},
        {at(2024, 3, 1, 12), 0, 0, -1, at(2024, 2, 29, 12)},
    };
    for (const Case& c : cases) EXPECT_EQ(addCalendar(c.from, c.years, c.months, c.days), c.to) << toTimestampText(c.from);
}

TEST(Calendar, TomorrowAtTheSameTimeIsADayOfTheCalendarHoweverLongTheDay) {
    ScopedTimeZone zone("Europe/Berlin");
    ASSERT_TRUE(zone.loaded());
    // A calendar step moves the date and keeps 20:00. Adding 24 real hours instead would land on
    // 21:00, since the clocks go forward in between.
    LocalDateTime tomorrow = addCalendar(at(2024, 3, 30, 20), 0, 0, 1);
    EXPECT_EQ(tomorrow, at(2024, 3, 31, 20));
    EXPECT_EQ(elapsedSeconds(at(2024, 3, 30, 20), tomorrow), 23 * 3600) << "the spring day is 23 hours long";
    EXPECT_EQ(elapsedSeconds(at(2024, 10, 26, 20), addCalendar(at(2024, 10, 26, 20), 0, 0, 1)), 25 * 3600);
    // The spring day has no 02:30; it reads as 03:30, and that is what is stored.
    EXPECT_EQ(addCalendar(at(2024, 3, 30, 2, 30), 0, 0, 1), at(2024, 3, 31, 3, 30));
}

TEST(FakeClock, MovesOverTheSpringChangeAsTheWallClockDoes) {
    ScopedTimeZone zone("Europe/Berlin");
    ASSERT_TRUE(zone.loaded());
    // Starts one second before the gap. The next second is 03:00:00, as 02:00:00 does not exist
    // that day, and a further 3600 seconds lead to 04:00:00, so advance counts real time.
    FakeClock clock(at(2024, 3, 31, 1, 59, 59));
    clock.advance(1);
    EXPECT_EQ(clock.now(), at(2024, 3, 31, 3, 0, 0));
    clock.advance(3600);
    EXPECT_EQ(clock.now(), at(2024, 3, 31, 4, 0, 0));
}

TEST(FakeClock, SixtyFramesOfOneSixtiethMakeExactlyOneSecond) {
    FakeClock clock(at(2025, 12, 31, 23, 59, 59));
    // 1.0 / 60.0 has no exact binary form, so a plain running sum need not reach exactly 1. The
    // second must still turn on the 60th step, neither earlier nor later, and leave a fraction of
    // exactly 0.0.
    for (int frame = 0; frame < 59; ++frame) clock.advance(1.0 / 60.0);
    EXPECT_EQ(clock.now(), at(2025, 12, 31, 23, 59, 59));
    clock.advance(1.0 / 60.0);
    EXPECT_EQ(clock.now(), at(2026, 1, 1));
    EXPECT_EQ(clock.subSecond(), 0.0);

    // An hour of frames is 216000 steps, enough for a tiny error in each to add up to a visible
    // one.
    for (int frame = 0; frame < 60 * 3600; ++frame) clock.advance(1.0 / 60.0);
    EXPECT_EQ(clock.now(), at(2026, 1, 1, 1, 0, 0));

    // The halves must be carried over: dropping the fraction at each call would give 4 seconds
    // here, not 5.
    clock.advance(2.5);
    clock.advance(2.5);
    EXPECT_EQ(clock.now(), at(2026, 1, 1, 1, 0, 5));
    clock.set(at(2024, 2, 29));
    EXPECT_EQ(clock.now(), at(2024, 2, 29));
}

TEST(SystemClock, GivesAValidLocalTime) {
    // The real time cannot be known in advance, so the test asks only for a valid date in a
    // plausible year.
    LocalDateTime now = systemClock().now();
    EXPECT_TRUE(isValid(now)) << toTimestampText(now);
    EXPECT_GE(now.year, 2020);
}

}  // namespace
}  // namespace pimbo::platform

namespace pimbo::platform {
namespace {

// A clock past the year 9999 would write a time the game cannot read back: it stops at the last
// second it can write.
TEST(LocalTime, TheClockStaysWithinTheYearsATimeTextCanHold) {
    FakeClock clock(LocalDateTime{9999, 12, 31, 23, 59, 50});
    // An hour on would be in the year 10000, which needs five digits where the text has room for
    // four.
    clock.advance(3600);
    EXPECT_EQ(clock.now(), (LocalDateTime{9999, 12, 31, 23, 59, 59}));
    EXPECT_EQ(parseTimestampText(toTimestampText(clock.now())), clock.now());
    // set must hold to the same limit as advance, or a bad start value would bring back a time
    // that cannot be read.
    clock.set(LocalDateTime{12026, 5, 1, 8, 0, 0});
    EXPECT_EQ(clock.now().year, 9999);
    EXPECT_TRUE(parseTimestampText(toTimestampText(systemClock().now())).has_value());
}

}  // namespace
}  // namespace pimbo::platform
