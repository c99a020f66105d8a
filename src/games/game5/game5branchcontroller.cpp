#include "games/game5/game5branchcontroller.h"

#include <algorithm>

#include "data/datas.h"
#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/tweening.h"
#include "engine/ui.h"
#include "games/game5/game5destroyer.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/texts.h"

namespace pimbo::games {

using namespace engine;

game5branchcontroller::game5branchcontroller() : minigame(rulesOf(5)) {}

int& game5branchcontroller::storedHighScore(data::highscores& h) const { return h.game5highscore; }

game5destroyer* game5branchcontroller::destroyerScript() const {
    return destroyer ? destroyer->get<game5destroyer>() : nullptr;
}

int game5branchcontroller::score() const {
    const game5destroyer* d = destroyerScript();
    return d ? d->score : 0;
}

// The order matters: patterns from 7 up hold no solid branch, and drawPattern's hard range relies
// on that. Each pattern has a solid or a fragile side, so no row is without a hold. An index
// outside the table is clamped, 15 giving 11.
std::array<branchs, 2> game5branchcontroller::rowPattern(int n) {
    using enum branchs;
    static const std::array<branchs, 2> kPatterns[12] = {
        {branchsolid, branchsolid},     {branchsolid, branchfragile}, {branchfragile, branchsolid},
        {branchsolid, branchbomb},      {branchbomb, branchsolid},    {branchsolid, nobranch},
        {nobranch, branchsolid},        {branchfragile, branchfragile}, {branchfragile, branchbomb},
        {branchbomb, branchfragile},    {branchfragile, nobranch},    {nobranch, branchfragile},
    };
    return kPatterns[std::clamp(n, 0, 11)];
}

// The score is read again for each row, so a batch turns hard only if it is built at hardFrom or
// later. A list {3, 8} gives 3, 8, 3 and so on; in the hard list the 3 is raised to 7. Each list
// keeps its own counter, which a second chance does not rewind.
int game5branchcontroller::drawPattern() {
    const bool hard = score() >= hardFrom;
    const std::vector<int>& list = hard ? hardPatterns : patterns;
    size_t& next = hard ? nextHardPattern_ : nextPattern_;
    if (!list.empty()) return std::clamp(list[next++ % list.size()], hard ? 7 : 0, 11);
    return hard ? engine().services().random->range(7, 12) : engine().services().random->range(0, 12);
}

void game5branchcontroller::createBranch() {
    platform::log("CREATED");
    auto templateOf = [this](branchs kind) -> const Template& {
        switch (kind) {
            case branchs::branchsolid: return branchsolid;
            case branchs::branchfragile: return branchfragile;
            case branchs::branchbomb: return branchbomb;
            case branchs::nobranch: break;
        }
        return nobranch;
    };
    for (int row = 0; row < rowsPerBatch; ++row) {
        auto [left, right] = rowPattern(drawPattern());
        // Raised before placing, so the starting ledge gets no branch: from -3 the first row lies
        // at 0 and the 50th at 147. The next batch joins on without a gap.
        pos.y += rowStep;
        pos.x = -branchX;
        GameObject& l = scene().instantiate(templateOf(left), {pos.x, pos.y, 0});
        if (auto* b = l.get<game5branch>()) b->setManager(&gameObject());
        pos.x = branchX;
        GameObject& r = scene().instantiate(templateOf(right), {pos.x, pos.y, 0});
        if (auto* b = r.get<game5branch>()) b->setManager(&gameObject());
        r.transform.scale.x = -r.transform.scale.x;  // the right side is the left one mirrored
        // An empty side counts too, which keeps this in step with the 2 that each jump adds to
        // destroyedBranch.
        branchCount += 2;
        if (trunkpiece) trunk_.push_back(scene().instantiate(trunkpiece, {0, pos.y, 1}).id());
    }
    platform::log(std::to_string(branchCount));
}

void game5branchcontroller::startGame() {
    deadbutwait = false;
    onleft = true;
    touchable = true;
    // Has to be set before createBranch, which builds upward from pos.y.
    pos.y = nextpos.y = startY;
    nextpos.x = -holdX;
    if (anim) anim->setInteger("game", 5);
    createBranch();
    followView();
}

bool game5branchcontroller::canJump() const {
    return touchable && gameison && !deadbutwait && !paused && endgame == 0 && firstTouch != 0;
}

void game5branchcontroller::jump(bool left) {
    if (!canJump()) return;
    // Presses are dropped from here until jumpMove sets this again after jumpDelay.
    touchable = false;
    // The height is counted from the last target, not from where the pet is, so an unfinished move
    // cannot shift it off the rows.
    nextpos = {left ? -holdX : holdX, nextpos.y + rowStep};
    if (anim) {
        if (left) anim->setTrigger(onleft ? "lefttoleft" : "righttoleft");
        else anim->setTrigger(onleft ? "lefttoright" : "righttoright");
    }
    startSequence(jumpMove(nextpos));
    // Changed only after the trigger is chosen, which needs the side the pet is leaving.
    onleft = left;
    // Counts rows the pet has climbed past, whether or not the destroyer has eaten them yet.
    destroyedBranch += 2;
    platform::log(std::to_string(destroyedBranch));
    // The view and the destroyer are aimed at the row itself: a jump made while they are still
    // on their way replaces their tween, so they never fall behind the pet.
    startSequence(destroyerMove(nextpos.y - destroyerBelow));
    playSound(1, jumpSound);
    if (maincamera) {
        Vec3 at = maincamera->transform.position;
        moveTo(*maincamera, {at.x, nextpos.y + viewAbove, at.z}, viewTime);
    }
}

Sequence game5branchcontroller::jumpMove(Vec2 to) {
    co_await wait(jumpDelay);
    // The run may have ended during the wait; the pet then stays where it is and touchable stays
    // false.
    if (!gameison || deadbutwait || !pimbo) co_return;
    // The next jump may be pressed while this move still runs: it waits 0.25 s itself, by which
    // time this 0.25 s move is over.
    touchable = true;
    moveTo(*pimbo, {to.x, to.y, 0}, jumpTime, Ease::OutQuad, [this] {
        // Whatever gravity gathered on the way, the pet takes hold without a bump.
        if (rb) rb->setVelocity({0, 0});
    });
}

Sequence game5branchcontroller::destroyerMove(float toY) {
    co_await wait(destroyerDelay);
    if (destroyer) {
        Vec3 at = destroyer->transform.position;
        moveTo(*destroyer, {at.x, toY, 0}, destroyerTime);
    }
}

void game5branchcontroller::beforeClock() {
    // The arrow keys are the two jump buttons.
    const Input& input = engine().input();
    if (input.keyPressed(Key::Left)) leftButton();
    if (input.keyPressed(Key::Right)) rightButton();
    // A new batch while there are still rows to climb, counted over every wave.
    if (branchCount - destroyedBranch <= 2 * topUpRows) createBranch();
    if (deadbutwait) {
        if (dedint == 0) startSequence(stopAfterDeath());
        ++dedint;
    }
    // Trunk lengths the destroyer has passed go.
    if (destroyer) {
        float below = destroyer->transform.position.y - rowStep * 2;
        trunk_.erase(std::remove_if(trunk_.begin(), trunk_.end(),
                                    [&](ObjectId id) {
                                        GameObject* o = scene().findById(id);
                                        if (o && o->transform.position.y >= below) return false;
                                        if (o) scene().destroy(*o);
                                        return true;
                                    }),
                     trunk_.end());
    }
}

Sequence game5branchcontroller::stopAfterDeath() {
    co_await wait(1.0f);
    platform::log("dedbutwait");
    gameison = false;
}

void game5branchcontroller::afterClock() {
    if (scoreLabel) scoreLabel->text = formatNumber(score());
    followView();
}

void game5branchcontroller::followView() {
    if (maincamera) scene().camera.position = maincamera->transform.position;
}

namespace {
// Puts an object somewhere at once, ending any tween that was taking it elsewhere.
void place(GameObject& o, Vec3 at) {
    o.transform.position = at;
    moveTo(o, at, 0.0f);
}
}  // namespace

void game5branchcontroller::resetForKeepPlay() {
    if (rb) {
        rb->setGravityScale(0);
        rb->setVelocity({0, 0});
        // With gravity off and no speed left, the pet stays on the ledge until
        // restoreAfterKeepPlay.
        rb->setAngularVelocity(0);
    }
    if (pimbo) place(*pimbo, {-holdX, startY, 0});
    if (maincamera) {
        Vec3 at = maincamera->transform.position;
        place(*maincamera, {at.x, startY + viewAbove, at.z});
    }
    if (destroyer) place(*destroyer, {destroyer->transform.position.x, startY - destroyerBelow, 0});
    onleft = true;
    // Without this the new batch would be built on top of the old one.
    pos.y = startY;
    nextpos = {-holdX, startY};
    // The first wave clears itself away; the new one is counted from nothing, so it is topped up
    // like the first and the climb goes on past its 50 rows.
    branchCount = 0;
    destroyedBranch = 0;
    // Trunk pieces do not clear themselves as first-wave branches do, so they are removed here.
    for (ObjectId id : trunk_)
        if (GameObject* o = scene().findById(id)) scene().destroy(*o);
    trunk_.clear();
    createBranch();
    followView();
}

void game5branchcontroller::restoreAfterKeepPlay() {
    deadbutwait = false;
    gameison = true;
    // Left above 0, it would keep the next fatal grab from starting stopAfterDeath.
    dedint = 0;
    secondchance = 0;
    touchable = true;
    if (rb) rb->setGravityScale(1);
}

}  // namespace pimbo::games
