#pragma once
// The runtime: the frame loop over the current scene and the objects kept across scene loads,
// with the scaled clock, timed sequences, tweens, input routing, physics, audio and drawing.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/backend.h"
#include "engine/component.h"
#include "engine/frame_time.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/sequence.h"
#include "engine/tween.h"

namespace pimbo::platform {
class Clock;
class Random;
class SaveFolder;
class PreferenceStore;
class MainThreadQueue;
class ScreenSleep;
}  // namespace pimbo::platform

namespace pimbo::engine {

class Renderer;
class PictureCache;
class SpriteRegistry;
class Tuning;
class AudioSystem;
class PhysicsWorld;
class Button;

// The device services the game reaches through the runtime; the app fills them in.
struct Services {
    const platform::Clock* clock = nullptr;
    platform::Random* random = nullptr;
    platform::SaveFolder* saveFolder = nullptr;
    platform::PreferenceStore* preferences = nullptr;
    platform::MainThreadQueue* mainThread = nullptr;
    platform::ScreenSleep* screenSleep = nullptr;
    AudioSystem* audio = nullptr;
    const Tuning* tuning = nullptr;
    const SpriteRegistry* sprites = nullptr;
    std::string assetDir;  // the game's data files: rigs, room layouts, sound recipes
    PictureCache* pictures = nullptr;  // rasterised pictures kept between runs; none: always rasterised
};

using SceneAuthor = std::function<void(Scene&)>;

// A scene being prepared in the background; progress runs 0 .. 0.9 while its sprites are readied and
// reaches 1 when it becomes the current scene.
struct SceneLoad {
    std::string name;
    float progress = 0;
    bool done = false;
};

class Engine {
public:
    Engine(Services services, Backend& backend);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const Services& services() const { return services_; }
    FrameTime& time() { return time_; }
    const FrameTime& time() const { return time_; }
    Scheduler& scheduler() { return scheduler_; }
    TweenManager& tweens() { return tweens_; }
    Input& input() { return input_; }
    Backend& backend() { return backend_; }
    Renderer* renderer() { return renderer_.get(); }
    PhysicsWorld& physics();
    ObjectId nextObjectId() { return nextObjectId_++; }

    // Game services beyond the runtime's (ads, notifications ...), one per type.
    template <class T>
    void provide(T& service) {
        extra_[std::type_index(typeid(T))] = &service;
    }
    template <class T>
    T* service() const {
        auto it = extra_.find(std::type_index(typeid(T)));
        return it == extra_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Scenes.
    void registerScene(const std::string& name, SceneAuthor author);
    bool hasScene(const std::string& name) const { return authors_.count(name) > 0; }
    // Authors a scene without making it current or starting anything in it (for listing its objects).
    std::unique_ptr<Scene> authorDetached(const std::string& name) { return author(name); }
    std::vector<std::string> sceneNames() const;
    // Loads at the end of the current frame (or now, before the first frame).
    void loadScene(const std::string& name);
    // Prepares the scene over the next frames, then switches to it. The handle stays valid for the
    // engine's life and shows the last load, done or not.
    const SceneLoad& loadSceneAsync(const std::string& name);
    const SceneLoad* pendingLoad() const { return asyncLoad_ ? &lastLoad_ : nullptr; }
    Scene* activeScene() { return active_.get(); }
    Scene& persistentScene() { return *persistent_; }
    void keepAcrossScenes(GameObject& object);
    // An object by name in the current scene, then among the kept ones.
    GameObject* find(std::string_view name) const;

    // The topmost shown screen-UI element that takes presses at a screen point, or none.
    GameObject* uiElementAt(Vec2 screen) const;
    // The button a key clicks now: the first shown, interactable one marked for the key on the
    // topmost canvas that has one, unless a canvas above it covers the screen's centre (a panel
    // over a dimmed screen keeps the keys to itself). Null when there is none.
    Button* buttonForKey(Key key) const;
    // Hands the press that is down over to a world object for the rest of the gesture (a food
    // pulled out of a screen carousel): a button that held it lets go without clicking, and the
    // object's pointer components get the press as soon as they have started, then the drags and
    // the release. False when no press is down.
    bool handPressTo(GameObject& object);

    // Runs one frame: events, starts, input, physics, updates, sequences, tweens, removals, drawing.
    void runFrame();
    // Runs frames until the condition holds or `maxFrames` have run; true when it held.
    bool runUntil(const std::function<bool()>& condition, int maxFrames);
    void runFrames(int frames);
    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }
    // Tells every component that the game is closing (before the process ends).
    void notifyApplicationQuit();

    // In a window: whether frames come at the quiet scene's rate, and how far apart they are then.
    bool quietFrames() const { return quiet_; }
    double quietPeriod() const;
    // For a host that calls the frames itself (Backend::hostPaced): whether the next frame is due
    // now, or a quiet scene's frame is to be left out.
    bool frameDue() const;
    bool renderEachFrame = true;  // headless runs may draw only when a screenshot is asked for
    void render();

private:
    struct AsyncLoad {
        std::unique_ptr<Scene> staged;
        std::vector<std::pair<const struct Sprite*, std::pair<float, float>>> work;
        size_t next = 0;
        int frames = 0;
        int framesReady = 0;
    };
    void switchTo(std::unique_ptr<Scene> scene);
    std::unique_ptr<Scene> author(const std::string& name);
    void stepAsyncLoad();
    void dispatchPointer();
    // Sends one pointer call to the started pointer components of an object, if it is still there.
    void sendPointer(ObjectId id, void (Component::*call)(const PointerEvent&), const PointerEvent& event);
    std::vector<Scene*> liveScenes() const;
    std::vector<GameObject*> canvasesTopmostFirst() const;
    void dispatchKeys();

    Services services_;
    Backend& backend_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<PhysicsWorld> physics_;
    FrameTime time_;
    Scheduler scheduler_;
    TweenManager tweens_;
    Input input_;
    ObjectId nextObjectId_ = 1;
    std::map<std::type_index, void*> extra_;
    std::map<std::string, SceneAuthor> authors_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;
    std::string pendingScene_;
    std::unique_ptr<AsyncLoad> asyncLoad_;
    SceneLoad lastLoad_;
    bool quit_ = false;
    bool quitNotified_ = false;
    double physicsAccumulator_ = 0;
    // The window's frame rate: 60 Hz while something moves fast or the finger is down; in a quiet
    // scene 30 Hz while something drifts, 15 Hz while nothing moves more than a breath; the quiet
    // frames kept exactly that far apart.
    void paceQuietFrames();
    double lastBusy_ = -1e9;
    double lastDrift_ = -1e9;
    bool quiet_ = false;
    double quietDeadline_ = 0;

    // The pointer's current target: a button pressed in the UI, or a world object.
    ObjectId pressedButton_ = 0;
    ObjectId pressedObject_ = 0;
    bool pressPending_ = false;  // handed to an object not yet started: its press is still to come
};

}  // namespace pimbo::engine
