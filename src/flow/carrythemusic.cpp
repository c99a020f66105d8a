/*
 * Keeps one music object alive across scenes through the static instance pointer, which start
 * claims and onDestroy releases. Each update looks for a reason to end the music, and played then
 * shuts that check off for good.
 */
#include "flow/carrythemusic.h"

#include <string>

#include "data/preference_keys.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/tweening.h"
#include "platform/preferences.h"

namespace pimbo::flow {

using namespace engine;

void carrythemusic::start() {
    if (instance && instance != this) {
        // The duplicate is destroyed on the spot, so nothing may touch its members afterwards. Its
        // onDestroy leaves instance alone, because that still points to the first copy.
        scene().destroyNow(gameObject());
        return;
    }
    instance = this;
    engine().keepAcrossScenes(gameObject());
    if (engine().services().preferences->getInt(data::kMoodKey) != data::kMoodAsleep) musicsource->play();
}

void carrythemusic::update() {
    if (played || instance != this) return;
    Scene* active = engine().activeScene();
    static const std::string games[] = {"game1", "game2", "game3", "game4", "game5", "game6"};
    if (active && std::find(std::begin(games), std::end(games), active->name()) != std::end(games)) {
        musicsource->stop();
        played = true;
        return;
    }
    if (engine().services().preferences->getInt(data::kMoodKey) == data::kMoodAsleep) {
        // Set before the fade starts, so later frames cannot start a second one.
        played = true;
        startSequence(fadeOut());
    }
}

Sequence carrythemusic::fadeOut() {
    volumeTo(*musicsource, 0.0f, kFadeSeconds, Ease::Linear);
    co_await wait(kFadeSeconds);
    musicsource->stop();
}

void carrythemusic::onDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace pimbo::flow
