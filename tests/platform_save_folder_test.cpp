#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "platform/log.h"
#include "platform/save_folder.h"
#include "support/table_cases.h"

namespace pimbo::platform {
namespace {

namespace fs = std::filesystem;

using testing::TempDir;

// Sorted because directory_iterator gives entries in no set order, and the results are compared
// with literal lists. Dot files and directories are listed too, so a leftover such as
// ".infos.json.tmp-..." makes a comparison fail.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SaveFolder, CreatesItsFolderAndGivesThePathForAppending) {
    TempDir tmp;
    // Neither "deep" nor "er" exists yet, so both levels have to be made. The empty last part
    // leaves a slash at the end, which path() must drop so that "/infos.json" can be appended to
    // it.
    SaveFolder folder(tmp.path() / "deep" / "er" / "");
    ASSERT_TRUE(folder.usable());
    EXPECT_TRUE(fs::is_directory(tmp.path() / "deep" / "er"));
    EXPECT_EQ(folder.path(), (tmp.path() / "deep" / "er").string());

    EXPECT_FALSE(folder.exists("/infos.json"));
    EXPECT_EQ(folder.readText("/infos.json"), std::nullopt);
    ASSERT_TRUE(folder.writeText("/infos.json", "{\"levelinfo\":3}"));
    EXPECT_TRUE(folder.exists("/infos.json"));
    EXPECT_TRUE(fs::is_regular_file(folder.path() + "/infos.json"));
    EXPECT_EQ(folder.readText("/infos.json"), "{\"levelinfo\":3}");

    // Shorter text replaces the whole file; bytes come back as written.
    const std::string bytes("x\0y\xff\n", 5);
    // The five bytes include a NUL and 0xFF, which is never valid UTF-8, so neither a C string nor
    // a text conversion could carry them unchanged.
    ASSERT_TRUE(folder.writeText("/infos.json", bytes));
    EXPECT_EQ(folder.readText("/infos.json"), bytes);
    ASSERT_TRUE(folder.writeText("/infos.json", ""));
    // An empty file reads as an empty string; nullopt is the answer for a file that is not there.
    EXPECT_EQ(folder.readText("/infos.json"), "");
    EXPECT_EQ(namesIn(folder.dir()), std::vector<std::string>{"infos.json"});  // no temporaries stay
}

TEST(SaveFolder, RefusesNamesThatLeaveTheFolder) {
    TempDir tmp;
    SaveFolder folder(tmp.path() / "save");
    // With "sub" in place, "/sub/x" is refused for its form and not because its parent folder is
    // missing.
    ASSERT_TRUE(fs::create_directory(tmp.path() / "save" / "sub"));
    const std::string bad[] = {"", "/", "/.", "..", "/..", "/../escaped", "../escaped", "/sub/x",
                               "//escaped", "/sub/../escaped", std::string("/a\0b", 4)};
    for (const std::string& name : bad) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SaveFolder::isValidName(name));
        EXPECT_FALSE(folder.writeText(name, "data"));
        EXPECT_EQ(folder.readText(name), std::nullopt);
        EXPECT_FALSE(folder.exists(name));
        EXPECT_EQ(folder.keepAside(name, "corrupt"), std::nullopt);
    }
    // The parent is listed as well, since "/../escaped" would land beside "save" and not in it.
    EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"save"});
    EXPECT_EQ(namesIn(tmp.path() / "save"), std::vector<std::string>{"sub"});
    EXPECT_TRUE(fs::is_empty(tmp.path() / "save" / "sub"));

    EXPECT_TRUE(folder.writeText("plain.json", "1"));  // the leading "/" may be left out
    EXPECT_EQ(folder.readText("/plain.json"), "1");
}

