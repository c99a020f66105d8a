// Opening the save state: the first start, later starts, and save files that cannot be used.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/datas.h"
#include "platform/builtin_texts.h"
#include "platform/save_folder.h"
#include "support/table_cases.h"
#include "support/test_game.h"

namespace pimbo::data {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Creation order on a first start. The position here also indexes the log: file r is saved at line
// r * 3 of kFirstStart, so reordering one list means reordering the other.
const std::vector<std::string> kFiles = {"/infos.json", "/foodcount.json", "/highscores.json", "/buyeditems.json"};

const Lines kFirstStart = {
    "infos saved",      "infos loaded",      "il kez yüklendi infos",
    "foodcount saved",  "foodcount loaded",  "il kez yüklendi foodcount",
    "highscores saved", "highscores loaded", "il kez yüklendi higscores",
    "buyed items saved", "buyed items loaded", "il kez yüklendi buyeditems",
};
// The log of a start that finds four usable files, even when keys are missing or unknown. The
// tests with a damaged file walk this list and splice the repair lines in before the matching
// "loaded" line.
const Lines kLaterStart = {"infos loaded", "foodcount loaded", "highscores loaded", "buyed items loaded"};

datas& loadKeeperScene(testing::TestGame& t, const std::string& name) {
    datas* k = nullptr;
    // The lambda stores the keeper's address in k, so load has to run it before returning: the
    // next line dereferences k. Tests finish with the returned reference before they load another
    // scene.
    t.load(name, [&](engine::Scene& s) { k = &addKeeper(s); });
    return *k;
}

std::string fileText(testing::TestGame& t, const std::string& name) { return t.folder.readText(name).value_or("<none>"); }

// Which of the four files exist at each line of the log: shows the order of creation.
class FileWatchSink final : public platform::LogSink {
public:
    explicit FileWatchSink(const platform::SaveFolder& folder) : folder_(folder) {}
    // Looks up the four files during the logging call itself. Once the start is over all of them
    // exist, and the order of creation could no longer be seen.
    void write(std::string_view line) override {
        std::set<std::string> present;
        for (const auto& f : kFiles)
            if (folder_.exists(f)) present.insert(f);
        // The view is copied into an owned string, since the characters behind it need not outlive
        // the call.
        seen.emplace_back(line, present);
    }
    std::vector<std::pair<std::string, std::set<std::string>>> seen;

private:
    // Held by reference, so each write sees the folder as it is at that moment; the folder must
    // outlive the sink.
    const platform::SaveFolder& folder_;
};

TEST(DataOpening, FirstStartCreatesTheFourFilesInOrderFromTheDefaults) {
    testing::TestGame t;
    FileWatchSink watch(t.folder);
    datas* k = nullptr;
    {
        platform::ScopedLogSink scope(watch);
        k = &loadKeeperScene(t, "first");
    }
    Lines lines;
    for (const auto& [line, files] : watch.seen) lines.push_back(line);
    // A mismatch has to end the test here: the loop below indexes both lists up to 9 and relies on
    // the twelve lines being there.
    ASSERT_EQ(lines, kFirstStart);

    // Each file exists from its save line on, and none before its turn.
    for (size_t r = 0; r < kFiles.size(); ++r) {
        std::set<std::string> before(kFiles.begin(), kFiles.begin() + static_cast<long>(r));
        std::set<std::string> after = before;
        after.insert(kFiles[r]);
        EXPECT_EQ(watch.seen[r * 3].second, after) << lines[r * 3];
        // The first file has no line before it, and with an unsigned r the index r * 3 - 1 would
        // wrap around.
        if (r > 0) {
            EXPECT_EQ(watch.seen[r * 3 - 1].second, before) << lines[r * 3 - 1];
        }
    }

    // Compared byte for byte. The record tests check that the built-in texts are in the exact form
    // toJson writes, which keeps this equality true even when a default is parsed and saved again.
    EXPECT_EQ(fileText(t, "/infos.json"), builtinText("infos").value());
    EXPECT_EQ(fileText(t, "/foodcount.json"), builtinText("foodcount").value());
    EXPECT_EQ(fileText(t, "/highscores.json"), builtinText("highscores").value());
    EXPECT_EQ(fileText(t, "/buyeditems.json"), builtinText("buyeditems").value());

    // One row per item group, 18 rows of unequal length and 112 cells in total. The numbers must
    // follow the group sizes of the item keys: row 3 has six cells, for hat1 to hat6.
    const std::vector<size_t> rowLengths = {10, 8, 10, 6, 9, 4, 7, 7, 7, 7, 6, 6, 6, 6, 3, 4, 3, 3};
    ASSERT_EQ(k->buyeditemslist.size(), rowLengths.size());
    for (size_t r = 0; r < rowLengths.size(); ++r) {
        // Fatal, because the inner loop would otherwise index past the end of a short row.
        ASSERT_EQ(k->buyeditemslist[r].size(), rowLengths[r]) << "row " << r;
        for (size_t c = 0; c < rowLengths[r]; ++c)
            EXPECT_EQ(k->buyeditemslist[r][c], k->bitems.cell(static_cast<int>(r), static_cast<int>(c)));
    }
    std::vector<int> counts;
    // foodList repeats the counts of foodCount in order of kind, and the two have to agree after
    // loading.
    for (int kind = 0; kind < kFoodKinds; ++kind) counts.push_back(*k->foodCount.count(kind));
    EXPECT_EQ(k->foodList, counts);
    EXPECT_EQ(k->infos.levelinfo, 1);
}

// Two signs of a write: the inode changes when a file is replaced, even within the resolution of
// the clock, and the time changes when the same file is written in place.
struct FileStamp {
    ino_t inode;
    fs::file_time_type modified;
    bool operator==(const FileStamp&) const = default;
};

// Keyed by file name, so comparing two maps also reveals an added or removed file, and the
// unspecified order of directory_iterator has no effect.
std::map<std::string, FileStamp> stampFolder(const fs::path& dir) {
    std::map<std::string, FileStamp> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        struct stat st {};
        ::stat(entry.path().c_str(), &st);
        out[entry.path().filename()] = {st.st_ino, fs::last_write_time(entry.path())};
    }
    return out;
}

