#pragma once
// The garage screen of the main menu: category tabs, the item grids, the previews, and buying,
// unlocking and equipping through the garage rules. It sits on the root of the garage screen
// (data/templates/GarageScreen.json), so the screen is one self-contained template whose buttons
// call it by name; what it asks of the menu around it is GarageHost, which the menu controller
// on "UI Root" implements.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "garage/GarageCatalogue.h"
#include "garage/GarageRules.h"

namespace trovanix {

class CustomizationComponent;
class Label;
class PlayerDataManager;
class ProgressBar;
class shopItem;

// What the garage asks of the menu around it.
class GarageHost {
public:
    virtual void PlayClickSound() = 0;
    virtual void DeactivateAllScreens() = 0;
    // The garage screen and the currency bar shown, the home decoration and background hidden.
    virtual void ShowGarageScreen() = 0;
    virtual void UpdateExperienceCashAndLetters() = 0;
    virtual void HideNewItemsSign() = 0;
    virtual void DisableAllPopupsAndSidebar() = 0;
    // A menu button's selected or deselected look.
    virtual void SelectMenuButton(GameObject* button, bool selected) = 0;
    // A buy button: its affordable (selected) or unaffordable look and the price it shows.
    virtual void SetBuyButton(GameObject* button, bool affordable, const std::string& price) = 0;

protected:
    ~GarageHost() = default;
};

class GarageScreen : public Component {
    TROVANIX_COMPONENT(GarageScreen)
public:
    // ---- Scene fields ------------------------------------------------------------------------
    std::vector<GameObject*> _categoryButtons;  // named "0".."3"
    std::vector<GameObject*> _categoryGrids;
    std::vector<GameObject*> _categoriesNewIcons;  // drivers, forklift types, paints
    GameObject* _driverMenuAnimator = nullptr;     // the driver preview (animator and customization)
    GameObject* _forkliftCustomization = nullptr;
    GameObject* _othersCustomization = nullptr;
    std::vector<GameObject*> _otherModels;
    std::vector<CustomizationComponent*> _customizationComponents;      // first: the preview forklift
    std::vector<CustomizationComponent*> _mainForkliftCustomizationComponents;  // first: the menu's forklift
    CustomizationComponent* _mainDriverCustomizationComponent = nullptr;
    // The object whose component implements GarageHost; none: the scene object "UI Root".
    GameObject* _host = nullptr;
    std::vector<GameObject*> _forkliftTypes;
    std::vector<GameObject*> _forkliftTypesCustomization;
    GameObject* _buyButton = nullptr;
    GameObject* _buyButtonColors = nullptr;
    GameObject* _buyButtonForklifts = nullptr;
    GameObject* _buyButtonOthers = nullptr;
    GameObject* _unlockByWatchingAdButton = nullptr;
    GameObject* _unlockByWatchingAdButtonForklifts = nullptr;
    GameObject* _unlockByWatchingAdButtonPaints = nullptr;
    GameObject* _unlockByWatchingAdButtonOthers = nullptr;
    // The unlock-by-fee buttons of forklift types, paints and other items: each is shown beside its
    // category's advert button, only while a locked item of that category is selected.
    GameObject* _unlockByCashButtonForklifts = nullptr;
    GameObject* _unlockByCashButtonPaints = nullptr;
    GameObject* _unlockByCashButtonOthers = nullptr;
    GameObject* _getCashByWatchingAdButton = nullptr;
    GameObject* _getLettersByWatchingAdButton = nullptr;
    Label* _totalDriversUnlocked = nullptr;
    Label* _totalForkliftsUnlocked = nullptr;
    Label* _totalPaintsUnlocked = nullptr;
    Label* _totalOthersUnlocked = nullptr;
    std::vector<Label*> _UnlockLabels;
    Label* _weigthLabel = nullptr;
    Label* _maxSpeedLabel = nullptr;
    Label* _liftCapacityLabel = nullptr;
    ProgressBar* _weigthPB = nullptr;
    ProgressBar* _maxSpeedPB = nullptr;
    ProgressBar* _liftCapacityPB = nullptr;
    ProgressBar* _weigthPBChange = nullptr;
    ProgressBar* _maxSpeedPBChange = nullptr;
    ProgressBar* _liftCapacityPBChange = nullptr;

