/*
 * Moves due notifications from the service into a queue and shows them on one sliding card.
 * check() fills the queue and starts the first one if the card is idle; update() drives the slide
 * and, when it ends, presents the next in line. Both take the front entry only when nothing is on
 * the card, so notices never overlap. addNotificationBanner() builds the canvas and wires its
 * parts to the component.
 */
#include "services/notification_banner.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/sprites.h"
#include "engine/ui.h"
#include "engine/ui_builder.h"

namespace pimbo::services {

using namespace engine;

namespace {
// Below the 10000 of the house advertisements, so one of those covers the banner.
constexpr int kBannerSortOrder = 50;
}  // namespace

void NotificationBanner::start() {
    // Hidden before check(), which may present a notice at once and turn the card on again.
    if (card) card->setActive(false);
    check();  // what came due while the game was closed shows at once
}

void NotificationBanner::update() {
    // Unscaled time: a paused mini-game (time scale 0) must not freeze the banner half-way in.
    const float dt = engine().time().unscaledDeltaTime;
    sinceCheck_ += dt;
    if (sinceCheck_ >= kCheckSeconds) {
        // Starts again from zero instead of keeping the remainder, so one long frame leads to a
        // single look, not several.
        sinceCheck_ = 0;
        check();
    }
    if (!showing()) return;
    // No value means the slide has ended; only then is the card free for the next notice.
    if (auto y = slide.advance(dt)) {
        place(*y);
        return;
    }
    if (card) card->setActive(false);
    if (!queue_.empty()) {
        present(queue_.front());
        queue_.pop_front();
    }
}

// The notice on the card has already left the queue, so it is not handed back and will not be
// shown twice.
void NotificationBanner::onDestroy() {
    auto* service = engine().service<platform::LocalNotifications>();
    if (!service) return;
    for (const auto& n : queue_) service->schedule(n, n.id);  // due already: the next look takes them
    queue_.clear();
}

void NotificationBanner::dismiss() { slide.dismiss(); }

void NotificationBanner::check() {
    auto* service = engine().service<platform::LocalNotifications>();
    if (!service) return;
    for (auto& n : service->takeDue(engine().services().clock->now())) queue_.push_back(std::move(n));
    if (!showing() && !queue_.empty()) {
        // present() reads the entry by reference, so it may be popped only afterwards.
        present(queue_.front());
        queue_.pop_front();
    }
}

void NotificationBanner::present(const platform::Notification& n) {
    if (title) title->text = n.title;
    if (text) text->text = n.text;
    if (icon) {
        const auto* sprites = engine().services().sprites;
        icon->sprite = sprites && sprites->has(n.smallIcon) ? sprites->get(n.smallIcon) : nullptr;
        // Without a sprite of that name the image is made fully transparent, and a later notice
        // with a known icon turns it white again.
        icon->color = icon->sprite ? Color::white() : Color::clear();
    }
    slide.begin();
    place(slide.place());
    if (card) card->setActive(true);
    if (auto* desktop = engine().service<platform::DesktopNotifier>()) desktop->show(n);
}

void NotificationBanner::place(float y) {
    if (card && card->rect) card->rect->anchoredPosition.y = y;
}

NotificationBanner& addNotificationBanner(Scene& scene) {
    using engine::uiAt;
    GameObject& layer = engine::canvas(scene, "notificationBannerCanvas", kBannerSortOrder);
    auto& banner = layer.add<NotificationBanner>();

    // The notice card's body is its upper 256 of 300 px (a speech tail below): centre things on it.
    GameObject& card = uiAt(scene, "notificationBanner", layer, {0.5f, 1}, {0, banner.slide.hiddenY}, {860, 300});
    engine::image(card, "notice");
    PIMBO_BUTTON(card, NotificationBanner, banner, dismiss);
    GameObject& icon = uiAt(scene, "notificationBannerIcon", card, {0.5f, 0.5f}, {-300, 18}, {150, 150});
    auto& iconImage = engine::image(icon, "icon_0");
    iconImage.preserveAspect = true;
    // The icon lies on top of the card; it takes no presses itself, so a tap there still reaches
    // the card's button.
    iconImage.raycastTarget = false;

    auto& title = engine::label(uiAt(scene, "notificationBannerTitle", card, {0.5f, 0.5f}, {92, 62}, {590, 100}), "",
                                42, kNoticeInk);
    title.align = TextAlign::Left;
    auto& text = engine::label(uiAt(scene, "notificationBannerText", card, {0.5f, 0.5f}, {92, -40}, {590, 80}), "",
                               34, kNoticeInk);
    text.align = TextAlign::Left;
    text.bold = false;

    banner.card = &card;
    banner.icon = &iconImage;
    banner.title = &title;
    banner.text = &text;
    card.setActive(false);
    return banner;
}

}  // namespace pimbo::services
