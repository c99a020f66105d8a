// The software drawing of sprites: a tint baked into its own texture looks as the renderer's own
// colour modulation did, a sprite off the screen is neither rasterised nor drawn, and a scene
// change gives back the pictures only the old scene showed; a frame is drawn only where it
// changed, with the pixels of the whole frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/backend.h"
#include "engine/engine.h"
#include "engine/picture_cache.h"
#include "engine/renderer.h"
#include "engine/sprite_renderer.h"
#include "engine/ui_builder.h"
#include "scenes/scenes.h"
#include "support/temp_dir.h"
#include "support/test_game.h"
#include "support/ui_layout.h"

namespace pimbo {
namespace {

using namespace engine;

struct TintCase {
    const char* name;
    Color color;
};

class TintedSprite : public ::testing::TestWithParam<TintCase> {};

// The coin, three times its size in the middle of the screen, drawn with the case's colour; then the
// same picture drawn by hand with the renderer's colour and alpha modulation over the same
// background. The two frames agree to a step of rounding.
TEST_P(TintedSprite, LooksAsColourModulationDid) {
    testing::TestGame t(testing::TestGameOptions{.render = true});
    SpriteRenderer* sr = nullptr;
    t.load("s", [&](Scene& s) {
        GameObject& o = spriteObject(s, "coin", "coin", {0, 0, 0});
        o.transform.scale = {3, 3, 1};
        sr = o.get<SpriteRenderer>();
    });
    Renderer& r = *t.engine().renderer();
    sr->color = Color::white();  // first untinted, so the plain texture exists
    t.engine().render();
    sr->color = GetParam().color;
    t.engine().render();
    const testing::Frame baked = testing::readFrame(r);

    // By hand: the plain texture with SDL's own modulation, where the drawn sprite was.
    const Vec2 px = sr->drawSize() * 3.0f * t.engine().activeScene()->camera.pixelsPerUnit();
    const SpriteTexture& st = r.spriteTexture(*sr->sprite, px);
    ASSERT_NE(st.texture, nullptr);
    const Color& bg = t.engine().activeScene()->camera.background;
    auto b8 = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    SDL_SetRenderDrawColor(r.sdl(), b8(bg.r), b8(bg.g), b8(bg.b), 255);
    SDL_RenderClear(r.sdl());
    int tw = 0, th = 0;
    SDL_QueryTexture(st.texture, nullptr, nullptr, &tw, &th);
    const Color c = GetParam().color;
    SDL_SetTextureColorMod(st.texture, b8(c.r), b8(c.g), b8(c.b));
    SDL_SetTextureAlphaMod(st.texture, b8(c.a));
    // Where the renderer puts the cropped part: its centre, less half its size.
    const float cx = kScreenWidth / 2 + (st.crop.x + st.crop.w / 2 - 0.5f) * px.x;
    const float cy = kScreenHeight / 2 + (st.crop.y + st.crop.h / 2 - 0.5f) * px.y;
    SDL_FRect dst{cx - tw / 2.0f, cy - th / 2.0f, static_cast<float>(tw), static_cast<float>(th)};
    SDL_RenderCopyF(r.sdl(), st.texture, nullptr, &dst);
    SDL_SetTextureColorMod(st.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(st.texture, 255);
    const testing::Frame modulated = testing::readFrame(r);

    ASSERT_EQ(baked.rgba.size(), modulated.rgba.size());
    int largest = 0, differing = 0;
    for (size_t i = 0; i < baked.rgba.size(); ++i) {
        int d = std::abs(static_cast<int>(baked.rgba[i]) - static_cast<int>(modulated.rgba[i]));
        largest = std::max(largest, d);
        differing += d > 0;
    }
    EXPECT_LE(largest, 2) << differing << " channel values differ";
    // And the tint shows: the coin's middle is not the untinted gold.
    const uint8_t* mid = baked.at(static_cast<int>(kScreenWidth / 2), static_cast<int>(kScreenHeight / 2));
    const uint8_t* expect = modulated.at(static_cast<int>(kScreenWidth / 2), static_cast<int>(kScreenHeight / 2));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(mid[k], expect[k], 2) << "channel " << k;
}

INSTANTIATE_TEST_SUITE_P(Colours, TintedSprite,
                         ::testing::Values(TintCase{"dimmed", {0.5f, 0.5f, 0.5f, 1}},
                                           TintCase{"bluish", {0.3f, 0.6f, 1, 1}},
                                           TintCase{"halfSeen", {1, 1, 1, 0.5f}},
                                           TintCase{"darkShadow", {0, 0, 0, 0.35f}},
                                           TintCase{"redFading", {1, 0.2f, 0.2f, 0.1f}}),
                         [](const auto& i) { return std::string(i.param.name); });

// A colour that changes every frame (a fade) is baked into one texture over and over, not into a
// copy a frame; a picture in a steady colour keeps only its baked copy where the picture cache can
// give its pixels back. Either way each frame has the pixels of that colour baked afresh.
struct ColourRun {
    const char* name;
    bool cache;
    int steadyFrames;  // frames in the first colour before the fade begins
    int fadeFrames;
};

class ChangingTint : public ::testing::TestWithParam<ColourRun> {};

Color fadeColour(int frame) { return {0.3f, 0.6f, 1, 1.0f - 0.02f * static_cast<float>(frame)}; }

testing::Frame coinIn(const Color& c) {
    testing::TestGame t(testing::TestGameOptions{.render = true});
    t.load("s", [&](Scene& s) {
        GameObject& o = spriteObject(s, "coin", "coin", {0, 0, 0});
        o.transform.scale = {3, 3, 1};
        o.get<SpriteRenderer>()->color = c;
    });
    t.engine().render();
    return testing::readFrame(*t.engine().renderer());
}

TEST_P(ChangingTint, DrawsEachColourAsABakeOfItAlone) {
    testing::TempDir dir;
    PictureCache cache(dir.path());
    testing::TestGame t(testing::TestGameOptions{.render = true});
    Renderer& r = *t.engine().renderer();
    if (GetParam().cache) r.setPictureCache(&cache);
    SpriteRenderer* sr = nullptr;
    t.load("s", [&](Scene& s) {
        GameObject& o = spriteObject(s, "coin", "coin", {0, 0, 0});
        o.transform.scale = {3, 3, 1};
        sr = o.get<SpriteRenderer>();
    });
    sr->color = {1, 0.5f, 0.5f, 1};
    for (int i = 0; i < GetParam().steadyFrames; ++i) t.engine().render();
    if (GetParam().steadyFrames) {
        EXPECT_EQ(testing::readFrame(r).rgba, coinIn(sr->color).rgba);
    }
    size_t mostTints = 0;
    for (int i = 0; i < GetParam().fadeFrames; ++i) {
        sr->color = fadeColour(i);
        t.engine().render();
        mostTints = std::max(mostTints, r.bakedTints());
        if (i % 9 == 4) {
            EXPECT_EQ(testing::readFrame(r).rgba, coinIn(sr->color).rgba) << "frame " << i << " of the fade";
        }
    }
    EXPECT_LE(mostTints, 3u) << "a fade keeps no copy of each of its colours";
}

INSTANTIATE_TEST_SUITE_P(Runs, ChangingTint,
                         ::testing::Values(ColourRun{"fade", false, 0, 40}, ColourRun{"fadeWithCache", true, 0, 40},
                                           ColourRun{"steadyThenFade", false, 130, 30},
                                           ColourRun{"steadyThenFadeWithCache", true, 130, 30}),
                         [](const auto& i) { return std::string(i.param.name); });

// A clear colour hidden under a backdrop that covers the whole screen (game 1's, whose colour
// cycles) redraws nothing when it changes; one that shows around a smaller picture does.
struct ClearCase {
    const char* name;
    Vec2 backdropSize;  // world units; the screen is 5.4 x 9.6
    bool redraws;
};

class ClearColour : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearColour, RedrawsOnlyWhereItShows) {
    testing::TestGame t(testing::TestGameOptions{.render = true});
    t.engine().renderEachFrame = false;
    t.load("s", [&](Scene& s) {
        GameObject& o = spriteObject(s, "backdrop", "game1background", {0, 0, 5}, -10);
        o.get<SpriteRenderer>()->size = GetParam().backdropSize;
        spriteObject(s, "coin", "coin", {0, 0, 0});
    });
    Renderer& r = *t.engine().renderer();
    r.setRetained(true);
    t.engine().render();
    t.engine().render();
    t.engine().activeScene()->camera.background = {0.2f, 0.7f, 0.4f, 1};
    t.engine().render();
    EXPECT_EQ(!r.frameUnchanged(), GetParam().redraws);
    const testing::Frame kept = testing::readFrame(r);
    r.invalidate();
    t.engine().render();
    EXPECT_EQ(kept.rgba, testing::readFrame(r).rgba) << "the frame drawn whole has the same pixels";
}

INSTANTIATE_TEST_SUITE_P(Backdrops, ClearColour,
                         ::testing::Values(ClearCase{"coversTheScreen", {5.7f, 10.1f}, false},
                                           ClearCase{"leavesABorder", {5.0f, 9.0f}, true}),
                         [](const auto& i) { return std::string(i.param.name); });

// The first frame rasterises only what it shows; what is off the screen comes with the next.
TEST(Renderer, SpriteOffTheScreenIsRasterisedAfterTheFirstFrame) {
    testing::TestGame t(testing::TestGameOptions{.render = true});
    GameObject* far = nullptr;
    t.engine().renderEachFrame = false;  // drawn here only
    t.load("s", [&](Scene& s) {
        spriteObject(s, "shown", "coin", {0, 0, 0});
        far = &spriteObject(s, "nextRoom", "bomb", {12, 0, 0});  // a room's width to the right
    });
    t.engine().render();
    const size_t shown = t.engine().renderer()->cachedTextures();
    EXPECT_EQ(shown, 1u);
    t.engine().render();
    EXPECT_EQ(t.engine().renderer()->cachedTextures(), shown + 1);
    far->transform.position = {2, 0, 0};  // half on the screen: drawn with what was made for it
    t.engine().render();
    EXPECT_EQ(t.engine().renderer()->cachedTextures(), shown + 1);
}

TEST(Renderer, SceneChangeGivesBackWhatOnlyTheOldSceneShowed) {
    testing::TestGame t(testing::TestGameOptions{.render = true});
    t.engine().registerScene("two", [](Scene& s) { spriteObject(s, "bomb", "bomb", {0, 0, 0}); });
    t.load("one", [&](Scene& s) {
        spriteObject(s, "coin", "coin", {0, 1, 0});
        spriteObject(s, "food", "food0", {0, -1, 0});
        spriteObject(s, "kept", "food1", {1, 2, 0});
    });
    t.engine().keepAcrossScenes(*t.engine().find("kept"));
    t.frames(2);
    EXPECT_EQ(t.engine().renderer()->cachedTextures(), 3u);
    t.engine().loadScene("two");
    t.frames(3);
    ASSERT_EQ(t.engine().activeScene()->name(), "two");
    EXPECT_EQ(t.engine().renderer()->cachedTextures(), 2u) << "the bomb and the kept food";
    // Coming back rasterises the coin again.
    t.engine().loadScene("one");
    t.frames(3);
    EXPECT_NE(t.engine().find("coin"), nullptr);
    EXPECT_EQ(t.engine().renderer()->cachedTextures(), 3u);
}

// A window made larger draws its pictures at the new size and gives back those of the old one.
TEST(Renderer, AScaleChangeGivesBackThePicturesOfTheOldScale) {
    struct resizable : Backend {
        std::unique_ptr<Backend> inner = makeHeadlessBackend(true, nullptr);
        float scale = 1;
        bool headless() const override { return true; }
        SDL_Renderer* renderer() override { return inner->renderer(); }
        float pixelScale() const override { return scale; }
        double nextFrame() override { return inner->nextFrame(); }
        void pumpEvents(Input& input, bool& quit) override { inner->pumpEvents(input, quit); }
        void present() override {}
    } window;
    testing::TestGame t;
    Engine e(t.engine().services(), window);
    e.registerScene("s", [](Scene& s) {
        spriteObject(s, "coin", "coin", {0, 1, 0});
        spriteObject(s, "bomb", "bomb", {0, -1, 0});
    });
    e.loadScene("s");
    e.runFrames(3);
    ASSERT_EQ(e.renderer()->cachedTextures(), 2u);
    for (float scale : {1.5f, 1.75f, 1.0f}) {
        window.scale = scale;
        e.runFrames(3);
        EXPECT_EQ(e.renderer()->cachedTextures(), 2u) << "at " << scale;
    }
}

// The headless backend's frames and drawing, paced as a window is.
class windowlike : public Backend {
public:
    std::unique_ptr<Backend> inner = makeHeadlessBackend(true, nullptr);
    bool headless() const override { return false; }
    SDL_Renderer* renderer() override { return inner->renderer(); }
    double nextFrame() override { return inner->nextFrame(); }
    void pumpEvents(Input& input, bool& quit) override { inner->pumpEvents(input, quit); }
    void present() override {}
};

TEST(FramePacing, QuietSceneSlowsAndAFastMoveOrTheFingerBringsTheFullRateBack) {
    testing::TestGame t;
    windowlike window;
    Engine e(t.engine().services(), window);
    GameObject* ball = nullptr;
    e.registerScene("s", [&](Scene& s) { ball = &spriteObject(s, "ball", "coin", {0, 0, 0}); });
    e.loadScene("s");
    e.runFrames(45);
    EXPECT_TRUE(e.quietFrames()) << "nothing moves";
    EXPECT_DOUBLE_EQ(e.quietPeriod(), 1.0 / 15.0);
    for (int i = 0; i < 10; ++i) {
        ball->transform.position.x += 0.001f;  // a tenth of a pixel a frame: a breath
        e.runFrame();
    }
    EXPECT_DOUBLE_EQ(e.quietPeriod(), 1.0 / 15.0) << "a breath";
    for (int i = 0; i < 10; ++i) {
        ball->transform.position.x += 0.005f;  // half a pixel a frame: a drift
        e.runFrame();
    }
    EXPECT_TRUE(e.quietFrames()) << "a slow drift is ambient";
    EXPECT_DOUBLE_EQ(e.quietPeriod(), 1.0 / 30.0) << "but more than a breath";
    ball->transform.position.x += 0.1f;  // ten pixels in a frame
    e.runFrame();
    EXPECT_FALSE(e.quietFrames()) << "a fast move";
    e.runFrames(20);
    EXPECT_FALSE(e.quietFrames()) << "full rate lingers a moment";
    e.runFrames(25);
    EXPECT_TRUE(e.quietFrames());
    e.input().pointerDown({270, 480});
    e.runFrames(45);
    EXPECT_FALSE(e.quietFrames()) << "the finger is down";
    e.input().pointerUp({270, 480});
    e.runFrames(45);
    EXPECT_TRUE(e.quietFrames());
}

// A window's screen, drawn by SDL's software renderer at `scale` output pixels a logical pixel,
// with bars of `bar` pixels left and right (a window wider than the game).
class scaledscreen : public Backend {
public:
    scaledscreen(float scale, int bar) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(std::lround(kScreenWidth * scale)) + 2 * bar,
                                                  static_cast<int>(std::lround(kScreenHeight * scale)), 32, SDL_PIXELFORMAT_RGBA32);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        SDL_RenderSetLogicalSize(renderer_, static_cast<int>(kScreenWidth), static_cast<int>(kScreenHeight));
    }
    ~scaledscreen() override {
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    bool headless() const override { return false; }
    SDL_Renderer* renderer() override { return renderer_; }
    // As the window works it out, and as SDL does for its letterboxing.
    float pixelScale() const override { return std::min(surface_->w / kScreenWidth, surface_->h / kScreenHeight); }
    double nextFrame() override { return 1.0 / 60.0; }
    void pumpEvents(Input&, bool&) override {}
    void present() override {}
    bool keepsFrames() const override { return true; }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// A frame is drawn only where it differs from the last when the renderer keeps its pixels, and
// over a still picture of its unchanged start when it does not. Either way it has the pixels of the
// same frame drawn whole: the breathing, swaying, tinted pet at home, frame after frame, in the
// game's own screen and in a scaled window with bars.
struct RedrawCase {
    const char* name;
    bool retained;
    float scale = 1;
    int bar = 0;
    friend void PrintTo(const RedrawCase& c, std::ostream* os) { *os << c.name; }
};

class PartialRedraw : public ::testing::TestWithParam<RedrawCase> {};

TEST_P(PartialRedraw, HasThePixelsOfTheFrameDrawnWhole) {
    testing::TestGame t(testing::TestGameOptions{.render = GetParam().scale == 1});
    std::unique_ptr<scaledscreen> screen;
    std::unique_ptr<Engine> own;
    if (GetParam().scale != 1) {
        screen = std::make_unique<scaledscreen>(GetParam().scale, GetParam().bar);
        own = std::make_unique<Engine>(t.engine().services(), *screen);
    }
    Engine& e = own ? *own : t.engine();
    scenes::registerScenes(e);
    e.renderEachFrame = false;
    e.loadScene("homescene");
    Renderer& r = *e.renderer();
    r.setRetained(GetParam().retained);
    r.setRasterBudget(0);  // the whole drawing of a frame must not find sizes the partial one lacked
    e.runFrames(30);
    e.render();
    int partial = 0, compared = 0;
    for (int i = 0; i < 40; ++i) {
        e.runFrames(1);
        e.render();
        if (r.frameUnchanged()) continue;
        partial += GetParam().retained ? !r.damage().empty() : r.drawsFromStill() > 0;
        const testing::Frame drawn = testing::readFrame(r);
        r.invalidate();
        e.render();
        ASSERT_FALSE(r.frameUnchanged());
        ASSERT_TRUE(r.damage().empty());
        const testing::Frame whole = testing::readFrame(r);
        int differing = 0, largest = 0;
        for (size_t k = 0; k < whole.rgba.size(); ++k) {
            const int d = std::abs(static_cast<int>(drawn.rgba[k]) - static_cast<int>(whole.rgba[k]));
            differing += d > 0;
            largest = std::max(largest, d);
        }
        EXPECT_EQ(differing, 0) << "frame " << i << ": largest step " << largest;
        ++compared;
    }
    EXPECT_GE(compared, 20) << "the pet breathes: most frames change";
    EXPECT_GE(partial, compared / 2) << "most of them drawn in part";
}

INSTANTIATE_TEST_SUITE_P(Renderers, PartialRedraw,
                         ::testing::Values(RedrawCase{"keepsItsPixels", true}, RedrawCase{"startsBlank", false},
                                           RedrawCase{"keepsItsPixelsScaled", true, 1.5f, 0},
                                           RedrawCase{"keepsItsPixelsScaledWithBars", true, 1.37f, 61}),
                         [](const auto& i) { return std::string(i.param.name); });

struct TurnCase {
    const char* name;
    float scale;
    int bar;                // the screen's scale, and its bars
    float angle, size;      // the coin's turn, and its size (times its own)
    friend void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }
};

class ScaledScreen : public ::testing::TestWithParam<TurnCase> {};

// A turned picture lands in a scaled screen where it lands in the game's own, scaled: SDL's
// software renderer would move it off its place (a turned arm off the pet's shoulder). The
// middle of its pixels is compared, and their count.
TEST_P(ScaledScreen, PutsATurnedPictureWhereTheUnscaledScreenDoes) {
    testing::TestGame t;
    struct Middle {
        double x = 0, y = 0, count = 0;
    };
    auto drawn = [&](float scale, int bar) {
        scaledscreen screen(scale, bar);
        Engine e(t.engine().services(), screen);
        e.registerScene("s", [&](Scene& s) {
            s.camera.background = {0, 0, 0, 1};
            GameObject& o = spriteObject(s, "coin", "coin", {1.2f, -0.8f, 0});
            o.transform.scale = {GetParam().size, GetParam().size * 1.3f, 1};
            o.transform.rotation.z = GetParam().angle;
        });
        e.loadScene("s");
        e.runFrames(2);
        const testing::Frame f = testing::readFrame(*e.renderer());
        Middle m;
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) {
                const size_t k = (static_cast<size_t>(y) * f.w + x) * 4;
                const double ink = (f.rgba[k] + f.rgba[k + 1] + f.rgba[k + 2]) / (3.0 * 255.0);
                m.x += ink * x, m.y += ink * y, m.count += ink;
            }
        m.x /= m.count, m.y /= m.count;
        return m;
    };
    const float s = GetParam().scale;
    const Middle own = drawn(1.0f, 0), scaled = drawn(s, GetParam().bar);
    ASSERT_GT(own.count, 100);
    // (The pixels read are the game's, inside the bars.)
    EXPECT_NEAR(scaled.x, (own.x + 0.5) * s - 0.5, 1.5);
    EXPECT_NEAR(scaled.y, (own.y + 0.5) * s - 0.5, 1.5);
    EXPECT_NEAR(scaled.count / (own.count * s * s), 1.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Turns, ScaledScreen,
                         ::testing::Values(TurnCase{"keptTurn", 1.5f, 0, 25, 3}, TurnCase{"upright", 1.25f, 90, 0, 2}, TurnCase{"inAWiderWindow", 1.25f, 90, -60, 2},
                                           TurnCase{"tooLargeToKeep", 1.5f, 40, 40, 9}),
                         [](const auto& i) { return std::string(i.param.name); });

// Nothing changed: nothing is drawn. A label whose text changed is drawn again, and one the
// same again is not.
TEST(Renderer, AFrameLikeTheLastIsNotDrawnAndANewTextIs) {
    testing::TestGame t(testing::TestGameOptions{.render = true});
    Text* text = nullptr;
    t.engine().renderEachFrame = false;
    t.load("s", [&](Scene& s) {
        spriteObject(s, "coin", "coin", {0, 0, 0});
        GameObject& c = canvas(s, "ui", 1);
        text = &label(uiAt(s, "score", c, {0.5f, 0.8f}, {0, 0}, {300, 80}), "12", 40);
    });
    Renderer& r = *t.engine().renderer();
    t.engine().render();
    EXPECT_FALSE(r.frameUnchanged());
    t.engine().render();
    EXPECT_TRUE(r.frameUnchanged());
    const testing::Frame before = testing::readFrame(r);
    for (const char* next : {"13", "14", "15"}) {
        text->text = next;
        t.engine().render();
        EXPECT_FALSE(r.frameUnchanged()) << next;
        t.engine().render();
        EXPECT_TRUE(r.frameUnchanged()) << next;
    }
    text->text = "12";
    t.engine().render();
    EXPECT_EQ(testing::readFrame(r).rgba, before.rgba);
}

// At home the pet only breathes, sways and blinks: the window's quiet rate, 15 Hz.
TEST(FramePacing, HomeWithOnlyThePetBreathingRunsAtTheStillRate) {
    testing::TestGame t;
    windowlike window;
    Engine e(t.engine().services(), window);
    scenes::registerScenes(e);
    e.loadScene("homescene");
    e.runFrames(40);
    EXPECT_TRUE(e.quietFrames());
    EXPECT_DOUBLE_EQ(e.quietPeriod(), 1.0 / 15.0);
}

}  // namespace
}  // namespace pimbo
