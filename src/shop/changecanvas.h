#pragma once
// The shop scene's controller. The main screen shows the pet with the status panel at the top, the
// side panel (the clothes and decorations buttons) and the bottom panel (the navigation bar); the
// clothes and decorations canvases slide in over it. Inside a canvas one tab panel and one colour set
// show at a time; leaving a panel or a canvas puts the saved look back, so previews vanish.
//
// The canvas buttons are guarded by `touchable` for the 0.25 s a transition lasts. Every canvas open
// and close and every tab or room change hides the unlock-now and buy-now buttons and forgets the
// pressed item, so a stale button can never charge for an item the pet no longer shows. Opening a
// colour panel cancels the slide-out and delayed hide of an earlier panel change. A purchase is
// always a deliberate press of its own: the buy-now button that appears under the finger after an
// unlock ignores presses for kFreshOffer seconds.
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/sequence.h"
#include "engine/tween.h"

namespace pimbo::engine {
class AudioSource;
class GameObject;
class Text;
}  // namespace pimbo::engine

namespace pimbo::data {
class datas;
}

namespace pimbo::shop {

class customization;
class shopbutton;

class changecanvas : public engine::Component {
public:
    static constexpr float kQuick = 0.25f;      // canvas guard, panel slides, room moves
    static constexpr float kPetMove = 0.5f;
    static constexpr float kColorLeave = 1.0f;  // colour panels slide out when a panel is left
    static constexpr float kRoomSpacing = 7.0f;
    // The buy-now button takes the unlock-now button's place: for this long after an unlock it
    // ignores presses, so that a double tap on "unlock now" never buys too.
    static constexpr double kFreshOffer = 0.4;

    engine::GameObject* pet = nullptr;
    engine::GameObject* shopcanvas = nullptr;
    engine::GameObject* göstergepaneli = nullptr;
    engine::GameObject* bottompanel = nullptr;
    engine::GameObject* shoppanel = nullptr;
    engine::GameObject* clothescanvas = nullptr;
    engine::GameObject* decorationscanvas = nullptr;
    engine::GameObject* clothesbuynowButton = nullptr;
    engine::GameObject* clothesunlocknowButton = nullptr;
    engine::GameObject* decobuynowButton = nullptr;
    engine::GameObject* decounlocknowButton = nullptr;
    engine::GameObject* petShopTransform = nullptr;
    engine::GameObject* petClothesTransform = nullptr;
    engine::GameObject* petDecorationsTransform = nullptr;
    engine::GameObject* clothcolorPanel = nullptr;
    engine::GameObject* clothiccolorPanel = nullptr;
    engine::GameObject* decocolorPanel = nullptr;
    engine::GameObject* decoiccolorPanel = nullptr;
    engine::GameObject* colorPanel = nullptr;
    engine::GameObject* iccolorPanel = nullptr;
    engine::GameObject* currentColorPanel = nullptr;
    engine::GameObject* currentIcColorPanel = nullptr;
    engine::GameObject* upperclothbodycolors = nullptr;
    engine::GameObject* upperclothbodyiccolors = nullptr;
    engine::GameObject* clothcustomizationspanel = nullptr;
    engine::GameObject* clothcustomizations = nullptr;
    engine::GameObject* background = nullptr;
    // The parent of `background`. While the decorations canvas is open it shows the room smaller,
    // above the tray, with margins either side for the colour strips; the pet steps aside to its
    // room's free spot and shrinks with the room.
    engine::GameObject* roomView = nullptr;
    float roomViewScale = 0.6f;
    engine::Vec2 roomViewAt{0, 2.04f};
    // Where the pet stands in each room while its panel is open (x in the room's own units): clear
    // of the bed and lamp, the bath and sink, the fridge, the two chests.
    float petRoomX[4] = {0.55f, 0.1f, 0.45f, 0.0f};
    float petInRoomScale = 0.85f;  // the pet also steps back a little: smaller than the room around it
    engine::GameObject* Rbut = nullptr;
    engine::GameObject* Lbut = nullptr;
    engine::GameObject* bedroompanel = nullptr;
    engine::GameObject* bathroompanel = nullptr;
    engine::GameObject* kitchenpanel = nullptr;
    engine::GameObject* chestroompanel = nullptr;
    int roomnum = 0;
    bool touchable = true;
    engine::GameObject* currentPanel = nullptr;
    engine::GameObject* currentButton = nullptr;
    engine::GameObject* database = nullptr;
    engine::AudioSource* soundeffectSRC = nullptr;
    std::string buttonSound = "buttonSound", unlockSound = "unlockSound", buySound = "buySound";
    engine::GameObject* coinshopcanvas = nullptr;  // the notice's overlay
    engine::GameObject* coinshoppanel2 = nullptr;
    engine::Text* coinshoppanel2youneedtext = nullptr;
    bool updatingcoinshop2 = false;

