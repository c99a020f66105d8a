#include "scenes/settings_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/sprites.h"
#include "engine/ui.h"
#include "platform/local_notifications.h"
#include "platform/settings.h"
#include "scenes/common_ui.h"

namespace pimbo::scenes {

using namespace engine;

namespace {
const Color kInk = Color::rgb8(59, 43, 63);

// Volumes move in tenths and land on them, so ten presses always reach an end.
float stepped(float v, float by) { return std::clamp(std::round((v + by) * 10.0f) / 10.0f, 0.0f, 1.0f); }
}  // namespace

void applySoundSettings(Engine& engine) {
    const auto* s = engine.service<platform::Settings>();
    if (s && engine.services().audio) engine.services().audio->setGains(s->musicGain(), s->effectsGain());
}

platform::Settings* settingspanel::settings() const { return engine().service<platform::Settings>(); }

void settingspanel::start() {
    settingscanvas->setActive(false);
    refresh();
}

void settingspanel::open() {
    refresh();
    if (hintText) hintText->gameObject().setActive(false);
    settingscanvas->setActive(true);
}

void settingspanel::close() { settingscanvas->setActive(false); }

void settingspanel::stepMusic(float by) {
    if (auto* s = settings()) s->setMusicVolume(stepped(s->musicVolume(), by));
    applySoundSettings(engine());
    refresh();
}

void settingspanel::stepEffects(float by) {
    if (auto* s = settings()) s->setEffectsVolume(stepped(s->effectsVolume(), by));
    applySoundSettings(engine());
    refresh();
}

void settingspanel::toggleMute() {
    if (auto* s = settings()) s->setMuteAll(!s->muteAll());
    applySoundSettings(engine());
    refresh();
}

void settingspanel::toggleNotifications() {
    auto* s = settings();
    if (!s || engine().service<platform::NotificationsUnavailable>()) return;
    s->setNotificationsOn(!s->notificationsOn());
    // Off means none comes any more: those already scheduled are withdrawn too.
    if (!s->notificationsOn())
        if (auto* service = engine().service<platform::LocalNotifications>())
            for (const auto& n : service->pending()) service->cancel(n.id);
    refresh();
}

void settingspanel::toggleShapeMarks() {
    if (auto* s = settings()) s->setShapeMarks(!s->shapeMarks());
    refresh();
}

void settingspanel::showHintAgain() {
    if (auto* s = settings()) s->setFirstRunHintDue(true);
    if (hintText) hintText->gameObject().setActive(true);
}

void settingspanel::refresh() {
    const auto* s = settings();
    if (!s) return;
    const auto& sprites = *engine().services().sprites;
    if (musicbar) musicbar->transform.scale = {s->musicVolume(), 1, 1};
    if (effectsbar) effectsbar->transform.scale = {s->effectsVolume(), 1, 1};
    auto flip = [&sprites](Image* im, bool on) {
        if (im) im->sprite = sprites.get(on ? "toggle_on" : "toggle_off");
    };
    flip(muteToggle, s->muteAll());
    flip(notificationsToggle, s->notificationsOn());
    flip(shapemarksToggle, s->shapeMarks());
}

settingspanel& authorSettingsPanel(Scene& scene) {
    GameObject& holder = scene.create("settingspanel");
    auto& panel = holder.add<settingspanel>();
    GameObject& layer = canvas(scene, "settingscanvas", 30);  // over every game panel, under loading
    image(uiFill(scene, "settingsDimmer", layer), "dimmer", Color{0, 0, 0, 0.5f});
    GameObject& card = uiAt(scene, "settingsCard", layer, {0.5f, 0.5f}, {0, 0}, {900, 1100});
    image(card, "panel");
    label(uiAt(scene, "settingsTitle", card, {0.5f, 1}, {0, -100}, {640, 110}), "Settings", 70, kInk);
    GameObject& closeButton = uiAt(scene, "settingsClose", card, {1, 1}, {-30, -30}, {120, 120});
    image(closeButton, "closebutton");
    Button& closing = PIMBO_BUTTON(closeButton, settingspanel, panel, close);
    closing.onEscape = true;
    closing.onConfirm = true;

    // One row a setting: its name at the left, its control at the right.
    auto row = [&](const std::string& name, const std::string& text, float fromTop) -> GameObject& {
        GameObject& r = uiAt(scene, name + "Row", card, {0.5f, 1}, {0, -fromTop}, {800, 120});
        auto& t = label(uiAt(scene, name + "Label", r, {0, 0.5f}, {170, 0}, {340, 100}), text, 46, kInk);
        t.align = TextAlign::Left;
        return r;
    };
    auto volume = [&](const std::string& name, const std::string& text, float fromTop, Color fill, ButtonAction down,
                      ButtonAction up) -> GameObject& {
        GameObject& r = row(name, text, fromTop);
        GameObject& minus = uiAt(scene, name + "Down", r, {0, 0.5f}, {385, 0}, {100, 100});
        image(minus, "minusbutton");
        button(minus, std::move(down));
        GameObject& back = uiAt(scene, name + "Bar", r, {0, 0.5f}, {575, 0}, {250, 56});
        image(back, "loadingbar_back");
        GameObject& bar = authorBarFill(scene, name + "Level", back, "loadingbar_fill", fill);
        GameObject& plus = uiAt(scene, name + "Up", r, {0, 0.5f}, {765, 0}, {100, 100});
        image(plus, "plusbutton");
        button(plus, std::move(up));
        return bar;
    };
    auto toggle = [&](const std::string& name, const std::string& text, float fromTop, ButtonAction flip) -> Image& {
        GameObject& r = row(name, text, fromTop);
        GameObject& t = uiAt(scene, name + "Toggle", r, {0, 0.5f}, {685, 0}, {160, 90});
        Image& im = image(t, "toggle_off");
        button(t, std::move(flip));
        return im;
    };

    panel.musicbar = &volume("music", "Music", 290, Color::rgb8(79, 168, 238),
                             PIMBO_ACTION(settingspanel, panel, musicDown), PIMBO_ACTION(settingspanel, panel, musicUp));
    panel.effectsbar =
        &volume("effects", "Effects", 420, Color::rgb8(255, 210, 63), PIMBO_ACTION(settingspanel, panel, effectsDown),
                PIMBO_ACTION(settingspanel, panel, effectsUp));
    panel.muteToggle = &toggle("mute", "Mute all", 550, PIMBO_ACTION(settingspanel, panel, toggleMute));
    panel.notificationsToggle =
        &toggle("notifications", "Notifications", 680, PIMBO_ACTION(settingspanel, panel, toggleNotifications));
    panel.shapemarksToggle =
        &toggle("shapemarks", "Shape marks", 810, PIMBO_ACTION(settingspanel, panel, toggleShapeMarks));
    // Where reminders cannot come at all, the row says so in place of its switch.
    if (const auto* off = scene.engine().service<platform::NotificationsUnavailable>()) {
        panel.notificationsToggle->gameObject().setActive(false);
        GameObject& notificationsRow = *scene.find("notificationsRow");
        auto& note = label(uiAt(scene, "notificationsNote", notificationsRow, {0, 0.5f}, {600, 0}, {420, 110}), off->why, 30,
                           kInk.withAlpha(0.8f));
        note.align = TextAlign::Right;
    }

    GameObject& hint = uiAt(scene, "settingsHint", card, {0.5f, 0}, {0, 150}, {700, 130});
    image(hint, "button_pill", Color::rgb8(201, 179, 255));
    label(uiAt(scene, "settingsHintText", hint, {0.5f, 0.5f}, {0, 6}, {640, 90}), "Show the first-run hint again", 38,
          kInk);
    PIMBO_BUTTON(hint, settingspanel, panel, showHintAgain);
    auto& done = label(uiAt(scene, "settingsHintDone", card, {0.5f, 0}, {0, 55}, {760, 60}),
                       "The hint shows on the next start.", 34, kInk.withAlpha(0.8f));
    panel.hintText = &done;
    done.gameObject().setActive(false);

    panel.settingscanvas = &layer;
    layer.setActive(false);
    return panel;
}

GameObject& authorSettingsButton(Scene& scene, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 at,
                                 settingspanel& panel) {
    GameObject& gear = uiAt(scene, name, parent, anchor, at, {130, 130});
    image(gear, "settingsbutton");
    PIMBO_BUTTON(gear, settingspanel, panel, open);
    return gear;
}

}  // namespace pimbo::scenes
