#include "engine/tuning.h"

namespace pimbo::engine {

Tuning Tuning::fromTexts(std::string_view builtin, std::string_view override) {
    nlohmann::json table = builtin.empty() ? nlohmann::json::object() : nlohmann::json::parse(builtin);
    if (!override.empty()) {
        nlohmann::json over = nlohmann::json::parse(override);
        for (auto& [component, fields] : over.items()) {
            if (!fields.is_object()) continue;
            for (auto& [field, v] : fields.items()) table[component][field] = v;
        }
    }
    return Tuning(std::move(table));
}

const nlohmann::json* Tuning::value(std::string_view component, std::string_view field) const {
    auto c = table_.find(std::string(component));
    if (c == table_.end() || !c->is_object()) return nullptr;
    auto f = c->find(std::string(field));
    return f == c->end() ? nullptr : &*f;
}

float Tuning::number(std::string_view component, std::string_view field, float fallback) const {
    const auto* v = value(component, field);
    return v && v->is_number() ? v->get<float>() : fallback;
}

int Tuning::integer(std::string_view component, std::string_view field, int fallback) const {
    const auto* v = value(component, field);
    return v && v->is_number() ? static_cast<int>(v->get<double>()) : fallback;
}

std::string Tuning::text(std::string_view component, std::string_view field, std::string_view fallback) const {
    const auto* v = value(component, field);
    return v && v->is_string() ? v->get<std::string>() : std::string(fallback);
}

}  // namespace pimbo::engine
