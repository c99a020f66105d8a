#include "platform/log.h"

#include <algorithm>
#include <mutex>

namespace pimbo::platform {

namespace {

std::mutex& logMutex() {
    static std::mutex m;
    return m;
}

LogSink*& sinkSlot() {
    static StdoutLogSink standard;
    static LogSink* sink = &standard;
    return sink;
}

void writeLine(std::FILE* to, std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), to);
    std::fputc('\n', to);
    std::fflush(to);
}

}  // namespace

std::string_view cutLogLine(std::string_view line) {
    if (line.size() <= kMaxLogLineBytes) return line;
    size_t cut = kMaxLogLineBytes;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    return line.substr(0, cut);
}

void StdoutLogSink::write(std::string_view line) { writeLine(stdout, cutLogLine(line)); }

FileAndStderrLogSink::FileAndStderrLogSink(const std::filesystem::path& file, size_t limitBytes)
    : path_(file), limit_(limitBytes) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    file_ = std::fopen(file.c_str(), "ae");
    // Counts what earlier runs left in the file, since append mode continues it and the limit
    // covers the whole file.
    const auto size = std::filesystem::file_size(file, ec);
    written_ = ec ? 0 : static_cast<size_t>(size);
}

void FileAndStderrLogSink::rotate() {
    if (file_) std::fclose(file_);
    std::error_code ec;
    std::filesystem::rename(path_, path_.string() + ".1", ec);
    file_ = std::fopen(path_.c_str(), "we");
    written_ = 0;
}

FileAndStderrLogSink::~FileAndStderrLogSink() {
    if (file_) std::fclose(file_);
}

void FileAndStderrLogSink::write(std::string_view line) {
    line = cutLogLine(line);
    if (file_ && written_ + line.size() + 1 > limit_ && written_ > 0) rotate();
    if (file_) {
        writeLine(file_, line);
        written_ += line.size() + 1;
    }
    writeLine(stderr, line);
}

bool CaptureLogSink::contains(std::string_view line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

void setLogSink(LogSink* sink) {
    std::lock_guard lock(logMutex());
    sinkSlot() = sink;
}

LogSink* currentLogSink() {
    std::lock_guard lock(logMutex());
    return sinkSlot();
}

void log(std::string_view line) {
    std::lock_guard lock(logMutex());
    if (LogSink* sink = sinkSlot()) sink->write(line);
}

}  // namespace pimbo::platform
