#include "engine/engine.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/component.h"
#include "engine/physics.h"
#include "engine/renderer.h"
#include "engine/sprite_renderer.h"
#include "engine/sprites.h"
#include "engine/tuning.h"
#include "engine/ui.h"
#include "platform/log.h"
#include "platform/main_thread_queue.h"

namespace pimbo::engine {

Engine::Engine(Services services, Backend& backend)
    : services_(services), backend_(backend), physics_(std::make_unique<PhysicsWorld>()) {
    if (SDL_Renderer* r = backend_.renderer()) {
        renderer_ = std::make_unique<Renderer>(r, backend_.pixelScale());
        renderer_->setRetained(backend_.keepsFrames());
        renderer_->setOutputFormat(backend_.pixelFormat());
        renderer_->setPictureCache(services_.pictures);
    }
    persistent_ = std::make_unique<Scene>(*this, "persistent");
    // What the tuning had to put back within its ranges, once, as the game starts.
    if (services_.tuning)
        for (const std::string& note : services_.tuning->notes()) platform::log(note);
}

Engine::~Engine() {
    // Scenes go first: their components still reach the physics world, the audio and the renderer.
    active_.reset();
    if (asyncLoad_) asyncLoad_->staged.reset();
    persistent_.reset();
    scheduler_.stopAll();
    tweens_.killAll();
}

PhysicsWorld& Engine::physics() { return *physics_; }

void Engine::registerScene(const std::string& name, SceneAuthor author) { authors_[name] = std::move(author); }

std::vector<std::string> Engine::sceneNames() const {
    std::vector<std::string> out;
    for (auto& [name, a] : authors_) out.push_back(name);
    return out;
}

std::unique_ptr<Scene> Engine::author(const std::string& name) {
    auto scene = std::make_unique<Scene>(*this, name);
    authors_.at(name)(*scene);
    return scene;
}

void Engine::loadScene(const std::string& name) {
    if (!hasScene(name)) throw std::runtime_error("no scene named " + name);
    if (!active_) {
        switchTo(author(name));
        return;
    }
    pendingScene_ = name;
}

const SceneLoad& Engine::loadSceneAsync(const std::string& name) {
    if (!hasScene(name)) throw std::runtime_error("no scene named " + name);
    asyncLoad_ = std::make_unique<AsyncLoad>();
    lastLoad_ = SceneLoad{name, 0, false};
    return lastLoad_;
}

void Engine::stepAsyncLoad() {
    if (!asyncLoad_) return;
    AsyncLoad& a = *asyncLoad_;
    SceneLoad& load = lastLoad_;
    a.frames++;
    if (!a.staged) {
        // Frame 1: author the scene (its components do not start until it becomes current) and list
        // the pictures it will draw, to rasterise them over the next frames.
        a.staged = author(load.name);
        const float ppu = a.staged->camera.pixelsPerUnit();
        for (auto& o : a.staged->objects()) {
            if (auto* sr = o->get<SpriteRenderer>(); sr && sr->sprite) {
                Vec2 s = sr->drawSize() * ppu;
                Vec2 sc = o->worldScale();
                Vec2 px{std::fabs(s.x * sc.x), std::fabs(s.y * sc.y)};
                // What the first frame shows; a picture well off the screen (another room) is
                // rasterised when it comes on.
                Vec3 w = o->worldPosition();
                Vec2 at = a.staged->camera.worldToScreen({w.x, w.y, 0});
                const float reach = px.length() + 8.0f;
                if (at.x + reach >= 0 && at.x - reach <= kScreenWidth && at.y + reach >= 0 && at.y - reach <= kScreenHeight)
                    a.work.push_back({sr->sprite, {px.x, px.y}});
            }
            if (auto* im = o->get<Image>(); im && im->sprite && o->isUI()) {
                UiPlacement p = placeUi(*o);
                a.work.push_back({im->sprite, {p.rect.w * 0.5f, p.rect.h * 0.5f}});
            }
        }
        load.progress = a.work.empty() ? 0.45f : 0.05f;
        return;
    }
    if (a.next < a.work.size()) {
        // A few milliseconds of rasterising a frame keeps the loading screen moving. A browser does
        // it on one thread, at the page's pixel ratio (often three times the pixels): it takes a
        // larger share of each frame, and the bar still moves at 20 frames a second or so.
        Uint64 start = SDL_GetPerformanceCounter();
        const Uint64 budget = SDL_GetPerformanceFrequency() / (backend_.hostPaced() ? 30 : 200);  // 33 or 5 ms
        while (a.next < a.work.size()) {
            auto& [sprite, px] = a.work[a.next++];
            if (renderer_) renderer_->prepare(*sprite, Vec2{px.first, px.second} * renderer_->pixelScale());
            if (SDL_GetPerformanceCounter() - start > budget) break;
        }
        load.progress = 0.05f + 0.85f * static_cast<float>(a.next) / static_cast<float>(a.work.size());
        return;
    }
    if (load.progress < 0.9f) {
        load.progress = 0.9f;
        return;
    }
    // One more frame at 0.9, so a bar that follows the progress is seen full before the switch.
    if (++a.framesReady < 2) return;
    // Ready: it becomes the current scene at the end of this frame.
    load.progress = 1.0f;
    load.done = true;
    auto staged = std::move(a.staged);
    asyncLoad_.reset();
    switchTo(std::move(staged));
}

void Engine::switchTo(std::unique_ptr<Scene> scene) {
    if (active_) {
        // Leaving a scene removes its objects with their sequences and tweens.
        active_->destroyAll();
        active_.reset();
    }
    pressedButton_ = pressedObject_ = 0;
    pressPending_ = false;
    input_.setPressTaker(PressTaker::None, 0);
    active_ = std::move(scene);
    // What only the scene left behind showed is given back once the new one has been drawn.
    if (renderer_) renderer_->dropUnusedAfterNextFrame();
}

void Engine::keepAcrossScenes(GameObject& object) {
    if (&object.scene() == persistent_.get()) return;
    object.scene().transferTo(object, *persistent_);
}

GameObject* Engine::find(std::string_view name) const {
    if (active_)
        if (auto* o = active_->find(name)) return o;
    return persistent_->find(name);
}

std::vector<Scene*> Engine::liveScenes() const {
    std::vector<Scene*> out{persistent_.get()};
    if (active_) out.push_back(active_.get());
    return out;
}

namespace {
constexpr double kQuietFrame = 1.0 / 30.0;      // something drifts across the screen
constexpr double kStillFrame = 1.0 / 15.0;      // only breathing and blinking
constexpr float kFastPixelsPerSecond = 90.0f;   // slower than this on the screen is ambient
constexpr float kDriftPixelsPerSecond = 12.0f;  // slower than this is a breath: a fifth of a pixel a frame
constexpr double kBusyLinger = 0.5;             // seconds at a faster rate after the last faster move

double secondsNow() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}
}  // namespace

