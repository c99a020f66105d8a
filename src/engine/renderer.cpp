#include "engine/renderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <bit>
#include <atomic>
#include <cmath>
#include <thread>
#include <utility>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/ui.h"
#include "platform/fonts.h"
#include "platform/log.h"
#include "platform/threads.h"

namespace pimbo::engine {

namespace {

Uint8 byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
bool isWhite(const Color& c) { return (byte(c.r) & byte(c.g) & byte(c.b) & byte(c.a)) == 255; }

// A sprite is rasterised at the whole-pixel size it is drawn, so it is copied unscaled, for its
// first few sizes. Past those (a sprite that grows and shrinks, as the breathing pet's layers do)
// sizes are rounded to steps of 2 % of its own size, each copied unscaled while the drawn size is
// within a step's half of it (and a pixel for the rounding): a scaled copy costs the software
// renderer ten times a plain one.
// A sprite that has gone through many steps (one that pops in from nothing) rounds up to
// half-octave steps and is scaled, so it is rasterised a handful of times, not every frame.
constexpr int kExactSizesPerSprite = 4;
constexpr int kFineSizesPerSprite = 10;
constexpr float kFineStep = 0.02f;

Vec2 fineStep(Vec2 natural, Vec2 wanted) {
    // Each side on its own: a breathing layer is squashed as often as it is scaled.
    auto side = [](float n, float w) {
        if (n <= 0) return std::max(1.0f, std::round(w));
        const float k = std::round(std::log(std::max(w / n, 1e-3f)) / std::log1p(kFineStep));
        return std::max(1.0f, std::round(n * std::pow(1.0f + kFineStep, k)));
    };
    return {side(natural.x, wanted.x), side(natural.y, wanted.y)};
}

Vec2 exactSize(Vec2 wanted) {
    return {std::max(1.0f, std::round(wanted.x)), std::max(1.0f, std::round(wanted.y))};
}

Vec2 sizeStep(Vec2 natural, Vec2 wanted) {
    if (natural.x <= 0 || natural.y <= 0) return {std::max(1.0f, wanted.x), std::max(1.0f, wanted.y)};
    float s = std::max(wanted.x / natural.x, wanted.y / natural.y);
    s = std::clamp(s, 1.0f / 64.0f, 16.0f);
    float step = std::exp2(std::ceil(std::log2(s) * 2.0f) / 2.0f);
    return {std::max(2.0f, std::ceil(natural.x * step)), std::max(2.0f, std::ceil(natural.y * step))};
}
}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, float pixelScale) : renderer_(renderer), pixelScale_(pixelScale) {
    if (!TTF_WasInit()) TTF_Init();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    white_ = makeTexture(s);
    SDL_FreeSurface(s);
}

namespace {
// How much of a surface is opaque: 2 every pixel, 1 all but its outermost ring of pixels (a
// backdrop rasterised a fraction of a pixel larger than its picture has a part-covered edge), else 0.
int opaqueness(SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface->format;
    if (f->BytesPerPixel != 4 || !f->Amask || surface->w < 3 || surface->h < 3) return 0;
    SDL_LockSurface(surface);
    int level = 2;
    for (int y = 0; level && y < surface->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        const bool edgeRow = y == 0 || y == surface->h - 1;
        for (int x = 0; x < surface->w; ++x)
            if ((row[x] & f->Amask) != f->Amask) {
                if (!edgeRow && x != 0 && x != surface->w - 1) {
                    level = 0;
                    break;
                }
                level = 1;
            }
    }
    SDL_UnlockSurface(surface);
    return level;
}
}  // namespace

void Renderer::stamp(SDL_Texture* t, int opaque) {
    static uintptr_t serial = 0;
    serial += 4;
    SDL_SetTextureUserData(t, reinterpret_cast<void*>(serial | (opaque == 2 ? 1 : opaque == 1 ? 2 : 0)));
}

SDL_Texture* Renderer::makeTexture(SDL_Surface* surface) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
    if (t) stamp(t, opaqueness(surface));
    return t;
}

Renderer::~Renderer() {
    finishWarming(true);
    for (auto& [key, tint] : tints_)
        if (tint.texture) SDL_DestroyTexture(tint.texture);
    for (auto& [key, st] : textures_) {
        if (st.texture) SDL_DestroyTexture(st.texture);
        if (st.live) SDL_DestroyTexture(st.live);
        if (st.pixels) SDL_FreeSurface(st.pixels);
    }
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (white_) SDL_DestroyTexture(white_);
    for (auto& [key, t] : turned_) SDL_DestroyTexture(t.texture);
    if (still_.texture) SDL_DestroyTexture(still_.texture);
}

