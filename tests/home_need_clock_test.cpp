// The time arithmetic behind the pet's needs, on the texts the save file holds: the minutes between
// two stored timestamps (counted as platform::elapsedMinutes counts them; its table has the calendar
// cases) and the next dirt time with its unpadded text.
#include <gtest/gtest.h>

#include "support/table_cases.h"
#include "support/time_zone.h"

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

TEST(HomeNeedClockElapsed, ReadsTheStoredTextsAndCountsRealMinutes) {
    EXPECT_EQ(elapsedMinutes("10-03-2024 08:00:00", "10-03-2024 11:25:30"), 205);
    EXPECT_EQ(elapsedMinutes("31-01-2024 23:00:00", "01-02-2024 01:00:00"), 120);
    EXPECT_EQ(elapsedMinutes("11-03-2024 06:00:00", "10-03-2024 22:00:00"), 0) << "the clock moved back";
}

TEST(HomeNeedClockElapsed, ATextThatCannotBeReadCountsNoTime) {
    const char* good = "10-03-2024 08:00:00";
    for (const char* bad : {"", "10-3-2024 8:0:0", "31-02-2024 08:00:00", "10-03-2024 08:00", "yesterday"}) {
        EXPECT_EQ(elapsedMinutes(bad, good), 0) << '"' << bad << '"';
        EXPECT_EQ(elapsedMinutes(good, bad), 0) << '"' << bad << '"';
    }
}

struct DirtCase {
    const char* what;
    const char* zone;
    LocalDateTime washed;
    int days, months, years, hours, minutes, seconds;
    const char* next;
};

class HomeNeedClockDirtTime : public ::testing::TestWithParam<DirtCase> {};

TEST_P(HomeNeedClockDirtTime, IsCalendarArithmeticWrittenUnpadded) {
    const auto& c = GetParam();
    testing::ScopedTimeZone zone(c.zone);
    ASSERT_TRUE(zone.loaded()) << c.zone;
    EXPECT_EQ(nextDirtTime(c.washed, c.days, c.months, c.years, c.hours, c.minutes, c.seconds), c.next) << c.what;
    // What is written is what the per-frame check can read.
    EXPECT_TRUE(parseDirtTime(c.next)) << c.next;
}

constexpr const char* kBerlin = "Europe/Berlin";  // clocks go forward at 02:00 on 31 March 2024
INSTANTIATE_TEST_SUITE_P(
    Home, HomeNeedClockDirtTime,
    ::testing::Values(
        DirtCase{"afternoon", kBerlin, {2023, 2, 28, 14, 20, 5}, 0, 0, 0, 1, 0, 0, "28-2-2023 15:20:5"},
        DirtCase{"late on 28 Feb 2023", kBerlin, {2023, 2, 28, 23, 10, 0}, 0, 0, 0, 1, 0, 0, "1-3-2023 0:10:0"},
        DirtCase{"late on 28 Feb 2024 is the leap day", kBerlin, {2024, 2, 28, 23, 10, 0}, 0, 0, 0, 1, 0, 0,
                 "29-2-2024 0:10:0"},
        DirtCase{"on 29 Feb, one hour", kBerlin, {2024, 2, 29, 14, 0, 0}, 0, 0, 0, 1, 0, 0, "29-2-2024 15:0:0"},
        DirtCase{"late on 29 Feb 2024", kBerlin, {2024, 2, 29, 23, 10, 0}, 0, 0, 0, 1, 0, 0, "1-3-2024 0:10:0"},
        DirtCase{"late on 30 Apr", kBerlin, {2023, 4, 30, 23, 10, 0}, 0, 0, 0, 1, 0, 0, "1-5-2023 0:10:0"},
        DirtCase{"late on 30 Jan stays in January", kBerlin, {2024, 1, 30, 23, 30, 0}, 0, 0, 0, 1, 0, 0,
                 "31-1-2024 0:30:0"},
        DirtCase{"late on 31 Jan", kBerlin, {2024, 1, 31, 23, 30, 0}, 0, 0, 0, 1, 0, 0, "1-2-2024 0:30:0"},
        DirtCase{"late on 31 Dec 2024", kBerlin, {2024, 12, 31, 23, 30, 0}, 0, 0, 0, 1, 0, 0, "1-1-2025 0:30:0"},
        DirtCase{"just before midnight", kBerlin, {2024, 3, 10, 22, 59, 59}, 0, 0, 0, 1, 0, 0, "10-3-2024 23:59:59"},
        // An hour of real time: over the spring change the wall clock shows two more.
        DirtCase{"over the spring change", kBerlin, {2024, 3, 31, 1, 30, 0}, 0, 0, 0, 1, 0, 0, "31-3-2024 3:30:0"},
        DirtCase{"the same hour in UTC", "UTC", {2024, 3, 31, 1, 30, 0}, 0, 0, 0, 1, 0, 0, "31-3-2024 2:30:0"},
        // With other distances every part is added.
        DirtCase{"seconds into minutes into hours", kBerlin, {2024, 3, 10, 10, 0, 30}, 0, 0, 0, 0, 59, 59,
                 "10-3-2024 11:0:29"},
        DirtCase{"two days of hours", kBerlin, {2024, 2, 28, 12, 0, 0}, 0, 0, 0, 48, 0, 0, "1-3-2024 12:0:0"},
        DirtCase{"a month on from December", kBerlin, {2024, 12, 5, 8, 0, 0}, 0, 1, 0, 0, 0, 0, "5-1-2025 8:0:0"},
        DirtCase{"a month on from 31 January", kBerlin, {2023, 1, 31, 8, 0, 0}, 0, 1, 0, 0, 0, 0, "28-2-2023 8:0:0"},
        DirtCase{"a day and a year", kBerlin, {2024, 2, 28, 8, 0, 0}, 1, 0, 1, 0, 0, 0, "1-3-2025 8:0:0"}),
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
