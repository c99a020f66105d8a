#pragma once
#include "scenes/minigame_ui.h"

namespace pimbo::engine {
class Scene;
}

namespace pimbo::scenes {

// "game2": fly between obstacles.
void authorGame2Scene(engine::Scene& scene);
// The frame's UI under game 2's names.
FrameUiNames game2UiNames();

}  // namespace pimbo::scenes
