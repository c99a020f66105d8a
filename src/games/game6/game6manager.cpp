#include "games/game6/game6manager.h"

#include <algorithm>

#include "data/records.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/sprite_renderer.h"
#include "engine/sprites.h"
#include "engine/tween.h"
#include "engine/tweening.h"
#include "engine/ui.h"
#include "games/game6/game6head.h"
#include "games/shape_marks.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/texts.h"

namespace pimbo::games {

using namespace engine;

namespace {
size_t at(int i) { return static_cast<size_t>(i); }
}  // namespace

game6manager::game6manager() : minigame(rulesOf(6)) {}

int& game6manager::storedHighScore(data::highscores& h) const { return h.game6highscore; }

// Time won for each popped head, less as the score grows: 0.2 at 499, 0.15 at 500 and 0.1 from
// 1000.
float game6manager::bonusFor(int score) {
    if (score <= 499) return 0.2f;
    if (score <= 999) return 0.15f;
    return 0.1f;
}

// A run shorter than 15 still lets the clock be refilled up to 15.
float game6manager::clockCap() const { return std::max(15.0f, timertime); }

// Gives null outside the board as well as for an empty cell, so the searches need no edge tests.
game6head* game6manager::headAt(int row, int column) const {
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return nullptr;
    return headArray[at(row)][at(column)];
}

void game6manager::startGame() {
    touchable = false;
    score = 0;
    checkPalette();
    marks.clear();
    if (const SpriteRegistry* sprites = engine().services().sprites)
        for (const char* name : shapeMarkSprites(colorlist)) marks.push_back(sprites->get(name));
    marksShown = shapeMarksWanted(engine());
    deployLayout();
}

void game6manager::checkPalette() {
    if (!colorlist.empty()) return;
    platform::log("game6: no colours given; one colour is used");
    colorlist.push_back(Color::rgb8(255, 111, 168));
}

void game6manager::beforeClock() {
    if (scoreLabel) scoreLabel->text = formatNumber(score);
    // A change made in the settings panel shows on the heads as soon as it is made.
    if (const bool wanted = shapeMarksWanted(engine()); wanted != marksShown) showMarks(wanted);
}

void game6manager::showMarks(bool shown) {
    marksShown = shown;
    for (const auto& row : headArray)
        for (game6head* head : row)
            if (GameObject* mark = head ? head->gameObject().findChild("headmark") : nullptr) mark->setActive(shown);
}

void game6manager::paint(game6head& head, int index) {
    const int count = static_cast<int>(colorlist.size());
    index = count > 0 ? std::clamp(index, 0, count - 1) : 0;
    head.colourIndex = index;
    head.colour = count > 0 ? colorlist[at(index)] : Color::white();
    if (auto* sr = head.gameObject().get<SpriteRenderer>()) sr->color = head.colour;
    if (GameObject* mark = head.gameObject().findChild("headmark")) {
        mark->setActive(marksShown);
        if (auto* sr = mark->get<SpriteRenderer>(); sr && at(index) < marks.size()) sr->sprite = marks[at(index)];
    }
}

// `where` is only the starting point on screen; posX and posY get the cell's own centre, even for
// a head that has yet to drop in. The template has to carry a game6head.
game6head& game6manager::makeHead(int row, int column, Vec3 where) {
    GameObject& o = scene().instantiate(headtemplate, where);
    auto* head = o.get<game6head>();
    head->setPlace(row, column, posXArray[at(column)], posYArray[at(row)]);
    head->setManager(&gameObject());
    paint(*head, engine().services().random->range(0, static_cast<int>(colorlist.size())));
    headArray[at(row)][at(column)] = head;
    return *head;
}

void game6manager::deal() {
    for (int i = 0; i < kRows; ++i)
        for (int j = 0; j < kColumns; ++j) makeHead(i, j, {posXArray[at(j)], posYArray[at(i)], 0});
}

void game6manager::removeBoard() {
    for (int i = kRows - 1; i >= 0; --i)
        for (int j = 0; j < kColumns; ++j)
            if (game6head* h = headArray[at(i)][at(j)]) {
                // After a pop the heads may still be falling, so their tweens end before their
                // objects go.
                engine().tweens().killOwner(h->gameObject().id());
                scene().destroyNow(h->gameObject());
                headArray[at(i)][at(j)] = nullptr;
            }
}

void game6manager::deployLayout() {
    deal();
    checkPossibleMatches();
}

// Spreads from head to head through neighbours of the same colour. `added` is set before going on,
// which keeps the recursion from turning back, and it stays set until popList clears it or the
// head is popped.
void game6manager::searchForMatch(game6head& head) {
    matchList.push_back(&head);
    head.added = true;
    // Up, right, down, left: only cells that exist.
    const int dr[4] = {-1, 0, 1, 0}, dc[4] = {0, 1, 0, -1};
    for (int k = 0; k < 4; ++k) {
        game6head* n = headAt(head.row + dr[k], head.column + dc[k]);
        if (n && !n->added && sameColor(n->colour, head.colour)) searchForMatch(*n);
    }
}

// The same spread with its own mark and list, so that counting leaves matchList and `added` alone.
void game6manager::searchPossibleMatch(game6head& chosenHead) {
    lookingList.push_back(&chosenHead);
    chosenHead.looked = true;
    const int dr[4] = {-1, 0, 1, 0}, dc[4] = {0, 1, 0, -1};
    for (int k = 0; k < 4; ++k) {
        game6head* n = headAt(chosenHead.row + dr[k], chosenHead.column + dc[k]);
        if (n && !n->looked && sameColor(n->colour, chosenHead.colour)) searchPossibleMatch(*n);
    }
}

// Every head starts a search, so a group of four adds 4 to the result. checkPossibleMatches only
// tests whether it is above zero.
int game6manager::countGroups() {
    int found = 0;
    for (int i = kRows - 1; i >= 0; --i)
        for (int j = 0; j < kColumns; ++j) {
            game6head* h = headArray[at(i)][at(j)];
            if (!h) continue;
            searchPossibleMatch(*h);
            if (lookingList.size() >= 3) ++found;
            // Every mark of this search goes, so the next start searches its own group whole.
            for (game6head* seen : lookingList) seen->looked = false;
            lookingList.clear();
        }
    return found;
}

void game6manager::checkPossibleMatches() {
    possiblematches = countGroups();
    platform::log("possiblematches: " + std::to_string(possiblematches));
    // A bounded number of deals; should every one of them come without a group (a palette of very
    // many colours), three heads are recoloured into one.
    for (int deals = 0; possiblematches <= 0 && deals < maxDeals; ++deals) {
        platform::log("New Layout");
        // deal overwrites the cells without looking, so the old heads have to be gone first.
        removeBoard();
        deal();
        possiblematches = countGroups();
        platform::log("possiblematches: " + std::to_string(possiblematches));
    }
    if (possiblematches <= 0) {
        platform::log("game6: no deal had a group; three heads recoloured into one");
        // The first three heads of the bottom row are neighbours, so giving them one colour is
        // enough to make a group.
        game6head* first = headArray[kRows - 1][0];
        for (int j = 1; j < 3; ++j)
            if (game6head* h = headArray[kRows - 1][at(j)]; h && first) paint(*h, first->colourIndex);
    }
    possiblematches = 0;
}

void game6manager::popHead(game6head& head) {
    if (poptemplate) {
        GameObject& burst = scene().instantiate(poptemplate, head.gameObject().worldPosition());
        if (auto* sr = burst.get<SpriteRenderer>()) sr->color = head.colour;
        if (auto* ps = burst.getInChildren<ParticleSystem>()) {
            ps->def.colorStart = head.colour;
            ps->def.colorEnd = head.colour.withAlpha(0);
            ps->play();
        }
        startSequence(popEffect(burst.id()));
    }
    // The cell is read from the head, so it has to be emptied before the head is destroyed.
    headArray[at(head.row)][at(head.column)] = nullptr;
    engine().tweens().killOwner(head.gameObject().id());
    scene().destroyNow(head.gameObject());
}

// The burst is held by id and looked up again after the wait, since it may be gone by then. It
// grows and fades for 0.3 s and is removed at 0.6 s.
Sequence game6manager::popEffect(ObjectId id) {
    if (GameObject* o = scene().findById(id)) {
        o->transform.scale = {0.5f, 0.5f, 1};
        scaleTo(*o, {1.2f, 1.2f, 1}, 0.3f);
        if (auto* sr = o->get<SpriteRenderer>()) fadeTo(*sr, 0.0f, 0.3f);
    }
    co_await wait(0.6f);
    if (GameObject* o = scene().findById(id)) scene().destroy(*o);
}

// The pressed head is part of its own group and is destroyed in a successful pop, so chosenHead
// must not be used after the popping loop.
void game6manager::popList(game6head& chosenHead) {
    touchable = false;
    matchList.clear();
    searchForMatch(chosenHead);
    if (matchList.size() >= 3) {
        // Fixed before the loop: at score 498 a group of five earns 0.2 for every head, although
        // the score passes 499 on the way.
        const float bonus = bonusFor(score);
        const float cap = clockCap();
        for (game6head* h : matchList) {
            popHead(*h);
            // With a cap of 15, a clock at 14.9 rises to 15, and one already at 20 stays there
            // instead of being cut.
            time = std::max(time, std::min(time + bonus, cap));
            ++score;
        }
        // The pointers in the list belong to destroyed heads from here on.
        matchList.clear();
        for (int i = kRows - 1; i >= 0; --i)
            for (int j = 0; j < kColumns; ++j) {
                if (game6head* h = headArray[at(i)][at(j)]) h->checkDown();
                else ++columnnullcount[at(j)];
            }
        // Goes from the bottom row up, so each head moves into a cell that the head below has
        // already left.
        for (int i = kRows - 1; i >= 0; --i)
            for (int j = 0; j < kColumns; ++j)
                if (game6head* h = headArray[at(i)][at(j)]) h->setNewPlace();
        // The heads have moved down, so a column with two holes now has them in rows 0 and 1,
        // which is where the new heads go.
        for (int j = 0; j < kColumns; ++j)
            for (int k = 0; k < columnnullcount[at(j)]; ++k) {
                const float x = posXArray[at(j)];
                game6head& h = makeHead(k, j, {x, dropHeight + kRowStep * static_cast<float>(k), 0});
                moveTo(h.gameObject(), {x, posYArray[at(k)], 0}, fallTime, Ease::InQuad);
            }
        // The counts are only ever added to, so they have to be back at zero for the next pop.
        columnnullcount.fill(0);
        playSound(3, touchSound);
    } else {
        for (game6head* h : matchList) {
            // These one or two heads stay on the board; still marked, they would be left out of
            // later groups. Each costs missPenalty, so a pair costs twice as much.
            h->added = false;
            time -= missPenalty;
        }
        matchList.clear();
        playSound(2, wrongtouchSound);
    }
    checkPossibleMatches();
    startSequence(unlockPresses());
}

Sequence game6manager::unlockPresses() {
    co_await wait(pressLock);
    // The game may have ended meanwhile: the end keeps presses off for good.
    if (endgame == 0) touchable = true;
}

}  // namespace pimbo::games
