#pragma once
// One item button of the shop's tab panels. Its `buttonphase` is the item's cell of the bought-items
// matrix: 0 locked (grey, level badge, unlock price), 1 unlocked (grey, buy price), 2 bought
// (white), 3 unavailable (grey, a "not available" mark and no badge: it can be tried on, never paid
// for or kept).
//
// A press first shows the item on the pet or in its room (`applyItem`, the slot's look operation
// with the item's index), then calls Click(): a bought item's look is saved; for the others the
// canvas' unlock-now or buy-now button is offered, and `changecanvas` acts on this button when it
// is pressed.
#include <functional>

#include "engine/component.h"

namespace pimbo::engine {
class GameObject;
class Image;
class Text;
}  // namespace pimbo::engine

namespace pimbo::shop {

class shopbutton : public engine::Component {
public:
    static constexpr int kLocked = 0, kUnlocked = 1, kBought = 2, kUnavailable = 3;

    int buttonphase = 0;
    int itemsatir = 0;  // matrix row (the slot)
    int itemsutun = 0;  // matrix column (catalogue index − 1)
    int buttonlevel = 1;
    int unlockprice = 0;
    int buyprice = 0;
    engine::Image* buttonimage = nullptr;
    engine::GameObject* levelimage = nullptr;
    // The "unavailable" tag, shown instead of the level badge and prices on an item that can never be had.
    engine::GameObject* unavailableimage = nullptr;
    engine::Text* leveltext = nullptr;
    engine::GameObject* buybutton = nullptr;
    engine::GameObject* unlockbutton = nullptr;
    engine::Text* buytext = nullptr;
    engine::Text* unlocktext = nullptr;
    engine::GameObject* database = nullptr;
    engine::GameObject* canvasmanager = nullptr;
    // Shows this item (the slot's look operation with the item's index).
    std::function<void()> applyItem;

    // Reads the cell and shows the state. A locked item whose level the player has reached turns
    // to 1 ("0.5 çalıştı"); the matrix file is then written unless `writeNow` is false (the caller
    // writes it once for many buttons). Returns whether the level unlocked it.
    bool refresh(bool writeNow = true);
    void Click();
    // The item's cell, or nullptr when the matrix has no such cell.
    int* cell() const;
};

}  // namespace pimbo::shop