    // Layout: how far the main screen's panels slide away (reference pixels, from where they are
    // authored), the clothes tray's closed offset, and where the colour panels wait off screen.
    engine::Vec2 gostergeAway{0, 600}, shoppanelAway{600, 0}, bottompanelAway{0, -600};
    engine::Vec2 trayClosed{0, -900};
    engine::Vec2 colorPanelAway{1500, 0};

    void start() override;

    void openCustomizationCanvases(const std::string& whichcanvas);
    void closeCustomizationCanvases(const std::string& whichcanvas);
    void openCustomizationPanels(engine::GameObject* whichpanel);
    void closeCustomizationPanels(engine::GameObject* whichpanel);
    void openColorsPanel(engine::GameObject* whichcolorpanel);
    void openColorsIcPanel(engine::GameObject* whichiccolorpanel);
    void closeColorPanel();
    void closeColorIcPanel();
    void closeDecoUnlockBuyButtons();
    void OnClickRightButton();
    void OnClickLeftButton();
    void setCurrentButton(engine::GameObject* currentBut);
    void openCoinShop2();
    void updateCoinShop2Text(int price);
    void closeCoinShop2();
    void playSound(const std::string& clip);
    void unlockButtonMission();
    void buyButtonMission();
    bool IsMoneyEnough(int price) const;

    // An item at index 0 ("nothing worn", a room's default decoration) is every player's: its
    // button has already shown it; this keeps it, and forgets any offer of the unlock and buy buttons.
    void keepFreeItem();

    // The item buttons of both canvases, found when the scene starts.
    const std::vector<shopbutton*>& itemButtons() const { return buttons_; }

private:
    data::datas* keeper() const;
    customization* look() const;
    // Hides the four unlock-now and buy-now buttons and forgets the pressed item.
    void dropOffer();
    void loadSavedLook();
    engine::TweenId slide(engine::GameObject* o, engine::Vec2 target, float seconds);  // 0: nothing to move
    void showRoom(int room);
    // Where the pet stands in a room while the decorations canvas is open, in world units.
    engine::Vec3 petSpot(int room) const;
    void movePetTo(engine::Vec3 at, float scale);
    void cancelColorLeave();
    engine::Sequence afterCanvasMove(engine::GameObject* closed);
    engine::Sequence hideColorPanelsLater(engine::GameObject* a, engine::GameObject* b);
    engine::Sequence coinShopRefresh(int price);
    void buy(bool unlock);

    struct Home {
        engine::Vec2 gosterge, shoppanel, bottompanel, tray;
        float petScale = 1;
    } home_;
    std::vector<shopbutton*> buttons_;
    // Pending work that a later action must be able to stop.
    std::vector<engine::TweenId> colorLeaveTweens_;
    engine::SequenceId colorHide_ = 0;
    engine::SequenceId coinRefresh_ = 0;
    engine::SequenceId canvasWait_ = 0;
    double buyGuardUntil_ = -1;  // unscaled time
};

}  // namespace pimbo::shop
