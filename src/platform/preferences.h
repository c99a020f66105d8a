#pragma once
// The persistent key → integer store ("mood", "gamesplayed", "neededplay").
//
// A key that was never written reads as the fallback (0 unless given) and hasKey() says false;
// every setInt() reaches the disk at once, so there is no separate save step.
#include <map>
#include <string>
#include <string_view>

namespace pimbo::platform {

class SaveFolder;

// The game's keys and the values they may hold, like the records' bounds: a value set, or read
// from the file, outside them is brought within them (read: with one log line). The count of
// games stops a long way short of the largest int, so that the sums made with it cannot overflow.
struct PreferenceBounds {
    std::string_view key;
    int low, high;
};
inline constexpr int kMostGamesCounted = 1'000'000'000;
inline constexpr PreferenceBounds kPreferenceBounds[] = {
    {"mood", 0, 2},
    {"gamesplayed", 0, kMostGamesCounted},
    {"neededplay", 0, 2'147'483'647},
};
// `value` brought within the bounds of `key`; any value for a key not in the table.
int boundedPreference(std::string_view key, int value);

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual int getInt(std::string_view key, int fallback = 0) const = 0;
    virtual void setInt(std::string_view key, int value) = 0;
    virtual bool hasKey(std::string_view key) const = 0;
};

// Keeps the keys in memory only, for tests and headless runs that must leave nothing behind.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    int getInt(std::string_view key, int fallback = 0) const override;
    void setInt(std::string_view key, int value) override;
    bool hasKey(std::string_view key) const override;

private:
    std::map<std::string, int, std::less<>> values_;
};

// Keeps the keys in one JSON object file of the save folder ({"gamesplayed":3,"mood":0}).
// The file is read once, here; each setInt() rewrites it atomically. A file that cannot be read
// as such an object is kept aside (one log line) and the store starts empty; one whose values are
// out of bounds has them brought within and is written again at once.
class FilePreferenceStore final : public PreferenceStore {
public:
    explicit FilePreferenceStore(SaveFolder& folder, std::string name = "/preferences.json");

    int getInt(std::string_view key, int fallback = 0) const override;
    void setInt(std::string_view key, int value) override;
    bool hasKey(std::string_view key) const override;

private:
    void load();
    bool save() const;

    SaveFolder& folder_;
    std::string name_;
    std::map<std::string, int, std::less<>> values_;
};

}  // namespace pimbo::platform
