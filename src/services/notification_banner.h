#pragma once
// The in-game banner of local notifications: twice a second it takes the notifications that have
// come due from the service and shows them one after another, each sliding in from the top for about
// four seconds (its small icon, title and text on a notice card). Those that came due while the game
// was closed are due at the first look, so they show once at the next start. When the app provides a
// platform::DesktopNotifier, each one shown is also handed to the desktop.
#include <deque>

#include "engine/component.h"
#include "services/card_slide.h"
#include "platform/local_notifications.h"

namespace pimbo::engine {
class Image;
class Scene;
class Text;
}  // namespace pimbo::engine

namespace pimbo::services {

class NotificationBanner : public engine::Component {
public:
    static constexpr float kCheckSeconds = 0.5f;
    static constexpr float kShowSeconds = 4.0f;   // from the start of the slide in to the end of the slide out
    static constexpr float kSlideSeconds = 0.35f;

    engine::GameObject* card = nullptr;  // slides on its anchored y, hidden between notifications
    engine::Image* icon = nullptr;
    engine::Text* title = nullptr;
    engine::Text* text = nullptr;
    CardSlide slide{.showSeconds = kShowSeconds, .slideSeconds = kSlideSeconds, .shownY = -190, .hiddenY = 170};

    void start() override;
    void update() override;
    // Notifications taken but not shown yet go back to the service, for the next scene's banner.
    void onDestroy() override;

    // A tap on the card: it slides away at once.
    void dismiss();
    bool showing() const { return slide.showing(); }
    size_t waiting() const { return queue_.size(); }

private:
    void check();
    void present(const platform::Notification& n);
    void place(float y);

    std::deque<platform::Notification> queue_;
    float sinceCheck_ = 0;
};

// Authors the banner's canvas (sort order 50) with "notificationBanner", "notificationBannerIcon",
// "notificationBannerTitle" and "notificationBannerText"; the card's button is "NotificationBanner.dismiss".
NotificationBanner& addNotificationBanner(engine::Scene& scene);

}  // namespace pimbo::services
