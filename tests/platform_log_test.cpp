#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/log.h"

namespace pimbo::platform {
namespace {

namespace fs = std::filesystem;

TEST(Log, ScopedSinksNestAndPutThePreviousBack) {
    LogSink* before = currentLogSink();
    CaptureLogSink outer, inner;
    {
        ScopedLogSink a(outer);
        log("infos saved");
        {
            ScopedLogSink b(inner);
            log("il kez yüklendi infos");
            // A null sink drops the line and does not fall back to inner or outer. quiet is
            // destroyed before b, so the sinks unwind in reverse order and the next line reaches
            // outer.
            ScopedLogSink quiet(nullptr);
            log("discarded");
        }
        log(" xp kazanıldı");
    }
    EXPECT_EQ(currentLogSink(), before);
    EXPECT_EQ(outer.lines(), (std::vector<std::string>{"infos saved", " xp kazanıldı"}));
    EXPECT_EQ(inner.lines(), std::vector<std::string>{"il kez yüklendi infos"});
    EXPECT_TRUE(outer.contains(" xp kazanıldı"));
}

TEST(Log, StdoutSinkWritesTheLineAsGiven) {
    StdoutLogSink out;
    ScopedLogSink scope(out);
    ::testing::internal::CaptureStdout();
    log("  infos loaded ");
    log("");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "  infos loaded \n\n");
}

// A huge line (a bad value quoted whole) is cut as the window's log cuts it, never inside a
// character, on standard output as in the file.
TEST(Log, LongLinesAreCutTheSameInEverySink) {
    testing::TempDir tmp;
    std::string line = "x";
    for (int i = 0; i < (1 << 19); ++i) line += "é";
    for (bool toFile : {false, true}) {
        StdoutLogSink out;
        FileAndStderrLogSink file(tmp.path() / "pimbo.log");
        ScopedLogSink scope(toFile ? static_cast<LogSink&>(file) : out);
        toFile ? ::testing::internal::CaptureStderr() : ::testing::internal::CaptureStdout();
        log(line);
        const std::string written =
            toFile ? ::testing::internal::GetCapturedStderr() : ::testing::internal::GetCapturedStdout();
        ASSERT_LE(written.size(), kMaxLogLineBytes + 1) << (toFile ? "stderr" : "stdout");
        EXPECT_GE(written.size(), kMaxLogLineBytes - 2);
        EXPECT_EQ(written.back(), '\n');
        EXPECT_EQ(written.substr(0, written.size() - 1), line.substr(0, written.size() - 1));
        EXPECT_EQ(written.size() % 2, 0u) << "cut inside a character";  // "x", then two bytes each, then '\n'
    }
}

TEST(Log, FileSinkAppendsAcrossRuns) {
    testing::TempDir tmp;
    // Nothing in the test makes the logs folder, so the sink has to.
    fs::path file = tmp.path() / "logs" / "pimbo.log";
    // Each turn destroys its sink, so the second one opens a file that already has a line in it.
    for (const char* line : {"first run", "second run"}) {
        FileAndStderrLogSink sink(file);
        ASSERT_TRUE(sink.fileOpen());
        ScopedLogSink scope(sink);
        ::testing::internal::CaptureStderr();
        log(line);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string(line) + "\n");
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "first run\nsecond run\n");
}

// A long session, or a long bad value, never fills the disk: lines are cut, and the file turns
// over into "<file>.1" once it passes its limit.
TEST(Log, TheFileStaysBounded) {
    testing::TempDir tmp;
    fs::path file = tmp.path() / "pimbo.log";
    {
        FileAndStderrLogSink sink(file, 1000);
        ScopedLogSink scope(sink);
        ::testing::internal::CaptureStderr();
        log(std::string(50'000'000, 'x'));
        // These lines come to 1690 bytes, so they pass the limit of 1000 even without the huge
        // line.
        for (int i = 0; i < 200; ++i) log("line " + std::to_string(i));
        (void)::testing::internal::GetCapturedStderr();
    }
    // The sizes are read after the sink is gone, when nothing can still be waiting in its buffer.
    EXPECT_LE(fs::file_size(file), 1000u);
    EXPECT_LE(fs::file_size(file.string() + ".1"), 2100u);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("line 199\n"), std::string::npos) << "the newest lines are in the file";
}

}  // namespace
}  // namespace pimbo::platform
