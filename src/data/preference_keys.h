#pragma once
// The three integer keys of the preference store, and what "mood" holds. A key that was never
// written reads as 0; the store also tells whether it was ever written.
#include <string_view>

#include "platform/preferences.h"

namespace pimbo::data {

// The pet's mood: written by the home scene, read there and by the music.
inline constexpr std::string_view kMoodKey = "mood";
// Mini-games finished: +1 at the end of every game; read by the review prompt.
inline constexpr std::string_view kGamesPlayedKey = "gamesplayed";
// The finished-games count at which the next review prompt is due.
inline constexpr std::string_view kNeededPlayKey = "neededplay";

// The store's bounds name the same keys.
static_assert(platform::kPreferenceBounds[0].key == kMoodKey && platform::kPreferenceBounds[1].key == kGamesPlayedKey &&
              platform::kPreferenceBounds[2].key == kNeededPlayKey);

// Values of "mood".
inline constexpr int kMoodHappy = 0;
inline constexpr int kMoodSad = 1;
inline constexpr int kMoodAsleep = 2;

}  // namespace pimbo::data
