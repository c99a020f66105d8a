#pragma once
// Local notifications: channels, and notifications scheduled for a local date and time.
//
//   FileLocalNotifications service(folder, clock);
//   service.registerChannel({"channel_id", "Default Channel", "Generic notifications", kImportanceDefault});
//   service.schedule(note, 100);                 // an identifier the caller picks (replaces a pending 100)
//   int id = service.schedule(note);             // an identifier the service picks
//   for (const Notification& n : service.takeDue(clock.now())) show(n);
//
// A desktop has no service that fires our notifications while the game is closed, so the schedule is
// kept in the save folder and the game shows what came due when it next looks (see takeDue).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_time.h"

namespace pimbo::platform {

class SaveFolder;

// Importance of a channel: none 0, min 1, low 2, default 3, high 4.
inline constexpr int kImportanceNone = 0;
inline constexpr int kImportanceLow = 2;
inline constexpr int kImportanceDefault = 3;
inline constexpr int kImportanceHigh = 4;

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = kImportanceDefault;

    friend bool operator==(const NotificationChannel&, const NotificationChannel&) = default;
};

struct Notification {
    int id = 0;  // set by schedule()
    std::string channel;
    std::string title;
    std::string text;
    std::string smallIcon;  // icon resource names ("icon_0")
    std::string largeIcon;
    LocalDateTime fireTime;  // local time

    friend bool operator==(const Notification&, const Notification&) = default;
};

// Provided where reminders can never reach the player (a browser page cannot call back a closed
// tab): reminders stay off there, and the settings say why.
struct NotificationsUnavailable {
    std::string why;
};

class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;

    // Registering a channel again updates its texts; it is otherwise harmless.
    virtual void registerChannel(const NotificationChannel& channel) = 0;
    virtual std::optional<NotificationChannel> channel(std::string_view id) const = 0;

    // Schedules with an identifier the service picks, one no pending notification uses; returns it.
    virtual int schedule(const Notification& notification) = 0;
    // Schedules with the caller's identifier; a pending notification with that identifier is replaced.
    virtual void schedule(const Notification& notification, int id) = 0;

    // Pending and not yet due at the clock's time: a notification whose time has passed counts as fired.
    virtual bool isScheduled(int id) const = 0;
    virtual void cancel(int id) = 0;

    // Removes and returns every notification due at `now` (fire time ≤ now), earliest first.
    virtual std::vector<Notification> takeDue(const LocalDateTime& now) = 0;
    // Every pending notification, earliest first (for diagnostics and tests).
    virtual std::vector<Notification> pending() const = 0;
};

// The schedule and channels live in "/notifications.json" in the save folder, replaced atomically on
// every change. A file that cannot be read is kept aside (one log line) and the schedule starts empty.
class FileLocalNotifications final : public LocalNotifications {
public:
    static constexpr std::string_view kFileName = "/notifications.json";
    // Identifiers the service picks start here, above those the game gives (100).
    static constexpr int kFirstChosenId = 1000;

    FileLocalNotifications(SaveFolder& folder, const Clock& clock);

    void registerChannel(const NotificationChannel& channel) override;
    std::optional<NotificationChannel> channel(std::string_view id) const override;
    int schedule(const Notification& notification) override;
    void schedule(const Notification& notification, int id) override;
    bool isScheduled(int id) const override;
    void cancel(int id) override;
    std::vector<Notification> takeDue(const LocalDateTime& now) override;
    std::vector<Notification> pending() const override;

private:
    void load();
    void save() const;
    bool isPending(int id) const;

    SaveFolder& folder_;
    const Clock& clock_;
    std::vector<NotificationChannel> channels_;
    std::vector<Notification> pending_;  // kept earliest first
    int nextId_ = kFirstChosenId;
};

// Shows a notification outside the game, through the desktop's notification service.
class DesktopNotifier {
public:
    using Environment = std::function<std::optional<std::string>(const char* name)>;

    // A notifier when the desktop can show notifications: `notify-send` is on the PATH and there is a
    // display or a session bus. Nothing otherwise. `iconDir` holds "<icon name>.svg".
    static std::unique_ptr<DesktopNotifier> detect(std::filesystem::path iconDir);
    static std::unique_ptr<DesktopNotifier> detect(std::filesystem::path iconDir, const Environment& environment);

    // Starts notify-send and returns at once; false when it could not be started.
    bool show(const Notification& notification);

    // The argument vector for a notification: fixed options, then the title and the text as two
    // separate entries after "--", so no text can add an option or change what runs.
    std::vector<std::string> commandFor(const Notification& notification) const;

    const std::string& program() const { return program_; }

private:
    DesktopNotifier(std::string program, std::filesystem::path iconDir)
        : program_(std::move(program)), iconDir_(std::move(iconDir)) {}

    std::string program_;  // absolute path of notify-send
    std::filesystem::path iconDir_;
};

}  // namespace pimbo::platform
