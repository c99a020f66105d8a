#include "engine/tuning.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/json_text.h"

namespace pimbo::engine {

namespace {

// 365 days of 24 × 60 minutes.
constexpr double kYearOfMinutes = 525600;

// A clock, a period or a size that is divided by or repeats: above 0. A delay or a tween's length:
// 0 (the next frame) or more. Counts that loop: small. The upper ends keep a game playable and
// its loops short, far past any value a designer would try.
constexpr TuningRange kRanges[] = {
    {"homescript", "howMinutesPer1Hunger", 1, kYearOfMinutes},
    {"homescript", "howMinutesPer1Energy", 1, kYearOfMinutes},
    {"dragdropsoap", "timeGoingBed", 0, 60, true},
    {"dragdropsoap", "lerpTime", 0, 1000, true},

    {"game1", "timertime", 0, 3600, true},
    {"game1", "spawntime", 0, 60, true},
    {"game1", "bombspawntime", 0, 600, true},
    {"game1", "extratimespawntime", 0, 600, true},
    {"game1", "duration", 0, 600, true},

    {"game2", "petScale", 0, 10, true},
    {"game2", "petWidth", 0, 10, true},
    {"game2", "petHeight", 0, 10, true},
    {"game2", "gravityScale", 0, 100},
    {"game2", "velocity", 0, 100},
    {"game2", "obsSpeed", 0, 100, true},
    {"game2", "gap", 0, 20, true},
    {"game2", "pillarWidth", 0, 20, true},
    {"game2", "gapZoneWidth", 0, 20, true},
    {"game2", "timeBetweenSpawn", 0, 60, true},
    {"game2", "obsLifetime", 0, 600},
    {"game2", "cloudMinSpeed", 0, 100},
    {"game2", "cloudMaxSpeed", 0, 100},

    {"game5", "jumpDelay", 0, 60},
    {"game5", "jumpTime", 0, 60},
    {"game5", "destroyerDelay", 0, 60},
    {"game5", "destroyerTime", 0, 60},
    {"game5", "viewTime", 0, 60},
    {"game5", "breakDelay", 0, 60},
    {"game5", "explosionLasts", 0, 60},
    {"game5", "hardFrom", 0, 1e9},
    {"game5", "topUpRows", 0, 200},
    {"game5", "petScale", 0, 10, true},
    {"game5", "petDensity", 0, 1000, true},

    {"game4", "timertime", 0, 3600, true},
    {"game4", "headScale", 0, 10, true},
    {"game4", "popScale", 0, 10, true},
    {"game4", "popSeconds", 0, 60},

    {"game3platformcontroller", "ranYMin", 0, 50, true},
    {"game3platformcontroller", "ranYMax", 0, 50, true},
    // Out of a draw of 0 … 99: up to -1 is none of that kind.
    {"game3platformcontroller", "cloudUpTo", -1, 100},
    {"game3platformcontroller", "movingUpTo", -1, 100},
    {"game3platformcontroller", "tiltSpeed", 0, 1000},
    {"game3platformcontroller", "tiltRiseSeconds", 0, 60},
    {"game3platformcontroller", "tiltFallSeconds", 0, 60},
    {"game3platformcontroller", "maxPetX", 0, 100},
    {"game3platformcontroller", "batch", 1, 1000},
    {"game3platformcontroller", "refillAtOrBelow", 0, 1000},
    {"game3charactercontroller", "petScale", 0, 10, true},
    {"game3charactercontroller", "bounceHeight", 0, 100, true},
    {"game3charactercontroller", "comboSeconds", 0, 600},
    {"game3platform", "width", 0, 20, true},
    {"game3platform", "height", 0, 20, true},
    {"game3platform", "movingSpeedMin", 0, 100},
    {"game3platform", "movingSpeedMax", 0, 100},
    {"game3platform", "slideLimit", 0, 100},
    {"game3destroyer", "width", 0, 1000, true},
    {"game3sky", "colorStep", 0, 1e6, true},

    {"game6", "timertime", 0, 3600, true},
    {"game6", "fallTime", 0, 60},
    {"game6", "pressLock", 0, 60},
    {"game6", "missPenalty", 0, 3600},
    {"game6", "maxDeals", 0, 1000},
    {"game6", "headSize", 0, 10, true},
};

constexpr TuningRange kAnyNumber{"", "", -kAnyTuningNumberLimit, kAnyTuningNumberLimit};

// The first entry matching both names exactly wins, so a second entry for the same pair would have
// no effect. The reference points at static data and stays valid.
const TuningRange& rangeOf(std::string_view component, std::string_view field) {
    for (const TuningRange& r : kRanges)
        if (r.component == component && r.field == field) return r;
    return kAnyNumber;
}

// The value must already be known to be a number, as get<double>() throws on other types. The
// upper end is always included, the lower one only without aboveMin: for game1.spawntime, above 0
// and up to 60, 0 fails while 0.01 and 60 pass.
bool within(const nlohmann::json& v, const TuningRange& r) {
    const double d = v.get<double>();
    return std::isfinite(d) && (r.aboveMin ? d > r.min : d >= r.min) && d <= r.max;
}

// Ten significant digits print whole limits without a decimal tail: 525600 stays "525600".
std::string numberText(double d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", d);
    return text;
}

std::string rangeText(const TuningRange& r) {
    return r.aboveMin ? "above " + numberText(r.min) + ", at most " + numberText(r.max)
                      : numberText(r.min) + " to " + numberText(r.max);
}

}  // namespace

std::span<const TuningRange> tuningRanges() { return kRanges; }

namespace {

// Parsed through the bounded reader; a text it refuses throws, with its short reason.
nlohmann::json parsed(std::string_view text, const char* what) {
    nlohmann::json out;
    if (auto problem = platform::parseJson(text, out)) throw std::runtime_error(std::string(what) + ": " + *problem);
    return out;
}

const char* kindOf(const nlohmann::json& v) {
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a text";
    if (v.is_boolean()) return "true or false";
    if (v.is_array()) return "a list";
    if (v.is_object()) return "an object";
    return "null";
}

std::string keysOf(const nlohmann::json& object) {
    std::string out;
    for (const auto& [key, v] : object.items()) out += (out.empty() ? "" : ", ") + key;
    return out;
}

std::string quoted(const std::string& s) { return "\"" + platform::excerpt(s) + "\""; }

}  // namespace

std::optional<std::string> Tuning::overrideProblem(std::string_view builtinText, std::string_view overrideText) {
    nlohmann::json builtin, over;
    if (auto problem = platform::parseJson(builtinText, builtin)) return "the built-in table is broken: " + *problem;
    if (auto problem = platform::parseJson(overrideText, over)) return "is not valid JSON: " + *problem;
    if (!over.is_object())
        return std::string("it must be {\"component\": {\"field\": value}}, not ") + kindOf(over) +
               "; the components are " + keysOf(builtin);
    for (const auto& [component, fields] : over.items()) {
        auto known = builtin.find(component);
        if (known == builtin.end() || !known->is_object())
            return "no component " + quoted(component) + "; the components are " + keysOf(builtin);
        if (!fields.is_object())
            return platform::excerpt(component) + " must hold fields, not " + kindOf(fields) + "; its fields are " +
                   keysOf(*known);
        for (const auto& [field, v] : fields.items()) {
            auto was = known->find(field);
            if (was == known->end())
                return component + " has no field " + quoted(field) + "; its fields are " + keysOf(*known);
            bool sameKind = (was->is_number() && v.is_number()) || was->type() == v.type();
            if (!sameKind)
                return component + "." + field + " must be " + kindOf(*was) + ", not " + platform::excerptOf(v, 40);
        }
    }
    return std::nullopt;
}

Tuning Tuning::fromTexts(std::string_view builtin, std::string_view override) {
    const nlohmann::json shipped = builtin.empty() ? nlohmann::json::object() : parsed(builtin, "the built-in tuning");
    nlohmann::json table = shipped;
    if (!override.empty()) {
        nlohmann::json over = parsed(override, "the tuning override");
        for (auto& [component, fields] : over.items()) {
            if (!fields.is_object()) continue;
            for (auto& [field, v] : fields.items()) table[component][field] = v;
        }
    }

    std::vector<std::string> notes;
    if (table.is_object())
        for (auto& [component, fields] : table.items()) {
            if (!fields.is_object()) continue;
            for (auto it = fields.begin(); it != fields.end();) {
                const TuningRange& range = rangeOf(component, it.key());
                if (!it->is_number() || within(*it, range)) {
                    ++it;
                    continue;
                }
                std::string note = "tuning: " + platform::excerpt(component) + "." + platform::excerpt(it.key()) + " " + platform::excerptOf(*it, 24) +
                                   " is outside its range (" + rangeText(range) + "); ";
                const nlohmann::json* builtIn = nullptr;
                if (auto c = shipped.find(component); c != shipped.end() && c->is_object())
                    if (auto f = c->find(it.key()); f != c->end() && f->is_number() && within(*f, range)) builtIn = &*f;
                if (builtIn) {
                    *it = *builtIn;
                    note += "the default " + platform::excerptOf(*builtIn, 24) + " is kept";
                    ++it;
                } else {
                    it = fields.erase(it);
                    note += "the game's own default is used";
                }
                notes.push_back(std::move(note));
            }
        }
    Tuning tuning(std::move(table));
    tuning.notes_ = std::move(notes);
    return tuning;
}

// Returns nullptr when the component or field is absent, or the component is not an object. The
// pointer leads into table_, so it must not outlive this Tuning.
const nlohmann::json* Tuning::value(std::string_view component, std::string_view field) const {
    auto c = table_.find(std::string(component));
    if (c == table_.end() || !c->is_object()) return nullptr;
    auto f = c->find(std::string(field));
    return f == c->end() ? nullptr : &*f;
}

float Tuning::number(std::string_view component, std::string_view field, float fallback) const {
    const auto* v = value(component, field);
    if (!v || !v->is_number()) return fallback;
    const double d = v->get<double>();
    // Converting a double beyond float's range is undefined behaviour, so the limit is tested
    // before the cast.
    return std::isfinite(d) && std::fabs(d) <= FLT_MAX ? static_cast<float>(d) : fallback;
}

int Tuning::integer(std::string_view component, std::string_view field, int fallback) const {
    const auto* v = value(component, field);
    if (!v || !v->is_number()) return fallback;
    const double d = v->get<double>();
    // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2. The bounds are
    // tested first because casting a double outside int's range is undefined.
    return d >= INT_MIN && d <= INT_MAX ? static_cast<int>(d) : fallback;
}

// A number is not turned into text: a field holding 5 yields the fallback, while an empty string
// that is present is returned as it is.
std::string Tuning::text(std::string_view component, std::string_view field, std::string_view fallback) const {
    const auto* v = value(component, field);
    return v && v->is_string() ? v->get<std::string>() : std::string(fallback);
}

}  // namespace pimbo::engine