TEST(DataOpening, LaterStartsOnlyLoadAndWriteNothing) {
    testing::TestGame t;
    datas& first = loadKeeperScene(t, "first");
    first.increaseMoney(15);  // something that differs from the defaults
    // Taken after the increase, so that the save made by increaseMoney is not mistaken for a write
    // by the second start.
    auto before = stampFolder(t.folder.dir());
    t.log.clear();

    // Loading another scene over the same folder plays the part of a later start: the files are
    // there, the keeper is new.
    datas& second = loadKeeperScene(t, "second");
    EXPECT_EQ(t.log.lines(), kLaterStart);
    EXPECT_EQ(stampFolder(t.folder.dir()), before);  // every save replaces the file: a new inode
    // The default 60 coins plus 15, read back from the file.
    EXPECT_EQ(second.infos.moneyinfo, 75);
    EXPECT_EQ(second.buyeditemslist.size(), 18u);
    EXPECT_EQ(second.foodList.size(), 9u);
}

TEST(DataOpening, KeeperStartsBeforeComponentsAuthoredEarlier) {
    struct reader : engine::Component {
        // 99 is neither 0 nor 18, so the result tells a start that never ran from one that saw an
        // empty matrix.
        size_t rows = 99;
        void start() override { rows = datas::of(scene())->buyeditemslist.size(); }
    };
    testing::TestGame t;
    reader* r = nullptr;
    t.load("s", [&](engine::Scene& s) {
        // The reader is created before the keeper. Starting components in creation order would run
        // it first, before the matrix is filled.
        r = &s.create("reader").add<reader>();
        addKeeper(s);
    });
    EXPECT_EQ(r->rows, 18u);
}

