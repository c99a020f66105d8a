#pragma once
// The settings panel: music and effects volumes, mute all, notifications, the shape marks on the
// coloured heads, the comfort settings relaxed timers and calm motion, and showing the first-run
// hint again. Every change applies at once (the sound's
// gains too) and is written to settings.json. Opened from the status panel's gear and from a
// mini-game's pause panel; Escape or the close button closes it.
#include "engine/component.h"
#include "engine/ui_builder.h"

namespace pimbo::engine {
class GameObject;
class Scene;
class Image;
class Text;
}  // namespace pimbo::engine

namespace pimbo::platform {
class Settings;
}

namespace pimbo::scenes {

class settingspanel : public engine::Component {
public:
    static constexpr float kVolumeStep = 0.1f;

    void start() override;
    void open();
    void close();
    void musicDown() { stepMusic(-kVolumeStep); }
    void musicUp() { stepMusic(kVolumeStep); }
    void effectsDown() { stepEffects(-kVolumeStep); }
    void effectsUp() { stepEffects(kVolumeStep); }
    void toggleMute();
    void toggleNotifications();
    void toggleShapeMarks();
    void toggleRelaxedTimers();
    void toggleCalmMotion();
    void toggleLargerText();
    // The next language of the game's list; the screen is built again in it (in a mini-game, from
    // the next round on, so a round under way is not lost).
    void nextLanguage();
    void showHintAgain();

    // Wired by authorSettingsPanel.
    engine::GameObject* settingscanvas = nullptr;
    engine::GameObject* musicbar = nullptr;    // its horizontal scale is the volume
    engine::GameObject* effectsbar = nullptr;
    engine::Image* muteToggle = nullptr;
    engine::Image* notificationsToggle = nullptr;
    engine::Image* shapemarksToggle = nullptr;
    engine::Image* relaxedtimersToggle = nullptr;
    engine::Image* calmmotionToggle = nullptr;
    engine::Image* largertextToggle = nullptr;
    engine::Text* languageText = nullptr;  // the language in use, in its own name
    engine::Text* languageNote = nullptr;  // in a mini-game: when the change shows
    engine::Text* hintText = nullptr;

private:
    platform::Settings* settings() const;
    void stepMusic(float by);
    void stepEffects(float by);
    void refresh();
};

// The gains the settings give, put on the sound system (at start, and after a change).
void applySoundSettings(engine::Engine& engine);

// Authors the panel hidden on a canvas of its own above every game panel; the component lives on
// the "settingspanel" object.
settingspanel& authorSettingsPanel(engine::Scene& scene);

// A gear button (130x130 reference pixels) on `parent` that opens the panel.
engine::GameObject& authorSettingsButton(engine::Scene& scene, const std::string& name, engine::GameObject& parent,
                                         engine::Vec2 anchor, engine::Vec2 at, settingspanel& panel);

}  // namespace pimbo::scenes
