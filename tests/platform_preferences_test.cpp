/*
 * Checks the stores that keep ints under text keys, one in memory and one in a JSON file inside a
 * save folder. Both go through the same contract. The file store is then opened again to see what
 * reached the disk, and is given damaged files, which it must move aside before it starts empty.
 */
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/save_folder.h"

namespace pimbo::platform {
namespace {

namespace fs = std::filesystem;

using testing::TempDir;

// The contract every store keeps, whatever holds the keys.
void checkContract(PreferenceStore& store) {
    // The store must come in without these keys. The steps build on each other and leave
    // gamesplayed at 0 and mood at 1, which the restart test reads back.
    EXPECT_FALSE(store.hasKey("gamesplayed"));
    EXPECT_EQ(store.getInt("gamesplayed"), 0);
    EXPECT_EQ(store.getInt("gamesplayed", 7), 7);

    store.setInt("gamesplayed", 0);  // written as 0 is not the same as never written
    EXPECT_TRUE(store.hasKey("gamesplayed"));
    EXPECT_EQ(store.getInt("gamesplayed", 7), 0);

    store.setInt("mood", 2);
    store.setInt("mood", 1);
    EXPECT_EQ(store.getInt("mood"), 1);
    EXPECT_FALSE(store.hasKey("neededplay"));
}

TEST(PreferenceStore, MemoryStoreKeepsTheContract) {
    MemoryPreferenceStore store;
    checkContract(store);
}

TEST(PreferenceStore, FileStoreKeepsTheContractAndSurvivesARestart) {
    TempDir tmp;
    {
        SaveFolder folder(tmp.path());
        FilePreferenceStore store(folder);
        checkContract(store);
        store.setInt("low", INT_MIN);
        store.setInt("high", INT_MAX);
    }
    // The first store and folder are gone by now, so the values below can only come from the file.
    SaveFolder folder(tmp.path());
    ASSERT_TRUE(folder.exists("/preferences.json"));
    FilePreferenceStore store(folder);
    EXPECT_EQ(store.getInt("mood"), 1);
    EXPECT_TRUE(store.hasKey("gamesplayed"));
    EXPECT_EQ(store.getInt("gamesplayed", 7), 0);
    EXPECT_FALSE(store.hasKey("neededplay"));
    EXPECT_EQ(store.getInt("low"), INT_MIN);
    EXPECT_EQ(store.getInt("high"), INT_MAX);
}

TEST(PreferenceStore, EveryChangeIsOnDiskAtOnce) {
    TempDir tmp;
    SaveFolder folder(tmp.path());
    FilePreferenceStore writer(folder, "/prefs.json");
    writer.setInt("neededplay", 5);
    // writer is still alive, so the value cannot have been saved by its destructor.
    FilePreferenceStore reader(folder, "/prefs.json");  // another store reads what is on disk now
    EXPECT_EQ(reader.getInt("neededplay"), 5);
    writer.setInt("neededplay", 25);
    EXPECT_EQ(FilePreferenceStore(folder, "/prefs.json").getInt("neededplay"), 25);
}

class CorruptPreferences : public ::testing::TestWithParam<const char*> {};

TEST_P(CorruptPreferences, AreKeptAsideAndTheStoreStartsEmpty) {
    TempDir tmp;
    // The fixed time makes the name of the file set aside predictable: 21:05:01 on 22 December
    // 2026 becomes 20261222-210501.
    FakeClock clock(LocalDateTime{2026, 12, 22, 21, 5, 1});
    SaveFolder folder(tmp.path(), clock);
    const std::string bad = GetParam();
    ASSERT_TRUE(folder.writeText("/preferences.json", bad));

    CaptureLogSink captured;
    ScopedLogSink scope(captured);
    FilePreferenceStore store(folder);
    EXPECT_FALSE(store.hasKey("mood"));
    EXPECT_EQ(store.getInt("mood"), 0);
    ASSERT_EQ(captured.lines().size(), 1u);
    EXPECT_NE(captured.lines()[0].find("/preferences.json.corrupt-20261222-210501"), std::string::npos)
        << captured.lines()[0];
    EXPECT_EQ(folder.readText("/preferences.json.corrupt-20261222-210501"), bad);

    // The store stays usable after the damage. The next one opens a good file, so the log still
    // holds a single line.
    store.setInt("mood", 2);
    EXPECT_EQ(FilePreferenceStore(folder).getInt("mood"), 2);
    EXPECT_EQ(captured.lines().size(), 1u);
}

// Some of these are valid JSON but not an object of ints. 4294967296 is 2 to the power of 32 and
// would wrap to 0 in 32 bits, and -2147483649 is one below INT_MIN.
INSTANTIATE_TEST_SUITE_P(Files, CorruptPreferences,
                         ::testing::Values("", "{\"mood\":", "not json", "[1,2]", "3", "{\"mood\":\"happy\"}",
                                           "{\"mood\":1.5}", "{\"mood\":4294967296}", "{\"mood\":-2147483649}",
                                           "{\"mood\":null}"));

}  // namespace
}  // namespace pimbo::platform
