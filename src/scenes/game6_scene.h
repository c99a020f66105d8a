#pragma once
#include "scenes/minigame_ui.h"

namespace pimbo::engine {
class Scene;
}

namespace pimbo::scenes {

// "game6": grid popping.
void authorGame6Scene(engine::Scene& scene);
// The frame's UI under game 6's names.
FrameUiNames game6UiNames();

}  // namespace pimbo::scenes
