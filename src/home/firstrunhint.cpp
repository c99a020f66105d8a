#include "home/firstrunhint.h"

#include <iterator>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "engine/ui_builder.h"
#include "engine/ui_follow.h"
#include "home/changerooms.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/texts.h"

namespace pimbo::home {

using namespace engine;

platform::Settings* firstrunhint::settings() const { return engine().service<platform::Settings>(); }

void firstrunhint::showStep(const Step& s, bool on) {
    s.card->setActive(on);
    if (s.overBar) s.overBar->setActive(on);
}

void firstrunhint::start() {
    for (const Step& s : steps) showStep(s, false);
    const auto* s = settings();
    if (s && s->firstRunHintDue() && !steps.empty()) {
        show(0);
    } else {
        hintcanvas->setActive(false);
        if (barcanvas) barcanvas->setActive(false);
    }
}

void firstrunhint::update() {
    if (current_ < 0) return;
    // A card about one room waits while the player looks at another.
    const Step& s = steps[static_cast<size_t>(current_)];
    showStep(s, s.room < 0 || !rooms || rooms->roomnum == s.room);
}

void firstrunhint::show(int step) {
    for (const Step& s : steps) showStep(s, false);
    current_ = step;
    hintcanvas->setActive(true);
    if (barcanvas) barcanvas->setActive(true);
    const Step& s = steps[static_cast<size_t>(step)];
    if (rooms && s.room >= 0) {
        while (rooms->roomnum < s.room && rooms->roomnum < 3) rooms->OnClickRightButton();
        while (rooms->roomnum > s.room && rooms->roomnum > 0) rooms->OnClickLeftButton();
    }
    showStep(s, true);
    // The last card is the whole hint seen, even if the player goes off to the games from it.
    if (step + 1 == static_cast<int>(steps.size()))
        if (auto* settings_ = settings()) settings_->setFirstRunHintDue(false);
}

void firstrunhint::next() {
    if (current_ < 0) return;
    if (current_ + 1 >= static_cast<int>(steps.size())) {
        finish();
        return;
    }
    show(current_ + 1);
}

void firstrunhint::skip() {
    if (current_ >= 0) finish();
}

void firstrunhint::finish() {
    if (auto* s = settings()) s->setFirstRunHintDue(false);
    for (const Step& s : steps) showStep(s, false);
    current_ = -1;
    hintcanvas->setActive(false);
    if (barcanvas) barcanvas->setActive(false);
    platform::log("first-run hint done");
}

namespace {

const Color kInk = Color::rgb8(59, 43, 63);
const Vec2 kCard{780, 260};

// What a card says and where it and its pointers go. Places are reference pixels from the screen's
// lower left; a ring on a world object follows it.
struct Pointer {
    Vec2 at;                        // the ring's centre, or its offset from `follow` in world units
    float size;                     // the ring's diameter
    const char* follow = nullptr;   // a world object the ring stays on
    bool overBar = false;           // on the navigation bar, so drawn over it
};
struct StepText {
    const char* name;
    int room;
    const char* text;
    Vec2 cardAt;     // the card's centre
    float tailX;     // the tail's x from the card's centre
    bool tailUp;     // pointing up from the card's top, else down from its bottom
    std::vector<Pointer> rings;
};

}  // namespace

firstrunhint& authorFirstRunHint(Scene& scene, changerooms& rooms) {
    GameObject& holder = scene.create("firstrunhint");
    auto& hint = holder.add<firstrunhint>();
    hint.rooms = &rooms;
    // Over the status panel's layer, under the food shop, the notices and the navigation bar, so a
    // panel opened over the hint has the keys first.
    GameObject& layer = canvas(scene, "firstrunhintCanvas", 5);
    hint.hintcanvas = &layer;
    // Rings around the navigation bar's buttons, over the bar; they take no touches.
    GameObject& overBar = canvas(scene, "firstrunhintBarCanvas", 9);
    hint.barcanvas = &overBar;

    const StepText texts[] = {
        {"hintBubble", 0, N_("This is your pimbo! Tap it: its bubble shows what it needs most."), {420, 340}, 116, true,
         {{{0, 0.05f}, 470, "head"}}},
        {"hintBed", 0, N_("Tired? Tap the moon to put it to bed, and the sun to wake it up."), {600, 640}, 330, false,
         {{{930, 360}, 250}}},
        {"hintSoap", 1, N_("Dirty? Drag the soap onto your pimbo to wash it clean."), {460, 1220}, 330, false,
         {{{0, 0}, 230, "soap"}}},
        {"hintFood", 2, N_("Hungry? Drag a food from the fridge to its mouth; + buys more."), {540, 584}, 0, false,
         {{{540, 330}, 230}}},
        {"hintPlaces", -1, N_("Play games to earn coins, then spend them in the shop!"), {480, 380}, 60, false,
         {{{540, 110}, 210, nullptr, true}, {{900, 110}, 210, nullptr, true}}},
    };
    const int count = static_cast<int>(std::size(texts));
    for (int i = 0; i < count; ++i) {
        const StepText& t = texts[i];
        const std::string n = t.name;
        const bool last = i + 1 == count;
        // The step's own layer: its rings and its card, shown and hidden together.
        GameObject& step = uiFill(scene, n + "Step", layer);
        GameObject* stepOverBar = nullptr;
        for (size_t r = 0; r < t.rings.size(); ++r) {
            const Pointer& p = t.rings[r];
            if (p.overBar && !stepOverBar) stepOverBar = &uiFill(scene, n + "BarStep", overBar);
            GameObject& parent = p.overBar ? *stepOverBar : step;
            const std::string ringName = n + "Ring" + (r ? std::to_string(r + 1) : "");
            GameObject* ring = nullptr;
            GameObject* target = p.follow ? scene.find(p.follow) : nullptr;
            if (target) {
                RectTransform rt;
                rt.anchorMin = rt.anchorMax = {0, 0};
                rt.sizeDelta = {p.size, p.size};
                ring = &scene.createUI(ringName, &parent, rt);
                ring->add<UiFollow>(target, p.at);
            } else {
                ring = &uiAt(scene, ringName, parent, {0, 0}, p.at, {p.size, p.size});
            }
            image(*ring, "hintring").raycastTarget = false;
        }
        GameObject& card = uiAt(scene, n, step, {0, 0}, t.cardAt, kCard);
        image(card, "hintcard").raycastTarget = false;
        GameObject& tail = t.tailUp ? uiAt(scene, n + "Tail", card, {0.5f, 1}, {t.tailX, 20}, {80, 56})
                                    : uiAt(scene, n + "Tail", card, {0.5f, 0}, {t.tailX, -20}, {80, 56});
        image(tail, t.tailUp ? "hinttailup" : "hinttail").raycastTarget = false;
        label(uiAt(scene, n + "Text", card, {0.5f, 1}, {0, -82}, {700, 120}), tr(t.text), 36, kInk);
        label(uiAt(scene, n + "Count", card, {0.5f, 0}, {0, 52}, {140, 50}),
              formatNumber(i + 1) + " / " + formatNumber(count), 28, kInk.withAlpha(0.75f));
        GameObject& go = uiAt(scene, n + "Next", card, {1, 0}, {-140, 58}, {220, 84});
        image(go, "button_pill", Color::rgb8(92, 201, 123));
        label(uiFill(scene, n + "NextText", go), last ? tr("Done") : tr("Next"), 38, kInk);
        PIMBO_BUTTON(go, firstrunhint, hint, next).onConfirm = true;
        if (!last) {
            GameObject& skip = uiAt(scene, n + "Skip", card, {0, 0}, {130, 58}, {200, 84});
            image(skip, "button_pill", Color::rgb8(201, 179, 255));
            label(uiFill(scene, n + "SkipText", skip), tr("Skip"), 38, kInk);
            PIMBO_BUTTON(skip, firstrunhint, hint, skip).onEscape = true;
        } else {
            // The last card has one button: Escape closes it too.
            go.get<Button>()->onEscape = true;
        }
        hint.steps.push_back({&step, t.room, stepOverBar});
    }
    return hint;
}

}  // namespace pimbo::home
