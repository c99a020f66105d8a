#pragma once
// Colours as RGBA floats 0..1, with the game's hex text form, and how far apart two colours look
// (CIELAB and the CIEDE2000 colour difference).
#include <optional>
#include <string>
#include <string_view>

namespace pimbo::engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color rgb8(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
};

// Parses an HTML colour text: "#RRGGBBAA" or "#RRGGBB" (also "#RGB" and "#RGBA"). Nothing on garbage.
std::optional<Color> parseHtmlColor(std::string_view text);

// Eight upper-case hex digits, red green blue alpha, no "#": white is "FFFFFFFF".
std::string toHexText(const Color& c);

// Two colours are the same when the squared differences of their channels sum below 1e-10.
bool sameColor(const Color& a, const Color& b);

Color lerpColor(const Color& a, const Color& b, float t);

// CIELAB under the D65 white: L from 0 (black) to 100 (white), a from green to red, b from blue
// to yellow.
struct Lab {
    double L = 0, a = 0, b = 0;
};

// The colour's r, g, b read as sRGB (alpha is left out), in CIELAB.
Lab toLab(const Color& c);

// The CIEDE2000 colour difference (with kL = kC = kH = 1): about 1 is the smallest difference an
// eye can see side by side; two colours meant to be told apart at a glance want 20 or more.
double deltaE2000(const Lab& x, const Lab& y);
double deltaE2000(const Color& x, const Color& y);

}  // namespace pimbo::engine
