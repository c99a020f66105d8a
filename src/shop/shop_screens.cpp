#include "shop/shop_screens.h"

#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/color.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui_builder.h"
#include "shop/changecanvas.h"
#include "shop/customization.h"
#include "shop/shopbutton.h"
#include "platform/texts.h"

namespace pimbo::shop {

using namespace engine;

namespace {

const Color kInk = Color::rgb8(59, 43, 63);
constexpr float kStripHeight = 900;  // a colour strip: the close button and up to 16 swatches
const Color kGreyTint = *parseHtmlColor("#8A8A8AFF");

using ItemOp = void (customization::*)(int);
using ColorOp = void (customization::*)(GameObject&);

// One colour set: a group of swatch buttons that call one colour operation.
struct ColorSet {
    const char* name;       // the set's object, also the stem of its buttons' names
    const char* operation;  // the colour operation, for the buttons' action names
    // Called with the pressed swatch's object, not with a colour value.
    ColorOp op;
    // Key into the catalogue's palettes. Several sets may share one, as "clothes" does; a name the
    // catalogue lacks gives a set without swatches.
    const char* palette;
};

// How a slot's pictures sit in an item button: pet pictures share the pet's 400x400 canvas, so the
// button shows the canvas enlarged around the slot's place on the pet.
struct Picture {
    float zoom = 1.0f;         // drawn size / button size
    Vec2 focus{200, 200};      // the point of the 400x400 canvas put at the button's centre
    // When false, zoom and focus are not used and the picture takes 80 % of the button.
    bool petCanvas = false;
    Color color = Color::white();  // the white art is shown in this colour
};

struct ClothesTab {
    const char* panel;
    const char* icon;
    const char* slot;  // nullptr: a tab of colours only
    const char* itemOperation;
    ItemOp item;
    ColorSet colors;
    ColorSet icColors;  // name nullptr: no inner layer
    Picture picture;
};

// The order of the rows is the order of the tabs, and the first row is the one open at the start.
// Tab t sits at x = 60 + 106 t, so the tenth is at 1014 on a tray 1080 wide and an eleventh, at
// 1120, would lie outside it.
const ClothesTab kClothesTabs[] = {
    {"clothcustomizationspanel", "tab_upper", "uppercloth", "changeUpperCloth", &customization::changeUpperCloth,
     {"upperclothbodycolors", "changeUpperClothColor", &customization::changeUpperClothColor, "clothes"},
     {"upperclothbodyiccolors", "changeUpperClothIcColor", &customization::changeUpperClothIcColor, "clothes"},
     {1.5f, {200, 285}, true, Color::rgb8(127, 214, 196)}},
    {"bottomclothpanel", "tab_bottom", "bottomcloth", "changeBottomCloth", &customization::changeBottomCloth,
     {"bottomclothcolors", "changeBottomClothColor", &customization::changeBottomClothColor, "clothes"},
     {},
     {1.7f, {200, 345}, true, Color::rgb8(124, 156, 232)}},
    {"hatpanel", "tab_hat", "hat", "changeHat", &customization::changeHat,
     {"hatcolors", "changeHatColor", &customization::changeHatColor, "clothes"},
     {"haticcolors", "changeHaticColor", &customization::changeHaticColor, "clothes"},
     {1.6f, {200, 85}, true, Color::rgb8(255, 211, 110)}},
    {"glassespanel", "tab_glasses", "glasses", "changeGlasses", &customization::changeGlasses,
     {"glassescolors", "changeGlassesColor", &customization::changeGlassesColor, "clothes"},
     {},
     {1.6f, {200, 160}, true, Color::rgb8(143, 211, 255)}},
    {"facialhairpanel", "tab_facialhair", "facialhair", "changeFacialHair", &customization::changeFacialHair,
     {"facialhaircolors", "changeFacialHairColor", &customization::changeFacialHairColor, "hair"},
     {},
     {1.35f, {200, 228}, true, Color::rgb8(122, 82, 48)}},
    {"makeuppanel", "tab_makeup", "makeup", "changeMakeup", &customization::changeMakeup,
     {"makeupcolors", "changeMakeupColor", &customization::changeMakeupColor, "mouth"},
     {},
     {1.5f, {200, 195}, true, Color::rgb8(255, 143, 177)}},
    {"bodypanel", "tab_pet", nullptr, nullptr, nullptr,
     {"bodypartscolors", "changeBodyPartsColor", &customization::changeBodyPartsColor, "fur"}, {}, {}},
    {"eyespanel", "tab_eyes", nullptr, nullptr, nullptr,
     {"eyescolors", "changeEyesColor", &customization::changeEyesColor, "eyes"}, {}, {}},
    {"mouthpanel", "tab_mouth", nullptr, nullptr, nullptr,
     {"mouthcolors", "changeMouthColor", &customization::changeMouthColor, "mouth"}, {}, {}},
    {"handsfeetpanel", "tab_handsfeet", nullptr, nullptr, nullptr,
     {"handsfeetcolors", "changeHandsFeetColor", &customization::changeHandsFeetColor, "fur"}, {}, {}},
};

// One row of a room panel: a slot, its item operation and its colour set(s).
struct RoomRow {
    // Has to be a name the catalogue's slot table knows: it finds the items and also becomes the
    // stem of the buttons' names.
    const char* slot;
    const char* itemOperation;
    ItemOp item;
    ColorSet colors;
    ColorSet icColors;
    const char* defaultPicture;  // index 0, the decoration every player has
    Color shown;                 // the white art is shown in this colour
};

struct Room {
    const char* panel;
    std::vector<RoomRow> rows;
};

// The order has to match the array of panel pointers filled in authorDecorations. The slots named
// chestroom are served by the operations named Playroom. The lamp is the one row with two colour
// sets, and its free item is pictured by the lamp body alone.
const Room kRooms[] = {
    {"bedroompanel",
     {{"bedroomwall", "changeBedroomWall", &customization::changeBedroomWall,
       {"bedroomwallcolors", "changeBedRoomWallColor", &customization::changeBedRoomWallColor, "walls"}, {}, "wall0", Color::rgb8(201, 179, 255)},
      {"bedroomfloor", "changeBedroomFloor", &customization::changeBedroomFloor,
       {"bedroomfloorcolors", "changeBedRoomFloorColor", &customization::changeBedRoomFloorColor, "floors"}, {}, "floor0", Color::rgb8(215, 165, 120)},
      {"bed", "changeBed", &customization::changeBed,
       {"bedcolors", "changeBedColor", &customization::changeBedColor, "furniture"}, {}, "bed0", Color::rgb8(255, 190, 220)},
      {"lamp", "changeLamp", &customization::changeLamp,
       {"lampbodycolors", "changeLampbodyColor", &customization::changeLampbodyColor, "furniture"},
       {"lampfootcolors", "changeLampfootColor", &customization::changeLampfootColor, "furniture"}, "lampbody0", Color::rgb8(255, 231, 138)}}},
    {"bathroompanel",
     {{"bathroomwall", "changeBathroomWall", &customization::changeBathroomWall,
       {"bathroomwallcolors", "changeBathRoomWallColor", &customization::changeBathRoomWallColor, "walls"}, {}, "wall0", Color::rgb8(201, 179, 255)},
      {"bathroomfloor", "changeBathroomFloor", &customization::changeBathroomFloor,
       {"bathroomfloorcolors", "changeBathRoomFloorColor", &customization::changeBathRoomFloorColor, "floors"}, {},
       "floor0", Color::rgb8(215, 165, 120)},
      {"soap", "changeSoap", &customization::changeSoap,
       {"soapcolors", "changeSoapColor", &customization::changeSoapColor, "furniture"}, {}, "soap0", Color::rgb8(255, 200, 230)}}},
    {"kitchenpanel",
     {{"kitchenwall", "changeKitchenWall", &customization::changeKitchenWall,
       {"kitchenwallcolors", "changeKitchenWallColor", &customization::changeKitchenWallColor, "walls"}, {}, "wall0", Color::rgb8(201, 179, 255)},
      {"kitchenfloor", "changeKitchenFloor", &customization::changeKitchenFloor,
       {"kitchenfloorcolors", "changeKitchenFloorColor", &customization::changeKitchenFloorColor, "floors"}, {},
       "floor0", Color::rgb8(215, 165, 120)},
      {"fridge", "changeFridge", &customization::changeFridge,
       {"fridgecolors", "changeFridgeColor", &customization::changeFridgeColor, "furniture"}, {}, "fridge0", Color::rgb8(159, 216, 255)}}},
    {"chestroompanel",
     {{"chestroomwall", "changePlayroomWall", &customization::changePlayroomWall,
       {"chestroomwallcolors", "changePlayroomWallColor", &customization::changePlayroomWallColor, "walls"}, {},
       "wall0", Color::rgb8(201, 179, 255)},
      {"chestroomfloor", "changePlayroomFloor", &customization::changePlayroomFloor,
       {"chestroomfloorcolors", "changePlayRoomFloorColor", &customization::changePlayRoomFloorColor, "floors"}, {},
       "floor0", Color::rgb8(215, 165, 120)}}},
};

// A tab shows butter yellow while its panel is the one shown.
class tabmark : public Component {
public:
    // Both pointers are used unchecked in update(), so they have to be set before the first
    // update.
    Image* tile = nullptr;
    GameObject* panel = nullptr;
    void update() override {
        // The state is read from the panel on each update, so whoever opens or closes a panel need
        // not tell its tab.
        tile->color = panel->activeSelf() ? Color::rgb8(255, 231, 138) : Color::white();
    }
};

// Everything the authoring helpers below need.
struct Ctx {
    // References for the time of building only. The struct is a local of authorShopScreens, so
    // button handlers must not capture it; they take pointers to the objects behind it instead.
    Scene& scene;
    GameObject& database;
    customization& look;
    changecanvas& cc;
    const ShopCatalogue& catalogue;
};

// Builds the action name given to a button, such as "customization.changeHat(3)". It is text only:
// the work is done by the handler passed next to it, so the two have to be kept in step by hand.
std::string call(const std::string& component, const std::string& operation, const std::string& argument) {
    return component + "." + operation + "(" + argument + ")";
}

// A colour set on a colour panel: the palette's swatches in two columns.
GameObject& authorColorSet(Ctx& c, GameObject& panel, const ColorSet& set) {
    GameObject& holder = uiFill(c.scene, set.name, panel);
    auto it = c.catalogue.palettes.find(set.palette);
    const std::vector<std::string> none;
    const auto& colours = it == c.catalogue.palettes.end() ? none : it->second;
    for (size_t i = 0; i < colours.size(); ++i) {
        const std::string name = std::string(set.name) + std::to_string(i + 1);
        const float x = i % 2 == 0 ? -50.0f : 50.0f;
        const float y = 310.0f - 100.0f * static_cast<float>(i / 2);  // below the strip's close button
        GameObject& b = uiAt(c.scene, name, holder, {0.5f, 0.5f}, {x, y}, {90, 90});
        image(b, "swatch", parseHtmlColor("#" + colours[i]).value_or(Color::white()));
        customization* look = &c.look;
        changecanvas* cc = &c.cc;
        ColorOp op = set.op;
        GameObject* self = &b;
        button(b, call("customization", set.operation, name), [look, cc, op, self] {
            (look->*op)(*self);
            cc->playSound(cc->buttonSound);
        });
    }
    holder.setActive(false);
    return holder;
}

// The colour panel of a canvas: a strip at one side, above the tray, that slides in from the right,
// with its own close button at the top.
GameObject& authorColorPanel(Ctx& c, const std::string& name, GameObject& canvasObject, Vec2 at, float width,
                             bool inner) {
    GameObject& spot = uiAt(c.scene, name + "Spot", canvasObject, {0, 0}, at, {width, kStripHeight});
    GameObject& panel = uiAt(c.scene, name, spot, {0.5f, 0.5f}, {0, 0}, {width, kStripHeight});
    image(panel, "colorpanel");
    GameObject& close = uiAt(c.scene, name + "Close", panel, {0.5f, 1}, {0, -45}, {80, 80});
    image(close, "closebutton");
    changecanvas* cc = &c.cc;
    button(close, inner ? "changecanvas.closeColorIcPanel" : "changecanvas.closeColorPanel", [cc, inner] {
        cc->playSound(cc->buttonSound);
        if (inner) cc->closeColorIcPanel();
        else cc->closeColorPanel();
    });
    panel.setActive(false);
    return panel;
}

// One item button; index 0 is the free item of the slot (nothing worn, the default decoration).
GameObject& authorItemButton(Ctx& c, GameObject& parent, Vec2 at, float size, const char* slot,
                             const char* operation, ItemOp op, int index, const std::string& picture,
                             const Picture& look, GameObject* unlockNow, GameObject* buyNow) {
    const std::string name = std::string(slot) + std::to_string(index);
    GameObject& b = uiAt(c.scene, name, parent, {0, 0}, at, {size, size});
    Image& frame = image(b, "itemframe");
    GameObject& pic = uiAt(c.scene, name + "Picture", b, {0.5f, 0.5f}, {0, 0}, {size * 0.8f, size * 0.8f});
    if (look.petCanvas) {
        const float drawn = size * look.zoom;
        pic.rect->sizeDelta = {drawn, drawn};
        pic.rect->anchoredPosition = {(200 - look.focus.x) / 400 * drawn, (look.focus.y - 200) / 400 * drawn};
    }
    Image& p = image(pic, picture, look.color);
    p.raycastTarget = false;
    p.preserveAspect = true;

    customization* lk = &c.look;
    changecanvas* cc = &c.cc;
    const std::string action = call("customization", operation, std::to_string(index));
    if (index == 0) {
        button(b, action, [lk, cc, op] {
            (lk->*op)(0);
            cc->keepFreeItem();
            cc->playSound(cc->buttonSound);
        });
        return b;
    }
    const ShopItem* item = c.catalogue.find(slotRow(slot), index);
    auto& sb = b.add<shopbutton>();
    sb.itemsatir = item->row;
    sb.itemsutun = item->index - 1;
    sb.buttonlevel = item->buttonlevel;
    sb.unlockprice = item->unlockprice;
    sb.buyprice = item->buyprice;
    sb.buttonimage = &frame;
    frame.color = kGreyTint;
    sb.database = &c.database;
    sb.canvasmanager = &cc->gameObject();
    sb.unlockbutton = unlockNow;
    sb.buybutton = buyNow;
    sb.applyItem = [lk, op, index] { (lk->*op)(index); };

    GameObject& lock = uiAt(c.scene, name + "Lock", b, {1, 1}, {-size * 0.18f, -size * 0.18f}, {size * 0.42f, size * 0.42f});
    image(lock, "itemlock");
    sb.levelimage = &lock;
    // In place of the price: an item that can never be had says so rather than showing a badge.
    GameObject& unavailable =
        uiAt(c.scene, name + "Unavailable", b, {0.5f, 0}, {0, size * 0.22f}, {size * 0.92f, size * 0.4f});
    image(unavailable, "pricetag", Color::rgb8(0xD6, 0xD0, 0xDC)).raycastTarget = false;
    label(uiAt(c.scene, name + "UnavailableText", unavailable, {0.5f, 0.5f}, {0, 0}, {size * 0.88f, size * 0.38f}),
          tr("not available"), size * 0.14f, kInk);
    unavailable.setActive(false);
    sb.unavailableimage = &unavailable;
    sb.leveltext = &label(uiAt(c.scene, name + "Level", lock, {0.5f, 0.5f}, {0, -size * 0.05f}, {size * 0.3f, size * 0.2f}),
                          std::to_string(item->buttonlevel), size * 0.16f, kInk);
    GameObject& unlockTag = uiAt(c.scene, name + "Unlock", b, {0.5f, 0}, {0, size * 0.1f}, {size * 0.9f, size * 0.27f});
    image(unlockTag, "pricetag_lock");
    sb.unlocktext = &label(unlockTag, formatNumber(item->unlockprice) + "$", size * 0.15f, kInk);
    GameObject& buyTag = uiAt(c.scene, name + "Price", b, {0.5f, 0}, {0, size * 0.1f}, {size * 0.9f, size * 0.27f});
    image(buyTag, "pricetag");
    sb.buytext = &label(buyTag, formatNumber(item->buyprice) + "$", size * 0.15f, kInk);
    for (Text* t : {sb.unlocktext, sb.buytext}) t->raycastTarget = false;

    shopbutton* s = &sb;
    button(b, action, [lk, op, index, s, cc] {
        (lk->*op)(index);
        s->Click();
        cc->playSound(cc->buttonSound);
    });
    return b;
}

// The unlock-now and buy-now buttons of a canvas, side by side, hidden.
void authorOfferButtons(Ctx& c, GameObject& canvasObject, const std::string& stem, Vec2 at, GameObject*& unlockNow,
                        GameObject*& buyNow) {
    changecanvas* cc = &c.cc;
    GameObject& u = uiAt(c.scene, stem + "unlocknowButton", canvasObject, {0.5f, 0}, at, {440, 150});
    image(u, "unlocknowbutton");
    Text& ut = label(uiAt(c.scene, stem + "unlocknowButtonText", u, {0.5f, 0.5f}, {120, 4}, {200, 90}), "0", 56, kInk);
    ut.align = TextAlign::Left;
    button(u, "changecanvas.unlockButtonMission", [cc] { cc->unlockButtonMission(); });
    // Takes the same anchor, place and size as the unlock button, so the two would cover each
    // other if both were active.
    GameObject& b = uiAt(c.scene, stem + "buynowButton", canvasObject, {0.5f, 0}, at, {440, 150});
    image(b, "buynowbutton");
    Text& bt = label(uiAt(c.scene, stem + "buynowButtonText", b, {0.5f, 0.5f}, {120, 4}, {200, 90}), "0", 56, kInk);
    bt.align = TextAlign::Left;
    button(b, "changecanvas.buyButtonMission", [cc] { cc->buyButtonMission(); });
    u.setActive(false);
    b.setActive(false);
    // Handed back through the reference parameters, which here are fields of the canvas manager.
    unlockNow = &u;
    buyNow = &b;
}

void authorClothes(Ctx& c) {
    Scene& scene = c.scene;
    changecanvas& cc = c.cc;
    GameObject& layer = canvas(scene, "clothescanvas", 6);
    cc.clothescanvas = &layer;
    GameObject& close = uiAt(scene, "clothesClose", layer, {1, 1}, {-90, -90}, {130, 130});
    image(close, "closebutton");
    // Escape closes it, as every panel's close; so does Enter, there being no one main button here.
    Button& closeKeys = button(close, "changecanvas.closeCustomizationCanvases(clothes)", [&cc] {
        cc.playSound(cc.buttonSound);
        cc.closeCustomizationCanvases("clothes");
    });
    closeKeys.onEscape = closeKeys.onConfirm = true;

    // Either side of the pet, between the tray and the close button.
    cc.clothcolorPanel = &authorColorPanel(c, "clothcolorPanel", layer, {125, 1295}, 220, false);
    cc.clothiccolorPanel = &authorColorPanel(c, "clothiccolorPanel", layer, {955, 1295}, 220, true);

    GameObject& tray = uiAt(scene, "clothcustomizations", layer, {0.5f, 0}, {0, 420}, {1080, 840});
    image(tray, "tray");
    cc.clothcustomizations = &tray;
    authorOfferButtons(c, layer, "clothes", {0, 140}, cc.clothesunlocknowButton, cc.clothesbuynowButton);

    for (size_t t = 0; t < std::size(kClothesTabs); ++t) {
        const ClothesTab& tab = kClothesTabs[t];
        GameObject& panel = uiAt(scene, tab.panel, tray, {0, 0}, {540, 330}, {1080, 660});
        if (tab.slot) {
            auto items = c.catalogue.itemsOf(slotRow(tab.slot));
            // The free "nothing worn" first, then the catalogue: six a row.
            for (int i = 0; i <= static_cast<int>(items.size()); ++i) {
                const float x = 105.0f + 174.0f * static_cast<float>(i % 6);
                const float y = 545.0f - 200.0f * static_cast<float>(i / 6);
                if (i == 0) {
                    Picture none;
                    none.color = Color::white();
                    authorItemButton(c, panel, {x, y}, 165, tab.slot, tab.itemOperation, tab.item, 0, "item_none", none,
                                     nullptr, nullptr);
                } else {
                    const ShopItem& it = items[static_cast<size_t>(i - 1)];
                    authorItemButton(c, panel, {x, y}, 165, tab.slot, tab.itemOperation, tab.item, it.index, it.picture,
                                     tab.picture, cc.clothesunlocknowButton, cc.clothesbuynowButton);
                }
            }
        } else {
            image(uiAt(scene, std::string(tab.panel) + "Picture", panel, {0.5f, 0.5f}, {0, 70}, {300, 300}), tab.icon);
            label(uiAt(scene, std::string(tab.panel) + "Hint", panel, {0.5f, 0.5f}, {0, -150}, {900, 80}),
                  tr("Pick a colour"), 52, kInk);
        }
        panel.setActive(t == 0);

        GameObject& colors = authorColorSet(c, *cc.clothcolorPanel, tab.colors);
        GameObject* icColors = tab.icColors.name ? &authorColorSet(c, *cc.clothiccolorPanel, tab.icColors) : nullptr;
        if (t == 0) {
            cc.clothcustomizationspanel = &panel;
            cc.upperclothbodycolors = &colors;
            cc.upperclothbodyiccolors = icColors;
        }
        GameObject& tabButton =
            uiAt(scene, std::string(tab.panel) + "Tab", tray, {0, 1}, {60.0f + 106.0f * static_cast<float>(t), -70}, {100, 100});
        auto& mark = tabButton.add<tabmark>();
        mark.tile = &image(tabButton, "tab");
        mark.panel = &panel;
        image(uiAt(scene, std::string(tab.panel) + "TabIcon", tabButton, {0.5f, 0.5f}, {0, 2}, {80, 80}), tab.icon)
            .raycastTarget = false;
        GameObject* p = &panel;
        GameObject* cs = &colors;
        button(tabButton, call("changecanvas", "closeCustomizationPanels", tab.panel), [&cc, p, cs, icColors] {
            cc.playSound(cc.buttonSound);
            cc.closeCustomizationPanels(p);
            cc.openColorsPanel(cs);
            if (icColors) cc.openColorsIcPanel(icColors);
            else cc.closeColorIcPanel();
        });
    }
    layer.setActive(false);
}

void authorDecorations(Ctx& c) {
    Scene& scene = c.scene;
    changecanvas& cc = c.cc;
    GameObject& layer = canvas(scene, "decorationscanvas", 6);
    cc.decorationscanvas = &layer;
    GameObject& close = uiAt(scene, "decorationsClose", layer, {1, 1}, {-90, -90}, {130, 130});
    image(close, "closebutton");
    // Escape closes it, as every panel's close; so does Enter, there being no one main button here.
    Button& closeKeys = button(close, "changecanvas.closeCustomizationCanvases(decorations)", [&cc] {
        cc.playSound(cc.buttonSound);
        cc.closeCustomizationCanvases("decorations");
    });
    closeKeys.onEscape = closeKeys.onConfirm = true;
    GameObject& left = uiAt(scene, "Lbut", layer, {0, 0}, {95, 690}, {150, 150});
    image(left, "arrowleft");
    button(left, "changecanvas.OnClickLeftButton", [&cc] {
        cc.playSound(cc.buttonSound);
        cc.OnClickLeftButton();
    });
    GameObject& right = uiAt(scene, "Rbut", layer, {1, 0}, {-95, 690}, {150, 150});
    image(right, "arrowright");
    button(right, "changecanvas.OnClickRightButton", [&cc] {
        cc.playSound(cc.buttonSound);
        cc.OnClickRightButton();
    });
    cc.Lbut = &left;
    cc.Rbut = &right;

    // In the margins either side of the room, which the canvas shows smaller above the tray: a strip
    // never covers what it recolours.
    cc.decocolorPanel = &authorColorPanel(c, "decocolorPanel", layer, {970, 1290}, 200, false);
    cc.decoiccolorPanel = &authorColorPanel(c, "decoiccolorPanel", layer, {110, 1290}, 200, true);

    GameObject& tray = uiAt(scene, "decorationstray", layer, {0.5f, 0}, {0, 300}, {1080, 600});
    image(tray, "tray");
    authorOfferButtons(c, layer, "deco", {0, 690}, cc.decounlocknowButton, cc.decobuynowButton);

    GameObject** panels[] = {&cc.bedroompanel, &cc.bathroompanel, &cc.kitchenpanel, &cc.chestroompanel};
    for (size_t r = 0; r < std::size(kRooms); ++r) {
        const Room& room = kRooms[r];
        GameObject& panel = uiFill(scene, room.panel, tray);
        *panels[r] = &panel;
        for (size_t row = 0; row < room.rows.size(); ++row) {
            const RoomRow& rr = room.rows[row];
            const float y = 520.0f - 126.0f * static_cast<float>(row);
            GameObject& colors = authorColorSet(c, *cc.decocolorPanel, rr.colors);
            GameObject* icColors = rr.icColors.name ? &authorColorSet(c, *cc.decoiccolorPanel, rr.icColors) : nullptr;
            GameObject& palette = uiAt(scene, std::string(rr.slot) + "Colors", panel, {0, 0}, {66, y}, {108, 108});
            image(palette, "palettebutton");
            GameObject* cs = &colors;
            button(palette, call("changecanvas", "openColorsPanel", rr.colors.name), [&cc, cs, icColors] {
                cc.playSound(cc.buttonSound);
                cc.openColorsPanel(cs);
                if (icColors) cc.openColorsIcPanel(icColors);
                else cc.closeColorIcPanel();
            });
            auto items = c.catalogue.itemsOf(slotRow(rr.slot));
            Picture plain;
            plain.color = rr.shown;
            for (int i = 0; i <= static_cast<int>(items.size()); ++i) {
                const Vec2 at{180.0f + 114.0f * static_cast<float>(i), y};
                if (i == 0)
                    authorItemButton(c, panel, at, 108, rr.slot, rr.itemOperation, rr.item, 0, rr.defaultPicture, plain,
                                     nullptr, nullptr);
                else
                    authorItemButton(c, panel, at, 108, rr.slot, rr.itemOperation, rr.item, items[size_t(i - 1)].index,
                                     items[size_t(i - 1)].picture, plain, cc.decounlocknowButton, cc.decobuynowButton);
            }
        }
        panel.setActive(r == 0);
    }
    layer.setActive(false);
}

}  // namespace

changecanvas& authorShopScreens(Scene& scene, GameObject& database, GameObject& pet, GameObject& rooms,
                                const ShopCatalogue& catalogue) {
    GameObject& manager = scene.create("canvasmanager");
    auto& cc = manager.add<changecanvas>();
    cc.database = &database;
    cc.pet = &pet;
    cc.background = &rooms;
    cc.soundeffectSRC = &manager.add<AudioSource>();
    // Read once: the three marks below are set from the pet's place at this moment, so the pet has
    // to be in position before the shop is built.
    const Vec3 at = pet.worldPosition();
    cc.petShopTransform = &scene.create("petShopTransform");
    cc.petShopTransform->transform.position = at;
    cc.petClothesTransform = &scene.create("petClothesTransform");
    // x is fixed at 0 while the height follows the pet, so a pet at (2, 1) gets its clothes mark
    // at (0, 3.9).
    cc.petClothesTransform->transform.position = {0, at.y + 2.9f, 0};
    cc.petDecorationsTransform = &scene.create("petDecorationsTransform");
    cc.petDecorationsTransform->transform.position = {-1.2f, at.y + 2.0f, 0};

    // The database object needs its customization component by now, as the result of get() is
    // dereferenced unchecked. `cc` already has its database, pet and rooms here; its canvas and
    // panel fields are filled by the steps that follow.
    Ctx c{scene, database, *database.get<customization>(), cc, catalogue};

    // The main screen: the side panel with the two canvas buttons.
    GameObject& main = canvas(scene, "shopcanvas", 4);
    cc.shopcanvas = &main;
    GameObject& side = uiAt(scene, "shoppanel", main, {1, 0.5f}, {-150, 80}, {260, 620});
    image(side, "shoppanel");
    cc.shoppanel = &side;
    struct Entry {
        const char* name;
        const char* sprite;
        const char* which;
        float y;
    };
    for (const Entry& e : {Entry{"clothesButton", "shop_clothes", "clothes", 140},
                           Entry{"decorationsButton", "shop_decorations", "decorations", -140}}) {
        GameObject& b = uiAt(scene, e.name, side, {0.5f, 0.5f}, {0, e.y}, {220, 220});
        image(b, e.sprite);
        // An owned copy, which the handler copies again, so the canvas name does not depend on the
        // loop's temporary entries.
        std::string which = e.which;
        button(b, call("changecanvas", "openCustomizationCanvases", which), [&cc, which] {
            cc.playSound(cc.buttonSound);
            cc.openCustomizationCanvases(which);
        });
    }

    authorClothes(c);
    authorDecorations(c);
    // The component belongs to the "canvasmanager" object in the scene, so the reference outlives
    // this call but not that object.
    return cc;
}

}  // namespace pimbo::shop
