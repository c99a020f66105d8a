#pragma once
// The two chests of the chest room: a standard chest that opens once a day and a legendary chest
// that opens once a week. Under each a label counts down to its due time and then reads "READY".
// Tapping a ready chest opens it, grants one random reward through the keeper (coins, food,
// energy drinks, or a shop item from the legendary chest), saves the next due time, schedules the
// reminder, and only then shows the reward on a panel that grows in, counts the coins up or shows
// the item big, and closes with OK.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/tween.h"
#include "platform/local_time.h"

namespace pimbo::engine {
class GameObject;
class Image;
class ParticleSystem;
class Text;
struct Sprite;
}  // namespace pimbo::engine

namespace pimbo::data {
class datas;
}
namespace pimbo::home {
class homescript;
}

namespace pimbo::chests {

class skinreward;

class chests : public engine::Component {
public:
    // The chests: each with a SpriteRenderer, a box Collider and its tag.
    engine::GameObject* stChest = nullptr;
    engine::GameObject* leChest = nullptr;
    const engine::Sprite* stchestopen = nullptr;
    const engine::Sprite* stchestclose = nullptr;
    const engine::Sprite* lechestopen = nullptr;
    const engine::Sprite* lechestclose = nullptr;
    // Stars that burst from a chest as it opens (optional).
    engine::ParticleSystem* stSparkle = nullptr;
    engine::ParticleSystem* leSparkle = nullptr;

    // A tap on that chest is taken (false from an opening until the panel's reset).
    bool stTouchable = true;
    bool leTouchable = true;
    // The chest can be opened now; set every frame.
    bool stReady = false;
    bool leReady = false;

    engine::Text* stTimer = nullptr;
    engine::Text* leTimer = nullptr;
    // The due times as last read from the player record; nothing when the text cannot be read.
    std::optional<platform::LocalDateTime> stDateTime, leDateTime;

    // The reward panel.
    engine::Image* darkbackground = nullptr;
    engine::GameObject* rewardcanvas = nullptr;
    engine::Image* rewardpanel = nullptr;
    engine::Image* rewardimage = nullptr;
    engine::Text* rewardx = nullptr;
    engine::GameObject* coinimage = nullptr;
    engine::Text* cointext = nullptr;
    engine::Text* unlockedtext = nullptr;
    engine::GameObject* okbutton = nullptr;

    engine::GameObject* notificationobject = nullptr;  // carries `notifications`
    engine::GameObject* database = nullptr;            // carries `datas`
    engine::GameObject* homeobject = nullptr;          // carries `homescript`

    std::string money = "money", food = "food", energydrink = "energydrink", skin = "skin";
    std::vector<std::string> rewardlistST{money, food, energydrink};
    std::vector<std::string> rewardlistLE{money, energydrink, skin};
    int moneyreward = 0;
    std::array<int, 6> moneyrewardlistST{200, 400, 500, 600, 800, 1000};
    std::array<int, 5> moneyrewardlistLE{1000, 1500, 2000, 2500, 3000};
    bool findtheskin = false;
    int foodrewardindex = 0;
    int howmanyfood = 0;
    int howmanyenergydrink = 0;

    // An item draw lands on a cell that is not unavailable within this many tries, or the
    // legendary chest pays coins instead: a matrix that is all unavailable cannot hang the game.
    static constexpr int kMaxSkinDraws = 200;
    static constexpr float kCountUpSeconds = 1.5f;

    void start() override;
    void update() override;

    // Bound to `okbutton`: the panel shrinks away, the chests close, and taps are taken again.
    void OkButton();
    // Everything back to the closed state, at once.
    void reset();

    // The countdown texts: hours, minutes, seconds (days dropped) for the standard chest; days,
    // hours, minutes, seconds for the legendary one. `remaining` is at least 0.
    static std::string standardCountdown(long long remaining);
    static std::string legendaryCountdown(long long remaining);
    // The coins shown `timer` seconds into the count-up: the whole number nearest to
    // reward × min(timer / 1.5, 1), halves to the even neighbour.
    static int countedCoins(int reward, float timer);

private:
    enum class Chest { Standard, Legendary };

    data::datas* keeper() const;
    home::homescript* home() const;
    void playSound(std::string home::homescript::*clip) const;
    // Reads one chest's due time and shows its label; returns whether it is ready.
    bool refreshTimer(Chest which);
    void takeTap();
    bool hit(engine::GameObject* chest, engine::Vec2 world) const;
    void open(Chest which);
    // Draws and grants the reward, saved at once; returns the kind the panel shows.
    std::string grantReward(Chest which);
    bool drawSkin();
    const engine::Sprite* foodPicture(int kind) const;
    void showFood(const engine::Sprite* picture, int count, float rotationZ);
    engine::Sequence panelSequence(std::string kind);
    engine::Sequence closeSequence();
    // A caption springs in from small to `size`.
    void pop(engine::GameObject& o, float size);
    void killPanelTweens();

    int draw(int minInclusive, int maxInclusive) const;

    skinreward* items_ = nullptr;
    bool closing_ = false;  // OK was pressed; the panel is on its way out
    std::vector<engine::TweenId> panelTweens_;
    engine::SequenceId panelSequence_ = 0;
    bool stUnreadableLogged_ = false, leUnreadableLogged_ = false;
};

}  // namespace pimbo::chests