TEST(SaveFolder, FailedWriteLeavesTheOldFile) {
    TempDir tmp;
    SaveFolder folder(tmp.path());
    ASSERT_TRUE(folder.writeText("/infos.json", "old"));

    // A directory in the way: the rename fails and nothing is left behind.
    ASSERT_TRUE(fs::create_directory(tmp.path() / "taken"));
    EXPECT_FALSE(folder.writeText("/taken", "new"));
    EXPECT_TRUE(fs::is_directory(tmp.path() / "taken"));

    // A full disk, played by a file-size limit in a child process: the write itself fails.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The limit is set in a child because it holds for the whole process and would spoil later
    // writes of the test run. The child leaves through _exit, which skips the destructors and exit
    // handlers that are the parent's to run.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past 4096 bytes fails with an error instead of killing the
        // child. The 100000 bytes written next are sure to reach the limit.
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        bool written = folder.writeText("/infos.json", std::string(100000, 'n'));
        ::_exit(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only for a child that ended by itself, so a death by signal must
    // be ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write past the limit reported success";
    EXPECT_EQ(folder.readText("/infos.json"), "old");
    // Covers both failures at once: neither the refused rename nor the write cut short left a
    // temporary.
    EXPECT_EQ(namesIn(tmp.path()), (std::vector<std::string>{"infos.json", "taken"}));
}

TEST(SaveFolder, ItsProblemIsTheFirstFailureAndNothingWhileSavesLand) {
    TempDir tmp;
    SaveFolder folder(tmp.path() / "save");
    ASSERT_TRUE(folder.writeText("/infos.json", "1"));
    EXPECT_EQ(folder.problem(), std::nullopt);
    EXPECT_EQ(namesIn(folder.dir()), std::vector<std::string>{"infos.json"}) << "the check at opening leaves nothing";

    ASSERT_TRUE(fs::create_directory(tmp.path() / "save" / "taken"));
    EXPECT_FALSE(folder.writeText("/taken", "new"));
    // The system's text for EISDIR, the error for renaming a file onto a directory.
    EXPECT_EQ(folder.problem(), "Is a directory");
    fs::remove_all(tmp.path() / "save");
    // This write fails for a different reason, the missing folder, so an unchanged text shows that
    // the first problem was kept.
    EXPECT_FALSE(folder.writeText("/infos.json", "2"));
    EXPECT_EQ(folder.problem(), "Is a directory") << "the first problem stays";
    // The problem belongs to the object: a new one on the same path makes the folder again and
    // starts with none.
    EXPECT_EQ(SaveFolder(tmp.path() / "save").problem(), std::nullopt) << "made again, it works";
}

// A writer killed at any moment leaves the complete old or the complete new file, never a torn or
// empty one; readers during the writes see the same.
TEST(SaveFolder, WriteKilledAtAnyMomentLeavesOldOrNewWhole) {
    TempDir tmp;
    SaveFolder folder(tmp.path());
    std::string first(128 * 1024, 'a');
    std::string second(320 * 1024, 'b');
    // Each replacement is as long as what it replaces, so the sizes stay 128 and 320 KiB.
    // Different sizes and different letters mean that a cut or mixed file equals neither text.
    first.replace(0, 6, "first\n");
    second.replace(0, 7, "second\n");
    ASSERT_TRUE(folder.writeText("/infos.json", first));

    // The fixed seed repeats the chosen waits, though the moment a kill lands still depends on the
    // machine.
    std::mt19937 rng(20261222);
    int sawFirst = 0, sawSecond = 0;
    for (int run = 0; run < 200; ++run) {
        // The child sends one byte through this pipe after each write, so the parent can wait for
        // a known number of them.
        int done[2];
        ASSERT_EQ(::pipe(done), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child writes without end until it is killed. The death signal set here ends it as
        // well if the test process dies first, so no endless writer is left running.
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(done[0]);
            for (unsigned i = 0;; ++i) {
                // The first write puts down "second" (i = 0), because "first" is what the disk
                // holds before run 0; after that the two alternate.
                folder.writeText("/infos.json", i % 2 ? first : second);
                char tick = 1;
                if (::write(done[1], &tick, 1) < 0) ::_exit(2);
            }
        }
        ::close(done[1]);
        // Half the runs let some writes finish first, so kills land all over the write cycle
        // however fast the disk is.
        int waitFor = run % 2 ? static_cast<int>(rng() % 4) : 0;
        // Odd runs wait for 0 to 3 finished writes. Even runs do not wait, so their kill may come
        // before the first write is done.
        for (int i = 0; i < waitFor; ++i) {
            char tick;
            // The parent has closed its own writing end, so a child that died early gives a read
            // of 0 here and not a hang.
            ASSERT_EQ(::read(done[0], &tick, 1), 1);
        }
        auto text = folder.readText("/infos.json");  // a reader while the writer runs
        ASSERT_TRUE(text == first || text == second) << "read a torn file of " << (text ? text->size() : 0);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
        ::kill(child, SIGKILL);
        int status = 0;
        // The child is reaped before the file is read again, so no write can still be under way
        // when the result is judged.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(done[0]);

        text = folder.readText("/infos.json");
        // A missing file counts as a failure too: the old file must not be gone at any moment
        // before the new one is there.
        ASSERT_TRUE(text) << "run " << run;
        ASSERT_TRUE(*text == first || *text == second) << "run " << run << ": torn file of " << text->size();
        (*text == first ? sawFirst : sawSecond)++;
    }
    RecordProperty("oldWhole", sawFirst);
    RecordProperty("newWhole", sawSecond);
    // Both outcomes must turn up over the 200 runs, or the kills did not fall on different sides
    // of a finished write.
    EXPECT_GT(sawFirst, 0);
    EXPECT_GT(sawSecond, 0);

    // The killed writers' temporaries are cleared by the next folder made on the same place.
    SaveFolder again(tmp.path());
    EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"infos.json"});
    EXPECT_TRUE(again.readText("/infos.json") == first || again.readText("/infos.json") == second);
}