namespace {
// The smallest rectangle of a 32-bit surface that holds every pixel with some alpha, with a pixel
// of margin so filtering keeps soft edges; the whole surface when there is little to gain.
SDL_Rect opaqueBounds(SDL_Surface* s, bool& empty) {
    empty = false;
    SDL_Rect whole{0, 0, s->w, s->h};
    if (s->format->BytesPerPixel != 4 || !s->format->Amask) return whole;
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    SDL_LockSurface(s);
    const Uint32 amask = s->format->Amask;
    for (int y = 0; y < s->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if (row[x] & amask) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    SDL_UnlockSurface(s);
    if (x1 < 0) {
        empty = true;  // an empty picture (a layer a look leaves bare): keep one pixel, draw nothing
        return {0, 0, 1, 1};
    }
    x0 = std::max(0, x0 - 1);
    y0 = std::max(0, y0 - 1);
    x1 = std::min(s->w - 1, x1 + 1);
    y1 = std::min(s->h - 1, y1 + 1);
    SDL_Rect r{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    if (static_cast<long>(r.w) * r.h > static_cast<long>(s->w) * s->h * 8 / 10) return whole;
    return r;
}
}  // namespace

namespace {
// The whole picture at that size, or null.
SDL_Surface* rasterise(const Sprite& sprite, int w, int h) {
    SDL_RWops* rw = SDL_RWFromFile(sprite.path.c_str(), "rb");
    if (!rw) return nullptr;
    // The SVG is drawn at one scale for both sides, the smaller that fits. A squashed size (a
    // breathing layer grows taller by a few per cent, not wider) is drawn at the larger scale and
    // narrowed to the size asked, so that it too is copied unscaled. Within a pixel, a frame's
    // draw takes the texture's own size.
    const Vec2 n = sprite.pixelSize;
    const float s = n.x > 0 && n.y > 0 ? std::max(static_cast<float>(w) / n.x, static_cast<float>(h) / n.y) : 0;
    const bool squashed = s > 0 && (n.x * s - static_cast<float>(w) > 1.5f || n.y * s - static_cast<float>(h) > 1.5f);
    SDL_Surface* surface = squashed ? IMG_LoadSizedSVG_RW(rw, static_cast<int>(std::ceil(n.x * s)), static_cast<int>(std::ceil(n.y * s)))
                                    : IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    if (!surface || (std::abs(surface->w - w) <= 1 && std::abs(surface->h - h) <= 1)) return surface;
    SDL_Surface* sized = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, surface->format->format);
    if (!sized || SDL_SoftStretchLinear(surface, nullptr, sized, nullptr) != 0) {
        SDL_FreeSurface(sized);
        return surface;
    }
    SDL_FreeSurface(surface);
    return sized;
}

// The kept part of a rasterised picture, as a surface of its own (the surface itself when it is all of it).
SDL_Surface* keptPart(SDL_Surface* surface, const SDL_Rect& keep) {
    if (keep.w == surface->w && keep.h == surface->h) return surface;
    SDL_Surface* part = SDL_CreateRGBSurfaceWithFormat(0, keep.w, keep.h, 32, surface->format->format);
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(surface, &keep, part, nullptr);
    SDL_FreeSurface(surface);
    return part;
}
}  // namespace

const SpriteTexture& Renderer::spriteTexture(const Sprite& sprite, Vec2 pixels, bool tinted) {
    Vec2 exact = exactSize(pixels);
    const int w = static_cast<int>(exact.x), h = static_cast<int>(exact.y);
    // A texture within a pixel of the size serves: the size a scene load prepares and the size a
    // frame draws may round apart.
    for (auto it = textures_.lower_bound({&sprite, w - 1, h - 1});
         it != textures_.end() && std::get<0>(it->first) == &sprite && std::get<1>(it->first) <= w + 1; ++it)
        if (std::abs(std::get<2>(it->first) - h) <= 1) {
            it->second.lastUsed = frame_;
            return it->second;
        }
    if (collecting_)
        for (const Pending& p : pending_)
            if (p.sprite == &sprite && std::abs(p.w - w) <= 1 && std::abs(p.h - h) <= 1) return placeholder_;
    // Past this frame's rasterising budget a picture it already has at another size is drawn
    // scaled from the nearest of them; its own size comes in a later frame. A squash or a
    // scale-in asks for a new size every frame, each costing milliseconds across its layers. The
    // budget is in pixels, not time, so a frame draws the same on any machine.
    if (!collecting_ && rasterBudget_ > 0 && rasterSpent_ > rasterBudget_) {
        SpriteTexture* nearest = nullptr;
        int best = 0;
        for (auto it = textures_.lower_bound({&sprite, 0, 0}); it != textures_.end() && std::get<0>(it->first) == &sprite; ++it) {
            const int off = std::abs(std::get<1>(it->first) - w) + std::abs(std::get<2>(it->first) - h);
            if (!it->second.empty && it->second.keep.w > 0 && (!nearest || off < best)) {
                nearest = &it->second;
                best = off;
            }
        }
        if (nearest) {
            nearest->lastUsed = frame_;
            return *nearest;
        }
    }
    Vec2 size = exact;
    bool fine = false;
    if (exactSizes_[&sprite] >= kExactSizesPerSprite && fineSizes_[&sprite] < kFineSizesPerSprite) {
        size = fineStep(sprite.pixelSize, pixels);
        fine = true;
        if (auto it = textures_.find({&sprite, static_cast<int>(size.x), static_cast<int>(size.y)});
            it != textures_.end()) {
            it->second.lastUsed = frame_;
            return it->second;
        }
        ++fineSizes_[&sprite];
    } else if (exactSizes_[&sprite] >= kExactSizesPerSprite) {
        size = sizeStep(sprite.pixelSize, pixels);
        if (auto it = textures_.find({&sprite, static_cast<int>(size.x), static_cast<int>(size.y)});
            it != textures_.end()) {
            it->second.lastUsed = frame_;
            return it->second;
        }
    } else {
        ++exactSizes_[&sprite];
    }
    if (collecting_) {
        pending_.push_back({&sprite, static_cast<int>(size.x), static_cast<int>(size.y), tinted, fine, {}});
        return placeholder_;
    }
    rasterSpent_ += static_cast<long>(size.x) * static_cast<long>(size.y);
    return install(sprite, static_cast<int>(size.x), static_cast<int>(size.y), tinted, fine,
                   rasteriseKept(sprite, static_cast<int>(size.x), static_cast<int>(size.y)));
}

Renderer::Raster Renderer::rasteriseKept(const Sprite& sprite, int w, int h) const {
    if (cache_)
        if (std::optional<Raster> kept = cache_->load(sprite.path, w, h)) return *kept;
    Raster r;
    if (SDL_Surface* surface = rasterise(sprite, w, h)) {
        r.keep = opaqueBounds(surface, r.empty);
        r.crop = {static_cast<float>(r.keep.x) / surface->w, static_cast<float>(r.keep.y) / surface->h,
                  static_cast<float>(r.keep.w) / surface->w, static_cast<float>(r.keep.h) / surface->h};
        r.part = keptPart(surface, r.keep);
        if (cache_) cache_->store(sprite.path, w, h, r);
    }
    return r;
}

const SpriteTexture& Renderer::install(const Sprite& sprite, int w, int h, bool tinted, bool fine, Raster r) {
    SpriteTexture st;
    st.fine = fine;
    st.lastUsed = frame_;
    st.sprite = &sprite;
    st.rasterW = w;
    st.rasterH = h;
    st.keep = r.keep;
    st.crop = r.crop;
    st.empty = r.empty;
    if (r.part && tinted && software_) {
        st.pixels = r.part;  // a tinted picture is drawn from its baked copies alone (see tinted)
    } else if (r.part) {
        st.texture = makeTexture(r.part);
        if (st.texture) SDL_SetTextureBlendMode(st.texture, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(r.part);
    }
    if (!st.texture && !st.pixels) platform::log("could not draw sprite " + sprite.name);
    return textures_[std::make_tuple(&sprite, w, h)] = st;
}

void Renderer::rasterisePending() {
    // Rasterising is most of a first frame's time, and each picture is its own work: a few
    // threads share it. Textures are made here, on the thread that draws.
    std::vector<Pending>& work = pending_;
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t i; (i = next++) < work.size();) work[i].raster = rasteriseKept(*work[i].sprite, work[i].w, work[i].h);
    };
#if PIMBO_THREADS
    const unsigned helpers = std::min<unsigned>(std::thread::hardware_concurrency(), 4);
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < helpers && i < work.size(); ++i) threads.emplace_back(run);
    run();
    for (std::thread& t : threads) t.join();
#else
    run();
#endif
    for (Pending& p : work) install(*p.sprite, p.w, p.h, p.tinted, p.fine, p.raster);
    work.clear();
}

void Renderer::prepareHidden(const std::vector<const Scene*>& scenes) {
#if PIMBO_THREADS
    finishWarming(true);
    collecting_ = collectingHidden_ = true;
    for (const Scene* scene : scenes)
        for (auto& object : scene->objects())
            if (auto* canvas = object->get<Canvas>(); canvas && canvas->prepareHidden && !object->destroyed())
                drawUiElement(*object);
    collecting_ = collectingHidden_ = false;
    calls_.clear();
    if (pending_.empty()) return;
    warming_ = std::make_unique<Warming>();
    warming_->work.swap(pending_);
    Warming* w = warming_.get();
    w->thread = std::thread([this, w] {
        for (Pending& p : w->work) p.raster = rasteriseKept(*p.sprite, p.w, p.h);
        w->done = true;
    });
#else
    (void)scenes;
#endif
}

void Renderer::finishWarming(bool wait) {
    if (!warming_ || (!wait && !warming_->done)) return;
    warming_->thread.join();
    for (Pending& p : warming_->work) {
        // A size the scene drew meanwhile is there already.
        if (textures_.contains({p.sprite, p.w, p.h})) {
            if (p.raster.part) SDL_FreeSurface(p.raster.part);
            continue;
        }
        install(*p.sprite, p.w, p.h, p.tinted, p.fine, p.raster);
    }
    warming_.reset();
}

