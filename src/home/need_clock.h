#pragma once
// The time arithmetic of the pet's needs, on the texts stored in the save file.
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace pimbo::home {

// Minutes from `earlier` to `later`, two "dd-MM-yyyy HH:mm:ss" texts read by fixed character
// positions, on a calendar of 12 months of 30 days, in signed 32-bit arithmetic that wraps like the
// stored numbers always have; truncated toward zero, and negative when `later` reads earlier.
int elapsedMinutes(std::string_view earlier, std::string_view later);

// The next dirt time after washing at `now`: one hour later, carried through the day, a month of
// 31, 30 or (February, always) 28 days, and the year; written unpadded, "1-3-2023 0:10:0".
std::string nextDirtTime(const platform::LocalDateTime& now, int addDays, int addMonths, int addYears, int addHours,
                         int addMinutes, int addSeconds);

// Reads the unpadded dirt-time text "d-M-yyyy H:m:s" (padded numbers read as well).
std::optional<platform::LocalDateTime> parseDirtTime(std::string_view text);

}  // namespace pimbo::home