TEST(SaveFolder, KeepAsideMovesTheBytesAndNeverOverwrites) {
    TempDir tmp;
    // A fixed clock makes the stamp known: 22 December 2026, 21:05:01 becomes 20261222-210501,
    // with each short part padded to two digits.
    FakeClock clock(LocalDateTime{2026, 12, 22, 21, 5, 1});
    SaveFolder folder(tmp.path(), clock);
    // Thirteen characters of broken JSON, then a NUL and 0xFE, 15 bytes in all; the explicit
    // length keeps the NUL from ending the string.
    const std::string bad("{\"levelinfo\":\0\xfe", 15);

    ASSERT_TRUE(folder.writeText("/infos.json", bad));
    EXPECT_EQ(folder.keepAside("/infos.json", "corrupt"), "/infos.json.corrupt-20261222-210501");
    EXPECT_FALSE(folder.exists("/infos.json"));
    EXPECT_EQ(folder.readText("/infos.json.corrupt-20261222-210501"), bad);

    // The same second again: a new name, the first one untouched.
    ASSERT_TRUE(folder.writeText("/infos.json", "second"));
    // The first file of a second has no number, so the count starts at 2.
    EXPECT_EQ(folder.keepAside("/infos.json", "corrupt"), "/infos.json.corrupt-20261222-210501-2");
    EXPECT_EQ(folder.readText("/infos.json.corrupt-20261222-210501"), bad);
    EXPECT_EQ(folder.readText("/infos.json.corrupt-20261222-210501-2"), "second");

    // A reason cannot carry the file out of the folder.
    ASSERT_TRUE(folder.writeText("/infos.json", "third"));
    // The six characters of "../../" each become an underscore and the "x" stays, so the reason
    // adds no path separator.
    EXPECT_EQ(folder.keepAside("/infos.json", "../../x"), "/infos.json.______x-20261222-210501");
    EXPECT_EQ(folder.keepAside("/infos.json", "corrupt"), std::nullopt);  // nothing left to move
    EXPECT_EQ(namesIn(tmp.path()).size(), 3u);
}

struct EnvCase {
    const char* xdg;   // nullptr: unset
    const char* home;
    const char* data;
    const char* config;
    const char* cache;
};

class SaveFolderDirs : public ::testing::TestWithParam<EnvCase> {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "HOME"})
            if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
            else saved_.emplace_back(name, std::nullopt);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    static void put(const char* name, const char* value) { value ? ::setenv(name, value, 1) : ::unsetenv(name); }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_P(SaveFolderDirs, FollowTheDesktopConventions) {
    const EnvCase& c = GetParam();
    put("HOME", c.home);
    std::string xdg = c.xdg ? c.xdg : "";
    put("XDG_DATA_HOME", c.xdg ? (xdg + "/data").c_str() : nullptr);
    put("XDG_CONFIG_HOME", c.xdg ? (xdg + "/config").c_str() : nullptr);
    put("XDG_CACHE_HOME", c.xdg ? (xdg + "/cache").c_str() : nullptr);
    EXPECT_EQ(SaveFolder::defaultDir(), fs::path(c.data));
    EXPECT_EQ(SaveFolder::configDir(), fs::path(c.config));
    EXPECT_EQ(SaveFolder::cacheDir(), fs::path(c.cache));
}

