/*
 * Authors two small scenes and the component that animates the first. `authorDemoScene` creates
 * the objects, then stores pointers to the ones that move or change in a `democontroller`. That
 * component starts two endless sequences, answers both buttons and fills the loading bar while the
 * second scene loads. The second scene has no controller: its only button loads the first one
 * again.
 */
#include "scenes/demo_scene.h"

#include <string>

#include "data/datas.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/sprite_renderer.h"
#include "engine/tweening.h"
#include "engine/ui_builder.h"
#include "platform/log.h"

namespace pimbo::scenes {

using namespace engine;

namespace {

// Drives the demo: a bobbing apple, a coin that hops on a timed sequence, a button counter.
class democontroller : public Component {
public:
    // Filled in by `authorDemoScene`. Only `loadingFill` is checked before use, so the others must
    // be set before the component starts or a button is pressed.
    GameObject* apple = nullptr;
    GameObject* coin = nullptr;
    Text* counterText = nullptr;
    AudioSource* sound = nullptr;
    GameObject* loadingPanel = nullptr;
    Image* loadingFill = nullptr;
    int presses = 0;

    // The two sequences run side by side, each suspended at its own waits, so the apple and the
    // coin keep separate rhythms.
    void start() override {
        startSequence(bob());
        startSequence(hop());
    }

    void update() override {
        // There is no pending load most of the time, and the bar is then left as it is. Progress
        // is divided by 0.9, so the bar is half full at 0.45 and full at 0.9.
        if (const SceneLoad* load = engine().pendingLoad(); load && loadingFill)
            loadingFill->fillAmount = std::clamp(load->progress / 0.9f, 0.0f, 1.0f);
    }

    void changeLabel() {
        ++presses;
        // 1 gives "Pressed 1 time", 2 gives "Pressed 2 times".
        counterText->text = "Pressed " + std::to_string(presses) + (presses == 1 ? " time" : " times");
        sound->playClip("buttonSound");
        platform::log("demo button pressed");
    }