namespace {
// A picture baked in a new colour within this many frames of its last bake is changing colour.
constexpr uint64_t kTintSettleFrames = 30;
}  // namespace

SDL_Texture* Renderer::untinted(const SpriteTexture& st) {
    if (st.texture || st.empty || !st.sprite) return st.texture;
    if (!st.pixels) st.pixels = pixelsAgain(st);
    if (st.pixels) {
        st.texture = makeTexture(st.pixels);
        if (st.texture) SDL_SetTextureBlendMode(st.texture, SDL_BLENDMODE_BLEND);
    }
    return st.texture;
}

SDL_Surface* Renderer::pixelsAgain(const SpriteTexture& st) {
    Raster again = rasteriseKept(*st.sprite, st.rasterW, st.rasterH);
    if (again.part && again.keep.x == st.keep.x && again.keep.y == st.keep.y && again.part->w == st.keep.w &&
        again.part->h == st.keep.h)
        return again.part;
    if (again.part) SDL_FreeSurface(again.part);
    return nullptr;
}

namespace {
// Writes `src` times the colour `rgba` (channel by channel, as the renderer's own colour and alpha
// modulation does) into rows of the same format. False for a format it cannot (not 8 bits a channel).
bool bake(const SDL_Surface* src, Uint32 rgba, void* out, int outPitch) {
    const SDL_PixelFormat* f = src->format;
    if (f->BytesPerPixel != 4) return false;
    const Uint32 masks[4] = {f->Rmask, f->Gmask, f->Bmask, f->Amask};
    for (Uint32 mask : masks)
        if (mask && (mask >> std::countr_zero(mask)) != 0xff) return false;
    const Uint32 scale[4] = {rgba >> 24, (rgba >> 16) & 0xff, (rgba >> 8) & 0xff, rgba & 0xff};
    Uint32 table[4][256];
    int shifts[4];
    for (int c = 0; c < 4; ++c) {
        shifts[c] = masks[c] ? std::countr_zero(masks[c]) : 0;
        for (Uint32 v = 0; v < 256; ++v) table[c][v] = masks[c] ? ((v * scale[c]) / 255) << shifts[c] : 0;
    }
    for (int y = 0; y < src->h; ++y) {
        const Uint32* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch);
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out) + y * outPitch);
        for (int x = 0; x < src->w; ++x) {
            const Uint32 p = in[x];
            row[x] = table[0][(p >> shifts[0]) & 0xff] | table[1][(p >> shifts[1]) & 0xff] |
                     table[2][(p >> shifts[2]) & 0xff] | table[3][(p >> shifts[3]) & 0xff];
        }
    }
    return true;
}
}  // namespace

SDL_Texture* Renderer::tinted(const SpriteTexture& st, Color& color) {
    const Uint8 r = byte(color.r), g = byte(color.g), b = byte(color.b), a = byte(color.a);
    if (!software_ || (r & g & b & a) == 255 || color.a <= 0.002f || !st.sprite) return untinted(st);
    const Uint32 rgba = static_cast<Uint32>(r) << 24 | static_cast<Uint32>(g) << 16 | static_cast<Uint32>(b) << 8 | a;
    if (auto it = tints_.find({&st, rgba}); it != tints_.end() && it->second.texture) {
        it->second.lastDrawn = frame_;
        color = Color::white();
        return it->second.texture;
    }
    if (!st.pixels) st.pixels = pixelsAgain(st);
    if (!st.pixels) return untinted(st);
    // A colour that changes from frame to frame (a fade, a cycling backdrop) would bake a new copy
    // a frame: such a picture is baked into one texture of its own, over and over, until its
    // colour has held for a couple of seconds.
    const bool bakedLately = st.lastBaked && st.lastBaked != frame_ && frame_ - st.lastBaked < kTintSettleFrames;
    if (bakedLately || frame_ < st.changingUntil) {
        if (rgba != st.lastAsked) st.changingUntil = frame_ + kTintSettleFrames * 4;
        st.lastAsked = rgba;
        if (frame_ < st.changingUntil) {
            SDL_Texture* live = liveTint(st, rgba);
            if (live) color = Color::white();
            return live ? live : untinted(st);
        }
    }
    st.lastAsked = rgba;
    SDL_Surface* src = st.pixels;
    SDL_Surface* baked = SDL_CreateRGBSurfaceWithFormat(0, src->w, src->h, 32, src->format->format);
    if (!baked) return untinted(st);
    if (!bake(src, rgba, baked->pixels, baked->pitch)) {
        SDL_FreeSurface(baked);
        return untinted(st);
    }
    Tint& tint = tints_[{&st, rgba}];
    tint.lastDrawn = frame_;
    tint.texture = makeTexture(baked);
    SDL_FreeSurface(baked);
    if (!tint.texture) return untinted(st);
    SDL_SetTextureBlendMode(tint.texture, SDL_BLENDMODE_BLEND);
    color = Color::white();
    st.lastBaked = frame_;
    // The copies drawn longest ago go once the tints hold more than their budget.
    tint.pixels = static_cast<long>(src->w) * src->h;
    tintPixels_ += tint.pixels;
    constexpr long kTintPixels = 3L * 1024 * 1024;  // 12 MiB; a few full-screen copies in a scaled window
    SDL_Texture* made = tint.texture;
    while (tintPixels_ > kTintPixels) {
        auto oldest = tints_.end();
        for (auto it = tints_.begin(); it != tints_.end(); ++it)
            if (it->second.lastDrawn != frame_ && (oldest == tints_.end() || it->second.lastDrawn < oldest->second.lastDrawn))
                oldest = it;
        if (oldest == tints_.end()) break;  // all drawn this frame
        forgetTint(oldest);
    }
    return made;
}

SDL_Texture* Renderer::liveTint(const SpriteTexture& st, Uint32 rgba) {
    const SDL_Surface* src = st.pixels;
    if (!st.live) {
        st.live = SDL_CreateTexture(renderer_, src->format->format, SDL_TEXTUREACCESS_STREAMING, src->w, src->h);
        if (!st.live) return nullptr;
        SDL_SetTextureBlendMode(st.live, SDL_BLENDMODE_BLEND);
        st.liveColour = 0;
        st.liveOpaque = opaqueness(st.pixels);
    }
    if (st.liveColour == rgba && st.liveColour) return st.live;
    void* out = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(st.live, nullptr, &out, &pitch) != 0) return nullptr;
    const bool done = bake(src, rgba, out, pitch);
    SDL_UnlockTexture(st.live);
    if (!done) return nullptr;
    st.liveColour = rgba;
    // New pixels: a new stamp, so the frame is not taken for the last one.
    stamp(st.live, (rgba & 0xff) == 0xff ? st.liveOpaque : 0);
    return st.live;
}

void Renderer::forgetTint(std::map<std::pair<const SpriteTexture*, Uint32>, Tint>::iterator it) {
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    tintPixels_ -= it->second.pixels;
    tints_.erase(it);
}