INSTANTIATE_TEST_SUITE_P(
    Environment, SaveFolderDirs,
    ::testing::Values(EnvCase{"/x", "/home/u", "/x/data/pimbo", "/x/config/pimbo", "/x/cache/pimbo"},
                      EnvCase{nullptr, "/home/u", "/home/u/.local/share/pimbo", "/home/u/.config/pimbo",
                              "/home/u/.cache/pimbo"},
                      // relative XDG folders are ignored, as the convention asks
                      EnvCase{"rel", "/home/u", "/home/u/.local/share/pimbo", "/home/u/.config/pimbo",
                              "/home/u/.cache/pimbo"}));

}  // namespace
}  // namespace pimbo::platform

namespace pimbo::platform {
namespace {

// A run that died left temporaries under this very process id (a container's PID 1, a restart
// through exec): they are cleared at start, and they never stop a save.
TEST(SaveFolder, TemporariesOfADeadRunWithOurProcessIdAreClearedAndNeverBlockASave) {
    TempDir tmp;
    const std::string pid = std::to_string(::getpid());
    // Two forms of temporary name, both with the live process id: a plain counter, and a hex part
    // before the counter. A cleanup that spared names with a running process's id would leave them
    // all.
    const std::vector<std::string> stale = {".infos.json.tmp-" + pid + "-0", ".infos.json.tmp-" + pid + "-1",
                                            ".infos.json.tmp-" + pid + "-0123456789abcdef-0"};
    for (const auto& name : stale) std::ofstream(tmp.path() / name) << "half";
    SaveFolder folder(tmp.path());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(folder.writeText("/infos.json", "{\"n\":" + std::to_string(i) + "}"));
    EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"infos.json"});
    EXPECT_EQ(folder.readText("/infos.json"), "{\"n\":2}");
}

TEST(SaveFolder, ASaveFileThatIsALinkIsWrittenThroughAndStaysALink) {
    TempDir tmp;
    fs::create_directories(tmp.path() / "saves");
    fs::create_directories(tmp.path() / "elsewhere");
    // A relative target is resolved from the folder that holds the link, so this leads to
    // elsewhere/infos.json whatever the working directory is. The first write has to create the
    // target, the second to replace it.
    fs::create_symlink("../elsewhere/infos.json", tmp.path() / "saves" / "infos.json");  // dangling at first
    SaveFolder folder(tmp.path() / "saves");
    ASSERT_TRUE(folder.writeText("/infos.json", "one"));
    ASSERT_TRUE(folder.writeText("/infos.json", "two"));
    EXPECT_TRUE(fs::is_symlink(tmp.path() / "saves" / "infos.json"));
    EXPECT_EQ(folder.readText("/infos.json"), "two");
    std::ifstream target(tmp.path() / "elsewhere" / "infos.json");
    std::string text;
    target >> text;
    EXPECT_EQ(text, "two");
    // The folder of the target must be free of temporaries too, not just the one that holds the
    // link.
    EXPECT_EQ(namesIn(tmp.path() / "elsewhere"), std::vector<std::string>{"infos.json"});

    // A loop of links is refused, and nothing is replaced.
    fs::create_symlink("b.json", tmp.path() / "saves" / "a.json");
    fs::create_symlink("a.json", tmp.path() / "saves" / "b.json");
    EXPECT_FALSE(folder.writeText("/a.json", "x"));
    EXPECT_TRUE(fs::is_symlink(tmp.path() / "saves" / "a.json"));
}


// ---- A change cut short ---------------------------------------------------------------------------

// Fails the rename of `name` (into its place) `times` times, as a full disk would; -1 for ever.
struct RenameFails {
    RenameFails(std::string name, int times) {
        SaveFolder::setFaultHook([name = "rename " + std::move(name), left = times](std::string_view step) mutable {
            if (step != name || left == 0) return 0;
            if (left > 0) --left;
            return ENOSPC;
        });
    }
    ~RenameFails() { SaveFolder::setFaultHook(nullptr); }
};

std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct CutShort {
    const char* what;
    int renameFailures;      // of the food file, from the purchase on; -1: every one of this run
    bool failsAtRestartToo;  // the disk is still full at the next start
};

class ChangeCutShort : public ::testing::TestWithParam<CutShort> {};

