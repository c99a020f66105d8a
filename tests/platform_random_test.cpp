/*
 * Checks the random source with fixed seeds, so a failure repeats on the next run. The range tests
 * draw many values for each row of a table and hold them against the limits of that row, while the
 * sequence test runs one mixed list of draws on several generators and compares the lists. Each
 * draw moves its generator on, so the order and number of draws are part of what is compared.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

#include "platform/random.h"

namespace pimbo::platform {
namespace {

TEST(Random, WholeNumbersStayInTheHalfOpenRange) {
    struct Case {
        int min, max;
        int lowest, highest;  // expected bounds of the values drawn
        // False for the row from INT_MIN to INT_MAX, which 2000 draws cannot cover.
        bool allSeen;         // every value in [lowest, highest] shows up in the draws
    };
    const Case cases[] = {
        {0, 1, 0, 0, true},          {5, 5, 5, 5, true},     // empty: min
        {5, 3, 5, 5, true},          {-3, 3, -3, 2, true},
        {0, 10, 0, 9, true},         {-10, -8, -10, -9, true},
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1, false},
        {INT_MAX - 1, INT_MAX, INT_MAX - 1, INT_MAX - 1, true},
    };
    Random random(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ", " + std::to_string(c.max));
        std::map<int, int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = random.range(c.min, c.max);
            ASSERT_GE(v, c.lowest);
            ASSERT_LE(v, c.highest);
            seen[v]++;
        }
        if (c.allSeen) {
            // Widened before the subtraction so that the count cannot overflow an int; {0, 10}
            // expects 9 - 0 + 1 = 10 values.
            EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(c.highest) - c.lowest + 1);
        }
    }
}

TEST(Random, WholeNumbersAreEvenlySpread) {
    Random random(99);
    int counts[3] = {};
    for (int i = 0; i < 30000; ++i) counts[random.range(0, 3)]++;
    // The standard deviation of a count is about 82, so 500 leaves some six of them on either
    // side.
    for (int n : counts) EXPECT_NEAR(n, 10000, 500);
}

TEST(Random, RealNumbersStayInTheClosedRange) {
    struct Case {
        float min, max;
    };
    const Case cases[] = {{0.f, 1.f}, {-2.5f, 2.5f}, {100.f, 100.5f}, {-1e6f, 1e6f}};
    Random random(2);
    for (const Case& c : cases) {
        float lowest = c.max, highest = c.min;
        for (int i = 0; i < 5000; ++i) {
            float v = random.range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LE(v, c.max);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        float span = c.max - c.min;
        EXPECT_LT(lowest, c.min + span * 0.01f);  // the draws reach both ends
        EXPECT_GT(highest, c.max - span * 0.01f);
    }
    // An empty or reversed range gives min, as it does for whole numbers.
    EXPECT_EQ(random.range(5.f, 5.f), 5.f);
    EXPECT_EQ(random.range(3.f, 1.f), 3.f);
    double d = random.range(0.25, 0.5);
    EXPECT_GE(d, 0.25);
    EXPECT_LE(d, 0.5);
}

std::vector<int> draws(Random& random) {
    std::vector<int> out;
    for (int i = 0; i < 50; ++i) out.push_back(random.range(0, 1000000));
    // One real draw at the end, scaled to fit the list, brings the float form into the comparison.
    out.push_back(static_cast<int>(random.range(0.f, 1.f) * 1e6f));
    return out;
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
    Random a(42), b(42), c(43);
    std::vector<int> first = draws(a);
    EXPECT_EQ(first, draws(b));
    EXPECT_NE(first, draws(c));
    // By now a has moved on by 51 draws, so only a full return to the start can match.
    a.reseed(42);
    EXPECT_EQ(draws(a), first);

    seedDefaultRandom(42);
    EXPECT_EQ(draws(defaultRandom()), first);
}

}  // namespace
}  // namespace pimbo::platform
