#pragma once
// Our own advertising service for the desktop: rewarded "house" advertisements that promote the
// game's own chests and shop.
//
//   services::HouseAds houseAds(engine, {.failRate = 0.1f});   // after the engine, gone before it
//   engine.provide<platform::RewardedAds>(houseAds);
//
// A load is answered on a loader thread after a short latency of frame-loop time (so headless runs,
// whose frames take no real time, see the same delays as a window) and may find no advertisement.
// Showing one covers the screen with an animated promotion, a "Reward in 5" countdown and a close
// button. The reward is earned only by watching to the end (`watchSeconds` of unscaled time, so it
// runs on while a mini-game holds the time scale at 0); closing early earns nothing. Every callback
// is handed to the frame loop through the engine's MainThreadQueue.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include "platform/rewarded_ads.h"
#include "platform/threads.h"

namespace pimbo::engine {
class Engine;
class GameObject;
}  // namespace pimbo::engine

namespace pimbo::platform {
class MainThreadQueue;
}

namespace pimbo::services {

class HouseAdView;
class HouseAdClock;

class HouseAds final : public platform::RewardedAds {
public:
    struct Options {
        float minLatency = 0.15f;   // seconds from a load to its answer
        float maxLatency = 0.40f;
        float failRate = 0.0f;      // share of loads that find no advertisement
        float watchSeconds = 5.0f;  // how long an advertisement runs before it earns its reward
        float expirySeconds = 3600; // a loaded advertisement not shown by then is dropped
        std::uint32_t seed = 1;
    };
    // What loads do: fail now and then (at `failRate`), always succeed, or always fail.
    enum class Fill { Random, Always, Never };

    explicit HouseAds(engine::Engine& engine) : HouseAds(engine, Options{}) {}
    HouseAds(engine::Engine& engine, Options options);
    ~HouseAds() override;
    HouseAds(const HouseAds&) = delete;
    HouseAds& operator=(const HouseAds&) = delete;

    void initialize(std::function<void()> done) override;
    void load(const std::string& unitId, const platform::AdRequest& request, LoadCallback callback) override;
    bool canShow(platform::RewardedAdHandle ad) const override;
    void show(platform::RewardedAdHandle ad, RewardCallback onReward, ClosedCallback onClosed) override;
    void destroy(platform::RewardedAdHandle ad) override;

    // Automation: what the next loads do, and whether the next shown advertisement is closed early
    // (about a second after it appears) or watched to the end. Closing early also closes one that
    // is on screen now.
    void setFill(Fill fill) { fill_ = fill; }
    Fill fill() const { return fill_; }
    void closeNextShown();
    void watchNextShown() { closeNext_ = false; }

    // The advertisement on screen, if any.
    bool showing() const { return showing_.has_value(); }
    void closeShowing();  // what the close button does
    // Advertisements loaded and not yet released (nor expired).
    std::size_t heldAds() const { return ads_.size(); }
#if PIMBO_THREADS
    std::thread::id loaderThread() const;
#endif

    static constexpr int kCanvasOrder = 10000;  // above every canvas of the game
    static constexpr float kAutoCloseSeconds = 1.0f;

private:
    friend class HouseAdView;
    friend class HouseAdClock;
    class Loader;

    enum class State { Loaded, Showing, Shown };
    struct Ad {
        int promotion = 0;
        double loadedAt = 0;
        State state = State::Loaded;
        bool releaseWhenDismissed = false;
    };
    struct Showing {
        std::uint64_t id = 0;
        RewardCallback onReward;
        ClosedCallback onClosed;
    };

    void tick(double unscaledNow);           // the clock object, once a frame
    void dismiss(bool rewardEarned);         // the view, when it goes away
    void post(std::function<void()> work);   // to the frame loop, dropped if this service is gone

    engine::Engine& engine_;
    platform::MainThreadQueue& queue_;
    Options options_;
    std::mt19937 random_;
    Fill fill_ = Fill::Random;
    bool closeNext_ = false;
    std::map<std::uint64_t, Ad> ads_;
    std::uint64_t nextId_ = 1;
    double nextExpiryCheck_ = 0;
    std::optional<Showing> showing_;
    HouseAdView* view_ = nullptr;
    HouseAdClock* clock_ = nullptr;
    std::shared_ptr<HouseAds*> self_;  // posted work holds it weakly
    std::unique_ptr<Loader> loader_;
};

}  // namespace pimbo::services