void Renderer::rasteriseOffScreen() {
    // What the first frame showed came first; the rest comes over the next frames, a couple of
    // milliseconds' worth a frame, so a room slid onto the screen is ready.
    const Uint64 start = SDL_GetPerformanceCounter();
    const Uint64 budget = SDL_GetPerformanceFrequency() / 500;  // 2 ms
    for (auto& [sprite, px, tint] : offScreen_) {
        Vec2 exact = exactSize(px);
        auto it = textures_.lower_bound({sprite, static_cast<int>(exact.x) - 1, static_cast<int>(exact.y) - 1});
        bool cached = false;
        for (; it != textures_.end() && std::get<0>(it->first) == sprite && std::get<1>(it->first) <= exact.x + 1; ++it)
            cached = cached || std::abs(std::get<2>(it->first) - static_cast<int>(exact.y)) <= 1;
        if (cached) continue;
        if (cache_) {
            // With pictures kept on disk, a room next door is only made ready there: read back
            // when it slides in, it costs a millisecond or two, and no memory until then.
            const auto key = std::make_tuple(sprite, static_cast<int>(exact.x), static_cast<int>(exact.y));
            if (!onDisk_.insert(key).second) continue;
            Raster r = rasteriseKept(*sprite, std::get<1>(key), std::get<2>(key));
            if (r.part) SDL_FreeSurface(r.part);
        } else {
            spriteTexture(*sprite, px, tint);
        }
        if (SDL_GetPerformanceCounter() - start > budget) break;
    }
    offScreen_.clear();
}

void Renderer::noteMove(const void* picture, Vec2 center) {
    auto& [at, when] = lastCenters_[picture];
    if (when + 1 == frame_) largestMove_ = std::max(largestMove_, (center - at).length());
    at = center;
    when = frame_;
}

void Renderer::dropUnusedTextures() {
    dropUnused_ = false;
    for (auto it = textures_.begin(); it != textures_.end();) {
        SpriteTexture& st = it->second;
        if (st.lastUsed == frame_) {
            ++it;
            continue;
        }
        for (auto t = tints_.lower_bound({&st, 0}); t != tints_.end() && t->first.first == &st;) forgetTint(t++);
        if (st.texture) SDL_DestroyTexture(st.texture);
        if (st.live) SDL_DestroyTexture(st.live);
        if (st.pixels) SDL_FreeSurface(st.pixels);
        const Sprite* sprite = std::get<0>(it->first);
        it = textures_.erase(it);
        if (auto n = exactSizes_.find(sprite); n != exactSizes_.end() && --n->second <= 0) exactSizes_.erase(n);
        if (auto n = fineSizes_.find(sprite); n != fineSizes_.end() && --n->second <= 0) fineSizes_.erase(n);
    }
}

void Renderer::dropUnusedTints() {
    // A colour not drawn for a second (a fade that went by) gives its texture back.
    for (auto it = tints_.begin(); it != tints_.end();) {
        if (frame_ - it->second.lastDrawn > 60)
            forgetTint(it++);
        else
            ++it;
    }
    for (auto& [key, st] : textures_)
        if (st.live && frame_ >= st.changingUntil) {  // settled: baked as any other colour from now on
            SDL_DestroyTexture(st.live);
            st.live = nullptr;
        }
}

void Renderer::dropSettledPixels() {
    // With the picture cache, pixels read back in a millisecond: a picture in steady colours (the
    // fur, the rooms' walls) keeps only its baked copies from the frame it was baked in; one whose
    // colour changes keeps them while it changes. Without the cache they would be rasterised
    // again, and are kept.
    if (!cache_) return;
    for (auto& [key, st] : textures_)
        if (st.pixels && st.lastBaked && frame_ >= st.changingUntil) {
            SDL_FreeSurface(st.pixels);
            st.pixels = nullptr;
        }
}

void Renderer::drawSprite(const SpriteTexture& st, Vec2 center, Vec2 size, float angle, bool flipX, bool flipY,
                          const Color& color) {
    if (st.empty) return;
    // The cropped part's centre, from the picture's centre, in screen pixels (y down), mirrored with
    // the picture and turned with it.
    float ox = (st.crop.x + st.crop.w / 2 - 0.5f) * size.x;
    float oy = (st.crop.y + st.crop.h / 2 - 0.5f) * size.y;
    if (flipX) ox = -ox;
    if (flipY) oy = -oy;
    float a = angle * kDegToRad;
    Vec2 c{center.x + ox * std::cos(a) - oy * std::sin(a), center.y + ox * std::sin(a) + oy * std::cos(a)};
    Color left = color;
    SDL_Texture* tex = tinted(st, left);
    // A texture rasterised at the drawn size is copied at its own size (the renderer truncates a
    // rectangle's size, and a pixel less would make it a scaled copy).
    Vec2 part{size.x * st.crop.w, size.y * st.crop.h};
    int tw = 0, th = 0;
    auto near = [&](int have, float want) {
        return std::fabs(static_cast<float>(have) - want) <= (st.fine ? kFineStep / 2 * want + 1.0f : 1.0f);
    };
    if (tex && SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) == 0 && near(tw, part.x * pixelScale_) &&
        near(th, part.y * pixelScale_))
        part = Vec2{static_cast<float>(tw), static_cast<float>(th)} / pixelScale_;
    drawTexture(tex, c, part, angle, flipX, flipY, left);
}

TTF_Font* Renderer::font(bool bold, int pixelSize) {
    pixelSize = std::max(4, pixelSize);
    auto key = std::make_pair(bold, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const std::string& file = platform::fontFile(bold ? platform::FontWeight::Bold : platform::FontWeight::Regular);
    TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixelSize);
    if (!f && !file.empty()) platform::log(std::string("could not open font: ") + TTF_GetError());
    fonts_[key] = f;
    return f;
}

void Renderer::drawTexture(SDL_Texture* tex, Vec2 c, Vec2 size, float angle, bool flipX, bool flipY,
                           const Color& color, const SDL_FRect* srcFraction) {
    if (!tex || color.a <= 0.002f) return;
    DrawCall call{};
    call.texture = tex;
    call.serial = reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(tex));
    call.dst = {c.x - size.x / 2, c.y - size.y / 2, size.x, size.y};
    call.flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    // The software renderer turns a picture anew for every angle it is drawn at: there angles
    // come in steps too small to see (a quarter degree moves the end of a 100-pixel arm by less
    // than half a pixel), so a swaying layer is turned a few times and the turns kept.
    call.angle = software_ ? std::round(angle / kTurnStep) * kTurnStep : angle;
    if (call.angle == 0) call.angle = 0;  // not a negative zero
    call.r = byte(color.r);
    call.g = byte(color.g);
    call.b = byte(color.b);
    call.a = byte(color.a);
    if (srcFraction) {
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        call.src = {static_cast<int>(srcFraction->x * tw), static_cast<int>(srcFraction->y * th),
                    std::max(1, static_cast<int>(srcFraction->w * tw)), std::max(1, static_cast<int>(srcFraction->h * th))};
        call.hasSrc = true;
    }
    calls_.push_back(call);
}

bool Renderer::DrawCall::operator==(const DrawCall& o) const {
    // A texture without a stamp is never taken for the same picture.
    return serial != 0 && texture == o.texture && serial == o.serial && dst.x == o.dst.x && dst.y == o.dst.y &&
           dst.w == o.dst.w && dst.h == o.dst.h && hasSrc == o.hasSrc &&
           (!hasSrc || (src.x == o.src.x && src.y == o.src.y && src.w == o.src.w && src.h == o.src.h)) &&
           angle == o.angle && flip == o.flip && r == o.r && g == o.g && b == o.b && a == o.a;
}