// Keys that no field matches (a newer version's) are read quietly and written back with the
// record, so going back a version loses nothing; one too big to be ours is dropped with one line,
// and the file is written again at once so that it is not read at every start.
TEST(DataOpening, UnknownKeysAreKeptAtTheNextSaveUnlessTooBig) {
    testing::TestGame t;
    loadKeeperScene(t, "first");
    const std::string defaults(builtinText("infos").value());
    std::string withExtra = defaults;
    withExtra.insert(1, R"("petname":"bob","oldcounter":3,"nested":{"a":[1,2]},)");
    ASSERT_TRUE(t.folder.writeText("/infos.json", withExtra));
    t.log.clear();

    datas& k = loadKeeperScene(t, "second");
    EXPECT_EQ(t.log.lines(), kLaterStart);
    k.increaseMoney(0);
    std::string expected = defaults;
    expected.insert(expected.size() - 1, R"(,"petname":"bob","oldcounter":3,"nested":{"a":[1,2]})");
    EXPECT_EQ(fileText(t, "/infos.json"), expected);

    // A 1 MB value beside them: dropped, the others stay.
    std::string withHuge = expected;
    withHuge.insert(1, "\"blob\":\"" + std::string(1 << 20, 'x') + "\",");
    ASSERT_TRUE(t.folder.writeText("/infos.json", withHuge));
    t.log.clear();
    loadKeeperScene(t, "third");
    Lines lines = kLaterStart;
    lines.insert(lines.begin(), {"infos.json: keys too big to be the game's are dropped (blob)", "infos saved"});
    EXPECT_EQ(t.log.lines(), lines);
    EXPECT_EQ(fileText(t, "/infos.json"), expected) << "written again at once";
}

TEST(DataOpening, KeysMissingFromAFileTakeTheDefaultValues) {
    testing::TestGame t;
    loadKeeperScene(t, "first");
    ASSERT_TRUE(t.folder.writeText("/infos.json", R"({"levelinfo":7,"moneyinfo":3})"));
    ASSERT_TRUE(t.folder.writeText("/buyeditems.json", R"({"fridge3":2})"));
    t.log.clear();

    datas& k = loadKeeperScene(t, "second");
    EXPECT_EQ(t.log.lines(), kLaterStart);
    // Built from the default with the file's two keys laid over it. Comparing whole records shows
    // that the other fields came from the default and were not left empty.
    information expected;
    ASSERT_TRUE(fromJson(builtinText("infos").value(), expected));
    expected.levelinfo = 7;
    expected.moneyinfo = 3;
    EXPECT_EQ(k.infos, expected);
    buyeditems items;
    ASSERT_TRUE(fromJson(builtinText("buyeditems").value(), items));
    // fridge3 is row 17, column 2: rows and columns count from 0, the numbers in the keys from 1.
    items.cell(17, 2) = 2;
    EXPECT_EQ(k.bitems, items);
    EXPECT_EQ(k.buyeditemslist[17][2], 2);
}

struct BrokenFile {
    std::string file;     // "/foodcount.json"
    // Also passed to builtinText, so it has to be the name of a built-in text.
    std::string record;   // "foodcount", as the log names it
    std::string content;  // what is found in the file
    std::string why;      // a part of the reason in the log line
    // Given in full because the wording cannot be derived from the record name: buyeditems is
    // logged as "buyed items". loadedLine must equal an entry of kLaterStart, or no complaint is
    // expected at all.
    std::string savedLine, loadedLine;
};

// GoogleTest finds this overload through the namespace of the parameter type and uses it to
// describe a case.
void PrintTo(const BrokenFile& b, std::ostream* os) { *os << b.file << " holding " << b.content; }

class DataOpeningBroken : public ::testing::TestWithParam<BrokenFile> {};

