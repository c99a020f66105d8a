/*
 * Converts between the dirt time's stored text and a local date-time, and measures the minutes
 * between two saved timestamps. No state is kept and the clock is not read: the caller passes the
 * current time in.
 */
#include "home/need_clock.h"

namespace pimbo::home {

int elapsedMinutes(std::string_view earlier, std::string_view later) {
    auto from = platform::parseTimestampText(earlier), to = platform::parseTimestampText(later);
    return from && to ? platform::elapsedMinutes(*from, *to) : 0;
}

std::string nextDirtTime(const platform::LocalDateTime& now, int addDays, int addMonths, int addYears, int addHours,
                         int addMinutes, int addSeconds) {
    // Widened before multiplying, since 600000 hours is already 2160000000 seconds, more than a
    // 32-bit int holds.
    long long seconds = static_cast<long long>(addHours) * 3600 + static_cast<long long>(addMinutes) * 60 + addSeconds;
    platform::LocalDateTime t = platform::addElapsed(platform::addCalendar(now, addYears, addMonths, addDays), seconds);
    return std::to_string(t.day) + "-" + std::to_string(t.month) + "-" + std::to_string(t.year) + " " +
           std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second);
}

std::optional<platform::LocalDateTime> parseDirtTime(std::string_view text) {
    int parts[6];
    const char seps[5] = {'-', '-', ' ', ':', ':'};
    size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        size_t start = pos;
        // At most six digits are taken, which keeps v within 999999; a seventh is left over and
        // fails the separator or end check.
        int v = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 6) v = v * 10 + (text[pos++] - '0');
        if (pos == start) return std::nullopt;
        parts[i] = v;
        if (i < 5) {
            if (pos >= text.size() || text[pos] != seps[i]) return std::nullopt;
            ++pos;
        }
    }
    if (pos != text.size()) return std::nullopt;
    // The text runs day, month, year but the struct takes the year first: 1-3-2023 gives {2023, 3,
    // 1}.
    return platform::LocalDateTime{parts[2], parts[1], parts[0], parts[3], parts[4], parts[5]};
}

}  // namespace pimbo::home