bool Engine::frameDue() const {
    // A little early is on time: the host's frames come every 1/60 s or so.
    return !quiet_ || secondsNow() >= quietDeadline_ + quietPeriod() - 0.004;
}

double Engine::quietPeriod() const {
    return time_.unscaledTime - lastDrift_ > kBusyLinger ? kStillFrame : kQuietFrame;
}

void Engine::paceQuietFrames() {
    const double now = secondsNow();
    if (!quiet_) {
        quietDeadline_ = now;
        return;
    }
    // Sleeps (never spins) to the next 30th (or 15th) of a second after the last quiet frame; a
    // frame that came late starts the count again from now, so late frames do not hurry the next.
    quietDeadline_ += quietPeriod();
    if (quietDeadline_ < now) quietDeadline_ = now;
    // The wait ends early for the player: a tap in a still scene shows in the next 60 Hz frame,
    // not up to a fifteenth of a second later. The quiet count then goes on from that frame.
    if (backend_.waitForEvent(quietDeadline_ - now)) quietDeadline_ = secondsNow();
}

void Engine::runFrame() {
    if (!backend_.headless()) {
        if (backend_.hostPaced()) quietDeadline_ = secondsNow();
        else paceQuietFrames();
    }
    double real = backend_.nextFrame();
    float dt = static_cast<float>(std::min(real, 0.1));  // a long stall never becomes one huge step
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.frameCount++;
    scheduler_.setClock(time_.time, time_.frameCount);

    backend_.pumpEvents(input_, quit_);
    input_.beginFrame();
    // Out of the player's sight, nothing sounds; back in it, what was playing plays on.
    if (services_.audio && input_.focusLost()) services_.audio->suspend();
    if (services_.audio && input_.focusGained()) services_.audio->wake();
    if (services_.audio) services_.audio->update();
    if (services_.mainThread) services_.mainThread->runPending();

    auto scenes = liveScenes();
    for (Scene* s : scenes) s->startPending();
    dispatchPointer();
    dispatchKeys();

    // Physics in fixed steps of scaled time: a time scale of 0 stops it.
    physicsAccumulator_ += time_.deltaTime;
    int steps = 0;
    while (physicsAccumulator_ + 1e-9 >= FrameTime::kFixedStep && steps < 4) {
        physics_->step(scenes, FrameTime::kFixedStep);
        physicsAccumulator_ -= FrameTime::kFixedStep;
        ++steps;
    }
    if (steps == 4) physicsAccumulator_ = 0;

    for (Scene* s : scenes) s->updateComponents();
    scheduler_.tick(time_.time, time_.frameCount);
    tweens_.tick(time_.deltaTime);
    for (Scene* s : scenes) s->endOfFrame(time_.time);

    stepAsyncLoad();
    if (!pendingScene_.empty()) {
        std::string name = std::move(pendingScene_);
        pendingScene_.clear();
        asyncLoad_.reset();
        switchTo(author(name));
    }
    if (renderEachFrame) render();
    if (!backend_.headless() && renderer_) {
        // Fast on the screen: more than a few pixels a frame at 60 Hz.
        const float move = renderer_->largestMove() / std::max(dt, 1e-3f);
        const bool fast = renderer_->particlesShown() || move > kFastPixelsPerSecond;
        if (move > kDriftPixelsPerSecond) lastDrift_ = time_.unscaledTime;
        if (fast || input_.primaryHeld() || input_.primaryPressed() || !pendingScene_.empty() || asyncLoad_)
            lastBusy_ = lastDrift_ = time_.unscaledTime;
        quiet_ = time_.unscaledTime - lastBusy_ > kBusyLinger;
    }
}

