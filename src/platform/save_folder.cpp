#include "platform/save_folder.h"

#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/storage.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

namespace pimbo::platform {

namespace fs = std::filesystem;

namespace {

// Temporary files are ".<name>.tmp-<pid>@<start>-<run>-<n>": hidden, owned by the process in the
// name, and by this run of it. A process id comes back: after the writer died another process may
// hold it (so the name carries when the writer started, in clock ticks since boot, which tells
// the two apart), or the same process runs again (PID 1 in a container, a restart through exec:
// the run's random mark tells our own temporaries from a dead run's). Where the start cannot be
// read the "@<start>" is left out.
constexpr std::string_view kTempMark = ".tmp-";

// When process `pid` started, in clock ticks since boot (field 22 of /proc/<pid>/stat).
std::optional<unsigned long long> processStart(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    size_t close = line.rfind(')');  // the command name may hold spaces and parentheses
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int n = 3; n <= 22; ++n)
        if (!(fields >> field)) return std::nullopt;
    char* end = nullptr;
    unsigned long long start = std::strtoull(field.c_str(), &end, 10);
    if (end == field.c_str() || *end != '\0') return std::nullopt;
    return start;
}

// Seconds since the epoch at which the machine booted ("btime" of /proc/stat).
std::optional<long long> bootTime() {
    std::ifstream in("/proc/stat");
    for (std::string key; in >> key;) {
        if (key == "btime") {
            long long seconds = 0;
            if (in >> seconds) return seconds;
            return std::nullopt;
        }
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return std::nullopt;
}

// "<pid>@<start>" of this process, or "<pid>"; made again in a forked child, which is another
// process with a start of its own.
std::string ownerMark() {
    static std::atomic<pid_t> markedPid{0};
    static std::string mark;
    static std::mutex guard;
    std::lock_guard lock(guard);
    if (const pid_t pid = ::getpid(); markedPid != pid) {
        mark = std::to_string(pid);
        if (auto start = processStart(pid)) mark += "@" + std::to_string(*start);
        markedPid = pid;
    }
    return mark;
}

std::atomic<unsigned long> temporaryCounter{0};

const std::string& runMark() {
    static const std::string mark = [] {
        std::random_device device;
        char text[17];
        std::snprintf(text, sizeof text, "%08x%08x", device(), device());
        return std::string(text);
    }();
    return mark;
}

int openRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool writeAll(int fd, std::string_view text) {
    const char* at = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, at, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        at += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Every change of the folder ends here, so this is also where a browser hears of it.
bool syncFolder(const fs::path& dir) {
    noteStorageChanged();
    int fd = openRetrying(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool isRegularFile(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool pathExists(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// Moves without replacing: a hard link fails when the target exists. Where hard links are not
// offered, fall back to a checked rename.
bool moveWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return true;
        ::unlink(to.c_str());  // the original is still there; drop the second name
        return false;
    }
    if (errno == EEXIST) return false;
    if (pathExists(to)) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

std::string cleanReason(std::string_view reason) {
    std::string out;
    for (char c : reason) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '-';
        out += plain ? c : '_';
    }
    return out.empty() ? "aside" : out;
}

// The system's text for an error, cut to a few dozen characters at a word's end.
std::string systemText(int error) {
    constexpr size_t kLimit = 40;
    std::string text = error != 0 ? std::strerror(error) : "unknown error";
    if (text.size() <= kLimit) return text;
    size_t cut = text.rfind(' ', kLimit - 3);
    if (cut == std::string::npos || cut == 0) cut = kLimit - 3;
    return text.substr(0, cut) + "...";
}

// A failed write's error, as the player reads it.
std::string reasonFor(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS: return "the folder is read-only";
        case ENOSPC:
        case EDQUOT: return "the disk is full";
        case ENOENT: return "the folder is gone";
        default: return systemText(error);
    }
}

// Why there is no folder at `dir`, which create_directories answered with `made`.
std::string whyNoFolder(const fs::path& dir, std::error_code made) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode) && ::stat(dir.c_str(), &st) != 0) return "the folder is a broken link";
        return S_ISREG(st.st_mode) ? "the save folder is a file" : "the save folder is not a folder";
    }
    if (!made) return "the folder cannot be made";
    return "the folder cannot be made (" + systemText(made.value()) + ")";
}

