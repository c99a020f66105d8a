// The time arithmetic behind the pet's needs: elapsed minutes on the stored timestamp texts (a
// calendar of 30-day months, signed 32-bit, truncated toward zero) and the next dirt time with its
// carries and its unpadded text.
#include <gtest/gtest.h>

#include "support/table_cases.h"

#include <cctype>
#include <optional>
#include <ostream>
#include <string>

#include "home/need_clock.h"
#include "platform/local_time.h"

namespace pimbo {
namespace {

using home::elapsedMinutes;
using home::nextDirtTime;
using home::parseDirtTime;
using platform::LocalDateTime;

// Table cases are named and printed by their `what`.
using testing::caseName;
using testing::PrintTo;

struct ElapsedCase {
    const char* what;
    const char* earlier;
    const char* later;
    int minutes;
};

class HomeNeedClockElapsed : public ::testing::TestWithParam<ElapsedCase> {};

TEST_P(HomeNeedClockElapsed, CountsOnThirtyDayMonths) {
    const auto& c = GetParam();
    EXPECT_EQ(elapsedMinutes(c.earlier, c.later), c.minutes) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Home, HomeNeedClockElapsed,
    ::testing::Values(
        ElapsedCase{"same day, 30 s left over", "10-03-2024 08:00:00", "10-03-2024 11:25:30", 205},
        ElapsedCase{"twelve hours", "10-03-2024 08:00:00", "10-03-2024 20:00:00", 720},
        ElapsedCase{"no time", "10-03-2024 08:00:00", "10-03-2024 08:00:00", 0},
        ElapsedCase{"59 s is no minute", "10-03-2024 08:00:00", "10-03-2024 08:00:59", 0},
        ElapsedCase{"a night across midnight", "10-03-2024 22:00:00", "11-03-2024 06:00:00", 480},
        // Across the end of a 31-day month the count is a day short: here it goes negative.
        ElapsedCase{"31 Jan 23:00 to 1 Feb 01:00", "31-01-2024 23:00:00", "01-02-2024 01:00:00", -1320},
        ElapsedCase{"31 Jan noon to 1 Feb noon", "31-01-2024 12:00:00", "01-02-2024 12:00:00", 0},
        // Across the end of February it is two days long, leap year or not.
        ElapsedCase{"28 Feb 2023 to 1 Mar", "28-02-2023 12:00:00", "01-03-2023 12:00:00", 3 * 24 * 60},
        ElapsedCase{"29 Feb 2024 to 1 Mar", "29-02-2024 12:00:00", "01-03-2024 12:00:00", 2 * 24 * 60},
        ElapsedCase{"30 Apr to 1 May is a true day", "30-04-2023 12:00:00", "01-05-2023 12:00:00", 24 * 60},
        ElapsedCase{"new year's night", "31-12-2023 23:00:00", "01-01-2024 01:00:00", -1320},
        ElapsedCase{"a year is 360 days", "10-03-2023 08:00:00", "10-03-2024 08:00:00", 360 * 24 * 60},
        // Truncation toward zero, not toward minus infinity.
        ElapsedCase{"30 s back is no minute", "10-03-2024 08:00:30", "10-03-2024 08:00:00", 0},
        ElapsedCase{"90 s back is one minute back", "10-03-2024 08:01:30", "10-03-2024 08:00:00", -1},
        ElapsedCase{"later text reads earlier", "11-03-2024 06:00:00", "10-03-2024 22:00:00", -480},
        // The seconds overflow 32 bits and wrap, as the stored numbers always have.
        ElapsedCase{"a hundred years wrap negative", "01-01-1900 00:00:00", "01-01-2000 00:00:00", -19742788}),
    caseName<ElapsedCase>);

struct DirtCase {
    const char* what;
    LocalDateTime washed;
    int days, months, years, hours, minutes, seconds;
    const char* next;
};

class HomeNeedClockDirtTime : public ::testing::TestWithParam<DirtCase> {};

TEST_P(HomeNeedClockDirtTime, CarriesOnceAndWritesUnpadded) {
    const auto& c = GetParam();
    EXPECT_EQ(nextDirtTime(c.washed, c.days, c.months, c.years, c.hours, c.minutes, c.seconds), c.next) << c.what;
    // What is written is what the per-frame check can read.
    EXPECT_TRUE(parseDirtTime(c.next)) << c.next;
}

INSTANTIATE_TEST_SUITE_P(
    Home, HomeNeedClockDirtTime,
    ::testing::Values(
        DirtCase{"afternoon", {2023, 2, 28, 14, 20, 5}, 0, 0, 0, 1, 0, 0, "28-2-2023 15:20:5"},
        DirtCase{"late on 28 Feb 2023", {2023, 2, 28, 23, 10, 0}, 0, 0, 0, 1, 0, 0, "1-3-2023 0:10:0"},
        DirtCase{"late on 28 Feb 2024, a leap year", {2024, 2, 28, 23, 10, 0}, 0, 0, 0, 1, 0, 0, "1-3-2024 0:10:0"},
        // February always has 28 days: the 30th becomes the 2nd of March.
        DirtCase{"late on 29 Feb 2024", {2024, 2, 29, 23, 10, 0}, 0, 0, 0, 1, 0, 0, "2-3-2024 0:10:0"},
        DirtCase{"late on 30 Apr", {2023, 4, 30, 23, 10, 0}, 0, 0, 0, 1, 0, 0, "1-5-2023 0:10:0"},
        DirtCase{"late on 30 Jan stays in January", {2024, 1, 30, 23, 30, 0}, 0, 0, 0, 1, 0, 0, "31-1-2024 0:30:0"},
        DirtCase{"late on 31 Dec 2024", {2024, 12, 31, 23, 30, 0}, 0, 0, 0, 1, 0, 0, "1-1-2025 0:30:0"},
        DirtCase{"just before midnight", {2024, 3, 10, 22, 59, 59}, 0, 0, 0, 1, 0, 0, "10-3-2024 23:59:59"},
        // With other distances every carry runs, each at most once.
        DirtCase{"seconds into minutes into hours", {2024, 3, 10, 10, 0, 30}, 0, 0, 0, 0, 59, 59, "10-3-2024 11:0:29"},
        DirtCase{"a month on from December", {2024, 12, 5, 8, 0, 0}, 0, 1, 0, 0, 0, 0, "5-1-2025 8:0:0"}),
    caseName<DirtCase>);

TEST(HomeNeedClockParseDirtTime, ReadsDayMonthYearHourMinuteSecond) {
    EXPECT_EQ(parseDirtTime("1-3-2023 0:10:0"), (LocalDateTime{2023, 3, 1, 0, 10, 0}));
    EXPECT_EQ(parseDirtTime("28-2-2023 15:20:5"), (LocalDateTime{2023, 2, 28, 15, 20, 5}));
    EXPECT_EQ(parseDirtTime("01-03-2023 00:10:00"), (LocalDateTime{2023, 3, 1, 0, 10, 0}));  // padded as well
}

TEST(HomeNeedClockParseDirtTime, RefusesTextsOfAnotherShape) {
    for (const char* bad : {"", "1-3-2023", "1-3-2023 0:10", "1-3-2023 0:10:0 ", "1-3-2023 0:10:0x", "1/3/2023 0:10:0",
                            "a-3-2023 0:10:0", "1-3-2023T0:10:0", "-1-3-2023 0:10:0"})
        EXPECT_EQ(parseDirtTime(bad), std::nullopt) << '"' << bad << '"';
}

}  // namespace
}  // namespace pimbo