// Three starts share one folder: the first creates good files, the second meets the broken one,
// and the third shows that the repair reached the disk.
TEST_P(DataOpeningBroken, IsKeptAsideAndTheRecordStartsFromTheDefault) {
    const BrokenFile& b = GetParam();
    testing::TestGame t;
    loadKeeperScene(t, "first");
    std::string good = fileText(t, b.file);
    ASSERT_TRUE(t.folder.writeText(b.file, b.content));
    t.log.clear();

    datas& k = loadKeeperScene(t, "second");
    // Files are opened with a leading slash, while the log names them without it.
    std::string bare = b.file.substr(1);
    std::string aside = bare + ".corrupt-20240305-120000";  // the test clock's time

    Lines expected;
    // Derives the expected log from a normal later start. With a broken foodcount it becomes infos
    // loaded, the complaint, foodcount saved, foodcount loaded, highscores loaded, buyed items
    // loaded.
    for (const auto& line : kLaterStart) {
        if (line != b.loadedLine) {
            expected.push_back(line);
            continue;
        }
        ASSERT_GT(t.log.lines().size(), expected.size());
        // The complaint sits right after the lines expected so far. It is taken from the real log
        // and checked by its start, a middle part and its end, so the parser's full wording is not
        // pinned down.
        const std::string& complaint = t.log.lines()[expected.size()];
        EXPECT_TRUE(complaint.starts_with(bare + " could not be read (")) << complaint;
        EXPECT_NE(complaint.find(b.why), std::string::npos) << complaint;
        EXPECT_TRUE(complaint.ends_with("; kept as " + aside + "; starting " + b.record + " from the defaults"))
            << complaint;
        expected.insert(expected.end(), {complaint, b.savedLine, b.loadedLine});
    }
    EXPECT_EQ(t.log.lines(), expected);

    // Nothing is lost, the default is in place, and the matrix is whole.
    EXPECT_EQ(fileText(t, "/" + aside), b.content);
    EXPECT_EQ(fileText(t, b.file), builtinText(b.record).value());
    EXPECT_EQ(fileText(t, b.file), good);  // the first start left the defaults
    EXPECT_EQ(k.buyeditemslist.size(), 18u);
    EXPECT_EQ(k.infos.levelinfo, 1);

    // The next start is clean.
    t.log.clear();
    loadKeeperScene(t, "third");
    EXPECT_EQ(t.log.lines(), kLaterStart);
}

// An empty file counts as broken, not as missing. An array is valid JSON but has the wrong shape,
// hence its different reason. The number 1e999 costs the whole record because parsing itself fails
// on it; a value that parses but has the wrong type costs only itself, as the next suite shows.
INSTANTIATE_TEST_SUITE_P(
    Data, DataOpeningBroken,
    ::testing::Values(
        BrokenFile{"/infos.json", "infos", "this is not json", "parse error", "infos saved", "infos loaded"},
        BrokenFile{"/buyeditems.json", "buyeditems", R"({"facialhair1":1,"facialhair2":1,"facialhair3":0,"fac)",
                   "parse error", "buyed items saved", "buyed items loaded"},
        BrokenFile{"/highscores.json", "highscores", "", "parse error", "highscores saved", "highscores loaded"},
        BrokenFile{"/infos.json", "infos", "[1,2,3]", "not a JSON object", "infos saved", "infos loaded"},
        // Files that once ended the game on every start: nesting deep enough to overflow the stack,
        // and a number no double holds.
        BrokenFile{"/infos.json", "infos", "{\"levelinfo\":" + std::string(50000, '[') + std::string(50000, ']') + "}",
                   "nested deeper than 32 levels", "infos saved", "infos loaded"},
        BrokenFile{"/foodcount.json", "foodcount", R"({"applecount":1e999})", "number overflow", "foodcount saved",
                   "foodcount loaded"}));

// A bad value is named in the log by a short excerpt, never whole: a long text could fill the disk.
TEST(DataOpening, ABadValueIsLoggedCutShort) {
    testing::TestGame t;
    loadKeeperScene(t, "first");
    ASSERT_TRUE(t.folder.writeText("/infos.json", "{\"levelinfo\":\"" + std::string(1 << 20, 'x') + "\"}"));
    t.log.clear();
    loadKeeperScene(t, "second");
    // With an empty log the loop below would pass without checking anything.
    ASSERT_FALSE(t.log.lines().empty());
    for (const auto& line : t.log.lines()) EXPECT_LT(line.size(), 400u) << line.substr(0, 200);
}

// A file holding one value of the wrong type: that value takes the default, every other keeps what
// the file says; the file is kept aside with one line and the mended record written in its place.
struct OneBadValue {
    // Becomes the test's name, so it may hold only letters, digits and underscores.
    const char* what;
    std::string file;  // "/highscores.json"
    std::string savedLine, loadedLine;
    std::string content;  // a file the game might have written, with one value spoilt
    // Called after the second start and again after the third, so it must hold both for the mended
    // record and for the same record read back from its file.
    std::function<void(datas&)> check;  // what the keeper holds afterwards
};
void PrintTo(const OneBadValue& c, std::ostream* os) { *os << c.what; }