// Buying food writes the coins, then the food; the food cannot be written. The pet then sleeps
// (the coins' file, written fine) and the food is bought again. However often the failure comes
// back, no start brings back a text older than the last one written, and a journal is gone as
// soon as all its files are written.
TEST_P(ChangeCutShort, NeverUndoesALaterSave) {
    const CutShort& c = GetParam();
    TempDir tmp;
    {
        SaveFolder folder(tmp.path());
        ASSERT_TRUE(folder.writeText("/infos.json", "energy 20"));
        ASSERT_TRUE(folder.writeText("/foodcount.json", "apples 0"));
        RenameFails full("/foodcount.json", c.renameFailures);
        {
            SaveBatch together(folder);
            folder.writeText("/infos.json", "energy 20, coins paid");
            folder.writeText("/foodcount.json", "apples 1");
        }
        EXPECT_TRUE(folder.journalPending());
        EXPECT_EQ(folder.readText("/foodcount.json"), "apples 1") << "reads see the change as a start will";
        EXPECT_TRUE(folder.writeText("/infos.json", "energy 100, coins paid")) << "the sleep lands";
        {
            SaveBatch together(folder);
            folder.writeText("/infos.json", "energy 100, coins paid twice");
            folder.writeText("/foodcount.json", "apples 2");
        }
        EXPECT_EQ(folder.journalPending(), c.renameFailures < 0);
        EXPECT_EQ(fs::exists(tmp.path() / ".journal.json"), c.renameFailures < 0);
        EXPECT_EQ(contentOf(tmp.path() / "infos.json"), "energy 100, coins paid twice");
    }
    {
        std::optional<RenameFails> stillFull;
        if (c.failsAtRestartToo) stillFull.emplace("/foodcount.json", -1);
        SaveFolder restarted(tmp.path());
        EXPECT_EQ(restarted.readText("/infos.json"), "energy 100, coins paid twice");
        EXPECT_EQ(restarted.readText("/foodcount.json"), "apples 2");
        EXPECT_EQ(restarted.journalPending(), c.failsAtRestartToo);
    }
    SaveFolder again(tmp.path());
    EXPECT_EQ(contentOf(tmp.path() / "infos.json"), "energy 100, coins paid twice");
    EXPECT_EQ(contentOf(tmp.path() / "foodcount.json"), "apples 2");
    EXPECT_FALSE(fs::exists(tmp.path() / ".journal.json"));
    EXPECT_EQ(namesIn(tmp.path()), (std::vector<std::string>{"foodcount.json", "infos.json"}));
}

const CutShort kCutShort[] = {
    {"failsOnce", 1, false},
    {"failsAllSession", -1, false},
    {"failsAtTheNextStartToo", -1, true},
};
INSTANTIATE_TEST_SUITE_P(SaveFolder, ChangeCutShort, ::testing::ValuesIn(kCutShort), testing::caseName<CutShort>);

// A lone save of one file of a journal still on disk, while that file keeps failing: the save says
// it failed, and the next start still gives the newest text.
TEST(SaveFolder, ALaterSaveOfTheFileThatFailsIsTheOneTheNextStartGives) {
    TempDir tmp;
    {
        SaveFolder folder(tmp.path());
        RenameFails full("/foodcount.json", -1);
        {
            SaveBatch together(folder);
            folder.writeText("/infos.json", "coins 10");
            folder.writeText("/foodcount.json", "apples 1");
        }
        EXPECT_FALSE(folder.writeText("/foodcount.json", "apples 0, eaten"));
    }
    SaveFolder restarted(tmp.path());
    EXPECT_EQ(contentOf(tmp.path() / "foodcount.json"), "apples 0, eaten");
    EXPECT_EQ(contentOf(tmp.path() / "infos.json"), "coins 10");
    EXPECT_FALSE(restarted.journalPending());
}

// ---- Journals that were never ours ------------------------------------------------------------------

struct ForgedJournal {
    const char* what;
    std::string (*text)();  // built when the case runs: the large ones would slow every start of the suite
};

class ForgedJournals : public ::testing::TestWithParam<ForgedJournal> {};

