#include "services/rating_dialog.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/tweening.h"
#include "engine/ui.h"
#include "engine/ui_builder.h"
#include "platform/local_time.h"
#include "platform/log.h"
#include "platform/main_thread_queue.h"
#include "platform/save_folder.h"
#include "platform/texts.h"

namespace pimbo::services {

using namespace engine;

namespace {
constexpr Color kInk = Color::rgb8(0x3b, 0x2b, 0x3f);
constexpr Color kStarOff = Color::rgb8(0xE4, 0xDA, 0xEE);
constexpr Color kStarOn = Color::rgb8(0xFF, 0xD2, 0x3F);
constexpr float kThanksSeconds = 1.2f;  // the thank-you stays this long before the dialog goes

// The stars of the rating kept on the device; 0 when there is none (no file, "Not now", or a file
// that does not read as one).
int earlierStars(const platform::SaveFolder& folder) {
    const auto text = folder.readText(RatingDialog::kFileName);
    if (!text) return 0;
    const auto j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object()) return 0;
    const auto stars = j.find("stars");
    if (stars == j.end() || !stars->is_number_integer()) return 0;
    const auto n = stars->get<long long>();
    return n >= 1 && n <= 5 ? static_cast<int>(n) : 0;
}
}  // namespace

// The dialog on screen: a dim that takes every press, a card with a question, five stars and a
// "Not now" button. After a pick it thanks the player and closes itself.
class RatingDialogView final : public Component {
public:
    explicit RatingDialogView(RatingDialog* owner) : owner_(owner) {}

    void build() {
        Scene& s = scene();
        GameObject& root = gameObject();
        image(uiFill(s, "ratingdialogDimmer", root), "dimmer", Color{0, 0, 0, 0.5f});
        GameObject& card = uiAt(s, "ratingdialogCard", root, {0.5f, 0.5f}, {0, 60}, {900, 640});
        image(card, "panel");
        card.transform.scale = {0.6f, 0.6f, 1};
        scaleTo(card, {1, 1, 1}, 0.25f, Ease::OutBack);
        label(uiAt(s, "ratingdialogTitle", card, {0.5f, 1}, {0, -58}, {800, 90}), tr("Enjoying pimbo?"), 52, kInk);
        question_ = &label(uiAt(s, "ratingdialogText", card, {0.5f, 1}, {0, -190}, {800, 70}),
                           tr("Tap a star to rate it"), 40, kInk.withAlpha(0.8f));
        for (int n = 1; n <= 5; ++n) {
            GameObject& star = uiAt(s, "ratingstar" + std::to_string(n), card, {0.5f, 0.5f},
                                    {static_cast<float>(n - 3) * 150.0f, -10}, {140, 140});
            stars_[n - 1] = &image(star, "ratingstar", kStarOff);
            button(star, "ratingdialog.rate(" + std::to_string(n) + ")", [this, n] { pick(n); });
        }
        GameObject& later = uiAt(s, "ratingdialogNotNow", card, {0.5f, 0}, {0, 110}, {360, 110});
        image(later, "button_pill", Color::rgb8(0xC9, 0xB3, 0xFF));
        label(uiAt(s, "ratingdialogNotNowText", later, {0.5f, 0.5f}, {0, 0}, {340, 90}), tr("Not now"), 44, kInk);
        // Escape is the same as "Not now", as on every other panel.
        button(later, "ratingdialog.notNow", [this] { pick(0); }).onEscape = true;
        notNow_ = &later;
    }

    // Called when the service goes first; the dialog can then stay on screen and close without
    // reaching back to it.
    void detach() { owner_ = nullptr; }

    void update() override {
        // Zero means no closing is planned. Unscaled time lets the dialog go away even while the
        // time scale is 0.
        if (closeAt_ > 0 && engine().time().unscaledTime >= closeAt_) close();
    }

    void onDestroy() override {
        // Leaving the scene takes the dialog with it, as if the player had said "Not now".
        if (RatingDialog* owner = std::exchange(owner_, nullptr)) owner->closed();
    }

private:
    void pick(int stars) {
        if (picked_) return;
        picked_ = true;
        if (owner_) owner_->picked(stars);
        for (int i = 0; i < 5; ++i) stars_[i]->color = i < stars ? kStarOn : kStarOff;
        question_->text = stars > 0 ? tr("Thank you!") : tr("Maybe another time");
        notNow_->setActive(false);
        closeAt_ = engine().time().unscaledTime + (stars > 0 ? kThanksSeconds : 0.01);
    }
    void close() {
        closeAt_ = 0;
        gameObject().setActive(false);
        scene().destroy(gameObject());
        if (RatingDialog* owner = std::exchange(owner_, nullptr)) owner->closed();
    }

    RatingDialog* owner_;
    Image* stars_[5] = {};
    Text* question_ = nullptr;
    GameObject* notNow_ = nullptr;
    bool picked_ = false;
    double closeAt_ = 0;
};

RatingDialog::RatingDialog(engine::Engine& engine) : engine_(engine), self_(std::make_shared<RatingDialog*>(this)) {}

RatingDialog::~RatingDialog() {
    // Work still in the queue holds self_ weakly and is dropped from here on. If a dialog is open,
    // its caller's done is not called either.
    self_.reset();
    if (view_) view_->detach();
}

void RatingDialog::post(std::function<void()> work) {
    std::weak_ptr<RatingDialog*> alive = self_;
    engine_.services().mainThread->post([alive, work = std::move(work)] {
        if (alive.lock()) work();
    });
}

void RatingDialog::requestReviewFlow(TicketCallback callback) {
    if (refuse_) {
        post([callback = std::move(callback)] { callback(std::nullopt, "the review service is not available"); });
        return;
    }
    // Each request makes a new number and so voids the ticket before it: with latest_ at 4 the new
    // ticket is 5, and launching 4 opens nothing.
    const platform::ReviewTicket ticket{++latest_};
    post([callback = std::move(callback), ticket] { callback(ticket, ""); });
}

void RatingDialog::launchReviewFlow(platform::ReviewTicket ticket, std::function<void()> done) {
    // An outdated ticket, a dialog already open or no active scene shows nothing, yet done is
    // still posted: a caller that waits for it, as the review sequence does, would otherwise wait
    // forever.
    if (ticket.id != latest_ || view_ || !engine_.activeScene()) {
        post(std::move(done));
        return;
    }
    latest_ = 0;  // a ticket opens one prompt
    done_ = std::move(done);
    GameObject& root = engine::canvas(*engine_.activeScene(), "ratingdialog", kCanvasOrder);
    view_ = &root.add<RatingDialogView>(this);
    view_->build();
}

void RatingDialog::picked(int stars) {
    platform::log(stars > 0 ? "rating: " + std::to_string(stars) + " stars" : std::string("rating: not now"));
    if (auto* folder = engine_.services().saveFolder) {
        // "Not now" after an earlier rating keeps that rating: only a new star replaces it.
        if (stars == 0 && earlierStars(*folder) > 0) return;
        nlohmann::ordered_json j;
        j["stars"] = stars;
        if (const auto* clock = engine_.services().clock) j["date"] = platform::toTimestampText(clock->now());
        folder->writeText(kFileName, j.dump());
    }
}

void RatingDialog::closed() {
    // Cleared so that a later launch can open a new dialog and the destructor does not touch a
    // view that is gone.
    view_ = nullptr;
    if (auto done = std::exchange(done_, nullptr)) post(std::move(done));
}

}  // namespace pimbo::services
