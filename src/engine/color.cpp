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

constexpr double kPi = 3.14159265358979323846;
double radians(double degrees) { return degrees * kPi / 180.0; }

// sRGB's transfer curve undone: the channel's linear light.
double linear(float v) {
    const double c = v < 0 ? 0.0 : (v > 1 ? 1.0 : static_cast<double>(v));
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// CIELAB's cube root, with its straight piece near black.
double labCurve(double t) {
    constexpr double delta = 6.0 / 29.0;
    return t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0 / 29.0;
}

// The hue angle in degrees, 0 … 360; 0 for a grey, which has none.
double hueDegrees(double b, double a) {
    if (a == 0 && b == 0) return 0;
    const double h = std::atan2(b, a) * 180.0 / kPi;
    return h < 0 ? h + 360.0 : h;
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

Lab toLab(const Color& c) {
    const double r = linear(c.r), g = linear(c.g), b = linear(c.b);
    // sRGB's primaries in XYZ; the white is the rows' sums, so sRGB white lands on a = b = 0.
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    constexpr double xn = 0.4124564 + 0.3575761 + 0.1804375;
    constexpr double yn = 0.2126729 + 0.7151522 + 0.0721750;
    constexpr double zn = 0.0193339 + 0.1191920 + 0.9503041;
    const double fx = labCurve(x / xn), fy = labCurve(y / yn), fz = labCurve(z / zn);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double deltaE2000(const Lab& x, const Lab& y) {
    constexpr double pow25to7 = 6103515625.0;  // 25^7
    auto chromaWeight = [](double c) {
        const double c7 = std::pow(c, 7);
        return std::sqrt(c7 / (c7 + pow25to7));
    };
    // a is stretched for greyish colours, where the eye is more sensitive to it.
    const double meanChroma = (std::hypot(x.a, x.b) + std::hypot(y.a, y.b)) / 2;
    const double stretch = 1 + 0.5 * (1 - chromaWeight(meanChroma));
    const double a1 = stretch * x.a, a2 = stretch * y.a;
    const double c1 = std::hypot(a1, x.b), c2 = std::hypot(a2, y.b);
    const double h1 = hueDegrees(x.b, a1), h2 = hueDegrees(y.b, a2);
    const bool grey = c1 * c2 == 0;

    const double dL = y.L - x.L;
    const double dC = c2 - c1;
    double dh = 0;
    if (!grey) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        else if (dh < -180) dh += 360;
    }
    const double dH = 2 * std::sqrt(c1 * c2) * std::sin(radians(dh) / 2);

    const double meanL = (x.L + y.L) / 2;
    const double meanC = (c1 + c2) / 2;
    // The mean hue goes the short way round the circle.
    double meanH = h1 + h2;
    if (!grey) {
        if (std::abs(h1 - h2) <= 180) meanH = (h1 + h2) / 2;
        else if (h1 + h2 < 360) meanH = (h1 + h2 + 360) / 2;
        else meanH = (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(radians(meanH - 30)) + 0.24 * std::cos(radians(2 * meanH)) +
                     0.32 * std::cos(radians(3 * meanH + 6)) - 0.20 * std::cos(radians(4 * meanH - 63));
    const double dTheta = 30 * std::exp(-std::pow((meanH - 275) / 25, 2));
    const double rotation = -std::sin(radians(2 * dTheta)) * 2 * chromaWeight(meanC);
    const double lightOff = (meanL - 50) * (meanL - 50);
    const double sL = 1 + 0.015 * lightOff / std::sqrt(20 + lightOff);
    const double sC = 1 + 0.045 * meanC;
    const double sH = 1 + 0.015 * meanC * t;

    const double l = dL / sL, c = dC / sC, h = dH / sH;
    return std::sqrt(l * l + c * c + h * h + rotation * c * h);
}

double deltaE2000(const Color& x, const Color& y) { return deltaE2000(toLab(x), toLab(y)); }

Color lerpColor(const Color& a, const Color& b, float t) {
    // Gives b free of rounding; a t below 0 is not clamped and extrapolates beyond a.
    if (t >= 1.0f) return b;
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace pimbo::engine
