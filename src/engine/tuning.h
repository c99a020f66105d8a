#pragma once
// Tuning values of the scenes (speeds, spawn intervals, clock lengths ...), keyed by component and
// field: {"homescript": {"howMinutesPer1Hunger": 12}}. The built-in table comes from
// assets/tuning.json; a file given with --tuning overrides any of its values.
//
// Every number is kept within the range the game's arithmetic needs (tuningRanges()): a clock or a
// period that divides or repeats stays above 0, a count that loops stays small. A value outside
// it is put back to the built-in table's (or, when that one is out too, left to the reader's own
// default), with one note naming the key, the value and the range; the runtime logs the notes as
// it starts.
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pimbo::engine {

struct TuningRange {
    std::string_view component, field;
    double min, max;
    bool aboveMin = false;  // the minimum itself is out: a duration something is divided by
};
// The values the game needs within a range of their own.
std::span<const TuningRange> tuningRanges();
// Any other number stays within ± this: far past every distance, speed and angle of the game, and
// well inside what a float or an int holds.
inline constexpr double kAnyTuningNumberLimit = 1e6;

class Tuning {
public:
    Tuning() = default;
    explicit Tuning(nlohmann::json table) : table_(std::move(table)) {}
    // Parses the built-in table, lays the override text over it and keeps every number within its
    // range. Throws on malformed or too deeply nested JSON, with a short message.
    static Tuning fromTexts(std::string_view builtin, std::string_view override = {});
    // What is wrong with an override text, or nothing: it must be JSON (nested no deeper than any
    // table of ours) and may only set values the built-in table has, each of the kind the table
    // gives it, since a misspelt name would otherwise change nothing, silently. The message names
    // what is wrong by a short excerpt, never whole.
    static std::optional<std::string> overrideProblem(std::string_view builtin, std::string_view override);

    float number(std::string_view component, std::string_view field, float fallback) const;
    int integer(std::string_view component, std::string_view field, int fallback) const;
    std::string text(std::string_view component, std::string_view field, std::string_view fallback) const;
    const nlohmann::json* value(std::string_view component, std::string_view field) const;
    const nlohmann::json& table() const { return table_; }
    // One line for each value that was out of its range: "tuning: game1.spawntime 0 is outside its
    // range (above 0, at most 60); the default 1 is kept".
    const std::vector<std::string>& notes() const { return notes_; }

private:
    nlohmann::json table_ = nlohmann::json::object();
    std::vector<std::string> notes_;
};

}  // namespace pimbo::engine
