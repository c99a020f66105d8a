#pragma once
// The advertising service as the game's placements use it: rewarded advertisements only.
//
//   ads.initialize([] {});
//   ads.load(settings.adUnitId(), ads.newRequest(), [&](std::optional<RewardedAdHandle> ad, const std::string&) {
//       held = ad;                                  // none when nothing could be loaded
//   });
//   if (held && ads.canShow(*held))
//       ads.show(*held, [](const RewardItem&) { /* earned */ }, [](bool earned) { /* dismissed */ });
//   ads.destroy(*held);                             // at once: a service that is still showing it waits
//
// Every callback runs later, on the frame loop, never inside the call that asked for it: a service
// whose work finishes on other threads hands its callbacks to the frame loop first.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pimbo::platform {

// One loaded advertisement. Ids are never reused within a run, so a released handle finds nothing.
struct RewardedAdHandle {
    std::uint64_t id = 0;
    friend bool operator==(const RewardedAdHandle&, const RewardedAdHandle&) = default;
};

// A request without targeting or options.
struct AdRequest {};

// What the service says the reward is; the game reads neither field.
struct RewardItem {
    std::string type;
    int amount = 0;
};

class RewardedAds {
public:
    // Called once with the loaded advertisement, or with none and an error text.
    using LoadCallback = std::function<void(std::optional<RewardedAdHandle> ad, const std::string& error)>;
    // Called at most once, when the player has earned the reward of a shown advertisement.
    using RewardCallback = std::function<void(const RewardItem& reward)>;
    // Called once when a shown advertisement goes away; `rewardEarned` is false when the player
    // closed it early (or it could not be finished). It comes after the reward callback, if any.
    using ClosedCallback = std::function<void(bool rewardEarned)>;

    virtual ~RewardedAds();

    virtual void initialize(std::function<void()> done) = 0;
    AdRequest newRequest() const { return {}; }
    virtual void load(const std::string& unitId, const AdRequest& request, LoadCallback callback) = 0;
    // True while the advertisement is loaded and not yet shown.
    virtual bool canShow(RewardedAdHandle ad) const = 0;
    // Shows the advertisement full screen; an advertisement that cannot be shown is left alone and
    // no callback comes.
    virtual void show(RewardedAdHandle ad, RewardCallback onReward, ClosedCallback onClosed = {}) = 0;
    // Releases the advertisement. One that is being shown is released when it is dismissed, so that
    // its callbacks still arrive.
    virtual void destroy(RewardedAdHandle ad) = 0;
};

}  // namespace pimbo::platform
