#pragma once
// The time arithmetic of the pet's needs, on the texts stored in the save file.
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace pimbo::home {

// Whole minutes that really passed from `earlier` to `later`, two saved "dd-MM-yyyy HH:mm:ss"
// texts (platform::elapsedMinutes: never negative, saturating). A text that cannot be read counts
// no time, so a damaged stamp changes no need.
int elapsedMinutes(std::string_view earlier, std::string_view later);

// The next dirt time after washing at `now`: the date moved by the day, month and year offsets on
// the calendar, then the hours, minutes and seconds added as real time; written unpadded,
// "1-3-2023 0:10:0", as the dirt time has always been stored.
std::string nextDirtTime(const platform::LocalDateTime& now, int addDays, int addMonths, int addYears, int addHours,
                         int addMinutes, int addSeconds);

// Reads the unpadded dirt-time text "d-M-yyyy H:m:s" (padded numbers read as well).
std::optional<platform::LocalDateTime> parseDirtTime(std::string_view text);

}  // namespace pimbo::home
