#include "services/save_problem_notice.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "engine/ui_builder.h"
#include "platform/log.h"
#include "platform/save_folder.h"
#include "platform/texts.h"

namespace pimbo::services {

using namespace engine;

namespace {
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

    const Input& input = engine().input();
    if (input.primaryPressed() && card && uiContains(*card, screenToReference(input.primaryPosition()))) dismiss();
    if (auto y = slide.advance(engine().time().unscaledDeltaTime)) place(*y);
    else if (card) card->setActive(false);
}

void SaveProblemNotice::onDestroy() {
    // Its scene went (a scene change begun as the save failed) before the player could read it.
    if (showing() && slide.shownFor < kReadSeconds)
        if (platform::SaveFolder* folder = engine().services().saveFolder) folder->setProblemTold(false);
}

void SaveProblemNotice::dismiss() { slide.dismiss(); }

void SaveProblemNotice::present(const std::string& reason) {
    const std::string told = std::string(kLead) + reason;
    if (text) text->text = tr(kLead) + reason;
    platform::log("told the player: " + told);
    slide.begin();
    place(slide.place());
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
    GameObject& card = engine::uiAt(scene, "saveProblemNotice", layer, {0.5f, 1}, {-60, notice.slide.hiddenY}, {860, 300});
    engine::image(card, "notice").raycastTarget = false;
    auto& text = engine::label(engine::uiAt(scene, "saveProblemNoticeText", card, {0.5f, 0.5f}, {0, 22}, {740, 200}),
                               "", 40, kNoticeInk);

    notice.card = &card;
    notice.text = &text;
    card.setActive(false);
    return notice;
}

}  // namespace pimbo::services
