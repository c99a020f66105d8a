// Every text a player reads stands out from what is behind it: a contrast of at least 4.5 to 1
// (relative luminance, as the usual accessibility rule measures it), read from the drawn frame.
// Behind a label lie the pixels drawn where its letters are when every label is left out; a label
// with a dark edge has that edge behind its letters instead, laid over those pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "scenes/scenes.h"
#include "support/minigame_visit.h"
#include "support/table_cases.h"
#include "support/test_game.h"
#include "support/ui_layout.h"

namespace pimbo {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Rect;
using engine::Vec2;

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double luminance(double r, double g, double b) { return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b); }
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

struct Measured {
    std::string label, text;
    double ratio;
};

bool within(const GameObject* o, const GameObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// Every shown label of the scene as it stands (of those under `root`, when given: the panel on
// top, whose labels are the ones to read), with its contrast.
std::vector<Measured> measure(testing::TestGame& t, const GameObject* root = nullptr) {
    engine::Renderer& renderer = *t.engine().renderer();
    std::vector<std::pair<GameObject*, engine::Text*>> labels;
    for (engine::Scene* s : {t.engine().activeScene(), &t.engine().persistentScene()})
        if (s)
            for (auto& o : s->objects())
                if (auto* text = o->get<engine::Text>();
                    text && text->enabled && !text->text.empty() && o->activeInHierarchy() && !o->destroyed() &&
                    text->color.a > 0.05f && (!root || within(o.get(), root)))
                    labels.push_back({o.get(), text});
    std::vector<Rect> rects;
    for (auto& [o, text] : labels) rects.push_back(testing::textRect(renderer, *o));
    for (auto& [o, text] : labels) text->enabled = false;
    t.engine().render();
    testing::Frame behind = testing::readFrame(renderer);
    for (auto& [o, text] : labels) text->enabled = true;
    t.engine().render();

    std::vector<Measured> out;
    const float toPixels = static_cast<float>(behind.w) / engine::kScreenWidth;
    for (size_t i = 0; i < labels.size(); ++i) {
        const Rect& r = rects[i];
        if (r.w <= 0) continue;
        const engine::Text& text = *labels[i].second;
        Vec2 lo = engine::referenceToScreen({r.x, testing::topOf(r)}) * toPixels;
        Vec2 hi = engine::referenceToScreen({testing::rightOf(r), r.y}) * toPixels;
        // The ground's luminance, each pixel, and the worst tenth of them against the letters.
        std::vector<double> ratios;
        const double fill = luminance(text.color.r, text.color.g, text.color.b);
        for (int y = std::max(0, static_cast<int>(lo.y)); y < std::min(behind.h, static_cast<int>(hi.y)); ++y)
            for (int x = std::max(0, static_cast<int>(lo.x)); x < std::min(behind.w, static_cast<int>(hi.x)); ++x) {
                const uint8_t* p = behind.at(x, y);
                double rgb[3] = {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
                // A translucent fill is seen over its ground.
                const double a = text.color.a;
                const double fr = text.color.r * a + rgb[0] * (1 - a), fg = text.color.g * a + rgb[1] * (1 - a),
                             fb = text.color.b * a + rgb[2] * (1 - a);
                const double letters = a >= 0.999 ? fill : luminance(fr, fg, fb);
                if (text.outline.a > 0) {
                    const double e = std::min(1.0, text.outline.a * 1.5);  // the edge is drawn in layers
                    for (int k = 0; k < 3; ++k)
                        rgb[k] = (k == 0 ? text.outline.r : k == 1 ? text.outline.g : text.outline.b) * e +
                                 rgb[k] * (1 - e);
                }
                ratios.push_back(contrast(letters, luminance(rgb[0], rgb[1], rgb[2])));
            }
        if (ratios.empty()) continue;
        std::sort(ratios.begin(), ratios.end());
        out.push_back({labels[i].first->name(), text.text, ratios[ratios.size() / 10]});
    }
    return out;
}

void expectReadable(const std::vector<Measured>& labels) {
    std::ostringstream all;
    for (const Measured& m : labels) {
        all << "  " << m.label << " \"" << m.text << "\" " << m.ratio << "\n";
        EXPECT_GE(m.ratio, 4.5) << m.label << " \"" << m.text << "\"";
    }
    std::printf("%s", all.str().c_str());
}

struct SceneCase {
    const char* what;
    const char* scene;
    std::function<void(testing::TestGame&)> before = {};
    const char* panel = nullptr;  // the panel on top, whose labels are read
};
class TextContrast : public ::testing::TestWithParam<SceneCase> {};

TEST_P(TextContrast, EveryShownTextStandsOutFromItsGround) {
    const SceneCase& c = GetParam();
    testing::TestGame t({.render = true});
    scenes::registerScenes(t.engine());
    t.engine().loadScene(c.scene);
    t.frames(3);
    if (c.before) c.before(t);
    t.frames(2);
    expectReadable(measure(t, c.panel ? t.engine().find(c.panel) : nullptr));
}

const SceneCase kScenes[] = {
    {"home", "homescene"},
    {"hub", "gamesscene"},
    {"shop", "shopscene"},
    {"settings", "gamesscene", [](testing::TestGame& t) { t.press("settingsButton"); }, "settingscanvas"},
    {"game1Start", "game1"},
    {"game2Start", "game2"},
    {"game3Start", "game3"},
    {"game4Start", "game4"},
    {"game5Start", "game5"},
    {"game6Start", "game6"},
};
INSTANTIATE_TEST_SUITE_P(Layout, TextContrast, ::testing::ValuesIn(kScenes), testing::caseName<SceneCase>);

// The frame's panels, reached by playing: paused, the second chance, and the end panel of a new
// record (its title and high score in the record's colour) and of an ordinary run.
struct PanelCase {
    const char* what;
    const char* panel;
    std::function<void(testing::MiniGameVisit&)> reach;
};
class FrameTextContrast : public ::testing::TestWithParam<PanelCase> {};

TEST_P(FrameTextContrast, EveryTextOnThePanelStandsOutFromItsGround) {
    const PanelCase& c = GetParam();
    testing::MiniGameVisit v(testing::game1Scene(), {.render = true});
    v.start();
    v.t.seconds(1);
    c.reach(v);
    v.t.seconds(3);
    expectReadable(measure(v.t, v.t.engine().find(c.panel)));
}

void endWith(testing::MiniGameVisit& v, int score, int best) {
    v.keeper->hscores.game1highscore = best;
    v.stop();
    v.setRun(score, 1);
    v.press("skipbutton");
}

const PanelCase kPanels[] = {
    {"paused", "pausepanel", [](testing::MiniGameVisit& v) { v.press("pausebutton"); }},
    {"secondChance", "secondchancepanel", [](testing::MiniGameVisit& v) { v.stop(); }},
    {"newRecord", "endgamePanel", [](testing::MiniGameVisit& v) { endWith(v, 50, 10); }},
    {"ordinaryEnd", "endgamePanel", [](testing::MiniGameVisit& v) { endWith(v, 5, 50); }},
};
INSTANTIATE_TEST_SUITE_P(Layout, FrameTextContrast, ::testing::ValuesIn(kPanels), testing::caseName<PanelCase>);

}  // namespace
}  // namespace pimbo