// Nothing of a forged journal is applied; it is kept aside (never deleted, never left to be read at
// every start) with one line.
TEST_P(ForgedJournals, AreKeptAsideWithOneLineAndApplyNothing) {
    TempDir tmp;
    std::ofstream(tmp.path() / "infos.json") << "mine";
    const std::string text = GetParam().text();
    std::ofstream(tmp.path() / ".journal.json") << text;
    CaptureLogSink lines;
    {
        ScopedLogSink capture(lines);
        SaveFolder folder(tmp.path());
        EXPECT_FALSE(folder.journalPending());
    }
    EXPECT_EQ(contentOf(tmp.path() / "infos.json"), "mine");
    std::vector<std::string> names = namesIn(tmp.path());
    ASSERT_EQ(names.size(), 2u) << "nothing written beside the journal: " << ::testing::PrintToString(names);
    EXPECT_TRUE(names[0].starts_with(".journal.json.invalid-")) << names[0];
    EXPECT_EQ(contentOf(tmp.path() / names[0]), text);
    ASSERT_EQ(lines.lines().size(), 1u);
    EXPECT_TRUE(lines.lines()[0].starts_with("the save journal ")) << lines.lines()[0];
    EXPECT_LT(lines.lines()[0].size(), 200u);
}

std::string manyEntries(int n) {
    std::string text = "[";
    for (int i = 0; i < n; ++i) text += std::string(i ? "," : "") + R"({"name":"/f)" + std::to_string(i) + R"(.json","text":"x"})";
    return text + "]";
}

const ForgedJournal kForgedJournals[] = {
    {"notJson", [] { return std::string("[{\"name\":\"/infos.json\",\"text\":\"theirs\""); }},
    {"notAList", [] { return std::string(R"({"name":"/infos.json","text":"theirs"})"); }},
    {"emptyList", [] { return std::string("[]"); }},
    {"anyPlainFile", [] { return std::string(R"([{"name":"/infos.json","text":"theirs"},{"name":"/f0.json","text":"x"}])"); }},
    {"theJournalItself", [] { return std::string(R"([{"name":"/.journal.json","text":"x"}])"); }},
    {"outsideTheFolder", [] { return std::string(R"([{"name":"/../infos.json","text":"theirs"}])"); }},
    {"aFileTwice", [] { return std::string(R"([{"name":"/infos.json","text":"a"},{"name":"/infos.json","text":"b"}])"); }},
    {"aNumberForText", [] { return std::string(R"([{"name":"/infos.json","text":3}])"); }},
    {"moreThanItsFiles", [] { return manyEntries(100000); }},
    {"deep", [] { return std::string(100000, '[') + std::string(100000, ']'); }},
};
INSTANTIATE_TEST_SUITE_P(SaveFolder, ForgedJournals, ::testing::ValuesIn(kForgedJournals),
                         testing::caseName<ForgedJournal>);

// ---- Temporaries of other processes ---------------------------------------------------------------

unsigned long long startOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string field;
    for (int n = 3; n <= 22; ++n) fields >> field;
    return std::stoull(field);
}

// A temporary whose process id now belongs to a live process of another start is the leftover of a
// dead writer: it goes. One the live process may be writing stays.
TEST(SaveFolder, TemporariesOfADeadWriterGoEvenWhenItsProcessIdLivesOn) {
    if (!fs::exists("/proc/self/stat")) GTEST_SKIP() << "no /proc here";
    TempDir tmp;
    pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::string pid = std::to_string(other);
    const std::string start = std::to_string(startOf(other));
    const std::string wrongStart = std::to_string(startOf(other) - 1);
    struct Left {
        std::string name;
        bool stays;
        bool old = false;  // written long before the live process started
    };
    const std::vector<Left> left = {
        {".infos.json.tmp-" + pid + "@" + start + "-0123456789abcdef-0", true},
        {".infos.json.tmp-" + pid + "@" + wrongStart + "-0123456789abcdef-1", false},
        {".infos.json.tmp-" + pid + "-0123456789abcdef-2", false, true},
        {".infos.json.tmp-" + pid + "-3", false, true},
        {".infos.json.tmp-" + pid + "-0123456789abcdef-4", true},  // as new as the process: maybe its own
    };
    for (const Left& l : left) {
        std::ofstream(tmp.path() / l.name) << "half";
        if (l.old) fs::last_write_time(tmp.path() / l.name, fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    }
    SaveFolder folder(tmp.path());
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    for (const Left& l : left) EXPECT_EQ(fs::exists(tmp.path() / l.name), l.stays) << l.name;
    ASSERT_TRUE(folder.writeText("/infos.json", "1"));
}

}  // namespace
}  // namespace pimbo::platform
