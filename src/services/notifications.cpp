#include "services/notifications.h"

#include "engine/engine.h"
#include "platform/settings.h"
#include "platform/texts.h"

namespace pimbo::services {

namespace {

constexpr long long kSecondsPerMinute = 60;

platform::Notification message(const char* title, const char* text, const char* largeIcon,
                               platform::LocalDateTime fireTime) {
    platform::Notification n;
    n.channel = kNotificationChannelId;
    n.title = tr(title);
    n.text = tr(text);
    n.smallIcon = "icon_0";
    n.largeIcon = largeIcon;
    n.fireTime = fireTime;
    return n;
}

}  // namespace

// A game without the service (a scene authored in a test) schedules nothing, silently: the log is
// the game's own diagnostic record, and scenario checks read it line by line.
platform::LocalNotifications* notifications::service() const {
    return engine().service<platform::LocalNotifications>();
}

// The player turned notifications off in the settings: nothing new is scheduled.
platform::LocalNotifications* notifications::scheduler() const {
    const auto* settings = engine().service<platform::Settings>();
    return settings && !settings->notificationsOn() ? nullptr : service();
}

platform::LocalDateTime notifications::now() const { return engine().services().clock->now(); }

void notifications::start() {
    if (auto* s = service())
        s->registerChannel({kNotificationChannelId, tr("Default Channel"), tr("Generic notifications"),
                            platform::kImportanceDefault});
}

void notifications::SendEnergy100Notif(int firetime) {
    if (auto* s = scheduler())
        s->schedule(message(N_("Energy is FULL!"), N_("Come and play games"), "icon_1",
                            platform::addElapsed(now(), firetime * kSecondsPerMinute)),
                    kEnergy100NotifId);
}

void notifications::CancelEnergy100Notif() {
    auto* s = service();
    if (s && s->isScheduled(kEnergy100NotifId)) s->cancel(kEnergy100NotifId);
}

void notifications::SendChest1ReadyNotif(int firetime) {
    if (auto* s = scheduler())
        s->schedule(message(N_("Chest is READY to open!"), N_("Come and get your daily prize"), "icon_2",
                            platform::addCalendar(now(), 0, 0, firetime)));
}

void notifications::SendChest2ReadyNotif(int firetime) {
    if (auto* s = scheduler())
        s->schedule(message(N_("Legendary Chest is READY to open!"), N_("Come and get your weekly prize"), "icon_3",
                            platform::addCalendar(now(), 0, 0, firetime)));
}

}  // namespace pimbo::services
