#include "chests/chests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "chests/skinreward.h"
#include "data/datas.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/sprite_renderer.h"
#include "engine/tweening.h"
#include "engine/ui.h"
#include "home/homescript.h"
#include "platform/log.h"
#include "platform/save_folder.h"
#include "platform/random.h"
#include "services/notifications.h"
#include "platform/texts.h"

namespace pimbo::chests {

using namespace engine;

namespace {

constexpr long long kDay = 24 * 60 * 60;
constexpr int kEnergyDrink = 8;  // the last food kind
// The panel's resting pose: OkButton moves towards it and reset sets it outright, so using the
// same values in both avoids a jump at the end of closing.
const Vec2 kPanelAway{0, -500};
const Vec3 kPanelSmall{0.3f, 0.3f, 0};
const Vec3 kImageSmall{0.1f, 0.1f, 0};
const Vec3 kFull{1, 1, 0};

std::string twoDigits(long long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", v);
    return buf;
}

// Halves go to the even neighbour, whatever the floating-point environment says.
int roundHalfEven(float v) {
    // floor, unlike a cast, rounds down for negative values too, so `rest` stays from 0 up to 1.
    // 12.5 gives low 12 and rest 0.5, and stays 12 because 12 is even; 13.5 becomes 14.
    float low = std::floor(v);
    float rest = v - low;
    long long n = static_cast<long long>(low);
    if (rest > 0.5f || (rest == 0.5f && n % 2 != 0)) ++n;
    return static_cast<int>(n);
}

}  // namespace

// ---- Texts ----

std::string chests::countdown(long long remaining) {
    const std::string hoursAndMinutes = twoDigits(remaining / 3600 % 24) + ":" + twoDigits(remaining / 60 % 60);
    // A day or more: the days, then hours and minutes. Days are real days, so the day before the
    // clocks go back a daily chest opened at noon reads "1d 00:59", not "00:59:55".
    // TRANSLATORS: days of a chest's countdown, before its hours and minutes ("6d 23:59"); keep it short.
    if (remaining >= kDay) return fill(tr("{n}d"), "n", formatNumber(remaining / kDay)) + " " + hoursAndMinutes;
    return hoursAndMinutes + ":" + twoDigits(remaining % 60);
}

// The fraction is capped at 1, so a frame that overshoots the count-up still gives the full
// reward. A quarter of the way through, a reward of 50 is at 12.5 and shows 12.
int chests::countedCoins(int reward, float timer) {
    return roundHalfEven(static_cast<float>(reward) * std::min(timer / kCountUpSeconds, 1.0f));
}

// ---- Wiring ----

data::datas* chests::keeper() const { return database ? database->get<data::datas>() : nullptr; }

home::homescript* chests::home() const { return homeobject ? homeobject->get<home::homescript>() : nullptr; }

// Takes a pointer to member so that the clip's name is read only once the homescript is known to
// exist; without one no sound is asked for.
void chests::playSound(std::string home::homescript::*clip) const {
    if (auto* h = home()) h->playSound(h->*clip);
}

// Both ends can be drawn here, while the upper end handed to the random source is one past the
// last value.
int chests::draw(int minInclusive, int maxInclusive) const {
    return engine().services().random->range(minInclusive, maxInclusive + 1);
}

// The order matters: reset writes imageRect_ back to the picture and sets the alpha of the
// collected parts to 0, so the authored rectangle and outline alphas have to be recorded first.
void chests::start() {
    items_ = gameObject().get<skinreward>();
    if (rewardimage->gameObject().rect) imageRect_ = *rewardimage->gameObject().rect;
    collectPanelParts(rewardpanel->gameObject());
    reset();
}

// ---- Every frame ----

void chests::update() {
    // Both chests are refreshed before the tap is handled, so takeTap decides on this frame's
    // readiness.
    stReady = refreshTimer(Chest::Standard);
    leReady = refreshTimer(Chest::Legendary);
    // A touch the screen UI took (a notice open over the room) is not a tap on a chest.
    if (engine().input().freePress()) takeTap();
}

bool chests::refreshTimer(Chest which) {
    const bool st = which == Chest::Standard;
    data::datas* k = keeper();
    if (!k) return false;
    const std::string& text = st ? k->infos.stchestDate : k->infos.lechestDate;
    auto& due = st ? stDateTime : leDateTime;
    Text* label = st ? stTimer : leTimer;
    // Read again only when the text changed: the record is checked every frame.
    std::string& read = st ? stReadText_ : leReadText_;
    if (text != read || !dueRead_[st ? 0 : 1]) {
        due = platform::parseTimestampText(text);
        read = text;
        dueRead_[st ? 0 : 1] = true;
    }
    bool ready = true;
    if (!due) {
        // An unreadable due time counts as ready: opening the chest writes a good one.
        bool& logged = st ? stUnreadableLogged_ : leUnreadableLogged_;
        if (!logged) {
            platform::log(std::string(st ? "stchestDate" : "lechestDate") + " \"" + text +
                          "\" cannot be read; the chest is ready");
            logged = true;
        }
    } else {
        // The clock reads whole seconds: the zone's rules are asked once a second, not every frame.
        const platform::LocalDateTime now = engine().services().clock->now();
        Countdown& last = countdown_[st ? 0 : 1];
        if (!last.valid || !(last.now == now) || !(last.due == *due))
            last = {true, now, *due, platform::elapsedSeconds(now, *due)};
        const long long remaining = last.remaining;
        ready = remaining < 0;
        if (!ready && label) label->text = countdown(remaining);
    }
    if (ready && label) label->text = tr("READY");
    return ready;
}

bool chests::hit(GameObject* chest, Vec2 world) const {
    if (!chest || !chest->activeInHierarchy()) return false;
    auto* area = chest->get<Collider>();
    return area && area->enabled && area->overlapPoint(world);
}

// A tap on a chest that is still waiting only plays a sound. While the panel is up both touchable
// flags are false, so a tap does nothing at all.
void chests::takeTap() {
    Vec2 world = scene().camera.screenToWorld(engine().input().primaryPosition()).xy();
    if (hit(stChest, world) && stTouchable) {
        if (stReady)
            open(Chest::Standard);
        else
            playSound(&home::homescript::chestnotopenSound);
    } else if (hit(leChest, world) && leTouchable) {
        if (leReady)
            open(Chest::Legendary);
        else
            playSound(&home::homescript::chestnotopenSound);
    }
}

// ---- Opening ----

void chests::open(Chest which) {
    const bool st = which == Chest::Standard;
    GameObject* chest = st ? stChest : leChest;
    if (auto* r = chest->get<SpriteRenderer>()) r->sprite = st ? stchestopen : lechestopen;
    if (ParticleSystem* sparkle = st ? stSparkle : leSparkle) sparkle->play();
    playSound(&home::homescript::chestopenSound);
    // Both flags go down, not just the tapped chest's, because a second opening would take over
    // the shared panel; reset raises them again.
    stTouchable = false;
    leTouchable = false;
    if (Text* label = st ? stTimer : leTimer) label->gameObject().setActive(false);

    // The reward and the next due time are saved now, before the panel shows anything, so
    // leaving the scene while it is open loses nothing.
    // The reward and the next due time land together, or not at all: never a chest opened twice.
    std::optional<platform::SaveBatch> together(std::in_place, *engine().services().saveFolder);
    // This has to run while `together` exists, as does saveInfosToJson below, so that both belong
    // to the one batch.
    std::string kind = grantReward(which);
    data::datas& k = *keeper();
    // Tomorrow (or a week on) at the same time of day, as its reminder is scheduled.
    std::string due =
        platform::toTimestampText(platform::addCalendar(engine().services().clock->now(), 0, 0, st ? 1 : 7));
    (st ? k.infos.stchestDate : k.infos.lechestDate) = due;
    k.saveInfosToJson();
    // Ends the batch here, before the reminder and the panel, rather than at the end of the
    // function.
    together.reset();
    // The reminder is optional. Its 1 and 7 match the days given to addCalendar above, so a change
    // of waiting time has to be made in both places.
    if (auto* notifier = notificationobject ? notificationobject->get<services::notifications>() : nullptr) {
        if (st)
            notifier->SendChest1ReadyNotif(1);
        else
            notifier->SendChest2ReadyNotif(7);
    }
    platform::log(st ? "savedst" : "savedle");
    platform::log(due);

    // The canvas goes on at once and the dimmer starts to fade in, while the panel itself stays
    // inactive until panelSequence has waited half a second.
    rewardcanvas->setActive(true);
    panelTweens_.push_back(fadeTo(*darkbackground, 0.4f, 1.0f));
    panelSequence_ = startSequence(panelSequence(kind));
}

// Pays the reward out and prepares its picture, then returns the kind that was really given, which
// is money when a skin was drawn but none could be awarded.
std::string chests::grantReward(Chest which) {
    const bool st = which == Chest::Standard;
    data::datas& k = *keeper();
    const auto& kinds = st ? rewardlistST : rewardlistLE;
    std::string kind = kinds[static_cast<size_t>(draw(0, static_cast<int>(kinds.size()) - 1))];
    // Below level 2 the legendary chest tries for a skin, whatever was drawn.
    if (!st && k.infos.levelinfo < 2) kind = skin;

    // drawSkin does the awarding itself, so it must be called only when the kind is skin.
    if (kind == skin && !drawSkin()) {
        platform::log("no item left to award; coins instead");
        kind = money;
    }
    if (kind == money) {
        // The upper bounds are fixed numbers: the standard list needs at least six amounts and the
        // legendary one five.
        moneyreward = st ? moneyrewardlistST[static_cast<size_t>(draw(0, 5))]
                         : moneyrewardlistLE[static_cast<size_t>(draw(0, 4))];
        k.increaseMoney(moneyreward);
    } else if (kind == food) {
        // Burger and energy drink, the two dearest kinds, are never drawn.
        foodrewardindex = draw(0, data::kFoodKinds - 3);
        howmanyfood = draw(3, 4);
        for (int i = 0; i < howmanyfood; ++i) k.addFoodCount(foodrewardindex);
        showFood(foodPicture(foodrewardindex), howmanyfood);
    } else if (kind == energydrink) {
        howmanyenergydrink = st ? 1 : draw(5, 6);
        for (int i = 0; i < howmanyenergydrink; ++i) k.addFoodCount(kEnergyDrink);
        // The can is drawn standing, so it is shown as it is drawn, never turned on its side.
        showFood(foodPicture(kEnergyDrink), howmanyenergydrink);
    }
    return kind;
}

// findtheskin means "still looking": it starts true and awardSkin clears it, which ends the loop.
// A row is drawn first and then a column in it, so a cell in a short row comes up more often than
// one in a long row. The result is false only when no cell other than 3 exists.
bool chests::drawSkin() {
    findtheskin = true;
    auto& matrix = keeper()->buyeditemslist;
    const int rows = static_cast<int>(matrix.size());
    for (int tries = 0; findtheskin && rows > 0 && tries < kMaxSkinDraws; ++tries) {
        int row = draw(0, rows - 1);
        const auto& cells = matrix[static_cast<size_t>(row)];
        // An empty row uses up a try; drawing a column from it would ask for the range 0 to -1.
        if (cells.empty()) continue;
        int column = draw(0, static_cast<int>(cells.size()) - 1);
        if (cells[static_cast<size_t>(column)] != 3) awardSkin(row, column);  // 3: unavailable, never awarded
    }
    if (findtheskin) {
        // Drawn out: nearly every cell is unavailable. Take one of the few others, if any are left.
        std::vector<std::pair<int, int>> left;
        for (int row = 0; row < rows; ++row)
            for (size_t column = 0; column < matrix[static_cast<size_t>(row)].size(); ++column)
                if (matrix[static_cast<size_t>(row)][column] != 3) left.emplace_back(row, static_cast<int>(column));
        if (!left.empty()) {
            auto [row, column] = left[static_cast<size_t>(draw(0, static_cast<int>(left.size()) - 1))];
            awardSkin(row, column);
        }
    }
    bool found = !findtheskin;
    findtheskin = false;
    return found;
}

// Needs a row and column inside the matrix, which both callers in drawSkin ensure. The cell is set
// before the save so that the save includes it.
void chests::awardSkin(int row, int column) {
    data::datas& k = *keeper();
    k.buyeditemslist[static_cast<size_t>(row)][static_cast<size_t>(column)] = 2;  // a bought cell stays bought
    findtheskin = false;
    k.saveBuyedItemsToJson();
    platform::log("skinsatir: " + std::to_string(row) + "  skinsutun: " + std::to_string(column));
    showItem(row, column);
}

const Sprite* chests::foodPicture(int kind) const {
    auto* h = home();
    if (!h || kind < 0 || kind >= static_cast<int>(h->foodsprites.size())) return nullptr;
    return h->foodsprites[static_cast<size_t>(kind)];
}

void chests::showFood(const Sprite* picture, int count) {
    rewardimage->sprite = picture;
    rewardimage->gameObject().transform.rotation = {0, 0, 0};
    rewardx->text = "x" + std::to_string(count);
}

// The tint keeps the picture's present alpha, which reset left at 0, so the item stays invisible
// until the panel fades it in. Rows beyond the focus list keep the authored rectangle.
void chests::showItem(int row, int column) {
    rewardimage->sprite = items_ ? items_->picture(row, column) : nullptr;
    const auto r = static_cast<size_t>(row);
    if (r < itemtint.size()) rewardimage->color = itemtint[r].withAlpha(rewardimage->color.a);
    auto& rect = rewardimage->gameObject().rect;
    if (r >= itemfocus.size() || !rect) return;
    // The focus's centre becomes the pivot, so the picture also grows in from the item itself.
    const Rect& focus = itemfocus[r];
    // A zero side would divide by zero below. The smaller of the two scales makes the whole focus
    // fit the authored frame: for row 2 the focus is 0.62 by 0.54, the scales are about 1.61 and
    // 1.85, and the 520 picture becomes about 839 wide.
    if (focus.w <= 0 || focus.h <= 0) return;
    rect->sizeDelta = imageRect_.sizeDelta * std::min(1 / focus.w, 1 / focus.h);
    rect->pivot = focus.center();
}

// ---- The panel ----

Sequence chests::panelSequence(std::string kind) {
    co_await wait(0.5f);
    playSound(&home::homescript::chestprizeSound);
    GameObject& panel = rewardpanel->gameObject();
    panel.setActive(true);
    // The panel rises from below and grows past its size before it settles, like a lid popping.
    panelTweens_.push_back(anchoredMoveTo(panel, {0, 0}, 1.0f));
    panelTweens_.push_back(scaleTo(panel, kFull, 1.0f, Ease::OutBack));
    panelTweens_.push_back(fadeTo(*rewardpanel, 1.0f, 1.0f));
    panelTweens_.push_back(fadePanelParts(1.0f, 1.0f));

    if (kind == money) {
        coinimage->setActive(true);
        cointext->gameObject().setActive(true);
        platform::log("moneee girdiii");
        co_await wait(0.1f);
        float timer = 0;
        while (timer < kCountUpSeconds) {
            timer += engine().time().deltaTime;
            cointext->text = formatNumber(countedCoins(moneyreward, timer)) + "$";
            co_await nextFrame();
        }
        cointext->text = formatNumber(moneyreward) + "$";
        pop(cointext->gameObject(), 1.15f);
        okbutton->setActive(true);
        co_return;
    }

    GameObject& picture = rewardimage->gameObject();
    picture.setActive(true);
    panelTweens_.push_back(scaleTo(picture, kFull, 1.0f, Ease::OutBack));
    panelTweens_.push_back(fadeTo(*rewardimage, 1.0f, 1.0f));
    platform::log(kind == food ? "foodaa girdiii" : kind == energydrink ? "energydrink girdiii" : "skineee girdiii");
    co_await wait(0.5f);
    if (kind == skin) {
        rewardx->gameObject().setActive(false);
        unlockedtext->gameObject().setActive(true);
        pop(unlockedtext->gameObject(), 1.0f);
    } else {
        rewardx->gameObject().setActive(true);
        pop(rewardx->gameObject(), 1.0f);
    }
    okbutton->setActive(true);
}

// Starts at 40 percent of the final size, so 1.15 grows from 0.46.
void chests::pop(GameObject& o, float size) {
    o.transform.scale = {size * 0.4f, size * 0.4f, 1};
    panelTweens_.push_back(scaleTo(o, {size, size, 1}, 0.35f, Ease::OutBack));
}

void chests::collectPanelParts(GameObject& o) {
    for (GameObject* child : o.children()) {
        // Skips the reward picture and everything under it, because it has its own fade and is
        // shown later than the panel.
        if (child == &rewardimage->gameObject()) continue;
        PanelPart part{child->get<Image>(), child->get<Text>(), 0};
        if (part.text) part.outlineAlpha = part.text->outline.a;
        if (part.image || part.text) panelParts_.push_back(part);
        collectPanelParts(*child);
    }
}

// The outline keeps its share of the fade: one authored at 0.5 is at 0.25 when alpha is 0.5. The
// alpha is remembered as the start of the next fade.
void chests::setPanelPartsAlpha(float alpha) {
    panelPartsAlpha_ = alpha;
    for (auto& part : panelParts_) {
        if (part.image) part.image->color.a = alpha;
        if (part.text) {
            part.text->color.a = alpha;
            part.text->outline.a = part.outlineAlpha * alpha;
        }
    }
}

TweenId chests::fadePanelParts(float alpha, float seconds) {
    return valueTo(gameObject(), panelPartsAlpha_, alpha, seconds, [this](float a) { setPanelPartsAlpha(a); });
}

void chests::killPanelTweens() {
    for (TweenId id : panelTweens_) engine().tweens().kill(id);
    panelTweens_.clear();
}

void chests::OkButton() {
    // A second press during the fade would start another closeSequence, so closing_ stays set
    // until reset.
    if (closing_ || !rewardcanvas->activeSelf()) return;
    closing_ = true;
    // Opening tweens that are still running would pull the same properties against the closing
    // ones.
    killPanelTweens();
    GameObject& panel = rewardpanel->gameObject();
    GameObject& picture = rewardimage->gameObject();
    panelTweens_.push_back(anchoredMoveTo(panel, kPanelAway, 0.5f));
    panelTweens_.push_back(scaleTo(panel, kPanelSmall, 0.5f));
    panelTweens_.push_back(fadeTo(*rewardpanel, 0.0f, 0.5f));
    panelTweens_.push_back(scaleTo(picture, kImageSmall, 0.5f));
    panelTweens_.push_back(fadeTo(*rewardimage, 0.0f, 0.5f));
    panelTweens_.push_back(fadeTo(*darkbackground, 0.0f, 0.5f));
    panelTweens_.push_back(fadePanelParts(0.0f, 0.5f));
    startSequence(closeSequence());
}

Sequence chests::closeSequence() {
    // Matches the half second of the tweens in OkButton; a shorter wait would let reset cut the
    // fade off.
    co_await wait(0.5f);
    if (auto* r = stChest ? stChest->get<SpriteRenderer>() : nullptr) r->sprite = stchestclose;
    if (auto* r = leChest ? leChest->get<SpriteRenderer>() : nullptr) r->sprite = lechestclose;
    reset();
}

// Tweens and the opening sequence are stopped first, so that they cannot overwrite the values set
// below. closeSequence is not held in panelSequence_, so it does not stop itself when it calls
// this.
void chests::reset() {
    killPanelTweens();
    if (panelSequence_) stopSequence(panelSequence_);
    panelSequence_ = 0;
    closing_ = false;

    stTouchable = true;
    leTouchable = true;
    if (stTimer) stTimer->gameObject().setActive(true);
    if (leTimer) leTimer->gameObject().setActive(true);
    rewardcanvas->setActive(false);
    rewardpanel->gameObject().setActive(false);
    rewardimage->gameObject().setActive(false);
    rewardx->gameObject().setActive(false);
    coinimage->setActive(false);
    cointext->gameObject().setActive(false);
    unlockedtext->gameObject().setActive(false);
    okbutton->setActive(false);
    cointext->text = "0";
    darkbackground->color.a = 0;
    rewardimage->gameObject().transform.rotation = {0, 0, 0};
    GameObject& panel = rewardpanel->gameObject();
    if (panel.rect) panel.rect->anchoredPosition = kPanelAway;
    panel.transform.scale = kPanelSmall;
    rewardpanel->color.a = 0;
    setPanelPartsAlpha(0);
    rewardimage->gameObject().transform.scale = kImageSmall;
    // White and the authored rectangle undo showItem's tint, size and pivot, which would otherwise
    // carry over to a food reward.
    rewardimage->color = Color::white().withAlpha(0);
    if (rewardimage->gameObject().rect) *rewardimage->gameObject().rect = imageRect_;
}

}  // namespace pimbo::chests