class DataOpeningOneBadValue : public ::testing::TestWithParam<OneBadValue> {};

// Unlike a broken file, the record is not reset: the complaint says "in full" and promises the
// other values. The "saved" line between complaint and "loaded" is the mended record being
// written.
TEST_P(DataOpeningOneBadValue, CostsThatValueOnly) {
    const OneBadValue& c = GetParam();
    testing::TestGame t;
    loadKeeperScene(t, "first");
    ASSERT_TRUE(t.folder.writeText(c.file, c.content));
    t.log.clear();

    datas& k = loadKeeperScene(t, "second");
    c.check(k);

    const std::string bare = c.file.substr(1);
    const std::string aside = bare + ".corrupt-20240305-120000";  // the test clock's time
    Lines expected;
    for (const auto& line : kLaterStart) {
        if (line != c.loadedLine) {
            expected.push_back(line);
            continue;
        }
        ASSERT_GT(t.log.lines().size(), expected.size());
        const std::string& complaint = t.log.lines()[expected.size()];
        EXPECT_TRUE(complaint.starts_with(bare + " could not be read in full (")) << complaint;
        EXPECT_TRUE(complaint.ends_with("; kept as " + aside + "; the other values are kept")) << complaint;
        expected.insert(expected.end(), {complaint, c.savedLine, c.loadedLine});
    }
    EXPECT_EQ(t.log.lines(), expected);
    EXPECT_EQ(fileText(t, "/" + aside), c.content) << "the spoilt file is kept as it was";

    // The mended record is what the file holds now, and the next start reads it cleanly.
    t.log.clear();
    datas& again = loadKeeperScene(t, "third");
    EXPECT_EQ(t.log.lines(), kLaterStart);
    // The spoilt value now comes from the file, so this shows that its default was stored and not
    // merely used in memory.
    c.check(again);
}

// Spoilt values are not converted, even where that looks possible: "36" does not become 36, and
// 12.5 is not cut to 12. A null is reported as a bad value, whereas a missing key is filled in
// silently.
INSTANTIATE_TEST_SUITE_P(
    Data, DataOpeningOneBadValue,
    ::testing::Values(
        OneBadValue{"AHighScoreThatIsAText", "/highscores.json", "highscores saved", "highscores loaded",
                    R"({"game1highscore":41,"game2highscore":"36","game3highscore":17,"game4highscore":8,)"
                    R"("game5highscore":120,"game6highscore":3})",
                    [](datas& k) {
                        highscores defaults;
                        // A fatal assertion returns from this lambda only, and needs it to return
                        // void.
                        ASSERT_TRUE(fromJson(builtinText("highscores").value(), defaults));
                        EXPECT_EQ(k.hscores, (highscores{41, defaults.game2highscore, 17, 8, 120, 3}));
                    }},
        OneBadValue{"CoinsThatAreAFraction", "/infos.json", "infos saved", "infos loaded",
                    R"({"levelinfo":6,"xpinfo":35,"moneyinfo":12.5,"energyinfo":44,"hungerinfo":71,)"
                    R"("stchestDate":"09-03-2024 10:00:00"})",
                    [](datas& k) {
                        information defaults;
                        ASSERT_TRUE(fromJson(builtinText("infos").value(), defaults));
                        EXPECT_EQ(k.infos.levelinfo, 6);
                        EXPECT_EQ(k.infos.xpinfo, 35);
                        EXPECT_EQ(k.infos.moneyinfo, defaults.moneyinfo);
                        EXPECT_EQ(k.infos.energyinfo, 44);
                        EXPECT_EQ(k.infos.hungerinfo, 71);
                        EXPECT_EQ(k.infos.stchestDate, "09-03-2024 10:00:00");
                    }},
        OneBadValue{"AFoodCountThatIsAWord", "/foodcount.json", "foodcount saved", "foodcount loaded",
                    R"({"applecount":"two","bananacount":5,"energydrinkcount":2})",
                    [](datas& k) {
                        foodcount defaults;
                        ASSERT_TRUE(fromJson(builtinText("foodcount").value(), defaults));
                        EXPECT_EQ(k.foodCount.applecount, defaults.applecount);
                        EXPECT_EQ(k.foodCount.bananacount, 5);
                        EXPECT_EQ(k.foodCount.energydrinkcount, 2);
                        // Index 3 is bananacount, the fourth key in field order; the list has to
                        // follow the record after a mended read too.
                        EXPECT_EQ(k.foodList[3], 5);
                    }},
        OneBadValue{"AnItemThatIsNull", "/buyeditems.json", "buyed items saved", "buyed items loaded",
                    R"({"hat1":null,"hat2":2,"fridge3":2})",
                    [](datas& k) {
                        buyeditems defaults;
                        ASSERT_TRUE(fromJson(builtinText("buyeditems").value(), defaults));
                        // Row 3 holds the hats: hat1 in column 0 falls back to its default, while
                        // hat2 in column 1 keeps the 2 from the file.
                        EXPECT_EQ(k.buyeditemslist[3][0], defaults.cell(3, 0));
                        EXPECT_EQ(k.buyeditemslist[3][1], 2);
                        EXPECT_EQ(k.buyeditemslist[17][2], 2);
                        EXPECT_EQ(k.buyeditemslist.size(), 18u);
                    }}),
    [](const auto& i) { return std::string(i.param.what); });

