#include "engine/ui.h"

#include "engine/camera.h"
#include "engine/game_object.h"

namespace pimbo::engine {

namespace {
float gTextScale = 1.0f;
}  // namespace
void setTextScale(float scale) { gTextScale = scale; }
float textScale() { return gTextScale; }

UiPlacement placeUi(const GameObject& element) {
    Rect parentRect{0, 0, kReferenceWidth, kReferenceHeight};
    Affine parentMap;
    if (element.parent() && element.parent()->isUI()) {
        UiPlacement p = placeUi(*element.parent());
        parentRect = p.rect;
        parentMap = p.toReference;
    }
    // The element must have a rect; it is read without a test.
    const RectTransform& rt = *element.rect;
    Rect r = rt.resolve(parentRect);
    // Scale and rotation turn the element about its pivot.
    Vec2 pivot{r.x + rt.pivot.x * r.w, r.y + rt.pivot.y * r.h};
    Transform t = element.transform;
    t.position = {pivot.x, pivot.y, 0};
    // Shifts the pivot to the origin, scales and turns, then shifts back. With the pivot at (100,
    // 50) and scale 2, the point (110, 50) lands on (120, 50).
    Affine local = Affine::of(t) * Affine{1, 0, 0, 1, -pivot.x, -pivot.y};
    return {r, parentMap * local};
}

bool uiContains(const GameObject& element, Vec2 reference) {
    UiPlacement p = placeUi(element);
    // The rectangle is stored before scale and rotation, so the point is mapped back to it.
    Vec2 local = p.toReference.inverse().apply(reference);
    return p.rect.contains(local);
}

Vec2 uiScreenCenter(const GameObject& element) {
    UiPlacement p = placeUi(element);
    return referenceToScreen(p.toReference.apply(p.rect.center()));
}

}  // namespace pimbo::engine
