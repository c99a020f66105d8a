// Pictures kept on disk between runs: a run that finds them draws exactly what a run that
// rasterised them drew; an entry that is cut short, damaged or foreign is rasterised afresh and
// written again; a changed picture is never served from its old entry; the folder keeps to its size.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/picture_cache.h"
#include "engine/renderer.h"
#include "scenes/scenes.h"
#include "support/temp_dir.h"
#include "support/test_game.h"
#include "support/ui_layout.h"

namespace pimbo {
namespace {

namespace fs = std::filesystem;
using engine::PictureCache;

// Home's first frames, drawn with `cache` (none: every picture rasterised).
testing::Frame homeFrame(PictureCache* cache) {
    testing::TestGame t(testing::TestGameOptions{.render = true});
    t.engine().renderer()->setPictureCache(cache);
    scenes::registerScenes(t.engine());
    t.engine().loadScene("homescene");
    t.frames(3);
    return testing::readFrame(*t.engine().renderer());
}

std::vector<fs::path> entries(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".px") out.push_back(e.path());
    return out;
}

struct Damage {
    const char* name;
    void (*apply)(const fs::path& entry);
};

void rewrite(const fs::path& p, const std::function<void(std::string&)>& change) {
    std::string bytes;
    {
        std::ifstream in(p, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    change(bytes);
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

class DamagedPictureCache : public ::testing::TestWithParam<Damage> {};

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_P(DamagedPictureCache, IsRasterisedAfreshAndWrittenAgain) {
    testing::TempDir dir;
    const testing::Frame uncached = homeFrame(nullptr);
    {
        PictureCache cold(dir.path());
        EXPECT_EQ(homeFrame(&cold).rgba, uncached.rgba) << "a cold run draws what an uncached one does";
        EXPECT_GT(cold.misses(), 10);
    }
    std::map<fs::path, std::string> stored;
    for (const fs::path& p : entries(dir.path())) stored[p] = bytesOf(p);
    ASSERT_GT(stored.size(), 10u);
    for (const auto& [p, bytes] : stored) GetParam().apply(p);
    {
        PictureCache damaged(dir.path());
        EXPECT_EQ(homeFrame(&damaged).rgba, uncached.rgba);
        EXPECT_GT(damaged.rebuilt(), 10);
    }
    // Each damaged entry was either never asked for again or made again exactly; none was served
    // (it would have stayed as it was).
    for (const auto& [p, bytes] : stored) {
        if (fs::exists(p)) {
            EXPECT_EQ(bytesOf(p), bytes) << p.filename();
        }
    }
    PictureCache warm(dir.path());
    EXPECT_EQ(homeFrame(&warm).rgba, uncached.rgba);
    EXPECT_GT(warm.hits(), 10);
    EXPECT_EQ(warm.rebuilt(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, DamagedPictureCache,
    ::testing::Values(
        Damage{"cutShort", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        Damage{"emptied", [](const fs::path& p) { fs::resize_file(p, 0); }},
        Damage{"onePixelChanged", [](const fs::path& p) { rewrite(p, [](std::string& b) { b[b.size() - 3] ^= 0x40; }); }},
        Damage{"keptPartMoved", [](const fs::path& p) { rewrite(p, [](std::string& b) { b[32] ^= 1; }); }},  // keep.x
        Damage{"otherFormat", [](const fs::path& p) { rewrite(p, [](std::string& b) { b[7] = '0'; }); }},
        Damage{"trailingBytes", [](const fs::path& p) { rewrite(p, [](std::string& b) { b += "xyz"; }); }}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(PictureCache, AChangedPictureIsNeverServedFromItsOldEntryAndAFolderThatCannotBeMadeCostsOnlySpeed) {
    testing::TempDir dir;
    const fs::path svg = dir.path() / "dot.svg";
    const auto write = [&](const char* colour) {
        std::ofstream(svg) << "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><circle cx='4' cy='4' r='3' fill='"
                           << colour << "'/></svg>";
    };
    write("red");
    SDL_Surface* part = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(part, nullptr, 0xff0000ff);
    const engine::KeptRaster raster{part, {0, 0, 8, 8}, {0, 0, 1, 1}, false};
    {
        PictureCache cache(dir.path() / "pictures");
        cache.store(svg, 8, 8, raster);
        std::optional<engine::KeptRaster> back = cache.load(svg, 8, 8);
        ASSERT_TRUE(back);
        EXPECT_EQ(0, std::memcmp(back->part->pixels, part->pixels, 8 * 8 * 4));
        SDL_FreeSurface(back->part);
        EXPECT_FALSE(cache.load(svg, 9, 8)) << "another size";
    }
    write("blue");
    EXPECT_FALSE(PictureCache(dir.path() / "pictures").load(svg, 8, 8)) << "the picture's own bytes changed";

    std::ofstream(dir.path() / "afile") << "x";
    PictureCache nowhere(dir.path() / "afile" / "pictures");
    nowhere.store(svg, 8, 8, raster);
    EXPECT_FALSE(nowhere.load(svg, 8, 8));
    SDL_FreeSurface(part);
}

TEST(PictureCache, PruningKeepsTheMostRecentlyUsedWithinItsSizeAndClearsStaleTemporaryFiles) {
    testing::TempDir dir;
    const auto now = fs::file_time_type::clock::now();
    const auto entry = [&](const std::string& name, int minutesAgo) {
        const fs::path p = dir.path() / name;
        std::ofstream(p) << std::string(1000, 'x');
        fs::last_write_time(p, now - std::chrono::minutes(minutesAgo));
        return p;
    };
    const fs::path newest = entry("a.px", 0), middle = entry("b.px", 5), oldest = entry("c.px", 50);
    const fs::path staleTemp = entry(".tmp-1-0-d.px", 10), freshTemp = entry(".tmp-2-0-e.px", 0);
    const fs::path other = entry("notes.txt", 100);
    PictureCache(dir.path()).prune(2500);
    EXPECT_TRUE(fs::exists(newest));
    EXPECT_TRUE(fs::exists(middle));
    EXPECT_FALSE(fs::exists(oldest));
    EXPECT_FALSE(fs::exists(staleTemp)) << "a write cut short";
    EXPECT_TRUE(fs::exists(freshTemp)) << "another run may be writing it";
    EXPECT_TRUE(fs::exists(other)) << "not the cache's own";
}

}  // namespace
}  // namespace pimbo