    // ---- Wiring -----------------------------------------------------------------------------
    // On first use (the screen may be hidden until then): finds the host and the profile, reads
    // the item table (an error is logged and the garage stays empty) and prices the tiles. False
    // when there is no host; the operations then do nothing.
    bool Attach();
    GarageRules& rules() {
        Attach();
        return *rules_;
    }

    // ---- Operations -------------------------------------------------------------------------
    void LoadCustomization();
    void ShopScreen();
    void SelectCategory(GameObject* button);
    void UpdateShopBeforeShowing();
    void SwitchDriver(GameObject* tile);
    void SwitchType(GameObject* tile);
    void SwitchColor(GameObject* tile);
    void ShowThisOther(GameObject* tile);
    void BuyThisDriver();
    void BuyThisForklift();
    void BuyThisPaint();
    void BuyThisOther();
    void WatchAdToUnlockDriver() { watchAdToUnlock(GarageCategory::Drivers, driverID_); }
    void WatchAdToUnlockForklift() { watchAdToUnlock(GarageCategory::ForkliftTypes, forkliftID_); }
    void WatchAdToUnlockPaint() { watchAdToUnlock(GarageCategory::Paints, paintID_); }
    void WatchAdToUnlockOther() { watchAdToUnlock(GarageCategory::Others, otherID_); }
    void PayCashToUnlockDriver() {}  // drivers have no fee button
    void PayCashToUnlockForklift() { payFee(GarageCategory::ForkliftTypes, forkliftID_); }
    void PayCashToUnlockPaint() { payFee(GarageCategory::Paints, paintID_); }
    void PayCashToUnlockOther() { payFee(GarageCategory::Others, otherID_); }
    void WatchAdtoGetCash();
    void WatchAdtoGetLetters();
    void SetForkliftStats(const std::string& type, bool bought);
    // The menu's per-frame check: a granted advert reward pays the one request waiting for it.
    void CheckAdvertReward();

    // ---- State for the screen and for tests ---------------------------------------------------
    int selectedCategory() const { return selectedCategory_; }
    shopItem* selectedTile() const { return si_; }
    const PendingAdvertReward& pendingAdvertReward() const { return pending_; }
    std::vector<shopItem*> tiles(GarageCategory category) const;

private:
    shopItem* select(GameObject* tile, GarageCategory category);
    void refreshTiles(GarageCategory category);
    void showBuyButton(GameObject* button, const shopItem& tile);
    // A category's ways to unlock its selected item (the advert and, but for drivers, the fee).
    void showUnlockButtons(GarageCategory category, bool shown);
    void dressForklifts(bool includePreview);
    void markSeen(shopItem& tile, GameObject* categoryIcon);
    void watchAdToUnlock(GarageCategory category, int number);
    void payFee(GarageCategory category, int number);
    void unlockLater(GarageCategory category, int number);
    void afterUnlock(GarageCategory category, int number);
    void previewOther(int item, bool locked);
    bool& unlockingNow(GarageCategory category) { return unlockingNow_[static_cast<std::size_t>(category)]; }

    GarageHost* host_ = nullptr;
    PlayerDataManager* profile_ = nullptr;
    std::optional<GarageCatalogue> catalogue_;
    std::unique_ptr<GarageRules> rules_;
    PendingAdvertReward pending_;
    shopItem* si_ = nullptr;
    int driverID_ = 0, forkliftID_ = 0, paintID_ = 0, otherID_ = 0;
    int selectedCategory_ = 0;
    bool unlockingNow_[kGarageCategoryCount] = {};
};

}  // namespace trovanix
