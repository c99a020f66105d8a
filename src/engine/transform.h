#pragma once
// Local placement of an object, and the rectangle of a screen-UI element.
#include "engine/math.h"

namespace pimbo::engine {

struct Transform {
    Vec3 position;             // local, relative to the parent (world units, or reference pixels for UI)
    Vec3 scale{1, 1, 1};
    Vec3 rotation;             // degrees about x, y, z; x and y only fold the picture (180 flips it)
};

// A UI element's rectangle inside its parent's, in the 1080x1920 reference space (y grows upward).
struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;     // the pivot's offset from the anchor point
    Vec2 sizeDelta{100, 100};  // the size, minus the anchors' span

    // Where this rectangle lies, given the parent's rectangle.
    Rect resolve(const Rect& parent) const {
        float ax0 = parent.x + anchorMin.x * parent.w, ay0 = parent.y + anchorMin.y * parent.h;
        float ax1 = parent.x + anchorMax.x * parent.w, ay1 = parent.y + anchorMax.y * parent.h;
        float w = (ax1 - ax0) + sizeDelta.x, h = (ay1 - ay0) + sizeDelta.y;
        float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
        float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
        return {px - pivot.x * w, py - pivot.y * h, w, h};
    }
};

// A 2D affine map (column-major 2x3) used to compose a hierarchy of transforms.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx ; y' = b x + d y + ty

    static Affine of(const Transform& t);
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine inverse() const;
    Vec2 scale() const;        // lengths of the two axes, signed by the x axis' orientation
    float rotationDegrees() const;
};

}  // namespace pimbo::engine
