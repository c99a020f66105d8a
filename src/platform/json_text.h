#pragma once
// Reading JSON that comes from outside the program (save files, settings, the schedule, tuning, the
// shop's data): bounded, so that no text can overflow the stack or end the program, and described
// in messages by a short excerpt, never whole.
//
//   nlohmann::json doc;
//   if (auto problem = platform::parseJson(text, doc)) log("settings unreadable: " + *problem);
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace pimbo::platform {

// Deeper than any file of ours nests.
inline constexpr int kMaxJsonDepth = 32;

// Whether objects and arrays nest at most `maxDepth` deep (brackets inside texts do not count).
bool withinJsonDepth(std::string_view text, int maxDepth = kMaxJsonDepth);

// Parses `text` into `out`. Nothing on success; otherwise what is wrong, in a short line: too deep,
// not JSON, or a number beyond what a double holds. Never throws.
std::optional<std::string> parseJson(std::string_view text, nlohmann::json& out, int maxDepth = kMaxJsonDepth);
std::optional<std::string> parseJson(std::string_view text, nlohmann::ordered_json& out,
                                     int maxDepth = kMaxJsonDepth);

// At most `limit` characters of `text` for a message, with "…" and the full length after a cut.
std::string excerpt(std::string_view text, size_t limit = 40);
// A JSON value the same way: its compact text, cut.
std::string excerptOf(const nlohmann::json& value, size_t limit = 40);

}  // namespace pimbo::platform