void Renderer::issue(const DrawCall& call) {
    // The software renderer turns a picture anew at every draw, and misplaces it once the screen
    // is scaled: there a picture is turned into a texture of its own, at scale 1, and copied
    // upright where it would have been drawn turned. Turns of pictures copied at their own size
    // are kept; others (a scaled or cropped picture in a scaled window) last one draw. Unscaled,
    // its own turn is cheaper than making and keeping turned copies (a falling food turns to a
    // new angle every frame).
    SDL_Texture* turned = nullptr;
    bool once = false;
    if (software_ && call.angle != 0 && renderScale_ != 1.0f) {
        if (!call.hasSrc) turned = turnedTexture(call);
        if (!turned) {
            turned = turn(call, std::max(1, static_cast<int>(std::lround(call.dst.w * renderScale_))),
                          std::max(1, static_cast<int>(std::lround(call.dst.h * renderScale_))));
            once = turned != nullptr;
        }
    }
    if (turned) {
        int w = 0, h = 0;
        SDL_QueryTexture(turned, nullptr, nullptr, &w, &h);
        const float s = renderScale_;
        const SDL_FRect dst{call.dst.x + call.dst.w / 2 - w / (2 * s), call.dst.y + call.dst.h / 2 - h / (2 * s), w / s, h / s};
        SDL_SetTextureColorMod(turned, call.r, call.g, call.b);
        SDL_SetTextureAlphaMod(turned, call.a);
        SDL_RenderCopyF(renderer_, turned, nullptr, &dst);
        if (once) SDL_DestroyTexture(turned);
        return;
    }
    SDL_SetTextureColorMod(call.texture, call.r, call.g, call.b);
    SDL_SetTextureAlphaMod(call.texture, call.a);
    // An opaque picture, upright and unfaded, covers what is under it: a plain copy does. One
    // opaque but for its edge is copied so only when that edge lies off the screen.
    bool plainCopy = software_ && call.a == 255 && call.angle == 0 && (call.serial & 3);
    if (plainCopy && !(call.serial & 1)) {
        int tw = 0, th = 0;
        SDL_QueryTexture(call.texture, nullptr, nullptr, &tw, &th);
        const float px = call.dst.w / static_cast<float>(call.hasSrc ? call.src.w : tw),
                    py = call.dst.h / static_cast<float>(call.hasSrc ? call.src.h : th);
        plainCopy = !call.hasSrc && call.dst.x + px <= 0 && call.dst.y + py <= 0 &&
                    call.dst.x + call.dst.w - px >= static_cast<float>(outputW_) / renderScale_ &&
                    call.dst.y + call.dst.h - py >= static_cast<float>(outputH_) / renderScale_;
    }
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    if (plainCopy) {
        SDL_GetTextureBlendMode(call.texture, &mode);
        SDL_SetTextureBlendMode(call.texture, SDL_BLENDMODE_NONE);
    }
    SDL_RenderCopyExF(renderer_, call.texture, call.hasSrc ? &call.src : nullptr, &call.dst, call.angle, nullptr,
                      static_cast<SDL_RendererFlip>(call.flip));
    if (plainCopy) SDL_SetTextureBlendMode(call.texture, mode);
}

namespace {
// What the turned copies may hold: a home scene's swaying layers at every step of their sway, in
// the game's own screen 16 MiB; a scaled window's pictures are larger, up to 48 MiB.
constexpr long kTurnedPixels = 4L * 1024 * 1024;
constexpr long kTurnedPixelsMost = 12L * 1024 * 1024;
// A picture larger than this (in logical pixels) is turned for each draw.
constexpr long kTurnedLargest = 512L * 512L;
constexpr Uint64 kTurnedKeepMs = 8000;            // a turn not drawn for this long is given back
}  // namespace

SDL_Texture* Renderer::turnedTexture(const DrawCall& call) {
    // Only a picture copied at its own size: a scaled one would be kept at every size it passes.
    int w = 0, h = 0;
    SDL_QueryTexture(call.texture, nullptr, nullptr, &w, &h);
    if (std::fabs(call.dst.w * renderScale_ - static_cast<float>(w)) > 0.5f ||
        std::fabs(call.dst.h * renderScale_ - static_cast<float>(h)) > 0.5f ||
        static_cast<float>(w) * static_cast<float>(h) > kTurnedLargest * renderScale_ * renderScale_)
        return nullptr;
    const TurnKey key{call.serial, static_cast<int>(std::lround(call.angle / kTurnStep)), call.flip};
    const Uint64 now = SDL_GetTicks64();
    if (auto it = turned_.find(key); it != turned_.end()) {
        it->second.lastDrawn = now;
        return it->second.texture;
    }
    SDL_Texture* texture = turn(call, w, h);
    if (!texture) return nullptr;
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    // Room for it: the turns drawn longest ago go first.
    const long room = std::min(kTurnedPixelsMost, static_cast<long>(kTurnedPixels * std::max(1.0f, renderScale_ * renderScale_)));
    while (!turned_.empty() && turnedPixels_ + static_cast<long>(tw) * th > room) {
        auto oldest = std::min_element(turned_.begin(), turned_.end(),
                                       [](const auto& x, const auto& y) { return x.second.lastDrawn < y.second.lastDrawn; });
        turnedPixels_ -= oldest->second.pixels;
        SDL_DestroyTexture(oldest->second.texture);
        turned_.erase(oldest);
    }
    turned_[key] = {texture, now, static_cast<long>(tw) * th};
    turnedPixels_ += static_cast<long>(tw) * th;
    return texture;
}

