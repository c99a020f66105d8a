#include "platform/settings.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/save_folder.h"

namespace pimbo::platform {

namespace {

constexpr std::string_view kAdUnitId = "adUnitId";
constexpr std::string_view kProbeUrl = "probeUrl";
constexpr std::string_view kMusicVolume = Settings::kMusicVolumeKey;
constexpr std::string_view kEffectsVolume = Settings::kEffectsVolumeKey;

nlohmann::ordered_json defaults() {
    nlohmann::ordered_json d = nlohmann::ordered_json::object();
    d[std::string(kAdUnitId)] = "ca-app-pub-3940256099942544/5224354917";  // a test unit of the ad service
    d[std::string(kProbeUrl)] = "";  // no address: the connectivity check is off
    d[std::string(kMusicVolume)] = 1.0;
    d[std::string(kEffectsVolume)] = 1.0;
    d[std::string(Settings::kMuteAllKey)] = false;
    d[std::string(Settings::kNotificationsKey)] = true;
    d[std::string(Settings::kShapeMarksKey)] = false;
    d[std::string(Settings::kFirstRunHintKey)] = true;
    d[std::string(Settings::kRelaxedTimersKey)] = false;
    d[std::string(Settings::kCalmMotionKey)] = false;
    return d;
}

// Clamps before narrowing, so a double too large for a float, such as 1e300, becomes 1.0.
float volume(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }

}  // namespace

std::string Settings::defaultText() { return defaults().dump(2) + "\n"; }

Settings::Settings(const std::filesystem::path& folder) : folder_(folder) {
    const nlohmann::ordered_json builtIn = defaults();
    for (const auto& [key, value] : builtIn.items()) {
        // A new default has to be a text, a flag or a number: get<double>() throws on other kinds.
        if (value.is_string())
            values_[key] = value.get<std::string>();
        else if (value.is_boolean())
            values_[key] = value.get<bool>();
        else
            values_[key] = value.get<double>();
    }

    SaveFolder dir(folder);
    std::optional<std::string> text = dir.readText(kFileName);
    // readText() gives nothing both for a missing file and for one that cannot be read; exists()
    // tells them apart. A missing file goes straight to the write at the end.
    if (text || dir.exists(kFileName)) {
        nlohmann::json doc;
        if (!text || parseJson(*text, doc)) doc = nlohmann::json();
        if (!doc.is_object()) {
            // A file that cannot even be opened is kept too: it may hold the player's choices.
            std::optional<std::string> aside = dir.keepAside(kFileName, text ? "corrupt" : "unopenable");
            log("settings " + dir.path() + std::string(kFileName) + " unreadable, kept aside as " +
                aside.value_or("(could not move it)") + ", using the defaults");
            // values_ still holds just the defaults; clearing the text makes the last step write
            // them out.
            text.reset();
        } else {
            for (const auto& [key, value] : doc.items()) {
                auto known = values_.find(key);
                bool wantsText = known != values_.end() && std::holds_alternative<std::string>(known->second);
                bool wantsNumber = known != values_.end() && std::holds_alternative<double>(known->second);
                bool wantsFlag = known != values_.end() && std::holds_alternative<bool>(known->second);
                bool isKnown = known != values_.end();
                // An unknown key may bring a text, a number or a flag, a known one only its
                // default's kind. With "muteAll": 0 a number meets a flag, so it is logged and
                // false stays; "musicVolume": 1 is an integer but still a number, stored as 1.0.
                if (value.is_string() && (!isKnown || wantsText))
                    values_[key] = value.get<std::string>();
                else if (value.is_number() && (!isKnown || wantsNumber))
                    values_[key] = value.get<double>();
                else if (value.is_boolean() && (!isKnown || wantsFlag))
                    values_[key] = value.get<bool>();
                else if (known != values_.end())
                    log("settings: " + key + " has a value of the wrong kind, using the default");
            }
        }
    }
    if (!text && !dir.writeText(kFileName, defaultText()))
        log("settings " + dir.path() + std::string(kFileName) + " could not be written");
}

std::string Settings::getString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::string(fallback);
}

