// Start-up cost of the sound book: parsing the recipes, rendering every effect (done at start-up)
// and rendering one music loop (done when that music starts); and how long a tap's effect waits
// while a scene's music is being levelled (a device's buffer of 11.6 ms comes on top).
#include "engine/audio/synth.h"
#include "engine/audio_bus.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <sstream>
#include <string>

namespace {

using pimbo::audio::Pcm;
using pimbo::audio::SoundBook;

// The recipe file is read on the first call and kept for the life of the process, so later calls
// cost no disk access.
const std::string& recipeText() {
    static const std::string text = [] {
        std::ifstream in(PIMBO_ASSET_DIR "/sounds/clips.json");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }();
    return text;
}

// One parsed book serves both render benchmarks; BM_ParseBook goes round it, since a cached book
// would leave nothing to time.
const SoundBook& book() {
    static const SoundBook b = SoundBook::fromJson(recipeText());
    return b;
}

void BM_ParseBook(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SoundBook::fromJson(recipeText()));
}
BENCHMARK(BM_ParseBook)->Unit(benchmark::kMillisecond);

void BM_RenderAllEffects(benchmark::State& state) {
    std::vector<std::string> effects;
    // Whether a clip loops is known only from its rendered result, so each is rendered once before
    // timing starts, at 8000 samples a second to keep that cheap. Looping clips are left to
    // BM_RenderMusic.
    for (const auto& name : book().names())
        if (!book().render(name, 8000).loop) effects.push_back(name);
    size_t samples = 0;
    for (auto _ : state) {
        for (const auto& name : effects) {
            Pcm p = book().render(name);
            // The sum runs over every iteration, and kAvgIterations divides it again: three passes
            // of 441000 samples make 1323000 / 44100 = 30 seconds, reported as 10.
            samples += p.samples.size();
            benchmark::DoNotOptimize(p.samples.data());
        }
    }
    state.counters["clips"] = double(effects.size());
    state.counters["audio_s"] = benchmark::Counter(double(samples) / 44100.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderAllEffects)->Unit(benchmark::kMillisecond);

void BM_RenderMusic(benchmark::State& state, const char* name) {
    size_t samples = 0;
    for (auto _ : state) {
        Pcm p = book().render(name);
        // Assigned, not added, so the counter needs no averaging: it holds the last render's
        // length, 441000 samples giving 10 seconds.
        samples = p.samples.size();
        benchmark::DoNotOptimize(p.samples.data());
    }
    state.counters["audio_s"] = double(samples) / 44100.0;
}
BENCHMARK_CAPTURE(BM_RenderMusic, homeMusic, "homeMusic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderMusic, game1Music, "game1Music")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderMusic, game2Music, "game2Music")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderMusic, game3Music, "game3Music")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderMusic, game4Music, "game4Music")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderMusic, game5Music, "game5Music")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderMusic, game6Music, "game6Music")->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// From an effect being played to its samples being ready, with game 1's music being levelled and
// streamed on the same worker.
void BM_EffectBehindMusic(benchmark::State& state) {
    for (auto _ : state) {
        pimbo::engine::BusAudio mix(book(), 44100, 1.0f, 1.0f);
        mix.play("music", "game1Music", 0.5f, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        const auto tapped = std::chrono::steady_clock::now();
        mix.play("fx", "buttonSound", 1.0f, false);
        while (!mix.ready("buttonSound")) std::this_thread::yield();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - tapped).count());
    }
}
}  // namespace
BENCHMARK(BM_EffectBehindMusic)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
