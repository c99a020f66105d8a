// Frame costs of the game's own scenes, headless: update only (components, sequences, tweens,
// physics), and with the software render, once the first frames have rasterised what they draw.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/support/test_game.h"
#include "engine/renderer.h"
#include "scenes/scenes.h"

namespace {

using namespace pimbo;

void sceneFrame(benchmark::State& state, const std::string& name, bool render, bool touch) {
    pimbo::testing::TestGame t(pimbo::testing::TestGameOptions{.render = render});
    scenes::registerScenes(t.engine());
    t.engine().loadScene(name);
    t.frames(2);
    if (touch) {  // a mini-game runs only after the first touch
        t.engine().input().pointerDown({270, 700});
        t.frames(1);
        t.engine().input().pointerUp({270, 700});
    }
    t.frames(120);
    size_t before = t.engine().renderer() ? t.engine().renderer()->cachedTextures() : 0;
    for (auto _ : state) t.engine().runFrame();
    if (t.engine().renderer())
        state.counters["newTextures"] = static_cast<double>(t.engine().renderer()->cachedTextures() - before);
    state.counters["objects"] = static_cast<double>(t.engine().activeScene()->objects().size());
}

void BM_HomeFrameUpdateOnly(benchmark::State& s) { sceneFrame(s, "homescene", false, false); }
void BM_HomeFrameWithRender(benchmark::State& s) { sceneFrame(s, "homescene", true, false); }
void BM_Game1FrameUpdateOnly(benchmark::State& s) { sceneFrame(s, "game1", false, true); }
void BM_Game1FrameWithRender(benchmark::State& s) { sceneFrame(s, "game1", true, true); }
void BM_HubFrameUpdateOnly(benchmark::State& s) { sceneFrame(s, "gamesscene", false, false); }
BENCHMARK(BM_HomeFrameUpdateOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HomeFrameWithRender)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Game1FrameUpdateOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Game1FrameWithRender)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HubFrameUpdateOnly)->Unit(benchmark::kMicrosecond);

// Building and starting the home scene: authoring, the keeper's and the look's file reads.
void BM_HomeSceneLoad(benchmark::State& state) {
    pimbo::testing::TestGame t;
    scenes::registerScenes(t.engine());
    t.engine().loadScene("homescene");
    t.frames(2);
    for (auto _ : state) {
        t.engine().loadScene("homescene");
        t.frames(2);
    }
}
BENCHMARK(BM_HomeSceneLoad)->Unit(benchmark::kMillisecond);

}  // namespace
