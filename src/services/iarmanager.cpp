#include "services/iarmanager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "data/preference_keys.h"
#include "engine/engine.h"
#include "platform/log.h"
#include "platform/preferences.h"

namespace pimbo::services {

using namespace engine;

void iarmanager::start() {
    if (!reviewManager) reviewManager = engine().service<platform::ReviewService>();
    platform::PreferenceStore& prefs = *engine().services().preferences;
    if (!prefs.hasKey(data::kNeededPlayKey)) {
        prefs.setInt(data::kNeededPlayKey, kFirstPrompt);
        prefs.setInt(data::kGamesPlayedKey, 0);
        return;
    }
    if (prefs.hasKey(data::kGamesPlayedKey)) RequestReview();
}

void iarmanager::RequestReview() {
    platform::PreferenceStore& prefs = *engine().services().preferences;
    if (requesting_ || prefs.getInt(data::kGamesPlayedKey) < prefs.getInt(data::kNeededPlayKey)) return;
    requesting_ = true;
    startSequence(requestSequence());
}

Sequence iarmanager::requestSequence() {
    platform::PreferenceStore& prefs = *engine().services().preferences;
    // Due 20 games from now, counted from whichever is further on: a player far past the mark
    // (games finished while an older build did not ask) is not asked again on the next visit.
    // Summed wide and kept within an int: a count at the top of its bounds cannot wrap to a
    // negative mark, which would ask at every visit.
    const int64_t played = prefs.getInt(data::kGamesPlayedKey);
    const int64_t due = std::max<int64_t>(prefs.getInt(data::kNeededPlayKey), played) + kPromptEvery;
    prefs.setInt(data::kNeededPlayKey, static_cast<int>(std::min<int64_t>(due, std::numeric_limits<int>::max())));
    platform::log("REVIEW PANEL OPENED!");
    if (!reviewManager) co_return;

    // The answers land in shared state, so one that comes after this object is gone harms nothing.
    struct Answer {
        bool ticketIn = false, launchDone = false;
        std::optional<platform::ReviewTicket> ticket;
    };
    auto answer = std::make_shared<Answer>();
    reviewManager->requestReviewFlow([answer](std::optional<platform::ReviewTicket> ticket, const std::string&) {
        answer->ticket = ticket;
        answer->ticketIn = true;
    });
    while (!answer->ticketIn) co_await nextFrame();
    if (!answer->ticket) co_return;  // the service said no: nothing is shown
    playReviewInfo = answer->ticket;
    reviewManager->launchReviewFlow(*playReviewInfo, [answer] { answer->launchDone = true; });
    while (!answer->launchDone) co_await nextFrame();
    playReviewInfo.reset();
}

}  // namespace pimbo::services
