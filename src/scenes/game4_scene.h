#pragma once
#include "scenes/minigame_ui.h"

namespace pimbo::engine {
class Scene;
}

namespace pimbo::scenes {

// "game4": colour flip.
void authorGame4Scene(engine::Scene& scene);
// The frame's UI under game 4's names.
FrameUiNames game4UiNames();

}  // namespace pimbo::scenes
