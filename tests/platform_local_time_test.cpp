#include <gtest/gtest.h>

#include "platform/local_time.h"

namespace pimbo::platform {
namespace {

LocalDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return LocalDateTime{y, mo, d, h, mi, s}; }

TEST(TimestampText, IsZeroPaddedAndReadsBack) {
    struct Case {
        LocalDateTime time;
        const char* text;
    };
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
    EXPECT_TRUE(parseTimestampText("29-02-2000 00:00:00"));
}

TEST(Calendar, AddsAndMeasuresAcrossMonthYearAndLeapDays) {
    struct Case {
        LocalDateTime from;
        long long seconds;
        LocalDateTime to;
    };
    const long long day = 86400;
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
        EXPECT_EQ(secondsBetween(c.from, c.to), c.seconds);
        EXPECT_EQ(secondsBetween(c.to, c.from), -c.seconds);
    }
}

TEST(Calendar, DaysRoundTripOverFourCenturies) {
    for (long long d = daysFromCivil(1900, 1, 1); d <= daysFromCivil(2300, 12, 31); ++d) {
        LocalDateTime t = civilFromDays(d);
        ASSERT_TRUE(isValid(t)) << d;
        ASSERT_EQ(daysFromCivil(t.year, t.month, t.day), d);
        ASSERT_EQ(addSeconds(t, 86400), civilFromDays(d + 1));
    }
}

TEST(Calendar, DayOfWeekAndOrdering) {
    EXPECT_EQ(dayOfWeek(at(1970, 1, 1)), 4);   // Thursday
    EXPECT_EQ(dayOfWeek(at(1969, 12, 31)), 3);
    EXPECT_EQ(dayOfWeek(at(2000, 1, 1)), 6);   // Saturday
    EXPECT_EQ(dayOfWeek(at(2024, 2, 29)), 4);
    EXPECT_EQ(dayOfWeek(at(2026, 12, 22, 23, 59)), 2);  // Tuesday
    EXPECT_LT(at(2025, 12, 31, 23, 59, 59), at(2026, 1, 1));
    EXPECT_LT(at(2026, 1, 31), at(2026, 2, 1));
}

TEST(FakeClock, SixtyFramesOfOneSixtiethMakeExactlyOneSecond) {
    FakeClock clock(at(2025, 12, 31, 23, 59, 59));
    for (int frame = 0; frame < 59; ++frame) clock.advance(1.0 / 60.0);
    EXPECT_EQ(clock.now(), at(2025, 12, 31, 23, 59, 59));
    clock.advance(1.0 / 60.0);
    EXPECT_EQ(clock.now(), at(2026, 1, 1));
    EXPECT_EQ(clock.subSecond(), 0.0);

    for (int frame = 0; frame < 60 * 3600; ++frame) clock.advance(1.0 / 60.0);
    EXPECT_EQ(clock.now(), at(2026, 1, 1, 1, 0, 0));

    clock.advance(2.5);
    clock.advance(2.5);
    EXPECT_EQ(clock.now(), at(2026, 1, 1, 1, 0, 5));
    clock.set(at(2024, 2, 29));
    EXPECT_EQ(clock.now(), at(2024, 2, 29));
}

TEST(SystemClock, GivesAValidLocalTime) {
    LocalDateTime now = systemClock().now();
    EXPECT_TRUE(isValid(now)) << toTimestampText(now);
    EXPECT_GE(now.year, 2020);
}

}  // namespace
}  // namespace pimbo::platform
