#pragma once
// The home's four rooms, built from assets/rig/rooms.json onto one strip that slides.
#include <string>

namespace pimbo::engine {
class GameObject;
class Scene;
}  // namespace pimbo::engine

namespace pimbo::home {

// Sorting orders: room items behind the pet keep theirs (< 50); the pet's layers start at kPetOrder;
// items in front of the pet are lifted above it.
inline constexpr int kPetOrder = 100;
inline constexpr int kFrontOrder = 250;
inline constexpr int kHeldOrder = 300;  // a dragged food or soap

// Builds the strip as children of `strip`; room i sits 7 units right of room i - 1. Items marked
// "night" (the window's night sky) are built hidden.
void buildRooms(engine::Scene& scene, engine::GameObject& strip);

}  // namespace pimbo::home
