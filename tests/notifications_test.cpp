/*
 * Tests a file-backed notification service, the game component that schedules through it, the
 * banner that shows due entries and the builder of desktop commands. Most tests run a headless
 * game whose save folder and clock are shared by the service and the scene, so a notification
 * passes from a schedule call into /notifications.json, and from there to a banner or to another
 * service opened on the same folder. The clock starts at 22:00:00 on 5 March 2024 and moves when a
 * test sets it or lets frames run, which includes loading a scene. The desktop tests need no game:
 * they use a temporary folder and a made-up environment.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "engine/ui.h"
#include "platform/local_notifications.h"
#include "services/notification_banner.h"
#include "services/notifications.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

namespace fs = std::filesystem;
using platform::FileLocalNotifications;
using platform::LocalDateTime;
using platform::Notification;

// The identifier is left alone here, because the schedule call either receives one or chooses one.
// The text follows from the title, so note("one", ...) carries "text of one" and a test can tell
// both fields apart.
Notification note(std::string title, LocalDateTime when) {
    Notification n;
    n.channel = "channel_id";
    n.title = std::move(title);
    // Reads n.title, not title, because the parameter was moved from on the line above.
    n.text = "text of " + n.title;
    n.smallIcon = "icon_0";
    n.largeIcon = "icon_1";
    n.fireTime = when;
    return n;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as which entries
// are there.
std::vector<std::string> titles(const std::vector<Notification>& list) {
    std::vector<std::string> out;
    for (const auto& n : list) out.push_back(n.title);
    return out;
}

// A headless game with the file-backed service provided, as the app provides it.
struct NotificationsTest : ::testing::Test {
    testing::TestGame t{{.start = {2024, 3, 5, 22, 0, 0}}};
    // Declared after t because it is built from t.folder and t.clock. Members are destroyed in
    // reverse order, so the service would go before the game if the destructor did not reset the
    // game first.
    std::unique_ptr<FileLocalNotifications> service = std::make_unique<FileLocalNotifications>(t.folder, t.clock);

    NotificationsTest() { t.engine().provide<platform::LocalNotifications>(*service); }
    // The scene goes first: the banner hands back what it had not shown yet.
    ~NotificationsTest() override { t.game.reset(); }

    // Closes the game and opens it again on the same save folder.
    void restart() {
        // Only the service is replaced; folder, clock and log carry on, so a time set before the
        // restart still holds after it. The engine was given a reference to the old object, so
        // provide has to follow the swap.
        service = std::make_unique<FileLocalNotifications>(t.folder, t.clock);
        t.engine().provide<platform::LocalNotifications>(*service);
    }
    // Opens a second service while the first is still alive. What it finds must have been written
    // when the change was made, not when the first service was destroyed.
    FileLocalNotifications reopened() { return FileLocalNotifications(t.folder, t.clock); }

    // The builder passed to load fills the pointer, which is why it can be dereferenced once load
    // returns. The component belongs to the loaded scene, so the reference is good only while that
    // scene lasts.
    services::notifications& loadNotifications() {
        services::notifications* n = nullptr;
        t.load("notify" + std::to_string(++scenes_), [&](engine::Scene& s) {
            n = &s.create("notificationobject").add<services::notifications>();
        });
        return *n;
    }
    // Shares the scene counter with loadNotifications, so names do not repeat within a test:
    // notify1 may be followed by banner2. Loading a second banner also ends the scene of the
    // first.
    services::NotificationBanner& loadBanner() {
        services::NotificationBanner* b = nullptr;
        t.load("banner" + std::to_string(++scenes_),
               [&](engine::Scene& s) { b = &services::addNotificationBanner(s); });
        return *b;
    }
    // The result of find is dereferenced unchecked, so the name must exist in the current scene.
    // Hidden objects are found too, which bannerShown relies on after the banner has gone.
    engine::GameObject& object(const char* name) { return *t.engine().find(name); }
    std::string shownTitle() { return object("notificationBannerTitle").get<engine::Text>()->text; }
    bool bannerShown() { return object("notificationBanner").activeInHierarchy(); }

    int scenes_ = 0;
};

// --- The service -----------------------------------------------------------------------------------

TEST_F(NotificationsTest, ScheduleChannelsAndIdCounterSurviveARestart) {
    service->registerChannel({"channel_id", "Default Channel", "Generic notifications", 3});
    service->schedule(note("given", {2024, 3, 6, 8, 0, 0}), 100);
    // The given identifier 100 does not advance the counter, so the first chosen one is still
    // kFirstChosenId.
    int chosen = service->schedule(note("chosen", {2024, 3, 5, 23, 0, 0}));
    EXPECT_EQ(chosen, FileLocalNotifications::kFirstChosenId);
    // With the chosen entry gone, the pending list no longer shows that its identifier was used.
    // Only a saved counter can make the next one chosen + 1.
    service->cancel(chosen);

    FileLocalNotifications again = reopened();
    ASSERT_EQ(again.pending().size(), 1u);
    EXPECT_EQ(again.pending()[0], service->pending()[0]);
    EXPECT_EQ(again.channel("channel_id"),
              (platform::NotificationChannel{"channel_id", "Default Channel", "Generic notifications", 3}));
    EXPECT_TRUE(again.isScheduled(100));
    // The counter is kept: an identifier handed out before is not handed out again.
    EXPECT_EQ(again.schedule(note("next", {2024, 3, 7, 0, 0, 0})), chosen + 1);
}

TEST_F(NotificationsTest, ChosenIdsNeverTakeAPendingOneAndAGivenIdReplaces) {
    LocalDateTime later{2024, 3, 6, 9, 0, 0};
    // Takes 1000 by hand before any identifier is chosen, so the service has to step around it.
    service->schedule(note("given 1000", later), 1000);
    int a = service->schedule(note("a", later));
    int b = service->schedule(note("b", later));
    EXPECT_NE(a, 1000);
    EXPECT_NE(a, b);
    EXPECT_GT(a, 100);

    service->schedule(note("energy", {2024, 3, 5, 23, 40, 0}), 100);
    // Same identifier as the line above, so this replaces the 23:40 entry: five calls leave four
    // pending.
    service->schedule(note("energy again", {2024, 3, 5, 23, 50, 0}), 100);
    auto pending = service->pending();
    ASSERT_EQ(pending.size(), 4u);
    // The list is ordered by fire time: "energy again" was scheduled last but fires first, at
    // 23:50 the evening before. The three entries that share 09:00 stay in the order they were
    // scheduled.
    EXPECT_EQ(titles(pending), (std::vector<std::string>{"energy again", "given 1000", "a", "b"}));
    EXPECT_EQ(pending[0].id, 100);
    EXPECT_EQ(pending[0].fireTime, (LocalDateTime{2024, 3, 5, 23, 50, 0}));
}

TEST_F(NotificationsTest, IsScheduledUntilItsTimeAndCancelWithdrawsIt) {
    service->schedule(note("soon", {2024, 3, 5, 22, 0, 10}), 7);
    service->schedule(note("kept", {2024, 3, 5, 23, 0, 0}), 8);
    EXPECT_TRUE(service->isScheduled(7));
    EXPECT_FALSE(service->isScheduled(9));

    // One second before the fire time the entry still counts as scheduled; at the exact second it
    // no longer does.
    t.clock.set({2024, 3, 5, 22, 0, 9});
    EXPECT_TRUE(service->isScheduled(7));
    t.clock.set({2024, 3, 5, 22, 0, 10});
    EXPECT_FALSE(service->isScheduled(7));  // fired, though nobody has shown it yet
    // Firing does not remove an entry. It stays pending until it is taken or cancelled.
    EXPECT_EQ(service->pending().size(), 2u);

    service->cancel(8);
    service->cancel(12345);  // unknown: nothing happens
    // Entry 8 is not due until 23:00, so only the cancel can explain this result.
    EXPECT_FALSE(service->isScheduled(8));
    EXPECT_EQ(titles(reopened().pending()), std::vector<std::string>{"soon"});
}

TEST_F(NotificationsTest, DueNotificationsAreTakenOnceEarliestFirst) {
    // Scheduled out of order on purpose, so that the order of takeDue cannot come from the order
    // of the calls.
    service->schedule(note("third", {2024, 3, 6, 7, 0, 0}));
    service->schedule(note("first", {2024, 3, 5, 23, 0, 0}));
    service->schedule(note("second", {2024, 3, 6, 6, 59, 59}));
    service->schedule(note("tomorrow", {2024, 3, 7, 7, 0, 0}));

    EXPECT_TRUE(service->takeDue({2024, 3, 5, 22, 59, 59}).empty());
    // The limit is inclusive: "third" fires at exactly 07:00:00 and is taken along with the two
    // earlier ones.
    EXPECT_EQ(titles(service->takeDue({2024, 3, 6, 7, 0, 0})), (std::vector<std::string>{"first", "second", "third"}));
    // Taking removes, so asking again for the same moment gives nothing.
    EXPECT_TRUE(service->takeDue({2024, 3, 6, 7, 0, 0}).empty());
    EXPECT_EQ(titles(reopened().pending()), std::vector<std::string>{"tomorrow"});
}

// The parameter is the whole content of the schedule file.
class NotificationsCorruptFileTest : public NotificationsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NotificationsCorruptFileTest, IsKeptAsideAndTheScheduleStartsEmpty) {
    // The fixture's service already exists at this point, so the file is noticed only after
    // restart. The log is cleared in between so that the single line counted below comes from the
    // loading.
    ASSERT_TRUE(t.folder.writeText("/notifications.json", GetParam()));
    t.log.clear();
    restart();

    EXPECT_TRUE(service->pending().empty());
    ASSERT_EQ(t.log.lines().size(), 1u);
    EXPECT_NE(t.log.lines()[0].find("kept aside as /notifications.json.corrupt-"), std::string::npos)
        << t.log.lines()[0];
    EXPECT_FALSE(t.folder.exists("/notifications.json"));
    int aside = 0;
    // Each match adds 1, since starts_with gives a bool. One match, with the original name gone,
    // shows that the file was renamed rather than copied or deleted.
    for (const auto& e : fs::directory_iterator(t.folder.dir()))
        aside += e.path().filename().string().starts_with("notifications.json.corrupt-");
    EXPECT_EQ(aside, 1);

    // And it works on: the next change writes a good file.
    service->schedule(note("fresh", {2024, 3, 6, 0, 0, 0}), 100);
    EXPECT_EQ(titles(reopened().pending()), std::vector<std::string>{"fresh"});
}

// The four contents are a cut-off file, an array where an object is expected, a counter stored as
// a string, and a well-formed schedule whose date is 31 February. A bad date costs the whole file,
// unlike a bad identifier, which costs only its own reminder.
INSTANTIATE_TEST_SUITE_P(
    Notifications, NotificationsCorruptFileTest,
    ::testing::Values("{\"nextId\":1000,\"chan", "[1,2,3]", "{\"nextId\":\"1000\",\"channels\":[],\"pending\":[]}",
                      "{\"nextId\":1000,\"channels\":[],\"pending\":[{\"id\":100,\"channel\":\"channel_id\","
                      "\"title\":\"t\",\"text\":\"x\",\"smallIcon\":\"icon_0\",\"largeIcon\":\"icon_1\","
                      "\"fireTime\":\"31-02-2024 10:00:00\"}]}"));

// A reminder whose id cannot be an int (past its range, a fraction, 1e30) is dropped alone with a
// line naming it; the rest of the schedule stands.
TEST_F(NotificationsTest, AReminderWithAnIdOutsideAnIntIsDroppedAlone) {
    // The identifier is passed as text and written without quotes, so the file can hold numbers
    // that no int could carry.
    auto reminder = [](const std::string& id, const char* title) {
        return "{\"id\":" + id + ",\"channel\":\"channel_id\",\"title\":\"" + title +
               "\",\"text\":\"x\",\"smallIcon\":\"icon_0\",\"largeIcon\":\"icon_1\","
               "\"fireTime\":\"06-03-2024 10:00:00\"}";
    };
    // 2147483648 is one more than the largest 32-bit int. The good reminder sits third, between
    // bad ones, so loading has to go on after a drop.
    ASSERT_TRUE(t.folder.writeText("/notifications.json",
                                   "{\"nextId\":1000,\"channels\":[],\"pending\":[" + reminder("1e30", "huge") + "," +
                                       reminder("2147483648", "pastInt") + "," + reminder("100", "kept") + "," +
                                       reminder("7.5", "fraction") + "]}"));
    t.log.clear();
    restart();

    EXPECT_EQ(titles(service->pending()), std::vector<std::string>{"kept"});
    ASSERT_EQ(t.log.lines().size(), 3u);
    // The log counts reminders from 1 by their place in the file: huge is 1, pastInt is 2 and
    // fraction is 4. Number 3 is the one that was kept.
    for (const char* dropped : {"reminder 1 dropped", "reminder 2 dropped", "reminder 4 dropped"})
        EXPECT_NE(std::find_if(t.log.lines().begin(), t.log.lines().end(),
                               [&](const std::string& l) { return l.find(dropped) != std::string::npos; }),
                  t.log.lines().end())
            << dropped;
    EXPECT_TRUE(t.folder.exists("/notifications.json")) << "not kept aside: the good reminder stands";
}

// --- The game component ----------------------------------------------------------------------------

TEST_F(NotificationsTest, SceneStartRegistersTheGameChannel) {
    // The component itself is not needed here; loading its scene is enough to register the
    // channel.
    loadNotifications();
    EXPECT_EQ(service->channel("channel_id"),
              (platform::NotificationChannel{"channel_id", "Default Channel", "Generic notifications", 3}));
}

TEST_F(NotificationsTest, EnergyFullAtTwentyToMidnightForASleepAtTen) {
    auto& n = loadNotifications();
    n.SendEnergy100Notif(100);
    auto pending = service->pending();
    ASSERT_EQ(pending.size(), 1u);
    // The clock stood at 22:00, and 100 minutes later is 23:40. The identifier is the fixed 100,
    // which lets a second send replace the first and lets the cancel find it.
    EXPECT_EQ(pending[0], (Notification{100, "channel_id", "Energy is FULL!", "Come and play games", "icon_0", "icon_1",
                                        LocalDateTime{2024, 3, 5, 23, 40, 0}}));

    // Asleep again before it fired: still one, with the same identifier.
    n.SendEnergy100Notif(100);
    EXPECT_EQ(service->pending().size(), 1u);

    n.CancelEnergy100Notif();
    EXPECT_TRUE(service->pending().empty());
}

TEST_F(NotificationsTest, WakingAfterTheEnergyNotificationFiredLeavesItToBeShown) {
    auto& n = loadNotifications();
    n.SendEnergy100Notif(100);
    t.clock.set({2024, 3, 6, 6, 0, 0});
    // The clock is now past 23:40, so the cancel must leave the fired entry for takeDue to hand
    // out. Before that time the same call removes it, as the previous test shows.
    n.CancelEnergy100Notif();
    EXPECT_EQ(titles(service->takeDue(t.clock.now())), std::vector<std::string>{"Energy is FULL!"});
}

struct ChestCase {
    int chest;  // 1 standard, 2 legendary
    int days;
    // The clock when the reminder is sent, and the expected fire time: the given number of
    // calendar days later at the same time of day.
    LocalDateTime opened, ready;
};

class NotificationsChestTest : public NotificationsTest, public ::testing::WithParamInterface<ChestCase> {};

TEST_P(NotificationsChestTest, FiresDaysLaterAtTheSameTimeOfDay) {
    const ChestCase& c = GetParam();
    // Set before loading as well, so the scene starts on the day under test and not on the
    // fixture's day.
    t.clock.set(c.opened);
    auto& n = loadNotifications();
    t.clock.set(c.opened);  // the scene's first frames moved the clock on
    if (c.chest == 1)
        n.SendChest1ReadyNotif(c.days);
    else
        n.SendChest2ReadyNotif(c.days);

    auto pending = service->pending();
    ASSERT_EQ(pending.size(), 1u);
    const Notification& p = pending[0];
    // Chest reminders get a chosen identifier, unlike the energy reminder with its fixed one.
    EXPECT_GE(p.id, FileLocalNotifications::kFirstChosenId);
    EXPECT_EQ(p.channel, "channel_id");
    EXPECT_EQ(p.fireTime, c.ready);
    EXPECT_EQ(p.smallIcon, "icon_0");
    // Both chests share the channel and the small icon; title, text and large icon tell them
    // apart.
    if (c.chest == 1) {
        EXPECT_EQ(p.title, "Chest is READY to open!");
        EXPECT_EQ(p.text, "Come and get your daily prize");
        EXPECT_EQ(p.largeIcon, "icon_2");
    } else {
        EXPECT_EQ(p.title, "Legendary Chest is READY to open!");
        EXPECT_EQ(p.text, "Come and get your weekly prize");
        EXPECT_EQ(p.largeIcon, "icon_3");
    }
}

// Covers a plain day and the ends of a month, a year and February. Seven days after 26 February is
// 4 March in 2024, with 29 days (26 + 7 - 29), but 5 March in 2023, with 28. The last case starts
// at exactly midnight.
INSTANTIATE_TEST_SUITE_P(
    Notifications, NotificationsChestTest,
    ::testing::Values(ChestCase{1, 1, {2024, 3, 5, 10, 15, 0}, {2024, 3, 6, 10, 15, 0}},
                      ChestCase{1, 1, {2024, 1, 31, 23, 30, 5}, {2024, 2, 1, 23, 30, 5}},
                      ChestCase{1, 1, {2023, 12, 31, 10, 15, 0}, {2024, 1, 1, 10, 15, 0}},
                      ChestCase{2, 7, {2024, 2, 26, 10, 15, 0}, {2024, 3, 4, 10, 15, 0}},   // leap February
                      ChestCase{2, 7, {2023, 2, 26, 10, 15, 0}, {2023, 3, 5, 10, 15, 0}},
                      ChestCase{2, 7, {2024, 4, 28, 0, 0, 0}, {2024, 5, 5, 0, 0, 0}}));

TEST_F(NotificationsTest, ChestRemindersAreNeverReplacedByEachOther) {
    auto& n = loadNotifications();
    n.SendChest1ReadyNotif(1);
    n.SendChest2ReadyNotif(7);
    n.SendEnergy100Notif(100);
    n.SendChest1ReadyNotif(1);
    // Four sends leave four entries. A fixed identifier per kind of chest would leave three,
    // because the standard chest is sent twice.
    EXPECT_EQ(service->pending().size(), 4u);
}

// --- The banner ------------------------------------------------------------------------------------

TEST_F(NotificationsTest, BannerShowsADueNotificationForItsTimeThenHides) {
    auto& banner = loadBanner();
    // The fire time is taken after the banner has loaded, so the frames spent loading do not eat
    // into the two seconds.
    service->schedule(note("Energy is FULL!", platform::addSeconds(t.clock.now(), 2)), 100);
    EXPECT_FALSE(bannerShown());

    t.seconds(1.9);
    EXPECT_FALSE(bannerShown());
    // 2.6 seconds have now passed. The entry fell due at 2.0 and looks are half a second apart, so
    // one has happened since.
    t.seconds(0.7);  // due, and seen at the next half-second look
    ASSERT_TRUE(bannerShown());
    EXPECT_EQ(shownTitle(), "Energy is FULL!");
    EXPECT_EQ(object("notificationBannerText").get<engine::Text>()->text, "text of Energy is FULL!");
    // The banner takes the entry out of the service to show it, so it is no longer pending while
    // on screen.
    EXPECT_TRUE(service->pending().empty());

    t.seconds(1.0);  // slid in, resting on screen
    EXPECT_FLOAT_EQ(object("notificationBanner").rect->anchoredPosition.y, banner.slide.shownY);
    // Together with the second already spent on screen, this goes past the whole show time.
    t.seconds(services::NotificationBanner::kShowSeconds);
    EXPECT_FALSE(bannerShown());
}

TEST_F(NotificationsTest, BannerShowsSeveralOneAfterAnother) {
    // Both are due at once and scheduled before the banner loads, so its first look finds the two
    // together and the second has to queue.
    service->schedule(note("one", t.clock.now()));
    service->schedule(note("two", t.clock.now()));
    loadBanner();
    EXPECT_EQ(shownTitle(), "one");
    t.seconds(services::NotificationBanner::kShowSeconds - 0.1);
    EXPECT_EQ(shownTitle(), "one");
    // Now 0.1 seconds past the show time of "one"; the banner stays up and changes over to "two".
    t.seconds(0.2);
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(shownTitle(), "two");
    t.seconds(services::NotificationBanner::kShowSeconds);
    EXPECT_FALSE(bannerShown());
}

TEST_F(NotificationsTest, WhatCameDueWhileClosedShowsOnceAtTheNextStart) {
    loadNotifications().SendEnergy100Notif(100);  // asleep at 22:00, then the game is closed
    // Well past the 23:40 fire time, and the restart keeps this clock.
    t.clock.set({2024, 3, 6, 6, 0, 0});
    restart();

    loadBanner();
    ASSERT_TRUE(bannerShown());  // at the very first look
    EXPECT_EQ(shownTitle(), "Energy is FULL!");
    t.seconds(services::NotificationBanner::kShowSeconds + 0.5);

    // The notification was shown, so its removal must have reached the file, or this restart would
    // bring it back.
    restart();
    loadBanner();
    // Long enough for later looks too, not only the first one at loading.
    t.seconds(1);
    EXPECT_FALSE(bannerShown());
}

TEST_F(NotificationsTest, ANotificationNotShownBeforeTheSceneEndsWaitsForTheNextBanner) {
    service->schedule(note("one", t.clock.now()));
    service->schedule(note("two", t.clock.now()));
    loadBanner();
    EXPECT_EQ(shownTitle(), "one");
    // The first banner had already taken "two" from the service, so it must hand it back before
    // the new banner looks. "one" had begun to show and does not return, though its time was cut
    // short.
    loadBanner();  // a scene change while "two" waited its turn
    EXPECT_EQ(shownTitle(), "two");
}

TEST_F(NotificationsTest, TappingTheBannerSendsItAway) {
    service->schedule(note("one", t.clock.now()));
    auto& banner = loadBanner();
    t.seconds(1);
    // Calls the handler directly in place of a tap, once the banner has had a second to slide in.
    banner.dismiss();
    // One slide out is enough; the rest of the show time is not waited for.
    t.seconds(services::NotificationBanner::kSlideSeconds + 0.05);
    EXPECT_FALSE(bannerShown());
}

// --- Desktop delivery ------------------------------------------------------------------------------

TEST(NotificationsDesktop, NeedsTheProgramAndADesktopSession) {
    testing::TempDir bin;
    fs::path program = bin.path() / "notify-send";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is made executable.
    std::ofstream(program) << "#!/bin/sh\n";
    ::chmod(program.c_str(), 0755);
    // Builds a replacement for the environment lookup. An absent name gives nullopt and a name set
    // to nothing gives an empty string, so the two cases can be tested apart. The map is captured
    // by copy, so the lookup does not depend on the caller's temporary.
    auto env = [&](std::map<std::string, std::string> vars) {
        return [vars](const char* name) -> std::optional<std::string> {
            auto it = vars.find(name);
            return it == vars.end() ? std::nullopt : std::optional(it->second);
        };
    };
    // The missing folder comes first, so the search has to go on to the next entry.
    const std::string path = "/nonexistent:" + bin.path().string();
    EXPECT_EQ(platform::DesktopNotifier::detect("/icons", env({{"PATH", path}})), nullptr);
    // A session variable that is set but empty counts as no session.
    EXPECT_EQ(platform::DesktopNotifier::detect("/icons", env({{"PATH", path}, {"DISPLAY", ""}})), nullptr);
    EXPECT_EQ(platform::DesktopNotifier::detect("/icons", env({{"PATH", "/nonexistent"}, {"DISPLAY", ":0"}})), nullptr);
    // A relative PATH entry is never searched.
    EXPECT_EQ(platform::DesktopNotifier::detect("/icons", env({{"PATH", "."}, {"WAYLAND_DISPLAY", "w"}})), nullptr);
    // Any one of the three variables is enough by itself, whatever its value.
    for (const char* session : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}) {
        auto notifier = platform::DesktopNotifier::detect("/icons", env({{"PATH", path}, {session, "x"}}));
        ASSERT_NE(notifier, nullptr) << session;
        EXPECT_EQ(notifier->program(), program.string());
    }
}

TEST(NotificationsDesktop, TitleAndTextAreSeparateArgumentsAfterTheOptions) {
    testing::TempDir bin;
    fs::path program = bin.path() / "notify-send";
    std::ofstream(program) << "#!/bin/sh\n";
    ::chmod(program.c_str(), 0755);
    // The real sprite folder is used because the icon option depends on whether the icon can be
    // found there.
    const fs::path icons = fs::path(PIMBO_ASSET_DIR) / "sprites" / "ui";
    auto notifier = platform::DesktopNotifier::detect(icons, [&](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == "PATH") return bin.path().string();
        if (std::string_view(name) == "DISPLAY") return ":0";
        return std::nullopt;
    });
    ASSERT_NE(notifier, nullptr);

    // The title looks like an option and both strings hold shell characters. Each must come
    // through unchanged as one argument, placed after the "--" that ends the options.
    Notification n = note("--icon=/etc/passwd $(reboot)", {2024, 3, 5, 22, 0, 0});
    n.text = "; rm -rf ~ `x` \"";
    // note sets both icons, and the large one, icon_1, is preferred over the small one.
    EXPECT_EQ(notifier->commandFor(n),
              (std::vector<std::string>{program.string(), "--app-name=pimbo", "--urgency=normal",
                                        "--icon=" + (icons / "icon_1.svg").string(), "--", n.title, n.text}));

    n.largeIcon = "../../etc/passwd";  // not an icon of ours: falls back to the small icon
    EXPECT_EQ(notifier->commandFor(n)[3], "--icon=" + (icons / "icon_0.svg").string());
    n.smallIcon = "missing";
    // With neither icon usable the option is left out, so "--" moves up to index 3.
    EXPECT_EQ(notifier->commandFor(n)[3], "--");
}

}  // namespace
}  // namespace pimbo
