#pragma once
// The review prompt: once the player has finished enough mini-games, asks the review service for
// its rating prompt; first after 5 games, then 20 games after each prompt.
//
// On the hub, so it runs each time the player comes back from a game.
#include <optional>

#include "engine/component.h"
#include "platform/review.h"

namespace pimbo::services {

class iarmanager : public engine::Component {
public:
    static constexpr int kFirstPrompt = 5;
    static constexpr int kPromptEvery = 20;

    platform::ReviewService* reviewManager = nullptr;     // the engine's service when unset
    std::optional<platform::ReviewTicket> playReviewInfo;  // the ticket of the prompt being shown

    void start() override;
    // Requests the prompt if it is due.
    void RequestReview();

private:
    engine::Sequence requestSequence();
    bool requesting_ = false;
};

}  // namespace pimbo::services
