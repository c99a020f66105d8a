#include "platform/preferences.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/save_folder.h"

namespace pimbo::platform {

namespace {

using Values = std::map<std::string, int, std::less<>>;

int lookUp(const Values& values, std::string_view key, int fallback) {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

// Every value must be an integer that fits an int; anything else makes the file unreadable.
std::optional<Values> parse(const std::string& text) {
    nlohmann::json doc;
    // parseJson() gives a true result on failure, so either condition here means there is no
    // usable object.
    if (parseJson(text, doc) || !doc.is_object()) return std::nullopt;
    Values values;
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_number_integer()) return std::nullopt;
        // The library holds non-negative parsed integers as unsigned, so each signedness is
        // checked in its own 64-bit type before narrowing: 2147483647 is accepted, 2147483648 is
        // refused instead of wrapping to a negative int.
        if (value.is_number_unsigned()) {
            auto v = value.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
            values[key] = static_cast<int>(v);
        } else {
            auto v = value.get<std::int64_t>();
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
            values[key] = static_cast<int>(v);
        }
    }
    return values;
}

}  // namespace

int boundedPreference(std::string_view key, int value) {
    for (const PreferenceBounds& b : kPreferenceBounds)
        if (b.key == key) return std::clamp(value, b.low, b.high);
    return value;
}

int MemoryPreferenceStore::getInt(std::string_view key, int fallback) const { return lookUp(values_, key, fallback); }

void MemoryPreferenceStore::setInt(std::string_view key, int value) {
    values_.insert_or_assign(std::string(key), boundedPreference(key, value));
}

bool MemoryPreferenceStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

FilePreferenceStore::FilePreferenceStore(SaveFolder& folder, std::string name)
    : folder_(folder), name_(std::move(name)) {
    load();
}

void FilePreferenceStore::load() {
    std::optional<std::string> text = folder_.readText(name_);
    if (!text && !folder_.exists(name_)) return;  // first run
    if (auto values = text ? parse(*text) : std::nullopt) {
        values_ = std::move(*values);
        std::string notes;
        for (auto& [key, value] : values_) {
            const int was = value;
            value = boundedPreference(key, value);
            if (value != was)
                notes += (notes.empty() ? "" : ", ") + excerpt(key) + " " + std::to_string(was) + " → " + std::to_string(value);
        }
        if (!notes.empty()) {
            log("preferences " + name_ + ": values out of bounds brought within them (" + excerpt(notes, 200) + ")");
            if (!save()) log("preferences " + name_ + " could not be written");
        }
        return;
    }
    // A file that cannot even be opened is kept too: it may hold good values.
    std::optional<std::string> aside = folder_.keepAside(name_, text ? "corrupt" : "unopenable");
    log("preferences " + name_ + " unreadable, kept aside as " + aside.value_or("(could not move it)") +
        ", starting with no preferences");
}

bool FilePreferenceStore::save() const {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) doc[key] = value;
    // With the replace handler, a key holding invalid UTF-8 is written with replacement
    // characters; the default handler would throw out of setInt().
    return folder_.writeText(name_, doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

int FilePreferenceStore::getInt(std::string_view key, int fallback) const { return lookUp(values_, key, fallback); }

void FilePreferenceStore::setInt(std::string_view key, int value) {
    value = boundedPreference(key, value);
    // The home scene writes "mood" every frame: only a change reaches the disk.
    if (auto it = values_.find(key); it != values_.end() && it->second == value) return;
    values_.insert_or_assign(std::string(key), value);
    if (!save()) log("preferences " + name_ + " could not be written");
}

bool FilePreferenceStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

}  // namespace pimbo::platform