void Engine::render() {
    if (!renderer_) return;
    renderer_->setPixelScale(backend_.pixelScale());
    if (backend_.takeRedraw()) renderer_->invalidate();
    std::vector<const Scene*> scenes{persistent_.get()};
    if (active_) scenes.push_back(active_.get());
    renderer_->drawFrame(scenes);
    // A frame exactly like the one on the screen is neither drawn nor presented.
    if (renderer_->frameUnchanged()) return;
    if (renderer_->damage().empty()) backend_.present();
    else backend_.presentParts(renderer_->damage());
}

void Engine::runFrames(int frames) {
    for (int i = 0; i < frames && !quit_; ++i) runFrame();
}

bool Engine::runUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        runFrame();
    }
    return condition();
}

void Engine::notifyApplicationQuit() {
    if (quitNotified_) return;
    quitNotified_ = true;
    for (Scene* s : liveScenes()) s->notifyApplicationQuit();
}

namespace {
struct Hit {
    GameObject* object = nullptr;
    int order = 0;
    float z = 0;
};

// The topmost element that takes presses under a reference point, searching children over parents.
GameObject* uiHit(GameObject& element, Vec2 reference) {
    if (!element.activeSelf() || element.destroyed() || !element.isUI()) return nullptr;
    const auto& kids = element.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (GameObject* h = uiHit(**it, reference)) return h;
    bool target = false;
    if (auto* im = element.get<Image>(); im && im->enabled && im->raycastTarget) target = true;
    if (auto* tx = element.get<Text>(); tx && tx->enabled && tx->raycastTarget) target = true;
    return target && uiContains(element, reference) ? &element : nullptr;
}
}  // namespace