double Settings::getNumber(std::string_view key, double fallback) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* d = std::get_if<double>(&it->second)) return *d;
    return fallback;
}

bool Settings::getFlag(std::string_view key, bool fallback) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* b = std::get_if<bool>(&it->second)) return *b;
    return fallback;
}

bool Settings::write() const {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values_)
        std::visit([&doc, &k = key](const auto& v) { doc[k] = v; }, value);
    SaveFolder dir(folder_);
    if (dir.writeText(kFileName, doc.dump(2) + "\n")) return true;
    log("settings " + dir.path() + std::string(kFileName) + " could not be written");
    return false;
}

// The map changes before the write, so a failed write leaves the new value in force. Callers must
// keep to the key's kind: a number under kMuteAllKey would make getFlag() return its fallback.
bool Settings::setNumber(std::string_view key, double value) {
    values_[std::string(key)] = value;
    return write();
}

bool Settings::setFlag(std::string_view key, bool value) {
    values_[std::string(key)] = value;
    return write();
}

bool Settings::setString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
    return write();
}

namespace {
// Kept to thousandths, so the file reads 0.8 rather than the float's 0.800000011920929.
double fileVolume(float v) { return std::round(static_cast<double>(volume(v)) * 1000.0) / 1000.0; }
}  // namespace
bool Settings::setMusicVolume(float v) { return setNumber(kMusicVolume, fileVolume(v)); }
bool Settings::setEffectsVolume(float v) { return setNumber(kEffectsVolume, fileVolume(v)); }
bool Settings::setMuteAll(bool on) { return setFlag(kMuteAllKey, on); }
bool Settings::setNotificationsOn(bool on) { return setFlag(kNotificationsKey, on); }
bool Settings::setShapeMarks(bool on) { return setFlag(kShapeMarksKey, on); }
bool Settings::setFirstRunHintDue(bool due) { return setFlag(kFirstRunHintKey, due); }
bool Settings::setRelaxedTimers(bool on) { return setFlag(kRelaxedTimersKey, on); }
bool Settings::setCalmMotion(bool on) { return setFlag(kCalmMotionKey, on); }
bool Settings::relaxedTimers() const { return getFlag(kRelaxedTimersKey, false); }
bool Settings::calmMotion() const { return getFlag(kCalmMotionKey, false); }
bool Settings::muteAll() const { return getFlag(kMuteAllKey, false); }
bool Settings::notificationsOn() const { return getFlag(kNotificationsKey, true); }
bool Settings::shapeMarks() const { return getFlag(kShapeMarksKey, false); }
bool Settings::firstRunHintDue() const { return getFlag(kFirstRunHintKey, true); }
std::string Settings::language() const { return getString(kLanguageKey); }
bool Settings::largerText() const { return getFlag(kLargerTextKey, false); }
bool Settings::setLanguage(std::string_view code) { return setString(kLanguageKey, code); }
bool Settings::setLargerText(bool on) { return setFlag(kLargerTextKey, on); }

std::string Settings::adUnitId() const { return getString(kAdUnitId); }
std::string Settings::probeUrl() const { return getString(kProbeUrl); }
// Clamped again on reading, since the file and setNumber() can bring in values outside the range:
// a stored 3 plays as 1.
float Settings::musicVolume() const { return volume(getNumber(kMusicVolume, 1.0)); }
float Settings::effectsVolume() const { return volume(getNumber(kEffectsVolume, 1.0)); }

std::filesystem::path Settings::folderFor(bool headless, const std::optional<std::filesystem::path>& givenSaveDir,
                                         const std::filesystem::path& saveDir, const std::filesystem::path& configDir) {
    if (givenSaveDir || headless) return saveDir;
    return configDir;
}

}  // namespace pimbo::platform
