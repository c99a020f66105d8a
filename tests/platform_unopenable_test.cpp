// A preferences, settings or notification-schedule file that is there but cannot be opened is
// kept aside with one log line, like a save record, before the defaults take its place: the
// player's counts, volumes and schedule are never written over.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/local_notifications.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/save_folder.h"
#include "platform/settings.h"
#include "support/table_cases.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace pimbo::platform {
namespace {

namespace fs = std::filesystem;
using testing::PrintTo;

// The file kept aside for `name` ("/settings.json" → "settings.json.unopenable-<when>"), if any.
fs::path asideOf(const fs::path& dir, const char* name) {
    const std::string prefix = std::string(name + 1) + ".unopenable-";
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) return entry.path();
    return {};
}

struct UnopenableCase {
    const char* what;
    const char* file;
    const char* text;
    std::function<void(SaveFolder&)> open;  // the reader that meets the file
};

class UnopenableFiles : public ::testing::TestWithParam<UnopenableCase> {};

TEST_P(UnopenableFiles, AreKeptAsideNotWrittenOver) {
    const UnopenableCase& c = GetParam();
    testing::TempDir tmp;
    fs::permissions(tmp.path(), fs::perms::all);  // the unprivileged reader may rename in it
    const fs::path file = tmp.path() / (c.file + 1);
    std::ofstream(file) << c.text;
    fs::permissions(file, fs::perms::none);

    EXPECT_TRUE(testing::passesWithoutPrivileges([&] {
        FakeClock clock(LocalDateTime{2026, 12, 23, 9, 30, 0});
        SaveFolder folder(tmp.path(), clock);
        CaptureLogSink log;
        ScopedLogSink scope(log);
        c.open(folder);
        return !asideOf(tmp.path(), c.file).empty() && log.lines().size() == 1 &&
               log.lines()[0].find("kept aside") != std::string::npos;
    }));
    const fs::path aside = asideOf(tmp.path(), c.file);
    ASSERT_FALSE(aside.empty());
    fs::permissions(aside, fs::perms::owner_read);
    std::ifstream kept(aside);
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, c.text);
}

const UnopenableCase kUnopenable[] = {
    {"preferences", "/preferences.json", R"({"gamesplayed":17,"neededplay":25})",
     [](SaveFolder& f) { FilePreferenceStore store(f); }},
    {"settings", "/settings.json", R"({"musicVolume":0.3})", [](SaveFolder& f) { Settings settings(f.dir()); }},
    {"schedule", "/notifications.json", R"({"channels":[],"pending":[],"nextId":7})",
     [](SaveFolder& f) { FileLocalNotifications schedule(f, systemClock()); }},
};

INSTANTIATE_TEST_SUITE_P(Platform, UnopenableFiles, ::testing::ValuesIn(kUnopenable),
                         testing::caseName<UnopenableCase>);


// A schedule that reads but holds numbers that cannot be the game's (every number -5) is mended
// where it can be and loses only the reminder that cannot stand, one line for each, and is written
// back mended: the next start reads it without a word.
TEST(Schedule, BadNumbersAreMendedOrDroppedWithALineEach) {
    testing::TempDir tmp;
    SaveFolder folder(tmp.path());
    auto reminder = [](int id, const char* title) {
        return "{\"id\":" + std::to_string(id) + ",\"channel\":\"c\",\"title\":\"" + title +
               "\",\"text\":\"x\",\"smallIcon\":\"icon_0\",\"largeIcon\":\"icon_1\",\"fireTime\":\"06-03-2024 10:00:00\"}";
    };
    ASSERT_TRUE(folder.writeText("/notifications.json",
                                 R"({"nextId":-5,"channels":[{"id":"c","name":"n","description":"d","importance":-5}],)"
                                 R"("pending":[)" + reminder(-5, "negative") + "," + reminder(101, "kept") + "]}"));
    CaptureLogSink log;
    ScopedLogSink scope(log);
    FakeClock clock(LocalDateTime{2024, 3, 5, 9, 0, 0});
    {
        FileLocalNotifications schedule(folder, clock);
        ASSERT_EQ(schedule.pending().size(), 1u);
        EXPECT_EQ(schedule.pending()[0].title, "kept");
        ASSERT_TRUE(schedule.channel("c"));
        EXPECT_EQ(schedule.channel("c")->importance, kImportanceDefault);
        EXPECT_EQ(schedule.schedule(Notification{0, "c", "t", "x", "icon_0", "icon_1", {2024, 3, 7, 0, 0, 0}}),
                  FileLocalNotifications::kFirstChosenId);
    }
    ASSERT_EQ(log.lines().size(), 3u);
    for (const char* said : {"nextId -5", "importance -5", "reminder 1 dropped"})
        EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(),
                                [&](const std::string& l) { return l.find(said) != std::string::npos; }))
            << said;
    log.clear();
    FileLocalNotifications again(folder, clock);
    EXPECT_EQ(again.pending().size(), 2u);
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
}

}  // namespace
}  // namespace pimbo::platform
