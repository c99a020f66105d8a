#pragma once
// `notifications`: schedules the game's local notifications (the sleeping pet's full energy and the
// two chests ready again) on the platform's local notification service. It keeps no state: the
// schedule belongs to the service, found through engine().service<platform::LocalNotifications>().
#include "engine/component.h"
#include "platform/local_notifications.h"

namespace pimbo::services {

inline constexpr const char* kNotificationChannelId = "channel_id";
inline constexpr int kEnergy100NotifId = 100;

class notifications : public engine::Component {
public:
    // Registers the game's channel (again on every scene start, which is harmless).
    void start() override;

    // Energy full, `firetime` minutes of real time from now, identifier 100 (a pending one is replaced).
    void SendEnergy100Notif(int firetime);
    // Withdraws the energy notification if it is still scheduled; nothing once it has fired.
    void CancelEnergy100Notif();
    // The standard and the legendary chest ready again, `firetime` days from now at the same time of
    // day, the moment the chest's own due time names.
    void SendChest1ReadyNotif(int firetime);
    void SendChest2ReadyNotif(int firetime);

private:
    platform::LocalNotifications* service() const;
    platform::LocalNotifications* scheduler() const;  // null when the settings turn them off
    platform::LocalDateTime now() const;
};

}  // namespace pimbo::services
