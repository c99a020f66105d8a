#pragma once
// The way a notice card comes and goes: it slides down from above the top edge, stays, and slides
// back up, all in a given time; a tap sends it back at once, the way out mirroring the way in. The
// notification banner and the save-problem notice share it. Timed in unscaled seconds, so a paused
// mini-game (time scale 0) never holds a card half-way.
#include <optional>

#include "engine/color.h"

namespace pimbo::services {

// The ink of the text on a notice card: the game's dark plum, #3b2b3f.
inline const engine::Color kNoticeInk = engine::Color::rgb8(59, 43, 63);

struct CardSlide {
    float showSeconds;          // from the start of the slide in to the end of the slide out
    float slideSeconds = 0.35f;
    float shownY = 0, hiddenY = 0;  // anchored y of the card on the screen, and above the top edge
    float shownFor = -1;        // seconds since the card began to slide in; < 0 when none shows

    bool showing() const { return shownFor >= 0; }
    void begin() { shownFor = 0; }
    // Moves on by `dt`: where the card is now, or nothing once it has slid away.
    std::optional<float> advance(float dt);
    // Where the card is at the present moment of the slide.
    float place() const;
    void dismiss();
};

}  // namespace pimbo::services