std::vector<GameObject*> Engine::canvasesTopmostFirst() const {
    struct Root {
        GameObject* object;
        int order;
        size_t index;
    };
    std::vector<Root> roots;
    for (Scene* s : liveScenes())
        for (auto& o : s->objects())
            if (auto* c = o->get<Canvas>(); c && !o->destroyed() && o->activeInHierarchy())
                roots.push_back({o.get(), c->sortOrder, roots.size()});
    // Topmost first: the highest sort order, and among equals the one drawn last.
    std::sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) {
        return a.order != b.order ? a.order > b.order : a.index > b.index;
    });
    std::vector<GameObject*> out;
    for (const Root& r : roots) out.push_back(r.object);
    return out;
}

GameObject* Engine::uiElementAt(Vec2 screen) const {
    // The topmost canvas, then the topmost element in it.
    const Vec2 reference = screenToReference(screen);
    for (GameObject* root : canvasesTopmostFirst())
        if (GameObject* hit = uiHit(*root, reference)) return hit;
    return nullptr;
}

namespace {
Button* keyButtonIn(GameObject& element, Key key) {
    if (!element.activeSelf() || element.destroyed()) return nullptr;
    if (auto* b = element.get<Button>(); b && b->enabled && b->interactable &&
                                         (key == Key::Escape ? b->onEscape : b->onConfirm))
        return b;
    for (GameObject* child : element.children())
        if (Button* b = keyButtonIn(*child, key)) return b;
    return nullptr;
}
}  // namespace

Button* Engine::buttonForKey(Key key) const {
    const Vec2 centre = screenToReference({kScreenWidth / 2, kScreenHeight / 2});
    for (GameObject* root : canvasesTopmostFirst()) {
        if (Button* b = keyButtonIn(*root, key)) return b;
        if (uiHit(*root, centre)) return nullptr;
    }
    return nullptr;
}

void Engine::dispatchKeys() {
    for (Key key : {Key::Escape, Key::Confirm})
        if (input_.keyPressed(key))
            if (Button* b = buttonForKey(key); b && b->onClick) b->onClick();
}

void Engine::sendPointer(ObjectId id, void (Component::*call)(const PointerEvent&), const PointerEvent& event) {
    GameObject* o = nullptr;
    for (Scene* s : liveScenes())
        if ((o = s->findById(id))) break;
    if (!o) return;
    // By index: a handler may add components.
    for (size_t k = 0; k < o->components().size(); ++k) {
        Component* c = o->components()[k].get();
        if (c->enabled && c->takesPointer() && c->started()) (c->*call)(event);
    }
}

bool Engine::handPressTo(GameObject& object) {
    if (!input_.primaryHeld() || input_.primaryReleased()) return false;
    if (pressedButton_) {
        for (Scene* s : liveScenes())
            if (GameObject* o = s->findById(pressedButton_))
                if (auto* b = o->get<Button>()) b->pressedDown = false;
        pressedButton_ = 0;
    }
    if (pressedObject_ && pressedObject_ != object.id() && !pressPending_) {
        const Vec2 screen = input_.primaryPosition();
        Scene* main = active_ ? active_.get() : persistent_.get();
        sendPointer(pressedObject_, &Component::onRelease, {screen, main->camera.screenToWorld(screen, 10.0f)});
    }
    pressedObject_ = object.id();
    pressPending_ = true;
    input_.setPressTaker(PressTaker::World, object.id());
    return true;
}

