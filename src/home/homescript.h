#pragma once
// The home scene's controller: the pet's needs over real time (fullness, energy, dirt), its mood
// and face, sleeping and waking, eating, drinking, refusing, showering, buying food, the two
// notices, and the one sound-effect channel of the home scene.
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "platform/local_time.h"

namespace pimbo::engine {
class AudioSource;
class GameObject;
class Image;
class ParticleSystem;
class SpriteRenderer;
class Text;
struct Sprite;
}  // namespace pimbo::engine

namespace pimbo::data {
class datas;
}

namespace pimbo::pet {
class petmotion;
}

namespace pimbo::home {

class homescript : public engine::Component {
public:
    // The distance from washing to the next dirt, shared by every home controller.
    static inline int getDirtyTimeDay = 0, getDirtyTimeMonth = 0, getDirtyTimeYear = 0, getDirtyTimeHour = 1,
                      getDirtyTimeMinute = 0, getDirtyTimeSecond = 0;

    // Face.
    engine::SpriteRenderer* pimboHead = nullptr;
    engine::SpriteRenderer* pimboMouth = nullptr;
    engine::SpriteRenderer* pimbotears = nullptr;
    const engine::Sprite* pimboHeadHappy = nullptr;
    const engine::Sprite* pimboMouthHappy = nullptr;
    const engine::Sprite* pimboHeadSad = nullptr;
    const engine::Sprite* pimboMouthSad = nullptr;
    const engine::Sprite* pimbotearsSad = nullptr;
    const engine::Sprite* pimboHeadSleepy = nullptr;
    const engine::Sprite* pimboMouthSleepy = nullptr;

    // Needs.
    int howMinutesPer1Energy = 1;
    int howMinutesPer1Hunger = 1;
    bool inSleep = false;
    bool countingHunger = false;
    bool goHungerCalculation = false;
    bool isDirty = false;
    bool goGetDirtyCalculation = false;
    int decreasingDifference = 0, hungerThatDecrease = 0;
    int pressDifference = 0, energyThatIncrease = 0;
    std::vector<const engine::Sprite*> foodsprites;

    // Scene objects.
    engine::Image* nightImage = nullptr;
    engine::GameObject* homeCanvas = nullptr;
    engine::GameObject* sleepCanvas = nullptr;
    pet::petmotion* anim = nullptr;
    engine::ParticleSystem* zzz = nullptr;
    engine::GameObject* soap = nullptr;
    engine::GameObject* database = nullptr;
    engine::SpriteRenderer* foodSprite = nullptr;
    engine::AudioSource* soundeffectSRC = nullptr;
    engine::GameObject* notificationobject = nullptr;
    engine::GameObject* lampGlow = nullptr;  // the bedside lamp's light, on while the pet sleeps

    // Sound clips.
    std::string lampSound = "lampSound", sleepSound = "sleepSound", eatSound = "eatSound", drinkSound = "drinkSound",
                na1Sound = "na1Sound", na2Sound = "na2Sound", na3Sound = "na3Sound";
    std::string laughSound1 = "laughSound1", laughSound2 = "laughSound2", sadSound = "sadSound",
                angrySound = "angrySound", bubblesSound = "bubblesSound", chestopenSound = "chestopenSound",
                chestnotopenSound = "chestnotopenSound", chestprizeSound = "chestprizeSound";

    // Actions and notices.
    bool eatnabool = false;
    int foodprice = 0;
    bool updatingcoinshop2 = false;
    engine::GameObject* coinshopcanvas = nullptr;
    engine::GameObject* coinshoppanel2 = nullptr;
    engine::Text* coinshoppanel2youneedtext = nullptr;
    engine::GameObject* energydrinkshoppanel = nullptr;
    engine::GameObject* energytext = nullptr;
    engine::GameObject* noenergytext = nullptr;

    static constexpr int kFoodPrices[9] = {6, 7, 10, 9, 10, 15, 20, 25, 500};

    void start() override;
    void update() override;

    void sleepButton();
    void EatAnimation(int whichfood, int hungerpoint);
    void dontWantEat();
    void ShowerAnimation();
    void BuyingFood(int whichfood);
    bool IsMoneyEnough(int price) const;
    void closeCoinShop2();
    void openEnergyDrinkShop(int whichtext);
    void closeEnergyDrinkShop();
    void playSound(const std::string& clip);
    void sleepingSound();

    void moodSet();
    void hungerCalculation();
    void GetDirtyCalculation();
    void GetDirty();
    // The energy gained from the minutes slept, once the wake-up time is written.
    void energyFromSleep();

private:
    data::datas& keeper() const;
    engine::Sequence snoringWait();
    engine::Sequence eatSequence(int whichfood, int hungerpoint);
    engine::Sequence drinkSequence(int whichfood);
    engine::Sequence refuseSequence();
    engine::Sequence showerSequence();
    engine::Sequence coinShopRefresh(int price);
    std::string nowText() const;
    // The dirt time as last read from `getdirtytimeinfo`.
    bool dirtTimeRead_ = false;
    std::string dirtTimeText_;
    std::optional<platform::LocalDateTime> dirtTime_;
};

}  // namespace pimbo::home
