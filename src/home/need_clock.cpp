#include "home/need_clock.h"

#include <cstdint>

namespace pimbo::home {

namespace {
// A decimal number at a fixed place of a timestamp text; a place that holds no digits reads as 0.
int32_t field(std::string_view text, size_t pos, size_t len) {
    int32_t v = 0;
    bool negative = false;
    for (size_t i = pos; i < pos + len && i < text.size(); ++i) {
        char c = text[i];
        if (c == '-' && i == pos) negative = true;
        else if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
}

// Signed 32-bit arithmetic that wraps on overflow instead of being undefined.
int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
}  // namespace

int elapsedMinutes(std::string_view a, std::string_view b) {
    int32_t d = wrap(static_cast<int64_t>(field(b, 6, 4)) - field(a, 6, 4));
    d = wrap(static_cast<int64_t>(d) * 12 + (field(b, 3, 2) - field(a, 3, 2)));
    d = wrap(static_cast<int64_t>(d) * 30 + (field(b, 0, 2) - field(a, 0, 2)));
    d = wrap(static_cast<int64_t>(d) * 24 + (field(b, 11, 2) - field(a, 11, 2)));
    d = wrap(static_cast<int64_t>(d) * 60 + (field(b, 14, 2) - field(a, 14, 2)));
    d = wrap(static_cast<int64_t>(d) * 60 + (field(b, 17, 2) - field(a, 17, 2)));
    return d / 60;  // C++ division truncates toward zero
}

std::string nextDirtTime(const platform::LocalDateTime& now, int addDays, int addMonths, int addYears, int addHours,
                         int addMinutes, int addSeconds) {
    int day = now.day + addDays, month = now.month + addMonths, year = now.year + addYears;
    int hour = now.hour + addHours, minute = now.minute + addMinutes, second = now.second + addSeconds;
    // Each carry happens at most once.
    if (second >= 60) {
        second %= 60;
        ++minute;
    }
    if (minute >= 60) {
        minute %= 60;
        ++hour;
    }
    if (hour > 23) {
        hour %= 24;
        ++day;
    }
    if ((month == 1 || month == 3 || month == 5 || month == 7 || month == 8 || month == 10 || month == 12) && day > 31) {
        day %= 31;
        ++month;
    } else if ((month == 4 || month == 6 || month == 9 || month == 11) && day > 30) {
        day %= 30;
        ++month;
    } else if (month == 2 && day > 28) {
        day %= 28;
        month = 3;
    }
    if (month > 12) {
        month %= 12;
        ++year;
    }
    return std::to_string(day) + "-" + std::to_string(month) + "-" + std::to_string(year) + " " + std::to_string(hour) +
           ":" + std::to_string(minute) + ":" + std::to_string(second);
}

std::optional<platform::LocalDateTime> parseDirtTime(std::string_view text) {
    int parts[6];
    const char seps[5] = {'-', '-', ' ', ':', ':'};
    size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        size_t start = pos;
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
    return platform::LocalDateTime{parts[2], parts[1], parts[0], parts[3], parts[4], parts[5]};
}

}  // namespace pimbo::home
