// The pet's motion where no controller sets its face every frame (game 1): a blink closes the eyes
// for a moment and opens them again.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/sprites.h"
#include "scenes/scenes.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

TEST(PetMotion, ABlinkInGameOneOpensTheEyesAgain) {
    testing::TestGame t;
    scenes::registerScenes(t.engine());
    t.engine().loadScene("game1");
    t.frames(2);
    t.touchAt({270, 700});
    auto* head = t.engine().find("head")->get<engine::SpriteRenderer>();
    const engine::Sprite* open = t.sprites.get("pimboHeadHappy");
    const engine::Sprite* shut = t.sprites.get("pimboHeadSleepy");
    int frames = 0, closed = 0, blinks = 0;
    bool wasClosed = false;
    for (; frames < 20 * 60; ++frames) {
        t.frames(1);
        bool isClosed = head->sprite == shut;
        closed += isClosed;
        blinks += isClosed && !wasClosed;
        wasClosed = isClosed;
        if (!isClosed) {
            EXPECT_EQ(head->sprite, open) << "frame " << frames;
        }
    }
    EXPECT_GE(blinks, 3) << "it blinks every few seconds";
    EXPECT_LT(closed, frames / 10) << "and its eyes are open most of the time";
}

}  // namespace
}  // namespace pimbo
