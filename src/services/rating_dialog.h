#pragma once
// Our own review service for the desktop: a small rating dialog in the game's style, five stars
// and "Not now". What the player picks is written to the log and to "/rating.json" in the save
// folder; nothing is sent anywhere.
//
//   services::RatingDialog rating(engine);              // after the engine, gone before it
//   engine.provide<platform::ReviewService>(rating);
//
// A ticket request is answered on the next frame (through the engine's MainThreadQueue), and the
// dialog shows over the current scene until the player picks; leaving the scene closes it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/review.h"

namespace pimbo::engine {
class Engine;
}

namespace pimbo::services {

class RatingDialogView;

class RatingDialog final : public platform::ReviewService {
public:
    static constexpr const char* kFileName = "/rating.json";
    static constexpr int kCanvasOrder = 9000;  // above the game's canvases, below an advertisement

    explicit RatingDialog(engine::Engine& engine);
    ~RatingDialog() override;
    RatingDialog(const RatingDialog&) = delete;
    RatingDialog& operator=(const RatingDialog&) = delete;

    void requestReviewFlow(TicketCallback callback) override;
    void launchReviewFlow(platform::ReviewTicket ticket, std::function<void()> done) override;

    // Automation: whether the next ticket requests are refused with an error.
    void setRefuseRequests(bool refuse) { refuse_ = refuse; }
    bool showing() const { return view_ != nullptr; }

private:
    friend class RatingDialogView;
    void picked(int stars);  // 1 … 5, or 0 for "Not now"
    void closed();           // the view is gone
    void post(std::function<void()> work);

    engine::Engine& engine_;
    bool refuse_ = false;
    std::uint64_t latest_ = 0;  // the last ticket handed out; used once
    std::function<void()> done_;
    RatingDialogView* view_ = nullptr;
    std::shared_ptr<RatingDialog*> self_;
};

}  // namespace pimbo::services
