#include "shop/shop_catalogue.h"

#include "platform/json_text.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/color.h"
#include "platform/log.h"

namespace pimbo::shop {

namespace {

// The position in this table is the matrix row, so "hat" is row 3 with items 1 to 6. Reordering
// would make the rows disagree with the slot table used for owned looks. The lamp is one row
// although its body and foot are separate fields of the look.
constexpr std::array<ShopSlot, kShopSlots> kSlots{{
    {"facialhair", 10},    {"makeup", 8},         {"glasses", 10},       {"hat", 6},
    {"uppercloth", 9},     {"bottomcloth", 4},    {"bedroomwall", 7},    {"bathroomwall", 7},
    {"kitchenwall", 7},    {"chestroomwall", 7},  {"bedroomfloor", 6},   {"bathroomfloor", 6},
    {"kitchenfloor", 6},   {"chestroomfloor", 6}, {"bed", 3},            {"lamp", 4},
    {"soap", 3},           {"fridge", 3},
}};

constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();

void skip(size_t entry, const std::string& why) {
    platform::log("shopitems.json: item " + std::to_string(entry) + " left out: " + why);
}

}  // namespace

const std::array<ShopSlot, kShopSlots>& shopSlots() { return kSlots; }

int slotRow(std::string_view name) {
    for (int r = 0; r < kShopSlots; ++r)
        if (kSlots[static_cast<size_t>(r)].name == name) return r;
    return -1;
}

std::vector<ShopItem> ShopCatalogue::itemsOf(int row) const {
    std::vector<ShopItem> out;
    for (const auto& i : items)
        if (i.row == row) out.push_back(i);
    // Returns sorted copies and leaves the file order of `items` alone. The parser lets in one
    // item per cell, so no two of them compare equal here.
    std::sort(out.begin(), out.end(), [](const ShopItem& a, const ShopItem& b) { return a.index < b.index; });
    return out;
}

const ShopItem* ShopCatalogue::find(int row, int index) const {
    for (const auto& i : items)
        if (i.row == row && i.index == index) return &i;
    return nullptr;
}

ShopCatalogue parseShopCatalogue(std::string_view json) {
    ShopCatalogue c;
    nlohmann::json doc;
    if (platform::parseJson(json, doc)) doc = nlohmann::json();
    if (doc.is_discarded() || !doc.is_object()) {
        platform::log("shopitems.json cannot be parsed; the shop has no items");
        return c;
    }
    if (auto p = doc.find("palettes"); p != doc.end() && p->is_object()) {
        for (auto& [name, list] : p->items()) {
            if (!list.is_array()) continue;
            auto& out = c.palettes[name];
            for (auto& colour : list) {
                if (colour.is_string() && engine::parseHtmlColor("#" + colour.get<std::string>()))
                    out.push_back(colour.get<std::string>());
                else
                    platform::log("shopitems.json: palette " + name + " has a colour that does not parse; left out");
            }
        }
    }
    auto list = doc.find("items");
    if (list == doc.end() || !list->is_array()) {
        platform::log("shopitems.json has no item list; the shop has no items");
        return c;
    }
    std::set<std::pair<int, int>> taken;
    for (size_t n = 0; n < list->size(); ++n) {
        const auto& e = (*list)[n];
        // A whole number that fits the game's counters; one past 2^31 - 1 would wrap (a price of
        // 2^32 would make the item free).
        std::string tooBig;
        auto integer = [&](const char* key, int& out) {
            auto f = e.find(key);
            if (f == e.end() || !f->is_number_integer()) return false;
            const bool fits = f->is_number_unsigned()
                                  ? f->get<std::uint64_t>() <= std::uint64_t{kLargest}
                                  : f->get<std::int64_t>() >= -std::int64_t{kLargest} - 1 &&
                                        f->get<std::int64_t>() <= std::int64_t{kLargest};
            if (!fits) {
                if (tooBig.empty()) tooBig = std::string(key) + " " + f->dump() + " is outside 0 to " + std::to_string(kLargest);
                return false;
            }
            out = static_cast<int>(f->get<std::int64_t>());
            return true;
        };
        ShopItem item;
        if (!e.is_object() || !e.contains("slot") || !e["slot"].is_string()) {
            skip(n, "no slot");
            continue;
        }
        const std::string slot = e["slot"].get<std::string>();
        item.row = slotRow(slot);
        if (item.row < 0) {
            skip(n, "unknown slot \"" + slot + "\"");
            continue;
        }
        if (!integer("index", item.index) || !integer("buttonlevel", item.buttonlevel) ||
            !integer("unlockprice", item.unlockprice) || !integer("buyprice", item.buyprice) ||
            !e.contains("picture") || !e["picture"].is_string()) {
            skip(n, tooBig.empty() ? "a field is missing or not a whole number" : tooBig);
            continue;
        }
        item.picture = e["picture"].get<std::string>();
        const int columns = kSlots[static_cast<size_t>(item.row)].columns;
        if (item.index < 1 || item.index > columns) {
            skip(n, slot + " has items 1 to " + std::to_string(columns) + ", not " + std::to_string(item.index));
            continue;
        }
        if (item.unlockprice < 0 || item.buyprice < 0) {
            skip(n, "a negative price");
            continue;
        }
        if (item.buttonlevel < 1) {
            skip(n, "a level below 1");
            continue;
        }
        if (!taken.insert({item.row, item.index}).second) {
            skip(n, slot + " " + std::to_string(item.index) + " has a button already");
            continue;
        }
        c.items.push_back(std::move(item));
    }
    return c;
}

ShopCatalogue loadShopCatalogue(const std::filesystem::path& file) {
    // Binary mode hands the bytes to the parser without line-end translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        platform::log("shopitems.json cannot be opened; the shop has no items");
        return {};
    }
    std::stringstream s;
    s << in.rdbuf();
    return parseShopCatalogue(s.str());
}

}  // namespace pimbo::shop
