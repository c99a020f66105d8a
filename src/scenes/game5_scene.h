#pragma once
#include "scenes/minigame_ui.h"

namespace pimbo::engine {
class Scene;
}

namespace pimbo::scenes {

// "game5": branch climbing.
void authorGame5Scene(engine::Scene& scene);
// The frame's UI under game 5's names.
FrameUiNames game5UiNames();

}  // namespace pimbo::scenes
