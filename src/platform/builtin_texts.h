#pragma once
// Texts compiled into the program from assets/defaults/*.json and assets/tuning.json.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pimbo {

const std::map<std::string, std::string_view, std::less<>>& builtinTexts();

// The built-in text of that name, or nothing when the program carries none.
inline std::optional<std::string_view> builtinText(std::string_view name) {
    const auto& all = builtinTexts();
    auto it = all.find(name);
    if (it == all.end()) return std::nullopt;
    return it->second;
}

}  // namespace pimbo
