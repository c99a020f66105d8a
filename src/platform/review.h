#pragma once
// The in-app review service as the game uses it: ask for a ticket, then launch the rating prompt
// with it. Both answer later, on the frame loop, never inside the call.
//
//   review.requestReviewFlow([&](std::optional<ReviewTicket> ticket, const std::string& error) {
//       if (ticket) review.launchReviewFlow(*ticket, [] { /* the prompt is over */ });
//   });
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pimbo::platform {

// One prompt's permission; used once.
struct ReviewTicket {
    std::uint64_t id = 0;
    friend bool operator==(const ReviewTicket&, const ReviewTicket&) = default;
};

class ReviewService {
public:
    // A ticket, or none and an error text.
    using TicketCallback = std::function<void(std::optional<ReviewTicket> ticket, const std::string& error)>;

    virtual ~ReviewService() = default;
    virtual void requestReviewFlow(TicketCallback callback) = 0;
    // Shows the prompt; `done` runs once when it is over, whatever the player chose (the game
    // does not learn what). A ticket that is not the latest, or already used, ends at once.
    virtual void launchReviewFlow(ReviewTicket ticket, std::function<void()> done) = 0;
};

}  // namespace pimbo::platform