SDL_Texture* Renderer::turn(const DrawCall& call, int w, int h) {
    const float a = call.angle * kDegToRad, c = std::fabs(std::cos(a)), sn = std::fabs(std::sin(a));
    const int tw = static_cast<int>(std::ceil(w * c + h * sn)) + 2, th = static_cast<int>(std::ceil(w * sn + h * c)) + 2;
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, tw, th);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Back on a texture (the still picture), SDL starts it at scale 1 and unclipped: both are put back.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_Rect clip;
    const bool clipped = SDL_RenderIsClipEnabled(renderer_);
    if (clipped) SDL_RenderGetClipRect(renderer_, &clip);
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    SDL_SetRenderTarget(renderer_, texture);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    // Copied in, alpha and all, without colour: the draw's own colour comes when it is drawn.
    SDL_BlendMode mode;
    SDL_GetTextureBlendMode(call.texture, &mode);
    SDL_SetTextureBlendMode(call.texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(call.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(call.texture, 255);
    const SDL_FRect inner{(tw - w) / 2.0f, (th - h) / 2.0f, static_cast<float>(w), static_cast<float>(h)};
    SDL_RenderCopyExF(renderer_, call.texture, call.hasSrc ? &call.src : nullptr, &inner, call.angle, nullptr,
                      static_cast<SDL_RendererFlip>(call.flip));
    SDL_SetTextureBlendMode(call.texture, mode);
    SDL_SetRenderTarget(renderer_, previous);
    if (previous) SDL_RenderSetScale(renderer_, scaleX, scaleY);
    if (clipped) SDL_RenderSetClipRect(renderer_, &clip);
    return texture;
}

void Renderer::dropUnusedTurns() {
    const Uint64 now = SDL_GetTicks64();
    for (auto it = turned_.begin(); it != turned_.end();) {
        if (now - it->second.lastDrawn > kTurnedKeepMs) {
            turnedPixels_ -= it->second.pixels;
            SDL_DestroyTexture(it->second.texture);
            it = turned_.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::invalidate() {
    lastValid_ = false;
    dropStill();
}

void Renderer::dropStill() {
    if (still_.texture) SDL_DestroyTexture(still_.texture);
    still_ = Still{};
}

namespace {
bool sameColor(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// A still picture pays for itself when it saves this many draws a frame.
constexpr size_t kStillAtLeast = 8;
}  // namespace

bool Renderer::makeStill(size_t count, float scale) {
    // The picture covers the logical screen at the output's pixel size, and is drawn into with
    // the same scale the screen is, so its pixels are the ones the screen would have had.
    const int w = static_cast<int>(std::ceil(kScreenWidth * scale)), h = static_cast<int>(std::ceil(kScreenHeight * scale));
    if (!still_.texture || still_.w != w || still_.h != h) {
        dropStill();
        Uint32 format = outputFormat_;
        SDL_RendererInfo info;
        if (format == SDL_PIXELFORMAT_UNKNOWN && SDL_GetRendererInfo(renderer_, &info) == 0 && info.num_texture_formats > 0)
            format = info.texture_formats[0];
        still_.texture = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!still_.texture) return false;
        // Copied pixel for pixel over the whole screen: nothing to blend with, nothing to filter.
        SDL_SetTextureBlendMode(still_.texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(still_.texture, SDL_ScaleModeNearest);
        still_.w = w;
        still_.h = h;
    }
    if (SDL_SetRenderTarget(renderer_, still_.texture) != 0) {
        dropStill();
        return false;
    }
    SDL_RenderSetScale(renderer_, scale, scale);
    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, 255);
    SDL_RenderClear(renderer_);
    for (size_t i = 0; i < count; ++i) issue(calls_[i]);
    SDL_SetRenderTarget(renderer_, nullptr);
    still_.scale = scale;
    still_.clear = clear_;
    still_.calls.assign(calls_.begin(), calls_.begin() + static_cast<long>(count));
    return true;
}

namespace {
// The screen-aligned box a draw can touch: its rectangle turned about its centre, and a pixel
// more on each side for filtering and rounding.
SDL_FRect reach(const SDL_FRect& r, float angleDegrees) {
    const float a = angleDegrees * kDegToRad, c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    const float hw = (r.w * c + r.h * s) / 2 + 1.5f, hh = (r.w * s + r.h * c) / 2 + 1.5f;
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    return {cx - hw, cy - hh, 2 * hw, 2 * hh};
}

SDL_FRect unite(const SDL_FRect& a, const SDL_FRect& b) {
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

bool meet(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

float area(const SDL_FRect& r) { return r.w * r.h; }

// At most this many separate places are redrawn; more are merged, the pair that grows least first.
constexpr size_t kDamagePlaces = 4;
// Past this share of the screen, the frame is drawn whole.
constexpr float kDamageWhole = 0.6f;
}  // namespace

std::vector<SDL_FRect> Renderer::changedPlaces() const {
    std::vector<SDL_FRect> places;
    auto add = [&](const DrawCall& c) {
        SDL_FRect r = reach(c.dst, c.angle);
        for (SDL_FRect& p : places)
            if (meet(p, r)) {
                p = unite(p, r);
                return;
            }
        places.push_back(r);
    };
    const size_t n = std::max(calls_.size(), lastCalls_.size());
    for (size_t i = 0; i < n; ++i) {
        const bool now = i < calls_.size(), before = i < lastCalls_.size();
        if (now && before && calls_[i] == lastCalls_[i]) continue;
        if (now) add(calls_[i]);
        if (before) add(lastCalls_[i]);
    }
    // Places that grew into each other become one; then the nearest pairs merge down to the limit.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < places.size() && !merged; ++i)
            for (size_t j = i + 1; j < places.size() && !merged; ++j)
                if (meet(places[i], places[j])) {
                    places[i] = unite(places[i], places[j]);
                    places.erase(places.begin() + static_cast<long>(j));
                    merged = true;
                }
    }
    while (places.size() > kDamagePlaces) {
        size_t bi = 0, bj = 1;
        float best = -1;
        for (size_t i = 0; i < places.size(); ++i)
            for (size_t j = i + 1; j < places.size(); ++j) {
                float grow = area(unite(places[i], places[j])) - area(places[i]) - area(places[j]);
                if (best < 0 || grow < best) best = grow, bi = i, bj = j;
            }
        places[bi] = unite(places[bi], places[bj]);
        places.erase(places.begin() + static_cast<long>(bj));
    }
    return places;
}

bool Renderer::drawChangedPlaces(size_t from, float sx, float sy) {
    std::vector<SDL_FRect> places = changedPlaces();
    float covered = 0;
    for (const SDL_FRect& p : places) covered += area(p);
    if (covered > kDamageWhole * kScreenWidth * kScreenHeight) return false;
    const float offX = (static_cast<float>(outputW_) - kScreenWidth * sx) / 2;
    const float offY = (static_cast<float>(outputH_) - kScreenHeight * sy) / 2;
    for (const SDL_FRect& p : places) {
        // Whole logical pixels, within the screen.
        const int x0 = std::max(0, static_cast<int>(std::floor(p.x))), y0 = std::max(0, static_cast<int>(std::floor(p.y)));
        const int x1 = std::min(static_cast<int>(kScreenWidth), static_cast<int>(std::ceil(p.x + p.w)));
        const int y1 = std::min(static_cast<int>(kScreenHeight), static_cast<int>(std::ceil(p.y + p.h)));
        if (x1 <= x0 || y1 <= y0) continue;
        const SDL_Rect clip{x0, y0, x1 - x0, y1 - y0};
        const SDL_FRect box{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(clip.w), static_cast<float>(clip.h)};
        SDL_RenderSetClipRect(renderer_, &clip);
        if (from > 0) {
            copyStill();
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, 255);
            SDL_RenderFillRect(renderer_, &clip);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        }
        for (size_t i = from; i < calls_.size(); ++i)
            if (meet(reach(calls_[i].dst, calls_[i].angle), box)) issue(calls_[i]);
        // In output pixels, a pixel wider for the scale's rounding.
        damage_.push_back({static_cast<int>(std::floor(offX + x0 * sx)) - 1, static_cast<int>(std::floor(offY + y0 * sy)) - 1,
                           static_cast<int>(std::ceil(clip.w * sx)) + 3, static_cast<int>(std::ceil(clip.h * sy)) + 3});
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    return true;
}

void Renderer::flush() {
    float scale = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &scale, &sy);
    renderScale_ = scale;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    if (ow != outputW_ || oh != outputH_) invalidate();
    outputW_ = ow;
    outputH_ = oh;
    if (still_.texture && still_.scale != scale) dropStill();
    // Under a first picture that covers the whole screen (a game's backdrop), the clear colour
    // does not show: its change alone redraws nothing.
    if (!sameColor(clear_, lastClear_) && coversScreen(calls_) && coversScreen(lastCalls_)) lastClear_ = clear_;
    const bool continues = lastValid_ && sameColor(clear_, lastClear_);
    unchanged_ = continues && calls_ == lastCalls_;
    damage_.clear();
    fromStill_ = 0;
    if (unchanged_) {
        calls_.clear();
        return;
    }
    // In a scaled window the places are redrawn from the background: a still picture drawn at that
    // scale misses the screen by a pixel here and there (the renderer rounds places on its own).
    const bool partial = retained_ && continues;
    const bool unscaled = scale == 1.0f && sy == 1.0f;
    if (!(partial && drawChangedPlaces(unscaled ? stillStart(continues, scale) : 0, scale, sy))) {
        damage_.clear();
        drawWhole(continues, scale);
    }
    lastCalls_.swap(calls_);
    calls_.clear();
    lastClear_ = clear_;
    lastValid_ = true;
}

bool Renderer::coversScreen(const std::vector<DrawCall>& calls) const {
    if (calls.empty()) return false;
    const DrawCall& c = calls.front();
    return (c.serial & 3) && c.a == 255 && c.angle == 0 && !c.hasSrc && c.dst.x <= -1 && c.dst.y <= -1 &&
           c.dst.x + c.dst.w >= kScreenWidth + 1 && c.dst.y + c.dst.h >= kScreenHeight + 1;
}

size_t Renderer::stillStart(bool continues, float scale) {
    // How much of this frame begins as the still picture does, and as the last frame did.
    auto prefix = [&](const std::vector<DrawCall>& other) {
        size_t n = std::min(calls_.size(), other.size()), i = 0;
        while (i < n && calls_[i] == other[i]) ++i;
        return i;
    };
    size_t from = 0;
    if (still_.texture && (sameColor(clear_, still_.clear) || coversScreen(still_.calls)) &&
        prefix(still_.calls) == still_.calls.size())
        from = still_.calls.size();
    const size_t steady = continues ? prefix(lastCalls_) : 0;
    // A longer steady start than the picture holds (or one where the picture no longer fits)
    // makes a new picture.
    if (steady >= kStillAtLeast && steady >= from + kStillAtLeast && makeStill(steady, scale)) from = steady;
    else if (from == 0 && still_.texture && steady < kStillAtLeast) dropStill();
    fromStill_ = from;
    return from;
}

void Renderer::copyStill() {
    // It covers the logical screen; copied with the screen's own scale, pixel for pixel.
    SDL_FRect whole{0, 0, still_.w / still_.scale, still_.h / still_.scale};
    SDL_RenderCopyF(renderer_, still_.texture, nullptr, &whole);
}

void Renderer::drawAll(const std::vector<DrawCall>& calls, const SDL_Color& clear, size_t from) {
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(renderer_);
    if (from > 0) copyStill();
    for (size_t i = from; i < calls.size(); ++i) issue(calls[i]);
}

void Renderer::drawWhole(bool continues, float scale) {
    // A window that keeps its pixels draws a whole frame only after a change of most of it: a
    // still picture would not pay for itself.
    const size_t from = retained_ ? 0 : stillStart(continues, scale);
    drawAll(calls_, clear_, from);
    fromStill_ = from;
}

void Renderer::drawFrame(const std::vector<const Scene*>& scenes) {
    if (scenes.empty()) return;
    const Camera& camera = scenes.back()->camera;
    clear_ = {byte(camera.background.r), byte(camera.background.g), byte(camera.background.b), 255};
    calls_.clear();
    ++frame_;
    rasterSpent_ = 0;
    rasteriseOffScreen();
    if (std::exchange(prefetch_, false)) {
        // A scene's first frame: a pass that only lists the pictures it lacks, rasterised together.
        collecting_ = true;
        drawWorld(scenes, camera);
        drawUi(scenes);
        collecting_ = false;
        calls_.clear();
        offScreen_.clear();
        rasterisePending();
        prepareHidden(scenes);
    }
    finishWarming(false);
    largestMove_ = 0;
    particlesShown_ = false;
    drawWorld(scenes, camera);
    drawUi(scenes);
    flush();
    if (frame_ % 60 == 0)
        std::erase_if(lastCenters_, [&](const auto& kv) { return frame_ - kv.second.second > 60; });
    if (frame_ % 60 == 0) dropUnusedTints();
    dropSettledPixels();
    if (frame_ % 60 == 0) dropUnusedTurns();
    if (dropUnused_) dropUnusedTextures();
}

void Renderer::drawWorld(const std::vector<const Scene*>& scenes, const Camera& camera) {
    std::vector<WorldItem>& items = worldItems_;  // kept between frames, so drawing allocates nothing
    items.clear();
    size_t order = 0;
    for (const Scene* scene : scenes) {
        for (auto& object : scene->objects()) {
            if (object->isUI() || object->destroyed() || !object->activeInHierarchy()) continue;
            float z = object->worldPosition().z;
            if (auto* sr = object->get<SpriteRenderer>(); sr && sr->enabled && sr->sprite && sr->color.a > 0.002f)
                items.push_back({sr, nullptr, sr->sortingOrder, z, order++});
            if (auto* ps = object->get<ParticleSystem>(); ps && ps->def.sprite && !ps->particles().empty())
                items.push_back({nullptr, ps, ps->def.sortingOrder, z, order++});
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.z != b.z) return a.z > b.z;
        return a.order < b.order;
    });
    const float ppu = camera.pixelsPerUnit();
    for (const WorldItem& item : items) {
        if (item.ps) {
            particlesShown_ = true;
            for (const auto& p : item.ps->particles()) {
                float size = item.ps->sizeAt(p) * ppu;
                Vec2 aspect = item.ps->def.sprite->pixelSize;
                Vec2 px = aspect.y > 0 ? Vec2{size * aspect.x / aspect.y, size} : Vec2{size, size};
                drawSprite(spriteTexture(*item.ps->def.sprite, px * pixelScale_, true), camera.worldToScreen({p.pos.x, p.pos.y, 0}),
                           px, -p.angle, false, false, item.ps->colorAt(p));
            }
            continue;
        }
        SpriteRenderer& sr = *item.sr;
        Affine m = sr.gameObject().worldMatrix();
        Vec2 size = sr.drawSize();
        Vec2 localCenter{(0.5f - sr.pivot.x) * size.x, (0.5f - sr.pivot.y) * size.y};
        Vec2 worldCenter = m.apply(localCenter);
        Vec2 scale = m.scale();
        Vec2 screenSize{std::fabs(size.x * scale.x) * ppu, std::fabs(size.y * scale.y) * ppu};
        if (screenSize.x < 0.5f || screenSize.y < 0.5f) continue;
        Vec2 c = camera.worldToScreen({worldCenter.x, worldCenter.y, 0});
        // Wholly off the screen (another room of the strip): not drawn, and rasterised only after
        // what the screen shows, over the next frames.
        const float reach = 0.5f * std::sqrt(screenSize.x * screenSize.x + screenSize.y * screenSize.y) + 1.0f;
        if (c.x + reach < 0 || c.x - reach > kScreenWidth || c.y + reach < 0 || c.y - reach > kScreenHeight) {
            offScreen_.push_back({sr.sprite, screenSize * pixelScale_, !isWhite(sr.color)});
            continue;
        }
        noteMove(&sr, c);
        drawSprite(spriteTexture(*sr.sprite, screenSize * pixelScale_, !isWhite(sr.color)), c, screenSize, -m.rotationDegrees(), scale.x < 0,
                   scale.y < 0, sr.color);
    }
}

void Renderer::drawUi(const std::vector<const Scene*>& scenes) {
    std::vector<UiRoot>& roots = uiRoots_;
    roots.clear();
    for (const Scene* scene : scenes)
        for (auto& object : scene->objects())
            if (auto* canvas = object->get<Canvas>(); canvas && !object->destroyed() && object->activeInHierarchy())
                roots.push_back({object.get(), canvas->sortOrder, roots.size()});
    std::stable_sort(roots.begin(), roots.end(), [](const UiRoot& a, const UiRoot& b) { return a.order < b.order; });
    for (const UiRoot& r : roots) drawUiElement(*r.object);
}

void Renderer::drawUiElement(GameObject& element) {
    if ((!element.activeSelf() && !collectingHidden_) || element.destroyed() || !element.isUI()) return;
    UiPlacement p = placeUi(element);
    const float toScreen = kScreenWidth / kReferenceWidth;
    Vec2 scale = p.toReference.scale();
    Vec2 size{std::fabs(p.rect.w * scale.x) * toScreen, std::fabs(p.rect.h * scale.y) * toScreen};
    float angle = -p.toReference.rotationDegrees();
    auto* button = element.get<Button>();
    if (button && button->pressedDown) size = size * 0.94f;

    if (auto* image = element.get<Image>(); image && image->enabled && size.x >= 0.5f && size.y >= 0.5f) {
        SpriteTexture flat{white_, {0, 0, 1, 1}};
        const SpriteTexture& st = image->sprite ? spriteTexture(*image->sprite, size * pixelScale_, !isWhite(image->color)) : flat;
        Vec2 drawSize = size;
        if (image->preserveAspect && image->sprite && image->sprite->pixelSize.y > 0) {
            float aspect = image->sprite->pixelSize.x / image->sprite->pixelSize.y;
            if (drawSize.x / drawSize.y > aspect) drawSize.x = drawSize.y * aspect;
            else drawSize.y = drawSize.x / aspect;
        }
        Vec2 center = referenceToScreen(p.toReference.apply(p.rect.center()));
        noteMove(image, center);
        if (image->fillAmount < 1.0f) {
            // A bar: the left part of the picture, up to the fill, out of what the texture holds.
            float f = std::clamp(image->fillAmount, 0.0f, 1.0f);
            float from = st.crop.x, to = std::min(st.crop.x + st.crop.w, f);
            if (to > from) {
                SDL_FRect src{0, 0, (to - from) / st.crop.w, 1};
                float left = center.x - drawSize.x / 2 + from * drawSize.x;
                Vec2 part{(to - from) * drawSize.x, drawSize.y * st.crop.h};
                float midY = center.y + (st.crop.y + st.crop.h / 2 - 0.5f) * drawSize.y;
                Color rest = image->color;
                SDL_Texture* tex = tinted(st, rest);
                drawTexture(tex, {left + part.x / 2, midY}, part, angle, false, false, rest, &src);
            }
        } else {
            drawSprite(st, center, drawSize, angle, scale.x < 0, false, image->color);
        }
    }
    if (auto* text = element.get<Text>(); text && text->enabled && !text->text.empty()) {
        int w = 0, h = 0;
        SDL_Texture* tex = textTexture(*text, size * pixelScale_, w, h);
        if (tex) {
            Vec2 textSize{w / pixelScale_, h / pixelScale_};
            Vec2 center = referenceToScreen(p.toReference.apply(p.rect.center()));
            float x = center.x;
            if (text->align == TextAlign::Left) x = center.x - size.x / 2 + textSize.x / 2;
            if (text->align == TextAlign::Right) x = center.x + size.x / 2 - textSize.x / 2;
            if (text->outline.a > 0) {
                for (Vec2 o : {Vec2{1.5f, 1.5f}, Vec2{-1, 1.5f}, Vec2{1.5f, -1}, Vec2{-1, -1}})
                    drawTexture(tex, {x + o.x, center.y + o.y}, textSize, angle, false, false, text->outline);
            }
            drawTexture(tex, {x, center.y}, textSize, angle, false, false, text->color);
        }
    }
    for (GameObject* child : element.children()) drawUiElement(*child);
}

namespace {
// Whether every word of the text is within the width: SDL_ttf cuts a word wider than its line.
bool wordsFit(TTF_Font* f, const std::string& text, int width) {
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find_first_of(" \n", at);
        if (end == std::string::npos) end = text.size();
        if (end > at) {
            int w = 0, h = 0;
            if (TTF_SizeUTF8(f, text.substr(at, end - at).c_str(), &w, &h) == 0 && w > width) return false;
        }
        at = end + 1;
    }
    return true;
}
}  // namespace

SDL_Surface* Renderer::renderLabel(const Text& text, Vec2 boxPixels, int& px) {
    px = static_cast<int>(std::lround(text.fontSize * textScale() * (kScreenWidth / kReferenceWidth) * pixelScale_));
    const int width = static_cast<int>(boxPixels.x), height = static_cast<int>(boxPixels.y);
    const int least = std::max(4, px / 2);
    for (;;) {
        TTF_Font* f = font(text.bold, px);
        if (!f) return nullptr;
        TTF_SetFontWrappedAlign(f, text.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                   : text.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                    : TTF_WRAPPED_ALIGN_CENTER);
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.text.c_str(), SDL_Color{255, 255, 255, 255},
                                                        static_cast<Uint32>(std::max(0, width)));
        // One line may be taller than its box (the letters' ink is smaller than the line); wrapped
        // lines must stay within it. A text that fits costs this one render.
        const bool fits = width <= 0 || px <= least ||
                          (wordsFit(f, text.text, width) && (!s || s->h <= TTF_FontHeight(f) || s->h <= height));
        if (fits) return s;
        if (s) SDL_FreeSurface(s);
        px = std::max(least, px * 9 / 10);
    }
}

int Renderer::labelPixels(const Text& text, Vec2 boxPixels) {
    int px = 0;
    if (SDL_Surface* s = renderLabel(text, boxPixels, px)) SDL_FreeSurface(s);
    return px;
}

SDL_Texture* Renderer::textTexture(Text& text, Vec2 boxPixels, int& w, int& h) {
    int wrap = std::max(0, static_cast<int>(boxPixels.x));
    // The fitted size depends on the text and the box alone, so it is found again only when they change.
    std::string key = text.text + '\x1f' + std::to_string(text.fontSize * textScale()) + '\x1f' + std::to_string(wrap) +
                      '\x1f' + std::to_string(static_cast<int>(boxPixels.y)) + (text.bold ? "b" : "r");
    struct Cached {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        ~Cached() {
            if (tex) SDL_DestroyTexture(tex);
        }
    };
    if (text.renderKey != key || !text.renderCache) {
        auto cached = std::make_shared<Cached>();
        int px = 0;
        if (SDL_Surface* s = renderLabel(text, boxPixels, px)) {
            cached->tex = makeTexture(s);
            cached->w = s->w;
            cached->h = s->h;
            SDL_FreeSurface(s);
        }
        text.renderCache = cached;
        text.renderKey = key;
    }
    auto* cached = static_cast<Cached*>(text.renderCache.get());
    w = cached->w;
    h = cached->h;
    return cached->tex;
}

bool Renderer::saveScreenshot(const std::filesystem::path& file) {
    // Nothing was drawn for the last frame; a presented buffer may hold nothing of it.
    if (unchanged_) drawAll(lastCalls_, lastClear_);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0 &&
              IMG_SavePNG(s, file.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace pimbo::engine
