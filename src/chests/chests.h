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

#include "engine/color.h"
#include "engine/component.h"
#include "engine/transform.h"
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
    // How an item of each matrix row is shown on the panel (optional; by row). The focus is the
    // part of the picture that fills the picture's box (fractions of the picture, y up): a pet
    // item is drawn in its place on a whole pet-sized picture, so its focus zooms in on it; a
    // focus larger than the picture shows it smaller. The tint colours a picture drawn white.
    std::vector<engine::Rect> itemfocus;
    std::vector<engine::Color> itemtint;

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

    // The item draw retries a cell that is unavailable at most this many times; after that it
    // takes one of the cells left at random, and when there are none the legendary chest pays
    // coins instead. A matrix that is all unavailable cannot hang the game.
    static constexpr int kMaxSkinDraws = 200;
    static constexpr float kCountUpSeconds = 1.5f;

    void start() override;
    void update() override;

    // Bound to `okbutton`: the panel shrinks away, the chests close, and taps are taken again.
    void OkButton();
    // Everything back to the closed state, at once.
    void reset();

    // The countdown text, alike for both chests: under a day hours, minutes and seconds
    // ("23:59:59"); from a day on the whole days, hours and minutes ("1d 00:59", "6d 03:05").
    // `remaining` is at least 0.
    static std::string countdown(long long remaining);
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
    // Draws an item cell that is not unavailable and awards it; false when there is none.
    bool drawSkin();
    void awardSkin(int row, int column);
    const engine::Sprite* foodPicture(int kind) const;
    void showFood(const engine::Sprite* picture, int count);
    void showItem(int row, int column);
    engine::Sequence panelSequence(std::string kind);
    engine::Sequence closeSequence();
    // A caption springs in from small to `size`.
    void pop(engine::GameObject& o, float size);
    void killPanelTweens();
    // The panel's own captions and buttons fade with it (a label's outline too).
    void collectPanelParts(engine::GameObject& o);
    void setPanelPartsAlpha(float alpha);
    engine::TweenId fadePanelParts(float alpha, float seconds);

    int draw(int minInclusive, int maxInclusive) const;

    skinreward* items_ = nullptr;
    engine::RectTransform imageRect_;  // the picture's box as authored
    struct PanelPart {
        engine::Image* image = nullptr;
        engine::Text* text = nullptr;
        float outlineAlpha = 0;
    };
    std::vector<PanelPart> panelParts_;
    float panelPartsAlpha_ = 0;
    bool closing_ = false;  // OK was pressed; the panel is on its way out
    std::vector<engine::TweenId> panelTweens_;
    engine::SequenceId panelSequence_ = 0;
    bool stUnreadableLogged_ = false, leUnreadableLogged_ = false;
    std::string stReadText_, leReadText_;  // the due-time texts last read
    bool dueRead_[2] = {false, false};
    // The seconds left, as last worked out, and from what.
    struct Countdown {
        bool valid = false;
        platform::LocalDateTime now, due;
        long long remaining = 0;
    };
    Countdown countdown_[2];
};

}  // namespace pimbo::chests