TEST(DataOpening, AFailedWriteIsLoggedAndTheGameGoesOn) {
    testing::TestGame t;
    // The file can never be put in place, as on a read-only folder.
    platform::SaveFolder::setFaultHook([](std::string_view step) { return step == "rename /infos.json" ? EACCES : 0; });
    struct Unhook {
        ~Unhook() { platform::SaveFolder::setFaultHook(nullptr); }
    } unhook;
    datas& k = loadKeeperScene(t, "first");
    const std::string failed = "infos.json could not be written; the change is kept in memory only";
    Lines expected = kFirstStart;
    expected.erase(expected.begin(), expected.begin() + 3);
    expected.insert(expected.begin(), {failed, "il kez yüklendi infos"});
    EXPECT_EQ(t.log.lines(), expected);
    EXPECT_EQ(k.infos.moneyinfo, 60);

    t.log.clear();
    k.increaseMoney(5);
    EXPECT_EQ(t.log.lines(), Lines{failed});
    EXPECT_EQ(k.infos.moneyinfo, 65);
    t.frames(3);
    EXPECT_FALSE(fs::exists(t.folder.dir() / "infos.json"));
}

class SomethingInAFilesPlace : public ::testing::TestWithParam<std::string> {};

// A folder where a save file belongs is no first run: one line says what it is, it is kept aside,
// that record starts from its defaults and is saved, and every other record keeps its progress.
TEST_P(SomethingInAFilesPlace, IsNamedAndKeptAsideAndTheRestIsKept) {
    const std::string file = GetParam();
    testing::TestGame t;
    {
        datas& k = loadKeeperScene(t, "first");
        k.infos.moneyinfo = 777;
        k.saveInfosToJson();
        k.foodCount.applecount = 9;
        k.saveFoodCountToJson();
        k.hscores.game3highscore = 55;
        k.saveHighscoresToJson();
        k.buyeditemslist[17][2] = 2;
        k.saveBuyedItemsToJson();
    }
    const fs::path place = t.folder.dir() / file.substr(1);
    fs::remove(place);
    fs::create_directory(place);
    std::ofstream(place / "inside.txt") << "kept";
    t.log.clear();

    datas& k = loadKeeperScene(t, "second");
    EXPECT_FALSE(k.newPlayer);
    const std::string bare = file.substr(1);
    const auto line = std::find_if(t.log.lines().begin(), t.log.lines().end(),
                                   [&](const std::string& l) { return l.starts_with(bare + " could not be read"); });
    ASSERT_NE(line, t.log.lines().end());
    EXPECT_NE(line->find("(it is a folder, not a file); kept as " + bare + ".corrupt-"), std::string::npos) << *line;
    EXPECT_TRUE(fs::is_regular_file(place)) << "saved again";
    int asideFolders = 0;
    for (const auto& entry : fs::directory_iterator(t.folder.dir()))
        asideFolders += entry.is_directory() && fs::exists(entry.path() / "inside.txt");
    EXPECT_EQ(asideFolders, 1);
    EXPECT_EQ(k.infos.moneyinfo, file == "/infos.json" ? 60 : 777);
    EXPECT_EQ(k.foodCount.applecount == 9, file != "/foodcount.json");
    EXPECT_EQ(k.hscores.game3highscore == 55, file != "/highscores.json");
    EXPECT_EQ(k.buyeditemslist[17][2] == 2, file != "/buyeditems.json");
}

