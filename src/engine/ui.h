#pragma once
// Screen UI: canvases in the 1080x1920 reference space, images, text labels and buttons.
#include <functional>
#include <memory>
#include <string>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/sprites.h"
#include "engine/transform.h"

namespace pimbo::engine {

// The root of a screen-UI tree; canvases draw over the world, higher sortOrder on top.
class Canvas : public Component {
public:
    explicit Canvas(int order = 0) : sortOrder(order) {}
    int sortOrder = 0;
    // Its pictures are rasterised (away from the drawing thread) while it is still hidden, so the
    // frame that first shows it rasterises nothing: for a panel that comes up in the middle of play.
    bool prepareHidden = false;
};

class Image : public Component {
public:
    Image() = default;
    explicit Image(const Sprite* s, Color c = Color::white()) : sprite(s), color(c) {}
    const Sprite* sprite = nullptr;  // none: a flat rectangle of the colour
    Color color = Color::white();
    bool raycastTarget = true;       // takes presses (and blocks them from what lies below)
    bool preserveAspect = false;
    float fillAmount = 1.0f;         // < 1 shows only the left part (bars)
};

enum class TextAlign { Left, Center, Right };

// Every label is drawn at its size times this: 1, or kLargerTextScale with the comfort setting
// for larger text on. A label whose words or lines then overflow its box is set smaller until
// they fit (Renderer::labelPixels): words are never cut.
inline constexpr float kLargerTextScale = 1.18f;
void setTextScale(float scale);
float textScale();

class Text : public Component {
public:
    Text() = default;
    Text(std::string t, float size, Color c = Color::white()) : text(std::move(t)), fontSize(size), color(c) {}
    std::string text;
    float fontSize = 48;  // reference pixels
    Color color = Color::white();
    TextAlign align = TextAlign::Center;
    bool bold = true;
    bool raycastTarget = false;
    Color outline = Color::clear();  // a soft dark edge behind the letters when its alpha > 0

    // The renderer's texture of the current text; re-made only when the text or size changes.
    std::shared_ptr<void> renderCache;
    std::string renderKey;
};

class Button : public Component {
public:
    Button() = default;
    Button(std::string actionName, std::function<void()> click) : action(std::move(actionName)), onClick(std::move(click)) {}
    // The name of what the button calls, "component.operation" or "component.operation(argument)":
    // automation scripts press buttons by it.
    std::string action;
    std::function<void()> onClick;
    // Each frame the finger holds the button down after the press (it may have slid off it); a
    // handler may hand the press to a world object (Engine::handPressTo), and then nothing clicks.
    std::function<void(const PointerEvent&)> onDrag;
    bool interactable = true;
    bool pressedDown = false;  // held under the finger: drawn slightly smaller
    // Keys that click it when it is on the topmost panel: Escape (pause, close) and Enter or Space
    // (the panel's main button).
    bool onEscape = false;
    bool onConfirm = false;
};

// Where a UI element lies on the reference space: its rectangle in its own frame and the map
// from that frame to the reference space (parent scale and rotation included).
struct UiPlacement {
    Rect rect;
    Affine toReference;
};
UiPlacement placeUi(const GameObject& element);
// Whether a reference-space point lies on the element.
bool uiContains(const GameObject& element, Vec2 reference);
// The element's centre on the 540x960 screen.
Vec2 uiScreenCenter(const GameObject& element);

}  // namespace pimbo::engine
