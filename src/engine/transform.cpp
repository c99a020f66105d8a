#include "engine/transform.h"

namespace pimbo::engine {

Affine Affine::of(const Transform& t) {
    // Rotation about x or y folds the flat picture: cos gives its apparent width or height.
    float sx = t.scale.x * std::cos(t.rotation.y * kDegToRad);
    float sy = t.scale.y * std::cos(t.rotation.x * kDegToRad);
    float cr = std::cos(t.rotation.z * kDegToRad), sr = std::sin(t.rotation.z * kDegToRad);
    return {cr * sx, sr * sx, -sr * sy, cr * sy, t.position.x, t.position.y};
}

Affine Affine::inverse() const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Vec2 Affine::scale() const {
    float sx = std::sqrt(a * a + b * b), sy = std::sqrt(c * c + d * d);
    if (a * d - b * c < 0) sx = -sx;
    return {sx, sy};
}

float Affine::rotationDegrees() const {
    // A mirrored map is read as a mirror in x followed by the rotation, matching scale().
    if (a * d - b * c < 0) return std::atan2(-b, -a) / kDegToRad;
    return std::atan2(b, a) / kDegToRad;
}

}  // namespace pimbo::engine