INSTANTIATE_TEST_SUITE_P(DataOpening, SomethingInAFilesPlace, ::testing::ValuesIn(kFiles),
                         [](const auto& i) { return i.param.substr(1, i.param.find('.') - 1); });

}  // namespace
}  // namespace pimbo::data

namespace pimbo::data {
namespace {

// The values in these cases are whole numbers that fit in 32 bits, so they pass the type check and
// are judged by their size only.
struct OutOfBounds {
    const char* what;
    const char* file;
    std::string content;
    std::function<void(const datas&)> check;
};
void PrintTo(const OutOfBounds& c, std::ostream* os) { *os << c.what; }

class DataOpeningOutOfBounds : public ::testing::TestWithParam<OutOfBounds> {};

// Values past the game's bounds are brought within them as they are read, with one line, and the
// file is mended; the sums that follow can no longer overflow.
TEST_P(DataOpeningOutOfBounds, AreBroughtWithinTheirBounds) {
    const auto& c = GetParam();
    testing::TestGame t;
    loadKeeperScene(t, "first");
    ASSERT_TRUE(t.folder.writeText(c.file, c.content));
    t.log.clear();
    datas& k = loadKeeperScene(t, "second");
    c.check(k);
    int lines = 0;
    // Each comparison adds 0 or 1. One line is expected even when the content holds two or three
    // bad values, so the report is per file and not per value.
    for (const auto& l : t.log.lines()) lines += l.find("out of bounds") != std::string::npos;
    EXPECT_EQ(lines, 1);
    // Coins start from at least 0, so adding 10 gives at least 10; energy already brought down to
    // 100 must not rise with another 50. The food and score cases take the same steps with default
    // infos.
    k.increaseMoney(10);
    k.increaseEnergy(50);
    EXPECT_GE(k.infos.moneyinfo, 10);
    EXPECT_LE(k.infos.energyinfo, 100);
    t.log.clear();
    loadKeeperScene(t, "third");
    for (const auto& l : t.log.lines()) EXPECT_EQ(l.find("out of bounds"), std::string::npos) << "mended: " << l;
}

// Energy is held between 0 and 100; hunger, coins, the food count and the high score do not go
// below 0. In "extremes" the 32-bit limits meet these bounds: 2147483647 energy becomes 100 and
// -2147483648 coins become 0.
INSTANTIATE_TEST_SUITE_P(
    Data, DataOpeningOutOfBounds,
    ::testing::Values(
        OutOfBounds{"negativeEnergyAndCoins", "/infos.json", R"({"energyinfo":-5,"moneyinfo":-5})",
                    [](const datas& k) {
                        EXPECT_EQ(k.infos.energyinfo, 0);
                        EXPECT_EQ(k.infos.moneyinfo, 0);
                    }},
        OutOfBounds{"extremes", "/infos.json", R"({"energyinfo":2147483647,"hungerinfo":-2147483648,"moneyinfo":-2147483648})",
                    [](const datas& k) {
                        EXPECT_EQ(k.infos.energyinfo, 100);
                        EXPECT_EQ(k.infos.hungerinfo, 0);
                        EXPECT_EQ(k.infos.moneyinfo, 0);
                    }},
        OutOfBounds{"negativeFoodAndScores", "/foodcount.json", R"({"applecount":-3})",
                    [](const datas& k) { EXPECT_EQ(k.foodCount.applecount, 0); }},
        OutOfBounds{"negativeHighScore", "/highscores.json", R"({"game3highscore":-1})",
                    [](const datas& k) { EXPECT_EQ(k.hscores.game3highscore, 0); }}),
    testing::caseName<OutOfBounds>);

}  // namespace
}  // namespace pimbo::data