void Engine::dispatchPointer() {
    auto scenes = liveScenes();
    const Vec2 screen = input_.primaryPosition();
    Scene* main = active_ ? active_.get() : persistent_.get();
    const Vec3 world = main->camera.screenToWorld(screen, 10.0f);
    PointerEvent event{screen, world};

    if (input_.primaryPressed()) {
        pressedButton_ = pressedObject_ = 0;
        pressPending_ = false;
        // Screen UI first.
        if (GameObject* uiTarget = uiElementAt(screen)) {
            ObjectId taker = uiTarget->id();
            for (GameObject* o = uiTarget; o && o->isUI(); o = o->parent()) {
                if (auto* b = o->get<Button>()) {
                    if (b->interactable && b->enabled) {
                        pressedButton_ = o->id();
                        b->pressedDown = true;
                        taker = o->id();
                    }
                    break;
                }
            }
            input_.setPressTaker(PressTaker::Ui, taker);
            return;  // the UI took the press: the world below never sees it
        }
        // Then the world: the topmost shown object under the finger whose components take presses.
        Hit best;
        for (Scene* s : scenes)
            for (auto& o : s->objects()) {
                if (o->destroyed() || o->isUI() || !o->receivesPointer() || !o->activeInHierarchy()) continue;
                bool inside = false;
                bool hasCollider = false;
                for (auto& comp : o->components())
                    if (auto* c = dynamic_cast<Collider*>(comp.get())) {
                        hasCollider = true;
                        if (c->enabled && c->overlapPoint(world.xy())) inside = true;
                    }
                auto* sr = o->get<SpriteRenderer>();
                if (!hasCollider && sr) inside = sr->containsWorldPoint(world.xy());
                if (!inside) continue;
                int order = sr ? sr->sortingOrder : 0;
                float z = o->worldPosition().z;
                if (!best.object || order > best.order || (order == best.order && z <= best.z))
                    best = {o.get(), order, z};
            }
        if (best.object) {
            pressedObject_ = best.object->id();
            input_.setPressTaker(PressTaker::World, pressedObject_);
            sendPointer(pressedObject_, &Component::onPress, event);
        }
        return;
    }

    auto findLive = [&](ObjectId id) -> GameObject* {
        for (Scene* s : scenes)
            if (auto* o = s->findById(id)) return o;
        return nullptr;
    };
    // A press handed over to an object that was just made reaches it once the object has started.
    if (pressPending_ && (input_.primaryHeld() || input_.primaryReleased())) {
        GameObject* o = findLive(pressedObject_);
        bool ready = o && std::all_of(o->components().begin(), o->components().end(),
                                      [](const auto& c) { return c->started() || !c->takesPointer(); });
        if (!o) {
            pressPending_ = false;
            pressedObject_ = 0;
        } else if (ready) {
            pressPending_ = false;
            sendPointer(pressedObject_, &Component::onPress, event);
        }
    }
    if (input_.primaryHeld() && !pressPending_) {
        if (pressedObject_) sendPointer(pressedObject_, &Component::onDrag, event);
        if (pressedButton_)
            if (GameObject* o = findLive(pressedButton_))
                if (auto* b = o->get<Button>(); b && b->onDrag) b->onDrag(event);
    }
    if (input_.primaryReleased()) {
        if (pressedButton_) {
            if (GameObject* o = findLive(pressedButton_)) {
                auto* b = o->get<Button>();
                b->pressedDown = false;
                if (b->interactable && o->activeInHierarchy() && uiContains(*o, screenToReference(screen)) && b->onClick)
                    b->onClick();
            }
        }
        if (pressedObject_ && !pressPending_) sendPointer(pressedObject_, &Component::onRelease, event);
        pressedButton_ = pressedObject_ = 0;
        pressPending_ = false;
    }
}

}  // namespace pimbo::engine
