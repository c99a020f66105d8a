#pragma once
// The game's settings file "settings.json" in the config folder: the rewarded ad unit, the
// connectivity probe address and the volumes. Read once; written with the defaults when missing.
//
//   Settings settings(SaveFolder::configDir());
//   std::string unit = settings.adUnitId();
//
// A file that is not a JSON object is kept aside (one log line) and a fresh one with the
// defaults takes its place. A value of the wrong kind (a text where a number belongs) is
// ignored with a log line and the default stays. Keys unknown here are kept and readable.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace pimbo::platform {

class Settings {
public:
    static constexpr std::string_view kFileName = "/settings.json";

    explicit Settings(const std::filesystem::path& folder);

    // The value of the key when it holds a text (a number), else the fallback.
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    double getNumber(std::string_view key, double fallback = 0) const;
    bool has(std::string_view key) const { return values_.find(key) != values_.end(); }

    std::string adUnitId() const;
    std::string probeUrl() const;
    float musicVolume() const;    // clamped to 0 … 1
    float effectsVolume() const;  // clamped to 0 … 1

    // The built-in defaults, as written to a new file.
    static std::string defaultText();

private:
    using Value = std::variant<std::string, double>;
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace pimbo::platform
