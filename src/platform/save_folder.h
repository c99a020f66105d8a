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
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

    // Why saving fails here, in a few plain words ("the folder is read-only", "the disk is full",
    // else the system's own text, cut short): the first failure of this folder's life, found as
    // it opens (the folder cannot be made, or a file cannot be created in it) or at a failed
    // write. Nothing while every save lands.
    const std::optional<std::string>& problem() const { return problem_; }
    // The player is told of the problem once: whoever tells marks it told, and hands it back
    // (false) when it went from the screen before it could be read.
    bool problemTold() const { return problemTold_; }
    void setProblemTold(bool told) { problemTold_ = told; }

    bool exists(std::string_view name) const;  // a plain file (or a link to one)
    // What stands in the place of a save file when it is not a plain file: "a folder", "a link to a
    // folder" or "not a plain file"; nothing when it is a file, nothing is there, or a link that
    // leads nowhere yet (a save writes through it).
    std::optional<std::string> notAFile(std::string_view name) const;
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

    // The journal of a change that spans several files (see SaveBatch). One found at start is
    // applied before anything is read, so the change lands whole. A journal names only the
    // folder's own save files (kSaveFiles), each once; one that does not parse or names anything
    // else was never ours: it is kept aside with one log line and nothing of it is applied.
    static constexpr std::string_view kJournalName = "/.journal.json";
    static constexpr std::string_view kSaveFiles[] = {
        "/infos.json",       "/foodcount.json", "/highscores.json",    "/buyeditems.json", "/customizationlist.json",
        "/preferences.json", "/rating.json",    "/notifications.json", "/settings.json",
    };
    static bool isSaveFile(std::string_view name);

    // Whether a journal is on disk: a change whose files were not all written. It is finished by
    // the next write (or the next start), which always carries the newest text of every file.
    bool journalPending() const { return !pending_.empty(); }

    // For tests of crash safety: called at every step that a crash could fall between (a
    // journal written, a file renamed into place, a journal removed), with the step's name.
    using StepHook = std::function<void(std::string_view step)>;
    static void setStepHook(StepHook hook);
    // For tests of failed writes: asked before each file's data is written ("write /infos.json")
    // and before it is renamed into place ("rename /infos.json"); an answer other than 0 is taken
    // as the system's error for that step (ENOSPC, EIO ...).
    using FaultHook = std::function<int(std::string_view step)>;
    static void setFaultHook(FaultHook hook);

    // $XDG_DATA_HOME/pimbo, else $HOME/.local/share/pimbo.
    static std::filesystem::path defaultDir();
    // $XDG_CONFIG_HOME/pimbo, else $HOME/.config/pimbo.
    static std::filesystem::path configDir();
    // $XDG_CACHE_HOME/pimbo, else $HOME/.cache/pimbo: what can be made again (pictures drawn last run).
    static std::filesystem::path cacheDir();

private:
    friend class SaveBatch;
    std::optional<std::filesystem::path> fileFor(std::string_view name) const;
    void removeStaleTemporaries() const;
    void checkWritable();
    bool failed(int error);  // keeps the first problem; always false, for `return failed(errno);`
    bool writeNow(std::string_view name, std::string_view text);
    bool store(std::vector<std::pair<std::string, std::string>> files);
    bool commitBatch();
    void replayJournal();
    void setJournalAside(std::string_view why);
    void retireJournal();

    int batchDepth_ = 0;
    std::vector<std::pair<std::string, std::string>> held_;  // the open batch's writes, by name
    // What the journal on disk holds, by name, while it is there: the newest intended text of
    // every file it names, so that replaying it never brings back an older save.
    std::vector<std::pair<std::string, std::string>> pending_;

    std::filesystem::path dir_;
    std::string text_;
    const Clock* clock_;
    bool usable_ = false;
    std::optional<std::string> problem_;
    bool problemTold_ = false;
};

// Writes that must land together, or not at all: buying food (the food count and the coins), a
// chest's reward and its next due time. While a batch is open, the folder holds every write (and
// reads see what it holds); when the outermost batch closes, the held files are written through a
// journal: every intended content is written and flushed first, then each file is replaced, then
// the journal goes. A crash at any point leaves either the old files or, once the journal is on
// disk, the new ones after the next start. When a file of the change cannot be written the journal
// stays, and every later write of the folder goes through it (with its newest text) until all its
// files are written: a later save is never undone by an older journal.
//
//   { platform::SaveBatch together(folder); keeper.addFoodCount(4); keeper.decreaseMoney(120); }
class SaveBatch {
public:
    explicit SaveBatch(SaveFolder& folder) : folder_(folder) { ++folder_.batchDepth_; }
    ~SaveBatch() {
        if (--folder_.batchDepth_ == 0) folder_.commitBatch();
    }
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

private:
    SaveFolder& folder_;
};

// "<pid>@<start>" of this process, its start in clock ticks since boot (just "<pid>" where that
// cannot be read): a name for what the process leaves behind, so that a later one can tell when its
// maker is gone even though another process may hold its id by then.
std::string processMark();
// True when the process a processMark() named has certainly ended: no process holds its id, or the
// one that does started at another time. A mark that cannot be read is never gone.
bool processMarkGone(std::string_view mark);

}  // namespace pimbo::platform
