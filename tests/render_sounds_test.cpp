// `pimbo --render-sounds DIR`: every clip and music loop of the sound book as a WAV file that a
// player can open, holding exactly the samples the game renders.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/synth.h"
#include "support/run_pimbo.h"
#include "support/temp_dir.h"

namespace pimbo {
namespace {

// Reads an unsigned number of up to four bytes, lowest byte first, as WAV headers store them. It
// starts from the last byte and shifts, so 44 AC 00 00 in hex gives 0xAC44, which is 44100.
// Without the cast, a byte from 0x80 up could be sign-extended and fill the higher bits. The
// caller makes sure that the bytes lie within the string.
uint32_t le(const std::string& s, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// Runs the program through the shell and returns its exit code, or -1 if it did not end normally.
// Each run overwrites out.txt and err.txt in scratch. Paths stand in single quotes, so none may
// contain one, and args must bring its own quotes.
int run(const std::string& args, const std::filesystem::path& scratch) {
    const std::string cmd = std::string("'") + PIMBO_BINARY + "' " + args + " >'" + (scratch / "out.txt").string() +
                            "' 2>'" + (scratch / "err.txt").string() + "'";
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(RenderSounds, WritesEveryClipAsAWavFileOfItsSamples) {
    testing::TempDir scratch;
    const auto dir = scratch.path() / "sounds" / "new";  // made when missing
    ASSERT_EQ(run("--render-sounds '" + dir.string() + "'", scratch.path()), 0)
        << testing::slurp(scratch.path() / "err.txt");
    const auto book = audio::SoundBook::fromJson(testing::slurp(PIMBO_SOURCE_DIR "/assets/sounds/clips.json"));
    EXPECT_NE(testing::slurp(scratch.path() / "out.txt").find("wrote " + std::to_string(book.names().size())),
              std::string::npos);
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.path().extension() == ".wav";
    EXPECT_EQ(files, book.names().size());

    for (const std::string name : {"buttonSound", "bombSound", "homeMusic"}) {
        SCOPED_TRACE(name);
        std::ifstream in(dir / (name + ".wav"), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string wav = ss.str();
        // The fixed offsets below need a full 44-byte header.
        ASSERT_GE(wav.size(), 44u);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        // The RIFF size leaves out its own eight bytes of tag and length.
        EXPECT_EQ(le(wav, 4, 4), wav.size() - 8);
        EXPECT_EQ(le(wav, 20, 2), 1u);      // integer PCM
        EXPECT_EQ(le(wav, 22, 2), 1u);      // mono
        EXPECT_EQ(le(wav, 24, 4), 44100u);  // rate
        EXPECT_EQ(le(wav, 34, 2), 16u);     // bits
        EXPECT_EQ(wav.substr(36, 4), "data");
        const audio::Pcm pcm = book.render(name, 44100);
        // Two bytes for each 16-bit mono sample.
        ASSERT_EQ(le(wav, 40, 4), pcm.samples.size() * 2);
        ASSERT_EQ(wav.size(), 44 + pcm.samples.size() * 2);
        // Comparing memory directly relies on a little-endian machine, the byte order of WAV
        // samples.
        EXPECT_EQ(std::memcmp(wav.data() + 44, pcm.samples.data(), pcm.samples.size() * 2), 0) << "not the game's samples";
    }
}

TEST(RenderSounds, AFolderThatCannotBeWrittenFails) {
    testing::TempDir scratch;
    const auto blocker = scratch.path() / "file";
    std::ofstream(blocker) << "x";
    // A regular file cannot hold a folder, so this fails whatever privileges the user has.
    EXPECT_EQ(run("--render-sounds '" + (blocker / "sounds").string() + "'", scratch.path()), 1);
    EXPECT_NE(testing::slurp(scratch.path() / "err.txt").find("could not write"), std::string::npos);
    EXPECT_EQ(run("--render-sounds", scratch.path()), 2) << "a missing folder is a bad command line";
}

}  // namespace
}  // namespace pimbo
