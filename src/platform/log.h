#pragma once
// The diagnostic log: one line at a time to the current sink, never shown to the player.
//
//   platform::log("infos saved");
//
// The program picks the sink once at start: StdoutLogSink headless, FileAndStderrLogSink in the
// window build; tests capture the lines with a ScopedLogSink over a CaptureLogSink. Until a sink
// is set, lines go to a process-wide StdoutLogSink. log() may be called from any thread; a sink
// receives one line at a time.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pimbo::platform {

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(std::string_view line) = 0;
};

// Every sink that writes out cuts a line to this many bytes, at a character's start, so that a
// long bad value quoted in a line cannot flood the output.
inline constexpr size_t kMaxLogLineBytes = 2000;
// `line` cut as the sinks cut it.
std::string_view cutLogLine(std::string_view line);

// The line as given (cut to kMaxLogLineBytes), then '\n', on stdout; flushed at once.
class StdoutLogSink final : public LogSink {
public:
    void write(std::string_view line) override;
};

// Appends each line to a log file (created when missing) and copies it to stderr.
// When the file cannot be opened the lines still reach stderr.
// The window build's log: every line to standard error and to a file. The file is bounded: once it
// passes `limitBytes` it becomes "<file>.1" (replacing an older one) and a new file starts, so a
// long session never fills the disk. A line itself is cut to kMaxLineBytes.
class FileAndStderrLogSink final : public LogSink {
public:
    static constexpr size_t kDefaultLimitBytes = 1 << 20;
    static constexpr size_t kMaxLineBytes = kMaxLogLineBytes;
    explicit FileAndStderrLogSink(const std::filesystem::path& file, size_t limitBytes = kDefaultLimitBytes);
    ~FileAndStderrLogSink() override;
    FileAndStderrLogSink(const FileAndStderrLogSink&) = delete;
    FileAndStderrLogSink& operator=(const FileAndStderrLogSink&) = delete;

    void write(std::string_view line) override;
    bool fileOpen() const { return file_ != nullptr; }

private:
    void rotate();
    std::filesystem::path path_;
    size_t limit_;
    size_t written_ = 0;
    std::FILE* file_ = nullptr;
};

// Keeps every line, for tests.
class CaptureLogSink final : public LogSink {
public:
    void write(std::string_view line) override { lines_.emplace_back(line); }
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view line) const;
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

// nullptr discards every line. The sink must outlive its use.
void setLogSink(LogSink* sink);
LogSink* currentLogSink();

void log(std::string_view line);

// Sets a sink for its lifetime and puts the previous one back.
class ScopedLogSink {
public:
    explicit ScopedLogSink(LogSink* sink) : previous_(currentLogSink()) { setLogSink(sink); }
    explicit ScopedLogSink(LogSink& sink) : ScopedLogSink(&sink) {}
    ~ScopedLogSink() { setLogSink(previous_); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    LogSink* previous_;
};

}  // namespace pimbo::platform
