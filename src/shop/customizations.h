#pragma once
// The saved look: the colours and item indices of the pet and its four rooms, kept in
// "/customizationlist.json" as one compact JSON object whose keys are the fields, in field order.
//
//   std::string text = toJson(look);               // {"bodypartsColor":"D8C4FFFF",...,"fridgeSprite":0}
//   std::string why;
//   if (!fromJson(text, look, &why)) log(why);     // what could be read is in look
//
// A colour is eight upper-case hex digits, red green blue alpha, without "#". An index points into
// the slot's sprite catalogue. Reading fills the fields whose keys it knows and ignores every other
// key; a missing key leaves its field as it was (read over the built-in default to get defaults).
// A text that is not a JSON object is not read at all. A known key with a value of the wrong type
// (a number where a colour belongs, a text or a fraction where an index belongs) is skipped like a
// missing key, and the other keys are still read. Whether a colour parses or an index lies inside
// its catalogue is for the code that applies the look.
#include <array>
#include <string>
#include <string_view>

#include "data/records.h"

namespace pimbo::shop {

struct customizations {
    std::string bodypartsColor = "FFFFFFFF";
    std::string eyesColor = "FFFFFFFF";
    std::string mouthColor = "FFFFFFFF";
    std::string handsfeetColor = "FFFFFFFF";
    std::string facialhairColor = "FFFFFFFF";
    std::string makeupColor = "FFFFFFFF";
    std::string glassesColor = "FFFFFFFF";
    std::string hatColor = "FFFFFFFF";
    std::string haticColor = "FFFFFFFF";
    std::string upperclothColor = "FFFFFFFF";
    std::string upperclothicColor = "FFFFFFFF";
    std::string bottomclothColor = "FFFFFFFF";
    std::string bedroomwallColor = "FFFFFFFF";
    std::string bathroomwallColor = "FFFFFFFF";
    std::string kitchenwallColor = "FFFFFFFF";
    std::string chestroomwallColor = "FFFFFFFF";
    std::string bedroomfloorColor = "FFFFFFFF";
    std::string bathroomfloorColor = "FFFFFFFF";
    std::string kitchenfloorColor = "FFFFFFFF";
    std::string chestroomfloorColor = "FFFFFFFF";
    std::string bedColor = "FFFFFFFF";
    std::string lampbodyColor = "FFFFFFFF";
    std::string lampfootColor = "FFFFFFFF";
    std::string soapColor = "FFFFFFFF";
    std::string fridgeColor = "FFFFFFFF";

    int facialhairSprite = 0;
    int makeupSprite = 0;
    int glassesSprite = 0;
    int hatSprite = 0;
    int haticSprite = 0;  // kept equal to hatSprite
    int upperclothSprite = 0;
    int upperclothicSprite = 0;  // kept equal to upperclothSprite
    int bottomclothSprite = 0;
    int bedroomwallSprite = 0;
    int bathroomwallSprite = 0;
    int kitchenwallSprite = 0;
    int chestroomwallSprite = 0;
    int bedroomfloorSprite = 0;
    int bathroomfloorSprite = 0;
    int kitchenfloorSprite = 0;
    int chestroomfloorSprite = 0;
    int bedSprite = 0;
    int lampbodySprite = 0;
    int lampfootSprite = 0;  // kept equal to lampbodySprite
    int soapSprite = 0;
    int fridgeSprite = 0;

    friend bool operator==(const customizations&, const customizations&) = default;
};

// The mini-games' copy of the same record: the same fields, read from the same file.
struct customizationsforgames : customizations {};

// The record's fields in file order: first the 25 colours, then the 21 indices.
struct LookColorField {
    std::string_view key;
    std::string customizations::*member;
};
struct LookIndexField {
    std::string_view key;
    int customizations::*member;
};
extern const std::array<LookColorField, 25> kLookColorFields;
extern const std::array<LookIndexField, 21> kLookIndexFields;

// The file the look is kept in, in the save folder, and the name of its built-in default.
inline constexpr std::string_view kLookFile = "/customizationlist.json";
inline constexpr std::string_view kDefaultLookText = "customizationlist";

std::string toJson(const customizations& r);
// True when every known key was read (see data::ReadResult); `why` (when given) says what is
// wrong: the parse error, or each skipped key and its value.
data::ReadResult fromJson(std::string_view text, customizations& into, std::string* why = nullptr);

// The built-in default look; a record of white and nothing worn when the program carries none that
// can be read (one log line then says so).
customizations defaultLook();

}  // namespace pimbo::shop
