// A change that spans several save files lands whole or not at all. The game is killed at every
// step a crash can fall between (a file flushed, a file renamed into place, the journal written or
// removed) of buying food, opening a chest and buying a look in the shop; the next start must find
// every record as it was before the change, or every record as it is after it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "data/datas.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "home/homescript.h"
#include "platform/save_folder.h"
#include "scenes/scenes.h"
#include "support/run_pimbo.h"
#include "support/table_cases.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

namespace fs = std::filesystem;
using testing::PrintTo;

const char* const kRecords[] = {"/infos.json", "/foodcount.json", "/highscores.json", "/buyeditems.json",
                                "/customizationlist.json"};

using Snapshot = std::map<std::string, std::string>;

struct Change {
    const char* what;
    const char* scene;
    std::function<void(testing::TestGame&)> before;  // brings the scene to the moment of the change
    std::function<void(testing::TestGame&)> act;     // the change
};

// Runs the change in a child process that dies right after crash step `killAt` (0: just before the
// change; -1: never). Returns the save folder it left, or nothing when the change had fewer steps.
std::optional<fs::path> runUntilKilled(const Change& c, int killAt) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        testing::TestGame t;
        const std::string dir = t.dir.path().string();
        (void)!::write(pipeFds[1], dir.c_str(), dir.size());
        ::close(pipeFds[1]);
        scenes::registerScenes(t.engine());
        t.engine().loadScene(c.scene);
        t.frames(3);
        c.before(t);
        if (killAt == 0) ::_exit(0);
        int steps = 0;
        platform::SaveFolder::setStepHook([&](std::string_view) {
            if (++steps == killAt) ::_exit(0);
        });
        c.act(t);
        t.frames(2);
        ::_exit(3);  // ran to the end without reaching the step
    }
    ::close(pipeFds[1]);
    std::string dir;
    char buf[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) dir.append(buf, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || (WEXITSTATUS(status) == 3 && killAt > 0)) {
        fs::remove_all(dir);
        return std::nullopt;
    }
    return fs::path(dir);
}

// The records as the next start sees them (the folder finishes a journalled change first).
Snapshot nextStart(const fs::path& dir) {
    platform::SaveFolder folder(dir);
    Snapshot s;
    for (const char* r : kRecords) s[r] = folder.readText(r).value_or("(missing)");
    fs::remove_all(dir);
    return s;
}

class Transactions : public ::testing::TestWithParam<Change> {};

TEST_P(Transactions, LandWholeOrNotAtAllWhereverTheGameIsKilled) {
    const Change& c = GetParam();
    const auto beforeDir = runUntilKilled(c, 0), afterDir = runUntilKilled(c, -1);
    ASSERT_TRUE(beforeDir && afterDir);
    const Snapshot before = nextStart(*beforeDir), after = nextStart(*afterDir);
    int changed = 0;
    for (const char* r : kRecords) changed += before.at(r) != after.at(r);
    ASSERT_GE(changed, 2) << "the change spans several files";

    int killed = 0;
    for (int step = 1; step < 200; ++step) {
        const auto dir = runUntilKilled(c, step);
        if (!dir) break;
        ++killed;
        const Snapshot seen = nextStart(*dir);
        EXPECT_TRUE(seen == before || seen == after) << "killed at step " << step << ": a change half made";
    }
    EXPECT_GT(killed, 3);
}

void toChestRoom(testing::TestGame& t) {
    for (int i = 0; i < 3; ++i) {
        t.press("changerooms.Rbut");
        t.seconds(0.4);
    }
}

// The shop's hat panel with coins enough, hat 1 (unlocked, not bought) pressed: the pet wears it and
// the buy button offers it.
void toAnUnboughtHat(testing::TestGame& t) {
    data::datas& keeper = *data::datas::of(*t.engine().activeScene());
    keeper.infos.moneyinfo = 1000;
    keeper.saveInfosToJson();
    t.press("clothesButton");
    t.seconds(1);
    t.press("hatpanelTab");
    t.seconds(1.2);
    t.press("hat1");
}

const Change kChanges[] = {
    {"buyingFood", "homescene", [](testing::TestGame&) {},
     [](testing::TestGame& t) { t.engine().find("homeobject")->get<home::homescript>()->BuyingFood(4); }},
    {"openingAChest", "homescene", toChestRoom,
     [](testing::TestGame& t) {
         engine::GameObject* chest = t.engine().find("stChest");
         t.touchAt(t.engine().activeScene()->camera.worldToScreen(chest->worldPosition()));
     }},
    // The coins, the item's state and the look that wears it.
    {"buyingALook", "shopscene", toAnUnboughtHat, [](testing::TestGame& t) { t.press("clothesbuynowButton"); }},
};

INSTANTIATE_TEST_SUITE_P(Saves, Transactions, ::testing::ValuesIn(kChanges), testing::caseName<Change>);

}  // namespace
}  // namespace pimbo
