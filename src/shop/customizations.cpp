/*
 * Turns a look into JSON text and back by walking two tables that pair each key with a member
 * pointer, so writing and reading share one list of fields. Reading goes in two stages: a text
 * that is no JSON object is refused before any field is touched, then each known key is checked
 * and stored on its own. The built-in default look passes through the same reader, starting from
 * the white values of the record.
 */
#include "shop/customizations.h"

#include "platform/json_text.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/builtin_texts.h"
#include "platform/log.h"

namespace pimbo::shop {

using R = customizations;

// A field added to the record is neither written nor read until it has an entry here or in the
// index table. The array sizes are part of the declarations in the header and have to grow with
// them.
const std::array<LookColorField, 25> kLookColorFields{{
    {"bodypartsColor", &R::bodypartsColor},
    {"eyesColor", &R::eyesColor},
    {"mouthColor", &R::mouthColor},
    {"handsfeetColor", &R::handsfeetColor},
    {"facialhairColor", &R::facialhairColor},
    {"makeupColor", &R::makeupColor},
    {"glassesColor", &R::glassesColor},
    {"hatColor", &R::hatColor},
    {"haticColor", &R::haticColor},
    {"upperclothColor", &R::upperclothColor},
    {"upperclothicColor", &R::upperclothicColor},
    {"bottomclothColor", &R::bottomclothColor},
    {"bedroomwallColor", &R::bedroomwallColor},
    {"bathroomwallColor", &R::bathroomwallColor},
    {"kitchenwallColor", &R::kitchenwallColor},
    {"chestroomwallColor", &R::chestroomwallColor},
    {"bedroomfloorColor", &R::bedroomfloorColor},
    {"bathroomfloorColor", &R::bathroomfloorColor},
    {"kitchenfloorColor", &R::kitchenfloorColor},
    {"chestroomfloorColor", &R::chestroomfloorColor},
    {"bedColor", &R::bedColor},
    {"lampbodyColor", &R::lampbodyColor},
    {"lampfootColor", &R::lampfootColor},
    {"soapColor", &R::soapColor},
    {"fridgeColor", &R::fridgeColor},
}};

const std::array<LookIndexField, 21> kLookIndexFields{{
    {"facialhairSprite", &R::facialhairSprite},
    {"makeupSprite", &R::makeupSprite},
    {"glassesSprite", &R::glassesSprite},
    {"hatSprite", &R::hatSprite},
    {"haticSprite", &R::haticSprite},
    {"upperclothSprite", &R::upperclothSprite},
    {"upperclothicSprite", &R::upperclothicSprite},
    {"bottomclothSprite", &R::bottomclothSprite},
    {"bedroomwallSprite", &R::bedroomwallSprite},
    {"bathroomwallSprite", &R::bathroomwallSprite},
    {"kitchenwallSprite", &R::kitchenwallSprite},
    {"chestroomwallSprite", &R::chestroomwallSprite},
    {"bedroomfloorSprite", &R::bedroomfloorSprite},
    {"bathroomfloorSprite", &R::bathroomfloorSprite},
    {"kitchenfloorSprite", &R::kitchenfloorSprite},
    {"chestroomfloorSprite", &R::chestroomfloorSprite},
    {"bedSprite", &R::bedSprite},
    {"lampbodySprite", &R::lampbodySprite},
    {"lampfootSprite", &R::lampfootSprite},
    {"soapSprite", &R::soapSprite},
    {"fridgeSprite", &R::fridgeSprite},
}};

namespace {

using Json = nlohmann::ordered_json;

// Indent -1 gives one line without spaces. With the `replace` handler, bytes that are not valid
// UTF-8 become the replacement character; the default handler would throw, even while a message
// about a bad value is being put together.
std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

std::string toJson(const customizations& r) {
    Json j = Json::object();
    // The ordered JSON type keeps insertion order, so these two loops fix the order of the keys in
    // the file.
    for (const auto& f : kLookColorFields) j[std::string(f.key)] = r.*f.member;
    for (const auto& f : kLookIndexFields) j[std::string(f.key)] = r.*f.member;
    return dump(j);
}

data::ReadResult fromJson(std::string_view text, customizations& into, std::string* why) {
    Json j;
    if (auto problem = platform::parseJson(text, j)) {
        if (why) *why = *problem;
        return {};
    }
    if (!j.is_object()) {
        if (why) *why = "not a JSON object";
        return {};
    }

    data::ReadResult read{.object = true};
    if (why) why->clear();
    // Counts the bad value and appends to `why`, with "; " between entries: a text "x" under
    // hatSprite adds `hatSprite is "x", not a whole number`. The field itself is left as it was.
    auto skip = [&](std::string_view key, const Json& value, std::string_view wanted) {
        ++read.skipped;
        if (why)
            *why += (why->empty() ? "" : "; ") + std::string(key) + " is " + dump(value) + ", " + std::string(wanted);
    };
    for (const auto& f : kLookColorFields) {
        auto it = j.find(std::string(f.key));
        if (it == j.end()) continue;  // a missing key keeps what was there
        if (it->is_string())
            into.*f.member = it->get<std::string>();
        else
            skip(f.key, *it, "not a colour text");
    }
    for (const auto& f : kLookIndexFields) {
        auto it = j.find(std::string(f.key));
        if (it == j.end()) continue;
        bool fits = false;
        // The library also reports unsigned numbers as integers, so this test has to come first.
        // 3000000000 is compared as unsigned and fails against 2147483647, -1 goes to the signed
        // branch and fits, and 2.0 is a float that fits neither.
        if (it->is_number_unsigned())
            fits = it->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
        else if (it->is_number_integer())
            fits = it->get<int64_t>() >= std::numeric_limits<int>::min() &&
                   it->get<int64_t>() <= std::numeric_limits<int>::max();
        if (fits)
            into.*f.member = static_cast<int>(it->get<int64_t>());
        else
            skip(f.key, *it, "not a whole number");
    }
    return read;
}

customizations defaultLook() {
    customizations look;
    auto text = builtinText(kDefaultLookText);
    // Stays "missing" when there is no built-in text, since `||` then never calls fromJson;
    // otherwise fromJson replaces it.
    std::string why = "missing";
    if (!text || !fromJson(*text, look, &why))
        platform::log("the built-in default look cannot be read (" + why + "); starting from white");
    return look;
}

}  // namespace pimbo::shop