fs::path fromEnvironment(const char* variable, const char* fallbackUnderHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return fs::path(value) / "pimbo";
    const char* home = std::getenv("HOME");
    std::string homeText = home && home[0] ? home : "";
    if (homeText.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) homeText = pw->pw_dir;
    }
    if (homeText.empty()) homeText = ".";
    return fs::path(homeText) / fallbackUnderHome / "pimbo";
}

}  // namespace

SaveFolder::SaveFolder(fs::path dir, const Clock& clock) : clock_(&clock) {
    std::error_code ec;
    fs::path absolute = fs::absolute(dir, ec);
    dir_ = (ec ? dir : absolute).lexically_normal();
    text_ = dir_.native();
    while (!text_.empty() && text_.back() == '/') text_.pop_back();  // "/" itself becomes ""
    if (!text_.empty()) dir_ = text_;

    fs::create_directories(dir_, ec);
    const std::error_code made = ec;
    usable_ = fs::is_directory(dir_, ec);
    if (usable_) {
        removeStaleTemporaries();
        checkWritable();
        replayJournal();
    } else {
        problem_ = whyNoFolder(dir_, made);
    }
}

void SaveFolder::checkWritable() {
    // A folder that is there may still refuse new files (read-only, or not ours): one empty
    // temporary, made and removed at once, finds out before the player's first change is lost.
    const fs::path probe = dir_ / (".write-check" + std::string(kTempMark) + ownerMark() + "-" +
                                   runMark() + "-" + std::to_string(temporaryCounter.fetch_add(1)));
    const int fd = openRetrying(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        failed(errno);
        return;
    }
    ::close(fd);
    ::unlink(probe.c_str());
}

bool SaveFolder::failed(int error) {
    if (!problem_) problem_ = reasonFor(error);
    return false;
}

namespace {
SaveFolder::StepHook& stepHook() {
    static SaveFolder::StepHook hook;
    return hook;
}
void step(std::string_view what) {
    if (stepHook()) stepHook()(what);
}
SaveFolder::FaultHook& faultHook() {
    static SaveFolder::FaultHook hook;
    return hook;
}
int injectedFault(std::string_view what, std::string_view name) {
    return faultHook() ? faultHook()(std::string(what) + " " + std::string(name)) : 0;
}
}  // namespace

void SaveFolder::setStepHook(StepHook hook) { stepHook() = std::move(hook); }
void SaveFolder::setFaultHook(FaultHook hook) { faultHook() = std::move(hook); }

