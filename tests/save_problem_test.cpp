// A save folder that cannot be written does not stop the game: the player is told once, on the
// screen, why progress cannot be saved, and plays on with what the game holds in memory. The
// notice goes by itself or at a tap, and never takes a press from what lies under it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "data/datas.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "scenes/scenes.h"
#include "services/save_problem_notice.h"
#include "support/run_pimbo.h"
#include "support/table_cases.h"
#include "support/temp_dir.h"
#include "support/test_game.h"
#include "support/unprivileged.h"

namespace pimbo {
namespace {

namespace fs = std::filesystem;
using services::SaveProblemNotice;
using testing::PrintTo;

const std::string kLead(SaveProblemNotice::kLead);

// ---- The real program on every kind of folder it cannot write ----

struct UnwritableCase {
    const char* what;
    std::function<fs::path(const fs::path& dir)> prepare;  // makes the place, gives the --save-dir
    bool needsPermissions;  // shut by a mode, which only holds for a user without privileges
    const char* reason;
};

class UnwritableSaveFolder : public ::testing::TestWithParam<UnwritableCase> {};

// The notice shows at once, with the reason; it is gone after its few seconds and does not come
// back, neither on another scene nor at later failed saves; the game plays through all of it.
TEST_P(UnwritableSaveFolder, TellsThePlayerOnceAndPlaysOn) {
    const UnwritableCase& c = GetParam();
    testing::TempDir tmp;
    fs::permissions(tmp.path(), fs::perms::all);  // the unprivileged run writes its output here
    const fs::path saveDir = c.prepare(tmp.path());
    const fs::path script = tmp.path() / "look.pimbo";
    std::ofstream(script) << "scene homescene\n"
                             "frames 2\n"
                             "shown saveProblemNotice\n"
                             "text saveProblemNoticeText\n"
                             "wait 7\n"
                             "shown saveProblemNotice\n"
                             "press homescript.sleepButton\n"  // more saves fail
                             "wait 1\n"
                             "shown saveProblemNotice\n"
                             "scene shopscene\n"
                             "wait 1\n"
                             "shown saveProblemNotice\n";
    fs::permissions(script, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    auto run = [&] {
        testing::runPimboWith({"--headless", "--seed", "1", "--save-dir", saveDir.string(), "--script", script.string()},
                              tmp.path());
        return true;
    };
    ASSERT_TRUE(c.needsPermissions ? testing::passesWithoutPrivileges(run) : run());
    const std::string out = testing::slurp(tmp.path() / "out.txt"), err = testing::slurp(tmp.path() / "err.txt");

    std::vector<std::string> printed;  // what the script asked for, in order
    int told = 0;
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);) {
        if (l == "true" || l == "false" || l.rfind(kLead, 0) == 0) printed.push_back(l);
        told += l == "told the player: " + kLead + c.reason;
    }
    EXPECT_EQ(printed, (std::vector<std::string>{"true", kLead + c.reason, "false", "false", "false"}))
        << out << err;
    EXPECT_EQ(told, 1) << out;
    EXPECT_EQ(err.find("script line"), std::string::npos) << err;
}

const UnwritableCase kUnwritable[] = {
    {"readOnlyFolder",
     [](const fs::path& dir) {
         fs::create_directory(dir / "save");
         fs::permissions(dir / "save", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
         return dir / "save";
     },
     true, "the folder is read-only"},
    {"folderThatCannotBeMade",
     [](const fs::path& dir) {
         fs::create_directory(dir / "shut");
         fs::permissions(dir / "shut", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
         return dir / "shut" / "save";
     },
     true, "the folder cannot be made (Permission denied)"},
    {"pathIsARegularFile",
     [](const fs::path& dir) {
         std::ofstream(dir / "save") << "not a folder";
         return dir / "save";
     },
     false, "the save folder is a file"},
    {"danglingLink",
     [](const fs::path& dir) {
         fs::create_directory_symlink(dir / "gone", dir / "save");
         return dir / "save";
     },
     false, "the folder is a broken link"},
    {"underARegularFile",
     [](const fs::path& dir) {
         std::ofstream(dir / "plain") << "not a folder";
         return dir / "plain" / "save";
     },
     false, "the folder cannot be made (Not a directory)"},
};

INSTANTIATE_TEST_SUITE_P(Saves, UnwritableSaveFolder, ::testing::ValuesIn(kUnwritable),
                         testing::caseName<UnwritableCase>);

// ---- The notice in the running game ----

// The game's scenes, each with its notice, over a save folder that is taken away mid-run.
class SaveProblemInGame : public ::testing::Test {
protected:
    SaveProblemInGame() {
        scenes::registerScenes(t.engine());
        t.engine().loadScene("homescene");
        t.frames(3);
    }
    // The folder goes from under the game, and the next save fails.
    void loseTheFolder() {
        fs::remove_all(t.dir.path());
        data::datas::of(*t.engine().activeScene())->saveInfosToJson();
    }
    SaveProblemNotice& notice() { return *t.engine().find("saveProblemNoticeCanvas")->get<SaveProblemNotice>(); }
    int told() const {
        const auto& lines = t.log.lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [](const std::string& l) { return l.rfind("told the player: ", 0) == 0; }));
    }
    testing::TestGame t;
};

TEST_F(SaveProblemInGame, ShowsAtTheFirstFailureLetsPressesThroughAndGoesAtATap) {
    t.seconds(1);
    EXPECT_FALSE(t.shown("saveProblemNotice")) << "saving works";
    EXPECT_FALSE(t.folder.problem());

    loseTheFolder();
    t.frames(1);
    ASSERT_TRUE(t.shown("saveProblemNotice"));
    EXPECT_EQ(t.text("saveProblemNoticeText"), kLead + "the folder is gone");
    EXPECT_EQ(told(), 1);

    // Settled under the status panel, the card takes no press: whatever lies under it gets it.
    t.seconds(1);
    engine::GameObject& card = *t.engine().find("saveProblemNotice");
    const engine::Vec2 centre = engine::uiScreenCenter(card);
    const engine::GameObject* taker = t.engine().uiElementAt(centre);
    EXPECT_TRUE(taker == nullptr || (taker != &card && taker->parent() != &card))
        << "the notice takes presses at its centre";
    // Nor does it hide the pet's face.
    const engine::GameObject* head = t.engine().find("head");
    ASSERT_NE(head, nullptr);
    const engine::Vec2 face = t.engine().activeScene()->camera.worldToScreen(head->worldPosition());
    EXPECT_FALSE(engine::uiContains(card, engine::screenToReference(face)));

    t.touchAt(centre);
    t.seconds(SaveProblemNotice::kSlideSeconds + 0.1);
    EXPECT_FALSE(t.shown("saveProblemNotice")) << "a tap sends it away";

    // Told once a run: later failures and other scenes keep quiet.
    data::datas::of(*t.engine().activeScene())->saveFoodCountToJson();
    t.engine().loadScene("gamesscene");
    t.seconds(1);
    EXPECT_FALSE(t.shown("saveProblemNotice"));
    EXPECT_EQ(told(), 1);
}

TEST_F(SaveProblemInGame, GoesByItselfWhilePausedTimeStands) {
    loseTheFolder();
    t.frames(1);
    ASSERT_TRUE(t.shown("saveProblemNotice"));
    t.engine().time().timeScale = 0;  // as a paused mini-game holds it
    t.seconds(SaveProblemNotice::kShowSeconds + 0.1);
    EXPECT_FALSE(t.shown("saveProblemNotice"));
    EXPECT_FALSE(notice().showing());
}

struct CutShortCase {
    const char* what;
    double onScreen;  // seconds the notice was up when its scene went
    bool toldAgain;
};

class SaveProblemSceneChange : public SaveProblemInGame, public ::testing::WithParamInterface<CutShortCase> {};

TEST_P(SaveProblemSceneChange, ANoticeCutShortIsToldOnTheNextScene) {
    const CutShortCase& c = GetParam();
    loseTheFolder();
    t.frames(1);
    ASSERT_TRUE(t.shown("saveProblemNotice"));
    t.seconds(c.onScreen);
    t.engine().loadScene("shopscene");
    t.frames(3);
    EXPECT_EQ(t.engine().activeScene()->name(), "shopscene");
    EXPECT_EQ(t.shown("saveProblemNotice"), c.toldAgain);
    EXPECT_EQ(told(), c.toldAgain ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveProblemSceneChange,
                         ::testing::Values(CutShortCase{"goneBeforeItCouldBeRead", 0.2, true},
                                           CutShortCase{"readBeforeTheSceneWent", 3.0, false}),
                         testing::caseName<CutShortCase>);

}  // namespace
}  // namespace pimbo
