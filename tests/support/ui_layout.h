#pragma once
// Where things land on the screen, for layout checks. Rectangles are in the 1080x1920 reference
// space (y up): a screen element's rectangle, the rectangle its label's text takes as the renderer
// lays it out, an area of an element's picture given in the picture's own pixels (as in its SVG,
// from the top left), and a world point seen through the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/renderer.h"
#include "engine/ui.h"

namespace pimbo::engine {
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "[x " << r.x << " … " << r.x + r.w << ", y " << r.y << " … " << r.y + r.h << "]";
}
}  // namespace pimbo::engine

namespace pimbo::testing {

using engine::Rect;
using engine::Vec2;

inline float rightOf(const Rect& r) { return r.x + r.w; }
inline float topOf(const Rect& r) { return r.y + r.h; }
inline bool overlaps(const Rect& a, const Rect& b) {
    return a.x < rightOf(b) && b.x < rightOf(a) && a.y < topOf(b) && b.y < topOf(a);
}
inline bool inside(const Rect& in, const Rect& out) {
    return in.x >= out.x && in.y >= out.y && rightOf(in) <= rightOf(out) && topOf(in) <= topOf(out);
}

// An element's rectangle (none of the game's screen UI is turned).
inline Rect uiRect(const engine::GameObject& o) {
    engine::UiPlacement p = engine::placeUi(o);
    Vec2 a = p.toReference.apply({p.rect.x, p.rect.y});
    Vec2 b = p.toReference.apply({p.rect.x + p.rect.w, p.rect.y + p.rect.h});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// An area of the picture drawn over the element's whole rectangle: `area` is in the picture's own
// pixels from its top left (x, y down, width, height), the picture being `art` pixels in all.
inline Rect areaOf(const engine::GameObject& o, Vec2 art, Rect area) {
    Rect r = uiRect(o);
    float sx = r.w / art.x, sy = r.h / art.y;
    return {r.x + area.x * sx, topOf(r) - (area.y + area.h) * sy, area.w * sx, area.h * sy};
}

// The rectangle the letters of a label take, laid out in its box as the renderer draws them: the
// text is rendered the same way (font, size, wrapping, alignment) and its inked pixels measured.
inline Rect textRect(engine::Renderer& renderer, engine::GameObject& o) {
    auto& text = *o.get<engine::Text>();
    Rect box = uiRect(o);
    const float toPixels = engine::kScreenWidth / engine::kReferenceWidth * renderer.pixelScale();
    int px = renderer.labelPixels(text, {box.w * toPixels, box.h * toPixels});
    TTF_Font* font = renderer.font(text.bold, px);
    if (!font || text.text.empty()) return {};
    TTF_SetFontWrappedAlign(font, text.align == engine::TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : text.align == engine::TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                           : TTF_WRAPPED_ALIGN_CENTER);
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.text.c_str(), SDL_Color{255, 255, 255, 255},
                                                    static_cast<Uint32>(std::max(0.0f, box.w * toPixels)));
    if (!s) return {};
    // The inked part of the rendered text.
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
            if (a < 40) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    SDL_UnlockSurface(s);
    const float w = static_cast<float>(s->w) / toPixels, h = static_cast<float>(s->h) / toPixels;
    SDL_FreeSurface(s);
    if (x1 < 0) return {};
    // Where the renderer puts the whole rendered text (reference pixels, y up), then its ink.
    float left = box.x + (box.w - w) / 2;
    if (text.align == engine::TextAlign::Left) left = box.x;
    if (text.align == engine::TextAlign::Right) left = rightOf(box) - w;
    float top = box.y + (box.h + h) / 2;
    return {left + static_cast<float>(x0) / toPixels, top - static_cast<float>(y1 + 1) / toPixels,
            static_cast<float>(x1 - x0 + 1) / toPixels, static_cast<float>(y1 - y0 + 1) / toPixels};
}

// A world point on the reference space, through the camera.
inline Vec2 worldToReference(const engine::Camera& camera, Vec2 world) {
    return engine::screenToReference(camera.worldToScreen({world.x, world.y, 0}));
}

// The frame last drawn, read back from the renderer: 32-bit RGBA, row after row.
struct Frame {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[static_cast<size_t>((y * w + x) * 4)]; }
};
inline Frame readFrame(engine::Renderer& renderer) {
    Frame f;
    SDL_GetRendererOutputSize(renderer.sdl(), &f.w, &f.h);
    f.rgba.resize(static_cast<size_t>(f.w * f.h * 4));
    EXPECT_EQ(SDL_RenderReadPixels(renderer.sdl(), nullptr, SDL_PIXELFORMAT_RGBA32, f.rgba.data(), f.w * 4), 0);
    return f;
}

}  // namespace pimbo::testing
