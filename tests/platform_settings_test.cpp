#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include <stdlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/save_folder.h"
#include "platform/settings.h"
#include "support/table_cases.h"

namespace pimbo::platform {
namespace {

namespace fs = std::filesystem;

using testing::TempDir;

// Shared by the tests whose file gives nothing usable: missing, corrupt or with values of the
// wrong kind.
void expectDefaults(const Settings& s) {
    EXPECT_EQ(s.adUnitId(), "ca-app-pub-3940256099942544/5224354917");
    EXPECT_EQ(s.probeUrl(), "");  // off until the player sets an address
    EXPECT_EQ(s.musicVolume(), 1.0f);
    EXPECT_EQ(s.effectsVolume(), 1.0f);
}

TEST(Settings, AMissingFileIsWrittenWithTheDefaults) {
    TempDir tmp;
    fs::path dir = tmp.path() / "config" / "pimbo";
    CaptureLogSink captured;
    ScopedLogSink scope(captured);
    // Making this temporary object is what writes the file, so the read below depends on it.
    expectDefaults(Settings(dir));
    auto text = SaveFolder(dir).readText("/settings.json");
    ASSERT_TRUE(text);
    auto doc = nlohmann::json::parse(*text);
    EXPECT_EQ(doc["adUnitId"], "ca-app-pub-3940256099942544/5224354917");
    EXPECT_EQ(doc["musicVolume"], 1.0);
    expectDefaults(Settings(dir));  // and read back
    EXPECT_TRUE(captured.lines().empty());
}

TEST(Settings, AnEditedFileIsReadAndLeftAsItIs) {
    TempDir tmp;
    const std::string edited =
        R"({"musicVolume":0.25,"effectsVolume":3,"probeUrl":"https://example.org/ping","extra":"x","n":7})";
    ASSERT_TRUE(SaveFolder(tmp.path()).writeText("/settings.json", edited));
    Settings s(tmp.path());
    EXPECT_EQ(s.musicVolume(), 0.25f);
    EXPECT_EQ(s.effectsVolume(), 1.0f);  // clamped
    // The clamp is in the named getter: it gives 1 for the 3 in the file, while getNumber gives
    // the 3 itself.
    EXPECT_EQ(s.getNumber("effectsVolume"), 3.0);
    EXPECT_EQ(s.probeUrl(), "https://example.org/ping");
    EXPECT_EQ(s.adUnitId(), "ca-app-pub-3940256099942544/5224354917");  // missing key: the default
    EXPECT_EQ(s.getString("extra"), "x");
    EXPECT_EQ(s.getNumber("n"), 7.0);
    EXPECT_EQ(s.getString("n", "fallback"), "fallback");  // a number is not a text
    EXPECT_EQ(s.getNumber("absent", -1), -1);
    // Loading neither adds the missing adUnitId nor writes the clamped volume back; the text must
    // match byte for byte.
    EXPECT_EQ(SaveFolder(tmp.path()).readText("/settings.json"), edited);
}

TEST(Settings, AValueOfTheWrongKindKeepsTheDefault) {
    TempDir tmp;
    ASSERT_TRUE(SaveFolder(tmp.path()).writeText("/settings.json", R"({"musicVolume":"loud","adUnitId":5})"));
    CaptureLogSink captured;
    ScopedLogSink scope(captured);
    expectDefaults(Settings(tmp.path()));
    // One line for each bad value, here musicVolume and adUnitId.
    EXPECT_EQ(captured.lines().size(), 2u);
}

TEST(Settings, ACorruptFileIsKeptAsideAndReplacedByTheDefaults) {
    TempDir tmp;
    const std::string bad = "{\"musicVolume\":0.5,";
    ASSERT_TRUE(SaveFolder(tmp.path()).writeText("/settings.json", bad));
    CaptureLogSink captured;
    ScopedLogSink scope(captured);
    expectDefaults(Settings(tmp.path()));
    // Must stop the test on failure, because the loop below reads the first line.
    ASSERT_EQ(captured.lines().size(), 1u);

    int asideCount = 0;
    for (const auto& entry : fs::directory_iterator(tmp.path())) {
        std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (name.rfind("settings.json.corrupt-", 0) != 0) continue;
        ++asideCount;
        EXPECT_EQ(SaveFolder(tmp.path()).readText("/" + name), bad);
        // The log line has to name the file kept aside, or nobody could tell where the old
        // settings went.
        EXPECT_NE(captured.lines()[0].find(name), std::string::npos) << captured.lines()[0];
    }
    EXPECT_EQ(asideCount, 1);
    EXPECT_EQ(SaveFolder(tmp.path()).readText("/settings.json"), Settings::defaultText());
}

TEST(Settings, ThePlayersChoicesAreWrittenAtOnceAndReadBackKeepingOtherKeys) {
    TempDir tmp;
    ASSERT_TRUE(SaveFolder(tmp.path()).writeText("/settings.json", R"({"probeUrl":"https://example.org/p","extra":"x"})"));
    {
        Settings s(tmp.path());
        EXPECT_FALSE(s.muteAll());
        EXPECT_TRUE(s.notificationsOn());
        EXPECT_FALSE(s.shapeMarks());
        EXPECT_TRUE(s.firstRunHintDue());
        EXPECT_FALSE(s.relaxedTimers());
        EXPECT_FALSE(s.calmMotion());
        EXPECT_TRUE(s.setMusicVolume(0.3f));
        EXPECT_TRUE(s.setEffectsVolume(1.7f));  // clamped
        EXPECT_TRUE(s.setMuteAll(true));
        EXPECT_TRUE(s.setNotificationsOn(false));
        EXPECT_TRUE(s.setShapeMarks(true));
        EXPECT_TRUE(s.setFirstRunHintDue(false));
        EXPECT_TRUE(s.setRelaxedTimers(true));
        EXPECT_TRUE(s.setCalmMotion(true));
        EXPECT_EQ(s.musicGain(), 0.0f);  // muted
        // The file holds each choice as soon as it is made, as plain JSON values.
        auto doc = nlohmann::json::parse(*SaveFolder(tmp.path()).readText("/settings.json"));
        EXPECT_EQ(doc["musicVolume"].get<double>(), 0.3) << "written as the player reads it";
        EXPECT_EQ(doc["effectsVolume"], 1.0);
        EXPECT_EQ(doc["muteAll"], true);
        EXPECT_EQ(doc["notifications"], false);
        EXPECT_EQ(doc["relaxedTimers"], true);
        EXPECT_EQ(doc["calmMotion"], true);
        EXPECT_EQ(doc["extra"], "x");
    }
    Settings again(tmp.path());
    EXPECT_NEAR(again.musicVolume(), 0.3f, 1e-6);
    EXPECT_EQ(again.effectsVolume(), 1.0f);
    EXPECT_TRUE(again.muteAll());
    EXPECT_FALSE(again.notificationsOn());
    EXPECT_TRUE(again.shapeMarks());
    EXPECT_FALSE(again.firstRunHintDue());
    EXPECT_TRUE(again.relaxedTimers());
    EXPECT_TRUE(again.calmMotion());
    EXPECT_EQ(again.probeUrl(), "https://example.org/p");
    EXPECT_EQ(again.getString("extra"), "x");
    ASSERT_TRUE(again.setMuteAll(false));
    EXPECT_NEAR(again.musicGain(), 0.3f, 1e-6);
}

TEST(Settings, AFlagOfTheWrongKindKeepsItsDefault) {
    TempDir tmp;
    ASSERT_TRUE(SaveFolder(tmp.path()).writeText(
        "/settings.json",
        R"({"muteAll":"yes","shapeMarks":1,"musicVolume":true,"relaxedTimers":"on","calmMotion":null})"));
    CaptureLogSink captured;
    ScopedLogSink scope(captured);
    Settings s(tmp.path());
    EXPECT_FALSE(s.muteAll());
    EXPECT_FALSE(s.shapeMarks());
    EXPECT_EQ(s.musicVolume(), 1.0f);
    EXPECT_FALSE(s.relaxedTimers());
    EXPECT_FALSE(s.calmMotion());
    EXPECT_EQ(captured.lines().size(), 5u);
}

TEST(Settings, AFileThatCannotBeWrittenKeepsTheChoiceForTheRun) {
    TempDir tmp;
    // Made while the folder is still writable, so that only the setter's write can fail and log.
    Settings s(tmp.path());
    fs::permissions(tmp.path(), fs::perms::owner_read | fs::perms::owner_exec);
    CaptureLogSink captured;
    ScopedLogSink scope(captured);
    bool written = s.setMusicVolume(0.5f);
    // Restored before the skip and the checks, so that no way out of the test leaves a folder
    // whose contents cannot be removed.
    fs::permissions(tmp.path(), fs::perms::owner_all);
    if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    EXPECT_FALSE(written);
    EXPECT_EQ(s.musicVolume(), 0.5f);
    EXPECT_EQ(captured.lines().size(), 1u);
}


struct SettingsPlace {
    const char* what;
    std::vector<std::string> args;  // "{save}", "{dir}" stand for the folders of the run
    bool inSaveDir;                 // settings.json beside the saves; else in the config folder
};

class SettingsPlaces : public ::testing::TestWithParam<SettingsPlace> {};

// One rule for every build: with --save-dir the settings are beside the saves, in the window as
// headless; a player's run without it keeps them in the config folder. A window run is stopped as
// a session's end stops it, once the file it writes at start is there.
TEST_P(SettingsPlaces, FollowTheSaveFolderWhenOneIsGiven) {
    const SettingsPlace& c = GetParam();
    TempDir tmp;
    const fs::path save = tmp.path() / "save", config = tmp.path() / "config", data = tmp.path() / "data";
    std::ofstream(tmp.path() / "script.pimbo") << "frames 2\n";
    std::vector<std::string> args = {PIMBO_BINARY};
    bool saveDirGiven = false, headless = false;
    for (std::string a : c.args) {
        saveDirGiven = saveDirGiven || a == "{save}";
        headless = headless || a == "--headless";
        for (auto [mark, by] : {std::pair{"{save}", save.string()}, std::pair{"{dir}", tmp.path().string()}})
            if (auto at = a.find(mark); at != std::string::npos) a.replace(at, std::string(mark).size(), by);
        args.push_back(a);
    }
    const fs::path saves = saveDirGiven ? save : data / "pimbo";
    const fs::path expected = (c.inSaveDir ? saves : config / "pimbo") / "settings.json";
    const fs::path unexpected = (c.inSaveDir ? config / "pimbo" : saves) / "settings.json";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    for (int i = 0; i < 200 && !fs::exists(expected); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!headless) ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(fs::exists(expected)) << expected;
    EXPECT_FALSE(fs::exists(unexpected)) << unexpected;
}

const SettingsPlace kSettingsPlaces[] = {
    {"windowWithSaveDir", {"--save-dir", "{save}"}, true},
    {"headlessWithSaveDir", {"--headless", "--save-dir", "{save}", "--script", "{dir}/script.pimbo"}, true},
    {"windowOfAPlayer", {}, false},
};
INSTANTIATE_TEST_SUITE_P(Settings, SettingsPlaces, ::testing::ValuesIn(kSettingsPlaces),
                         testing::caseName<SettingsPlace>);

}  // namespace
}  // namespace pimbo::platform
