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
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

namespace pimbo::platform {

namespace fs = std::filesystem;

namespace {

// Temporary files are ".<name>.tmp-<pid>-<run>-<n>": hidden, owned by the process in the name, and
// by this run of it: a process id comes back (PID 1 in a container, a restart through exec), so
// the run's random mark tells our own temporaries from a dead run's.
constexpr std::string_view kTempMark = ".tmp-";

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
    const fs::path probe = dir_ / (".write-check" + std::string(kTempMark) + std::to_string(::getpid()) + "-" +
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
}  // namespace

void SaveFolder::setStepHook(StepHook hook) { stepHook() = std::move(hook); }

bool SaveFolder::commitBatch() {
    std::vector<std::pair<std::string, std::string>> files = std::exchange(held_, {});
    if (files.empty()) return true;
    if (files.size() == 1) return writeNow(files[0].first, files[0].second);
    nlohmann::json journal = nlohmann::json::array();
    for (const auto& [name, text] : files) journal.push_back({{"name", name}, {"text", text}});
    if (!writeNow(kJournalName, journal.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))) {
        log("a change to " + std::to_string(files.size()) + " save files could not be written; none of it was");
        return false;
    }
    step("journal written");
    bool ok = true;
    for (const auto& [name, text] : files) ok = writeNow(name, text) && ok;
    if (!ok) {  // the journal stays: the next start finishes the change
        log("a change to " + std::to_string(files.size()) + " save files was cut short; the next start completes it");
        return false;
    }
    if (auto journalFile = fileFor(kJournalName)) ::unlink(journalFile->c_str());
    syncFolder(dir_);
    step("journal removed");
    return true;
}

void SaveFolder::replayJournal() {
    auto text = readText(kJournalName);
    if (!text) return;
    // Written whole (atomically) or not at all, so one that does not parse was never ours.
    nlohmann::json journal;
    if (parseJson(*text, journal)) journal = nlohmann::json();
    bool ok = journal.is_array();
    if (ok) {
        for (const auto& entry : journal) {
            if (!entry.is_object() || !entry.contains("name") || !entry.contains("text") ||
                !entry["name"].is_string() || !entry["text"].is_string() ||
                !isValidName(entry["name"].get<std::string>()) || entry["name"] == kJournalName) {
                ok = false;
                break;
            }
        }
    }
    if (ok)
        for (const auto& entry : journal)
            ok = writeNow(entry["name"].get<std::string>(), entry["text"].get<std::string>()) && ok;
    if (!ok && journal.is_array()) return;  // a file could not be written: try again next start
    if (auto journalFile = fileFor(kJournalName)) ::unlink(journalFile->c_str());
    syncFolder(dir_);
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

std::optional<std::string> SaveFolder::readText(std::string_view name) const {
    if (name.front() != '/') return readText("/" + std::string(name));
    for (const auto& [heldName, heldText] : held_)
        if (heldName == name) return heldText;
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
    return writeNow(name, text);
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
        temporary = folder / ("." + base + std::string(kTempMark) + std::to_string(::getpid()) + "-" + runMark() +
                              "-" + std::to_string(temporaryCounter.fetch_add(1)));
        fd = openRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 && errno != EEXIST) return failed(errno);
    }
    if (fd < 0) return failed(EEXIST);
    int error = 0;
    if (!writeAll(fd, text) || ::fsync(fd) != 0) error = errno ? errno : EIO;
    if (::close(fd) != 0 && error == 0) error = errno ? errno : EIO;
    step(std::string("flushed ") + std::string(name));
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
        // ".<name>.tmp-<pid>-<run>-<n>", or ".<name>.tmp-<pid>-<n>" from builds before the run mark
        const char* digits = n.c_str() + mark + kTempMark.size();
        char* after = nullptr;
        long pid = std::strtol(digits, &after, 10);
        if (after == digits || *after != '-' || pid <= 0) continue;
        const std::string_view rest(after + 1);
        const bool ourRun = rest.size() > runMark().size() && rest.substr(0, runMark().size()) == runMark() &&
                            rest[runMark().size()] == '-';
        if (pid == ::getpid()) {
            if (ourRun) continue;  // this run's own, being written now
        } else if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) {
            continue;  // its writer may live
        }
        ::unlink(it->path().c_str());
    }
}

fs::path SaveFolder::defaultDir() { return fromEnvironment("XDG_DATA_HOME", ".local/share"); }

fs::path SaveFolder::configDir() { return fromEnvironment("XDG_CONFIG_HOME", ".config"); }

}  // namespace pimbo::platform
