// The shop's automation scenario of tests/scripts/, run through the real program headless: dressing
// the pet and decorating the kitchen on a level-5 save. What the script prints and the save files it
// leaves are checked: exactly what was bought and recoloured is kept, and nothing tried on.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/builtin_texts.h"
#include "shop/shop_catalogue.h"
#include "support/run_pimbo.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using nlohmann::json;

TEST(ShopScripts, DressAndDecorateKeepsExactlyWhatWasBought) {
    testing::TempDir dir;
    const auto save = dir.path() / "save";
    std::filesystem::create_directories(save);
    const auto catalogue = shop::loadShopCatalogue(std::filesystem::path(PIMBO_ASSET_DIR) / "shopitems.json");
    const auto* cloth = catalogue.find(shop::slotRow("uppercloth"), 5);
    const auto* hat = catalogue.find(shop::slotRow("hat"), 6);
    ASSERT_TRUE(cloth && hat);
    ASSERT_GT(cloth->buttonlevel, 5) << "the cloth must still be locked at level 5";
    // Enough for the cloth and half the hat's unlocking, whatever the prices are.
    const int coins = cloth->unlockprice + cloth->buyprice + hat->unlockprice / 2;
    const int left = coins - cloth->unlockprice - cloth->buyprice;
    json infos = json::parse(*builtinText("infos"));
    infos["levelinfo"] = 5;
    infos["moneyinfo"] = coins;
    std::ofstream(save / "infos.json") << infos.dump();

    testing::PimboRun r =
        testing::runPimbo(testing::testScript("shop_dress_and_decorate.pimbo"), save, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;

    std::vector<std::string> printed;
    for (const auto& l : r.lines())
        if (l == "true" || l == "false" || (!l.empty() && l.find_first_not_of("0123456789") == std::string::npos))
            printed.push_back(l);
    EXPECT_EQ(printed, (std::vector<std::string>{"true", std::to_string(hat->unlockprice), std::to_string(cloth->unlockprice),
                                                 std::to_string(cloth->buyprice), "false", std::to_string(left),
                                                 std::to_string(hat->unlockprice - left)}));

    auto file = [&](const char* name) {
        std::ifstream in(save / name);
        return json::parse(in);
    };
    json look = file("customizationlist.json");
    json fallback = json::parse(*builtinText("customizationlist"));
    json palettes = json::parse(testing::slurp(std::filesystem::path(PIMBO_ASSET_DIR) / "shopitems.json"))["palettes"];
    EXPECT_EQ(look["upperclothSprite"], 5);
    EXPECT_EQ(look["upperclothicSprite"], 5);
    EXPECT_EQ(look["hatSprite"], 0) << "the hat was only tried on";
    EXPECT_EQ(look["bodypartsColor"], palettes["fur"][1]);
    EXPECT_EQ(look["kitchenwallColor"], palettes["walls"][5]);
    for (const char* same : {"hatColor", "bedroomwallColor", "bedColor", "eyesColor", "kitchenwallSprite"})
        EXPECT_EQ(look[same], fallback[same]) << same;

    json items = file("buyeditems.json");
    EXPECT_EQ(items["uppercloth5"], 2);
    EXPECT_EQ(items["hat6"], 0);
    int bought = 0;
    for (auto& [key, value] : items.items()) bought += value == 2;
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(items["uppercloth4"], 1) << "unlocked by level 5";
    EXPECT_EQ(file("infos.json")["moneyinfo"], left);
}

}  // namespace
}  // namespace pimbo
