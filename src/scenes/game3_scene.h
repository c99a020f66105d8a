#pragma once
#include "scenes/minigame_ui.h"

namespace pimbo::engine {
class Scene;
}

namespace pimbo::scenes {

// "game3": platform jumping.
void authorGame3Scene(engine::Scene& scene);
// The frame's UI under game 3's names.
FrameUiNames game3UiNames();

}  // namespace pimbo::scenes
