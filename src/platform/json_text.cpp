#include "platform/json_text.h"

namespace pimbo::platform {

bool withinJsonDepth(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inText = false, escaped = false;
    for (char c : text) {
        if (inText) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inText = false;
            continue;
        }
        if (c == '"') inText = true;
        else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

namespace {

template <class Json>
std::optional<std::string> parseInto(std::string_view text, Json& out, int maxDepth) {
    if (!withinJsonDepth(text, maxDepth)) return "nested deeper than " + std::to_string(maxDepth) + " levels";
    try {
        out = Json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at ...": the bracketed tag says nothing more.
        if (auto close = what.find("] "); what.starts_with("[") && close != std::string::npos) what.erase(0, close + 2);
        return excerpt(what, 160);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> parseJson(std::string_view text, nlohmann::json& out, int maxDepth) {
    return parseInto(text, out, maxDepth);
}

std::optional<std::string> parseJson(std::string_view text, nlohmann::ordered_json& out, int maxDepth) {
    return parseInto(text, out, maxDepth);
}

std::string excerpt(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // Cut on a character boundary: never inside a UTF-8 sequence.
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "… (" + std::to_string(text.size()) + " characters)";
}

std::string excerptOf(const nlohmann::json& value, size_t limit) {
    if (value.is_string()) return "\"" + excerpt(value.get_ref<const std::string&>(), limit) + "\"";
    // A value that came through parseJson nests only a little, so dumping it is safe; a huge one is
    // still cut before it reaches a message.
    return excerpt(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), limit);
}

}  // namespace pimbo::platform
