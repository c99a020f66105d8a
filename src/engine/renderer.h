#pragma once
// Draws scenes with an SDL renderer: world sprites through the camera, then screen-UI canvases.
// Sprites are rasterised from SVG at the size they are drawn and cached, and a tinted sprite's
// colour is baked into a texture of its own (the software renderer's tinted blits are slow);
// labels are rendered only when their text changes.
//
// A frame is first written down as a list of draws, then drawn. A frame that is exactly the last
// one is not drawn at all (and not presented). Where the renderer keeps its pixels between frames
// (the software renderer), only the places whose draws changed are drawn again; elsewhere the
// longest start of a frame that the last frame drew alike (the room behind a breathing pet) is kept
// as one still picture, and later frames that begin the same way copy it and draw only the rest.
#include <SDL.h>

#include <atomic>
#include <compare>
#include <memory>
#include <thread>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/camera.h"
#include "engine/color.h"
#include "engine/picture_cache.h"
#include "engine/sprites.h"

typedef struct _TTF_Font TTF_Font;

namespace pimbo::engine {

class Scene;
class GameObject;
class ParticleSystem;
class SpriteRenderer;
class Text;

// A rasterised sprite. Most of a layered sprite's canvas is empty, so only the part that holds
// pixels is kept: `crop` is that part of the whole picture, in fractions (x right, y down).
struct SpriteTexture {
    // The picture as it is, made when it is first drawn untinted (a tinted one has only its baked copies).
    mutable SDL_Texture* texture = nullptr;
    SDL_FRect crop{0, 0, 1, 1};
    // The pixels to bake tints from, while its colour changes; read again from the picture (or the
    // picture cache) when a new colour comes after a steady one.
    mutable SDL_Surface* pixels = nullptr;
    const Sprite* sprite = nullptr;
    int rasterW = 0, rasterH = 0;  // the size the whole picture was rasterised at
    SDL_Rect keep{0, 0, 0, 0};     // the part of it kept
    uint64_t lastUsed = 0;         // the frame that last drew or prepared it
    mutable uint64_t lastBaked = 0;  // the frame that last baked a tint of it
    mutable uint64_t changingUntil = 0;  // drawn with colour modulation, not baked, until this frame
    mutable uint32_t lastAsked = 0;      // the colour last asked for, as RGBA bytes
    // While its colour changes: one texture baked again for each new colour.
    mutable SDL_Texture* live = nullptr;
    mutable uint32_t liveColour = 0;
    mutable int liveOpaque = 0;
    bool empty = false;            // not one pixel of it shows
    bool fine = false;             // one of the 2 % steps of a sprite drawn at many sizes
};

class Renderer {
public:
    // `pixelScale`: output pixels per logical (540x960) pixel.
    Renderer(SDL_Renderer* renderer, float pixelScale = 1.0f);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the scenes in the given order (the first one's camera is used) and leaves the frame
    // in the renderer for presenting or reading back.
    void drawFrame(const std::vector<const Scene*>& scenes);
    // Whether the last drawFrame was exactly the frame before it, so nothing was drawn and there
    // is nothing new to present.
    bool frameUnchanged() const { return unchanged_; }
    // What the screen shows is gone (the window was uncovered, resized, its device reset): the
    // next frame is drawn whole.
    void invalidate();
    // Whether what is drawn stays from one frame to the next (a window's own surface, an offscreen
    // one): then a frame is drawn only where it differs from the last, over the still picture
    // only while a logical pixel is a screen pixel.
    void setRetained(bool retained) { retained_ = retained; }
    // How many pixels of new picture sizes a frame rasterises before it draws what it lacks from
    // the nearest size it has (0: no limit, every picture at its own size at once; for checks that
    // compare two drawings of one frame).
    void setRasterBudget(long pixels) { rasterBudget_ = pixels; }
    // Pictures rasterised in earlier runs are taken from `cache` and new ones kept there (none: every
    // picture is rasterised). The cache outlives the renderer.
    void setPictureCache(PictureCache* cache) { cache_ = cache; }
    // The screen's pixel format, for the still picture to blend exactly as the screen does.
    void setOutputFormat(Uint32 format) { outputFormat_ = format; }
    // Where the last frame was drawn, in output pixels; empty when it was drawn whole.
    const std::vector<SDL_Rect>& damage() const { return damage_; }
    // Of the last drawn frame, how many draws came from the still picture of its unchanged start.
    size_t drawsFromStill() const { return fromStill_; }
    size_t drawsInFrame() const { return lastCalls_.size(); }
    bool saveScreenshot(const std::filesystem::path& file);

    // The texture of a sprite drawn at about this pixel size; rasterised on first use.
    // `tinted`: it is drawn with a colour, so its pixels are kept to bake the colour from.
    const SpriteTexture& spriteTexture(const Sprite& sprite, Vec2 pixels, bool tinted = false);
    // Rasterises ahead of time (background loading).
    void prepare(const Sprite& sprite, Vec2 pixels) { spriteTexture(sprite, pixels, true); }
    size_t cachedTextures() const { return textures_.size(); }
    size_t bakedTints() const { return tints_.size(); }
    // After the next frame, gives back every sprite texture that frame did not draw (a scene
    // change: what the scene left behind). Drawn again, a sprite is rasterised again.
    void dropUnusedAfterNextFrame() {
        dropUnused_ = true;
        prefetch_ = true;
    }
    // How far, in logical pixels, the picture that moved most moved between the last two drawn
    // frames; and whether particles were flying. What sets the frame rate of a quiet scene.
    float largestMove() const { return largestMove_; }
    bool particlesShown() const { return particlesShown_; }
    // A new scale (a window resized) gives back, after this frame, the pictures of the old one.
    void setPixelScale(float s) {
        if (s != pixelScale_) dropUnused_ = true;
        pixelScale_ = s;
    }
    float pixelScale() const { return pixelScale_; }
    SDL_Renderer* sdl() const { return renderer_; }

    // A label's texture for the current frame (used by drawFrame, and for measuring).
    SDL_Texture* textTexture(Text& text, Vec2 boxPixels, int& w, int& h);
    // The pixel size a label is set in within a box of that many output pixels: its own size
    // times textScale(), made smaller while a word is wider than the box or its wrapped lines
    // taller than it (down to half; words are never cut).
    int labelPixels(const Text& text, Vec2 boxPixels);
    // The label's text drawn white at that size (`px` gets it), wrapped at the box's width; the
    // caller frees it.
    SDL_Surface* renderLabel(const Text& text, Vec2 boxPixels, int& px);
    TTF_Font* font(bool bold, int pixelSize);

private:
    void drawWorld(const std::vector<const Scene*>& scenes, const Camera& camera);
    void drawUi(const std::vector<const Scene*>& scenes);
    void drawUiElement(GameObject& element);
    void drawTexture(SDL_Texture* tex, Vec2 centerScreen, Vec2 sizeScreen, float angleDegrees, bool flipX,
                     bool flipY, const Color& color, const SDL_FRect* srcFraction = nullptr);
    // Draws a sprite whose whole picture has its centre at `center` (screen) and the given size,
    // turned by `angle`; only its cropped part is drawn, in its place.
    void drawSprite(const SpriteTexture& st, Vec2 center, Vec2 size, float angle, bool flipX, bool flipY,
                    const Color& color);
    // The sprite's texture with the colour baked in (white: the texture itself), made when the
    // colour is first drawn and kept while it is drawn; `color` becomes what is left to modulate.
    SDL_Texture* tinted(const SpriteTexture& st, Color& color);
    // The picture untinted, made from its pixels (read again if need be) when it has none yet.
    SDL_Texture* untinted(const SpriteTexture& st);
    SDL_Surface* pixelsAgain(const SpriteTexture& st);
    SDL_Texture* liveTint(const SpriteTexture& st, Uint32 rgba);
    void stamp(SDL_Texture* texture, int opaque);
    void dropUnusedTints();
    void dropSettledPixels();
    // A texture of the surface, stamped with a number no other texture of this renderer gets, so
    // a frame's draws can be compared with the last frame's even when SDL reuses an address.
    // A texture of the surface's pixels, with a serial of its own as user data. The serial's lowest
    // bit is set when every pixel is opaque, the next when all but the outermost ring are: such a
    // texture drawn upright and unfaded (the second kind only with that ring off the screen) is
    // copied without blending, which the software renderer does several times faster.
    SDL_Texture* makeTexture(SDL_Surface* surface);

    struct DrawCall {
        SDL_Texture* texture;
        uintptr_t serial;
        SDL_FRect dst;
        SDL_Rect src;
        bool hasSrc;
        float angle;
        int flip;
        Uint8 r, g, b, a;
        bool operator==(const DrawCall& o) const;
    };
    struct Still {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        float scale = 1;
        SDL_Color clear{};
        std::vector<DrawCall> calls;  // the start of a frame it holds
    };
    void flush();
    // Turned copies of pictures, for the software renderer, which would turn a picture anew each draw.
    static constexpr float kTurnStep = 0.25f;  // degrees
    struct TurnKey {
        uintptr_t serial;
        int step, flip;
        auto operator<=>(const TurnKey&) const = default;
    };
    struct Turned {
        SDL_Texture* texture = nullptr;
        Uint64 lastDrawn = 0;  // ms
        long pixels = 0;
    };
    std::map<TurnKey, Turned> turned_;
    long turnedPixels_ = 0;
    float renderScale_ = 1;
    SDL_Texture* turnedTexture(const DrawCall& call);
    // A new texture of `w` x `h` output pixels holding the draw's picture (its cropped part),
    // uncoloured, turned by the draw's angle about the middle of a box that fits it turned.
    SDL_Texture* turn(const DrawCall& call, int w, int h);
    void dropUnusedTurns();
    // What a rasterised picture keeps; made on any thread.
    using Raster = KeptRaster;
    Raster rasteriseKept(const Sprite& sprite, int w, int h) const;
    PictureCache* cache_ = nullptr;
    const SpriteTexture& install(const Sprite& sprite, int w, int h, bool tinted, bool fine, Raster r);
    // A scene's first frame lists what it lacks first and rasterises it all at once.
    struct Pending {
        const Sprite* sprite;
        int w, h;
        bool tinted, fine;
        Raster raster;
    };
    void rasterisePending();
    // The pictures of hidden canvases that ask for it (Canvas::prepareHidden), rasterised by a
    // thread of their own after a scene's first frame and made textures once it is done.
    struct Warming {
        std::vector<Pending> work;
        std::thread thread;
        std::atomic<bool> done{false};
    };
    std::unique_ptr<Warming> warming_;
    bool collectingHidden_ = false;
    void prepareHidden(const std::vector<const Scene*>& scenes);
    void finishWarming(bool wait);
    std::vector<Pending> pending_;
    bool prefetch_ = true, collecting_ = false;
    SpriteTexture placeholder_;
    void drawWhole(bool continues, float scale);
    // Clears to `clear` and draws `calls`, the first `from` of them as the still picture.
    void drawAll(const std::vector<DrawCall>& calls, const SDL_Color& clear, size_t from = 0);
    void copyStill();
    std::vector<SDL_FRect> changedPlaces() const;
    // Draws the changed places over the first `from` draws' still picture (none: the background),
    // at the screen's scale; false when most of the screen changed.
    bool drawChangedPlaces(size_t from, float scaleX, float scaleY);
    size_t stillStart(bool continues, float scale);
    // The first of the draws is an opaque picture over all of the screen and past its edges.
    bool coversScreen(const std::vector<DrawCall>& calls) const;
    bool retained_ = false;
    Uint32 outputFormat_ = SDL_PIXELFORMAT_UNKNOWN;
    std::vector<SDL_Rect> damage_;
    int outputW_ = 0, outputH_ = 0;
    void issue(const DrawCall& call);
    bool makeStill(size_t count, float scale);
    void dropStill();
    std::vector<DrawCall> calls_, lastCalls_;
    SDL_Color clear_{}, lastClear_{};
    Still still_;
    bool unchanged_ = false, lastValid_ = false;
    size_t fromStill_ = 0;
    // SDL's software renderer: its tinted and turned copies are slow, so tints are baked into
    // textures, angles come in steps and turns are kept; elsewhere (GL) both are free.
    bool software_ = true;

    struct WorldItem {
        SpriteRenderer* sr;
        ParticleSystem* ps;
        int sortingOrder;
        float z;
        size_t order;
    };
    struct UiRoot {
        GameObject* object;
        int order;
        size_t index;
    };
    std::vector<WorldItem> worldItems_;
    std::vector<UiRoot> uiRoots_;

    SDL_Renderer* renderer_;
    float pixelScale_;
    std::map<std::tuple<const Sprite*, int, int>, SpriteTexture> textures_;
    std::map<const Sprite*, int> exactSizes_;  // how many sizes of a sprite were rasterised as drawn
    std::map<const Sprite*, int> fineSizes_;   // and how many in steps of 2 %
    struct Tint {
        SDL_Texture* texture = nullptr;
        uint64_t lastDrawn = 0;
        long pixels = 0;
    };
    std::map<std::pair<const SpriteTexture*, Uint32>, Tint> tints_;
    long tintPixels_ = 0;  // what the baked tints hold, kept within a budget (see tinted)
    void forgetTint(std::map<std::pair<const SpriteTexture*, Uint32>, Tint>::iterator it);
    uint64_t frame_ = 0;
    long rasterSpent_ = 0;          // pixels this frame's draws rasterised
    long rasterBudget_ = 256 * 1024;  // about 4 ms of rasterising here
    bool dropUnused_ = false;
    void noteMove(const void* picture, Vec2 center);
    // Pictures the last frame left off the screen; rasterised a little each frame after it.
    struct OffScreen {
        const Sprite* sprite;
        Vec2 pixels;
        bool tinted;
    };
    std::vector<OffScreen> offScreen_;
    std::set<std::tuple<const Sprite*, int, int>> onDisk_;  // off-screen pictures made ready in the cache
    void rasteriseOffScreen();
    std::map<const void*, std::pair<Vec2, uint64_t>> lastCenters_;  // where each picture was, and when
    float largestMove_ = 0;
    bool particlesShown_ = false;
    void dropUnusedTextures();
    std::map<std::pair<bool, int>, TTF_Font*> fonts_;
    SDL_Texture* white_ = nullptr;  // for flat-colour images
};

}  // namespace pimbo::engine
