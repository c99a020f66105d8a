#pragma once
// The game's private folder of save files.
//
//   SaveFolder folder(SaveFolder::defaultDir());
//   folder.writeText("/infos.json", text);         // atomic: old file or new file, never torn
//   std::optional<std::string> text = folder.readText("/infos.json");
//
// File names are one plain name, given with a leading "/" as the game writes them; a name with
// a further "/", a "." or ".." component, or a NUL is refused, so nothing escapes the folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace pimbo::platform {

class SaveFolder {
public:
    // Creates the folder (and its parents) when missing, and clears temporary files left by
    // writers that died mid-write. The clock names the files that keepAside() sets aside.
    explicit SaveFolder(std::filesystem::path dir, const Clock& clock = systemClock());

    // The folder as text, absolute, without a trailing "/": path() + "/infos.json" is the file.
    std::string path() const { return text_; }
    const std::filesystem::path& dir() const { return dir_; }
    bool usable() const { return usable_; }  // false when the folder could not be made

    bool exists(std::string_view name) const;
    std::optional<std::string> readText(std::string_view name) const;

    // Writes a temporary file in the folder, flushes it to disk, renames it over the old file and
    // flushes the folder. False on any failure; the old file is then left as it was.
    bool writeText(std::string_view name, std::string_view text);

    // Renames a file that cannot be used to "<name>.<reason>-yyyyMMdd-HHmmss" (with "-2", "-3" …
    // when that name is taken), so that nothing is lost. Returns the new name, with its leading
    // "/", or nothing when the file is missing or cannot be moved. Never deletes anything.
    std::optional<std::string> keepAside(std::string_view name, std::string_view reason);

    // True for a name this folder accepts ("/infos.json").
    static bool isValidName(std::string_view name);

    // $XDG_DATA_HOME/pimbo, else $HOME/.local/share/pimbo.
    static std::filesystem::path defaultDir();
    // $XDG_CONFIG_HOME/pimbo, else $HOME/.config/pimbo.
    static std::filesystem::path configDir();

private:
    std::optional<std::filesystem::path> fileFor(std::string_view name) const;
    void removeStaleTemporaries() const;

    std::filesystem::path dir_;
    std::string text_;
    const Clock* clock_;
    bool usable_ = false;
};

}  // namespace pimbo::platform
