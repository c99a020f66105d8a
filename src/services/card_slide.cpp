#include "services/card_slide.h"

#include <algorithm>

#include "engine/ease.h"

namespace pimbo::services {

using engine::applyEase;
using engine::Ease;

float CardSlide::place() const {
    const float t = std::max(0.0f, shownFor);
    if (t < slideSeconds) return hiddenY + (shownY - hiddenY) * applyEase(Ease::OutQuad, t / slideSeconds);
    if (t < showSeconds - slideSeconds) return shownY;
    return shownY + (hiddenY - shownY) * applyEase(Ease::InQuad, (t - (showSeconds - slideSeconds)) / slideSeconds);
}

std::optional<float> CardSlide::advance(float dt) {
    if (!showing()) return std::nullopt;
    shownFor += dt;
    if (shownFor >= showSeconds) {
        shownFor = -1;
        return std::nullopt;
    }
    return place();
}

void CardSlide::dismiss() {
    if (!showing()) return;
    // Slide out from where the card is: (total - t) of the way out is t of the way in.
    if (shownFor < slideSeconds)
        shownFor = showSeconds - shownFor;
    else
        shownFor = std::max(shownFor, showSeconds - slideSeconds);
}

}  // namespace pimbo::services
