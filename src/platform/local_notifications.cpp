#include "platform/local_notifications.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/save_folder.h"

// POSIX leaves this declaration to the program. Passing it on lets notify-send inherit the
// session's variables, such as DISPLAY.
extern char** environ;

namespace pimbo::platform {

namespace {

using nlohmann::json;

// The id breaks ties, so reminders 100 and 1000 set for the same second come out in that order.
bool earlier(const Notification& a, const Notification& b) {
    if (a.fireTime != b.fireTime) return a.fireTime < b.fireTime;
    return a.id < b.id;
}

// The keys here and in the overload below must match those parseSchedule reads: a missing one
// throws there and costs the whole file.
json toJson(const NotificationChannel& c) {
    return {{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}};
}

json toJson(const Notification& n) {
    return {{"id", n.id},
            {"channel", n.channel},
            {"title", n.title},
            {"text", n.text},
            {"smallIcon", n.smallIcon},
            {"largeIcon", n.largeIcon},
            {"fireTime", toTimestampText(n.fireTime)}};
}

// Holds a parse result apart from the live members, so load replaces them only once the whole text
// has been read.
struct Schedule {
    std::vector<NotificationChannel> channels;
    std::vector<Notification> pending;
    int nextId = FileLocalNotifications::kFirstChosenId;
};

// Strict: a field of the wrong type or an impossible time makes the whole file unreadable, since
// a half-read schedule would silently drop reminders.
// A whole number that fits an int; a float (1e30), a text or anything else is not one.
std::optional<int> wholeNumber(const json& v) {
    // Unsigned values are tested first because is_number_integer is true for them too, and a huge
    // one read as int64 would turn negative: 18446744073709551615 would pass as -1.
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                   ? std::optional<int>(static_cast<int>(v.get<std::uint64_t>()))
                   : std::nullopt;
    if (!v.is_number_integer()) return std::nullopt;
    const auto n = v.get<std::int64_t>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(n);
}

// Throws on a missing key as well as on a bad number; both end in parseSchedule's catch.
int wholeField(const json& object, const char* key) {
    if (auto n = wholeNumber(object.at(key))) return *n;
    throw std::out_of_range(std::string(key) + " is " + excerptOf(object.at(key)) + ", not a whole number");
}

// `mended` is set when a value had to be mended or an entry dropped (each said in a line), so that
// the mended schedule is written back at once.
std::optional<Schedule> parseSchedule(const std::string& text, bool& mended) {
    json doc;
    if (parseJson(text, doc) || !doc.is_object()) return std::nullopt;
    try {
        Schedule s;
        s.nextId = wholeField(doc, "nextId");
        if (s.nextId < FileLocalNotifications::kFirstChosenId) {
            log("notifications.json: nextId " + std::to_string(s.nextId) + " is below " +
                std::to_string(FileLocalNotifications::kFirstChosenId) + "; it starts there");
            s.nextId = FileLocalNotifications::kFirstChosenId;
            mended = true;
        }
        for (const json& c : doc.at("channels")) {
            NotificationChannel channel{c.at("id").get<std::string>(), c.at("name").get<std::string>(),
                                        c.at("description").get<std::string>(), wholeField(c, "importance")};
            if (channel.importance < kImportanceNone || channel.importance > kImportanceHigh) {
                log("notifications.json: channel " + excerpt(channel.id) + " has importance " +
                    std::to_string(channel.importance) + ", outside 0 to 4; it is " + std::to_string(kImportanceDefault));
                channel.importance = kImportanceDefault;
                mended = true;
            }
            s.channels.push_back(std::move(channel));
        }
        int index = 0;
        for (const json& p : doc.at("pending")) {
            ++index;
            // An entry whose numbers cannot be ours is dropped alone, with a line; the rest stand.
            std::optional<int> id = wholeNumber(p.at("id"));
            if (!id || *id < 0) {
                log("notifications.json: reminder " + std::to_string(index) + " dropped: its id is " +
                    excerptOf(p.at("id")) + (id ? ", below 0" : ", not a whole number"));
                mended = true;
                continue;
            }
            auto when = parseTimestampText(p.at("fireTime").get<std::string>());
            if (!when) return std::nullopt;
            s.pending.push_back({*id, p.at("channel").get<std::string>(), p.at("title").get<std::string>(),
                                 p.at("text").get<std::string>(), p.at("smallIcon").get<std::string>(),
                                 p.at("largeIcon").get<std::string>(), *when});
        }
        return s;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

FileLocalNotifications::FileLocalNotifications(SaveFolder& folder, const Clock& clock)
    : folder_(folder), clock_(clock) {
    load();
}

void FileLocalNotifications::load() {
    std::optional<std::string> text = folder_.readText(kFileName);
    if (!text && !folder_.exists(kFileName)) return;  // nothing scheduled yet
    bool mended = false;
    if (auto s = text ? parseSchedule(*text, mended) : std::nullopt) {
        channels_ = std::move(s->channels);
        pending_ = std::move(s->pending);
        std::stable_sort(pending_.begin(), pending_.end(), earlier);
        nextId_ = s->nextId;
        if (mended) save();
        return;
    }
    // A file that cannot even be opened is kept too: it may hold a good schedule.
    std::optional<std::string> aside = folder_.keepAside(kFileName, text ? "corrupt" : "unopenable");
    log("notifications.json unreadable, kept aside as " + aside.value_or("(could not move it)") +
        ", starting with no notifications scheduled");
}

// A failed write is only logged: memory keeps the change, and the next save tries again with the
// full state.
void FileLocalNotifications::save() const {
    json channels = json::array(), pending = json::array();
    for (const auto& c : channels_) channels.push_back(toJson(c));
    for (const auto& n : pending_) pending.push_back(toJson(n));
    json doc = {{"nextId", nextId_}, {"channels", channels}, {"pending", pending}};
    // The replace handler swaps invalid UTF-8 in a title or text for a substitute character; the
    // default handler would throw out of save.
    if (!folder_.writeText(kFileName, doc.dump(-1, ' ', false, json::error_handler_t::replace)))
        log("notifications.json could not be written");
}

void FileLocalNotifications::registerChannel(const NotificationChannel& channel) {
    auto it = std::find_if(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == channel.id; });
    if (it != channels_.end()) {
        if (*it == channel) return;  // every scene start registers it again: no write
        *it = channel;
    } else {
        channels_.push_back(channel);
    }
    save();
}

std::optional<NotificationChannel> FileLocalNotifications::channel(std::string_view id) const {
    for (const auto& c : channels_)
        if (c.id == id) return c;
    return std::nullopt;
}

bool FileLocalNotifications::isPending(int id) const {
    return std::any_of(pending_.begin(), pending_.end(), [id](const auto& n) { return n.id == id; });
}

int FileLocalNotifications::schedule(const Notification& notification) {
    // Skip identifiers still pending, so a chosen one never replaces one the caller gave.
    int id = nextId_;
    while (isPending(id)) id = id == INT_MAX ? kFirstChosenId : id + 1;
    // Advanced before the call below, whose save stores it. With 1000 and 1001 pending and nextId_
    // at 1000, the id is 1002 and 1003 is stored; at INT_MAX it wraps to 1000 instead of
    // overflowing.
    nextId_ = id == INT_MAX ? kFirstChosenId : id + 1;
    schedule(notification, id);
    return id;
}

void FileLocalNotifications::schedule(const Notification& notification, int id) {
    // Removing the old entry first keeps ids unique among the pending reminders, which cancel and
    // isScheduled count on.
    std::erase_if(pending_, [id](const auto& n) { return n.id == id; });
    Notification n = notification;
    // Must be set before the insertion, since the sort order compares ids.
    n.id = id;
    pending_.insert(std::upper_bound(pending_.begin(), pending_.end(), n, earlier), n);
    save();
}

bool FileLocalNotifications::isScheduled(int id) const {
    LocalDateTime now = clock_.now();
    // The exact opposite of takeDue's test: at 12:00:00 a reminder for 12:00:00 no longer counts
    // as scheduled, even if takeDue has not yet collected it.
    return std::any_of(pending_.begin(), pending_.end(),
                       [&](const auto& n) { return n.id == id && n.fireTime > now; });
}

void FileLocalNotifications::cancel(int id) {
    // Cancelling an unknown id changes nothing and writes nothing.
    if (std::erase_if(pending_, [id](const auto& n) { return n.id == id; }) > 0) save();
}

std::vector<Notification> FileLocalNotifications::takeDue(const LocalDateTime& now) {
    // As the list is sorted, the due entries are a prefix. With fire times 09:00, 10:00 and 11:00
    // and now at 10:00, the first two are taken and 11:00 stays.
    auto firstLater = std::find_if(pending_.begin(), pending_.end(), [&](const auto& n) { return n.fireTime > now; });
    if (firstLater == pending_.begin()) return {};
    std::vector<Notification> due(pending_.begin(), firstLater);
    pending_.erase(pending_.begin(), firstLater);
    // Saved before the caller shows anything: if the game ends in between, those messages are lost
    // rather than repeated at the next start, provided the write succeeded.
    save();
    return due;
}

std::vector<Notification> FileLocalNotifications::pending() const { return pending_; }

// --- Desktop delivery ------------------------------------------------------------------------------

namespace {

// Copies the value, because a later change to the environment may invalidate getenv's pointer. An
// unset variable gives nothing, an empty one an empty string.
std::optional<std::string> processEnvironment(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

bool setAndNotEmpty(const DesktopNotifier::Environment& env, const char* name) {
    auto v = env(name);
    return v && !v->empty();
}

std::optional<std::string> findOnPath(std::string_view program, const std::string& path) {
    size_t start = 0;
    // With no further colon, end becomes the size and start moves one past it, which ends the
    // loop. In "/usr/bin:bin:/bin" the relative "bin" is skipped.
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(start, end - start);
        // An empty entry means the current folder; never run anything from there.
        if (!dir.empty() && dir.front() == '/') {
            std::string candidate = dir + "/" + std::string(program);
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace

std::unique_ptr<DesktopNotifier> DesktopNotifier::detect(std::filesystem::path iconDir) {
    return detect(std::move(iconDir), processEnvironment);
}

std::unique_ptr<DesktopNotifier> DesktopNotifier::detect(std::filesystem::path iconDir, const Environment& env) {
    if (!setAndNotEmpty(env, "DISPLAY") && !setAndNotEmpty(env, "WAYLAND_DISPLAY") &&
        !setAndNotEmpty(env, "DBUS_SESSION_BUS_ADDRESS"))
        return nullptr;
    // The default folders apply only when PATH is unset; a PATH that is set but empty finds
    // nothing, so there is no notifier.
    auto program = findOnPath("notify-send", env("PATH").value_or("/usr/local/bin:/usr/bin:/bin"));
    if (!program) return nullptr;
    // The constructor is private, so make_unique could not call it.
    return std::unique_ptr<DesktopNotifier>(new DesktopNotifier(std::move(*program), std::move(iconDir)));
}

std::vector<std::string> DesktopNotifier::commandFor(const Notification& n) const {
    std::vector<std::string> argv{program_, "--app-name=pimbo", "--urgency=normal"};
    // The large icon is the picture of the message; the small one stands in when it is missing.
    for (const std::string& name : {n.largeIcon, n.smallIcon}) {
        // A name with a slash could lead out of iconDir_, so it is passed over like an empty one.
        // "icon_0" becomes icon_0.svg in that folder.
        if (name.empty() || name.find('/') != std::string::npos) continue;
        std::filesystem::path icon = iconDir_ / (name + ".svg");
        if (::access(icon.c_str(), R_OK) == 0) {
            argv.push_back("--icon=" + icon.string());
            break;
        }
    }
    argv.push_back("--");
    argv.push_back(n.title);
    argv.push_back(n.text);
    return argv;
}

bool DesktopNotifier::show(const Notification& notification) {
#ifdef __EMSCRIPTEN__
    // A page starts no programs (and detect() finds none to start).
    (void)notification;
    return false;
#else
    std::vector<std::string> args = commandFor(notification);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Its output would mix with the game's log: send all three streams to /dev/null.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) {
        log("desktop notification could not be shown");
        return false;
    }
    // notify-send exits as soon as the message is handed over; reap it off the frame loop.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
#endif
}

}  // namespace pimbo::platform
