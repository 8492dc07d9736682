/*
 * Runs the garage menu: it turns button presses into GarageRules calls and redraws tiles,
 * previews, stat bars and buttons from the result. Attach finds the menu host, profile and item
 * table, and the entry points go through it before they use any of them. A Switch or Show handler
 * selects a tile, remembers it in si_ and its number in a per-category ID, and branches on the
 * item's state; the matching Buy handler then works on that remembered pair. An unlock comes from
 * an advert, whose request waits in pending_ until CheckAdvertReward finds the reward, or from a
 * fee, which is charged at once and shown after a short delay. Both routes end in afterUnlock,
 * which touches only the view because the rules have already changed the profile.
 */
#include "garage/GarageScreen.h"

#include <charconv>

#include "core/TextFormat.h"
#include "garage/CustomizationComponent.h"
#include "garage/shopItem.h"
#include "platform/anim/Animator.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/ui/EventBinding.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Widget.h"
#include "profile/GPGSIds.h"
#include "profile/PlayerDataManager.h"
#include "services/AdvertService.h"

namespace trovanix {

namespace {

// Accepts null, so callers can pass scene references that were left unset without checking them
// first.
void show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

// The whole name must be a decimal number: "2" gives 2, while "2b", " 2" and an empty name give 0.
// A button with an unreadable name therefore counts as category 0.
int parseNumber(const std::string& name) {
    int n = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    return ec == std::errc() && end == name.data() + name.size() ? n : 0;
}

// Several scene references are lists of which only the front entry is used; an empty list becomes
// null, and callers test for that.
template <class T>
T* first(const std::vector<T*>& list) {
    return list.empty() ? nullptr : list.front();
}

void resetScrolls(GameObject* grid) {
    if (!grid) return;
    for (auto* s : grid->GetComponentsInChildren<ScrollView>(true)) s->ResetPosition();
}

}  // namespace

// ---- Wiring ---------------------------------------------------------------------------------

bool GarageScreen::Attach() {
    // rules_ doubles as the "already attached" mark. It is set only once host, profile and table
    // are in place, so a call that found no host leaves it null and the next call tries again.
    if (rules_) return true;
    GameObject* hostObject = _host ? _host : gameObject().scene().find("UI Root");
    // The loop does not stop at a match, so if several components implement GarageHost the last
    // one is used.
    if (hostObject)
        for (auto& c : hostObject->components())
            if (auto* h = dynamic_cast<GarageHost*>(c.get())) host_ = h;
    Engine& engine = this->engine();
    if (!host_) {
        engine.log().error("GarageScreen: no menu controller on " + (hostObject ? hostObject->path() : std::string("\"UI Root\"")));
        return false;
    }
    profile_ = PlayerDataManager::Instance(engine);
    const auto file = engine.options().contentDir / "config" / "garage_items.json";
    bool loaded = true;
    // A bad table does not stop the garage from opening. An empty catalogue takes its place, so
    // the rules report every item as Locked and every tile gets the not-for-sale price.
    try {
        catalogue_ = GarageCatalogue::load(file);
    } catch (const ConfigError& e) {
        engine.log().error(e.what());
        catalogue_ = GarageCatalogue{};
        loaded = false;
    }
    // The rules hold references to the profile and to the object inside catalogue_, so catalogue_
    // has to be filled before this line and must not be emptied while rules_ exists.
    rules_ = std::make_unique<GarageRules>(*profile_, *catalogue_);
    // The item table is the truth about prices; a tile it does not know is never for sale.
    for (int c = 0; c < kGarageCategoryCount; ++c) {
        const auto category = static_cast<GarageCategory>(c);
        for (auto* tile : tiles(category)) {
            // Tile and table entry are matched by category and number. The copied price and
            // currency are what the tile shows, while a purchase reads the catalogue through the
            // rules.
            if (const GarageItem* item = catalogue_->find(category, tile->itemNumber())) {
                tile->_price = item->price;
                tile->_BuyForLetters = item->currency == GarageCurrency::Letters;
            } else {
                tile->_price = kNotForSalePrice;
                // Without the table no tile is in it: the one error above says why.
                if (loaded) engine.log().warning("Garage tile " + tile->gameObject().path() + " is not in " + file.string());
            }
        }
    }
    return true;
}

// Searches the grid afresh on each call and returns an empty list for a grid that is absent or
// null, so callers can loop without a check.
std::vector<shopItem*> GarageScreen::tiles(GarageCategory category) const {
    const auto c = static_cast<std::size_t>(category);
    if (c >= _categoryGrids.size() || !_categoryGrids[c]) return {};
    return _categoryGrids[c]->GetComponentsInChildren<shopItem>(true);
}

// ---- Showing the garage ---------------------------------------------------------------------

void GarageScreen::dressForklifts(bool includePreview) {
    // Puts the worn items back on the garage's preview forklift, if asked, and on the main one.
    // This also removes whatever was only being tried on.
    if (includePreview)
        if (auto* preview = first(_customizationComponents)) preview->WearCurrent();
    if (auto* main = first(_mainForkliftCustomizationComponents)) main->WearCurrent();
}

// Dresses the forklifts and the menu driver from the profile without opening the garage.
// forkliftID_ starts at the type in use, so it holds a real selection before any tile is pressed.
void GarageScreen::LoadCustomization() {
    if (!Attach()) return;
    forkliftID_ = profile_->GetCurrentForkliftType();
    if (auto* t = first(_forkliftTypes)) t->SetActive(true);
    if (auto* t = first(_forkliftTypesCustomization)) t->SetActive(true);
    dressForklifts(true);
    if (_driverMenuAnimator)
        if (auto* c = _driverMenuAnimator->GetComponent<CustomizationComponent>()) c->SwitchDriver(profile_->GetCurrentDriver());
}

// Opens the garage on the Drivers tab. Tiles and previews are refreshed before the host shows the
// screen, so it appears with current states.
void GarageScreen::ShopScreen() {
    if (!Attach()) return;
    host_->PlayClickSound();
    host_->DeactivateAllScreens();
    UpdateShopBeforeShowing();
    for (auto* grid : _categoryGrids) resetScrolls(grid);
    for (auto* b : _categoryButtons) host_->SelectMenuButton(b, false);
    if (auto* drivers = first(_categoryButtons)) host_->SelectMenuButton(drivers, true);
    selectedCategory_ = 0;
    for (std::size_t i = 0; i < _categoryGrids.size(); ++i) show(_categoryGrids[i], i == 0);
    show(_driverMenuAnimator, true);
    host_->ShowGarageScreen();
    // This second reset runs when the first grid is active and the screen is shown, so any scroll
    // position that moved during those steps is put back too.
    for (auto* grid : _categoryGrids) resetScrolls(grid);
}

// Switches tabs; the button's name is the category index, so a button named "2" opens Paints. The
// refresh drops any item being previewed and puts the worn ones back.
void GarageScreen::SelectCategory(GameObject* button) {
    if (!button || !Attach()) return;
    host_->PlayClickSound();
    if (si_) si_->DeselectMe();
    for (auto* b : _categoryButtons) host_->SelectMenuButton(b, false);
    UpdateShopBeforeShowing();
    const int id = parseNumber(button->name());
    host_->SelectMenuButton(button, true);
    // payFee compares this with its own category, so it has to follow the visible tab.
    selectedCategory_ = id;
    // Read after the host has marked the button as selected: the grids change only if the button's
    // first child is active by then, and a button without children changes nothing.
    const auto& children = button->children();
    if (children.empty() || !children.front()->activeSelf()) return;
    for (auto* g : _categoryGrids) show(g, false);
    // All grids are hidden by now, so an index without a grid, such as 7, leaves none showing.
    if (id >= 0 && static_cast<std::size_t>(id) < _categoryGrids.size()) {
        show(_categoryGrids[static_cast<std::size_t>(id)], true);
        resetScrolls(_categoryGrids[static_cast<std::size_t>(id)]);
    }
    // The Others tab starts with item 0 and its model, and returns early so that the lines below
    // do not hide the Others views.
    if (id == 3) {
        show(_forkliftCustomization, true);
        show(_driverMenuAnimator, false);
        otherID_ = 0;
        for (std::size_t i = 0; i < _otherModels.size(); ++i) show(_otherModels[i], i == 0);
        return;
    }
    // Each tab picks its stage: 0 shows the driver, 2 shows the forklift being customized, and 1
    // shows neither of the two.
    show(_forkliftCustomization, id == 2);
    show(_driverMenuAnimator, id == 0);
    show(_othersCustomization, false);
    show(_buyButtonOthers, false);
}

// Redraws one grid from the profile. Each tile is first set to locked and deselected and then
// raised to its real state, so nothing is left over from the state it showed before.
void GarageScreen::refreshTiles(GarageCategory category) {
    const auto& tileList = tiles(category);
    bool firstTile = true;
    int owned = 0;
    for (auto* tile : tileList) {
        const int number = tile->itemNumber();
        tile->Lock();
        tile->DeselectMe();
        const ItemState state = rules_->state(category, number);
        GameObject* marker = tile->newItemMarker();
        if (state == ItemState::Unlocked) {
            tile->Unlock();
            // _newItemID is an unlock-table index, so paint 3 is marked as new when it holds 10 +
            // 3 = 13. The first forklift tile is never marked; type 0 has unlock index 0, which a
            // _newItemID of 0 would match as well.
            const bool isNew = unlockIndexOf(category, number) == profile_->_newItemID &&
                               !(category == GarageCategory::ForkliftTypes && firstTile);
            show(marker, isNew);
        } else {
            show(marker, false);
            if (state == ItemState::Owned) {
                tile->UnlockAndBuy();
                tile->Use(rules_->IsEquipped(category, number));
                ++owned;
            }
        }
        firstTile = false;
    }
    // The order must follow GarageCategory, because the category value is used as the index.
    Label* labels[] = {_totalDriversUnlocked, _totalForkliftsUnlocked, _totalPaintsUnlocked, _totalOthersUnlocked};
    // The total is the number of tiles in the grid, not the number of table entries: 3 owned among
    // 8 tiles is formatted from 3 and 8.
    if (Label* label = labels[static_cast<std::size_t>(category)])
        label->SetText(withValue(Localization::of(engine()).Get("OwnedLabel"),
                                 formatCount(owned, static_cast<int>(tileList.size()))));
}

// Brings the whole garage back in line with the profile: unlock and buy buttons hidden, worn items
// on the previews, every tile redrawn. Tiles lose their selection mark, but si_ and the
// per-category IDs stay, so a handler that needs them can still use them afterwards.
void GarageScreen::UpdateShopBeforeShowing() {
    if (!Attach()) return;
    for (int c = 0; c < kGarageCategoryCount; ++c) showUnlockButtons(static_cast<GarageCategory>(c), false);
    if (_driverMenuAnimator)
        if (auto* c = _driverMenuAnimator->GetComponent<CustomizationComponent>()) c->SwitchDriver(profile_->GetCurrentDriver());
    dressForklifts(true);
    // Passing true fills the owned bars with the type in use and clears the comparison bars, which
    // gives later previews their baseline.
    SetForkliftStats(std::to_string(profile_->GetCurrentForkliftType()), true);
    show(_buyButton, false);
    show(_buyButtonColors, false);
    show(_buyButtonForklifts, false);
    // While the Others grid is open its buy button keeps its present state; a handler that wants
    // it gone then has to hide it itself, as BuyThisOther does.
    const bool othersGrid = _categoryGrids.size() > 3 && _categoryGrids[3] && _categoryGrids[3]->activeSelf();
    if (!othersGrid) show(_buyButtonOthers, false);
    const bool icons[] = {profile_->_newDrivers, profile_->_newForklifts, profile_->_newPaints};
    // Bounded by both the icon list and the three flags, so a fourth icon would be left as it is.
    for (std::size_t i = 0; i < _categoriesNewIcons.size() && i < 3; ++i) show(_categoriesNewIcons[i], icons[i]);
    for (int c = 0; c < kGarageCategoryCount; ++c) refreshTiles(static_cast<GarageCategory>(c));
    for (auto* label : _UnlockLabels)
        if (label) label->setColor(Color::white());
}

// ---- Selecting items ------------------------------------------------------------------------

shopItem* GarageScreen::select(GameObject* tileObject, GarageCategory category) {
    // The common start of the four tile handlers. It returns null when there is no tile or the
    // screen cannot attach, and the handler must then stop, since rules_ may not exist.
    if (!tileObject || !Attach()) return nullptr;
    auto* tile = tileObject->GetComponent<shopItem>();
    if (!tile) return nullptr;
    host_->PlayClickSound();
    // The Buy handlers act on this tile, so it must change together with the category's ID, which
    // the calling handler sets next.
    si_ = tile;
    for (auto* t : tiles(category)) t->DeselectMe();
    tile->SelectMe();
    return tile;
}

// The button appears even when the player cannot pay; the host is told so through the affordable
// flag. Call it only for an unlocked tile that is not owned.
void GarageScreen::showBuyButton(GameObject* button, const shopItem& tile) {
    show(button, true);
    host_->SetBuyButton(button, tile.affordable(), tile.priceText());
}

// Shows or hides a category's advert and fee buttons as a pair. Both arrays are indexed by the
// category value, so their order must match the enum.
void GarageScreen::showUnlockButtons(GarageCategory category, bool shown) {
    GameObject* advert[] = {_unlockByWatchingAdButton, _unlockByWatchingAdButtonForklifts, _unlockByWatchingAdButtonPaints,
                            _unlockByWatchingAdButtonOthers};
    // Drivers have no fee button; the null entry passes harmlessly through show and skips the text
    // below.
    GameObject* fee[] = {nullptr, _unlockByCashButtonForklifts, _unlockByCashButtonPaints, _unlockByCashButtonOthers};
    const auto i = static_cast<std::size_t>(category);
    show(advert[i], shown);
    show(fee[i], shown);
    if (shown && fee[i] && catalogue_) {
        // The fee on the button: "Unlock $10,000". Fees are charged whatever the balance.
        const std::string text = Localization::of(engine()).Get("UnlockForCashLabel") + " $" +
                                 formatN0(static_cast<double>(catalogue_->unlockFee(category)));
        if (Label* label = fee[i]->GetComponentInChildren<Label>(true)) label->SetText(text);
    }
}

// Clears the new-item signs the first time a marked tile is looked at. An inactive marker ends it
// at once, so picking an ordinary tile does not wipe the profile's record of an item still waiting
// to be seen.
void GarageScreen::markSeen(shopItem& tile, GameObject* categoryIcon) {
    GameObject* marker = tile.newItemMarker();
    if (!marker || !marker->activeSelf()) return;
    marker->SetActive(false);
    profile_->ResetNewItems();
    show(categoryIcon, false);
    host_->HideNewItemsSign();
}

namespace {
// A short icon list gives null instead of a read past its end, and show ignores null.
GameObject* at(const std::vector<GameObject*>& list, std::size_t i) { return i < list.size() ? list[i] : nullptr; }
}  // namespace

// Picks a driver tile. A locked driver gets the locked preview and the advert button, an unlocked
// one the normal preview and a buy button, and an owned one is also equipped and put on the main
// driver.
void GarageScreen::SwitchDriver(GameObject* tileObject) {
    shopItem* tile = select(tileObject, GarageCategory::Drivers);
    if (!tile) return;
    driverID_ = tile->itemNumber();
    show(_unlockByWatchingAdButton, false);
    const ItemState state = rules_->state(GarageCategory::Drivers, driverID_);
    // A locked item keeps its new mark, since the player has not had it yet.
    if (state != ItemState::Locked) markSeen(*tile, at(_categoriesNewIcons, 0));
    auto* preview = _driverMenuAnimator ? _driverMenuAnimator->GetComponent<CustomizationComponent>() : nullptr;
    if (state == ItemState::Locked) {
        if (preview) preview->SwitchDriverToLocked(driverID_);
        show(_unlockByWatchingAdButton, true);
        show(_buyButton, false);
        return;
    }
    if (state == ItemState::Owned) show(_buyButton, false);
    else showBuyButton(_buyButton, *tile);
    if (preview) preview->SwitchDriver(driverID_);
    // Past this point the profile changes, so a driver that is only being previewed must not get
    // here.
    if (state != ItemState::Owned) return;
    if (_mainDriverCustomizationComponent) _mainDriverCustomizationComponent->SwitchDriver(driverID_);
    rules_->Equip(GarageCategory::Drivers, driverID_);
    // The mark is taken off every tile before it goes on the chosen one, so exactly one driver
    // shows as in use.
    for (auto* t : tiles(GarageCategory::Drivers)) {
        t->Use(false);
        t->UpdatePrice();
    }
    tile->Use(true);
}

void GarageScreen::SwitchType(GameObject* tileObject) {
    shopItem* tile = select(tileObject, GarageCategory::ForkliftTypes);
    if (!tile) return;
    const int type = tile->itemNumber();
    // Hidden first because the previous tile may have been locked; only the locked branch brings
    // them back.
    showUnlockButtons(GarageCategory::ForkliftTypes, false);
    const ItemState state = rules_->state(GarageCategory::ForkliftTypes, type);
    if (state == ItemState::Locked) {
        // Also set for a locked type, so the ID always names the tile last picked and not the one
        // before it.
        forkliftID_ = type;
        showUnlockButtons(GarageCategory::ForkliftTypes, true);
        show(_buyButtonForklifts, false);
        // A locked type hides its figures. The bars are not touched here and keep the values of
        // the last type shown.
        for (auto* l : {_weigthLabel, _maxSpeedLabel, _liftCapacityLabel})
            if (l) l->SetText("???");
        return;
    }
    // The tile's object name is the key into the stats table, so it has to be "0" to "7". An owned
    // type fills the main bars, one not yet bought only the comparison bars.
    SetForkliftStats(tile->gameObject().name(), state == ItemState::Owned);
    if (state == ItemState::Owned) show(_buyButtonForklifts, false);
    else showBuyButton(_buyButtonForklifts, *tile);
    forkliftID_ = type;
    if (state == ItemState::Owned) {
        rules_->Equip(GarageCategory::ForkliftTypes, type);
        // Only an owned type changes the forklifts here. Either entry may be null, hence the check
        // inside the loop.
        for (auto* c : {first(_customizationComponents), first(_mainForkliftCustomizationComponents)})
            if (c) c->SwitchExhaust(tile->gameObject().name());
        for (auto* t : tiles(GarageCategory::ForkliftTypes)) {
            t->Use(false);
            t->UpdatePrice();
        }
        tile->Use(true);
    }
    markSeen(*tile, at(_categoriesNewIcons, 1));
}

// Picks a paint tile. A paint that is not owned appears on the preview forklift only; the main
// forklift and the profile change only for an owned one.
void GarageScreen::SwitchColor(GameObject* tileObject) {
    shopItem* tile = select(tileObject, GarageCategory::Paints);
    if (!tile) return;
    paintID_ = tile->itemNumber();
    Engine& engine = this->engine();
    showUnlockButtons(GarageCategory::Paints, false);
    engine.log().info("switching color b4");
    auto* preview = first(_customizationComponents);
    const ItemState state = rules_->state(GarageCategory::Paints, paintID_);
    if (state == ItemState::Locked) {
        showUnlockButtons(GarageCategory::Paints, true);
        if (preview) preview->SwitchColorToLocked(paintID_);
        show(_buyButtonColors, false);
        engine.log().info("switching color");
        return;
    }
    if (state == ItemState::Owned) {
        show(_buyButtonColors, false);
    } else {
        showBuyButton(_buyButtonColors, *tile);
        if (preview) preview->SwitchColor(paintID_, false);
    }
    if (state == ItemState::Owned) {
        // Here both forklifts are painted, while the branch above stops at the preview.
        for (auto* c : {preview, first(_mainForkliftCustomizationComponents)})
            if (c) c->SwitchColor(paintID_, false);
        rules_->Equip(GarageCategory::Paints, paintID_);
        engine.log().info("Applying paint for forklift number " + std::to_string(profile_->GetCurrentForkliftType()) + ", paint ID " +
                          std::to_string(paintID_));
        for (auto* t : tiles(GarageCategory::Paints)) {
            t->Use(false);
            t->UpdatePrice();
        }
        tile->Use(true);
    }
    markSeen(*tile, at(_categoriesNewIcons, 2));
}

// The item number alone is enough for the call, since the attachment slot follows from it: item 6
// belongs to slot 6 / 4 + 1 = 2.
void GarageScreen::previewOther(int item, bool locked) {
    if (auto* preview = first(_customizationComponents)) preview->SwitchSpecial(item, locked);
}

void GarageScreen::ShowThisOther(GameObject* tileObject) {
    shopItem* tile = select(tileObject, GarageCategory::Others);
    if (!tile) return;
    const int item = tile->itemNumber();
    otherID_ = item;
    showUnlockButtons(GarageCategory::Others, false);
    // All four slots go back to the worn attachments before the new one is tried on. Otherwise,
    // after looking at item 5 (slot 2) and then item 9 (slot 3), the preview would still carry
    // item 5.
    if (auto* preview = first(_customizationComponents)) {
        preview->SwitchSpecialSlot1(profile_->GetCurrentOtherSlot1(), false);
        preview->SwitchSpecialSlot2(profile_->GetCurrentOtherSlot2(), false);
        preview->SwitchSpecialSlot3(profile_->GetCurrentOtherSlot3(), false);
        preview->SwitchSpecialSlot4(profile_->GetCurrentOtherSlot4(), false);
    }
    const ItemState state = rules_->state(GarageCategory::Others, item);
    if (state == ItemState::Locked) {
        showUnlockButtons(GarageCategory::Others, true);
        show(_buyButtonOthers, false);
        previewOther(item, true);
        engine().log().info("Go Name " + tile->gameObject().name());
        return;
    }
    if (state == ItemState::Owned) show(_buyButtonOthers, false);
    else showBuyButton(_buyButtonOthers, *tile);
    previewOther(item, false);
    if (state == ItemState::Owned) {
        rules_->Equip(GarageCategory::Others, item);
        for (auto* t : tiles(GarageCategory::Others)) {
            // Attachments in different slots are worn together, so only tiles of the same slot
            // lose the mark: equipping item 6 clears 4 to 7 and leaves 0 to 3 alone.
            if (otherItemSlot(t->itemNumber()) == otherItemSlot(item)) t->Use(false);
            t->UpdatePrice();
        }
        tile->Use(true);
        if (auto* main = first(_mainForkliftCustomizationComponents)) main->SwitchSpecial(item, false);
    }
    markSeen(*tile, at(_categoriesNewIcons, 1));
}

// ---- Buying -----------------------------------------------------------------------------------

void GarageScreen::BuyThisDriver() {
    // The four Buy handlers share one order: the rules charge, equip and save first, and the view
    // follows only on Bought. Any other result leaves both the profile and the screen as they
    // were.
    if (!Attach()) return;
    if (!si_ || rules_->Buy(GarageCategory::Drivers, driverID_) != BuyResult::Bought) return;
    si_->Buy();
    engine().log().info("Buy driver " + std::to_string(driverID_));
    // The driver is owned by now, so picking the tile again takes the owned branch, which hides
    // the buy button, dresses the main driver and marks the tile.
    SwitchDriver(&si_->gameObject());
    host_->UpdateExperienceCashAndLetters();
    UpdateShopBeforeShowing();
    // Played last, after the refresh has put the new driver on the menu model. The trigger name
    // ends in the random number, as in "BuyDriver0".
    if (_driverMenuAnimator)
        if (auto* animator = _driverMenuAnimator->GetComponent<Animator>())
            animator->SetTrigger("BuyDriver" + std::to_string(engine().random().Range(0, 4)));
}

void GarageScreen::BuyThisForklift() {
    if (!Attach()) return;
    if (!si_ || rules_->Buy(GarageCategory::ForkliftTypes, forkliftID_) != BuyResult::Bought) return;
    si_->Buy();
    engine().log().info("Buy forklift " + std::to_string(forkliftID_));
    host_->UpdateExperienceCashAndLetters();
    for (auto* t : tiles(GarageCategory::ForkliftTypes)) {
        t->Use(false);
        t->UpdatePrice();
    }
    si_->Use(true);
    // The rules change only the profile, so both forklift models have to be told about the new
    // type here.
    for (auto* c : {first(_customizationComponents), first(_mainForkliftCustomizationComponents)})
        if (c) c->SwitchExhaust(std::to_string(forkliftID_));
    UpdateShopBeforeShowing();
}

void GarageScreen::BuyThisPaint() {
    if (!Attach()) return;
    if (!si_ || rules_->Buy(GarageCategory::Paints, paintID_) != BuyResult::Bought) return;
    si_->Buy();
    // The logged number is the unlock-table index, so paint 3 is reported as 13.
    engine().log().info("Unlocking save item number " + std::to_string(paintID_ + 10));
    host_->UpdateExperienceCashAndLetters();
    for (auto* t : tiles(GarageCategory::Paints)) {
        t->Use(false);
        t->UpdatePrice();
    }
    si_->Use(true);
    UpdateShopBeforeShowing();
}

void GarageScreen::BuyThisOther() {
    if (!Attach()) return;
    Engine& engine = this->engine();
    if (!si_ || rules_->Buy(GarageCategory::Others, otherID_) != BuyResult::Bought) return;
    engine.log().info("Buying ID " + std::to_string(otherID_));
    si_->Buy();
    engine.log().info("Unlocking save item number " + std::to_string(otherID_ + 100));
    // No use marks are changed here; the refresh below sets them from what is equipped, one per
    // slot.
    for (auto* t : tiles(GarageCategory::Others)) t->UpdatePrice();
    previewOther(otherID_, false);
    if (auto* main = first(_mainForkliftCustomizationComponents)) main->SwitchSpecial(otherID_, false);
    host_->UpdateExperienceCashAndLetters();
    UpdateShopBeforeShowing();
    // The refresh leaves this button alone while the Others grid is open, so it is hidden here
    // once the item is owned.
    show(_buyButtonOthers, false);
}

// ---- Unlocking --------------------------------------------------------------------------------

void GarageScreen::watchAdToUnlock(GarageCategory category, int number) {
    // Nothing is recorded when no advert is ready. Category and number are fixed when the advert
    // starts, so picking another tile meanwhile does not change what the reward unlocks.
    if (!Attach()) return;
    auto& ads = AdvertService::of(engine());
    if (!ads.IsRewardedReady()) return;
    ads.ShowRewardedInterstitialAd();
    pending_.request({PendingAdvertReward::Kind::UnlockItem, category, number});
}

void GarageScreen::WatchAdtoGetCash() {
    if (!Attach()) return;
    auto& ads = AdvertService::of(engine());
    if (!ads.IsRewardedReady()) return;
    ads.ShowRewardedInterstitialAd();
    // Category and number only fill the structure; CheckAdvertReward does not read them for a cash
    // or letters reward.
    pending_.request({PendingAdvertReward::Kind::Cash, GarageCategory::Drivers, 0});
}

void GarageScreen::WatchAdtoGetLetters() {
    if (!Attach()) return;
    auto& ads = AdvertService::of(engine());
    if (!ads.IsRewardedReady()) return;
    ads.ShowRewardedInterstitialAd();
    pending_.request({PendingAdvertReward::Kind::Letters, GarageCategory::Drivers, 0});
}

void GarageScreen::CheckAdvertReward() {
    if (!Attach()) return;
    if (!pending_.pending()) return;  // a reward nobody here asked for belongs to someone else
    auto& ads = AdvertService::of(engine());
    // No reward yet: the request stays in place, so a later call can still pay it.
    if (!ads.rewardGranted()) return;
    // The service's flag is cleared before anything is granted, so the next call does not see the
    // same reward again.
    ads.ResetRewardGranted();
    // pending() was checked above and nothing has cleared the request since, so it is safe to
    // dereference.
    const auto request = pending_.take();
    switch (request->kind) {
        case PendingAdvertReward::Kind::UnlockItem:
            // Unlock returns false if the item is no longer locked, for example because its fee
            // was paid in the meantime; the reward is then used up and the view stays as it is.
            if (rules_->Unlock(request->category, request->number)) afterUnlock(request->category, request->number);
            break;
        case PendingAdvertReward::Kind::Cash:
        case PendingAdvertReward::Kind::Letters:
            host_->DisableAllPopupsAndSidebar();
            if (request->kind == PendingAdvertReward::Kind::Cash) profile_->AddCash(PendingAdvertReward::kCashReward);
            else profile_->AddLetters(PendingAdvertReward::kLettersReward);
            // Saving comes after the amount is added, so the stored balance includes it. The
            // unlock case needs no save here because Unlock does its own.
            profile_->SaveUserData();
            host_->UpdateExperienceCashAndLetters();
            break;
    }
}

void GarageScreen::payFee(GarageCategory category, int number) {
    if (!Attach()) return;
    // One reveal per category at a time: until the delayed step has run, a further press charges
    // nothing, even with another item of that category selected.
    if (unlockingNow(category)) return;
    // A fee button acts on its own tab's selection only (another tab's item is not what the
    // player is looking at).
    if (selectedCategory_ != static_cast<int>(category)) return;
    // Charged and unlocked at once, so leaving the menu during the short reveal loses nothing;
    // only the reveal waits.
    if (!rules_->UnlockByFee(category, number)) return;
    // Set only after the fee went through, because a refused unlock starts no delayed step that
    // would clear it again.
    unlockingNow(category) = true;
    host_->UpdateExperienceCashAndLetters();
    unlockLater(category, number);
}

// Schedules the visible half of a fee unlock. Each category has its own name and flag, so a
// forklift and a paint reveal can be waiting together.
void GarageScreen::unlockLater(GarageCategory category, int number) {
    static constexpr const char* kNames[] = {"UnlockDriverAfterTimeout", "UnlockForkliftAfterTimeout",
                                             "UnlockPaintAfterTimeout", "UnlockOtherAfterTimeout"};
    // Category and number are captured by value, so the reveal concerns the item that was paid for
    // even if the selection has moved on.
    Invoke(kNames[static_cast<std::size_t>(category)], 0.5, [this, category, number] {
        unlockingNow(category) = false;
        afterUnlock(category, number);
    });
}

// Shows an item that has just become buyable. The rules must have unlocked it already, since the
// Drivers case reads its state again. Without a matching tile nothing is drawn, but the unlock
// itself stands.
void GarageScreen::afterUnlock(GarageCategory category, int number) {
    shopItem* tile = nullptr;
    for (auto* t : tiles(category))
        if (t->itemNumber() == number) tile = t;
    if (!tile) return;
    tile->Unlock();
    switch (category) {
        case GarageCategory::Drivers:
            show(_unlockByWatchingAdButton, false);
            showBuyButton(_buyButton, *tile);
            // Goes through the normal selection, which finds the driver unlocked and sets preview
            // and buy button. It also plays the click sound, so this case does not call it as the
            // others do.
            SwitchDriver(&tile->gameObject());
            break;
        case GarageCategory::ForkliftTypes:
            host_->PlayClickSound();
            showUnlockButtons(GarageCategory::ForkliftTypes, false);
            for (auto* c : {first(_customizationComponents), first(_mainForkliftCustomizationComponents)})
                if (c) c->SwitchExhaust(std::to_string(number));
            showBuyButton(_buyButtonForklifts, *tile);
            break;
        case GarageCategory::Paints:
            host_->PlayClickSound();
            if (auto* preview = first(_customizationComponents)) preview->SwitchColor(number, false);
            showUnlockButtons(GarageCategory::Paints, false);
            showBuyButton(_buyButtonColors, *tile);
            tile->SelectMe();
            break;
        case GarageCategory::Others:
            host_->PlayClickSound();
            showUnlockButtons(GarageCategory::Others, false);
            previewOther(number, false);
            showBuyButton(_buyButtonOthers, *tile);
            break;
    }
}

// ---- Stats ------------------------------------------------------------------------------------

void GarageScreen::SetForkliftStats(const std::string& type, bool bought) {
    // An owned type has nothing to be compared with, so the comparison bars are emptied before the
    // owned ones are filled.
    if (bought)
        for (auto* bar : {_weigthPBChange, _maxSpeedPBChange, _liftCapacityPBChange})
            if (bar) bar->setValue(0);
    const ForkliftStats* stats = catalogue_ ? catalogue_->stats(type) : nullptr;
    // A name outside the table keeps the labels and owned bars as they were.
    if (!stats) return;
    if (_weigthLabel) _weigthLabel->SetText(stats->weight);
    if (_maxSpeedLabel) _maxSpeedLabel->SetText(stats->maxSpeed);
    if (_liftCapacityLabel) _liftCapacityLabel->SetText(stats->liftCapacity);
    // The same three figures go to one of two bar sets: the owned set for a bought type, the
    // comparison set for one on offer, leaving the owned values in place beside it.
    ProgressBar* weight = bought ? _weigthPB : _weigthPBChange;
    ProgressBar* speed = bought ? _maxSpeedPB : _maxSpeedPBChange;
    ProgressBar* lift = bought ? _liftCapacityPB : _liftCapacityPBChange;
    if (weight) weight->setValue(stats->weightBar);
    if (speed) speed->setValue(stats->speedBar);
    if (lift) lift->setValue(stats->liftBar);
    const std::pair<ProgressBar*, ProgressBar*> pairs[] = {
        {_weigthPBChange, _weigthPB}, {_maxSpeedPBChange, _maxSpeedPB}, {_liftCapacityPBChange, _liftCapacityPB}};
    // The comparison bar's depth depends on which bar is longer: against an owned 0.6, a preview
    // of 0.4 gets depth 2 and one of 0.8 gets 0. Equal values count as not longer and get 2. Both
    // values must be set before this.
    for (auto [change, ownedBar] : pairs)
        if (change && ownedBar) change->depth = change->value() <= ownedBar->value() ? 2 : 0;
}

// ---- Tables -----------------------------------------------------------------------------------

TROVANIX_REGISTER_COMPONENT(GarageScreen) {
    // Ties each field name to its member. The text is separate from the C++ name, so renaming a
    // member does not change it; spellings such as "_weigthPB" are part of the name.
    auto& f = fields;
    f.add("_host", &GarageScreen::_host);
    f.add("_categoryButtons", &GarageScreen::_categoryButtons);
    f.add("_categoryGrids", &GarageScreen::_categoryGrids);
    f.add("_categoriesNewIcons", &GarageScreen::_categoriesNewIcons);
    f.add("_driverMenuAnimator", &GarageScreen::_driverMenuAnimator);
    f.add("_forkliftCustomization", &GarageScreen::_forkliftCustomization);
    f.add("_othersCustomization", &GarageScreen::_othersCustomization);
    f.add("_otherModels", &GarageScreen::_otherModels);
    f.add("_customizationComponents", &GarageScreen::_customizationComponents);
    f.add("_mainForkliftCustomizationComponents", &GarageScreen::_mainForkliftCustomizationComponents);
    f.add("_mainDriverCustomizationComponent", &GarageScreen::_mainDriverCustomizationComponent);
    f.add("_forkliftTypes", &GarageScreen::_forkliftTypes);
    f.add("_forkliftTypesCustomization", &GarageScreen::_forkliftTypesCustomization);
    f.add("_buyButton", &GarageScreen::_buyButton);
    f.add("_buyButtonColors", &GarageScreen::_buyButtonColors);
    f.add("_buyButtonForklifts", &GarageScreen::_buyButtonForklifts);
    f.add("_buyButtonOthers", &GarageScreen::_buyButtonOthers);
    f.add("_unlockByWatchingAdButton", &GarageScreen::_unlockByWatchingAdButton);
    f.add("_unlockByWatchingAdButtonForklifts", &GarageScreen::_unlockByWatchingAdButtonForklifts);
    f.add("_unlockByWatchingAdButtonPaints", &GarageScreen::_unlockByWatchingAdButtonPaints);
    f.add("_unlockByWatchingAdButtonOthers", &GarageScreen::_unlockByWatchingAdButtonOthers);
    f.add("_unlockByCashButtonForklifts", &GarageScreen::_unlockByCashButtonForklifts);
    f.add("_unlockByCashButtonPaints", &GarageScreen::_unlockByCashButtonPaints);
    f.add("_unlockByCashButtonOthers", &GarageScreen::_unlockByCashButtonOthers);
    f.add("_getCashByWatchingAdButton", &GarageScreen::_getCashByWatchingAdButton);
    f.add("_getLettersByWatchingAdButton", &GarageScreen::_getLettersByWatchingAdButton);
    f.add("_totalDriversUnlocked", &GarageScreen::_totalDriversUnlocked);
    f.add("_totalForkliftsUnlocked", &GarageScreen::_totalForkliftsUnlocked);
    f.add("_totalPaintsUnlocked", &GarageScreen::_totalPaintsUnlocked);
    f.add("_totalOthersUnlocked", &GarageScreen::_totalOthersUnlocked);
    f.add("_UnlockLabels", &GarageScreen::_UnlockLabels);
    f.add("_weigthLabel", &GarageScreen::_weigthLabel);
    f.add("_maxSpeedLabel", &GarageScreen::_maxSpeedLabel);
    f.add("_liftCapacityLabel", &GarageScreen::_liftCapacityLabel);
    f.add("_weigthPB", &GarageScreen::_weigthPB);
    f.add("_maxSpeedPB", &GarageScreen::_maxSpeedPB);
    f.add("_liftCapacityPB", &GarageScreen::_liftCapacityPB);
    f.add("_weigthPBChange", &GarageScreen::_weigthPBChange);
    f.add("_maxSpeedPBChange", &GarageScreen::_maxSpeedPBChange);
    f.add("_liftCapacityPBChange", &GarageScreen::_liftCapacityPBChange);
}

TROVANIX_REGISTER_HANDLERS(GarageScreen) {
    // Ties handler names to methods. Those that pick a tab or tile take the pressed object, the
    // rest take nothing. LoadCustomization and CheckAdvertReward are not in the table and have to
    // be called from code.
    auto& h = handlers;
    h.add("ShopScreen", &GarageScreen::ShopScreen);
    h.add("SelectCategory", &GarageScreen::SelectCategory);
    h.add("UpdateShopBeforeShowing", &GarageScreen::UpdateShopBeforeShowing);
    h.add("SwitchDriver", &GarageScreen::SwitchDriver);
    h.add("SwitchType", &GarageScreen::SwitchType);
    h.add("SwitchColor", &GarageScreen::SwitchColor);
    h.add("ShowThisOther", &GarageScreen::ShowThisOther);
    h.add("BuyThisDriver", &GarageScreen::BuyThisDriver);
    h.add("BuyThisForklift", &GarageScreen::BuyThisForklift);
    h.add("BuyThisPaint", &GarageScreen::BuyThisPaint);
    h.add("BuyThisOther", &GarageScreen::BuyThisOther);
    h.add("WatchAdToUnlockDriver", &GarageScreen::WatchAdToUnlockDriver);
    h.add("WatchAdToUnlockForklift", &GarageScreen::WatchAdToUnlockForklift);
    h.add("WatchAdToUnlockPaint", &GarageScreen::WatchAdToUnlockPaint);
    h.add("WatchAdToUnlockOther", &GarageScreen::WatchAdToUnlockOther);
    h.add("PayCashToUnlockDriver", &GarageScreen::PayCashToUnlockDriver);
    h.add("PayCashToUnlockForklift", &GarageScreen::PayCashToUnlockForklift);
    h.add("PayCashToUnlockPaint", &GarageScreen::PayCashToUnlockPaint);
    h.add("PayCashToUnlockOther", &GarageScreen::PayCashToUnlockOther);
    h.add("WatchAdtoGetCash", &GarageScreen::WatchAdtoGetCash);
    h.add("WatchAdtoGetLetters", &GarageScreen::WatchAdtoGetLetters);
}

}  // namespace trovanix
