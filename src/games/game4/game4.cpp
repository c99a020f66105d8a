#include "games/game4/game4.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "data/records.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/sprites.h"
#include "engine/tweening.h"
#include "engine/ui.h"
#include "games/shape_marks.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/texts.h"

namespace pimbo::games {

using namespace engine;

namespace {
// The shortest text that reads back as the same float: 1.2f gives "1.2", 1.0f gives "1".
std::string shortest(float value) {
    char buffer[32];
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return {buffer, end};
#else
    // A C++ library without float to_chars (the browser build's): the fewest digits that read back.
    for (int digits = 1; digits < 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    return buffer;
#endif
}
}  // namespace

void game4head::onPress(const PointerEvent&) {
    if (!gamemanager) return;
    if (auto* manager = gamemanager->get<game4manager>()) manager->pressHead(*this);
}

game4manager::game4manager() : minigame(rulesOf(4)) {}

int& game4manager::storedHighScore(data::highscores& h) const { return h.game4highscore; }

int game4manager::diffFor(int n) { return n <= 15 ? 0 : n <= 30 ? 30 : 50; }

int game4manager::random(int minInclusive, int maxExclusive) {
    if (draw) return draw(minInclusive, maxExclusive);
    return engine().services().random->range(minInclusive, maxExclusive);
}

void game4manager::startGame() {
    score = 0;
    marklist.clear();
    if (const SpriteRegistry* sprites = engine().services().sprites)
        for (const char* name : shapeMarkSprites(colorlist)) marklist.push_back(sprites->get(name));
    showMarks(shapeMarksWanted(engine()));
    chooseLayout();
}

void game4manager::beforeClock() {
    // A change made in the settings panel shows on the heads as soon as it is made.
    if (const bool wanted = shapeMarksWanted(engine()); wanted != marksShown) showMarks(wanted);
}

void game4manager::showMarks(bool shown) {
    marksShown = shown;
    for (GameObject* layout : layoutlist)
        for (GameObject* child : layout->children())
            if (auto* h = child->get<game4head>(); h && h->mark) h->mark->gameObject().setActive(shown);
}

void game4manager::paint(GameObject& head, int colorIndex) {
    const auto index = static_cast<size_t>(colorIndex);
    if (auto* sr = head.get<SpriteRenderer>()) sr->color = colorlist[index];
    auto* h = head.get<game4head>();
    if (!h || !h->mark) return;
    h->mark->gameObject().setActive(marksShown);
    if (index < marklist.size()) h->mark->sprite = marklist[index];
}

void game4manager::chooseLayout() {
    // The scene hands over seven layouts and two different colours at least; anything less would
    // have no layout to deal or no second colour to draw, so nothing is dealt.
    if (layoutlist.size() < kLayouts || colorlist.size() < 2) return;
    ++layoutnum;
    diff = diffFor(layoutnum);
    choosediff = random(0, 100);
    currentlayout = choosediff <= diff ? random(kFirstHard, static_cast<int>(kLayouts)) : random(0, kFirstHard);
    GameObject& layout = *layoutlist[static_cast<size_t>(currentlayout)];
    layout.setActive(true);

    const int colors = static_cast<int>(colorlist.size());
    currentcolor1 = random(0, colors);
    do currentcolor2 = random(0, colors);
    while (currentcolor2 == currentcolor1);

    // Only the layout's heads are dealt; anything else in it (a shadow, a frame) is not.
    for (GameObject* child : layout.children())
        if (child->get<game4head>()) headlist.push_back(child);
    for (GameObject* o : headlist) {
        auto& head = *o->get<game4head>();
        const bool second = random(0, 2) == 1;
        head.color1 = !second;
        head.color2 = second;
        paint(*o, second ? currentcolor2 : currentcolor1);
    }
}

void game4manager::pressHead(game4head& head) {
    // The head's own state decides, so a head in the middle of its pop, or whatever its tint reads,
    // still turns. A head of a layout no longer on screen is left alone.
    GameObject& o = head.gameObject();
    if (std::find(headlist.begin(), headlist.end(), &o) == headlist.end()) return;
    const bool toSecond = head.color1;
    head.color1 = !toSecond;
    head.color2 = toSecond;
    paint(o, toSecond ? currentcolor2 : currentcolor1);
    const Vec3 rest = head.restScale;
    playSound(1, touchSound);
    // A pop: swollen at once, settling back to its size.
    o.transform.scale = {rest.x * popScale, rest.y * popScale, rest.z};
    scaleTo(o, rest, popSeconds, Ease::OutBack);
}

void game4manager::putAwayLayout() {
    if (currentlayout >= 0 && static_cast<size_t>(currentlayout) < layoutlist.size())
        layoutlist[static_cast<size_t>(currentlayout)]->setActive(false);
    headlist.clear();
}

void game4manager::checkStage() {
    if (headlist.empty()) return;  // nothing dealt: nothing to solve
    size_t ones = 0, twos = 0;
    for (GameObject* o : headlist) {
        const auto& head = *o->get<game4head>();
        if (head.color1 && !head.color2) ++ones;
        if (!head.color1 && head.color2) ++twos;
    }
    const size_t heads = headlist.size();
    if (ones != heads && twos != heads) return;
    platform::log("going next layout");
    playSound(2, nextSound);
    const float bonus = static_cast<float>(heads) / 10.0f;
    putAwayLayout();
    platform::log(shortest(bonus) + "time added");
    time += bonus;
    score += static_cast<int>(heads);
    chooseLayout();
}

void game4manager::afterClock() {
    if (scoreLabel) scoreLabel->text = formatNumber(score);
    checkStage();
}

void game4manager::onKeepPlayTimed() {
    putAwayLayout();
    chooseLayout();
}

}  // namespace pimbo::games