    void loadSecondScene() {
        // Shown before the load begins, so that the bar `update` fills is already visible.
        loadingPanel->setActive(true);
        engine().loadSceneAsync("demo2");
    }

private:
    // `scaleTo` only starts the tween; the wait of the same length lets it finish before the next
    // one begins. The wait is also what hands control back: an endless loop without it would never
    // return to the frame.
    Sequence bob() {
        for (;;) {
            scaleTo(*apple, {1.15f, 0.9f, 1}, 0.35f, Ease::InOutQuad);
            co_await wait(0.35f);
            scaleTo(*apple, {0.95f, 1.08f, 1}, 0.35f, Ease::InOutQuad);
            co_await wait(0.35f);
        }
    }
    // Each move takes 0.6 and the wait 1.2, so the coin rests for 0.6 at either end and a full
    // round takes 2.4.
    Sequence hop() {
        for (;;) {
            moveTo(*coin, {1.6f, 1.2f, 0}, 0.6f, Ease::OutBack);
            co_await wait(1.2f);
            moveTo(*coin, {-1.6f, 1.2f, 0}, 0.6f, Ease::OutBack);
            co_await wait(1.2f);
        }
    }
};

// Logs when something lands on it.
class landingpad : public Component {
public:
    void onTriggerEnter(const Contact& c) override {
        platform::log(c.other->name() + " landed on the trigger");
    }
};

}  // namespace

// Builds the world objects first, then the controller, then the UI, since the controller's
// pointers are filled in as each target comes into being.
void authorDemoScene(Scene& scene) {
    scene.camera.background = Color::rgb8(255, 236, 214);
    data::addKeeper(scene);

    auto& apple = spriteObject(scene, "apple", "food0", {0, 2.6f, 0}, 5);
    apple.transform.scale = {1.6f, 1.6f, 1};
    // Starts at the left end of the path in `hop`, so the first move goes right across.
    auto& coin = spriteObject(scene, "coin", "coin", {-1.6f, 1.2f, 0}, 5);

    // A burger falls onto a trigger pad.
    auto& burger = spriteObject(scene, "burger", "food7", {0.8f, 4.5f, 0}, 6);
    // The burger is the only one of the three with a Rigidbody. It shares x 0.8 with the pad, so a
    // straight fall meets it; the pad is a trigger that reports the contact without stopping the
    // burger, and the floor beneath, which has no picture, does the stopping.
    burger.add<Rigidbody>(BodyType::Dynamic);
    burger.add<Collider>(Collider::circle(0.4f));
    auto& pad = spriteObject(scene, "pad", "food1", {0.8f, -1.2f, 0}, 4);
    pad.transform.scale = {2.2f, 1.0f, 1};
    pad.add<Collider>(Collider::box({0.9f, 0.5f}, true));
    pad.add<landingpad>();
    auto& floor = scene.create("floor");
    floor.transform.position = {0, -1.8f, 0};
    floor.add<Collider>(Collider::box({6, 0.4f}));

    auto& bubbles = scene.create("bubbles");
    bubbles.transform.position = {-1.4f, -1.0f, 0};
    // Designated initialisers must follow the order in which `ParticleDef` declares its fields.
    bubbles.add<ParticleSystem>(ParticleDef{.sprite = sprite(scene, "particle_bubble"),
                                            .rate = 6,
                                            .playOnStart = true,
                                            .lifetime = 2.2f,
                                            .speedMin = {-0.2f, 0.4f},
                                            .speedMax = {0.2f, 0.9f},
                                            .sizeStart = 0.2f,
                                            .sizeEnd = 0.45f,
                                            .wobble = 0.3f});

    auto& controllerObject = scene.create("democontroller");
    auto& controller = controllerObject.add<democontroller>();
    // `controller` stays in use after another component joins the same object, so this relies on
    // `add` not moving existing components.
    controller.sound = &controllerObject.add<AudioSource>();
    controller.apple = &apple;
    controller.coin = &coin;

    auto& ui = canvas(scene, "demoCanvas");
    auto& title = uiAt(scene, "title", ui, {0.5f, 1}, {0, -140}, {1000, 120});
    label(title, "pimbo runtime", 72, Color::rgb8(59, 43, 63));
    auto& counter = uiAt(scene, "counterText", ui, {0.5f, 0}, {0, 700}, {1000, 100});
    controller.counterText = &label(counter, "Press the button", 54, Color::rgb8(59, 43, 63));
    auto& press = uiAt(scene, "pressButton", ui, {0.5f, 0}, {0, 520}, {520, 170});
    image(press, "button_pill", Color::rgb8(255, 111, 168));
    PIMBO_BUTTON(press, democontroller, controller, changeLabel);
    auto& pressText = uiFill(scene, "pressButtonText", press);
    label(pressText, "Press me", 56);
    auto& next = uiAt(scene, "nextButton", ui, {0.5f, 0}, {0, 320}, {520, 150});
    image(next, "button_pill", Color::rgb8(79, 168, 238));
    PIMBO_BUTTON(next, democontroller, controller, loadSecondScene);
    label(uiFill(scene, "nextButtonText", next), "Next scene", 50);

    auto& loading = canvas(scene, "loadingCanvas", 10);
    auto& panel = uiFill(scene, "loadingPanel", loading);
    image(panel, "loadingpanel");
    auto& back = uiAt(scene, "loadingBar", panel, {0.5f, 0.5f}, {0, -300}, {800, 70});
    image(back, "loadingbar_back");
    auto& fill = uiFill(scene, "loadingFill", back);
    controller.loadingFill = &image(fill, "loadingbar_fill", Color::rgb8(255, 210, 63));
    // Empty from the outset, because `update` writes the fill only while a load is pending.
    controller.loadingFill->fillAmount = 0;
    // The canvas is stored, not the "loadingPanel" object in it, so one switch hides background
    // and bar together.
    controller.loadingPanel = &loading;
    loading.setActive(false);
}

void authorDemoSecondScene(Scene& scene) {
    scene.camera.background = Color::rgb8(201, 179, 255);
    auto& cake = spriteObject(scene, "cake", "food5", {0, 1, 0});
    cake.transform.scale = {2.5f, 2.5f, 1};
    auto& ui = canvas(scene, "demo2Canvas");
    label(uiAt(scene, "title", ui, {0.5f, 1}, {0, -160}, {1000, 120}), "Second scene", 72, Color::rgb8(59, 43, 63));
    auto& back = uiAt(scene, "backButton", ui, {0.5f, 0}, {0, 400}, {520, 150});
    image(back, "button_pill", Color::rgb8(92, 201, 123));
    // The lambda copies this pointer, so it depends neither on this function's locals nor on the
    // scene being replaced.
    Engine* e = &scene.engine();
    button(back, "demo.back", [e] { e->loadScene("demo"); });
    label(uiFill(scene, "backButtonText", back), "Back", 50);
}

}  // namespace pimbo::scenes
