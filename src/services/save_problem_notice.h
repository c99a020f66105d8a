#pragma once
// The notice that the player's progress cannot be saved (a read-only save folder, one that cannot
// be made, a full disk): once a run, on whichever scene is up when the save folder first reports
// its problem, a notice card slides in under the status panel with "Your progress cannot be saved:
// " and the reason, stays about six seconds and slides away. A tap on it sends it away at once.
// It takes no presses itself, so what lies under it works as before. The game goes on with what
// it holds in memory.
#include <string>
#include <string_view>

#include "engine/component.h"
#include "services/card_slide.h"
#include "platform/texts.h"

namespace pimbo::engine {
class Scene;
class Text;
}  // namespace pimbo::engine

namespace pimbo::services {

class SaveProblemNotice : public engine::Component {
public:
    static constexpr std::string_view kLead = N_("Your progress cannot be saved: ");
    static constexpr float kShowSeconds = 6.0f;  // from the start of the slide in to the end of the slide out
    static constexpr float kSlideSeconds = 0.35f;
    // On the screen for less than this when its scene goes, it is told again on the next one.
    static constexpr float kReadSeconds = 1.5f;

    engine::GameObject* card = nullptr;  // slides on its anchored y, hidden while nothing is told
    engine::Text* text = nullptr;
    // Under the status panel when shown.
    CardSlide slide{.showSeconds = kShowSeconds, .slideSeconds = kSlideSeconds, .shownY = -380, .hiddenY = 170};

    void start() override;
    void update() override;
    void onDestroy() override;

    // Slides away at once.
    void dismiss();
    bool showing() const { return slide.showing(); }

private:
    void present(const std::string& reason);
    void place(float y);

};

// Authors the notice's canvas (sort order 60, over every notice and panel of the game, under the
// rating dialog and advertisements) with "saveProblemNotice" and "saveProblemNoticeText".
SaveProblemNotice& addSaveProblemNotice(engine::Scene& scene);

}  // namespace pimbo::services