namespace {
using Files = std::vector<std::pair<std::string, std::string>>;

void putInto(Files& files, const std::string& name, const std::string& text) {
    for (auto& [heldName, heldText] : files)
        if (heldName == name) {
            heldText = text;
            return;
        }
    files.emplace_back(name, text);
}

std::string journalText(const Files& files) {
    nlohmann::json journal = nlohmann::json::array();
    for (const auto& [name, text] : files) journal.push_back({{"name", name}, {"text", text}});
    return journal.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A journal bigger than this holds more than our few small files ever do.
constexpr uintmax_t kMaxJournalBytes = 64u << 20;
}  // namespace

bool SaveFolder::isSaveFile(std::string_view name) {
    for (std::string_view own : kSaveFiles)
        if (own == name) return true;
    return false;
}

bool SaveFolder::commitBatch() { return store(std::exchange(held_, {})); }

// Writes files that land together. With no journal on disk, one file is simply written; several go
// through a journal. While a journal is on disk (a change cut short), every write joins it, so
// the journal always holds the newest text of each file it names and is removed only once all of
// them are written.
bool SaveFolder::store(Files files) {
    if (files.empty()) return true;
    if (pending_.empty() && files.size() == 1) return writeNow(files[0].first, files[0].second);
    for (const auto& [name, text] : files)
        if (!isSaveFile(name)) {
            // Not a file a journal may name: written one by one, as well as they can be.
            bool ok = true;
            for (const auto& [n, t] : files) ok = writeNow(n, t) && ok;
            return ok;
        }
    Files together = pending_;
    for (const auto& [name, text] : files) putInto(together, name, text);
    if (!writeNow(kJournalName, journalText(together))) {
        // The journal on disk, if any, is as it was: it holds nothing older than the files it names.
        log("a change to " + std::to_string(files.size()) + " save files could not be written; none of it was");
        return false;
    }
    pending_ = std::move(together);
    step("journal written");
    bool asked = true, all = true;
    for (const auto& [name, text] : pending_) {
        if (writeNow(name, text)) continue;
        all = false;
        for (const auto& [askedName, unused] : files) asked = asked && askedName != name;
    }
    if (all) {
        retireJournal();
    } else if (!asked) {  // the journal stays: the next write or the next start finishes the change
        log("a change to " + std::to_string(files.size()) +
            " save files was cut short; the next save or the next start completes it");
    }
    // Whether the files asked for are in place; an older change still waiting on another file
    // stays in the journal, with this change's texts.
    return asked;
}

void SaveFolder::retireJournal() {
    auto journalFile = fileFor(kJournalName);
    // A journal that stays on disk must keep following the files, or a start would replay it.
    if (::unlink(journalFile->c_str()) != 0 && errno != ENOENT) return;
    pending_.clear();
    syncFolder(dir_);
    step("journal removed");
}

void SaveFolder::setJournalAside(std::string_view why) {
    auto aside = keepAside(kJournalName, "invalid");
    log("the save journal " + std::string(why) + "; nothing of it is applied, " +
        (aside ? "kept as " + aside->substr(1) : std::string("it could not be moved, so it is removed")));
    if (!aside)
        if (auto journalFile = fileFor(kJournalName)) ::unlink(journalFile->c_str());
}

void SaveFolder::replayJournal() {
    auto journalFile = fileFor(kJournalName);
    if (!journalFile || !pathExists(*journalFile)) return;
    std::error_code ec;
    if (!isRegularFile(*journalFile)) return setJournalAside("is not a file");
    if (uintmax_t size = fs::file_size(*journalFile, ec); ec || size > kMaxJournalBytes)
        return setJournalAside(ec ? "cannot be read" : "is far too big");
    auto text = readText(kJournalName);
    if (!text) return setJournalAside("cannot be read");
    // Written whole (atomically) or not at all, so one that does not parse was never ours.
    nlohmann::json journal;
    if (auto problem = parseJson(*text, journal)) return setJournalAside("is not JSON (" + excerpt(*problem, 60) + ")");
    if (!journal.is_array() || journal.empty() || journal.size() > std::size(kSaveFiles))
        return setJournalAside("does not list the save files");
    Files files;
    for (const auto& entry : journal) {
        if (!entry.is_object() || entry.size() != 2 || !entry.contains("name") || !entry.contains("text") ||
            !entry["name"].is_string() || !entry["text"].is_string())
            return setJournalAside("holds an entry that is not a name and a text");
        const std::string& name = entry["name"].get_ref<const std::string&>();
        if (!isSaveFile(name)) return setJournalAside("names a file that is not a save file (" + excerpt(name) + ")");
        for (const auto& [seen, unused] : files)
            if (seen == name) return setJournalAside("names " + name.substr(1) + " twice");
        files.emplace_back(name, entry["text"].get<std::string>());
    }
    bool ok = true;
    for (const auto& [name, content] : files) ok = writeNow(name, content) && ok;
    pending_ = std::move(files);
    if (!ok) {
        log("a change cut short could not be finished yet; the next save or the next start completes it");
        return;
    }
    retireJournal();
}

bool SaveFolder::isValidName(std::string_view name) {
    if (!name.empty() && name.front() == '/') name.remove_prefix(1);
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::optional<fs::path> SaveFolder::fileFor(std::string_view name) const {
    if (!isValidName(name)) return std::nullopt;
    if (name.front() == '/') name.remove_prefix(1);
    return dir_ / fs::path(std::string(name));
}

bool SaveFolder::exists(std::string_view name) const {
    auto file = fileFor(name);
    return file && isRegularFile(*file);
}

std::optional<std::string> SaveFolder::notAFile(std::string_view name) const {
    auto file = fileFor(name);
    struct stat st {};
    if (!file || ::lstat(file->c_str(), &st) != 0) return std::nullopt;
    const bool link = S_ISLNK(st.st_mode);
    if (link && ::stat(file->c_str(), &st) != 0) return std::nullopt;  // a broken link: written through
    if (S_ISREG(st.st_mode)) return std::nullopt;
    if (S_ISDIR(st.st_mode)) return std::string(link ? "a link to a folder" : "a folder");
    return std::string("not a plain file");
}

std::optional<std::string> SaveFolder::readText(std::string_view name) const {
    if (name.front() != '/') return readText("/" + std::string(name));
    for (const auto& [heldName, heldText] : held_)
        if (heldName == name) return heldText;
    // A file of a change cut short reads as the change left it: so it is at the next start.
    for (const auto& [pendingName, pendingText] : pending_)
        if (pendingName == name) return pendingText;
    auto file = fileFor(name);
    if (!file || !isRegularFile(*file)) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(text).str();
}

bool SaveFolder::writeText(std::string_view name, std::string_view text) {
    if (batchDepth_ > 0) {
        if (!isValidName(name)) return false;
        const std::string key = name.front() == '/' ? std::string(name) : "/" + std::string(name);
        for (auto& [heldName, heldText] : held_)
            if (heldName == key) {
                heldText = text;
                return true;
            }
        held_.emplace_back(key, std::string(text));
        return true;
    }
    if (!isValidName(name)) return false;
    return store({{name.front() == '/' ? std::string(name) : "/" + std::string(name), std::string(text)}});
}

bool SaveFolder::writeNow(std::string_view name, std::string_view text) {
    auto file = fileFor(name);
    if (!file) return false;
    // A save file that the player made a link writes through to what it points at, so the link
    // stays a link (the target's folder gets the temporary file, and its flush).
    fs::path target = *file;
    for (int hops = 0; hops < 16; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(target, ec)) break;
        fs::path next = fs::read_symlink(target, ec);
        if (ec) return failed(ec.value());
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    if (fs::is_symlink(target)) return failed(ELOOP);  // a loop of links
    const fs::path folder = target.parent_path();
    const std::string base = target.filename().native();

    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = folder / ("." + base + std::string(kTempMark) + ownerMark() + "-" + runMark() +
                              "-" + std::to_string(temporaryCounter.fetch_add(1)));
        fd = openRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 && errno != EEXIST) return failed(errno);
    }
    if (fd < 0) return failed(EEXIST);
    int error = injectedFault("write", name);
    if (error == 0 && (!writeAll(fd, text) || ::fsync(fd) != 0)) error = errno ? errno : EIO;
    if (::close(fd) != 0 && error == 0) error = errno ? errno : EIO;
    step(std::string("flushed ") + std::string(name));
    if (error == 0) error = injectedFault("rename", name);
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno ? errno : EIO;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return failed(error);
    }
    step(std::string("renamed ") + std::string(name));
    syncFolder(folder);  // the rename is done; a failed folder flush cannot be undone
    return true;
}

