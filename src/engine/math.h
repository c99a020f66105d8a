#pragma once
// Small value types shared by the runtime: vectors and rectangles in float.
#include <algorithm>
#include <cmath>

namespace pimbo::engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // x, y: the lower-left corner (y grows upward)
    constexpr bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    constexpr Vec2 center() const { return {x + w / 2, y + h / 2}; }
};

inline constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Interpolates a to b; t == 1 gives b exactly, so every tween ends on its target.
constexpr float lerpExact(float a, float b, float t) { return t >= 1.0f ? b : a + (b - a) * t; }
constexpr Vec2 lerpExact(Vec2 a, Vec2 b, float t) { return {lerpExact(a.x, b.x, t), lerpExact(a.y, b.y, t)}; }
constexpr Vec3 lerpExact(Vec3 a, Vec3 b, float t) {
    return {lerpExact(a.x, b.x, t), lerpExact(a.y, b.y, t), lerpExact(a.z, b.z, t)};
}

}  // namespace pimbo::engine
