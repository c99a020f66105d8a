/*
 * Loads rewarded advertisements through platform::RewardedAds and keeps their handles in slots:
 * two in a mini-game, one on the home scene. In a mini-game, start() sets the service up and fills
 * both slots after a short wait; showRewardedAd() then spends one slot and passes the outcome to
 * the controller's hooks. Answers can arrive after the scene has gone, so the callbacks hold a
 * weak pointer to `self_`, which onDestroy() resets, and leave the component alone once it has
 * expired.
 */
#include "services/admanager.h"

#include <stdexcept>

#include "engine/engine.h"
#include "platform/main_thread_queue.h"
#include "platform/settings.h"

namespace pimbo::services {

namespace {

std::string unitId(const engine::Engine& engine) {
    auto* settings = engine.service<platform::Settings>();
    return settings ? settings->adUnitId() : std::string();
}

// Stores a loaded advertisement in `slot`, releasing the one it replaces.
void store(platform::RewardedAds& ads, std::optional<platform::RewardedAdHandle>& slot,
           std::optional<platform::RewardedAdHandle> ad) {
    // A failed load (`ad` empty) releases the old advertisement and empties the slot. When both
    // handles are equal nothing is destroyed, as that would release the one about to be stored.
    if (slot && (!ad || *slot != *ad)) ads.destroy(*slot);
    slot = ad;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

minigameadmanager::minigameadmanager(int game) {
    // Games count from 1 and table rows from 0: game 6 reads row 5, while 0 and 7 throw before the
    // table is touched.
    if (game < 1 || game > static_cast<int>(kMiniGameAdPlacements.size()))
        throw std::out_of_range("no mini-game " + std::to_string(game));
    placement_ = &kMiniGameAdPlacements[game - 1];
}

// A service set in `ads` beforehand wins; otherwise the engine's is looked up, and looked up again
// next time if there was none.
platform::RewardedAds* minigameadmanager::service() {
    if (!ads) ads = engine().service<platform::RewardedAds>();
    return ads;
}

void minigameadmanager::start() {
    if (auto* s = service()) s->initialize([] {});
    startSequence(loadingSequence());
}

engine::Sequence minigameadmanager::loadingSequence() {
    // Scaled time: in a mini-game this ends 0.1 s after the first touch.
    co_await engine::wait(kLoadDelay);
    requestRewardedAd();
}

void minigameadmanager::requestRewardedAd() {
    platform::RewardedAds* s = service();
    if (!s) return;
    using Slot = std::optional<platform::RewardedAdHandle> minigameadmanager::*;
    for (Slot slot : {&minigameadmanager::rewardedAdKeepPlay, &minigameadmanager::rewardedAdDoubleMoney}) {
        // `s` is captured as a plain pointer, so the service has to outlive its pending loads. The
        // slot is a pointer to member, applied only after the component is known to be alive.
        s->load(unitId(engine()), s->newRequest(),
                [alive = std::weak_ptr(self_), s, slot](std::optional<platform::RewardedAdHandle> ad, const std::string&) {
                    if (auto self = alive.lock()) {
                        store(*s, (*self)->*slot, ad);
                    } else if (ad) {
                        s->destroy(*ad);  // the scene is gone: nobody will show it
                    }
                });
    }
}

void minigameadmanager::showRewardedAd(const std::string& whichrewardedad) {
    std::optional<platform::RewardedAdHandle>* slot = nullptr;
    std::function<void()>* reward = nullptr;
    if (whichrewardedad == kKeepPlay) {
        slot = &rewardedAdKeepPlay;
        reward = &onKeepPlay;
    } else if (whichrewardedad == kDoubleMoney) {
        slot = &rewardedAdDoubleMoney;
        reward = &onDoubleMoney;
    } else {
        return;
    }
    platform::RewardedAds* s = service();
    if (!*slot || !s) {
        // Not loaded (yet), failed, or already used in this visit.
        noReward(whichrewardedad);
        return;
    }
    // The purpose's advertisement is used by this request whatever happens next.
    const platform::RewardedAdHandle ad = **slot;
    slot->reset();
    if (s->canShow(ad)) {
        auto alive = std::weak_ptr(self_);
        s->show(
            ad,
            [alive, reward](const platform::RewardItem&) {
                // `reward` points into the component, so it may be read only once the weak pointer
                // has locked.
                if (auto self = alive.lock())
                    if (*reward) (*reward)();
            },
            [alive, purpose = whichrewardedad](bool earned) {
                if (auto self = alive.lock())
                    if (!earned && (*self)->onNoReward) (*self)->onNoReward(purpose);
            });
    } else {
        noReward(whichrewardedad);
    }
    // At once, shown or not; a service still showing it releases it when it is dismissed.
    s->destroy(ad);
}

void minigameadmanager::destroyRewardedAd(platform::RewardedAdHandle ad) {
    // Slots are emptied first, so that a later showRewardedAd() does not find a handle that has
    // been released.
    if (rewardedAdKeepPlay == ad) rewardedAdKeepPlay.reset();
    if (rewardedAdDoubleMoney == ad) rewardedAdDoubleMoney.reset();
    if (auto* s = service()) s->destroy(ad);
}

void minigameadmanager::noReward(const std::string& purpose) {
    if (!onNoReward) return;
    // On the next frame, like every answer of the advertising service: the controller's request
    // has finished by then.
    auto call = [alive = std::weak_ptr(self_), purpose] {
        if (auto self = alive.lock())
            if ((*self)->onNoReward) (*self)->onNoReward(purpose);
    };
    // Without a queue the hook runs at once, still inside showRewardedAd().
    if (auto* queue = engine().services().mainThread) queue->post(std::move(call));
    else call();
}

// ---------------------------------------------------------------------------------------------

platform::RewardedAds* admanager::service() {
    if (!ads) ads = engine().service<platform::RewardedAds>();
    return ads;
}

void admanager::start() {
    if (auto* s = service()) s->initialize([] {});
}

void admanager::requestRewardedAd() {
    platform::RewardedAds* s = service();
    if (!s) return;
    s->load(unitId(engine()), s->newRequest(),
            [alive = std::weak_ptr(self_), s](std::optional<platform::RewardedAdHandle> ad, const std::string&) {
                if (auto self = alive.lock()) {
                    store(*s, (*self)->rewardedad, ad);
                } else if (ad) {
                    s->destroy(*ad);
                }
            });
    // A service that answers later has not filled the slot yet, so this shows what an earlier load
    // left. The handle stays in the slot after the show; the next answer releases it through
    // store().
    if (rewardedad && s->canShow(*rewardedad)) s->show(*rewardedad, [](const platform::RewardItem&) {}, {});
}

}  // namespace pimbo::services