std::optional<std::string> SaveFolder::keepAside(std::string_view name, std::string_view reason) {
    auto file = fileFor(name);
    if (!file || !pathExists(*file)) return std::nullopt;

    LocalDateTime t = clock_->now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    std::string stem = file->filename().native() + "." + cleanReason(reason) + "-" + stamp;

    for (int attempt = 1; attempt < 1000; ++attempt) {
        std::string candidate = attempt == 1 ? stem : stem + "-" + std::to_string(attempt);
        if (moveWithoutReplacing(*file, dir_ / candidate)) {
            syncFolder(dir_);
            return "/" + candidate;
        }
        if (!pathExists(*file)) return std::nullopt;  // gone, or moved by someone else
        if (!pathExists(dir_ / candidate)) return std::nullopt;  // failed for another reason
    }
    return std::nullopt;
}

void SaveFolder::removeStaleTemporaries() const {
    std::error_code ec;
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().native();
        if (n.size() < 2 || n.front() != '.') continue;
        size_t mark = n.rfind(kTempMark);
        if (mark == std::string::npos) continue;
        // ".<name>.tmp-<pid>@<start>-<run>-<n>"; builds before this one wrote ".<name>.tmp-<pid>-<run>-<n>"
        // and, before the run mark, ".<name>.tmp-<pid>-<n>"
        const char* digits = n.c_str() + mark + kTempMark.size();
        char* after = nullptr;
        long pid = std::strtol(digits, &after, 10);
        if (after == digits || pid <= 0) continue;
        std::optional<unsigned long long> writerStart;
        if (*after == '@') {
            const char* startDigits = after + 1;
            unsigned long long start = std::strtoull(startDigits, &after, 10);
            if (after == startDigits) continue;
            writerStart = start;
        }
        if (*after != '-') continue;
        const std::string_view rest(after + 1);
        const bool ourRun = rest.size() > runMark().size() && rest.substr(0, runMark().size()) == runMark() &&
                            rest[runMark().size()] == '-';
        if (pid == ::getpid()) {
            if (ourRun) continue;  // this run's own, being written now
        } else if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) {
            // A process of that id lives; it is the writer only if it started when the writer did.
            const std::optional<unsigned long long> liveStart = processStart(pid);
            if (!liveStart) continue;  // nothing to tell them apart by: it may be the writer
            if (writerStart) {
                if (*writerStart == *liveStart) continue;
            } else {
                // An older name, without the start: a file older than the process is not its own.
                // A minute's grace covers coarse clocks.
                const auto boot = bootTime();
                const long ticks = ::sysconf(_SC_CLK_TCK);
                struct stat st {};
                if (!boot || ticks <= 0 || ::lstat(it->path().c_str(), &st) != 0) continue;
                const long long started = *boot + static_cast<long long>(*liveStart / static_cast<unsigned long long>(ticks));
                if (static_cast<long long>(st.st_mtime) + 60 >= started) continue;
            }
        }
        ::unlink(it->path().c_str());
    }
}

fs::path SaveFolder::defaultDir() { return fromEnvironment("XDG_DATA_HOME", ".local/share"); }

fs::path SaveFolder::configDir() { return fromEnvironment("XDG_CONFIG_HOME", ".config"); }

fs::path SaveFolder::cacheDir() { return fromEnvironment("XDG_CACHE_HOME", ".cache"); }

std::string processMark() { return ownerMark(); }

bool processMarkGone(std::string_view mark) {
    const std::string text(mark);
    char* after = nullptr;
    const long pid = std::strtol(text.c_str(), &after, 10);
    if (after == text.c_str() || pid <= 0) return false;
    std::optional<unsigned long long> start;
    if (*after == '@') {
        const char* digits = after + 1;
        start = std::strtoull(digits, &after, 10);
        if (after == digits) return false;
    }
    if (*after != '\0') return false;
    if (pid == ::getpid()) return start && processStart(pid) && *processStart(pid) != *start;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
    const std::optional<unsigned long long> liveStart = processStart(pid);
    return start && liveStart && *liveStart != *start;
}

}  // namespace pimbo::platform

