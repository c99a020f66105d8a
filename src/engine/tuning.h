#pragma once
// Tuning values of the scenes (speeds, spawn intervals, clock lengths ...), keyed by component and
// field: {"homescript": {"howMinutesPer1Hunger": 12}}. The built-in table comes from
// assets/tuning.json; a file given with --tuning overrides any of its values.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace pimbo::engine {

class Tuning {
public:
    Tuning() = default;
    explicit Tuning(nlohmann::json table) : table_(std::move(table)) {}
    // Parses the built-in table, then lays the override text over it. Throws on malformed JSON.
    static Tuning fromTexts(std::string_view builtin, std::string_view override = {});

    float number(std::string_view component, std::string_view field, float fallback) const;
    int integer(std::string_view component, std::string_view field, int fallback) const;
    std::string text(std::string_view component, std::string_view field, std::string_view fallback) const;
    const nlohmann::json* value(std::string_view component, std::string_view field) const;
    const nlohmann::json& table() const { return table_; }

private:
    nlohmann::json table_ = nlohmann::json::object();
};

}  // namespace pimbo::engine
