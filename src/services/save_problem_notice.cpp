#include "services/save_problem_notice.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/ease.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "engine/ui_builder.h"
#include "platform/log.h"
#include "platform/save_folder.h"

namespace pimbo::services {

using namespace engine;

namespace {
const Color kInk = Color::rgb8(59, 43, 63);  // #3b2b3f, the game's dark plum
constexpr int kNoticeSortOrder = 60;
}  // namespace

void SaveProblemNotice::start() {
    if (card) card->setActive(false);
}

void SaveProblemNotice::update() {
    platform::SaveFolder* folder = engine().services().saveFolder;
    if (!showing()) {
        if (folder && folder->problem() && !folder->problemTold()) {
            folder->setProblemTold(true);
            present(*folder->problem());
        }
        return;
    }

    // Unscaled time: a paused mini-game (time scale 0) must not hold the notice on the screen.
    shownFor_ += engine().time().unscaledDeltaTime;
    const Input& input = engine().input();
    if (input.primaryPressed() && card && uiContains(*card, screenToReference(input.primaryPosition()))) dismiss();
    const float t = shownFor_;
    if (t >= kShowSeconds) {
        shownFor_ = -1;
        if (card) card->setActive(false);
        return;
    }
    if (t < kSlideSeconds)
        place(hiddenY + (shownY - hiddenY) * applyEase(Ease::OutQuad, t / kSlideSeconds));
    else if (t < kShowSeconds - kSlideSeconds)
        place(shownY);
    else
        place(shownY + (hiddenY - shownY) * applyEase(Ease::InQuad, (t - (kShowSeconds - kSlideSeconds)) / kSlideSeconds));
}

void SaveProblemNotice::onDestroy() {
    // Its scene went (a scene change begun as the save failed) before the player could read it.
    if (showing() && shownFor_ < kReadSeconds)
        if (platform::SaveFolder* folder = engine().services().saveFolder) folder->setProblemTold(false);
}

void SaveProblemNotice::dismiss() {
    if (!showing()) return;
    // Slide out from where the card is: the way out mirrors the way in.
    if (shownFor_ < kSlideSeconds)
        shownFor_ = kShowSeconds - shownFor_;
    else
        shownFor_ = std::max(shownFor_, kShowSeconds - kSlideSeconds);
}

void SaveProblemNotice::present(const std::string& reason) {
    const std::string told = std::string(kLead) + reason;
    if (text) text->text = told;
    platform::log("told the player: " + told);
    shownFor_ = 0;
    place(hiddenY);
    if (card) card->setActive(true);
}

void SaveProblemNotice::place(float y) {
    if (card && card->rect) card->rect->anchoredPosition.y = y;
}

SaveProblemNotice& addSaveProblemNotice(Scene& scene) {
    GameObject& layer = engine::canvas(scene, "saveProblemNoticeCanvas", kNoticeSortOrder);
    auto& notice = layer.add<SaveProblemNotice>();

    // The notice card's body is its upper 256 of 300 px (a speech tail below): the text sits on it. It
    // keeps left of the settings gear under the status panel.
    GameObject& card = engine::uiAt(scene, "saveProblemNotice", layer, {0.5f, 1}, {-60, notice.hiddenY}, {860, 300});
    engine::image(card, "notice").raycastTarget = false;
    auto& text = engine::label(engine::uiAt(scene, "saveProblemNoticeText", card, {0.5f, 0.5f}, {0, 22}, {740, 200}),
                               "", 40, kInk);

    notice.card = &card;
    notice.text = &text;
    card.setActive(false);
    return notice;
}

}  // namespace pimbo::services
