#pragma once
// One tile of a garage grid: its look for each item state (locked, buyable, owned, equipped),
// its price text and whether the player can afford it. The tile's name is its item number; its
// first child is its new-item marker.

#include <string>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace trovanix {

class Label;
class Sprite;

class shopItem : public Component {
    TROVANIX_COMPONENT(shopItem)
public:
    float _price = 0;
    bool _BuyForLetters = false;
    GameObject* _lockedState = nullptr;
    GameObject* _unlockedState = nullptr;
    GameObject* _purchasedState = nullptr;
    GameObject* _usedState = nullptr;
    Label* _priceLabel = nullptr;
    GameObject* _canBuyBg = nullptr;
    GameObject* _cantBuyBg = nullptr;
    Color _canBuyTextColor = Color::white();
    Sprite* _Ficon = nullptr;
    std::string _FiconYellow;
    std::string _FiconGrey;
    GameObject* _selection = nullptr;
    GameObject* _selectionWhenLocked = nullptr;
    bool _unlocked = false;
    bool _purchased = false;
    bool _used = false;

    // The grey of a price the player cannot pay.
    static constexpr Color kCantBuyTextColor{0.1254f, 0.1254f, 0.1254f, 1};

    void Lock();
    void Unlock();
    void Buy();
    void UnlockAndBuy();
    void Use(bool used);
    // Price text ("$1,500" for cash, "150" for letters) and the affordable or unaffordable look.
    void UpdatePrice();
    // Against the player's balance in the tile's currency; a tile not for sale is never affordable.
    bool affordable() const;
    // The price text as the buy button copies it.
    std::string priceText() const;
    void SelectMe();
    void DeselectMe();

    // The item number from the tile's name (0 when it does not parse).
    int itemNumber() const;
    // The new-item marker (the first child), if any.
    GameObject* newItemMarker() const;
};

}  // namespace trovanix
