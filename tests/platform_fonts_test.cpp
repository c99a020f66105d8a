// Fonts found by family name through fontconfig, as the game's texts use them.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fonts.h"

namespace pimbo::platform {
namespace {

TEST(Fonts, TheGamesFamilyIsFoundInBothWeights) {
    auto regular = findFont(kFontFamily, FontWeight::Regular);
    auto bold = findFont(kFontFamily, FontWeight::Bold);
    // Both results must be there before the lines below reach into them, so this stops the test
    // instead of going on.
    ASSERT_TRUE(regular && bold) << "fonts-dejavu-core is in deps.txt";
    EXPECT_TRUE(regular->exact);
    EXPECT_TRUE(bold->exact);
    EXPECT_NE(regular->file, bold->file);
    EXPECT_NE(bold->file.find("Bold"), std::string::npos) << bold->file;
    EXPECT_TRUE(std::filesystem::exists(regular->file));
    EXPECT_EQ(fontFile(FontWeight::Bold), bold->file);
}

TEST(Fonts, AMissingFamilyIsToldApartFromItsStandIn) {
    auto f = findFont("No Such Family Here", FontWeight::Regular);
    // Finding nothing is accepted too. A family that is found must admit through exact that it is
    // another one, and must still name a file that exists.
    if (f) {
        EXPECT_FALSE(f->exact) << f->family;
        EXPECT_TRUE(std::filesystem::exists(f->file));
    }
}

}  // namespace
}  // namespace pimbo::platform
