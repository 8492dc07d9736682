/*
 * Keeps a garage tile's state flags and switches its child objects to match. Lock, Unlock, Buy and
 * Use change just the tile; taking payment and saving are not done here. The price look compares
 * the price with the player's balance at the moment of the call, so UpdatePrice has to run again
 * after the balance changes.
 */
#include "garage/shopItem.h"

#include <charconv>
#include <cmath>

#include "core/TextFormat.h"
#include "garage/GarageCatalogue.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"

namespace trovanix {

namespace {
void show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

void shopItem::Lock() {
    _unlocked = _purchased = _used = false;
    show(_lockedState, true);
    show(_unlockedState, false);
    show(_purchasedState, false);
    show(_usedState, false);
}

// Shows the purchased object as well as the unlocked one, without setting _purchased. Buy later
// hides the unlocked one, and that tells an owned tile from a buyable one.
void shopItem::Unlock() {
    _unlocked = true;
    show(_unlockedState, true);
    show(_purchasedState, true);
    show(_lockedState, false);
    show(_usedState, false);
    UpdatePrice();
}

void shopItem::Buy() {
    _purchased = true;
    show(_lockedState, false);
    show(_unlockedState, false);
    show(_purchasedState, true);
}

void shopItem::UnlockAndBuy() {
    // Unlock must run first: run after Buy, it would show the unlocked object again.
    Unlock();
    Buy();
}

void shopItem::Use(bool used) {
    _used = used;
    show(_usedState, used);
}

bool shopItem::affordable() const {
    GarageItem item;
    item.price = _price;
    if (!item.forSale()) return false;
    auto* pdm = PlayerDataManager::Instance(engine());
    if (!pdm) return false;
    const auto balance = _BuyForLetters ? pdm->GetCurrentLetters() : pdm->GetCurrentCash();
    // A balance equal to the price is enough.
    return item.wholePrice() <= balance;
}

std::string shopItem::priceText() const {
    // A NaN or infinite price is written as 0 and does not reach the formatter.
    const std::string amount = formatN0(std::isfinite(_price) ? static_cast<double>(_price) : 0.0);
    return _BuyForLetters ? amount : "$" + amount;
}

void shopItem::UpdatePrice() {
    const bool canBuy = affordable();
    if (_priceLabel) {
        _priceLabel->SetText(priceText());
        _priceLabel->setColor(canBuy ? _canBuyTextColor : kCantBuyTextColor);
    }
    show(_canBuyBg, canBuy);
    show(_cantBuyBg, !canBuy);
    if (_Ficon) _Ficon->spriteName = canBuy ? _FiconYellow : _FiconGrey;
}

void shopItem::SelectMe() {
    // Reads the state once, so a tile unlocked while selected needs SelectMe again to change
    // frames.
    const bool normal = _unlocked && _price != kNotForSalePrice;
    show(_selection, normal);
    show(_selectionWhenLocked, !normal);
}

void shopItem::DeselectMe() {
    show(_selection, false);
    show(_selectionWhenLocked, false);
}

int shopItem::itemNumber() const {
    const auto& name = gameObject().name();
    int n = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    // The whole name must be a number: "12" gives 12, while "12a" and an empty name give 0, the
    // same as item 0.
    return ec == std::errc() && end == name.data() + name.size() ? n : 0;
}

GameObject* shopItem::newItemMarker() const {
    const auto& children = gameObject().children();
    return children.empty() ? nullptr : children.front();
}

// The state flags are not bound here; they start false and are set by the methods above.
TROVANIX_REGISTER_COMPONENT(shopItem) {
    fields.add("_price", &shopItem::_price);
    fields.add("_BuyForLetters", &shopItem::_BuyForLetters);
    fields.add("_lockedState", &shopItem::_lockedState);
    fields.add("_unlockedState", &shopItem::_unlockedState);
    fields.add("_purchasedState", &shopItem::_purchasedState);
    fields.add("_usedState", &shopItem::_usedState);
    fields.add("_priceLabel", &shopItem::_priceLabel);
    fields.add("_canBuyBg", &shopItem::_canBuyBg);
    fields.add("_cantBuyBg", &shopItem::_cantBuyBg);
    fields.add("_canBuyTextColor", &shopItem::_canBuyTextColor);
    fields.add("_Ficon", &shopItem::_Ficon);
    fields.add("_FiconYellow", &shopItem::_FiconYellow);
    fields.add("_FiconGrey", &shopItem::_FiconGrey);
    fields.add("_selection", &shopItem::_selection);
    fields.add("_selectionWhenLocked", &shopItem::_selectionWhenLocked);
}

}  // namespace trovanix
