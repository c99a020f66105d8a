#include "home/homescript.h"

#include <algorithm>

#include "data/datas.h"
#include "data/preference_keys.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/sprite_renderer.h"
#include "engine/ui.h"
#include "home/dragdropsoap.h"
#include "home/need_clock.h"
#include "pet/petmotion.h"
#include "platform/local_time.h"
#include "platform/log.h"
#include "platform/save_folder.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "services/notifications.h"
#include "platform/texts.h"

namespace pimbo::home {

using namespace engine;

data::datas& homescript::keeper() const { return *database->get<data::datas>(); }

std::string homescript::nowText() const { return platform::toTimestampText(engine().services().clock->now()); }

void homescript::playSound(const std::string& clip) {
    if (soundeffectSRC) soundeffectSRC->playClip(clip);
}

void homescript::start() {
    auto& prefs = *engine().services().preferences;
    // A new player meets a clean pet, as if it had just been washed: it gets dirty an hour later.
    if (keeper().newPlayer) GetDirtyCalculation();
    // Mood 2 in the preferences carries sleep over a restart. It must be read before moodSet(),
    // which would overwrite it with 0 or 1 while inSleep is still false.
    if (prefs.getInt(data::kMoodKey) == 2) {
        inSleep = true;
        nightImage->gameObject().setActive(true);
        homeCanvas->setActive(false);
        anim->setBool("sleepbool", true);
        zzz->play();
    }
    moodSet();
    sleepCanvas->setActive(true);
    const auto& sprites = *engine().services().sprites;
    for (int i = 0; i < 9; ++i) foodsprites.push_back(sprites.get("food" + std::to_string(i)));
    const std::string& clock = keeper().infos.countinghungerboolinfo;
    if (clock == "false") {
        countingHunger = false;
    } else if (clock == "true") {
        // The period stored by the last session is still open, so this call takes off the hunger
        // for the time away and opens a new period.
        countingHunger = true;
        hungerCalculation();
    }
}

void homescript::update() {
    auto& info = keeper().infos;
    moodSet();
    info.countinghungerboolinfo = countingHunger ? "true" : "false";
    nightImage->gameObject().setActive(inSleep);
    homeCanvas->setActive(!inSleep);
    if (lampGlow) lampGlow->setActive(inSleep);
    if (goHungerCalculation) {
        // Clearing countingHunger first makes hungerCalculation() take its starting branch: the
        // clock begins again from now and the minutes so far take nothing off.
        countingHunger = false;
        info.countinghungerboolinfo = "false";
        hungerCalculation();
    }
    // Must run before the due test below: after a wash the stored dirt time is still the old, past
    // one, and the pet would get dirty again at once.
    if (goGetDirtyCalculation) GetDirtyCalculation();
    if (!isDirty) {
        // Read again only when the stored text changes, not every frame.
        if (!dirtTimeRead_ || info.getdirtytimeinfo != dirtTimeText_) {
            dirtTimeRead_ = true;
            dirtTimeText_ = info.getdirtytimeinfo;
            dirtTime_ = parseDirtTime(dirtTimeText_);
            // A dirt time that cannot be read counts as due: the next wash writes a good one.
            if (!dirtTime_) platform::log("dirt time \"" + dirtTimeText_ + "\" cannot be read; the pet gets dirty now");
        }
        if (!dirtTime_ || engine().services().clock->now() >= *dirtTime_) GetDirty();
    }
    if (isDirty)
        if (auto* s = soap->get<dragdropsoap>()) s->activateDirtyObjects();
}

// Chooses the face from the mood key: 0 happy, 1 sad with tears, 2 asleep. While the pet is awake
// the key is rewritten from its needs, so hunger 19 gives 1, while a clean pet with hunger 20 and
// energy 20 gets 0. While it sleeps the key is left alone, so the 2 written by sleepButton()
// survives.
void homescript::moodSet() {
    auto& prefs = *engine().services().preferences;
    if (inSleep) {
        pimboHead->sprite = pimboHeadSleepy;
        pimboMouth->sprite = pimboMouthSleepy;
    } else {
        const auto& info = keeper().infos;
        prefs.setInt(data::kMoodKey, info.energyinfo < 20 || info.hungerinfo < 20 || isDirty ? 1 : 0);
    }
    switch (prefs.getInt(data::kMoodKey)) {
        case 0:
            pimboHead->sprite = pimboHeadHappy;
            pimboMouth->sprite = pimboMouthHappy;
            pimbotears->enabled = false;
            break;
        case 1:
            pimboHead->sprite = pimboHeadSad;
            pimboMouth->sprite = pimboMouthSad;
            pimbotears->sprite = pimbotearsSad;
            pimbotears->enabled = true;
            break;
        case 2:
            pimboHead->sprite = pimboHeadSleepy;
            pimboMouth->sprite = pimboMouthSleepy;
            pimbotears->enabled = false;
            break;
        default: break;
    }
}

// Works in two steps chosen by countingHunger. When a period is open, it turns the elapsed minutes
// into lost points, then closes the period and calls itself once to open the next. When none is
// open, it stores the start time and marks the period as running.
void homescript::hungerCalculation() {
    auto& k = keeper();
    auto& info = k.infos;
    if (countingHunger) {
        info.increaseTime2Hunger = nowText();
        decreasingDifference = elapsedMinutes(info.increaseTime1Hunger, info.increaseTime2Hunger);
        // Only whole points count: at 10 minutes per point, 95 minutes take 9, so hunger 70
        // becomes 61. A rate of 0 switches the loss off instead of dividing by zero.
        hungerThatDecrease = howMinutesPer1Hunger == 0 ? 0 : decreasingDifference / howMinutesPer1Hunger;
        // In 64 bits: a saturated count of minutes must not wrap the sum.
        info.hungerinfo =
            static_cast<int>(std::clamp(static_cast<long long>(info.hungerinfo) - hungerThatDecrease, 0LL, 100LL));
        // Has to be cleared before the nested call, which would otherwise take this branch again
        // without end.
        countingHunger = false;
        info.countinghungerboolinfo = "false";
        hungerCalculation();
        k.saveInfosToJson();
    } else {
        info.increaseTime1Hunger = nowText();
        countingHunger = true;
        goHungerCalculation = false;
        info.countinghungerboolinfo = "true";
        k.saveInfosToJson();
    }
}

void homescript::GetDirtyCalculation() {
    goGetDirtyCalculation = false;
    // The time is written as a timestamp text and read back by its fixed places, as it is stored.
    auto now = platform::parseTimestampText(nowText()).value_or(engine().services().clock->now());
    auto& k = keeper();
    // The due time is stored rather than a countdown, so time with the game closed counts towards
    // the next dirt.
    k.infos.getdirtytimeinfo = nextDirtTime(now, getDirtyTimeDay, getDirtyTimeMonth, getDirtyTimeYear,
                                            getDirtyTimeHour, getDirtyTimeMinute, getDirtyTimeSecond);
    k.saveInfosToJson();
}

void homescript::GetDirty() {
    if (auto* s = soap->get<dragdropsoap>()) {
        s->activateDirtyObjects();
        // The last wash left the marks transparent, so they need their white colour back to be
        // seen.
        s->coloredDirtyObjects();
    }
    // Stops update() from testing the dirt time until wash() clears the flag.
    isDirty = true;
}

// Turns the minutes between the two sleep timestamps into energy, capped at 100. At 5 minutes per
// point, 50 minutes give 10, so energy 95 ends at 100 rather than 105. Both timestamps must be set
// before the call.
void homescript::energyFromSleep() {
    auto& info = keeper().infos;
    pressDifference = elapsedMinutes(info.increaseTime1Energy, info.increaseTime2Energy);
    energyThatIncrease = howMinutesPer1Energy == 0 ? 0 : pressDifference / howMinutesPer1Energy;
    info.energyinfo =
        static_cast<int>(std::clamp(static_cast<long long>(info.energyinfo) + energyThatIncrease, 0LL, 100LL));
    platform::log(std::to_string(info.energyinfo));
}

// Toggles sleep. Falling asleep stores the start time and the sleeping mood; waking stores the end
// time and credits the energy. Both ways save the infos, so a sleep begun before closing the game
// can still be credited later.
void homescript::sleepButton() {
    auto& prefs = *engine().services().preferences;
    auto& k = keeper();
    auto* notifier = notificationobject ? notificationobject->get<services::notifications>() : nullptr;
    if (!inSleep) {
        prefs.setInt(data::kMoodKey, 2);
        k.infos.increaseTime1Energy = nowText();
        inSleep = true;
        nightImage->gameObject().setActive(true);
        homeCanvas->setActive(false);
        anim->setTrigger("sleep");
        anim->setBool("sleepbool", true);
        zzz->play();
        playSound(lampSound);
        startSequence(snoringWait());
        k.saveInfosToJson();
        if (notifier) notifier->SendEnergy100Notif(100);
    } else {
        // Only provisional: once inSleep is false, the next moodSet() works out 0 or 1 from the
        // needs.
        prefs.setInt(data::kMoodKey, 0);
        k.infos.increaseTime2Energy = nowText();
        energyFromSleep();
        inSleep = false;
        nightImage->gameObject().setActive(false);
        homeCanvas->setActive(true);
        anim->setTrigger("unsleep");
        anim->setBool("sleepbool", false);
        zzz->stop();
        playSound(lampSound);
        startSequence(snoringWait());
        k.saveInfosToJson();
        if (notifier) notifier->CancelEnergy100Notif();
    }
}

// Forms a loop with sleepingSound(): each snore starts another three-second wait, and the loop
// ends when a wait finds the pet awake.
Sequence homescript::snoringWait() {
    co_await wait(3.0f);
    if (inSleep) sleepingSound();
}

void homescript::sleepingSound() {
    playSound(sleepSound);
    startSequence(snoringWait());
}

void homescript::EatAnimation(int whichfood, int hungerpoint) {
    if (whichfood == 8)
        startSequence(drinkSequence(whichfood));
    else
        startSequence(eatSequence(whichfood, hungerpoint));
    if (foodSprite && whichfood >= 0 && whichfood < static_cast<int>(foodsprites.size())) {
        foodSprite->sprite = foodsprites[static_cast<size_t>(whichfood)];
        foodSprite->gameObject().transform.scale = {1, 1, 1};
    }
    anim->setBool("eat", true);
}

// The food at the mouth is the fridge's until its fullness is written, in the same write.
Sequence homescript::eatSequence(int whichfood, int hungerpoint) {
    co_await wait(1.0f);
    playSound(eatSound);
    {
        platform::SaveBatch together(*engine().services().saveFolder);
        keeper().increaseHunger(hungerpoint);
        keeper().foodEaten(whichfood);
    }
    co_await wait(2.2f);
    anim->setBool("eat", false);
}

Sequence homescript::drinkSequence(int whichfood) {
    co_await wait(1.0f);
    playSound(drinkSound);
    {
        platform::SaveBatch together(*engine().services().saveFolder);
        keeper().increaseEnergy(100);
        keeper().foodEaten(whichfood);
    }
    co_await wait(2.2f);
    anim->setBool("eat", false);
}

void homescript::dontWantEat() {
    // Lets one refusal sound through per second, however often food touches the pet.
    if (eatnabool) return;
    eatnabool = true;
    startSequence(refuseSequence());
}

Sequence homescript::refuseSequence() {
    int which = engine().services().random->range(0, 3);
    playSound(which == 0 ? na1Sound : which == 1 ? na2Sound : na3Sound);
    co_await wait(1.0f);
    eatnabool = false;
}

void homescript::ShowerAnimation() { startSequence(showerSequence()); }

Sequence homescript::showerSequence() {
    anim->setBool("shower", true);
    co_await wait(3.2f);
    anim->setBool("shower", false);
}

// An exact amount is enough: 30 coins buy a food priced at 30.
bool homescript::IsMoneyEnough(int price) const { return keeper().infos.moneyinfo >= price; }

// Buys the food, or opens the coin notice when the money falls short. The notice then stays up
// until closeCoinShop2() and does not complete the purchase by itself.
void homescript::BuyingFood(int whichfood) {
    if (whichfood >= 0 && whichfood <= 8) foodprice = kFoodPrices[whichfood];
    if (IsMoneyEnough(foodprice)) {
        // The food and its price land together, or not at all.
        platform::SaveBatch together(*engine().services().saveFolder);
        keeper().addFoodCount(whichfood);
        keeper().decreaseMoney(foodprice);
        return;
    }
    coinshopcanvas->setActive(true);
    coinshoppanel2->setActive(true);
    updatingcoinshop2 = true;
    startSequence(coinShopRefresh(foodprice));
}

Sequence homescript::coinShopRefresh(int price) {
    // While the notice is open, the missing amount follows the coins every frame.
    for (;;) {
        co_await nextFrame();
        if (!updatingcoinshop2) co_return;
        int missing = price - keeper().infos.moneyinfo;
        coinshoppanel2youneedtext->text = missing < 0 ? "0" : formatNumber(missing);
    }
}

void homescript::closeCoinShop2() {
    coinshopcanvas->setActive(false);
    coinshoppanel2->setActive(false);
    updatingcoinshop2 = false;
}

void homescript::openEnergyDrinkShop(int whichtext) {
    coinshopcanvas->setActive(true);
    energydrinkshoppanel->setActive(true);
    // 1 and 0 choose the message; any other value opens the panel with neither switched on.
    if (whichtext == 1) energytext->setActive(true);
    else if (whichtext == 0) noenergytext->setActive(true);
}

void homescript::closeEnergyDrinkShop() {
    coinshopcanvas->setActive(false);
    energydrinkshoppanel->setActive(false);
    // Both messages are hidden because which one was opened is not remembered; one left active
    // would show beside the other next time.
    noenergytext->setActive(false);
    energytext->setActive(false);
}

}  // namespace pimbo::home
