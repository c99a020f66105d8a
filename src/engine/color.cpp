/*
 * Turns colours into hex text and back, compares them and blends them. Text holds whole bytes, so
 * a float channel comes back rounded to the nearest 1/255.
 */
#include "engine/color.h"

#include <cmath>
#include <cstdio>

namespace pimbo::engine {

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int channelByte(float v) {
    float clamped = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<int>(std::lround(clamped * 255.0f));
}
}  // namespace

std::optional<Color> parseHtmlColor(std::string_view text) {
    if (text.empty() || text[0] != '#') return std::nullopt;
    text.remove_prefix(1);
    int digits[8];
    // Keeps the loop below within the eight slots of digits.
    if (text.size() != 3 && text.size() != 4 && text.size() != 6 && text.size() != 8) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        digits[i] = hexDigit(text[i]);
        if (digits[i] < 0) return std::nullopt;
    }
    int bytes[4] = {255, 255, 255, 255};
    if (text.size() <= 4) {
        // One digit stands for a doubled pair: A gives 10 * 17 = 170, the same as AA.
        for (size_t i = 0; i < text.size(); ++i) bytes[i] = digits[i] * 17;
    } else {
        for (size_t i = 0; i < text.size() / 2; ++i) bytes[i] = digits[2 * i] * 16 + digits[2 * i + 1];
    }
    return Color::rgb8(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::string toHexText(const Color& c) {
    // Eight digits and the terminator; channelByte's clamp holds each channel to two.
    char buf[9];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", channelByte(c.r), channelByte(c.g), channelByte(c.b),
                  channelByte(c.a));
    return buf;
}

bool sameColor(const Color& a, const Color& b) {
    double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    // One byte step in a channel gives about 1.5e-5, so neighbouring byte colours still differ.
    return dr * dr + dg * dg + db * db + da * da < 1e-10;
}

Color lerpColor(const Color& a, const Color& b, float t) {
    // Gives b free of rounding; a t below 0 is not clamped and extrapolates beyond a.
    if (t >= 1.0f) return b;
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace pimbo::engine
