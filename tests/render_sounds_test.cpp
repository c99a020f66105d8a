// `pimbo --render-sounds DIR`: every clip and music loop of the sound book as a WAV file that a
// player can open, holding exactly the samples the game renders.
#include <gtest/gtest.h>

#include <algorithm>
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

// `--record-audio FILE` with a script: the run's mix, as the device would get it, frame by frame on
// the script's clock; the same file every run.
TEST(RecordAudio, WritesTheScriptsMixAsAStereoWavTheSameEveryRun) {
    testing::TempDir scratch;
    const auto script = scratch.path() / "s.pimbo";
    // Home's music, a room arrow's tick, the kitchen: 123 frames.
    std::ofstream(script) << "scene homescene\nwait 1\npress changerooms.OnClickRightButton\nwait 1\n";
    std::string wavs[2];
    for (std::string& wav : wavs) {
        const auto save = scratch.path() / ("save" + std::to_string(&wav - wavs));
        std::filesystem::create_directories(save);
        const auto file = scratch.path() / "heard.wav";
        ASSERT_EQ(run("--headless --seed 1 --save-dir '" + save.string() + "' --record-audio '" + file.string() +
                          "' --script '" + script.string() + "'",
                      scratch.path()),
                  0)
            << testing::slurp(scratch.path() / "err.txt");
        wav = testing::slurp(file);
    }
    const std::string& wav = wavs[0];
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(le(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(le(wav, 22, 2), 2u);      // stereo, as the device is opened
    EXPECT_EQ(le(wav, 24, 4), 44100u);  // rate
    EXPECT_EQ(le(wav, 34, 2), 16u);     // bits
    EXPECT_EQ(le(wav, 40, 4), wav.size() - 44);
    const size_t frames = (wav.size() - 44) / 4;
    EXPECT_NEAR(double(frames), 123 * 735.0, 2.0) << "not the script's length";
    EXPECT_EQ(wavs[1], wav) << "depends on the run";
    std::vector<int16_t> s((wav.size() - 44) / 2);
    std::memcpy(s.data(), wav.data() + 44, s.size() * 2);
    int peak = 0;
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        ASSERT_EQ(s[i], s[i + 1]) << "the channels differ at frame " << i / 2;
        peak = std::max(peak, std::abs(int(s[i])));
    }
    EXPECT_GT(peak, 1000) << "the music is missing";
    EXPECT_LT(peak, 29205) << "past -1 dBFS";
}

TEST(RecordAudio, NeedsAScriptAndAWritableFile) {
    testing::TempDir scratch;
    EXPECT_EQ(run("--record-audio x.wav", scratch.path()), 2);
    EXPECT_NE(testing::slurp(scratch.path() / "err.txt").find("--record-audio needs --script"), std::string::npos);
    const auto script = scratch.path() / "s.pimbo";
    std::ofstream(script) << "wait 0.1\n";
    EXPECT_EQ(run("--headless --save-dir '" + scratch.path().string() + "' --record-audio '" +
                      (scratch.path() / "no" / "such" / "x.wav").string() + "' --script '" + script.string() + "'",
                  scratch.path()),
              2);
    EXPECT_NE(testing::slurp(scratch.path() / "err.txt").find("cannot write --record-audio"), std::string::npos);
}

}  // namespace
}  // namespace pimbo
