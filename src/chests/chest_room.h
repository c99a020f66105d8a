#pragma once
// Authors the chests of the home scene's chest room.
//
// Needs, already in the scene: the world objects "stChest" and "leChest" (each with its
// SpriteRenderer), "database" (`datas`), "homeobject" (`homescript`) and "notificationobject"
// (`notifications`). Adds to the chests their contact areas and tags ("standartchest",
// "legendarychest") and a star burst each; authors the countdown labels "stTimer" and "leTimer"
// (screen labels that follow their chest as the rooms slide, on the canvas "chestTimerCanvas"),
// the reward canvas "rewardcanvas" (dimmer "darkbackground", panel "rewardpanel" with
// "rewardimage", "rewardx", "coinimage", "cointext", "unlockedtext" and the button "okbutton",
// action "chests.OkButton"), and the object "chestobject" with `chests` and `skinreward`, all
// wired.
namespace pimbo::engine {
class Scene;
}

namespace pimbo::chests {

void authorChestRoom(engine::Scene& scene);

}  // namespace pimbo::chests
