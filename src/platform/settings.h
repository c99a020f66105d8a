#pragma once
// The game's settings file "settings.json" (in the folder folderFor() picks): the rewarded ad unit, the
// connectivity probe address, the volumes and the player's choices of the settings panel. Read once;
// written with the defaults when missing; every setter writes the whole file again, atomically.
//
//   Settings settings(SaveFolder::configDir());
//   std::string unit = settings.adUnitId();
//
// A file that is not a JSON object is kept aside (one log line) and a fresh one with the
// defaults takes its place. A value of the wrong kind (a text where a number belongs) is
// ignored with a log line and the default stays. Keys unknown here are kept and readable.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pimbo::platform {

class Settings {
public:
    static constexpr std::string_view kFileName = "/settings.json";

    // The keys of the player's choices (the settings panel's).
    static constexpr std::string_view kMusicVolumeKey = "musicVolume";      // 0 … 1
    static constexpr std::string_view kEffectsVolumeKey = "effectsVolume";  // 0 … 1
    static constexpr std::string_view kMuteAllKey = "muteAll";              // true: no sound at all
    static constexpr std::string_view kNotificationsKey = "notifications";  // false: none scheduled
    // Shape marks on the coloured heads of the colour games, for players who tell colours apart
    // poorly; those games read shapeMarks().
    static constexpr std::string_view kShapeMarksKey = "shapeMarks";
    // True until the first-run hint has been shown; the settings panel sets it again.
    static constexpr std::string_view kFirstRunHintKey = "showFirstRunHint";
    // The language the player picked ("de", "pt_BR"); absent: the system's.
    static constexpr std::string_view kLanguageKey = "language";
    // Comfort: every text one step larger.
    static constexpr std::string_view kLargerTextKey = "largerText";
    // Comfort: the timed games' clocks at two-thirds speed and the knock-out games played at
    // two-thirds speed, their coins scaled to match (games read it when a round starts).
    static constexpr std::string_view kRelaxedTimersKey = "relaxedTimers";
    // Comfort: no decorative sway, bounce or overshoot, and slower transitions (read as they play).
    static constexpr std::string_view kCalmMotionKey = "calmMotion";

    explicit Settings(const std::filesystem::path& folder);

    // Where the settings file is read and written, one rule for every build: beside the saves when
    // a save folder is given (--save-dir), so that a folder carries the whole state of a player
    // and a test or script never touches the player's own; else the config folder for a player's
    // run, and the run's own save folder (a temporary one) for a headless run.
    static std::filesystem::path folderFor(bool headless, const std::optional<std::filesystem::path>& givenSaveDir,
                                           const std::filesystem::path& saveDir,
                                           const std::filesystem::path& configDir);

    // The value of the key when it holds a text (a number), else the fallback.
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    double getNumber(std::string_view key, double fallback = 0) const;
    bool getFlag(std::string_view key, bool fallback = false) const;
    bool has(std::string_view key) const { return values_.find(key) != values_.end(); }

    std::string adUnitId() const;
    std::string probeUrl() const;
    float musicVolume() const;    // clamped to 0 … 1
    float effectsVolume() const;  // clamped to 0 … 1
    bool muteAll() const;
    bool notificationsOn() const;
    bool shapeMarks() const;
    bool firstRunHintDue() const;
    std::string language() const;  // "" when the player picked none
    bool largerText() const;
    bool relaxedTimers() const;
    bool calmMotion() const;
    // What the music and the effects actually play at: their volumes, or nothing when all is muted.
    float musicGain() const { return muteAll() ? 0.0f : musicVolume(); }
    float effectsGain() const { return muteAll() ? 0.0f : effectsVolume(); }

    // Setters: the value takes effect at once and the file is written again (false, with a log
    // line, when it cannot be; the value still holds for this run). Volumes are clamped to 0 … 1.
    bool setMusicVolume(float v);
    bool setEffectsVolume(float v);
    bool setMuteAll(bool on);
    bool setNotificationsOn(bool on);
    bool setShapeMarks(bool on);
    bool setFirstRunHintDue(bool due);
    bool setLanguage(std::string_view code);
    bool setLargerText(bool on);
    bool setString(std::string_view key, std::string_view value);
    bool setRelaxedTimers(bool on);
    bool setCalmMotion(bool on);
    bool setNumber(std::string_view key, double value);
    bool setFlag(std::string_view key, bool value);

    // The built-in defaults, as written to a new file.
    static std::string defaultText();

private:
    using Value = std::variant<std::string, double, bool>;
    bool write() const;
    std::filesystem::path folder_;
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace pimbo::platform
