// What the game cannot start without: its rig, its rooms' layout, its sound recipes, its pictures
// and a font. Each missing or damaged one stops it at once with one line naming it and status 1,
// instead of a crash when the first scene reaches for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_pimbo.h"
#include "support/temp_dir.h"

namespace pimbo {
namespace {

namespace fs = std::filesystem;

// The source tree's assets with `file` (a path inside) written anew, or left out when `text` is
// null. The folder that holds the file is a copy; everything else is linked, never written through.
fs::path spoiltAssets(const fs::path& root, const std::string& file, const char* text) {
    const fs::path assets = root / "assets", source = PIMBO_SOURCE_DIR "/assets";
    const fs::path top = *fs::path(file).begin();
    fs::create_directories(assets);
    for (const auto& entry : fs::directory_iterator(source)) {
        if (entry.path().filename() != top) fs::create_symlink(entry.path(), assets / entry.path().filename());
        else if (fs::path(file) != top) fs::copy(entry.path(), assets / top, fs::copy_options::recursive);
    }
    const fs::path spoilt = assets / file;
    if (fs::exists(spoilt)) fs::remove(spoilt);
    if (text) std::ofstream(spoilt) << text;
    return assets;
}

struct Spoilt {
    const char* what;
    std::string file;
    const char* text;  // null: the file is missing
    std::string why;   // what the line says is wrong
};

class BrokenAsset : public ::testing::TestWithParam<Spoilt> {};

TEST_P(BrokenAsset, StopsTheGameWithOneLineNamingTheFile) {
    const Spoilt& c = GetParam();
    testing::TempDir tmp;
    const fs::path assets = spoiltAssets(tmp.path(), c.file, c.text);
    fs::create_directories(tmp.path() / "scratch");
    const std::string cmd = "PIMBO_ASSET_DIR='" + assets.string() + "' '" PIMBO_BINARY "' --headless --save-dir '" +
                            (tmp.path() / "save").string() + "' --screenshot '" + (tmp.path() / "shot.png").string() +
                            "' --scene homescene >'" + (tmp.path() / "out.txt").string() + "' 2>'" +
                            (tmp.path() / "err.txt").string() + "'";
    const int raw = std::system(cmd.c_str());
    const std::string err = testing::slurp(tmp.path() / "err.txt");
    ASSERT_TRUE(WIFEXITED(raw)) << "it crashed: " << err;
    EXPECT_EQ(WEXITSTATUS(raw), 1) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("pimbo: broken game files: " + (assets / c.file).string() + ": "), std::string::npos) << err;
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(tmp.path() / "shot.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenAsset,
    ::testing::Values(
        Spoilt{"rigMissing", "rig/pimbo.json", nullptr, "No such file"},
        Spoilt{"rigNotJson", "rig/pimbo.json", "{\"layers\": [", "not valid JSON"},
        Spoilt{"rigEmpty", "rig/pimbo.json", "", "not valid JSON"},
        Spoilt{"rigWithoutLayers", "rig/pimbo.json", "{\"canvas\": 400}", "no list of layers"},
        Spoilt{"rigLayerWithoutPivot", "rig/pimbo.json", R"({"layers": [{"name": "body", "sprite": "pimbobody"}]})",
               "layer \"body\" needs a pivot of two numbers"},
        Spoilt{"rigLayerWithAStrayParent", "rig/pimbo.json",
               R"({"layers": [{"name": "head", "parent": "neck", "pivot": [1, 2]}]})", "no parent \"neck\""},
        Spoilt{"rigWithoutTheHead", "rig/pimbo.json", R"({"layers": [{"name": "body", "pivot": [1, 2]}]})",
               "no layer \"head\""},
        Spoilt{"roomsMissing", "rig/rooms.json", nullptr, "No such file"},
        Spoilt{"roomsNotJson", "rig/rooms.json", "rooms", "not valid JSON"},
        Spoilt{"roomsAList", "rig/rooms.json", "[]", "no list of rooms"},
        Spoilt{"roomsItemOfTheWrongShape", "rig/rooms.json", R"({"rooms": [{"name": "a", "items": [{"x": "left"}]}]})",
               "an item of the wrong shape"},
        Spoilt{"roomsWithoutTheFridge", "rig/rooms.json",
               R"({"rooms": [{"name": "all", "items": [{"object": "bed"}, {"object": "bedroomwindow"},
                   {"object": "bedroomwindownight", "night": true}, {"object": "lampbody"}, {"object": "soap"},
                   {"object": "stChest"}, {"object": "leChest"}]}]})",
               "no object \"fridge\""},
        Spoilt{"soundRecipesMissing", "sounds/clips.json", nullptr, "cannot be read"},
        Spoilt{"soundRecipesNotJson", "sounds/clips.json", "{ not json", "bad sound recipes"},
        Spoilt{"picturesMissing", "sprites", nullptr, "no such folder"}),
    [](const auto& i) { return std::string(i.param.what); });

// A machine with no font at all (fontconfig given an empty configuration): one line on standard
// error, status 1, even in a window, where the log also goes to standard error.
TEST(NoFont, StopsTheGameWithOneLine) {
    testing::TempDir tmp;
    const fs::path conf = tmp.path() / "fonts.conf";
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><cachedir>"
                        << (tmp.path() / "cache").string() << "</cachedir></fontconfig>\n";
    for (const char* how : {"--headless --screenshot shot.png", "--quit-after-first-frame"}) {
        const std::string cmd = "cd '" + tmp.path().string() + "' && FONTCONFIG_FILE='" + conf.string() + "' '" PIMBO_BINARY +
                                std::string("' --save-dir save ") + how + " >out.txt 2>err.txt";
        const int raw = std::system(cmd.c_str());
        const std::string err = testing::slurp(tmp.path() / "err.txt");
        ASSERT_TRUE(WIFEXITED(raw)) << how << ": " << err;
        EXPECT_EQ(WEXITSTATUS(raw), 1) << how << ": " << err;
        EXPECT_EQ(err, "pimbo: no font to draw the texts with: there is none for \"DejaVu Sans\" nor any stand-in; "
                       "install fonts-dejavu-core\n")
            << how;
        EXPECT_FALSE(fs::exists(tmp.path() / "shot.png")) << how;
    }
}

}  // namespace
}  // namespace pimbo
