#include "shop/owned_look.h"

#include <initializer_list>

namespace pimbo::shop {

namespace {

using C = customizations;

// One matrix row: the index that decides ownership, the indices that follow it, and its colours.
struct SlotFields {
    // Has to match the slot's position in the shop catalogue's slot table, as it is handed to
    // `bought`.
    int row;
    int C::*index;
    std::initializer_list<int C::*> followers;
    std::initializer_list<std::string C::*> colours;
};

const SlotFields kSlots[] = {
    {0, &C::facialhairSprite, {}, {&C::facialhairColor}},
    {1, &C::makeupSprite, {}, {&C::makeupColor}},
    {2, &C::glassesSprite, {}, {&C::glassesColor}},
    {3, &C::hatSprite, {&C::haticSprite}, {&C::hatColor, &C::haticColor}},
    {4, &C::upperclothSprite, {&C::upperclothicSprite}, {&C::upperclothColor, &C::upperclothicColor}},
    {5, &C::bottomclothSprite, {}, {&C::bottomclothColor}},
    {6, &C::bedroomwallSprite, {}, {&C::bedroomwallColor}},
    {7, &C::bathroomwallSprite, {}, {&C::bathroomwallColor}},
    {8, &C::kitchenwallSprite, {}, {&C::kitchenwallColor}},
    {9, &C::chestroomwallSprite, {}, {&C::chestroomwallColor}},
    {10, &C::bedroomfloorSprite, {}, {&C::bedroomfloorColor}},
    {11, &C::bathroomfloorSprite, {}, {&C::bathroomfloorColor}},
    {12, &C::kitchenfloorSprite, {}, {&C::kitchenfloorColor}},
    {13, &C::chestroomfloorSprite, {}, {&C::chestroomfloorColor}},
    {14, &C::bedSprite, {}, {&C::bedColor}},
    {15, &C::lampbodySprite, {&C::lampfootSprite}, {&C::lampbodyColor, &C::lampfootColor}},
    {16, &C::soapSprite, {}, {&C::soapColor}},
    {17, &C::fridgeSprite, {}, {&C::fridgeColor}},
};

}  // namespace

customizations ownedLook(const customizations& shown, const customizations& saved,
                         const std::function<bool(int, int)>& bought) {
    customizations out = shown;
    for (const SlotFields& s : kSlots) {
        const int index = shown.*s.index;
        // Index 0 is settled before `bought` is asked, which expects 1 or more. With hat 4 shown
        // but not bought and hat 2 saved, both hat indices become 2 and both hat colours come from
        // the file.
        if (index == 0 || bought(s.row, index)) continue;
        out.*s.index = saved.*s.index;
        for (auto f : s.followers) out.*f = saved.*f;
        for (auto c : s.colours) out.*c = saved.*c;
    }
    return out;
}

SlotColours slotColours(int C::*index) {
    for (const SlotFields& s : kSlots)
        if (s.index == index) return {s.row, std::vector<std::string C::*>(s.colours)};
    return {};
}

}  // namespace pimbo::shop
