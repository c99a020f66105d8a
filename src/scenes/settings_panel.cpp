#include "scenes/settings_panel.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/sprites.h"
#include "engine/ui.h"
#include "platform/local_notifications.h"
#include "platform/settings.h"
#include "platform/texts.h"
#include "scenes/common_ui.h"

namespace pimbo::scenes {

using namespace engine;

namespace {
const Color kInk = Color::rgb8(59, 43, 63);

// Volumes move in tenths and land on them, so ten presses always reach an end.
float stepped(float v, float by) { return std::clamp(std::round((v + by) * 10.0f) / 10.0f, 0.0f, 1.0f); }

// Set while the screen is built again for a new language, so that the panel opens again on it.
bool gReopenAfterLanguage = false;
}  // namespace

// The audio gets the gains, while the bars show the volumes. Without a settings service or audio
// nothing happens, so it can be called at any time.
void applySoundSettings(Engine& engine) {
    const auto* s = engine.service<platform::Settings>();
    if (s && engine.services().audio) engine.services().audio->setGains(s->musicGain(), s->effectsGain());
}

// Can be null when the engine has no such service; the callers check for that.
platform::Settings* settingspanel::settings() const { return engine().service<platform::Settings>(); }

void settingspanel::start() {
    settingscanvas->setActive(false);
    refresh();
    if (std::exchange(gReopenAfterLanguage, false)) open();
}

// Reads the settings again, since they may have changed while the panel was closed. The hint's
// confirmation is hidden because it answers a press made during an earlier opening.
void settingspanel::open() {
    refresh();
    if (hintText) hintText->gameObject().setActive(false);
    settingscanvas->setActive(true);
}

void settingspanel::close() { settingscanvas->setActive(false); }

void settingspanel::stepMusic(float by) {
    // The step starts from the stored value, not from the bar. A stored 0.34 raised by 0.1 is 0.44
    // and lands on 0.4; 1.0 raised by 0.1 is held at 1.0.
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
    // Only the flag flips. The stored volumes stay as they are, so there is nothing to restore
    // when the sound comes back.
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

// A round keeps the pace it started with (the games read the setting when a round starts), so a
// change made from the pause panel counts from the next round.
void settingspanel::toggleRelaxedTimers() {
    if (auto* s = settings()) s->setRelaxedTimers(!s->relaxedTimers());
    refresh();
}

// Read as the motion plays: it shows at once, also in a round under way.
void settingspanel::toggleCalmMotion() {
    if (auto* s = settings()) s->setCalmMotion(!s->calmMotion());
    refresh();
}

void settingspanel::toggleLargerText() {
    if (auto* s = settings()) {
        s->setLargerText(!s->largerText());
        setTextScale(s->largerText() ? kLargerTextScale : 1.0f);
    }
    refresh();
}

void settingspanel::nextLanguage() {
    auto* s = settings();
    if (!s) return;
    const auto all = languages();
    size_t at = 0;
    while (at < all.size() && all[at].code != currentLanguage().code) ++at;
    const Language& next = all[(at + 1) % all.size()];
    s->setLanguage(next.code);
    useLanguage(next.code, std::filesystem::path(engine().services().assetDir) / "po");
    const std::string& name = scene().name();
    if (name.rfind("game", 0) == 0 && name != "gamesscene") {
        if (languageNote) languageNote->gameObject().setActive(true);
        refresh();
        return;
    }
    gReopenAfterLanguage = true;
    engine().loadScene(name);
}

void settingspanel::showHintAgain() {
    // Only marks the hint as due. Nothing here shows it at once, which is why the confirmation
    // speaks of the next start.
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
    flip(relaxedtimersToggle, s->relaxedTimers());
    flip(calmmotionToggle, s->calmMotion());
    flip(largertextToggle, s->largerText());
    if (languageText) languageText->text = std::string(currentLanguage().name);
}

settingspanel& authorSettingsPanel(Scene& scene) {
    GameObject& holder = scene.create("settingspanel");
    auto& panel = holder.add<settingspanel>();
    GameObject& layer = canvas(scene, "settingscanvas", 30);  // over every game panel, under loading
    image(uiFill(scene, "settingsDimmer", layer), "dimmer", Color{0, 0, 0, 0.5f});
    GameObject& card = uiAt(scene, "settingsCard", layer, {0.5f, 0.5f}, {0, 0}, {900, 1620});
    image(card, "panel");
    label(uiAt(scene, "settingsTitle", card, {0.5f, 1}, {0, -100}, {640, 110}), tr("Settings"), 70, kInk);
    GameObject& closeButton = uiAt(scene, "settingsClose", card, {1, 1}, {-30, -30}, {120, 120});
    image(closeButton, "closebutton");
    Button& closing = withTick(PIMBO_BUTTON(closeButton, settingspanel, panel, close), "buttonSound");
    closing.onEscape = true;
    closing.onConfirm = true;

    // One row a setting: its name at the left, its control at the right. The rows start below the
    // card's header (its picture's top 204 of 1100, stretched with the card).
    auto rowAt = [](int i) { return 360.0f + 115.0f * static_cast<float>(i); };
    auto row = [&](const std::string& name, const std::string& text, float fromTop, float labelWidth = 340) -> GameObject& {
        GameObject& r = uiAt(scene, name + "Row", card, {0.5f, 1}, {0, -fromTop}, {800, 110});
        auto& t = label(uiAt(scene, name + "Label", r, {0, 0.5f}, {labelWidth / 2, 0}, {labelWidth, 100}), text, 46, kInk);
        t.align = TextAlign::Left;
        return r;
    };
    auto volume = [&](const std::string& name, const std::string& text, float fromTop, Color fill, ButtonAction down,
                      ButtonAction up) -> GameObject& {
        GameObject& r = row(name, text, fromTop);
        GameObject& minus = uiAt(scene, name + "Down", r, {0, 0.5f}, {385, 0}, {100, 100});
        image(minus, "minusbutton");
        withTick(button(minus, std::move(down)), "buttonSound");
        GameObject& back = uiAt(scene, name + "Bar", r, {0, 0.5f}, {575, 0}, {250, 56});
        image(back, "loadingbar_back");
        GameObject& bar = authorBarFill(scene, name + "Level", back, "loadingbar_fill", fill);
        GameObject& plus = uiAt(scene, name + "Up", r, {0, 0.5f}, {765, 0}, {100, 100});
        image(plus, "plusbutton");
        withTick(button(plus, std::move(up)), "buttonSound");
        return bar;
    };
    auto toggle = [&](const std::string& name, const std::string& text, float fromTop, ButtonAction flip) -> Image& {
        GameObject& r = row(name, text, fromTop, 540);
        GameObject& t = uiAt(scene, name + "Toggle", r, {0, 0.5f}, {685, 0}, {160, 90});
        Image& im = image(t, "toggle_off");
        withTick(button(t, std::move(flip)), "buttonSound");
        return im;
    };

    panel.musicbar = &volume("music", tr("Music"), rowAt(0), Color::rgb8(79, 168, 238),
                             PIMBO_ACTION(settingspanel, panel, musicDown), PIMBO_ACTION(settingspanel, panel, musicUp));
    panel.effectsbar =
        &volume("effects", tr("Effects"), rowAt(1), Color::rgb8(255, 210, 63), PIMBO_ACTION(settingspanel, panel, effectsDown),
                PIMBO_ACTION(settingspanel, panel, effectsUp));
    panel.muteToggle = &toggle("mute", tr("Mute all"), rowAt(2), PIMBO_ACTION(settingspanel, panel, toggleMute));
    panel.notificationsToggle =
        &toggle("notifications", tr("Notifications"), rowAt(3), PIMBO_ACTION(settingspanel, panel, toggleNotifications));
    panel.shapemarksToggle =
        &toggle("shapemarks", tr("Shape marks"), rowAt(4), PIMBO_ACTION(settingspanel, panel, toggleShapeMarks));
    panel.relaxedtimersToggle =
        &toggle("relaxedtimers", tr("Relaxed timers"), rowAt(5), PIMBO_ACTION(settingspanel, panel, toggleRelaxedTimers));
    panel.calmmotionToggle =
        &toggle("calmmotion", tr("Calm motion"), rowAt(6), PIMBO_ACTION(settingspanel, panel, toggleCalmMotion));
    panel.largertextToggle =
        &toggle("largertext", tr("Larger text"), rowAt(7), PIMBO_ACTION(settingspanel, panel, toggleLargerText));
    {
        GameObject& r = row("language", tr("Language"), rowAt(8));
        GameObject& pick = uiAt(scene, "languageButton", r, {0, 0.5f}, {620, 0}, {340, 100});
        image(pick, "button_pill", Color::rgb8(201, 179, 255));
        withTick(PIMBO_BUTTON(pick, settingspanel, panel, nextLanguage), "buttonSound");
        panel.languageText = &label(uiAt(scene, "languageButtonText", pick, {0.5f, 0.5f}, {0, 4}, {300, 80}), "", 36, kInk);
        auto& note = label(uiAt(scene, "languageNote", card, {0.5f, 0}, {0, 240}, {760, 50}),
                           tr("The new language shows from the next round."), 30, kInk.withAlpha(0.8f));
        panel.languageNote = &note;
        note.gameObject().setActive(false);
    }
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
    label(uiAt(scene, "settingsHintText", hint, {0.5f, 0.5f}, {0, 6}, {640, 90}), tr("Show the first-run hint again"), 38,
          kInk);
    withTick(PIMBO_BUTTON(hint, settingspanel, panel, showHintAgain), "buttonSound");
    auto& done = label(uiAt(scene, "settingsHintDone", card, {0.5f, 0}, {0, 55}, {760, 60}),
                       tr("The hint shows on the next start."), 34, kInk.withAlpha(0.8f));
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
    withTick(PIMBO_BUTTON(gear, settingspanel, panel, open), "buttonSound");
    return gear;
}

}  // namespace pimbo::scenes
