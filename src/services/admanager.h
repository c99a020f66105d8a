#pragma once
// The rewarded-ad placements: one per mini-game scene (`game1admanager` … `game6admanager`, one
// design told by a table) and the home scene's `admanager`.
//
//   auto& ads = placementObject.add<services::game1admanager>();
//   ads.database = &database;
//   ads.gamemanager = &controllerObject;             // game1manager in the table
//   ads.onKeepPlay = [&] { controller.keepPlay(); };
//   ads.onDoubleMoney = [&] { controller.startDoubleMoneyDelay(); };
//   ads.onNoReward = [&](const std::string& purpose) { controller.adBroughtNothing(purpose); };
//   ...
//   ads.showRewardedAd("keepplay");
//
// The placements reach the advertising service provided to the engine as platform::RewardedAds
// (unless `ads` is set) and the unit id from the provided platform::Settings. Every call-out to the
// controller runs on the frame loop.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "platform/rewarded_ads.h"

namespace pimbo::engine {
class GameObject;
}

namespace pimbo::services {

inline constexpr std::string_view kKeepPlay = "keepplay";
inline constexpr std::string_view kDoubleMoney = "doublemoney";

// What a controller does when a double-money reward is earned.
enum class DoubleMoneyStep { StartDoubleMoneyDelay, CallDoubleMoney };

struct MiniGameAdPlacement {
    int game;
    const char* placement;        // the placement component's name
    const char* scene;
    const char* controllerField;  // the field that holds the controller's object
    const char* controllerClass;
    DoubleMoneyStep onDoubleMoney;
};

inline constexpr std::array<MiniGameAdPlacement, 6> kMiniGameAdPlacements{{
    {1, "game1admanager", "game1", "game1manager", "game1", DoubleMoneyStep::StartDoubleMoneyDelay},
    {2, "game2admanager", "game2", "game2manager", "game2obstaclecontroller", DoubleMoneyStep::StartDoubleMoneyDelay},
    {3, "game3admanager", "game3", "game3manager", "game3platformcontroller", DoubleMoneyStep::StartDoubleMoneyDelay},
    {4, "game4admanager", "game4", "game4manager", "game4manager", DoubleMoneyStep::CallDoubleMoney},
    {5, "game5admanager", "game5", "game5manager", "game5branchcontroller", DoubleMoneyStep::StartDoubleMoneyDelay},
    {6, "game6admanager", "game6", "game6manager", "game6manager", DoubleMoneyStep::StartDoubleMoneyDelay},
}};

// The placement of a mini-game scene: one advertisement per purpose and visit.
class minigameadmanager : public engine::Component {
public:
    explicit minigameadmanager(int game);  // 1 … 6
    const MiniGameAdPlacement& placement() const { return *placement_; }

    engine::GameObject* database = nullptr;
    engine::GameObject* gamemanager = nullptr;  // game1manager … game6manager
    std::optional<platform::RewardedAdHandle> rewardedAdKeepPlay;
    std::optional<platform::RewardedAdHandle> rewardedAdDoubleMoney;

    // The controller's hooks, called on the frame loop.
    std::function<void()> onKeepPlay;     // keepPlay()
    std::function<void()> onDoubleMoney;  // the double-money step of the table
    // A request for `purpose` brought no reward: no advertisement was held for it, it could not be
    // shown, or the player closed it early.
    std::function<void(const std::string& purpose)> onNoReward;

    platform::RewardedAds* ads = nullptr;  // the provided service when left empty

    void start() override;
    void onDestroy() override { self_.reset(); }

    // "keepplay" or "doublemoney"; any other text does nothing.
    void showRewardedAd(const std::string& whichrewardedad);
    // Loads one advertisement per purpose; the scene start runs it once, 0.1 s (scaled) in.
    void requestRewardedAd();
    // Releases the advertisement (and forgets it if a purpose holds it).
    void destroyRewardedAd(platform::RewardedAdHandle ad);

    static constexpr float kLoadDelay = 0.1f;

private:
    engine::Sequence loadingSequence();
    void noReward(const std::string& purpose);
    platform::RewardedAds* service();

    const MiniGameAdPlacement* placement_;
    std::shared_ptr<minigameadmanager*> self_ = std::make_shared<minigameadmanager*>(this);
};

// The six placements are one class; each type knows its row of the table.
template <int Game>
class gameadmanager final : public minigameadmanager {
public:
    gameadmanager() : minigameadmanager(Game) {}
};
using game1admanager = gameadmanager<1>;
using game2admanager = gameadmanager<2>;
using game3admanager = gameadmanager<3>;
using game4admanager = gameadmanager<4>;
using game5admanager = gameadmanager<5>;
using game6admanager = gameadmanager<6>;

// The home scene's placement: a rewarded advertisement without a reward in the game.
class admanager final : public engine::Component {
public:
    engine::GameObject* database = nullptr;
    std::optional<platform::RewardedAdHandle> rewardedad;
    platform::RewardedAds* ads = nullptr;  // the provided service when left empty

    void start() override;
    void onDestroy() override { self_.reset(); }

    // Loads an advertisement into `rewardedad`, then shows the one held there if it can be shown:
    // the first call only loads; each later one shows what an earlier call loaded.
    void requestRewardedAd();

private:
    platform::RewardedAds* service();
    std::shared_ptr<admanager*> self_ = std::make_shared<admanager*>(this);
};

}  // namespace pimbo::services
