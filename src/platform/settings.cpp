#include "platform/settings.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/save_folder.h"

namespace pimbo::platform {

namespace {

constexpr std::string_view kAdUnitId = "adUnitId";
constexpr std::string_view kProbeUrl = "probeUrl";
constexpr std::string_view kMusicVolume = "musicVolume";
constexpr std::string_view kEffectsVolume = "effectsVolume";

nlohmann::ordered_json defaults() {
    nlohmann::ordered_json d = nlohmann::ordered_json::object();
    d[std::string(kAdUnitId)] = "ca-app-pub-3940256099942544/5224354917";  // a test unit of the ad service
    d[std::string(kProbeUrl)] = "";  // no address: the connectivity check is off
    d[std::string(kMusicVolume)] = 1.0;
    d[std::string(kEffectsVolume)] = 1.0;
    return d;
}

float volume(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }

}  // namespace

std::string Settings::defaultText() { return defaults().dump(2) + "\n"; }

Settings::Settings(const std::filesystem::path& folder) {
    const nlohmann::ordered_json builtIn = defaults();
    for (const auto& [key, value] : builtIn.items()) {
        if (value.is_string())
            values_[key] = value.get<std::string>();
        else
            values_[key] = value.get<double>();
    }

    SaveFolder dir(folder);
    std::optional<std::string> text = dir.readText(kFileName);
    if (text || dir.exists(kFileName)) {
        nlohmann::json doc;
        if (!text || parseJson(*text, doc)) doc = nlohmann::json();
        if (!doc.is_object()) {
            // A file that cannot even be opened is kept too: it may hold the player's choices.
            std::optional<std::string> aside = dir.keepAside(kFileName, text ? "corrupt" : "unopenable");
            log("settings " + dir.path() + std::string(kFileName) + " unreadable, kept aside as " +
                aside.value_or("(could not move it)") + ", using the defaults");
            text.reset();
        } else {
            for (const auto& [key, value] : doc.items()) {
                auto known = values_.find(key);
                bool wantsText = known != values_.end() && std::holds_alternative<std::string>(known->second);
                bool wantsNumber = known != values_.end() && std::holds_alternative<double>(known->second);
                if (value.is_string() && !wantsNumber)
                    values_[key] = value.get<std::string>();
                else if (value.is_number() && !wantsText)
                    values_[key] = value.get<double>();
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

std::string Settings::adUnitId() const { return getString(kAdUnitId); }
std::string Settings::probeUrl() const { return getString(kProbeUrl); }
float Settings::musicVolume() const { return volume(getNumber(kMusicVolume, 1.0)); }
float Settings::effectsVolume() const { return volume(getNumber(kEffectsVolume, 1.0)); }

}  // namespace pimbo::platform
