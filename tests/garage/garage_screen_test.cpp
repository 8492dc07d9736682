// The garage screen of data/templates/GarageScreen.json under a stand-in for the menu controller:
// tiles, buy buttons and category tabs are clicked as a player clicks them.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "garage/GarageScreen.h"
#include "garage/shopItem.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "services/AdvertService.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TestEngine;

namespace {

// Stands in for the menu on the scene's UI Root. It is a component, so the scene can hold it and
// the engine updates it, and a GarageHost, so the garage can call it. Most calls are only recorded
// for the tests to inspect.
class GarageMenuStub : public Component, public GarageHost {
    TROVANIX_COMPONENT(GarageMenuStub)
public:
    std::vector<std::string> calls;
    // The last state set for each button. Reading a button that was never set gives false.
    std::map<GameObject*, bool> selected;
    struct BuyButton {
        bool affordable = false;
        std::string price;
    };
    // The last look given to each buy button. The stub draws nothing, so tests check affordability
    // and price text here.
    std::map<GameObject*, BuyButton> buyButtons;

    GarageScreen* garage = nullptr;
    void Update() override {
        // Rewards are polled, not pushed: a granted advert takes effect on the next engine step,
        // through this call. The pointer is null until SetUp has found the garage screen.
        if (garage) garage->CheckAdvertReward();
    }

    void PlayClickSound() override { calls.push_back("click"); }
    void DeactivateAllScreens() override { calls.push_back("DeactivateAllScreens"); }
    void ShowGarageScreen() override {
        calls.push_back("ShowGarageScreen");
        // The one host call with a real effect, since the tests need the screen's objects to be
        // active.
        engine().activeScene()->find("GarageScreen")->SetActive(true);
    }
    void UpdateExperienceCashAndLetters() override { calls.push_back("UpdateExperienceCashAndLetters"); }
    void HideNewItemsSign() override { calls.push_back("HideNewItemsSign"); }
    void DisableAllPopupsAndSidebar() override { calls.push_back("DisableAllPopupsAndSidebar"); }
    void SelectMenuButton(GameObject* button, bool on) override { selected[button] = on; }
    void SetBuyButton(GameObject* button, bool affordable, const std::string& price) override {
        buyButtons[button] = {affordable, price};
    }
};
TROVANIX_REGISTER_COMPONENT(GarageMenuStub) {}

// Adverts under the test's control. Showing one only counts it; the reward comes when a test sets
// granted, which leaves room for other clicks in between. ResetRewardGranted clears the flag, so
// its value afterwards tells whether the garage took the reward.
class ScriptedAdverts final : public AdvertService {
public:
    bool ready = true;
    bool granted = false;
    int shown = 0;
    bool consentInitialized() const override { return true; }
    void TryLoadAdIfPreviousFailed() override {}
    void InterstitialBeforeSummary(int) override {}
    bool IsRewardedReady() const override { return ready; }
    void ShowRewardedInterstitialAd() override { ++shown; }
    bool rewardGranted() const override { return granted; }
    void ResetRewardGranted() override { granted = false; }
};

struct GarageScreenTest : ::testing::Test {
    TestEngine e;
    std::shared_ptr<ScriptedAdverts> adverts = std::make_shared<ScriptedAdverts>();
    PlayerDataManager* pdm = nullptr;
    GarageMenuStub* menu = nullptr;
    GarageScreen* garage = nullptr;

    void SetUp() override {
        // Registered before the scene loads, so the service is already there for any component
        // that asks for it while waking. The fixture keeps its own pointer to change the script
        // later.
        e->services().set<AdvertService>(adverts);
        pdm = PlayerDataManager::Instance(*e);
        e->registerSceneBuilder("garage_menu", [this](Scene& scene) {
            SceneFileLoader(*e).load(scene, std::filesystem::path(TROVANIX_SOURCE_DIR) / "tests/garage/scenes/garage_menu.json");
        });
        e->LoadScene("garage_menu");
        menu = e->activeScene()->find("UI Root")->GetComponent<GarageMenuStub>();
        ASSERT_NE(menu, nullptr);
        garage = e->activeScene()->find("GarageScreen")->GetComponent<GarageScreen>();
        ASSERT_NE(garage, nullptr);
        // From here on the stub's Update checks for rewards.
        menu->garage = garage;
        // The starting items have to be in the profile before the shop opens, because the owned
        // counts and tile states expected by the tests include them.
        garage->rules().GrantStartingItems();
        garage->ShopScreen();
        e->Step(0.02f);
    }

    // Throws with the path in the message, so a renamed object in the scene file gives a readable
    // failure instead of a null dereference.
    GameObject& object(const std::string& path) {
        GameObject* o = e->activeScene()->find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // Presses the button directly, without asking whether it is visible. Tests rely on this to
    // press buttons that have just been hidden.
    void click(const std::string& path) { object(path).GetComponent<Button>()->Click(); }
    // Tiles are named by their item number within the category, so paint 3 is at
    // Paints/Scroll/Content/3. This is not the index used for unlock data.
    void clickTile(const char* grid, int number) {
        click(std::string("GarageScreen/") + grid + "/Scroll/Content/" + std::to_string(number));
    }
    shopItem& tile(const char* grid, int number) {
        return *object(std::string("GarageScreen/") + grid + "/Scroll/Content/" + std::to_string(number)).GetComponent<shopItem>();
    }
    std::string text(const std::string& path) { return object(path).GetComponent<Label>()->text; }
    float bar(const std::string& name) { return object("GarageScreen/Stats/" + name).GetComponent<ProgressBar>()->value(); }
};

}  // namespace

TEST_F(GarageScreenTest, OpeningShowsTheDriversWithTheirOwnedCount) {
    EXPECT_TRUE(object("GarageScreen").activeSelf());
    EXPECT_TRUE(object("GarageScreen/Drivers").activeSelf());
    EXPECT_FALSE(object("GarageScreen/Paints").activeSelf());
    EXPECT_TRUE(menu->selected[&object("GarageScreen/Categories/0")]);
    EXPECT_EQ(text("GarageScreen/Drivers/OwnedDrivers"), "Owned 10/50");
    // The paints' count is filled in although their tab is still closed.
    EXPECT_EQ(text("GarageScreen/Paints/OwnedPaints"), "Owned 6/30");
    EXPECT_TRUE(tile("Drivers", 0)._used);
    // Owned drivers are not simply the first ten: number 41 is among them, while number 3 is
    // locked.
    EXPECT_TRUE(tile("Drivers", 41)._purchased);
    EXPECT_TRUE(object("GarageScreen/Drivers/Scroll/Content/3/Locked").activeSelf());
    EXPECT_FLOAT_EQ(tile("Paints", 3)._price, 3000.0f);  // priced from the item table

    // Changing the tab swaps the preview as well: paints are shown on the forklift, drivers on a
    // figure.
    click("GarageScreen/Categories/2");
    EXPECT_TRUE(object("GarageScreen/Paints").activeSelf());
    EXPECT_FALSE(object("GarageScreen/Drivers").activeSelf());
    EXPECT_TRUE(object("GarageScreen/ForkliftPreview").activeSelf());
    EXPECT_FALSE(object("GarageScreen/DriverPreview").activeSelf());
    EXPECT_EQ(garage->selectedCategory(), 2);
}

TEST_F(GarageScreenTest, BuyingAPaintSpendsItsPriceEquipsItAndRepricesTheOthers) {
    pdm->profile.playerCash = 8000;
    // Unlock data is one list for all categories. Forklift types use their own number, paints are
    // offset by 10 and drivers by 50, so paint 3 is 13 and driver 49 is 99. The values seen in
    // these tests are 0 for locked, 1 for unlocked and 2 for owned.
    pdm->ChangeUnlockData(13, 1);  // paint 3, 3000
    pdm->ChangeUnlockData(25, 1);  // paint 15, 6000
    click("GarageScreen/Categories/2");
    clickTile("Paints", 3);
    GameObject* buy = &object("GarageScreen/Buttons/BuyPaint");
    EXPECT_TRUE(buy->activeSelf());
    EXPECT_TRUE(menu->buyButtons[buy].affordable);
    EXPECT_EQ(menu->buyButtons[buy].price, "$3,000");
    click("GarageScreen/Buttons/BuyPaint");
    // 8000 less 3000. The rest of the test depends on this remainder being below paint 15's price
    // of 6000.
    EXPECT_EQ(pdm->GetCurrentCash(), 5000);
    EXPECT_EQ(pdm->GetCurrentPaint(), 3);
    EXPECT_EQ(pdm->GetItemUnlockData(13), 2);
    EXPECT_TRUE(tile("Paints", 3)._used);
    // Equipping is exclusive within the category: the paint used before loses its mark.
    EXPECT_FALSE(tile("Paints", 0)._used);
    EXPECT_EQ(object("GarageScreen/ForkliftPreview/Body").GetComponent<Renderer>()->material, "paint_3");
    EXPECT_EQ(object("MenuForklift/Body").GetComponent<Renderer>()->material, "paint_3");  // the menu's own forklift

    // The purchase repriced the other tiles: 6000 is now out of reach.
    EXPECT_TRUE(object("GarageScreen/Paints/Scroll/Content/15/Unlocked/CantBuy").activeSelf());
    // A price shows on a tile that can be bought, never on an owned or a locked one.
    auto priceShown = [&](int n) {
        // activeInHierarchy, because the label sits under Unlocked: it disappears with its parent
        // while its own flag may stay on.
        return object("GarageScreen/Paints/Scroll/Content/" + std::to_string(n) + "/Unlocked/Price").activeInHierarchy();
    };
    EXPECT_TRUE(priceShown(15));
    EXPECT_EQ(text("GarageScreen/Paints/Scroll/Content/15/Unlocked/Price"), "$6,000");
    EXPECT_FALSE(priceShown(3));  // bought just now
    EXPECT_FALSE(priceShown(0));  // owned from the start
    EXPECT_FALSE(priceShown(4));  // locked
    clickTile("Paints", 15);
    EXPECT_FALSE(menu->buyButtons[buy].affordable);
    click("GarageScreen/Buttons/BuyPaint");  // the unaffordable look buys nothing
    EXPECT_EQ(pdm->GetCurrentCash(), 5000);
    // Still unlocked and not owned: a refused purchase changes neither the cash nor the item.
    EXPECT_EQ(pdm->GetItemUnlockData(25), 1);
}

TEST_F(GarageScreenTest, ANotForSaleTileIsNeverBoughtWhateverTheBalance) {
    pdm->profile.playerCash = 2000000000;
    // Unlocked first, so that the missing price, not a lock, is what stops the purchase. The
    // balance is close to the limit of a 32-bit int but still fits.
    pdm->ChangeUnlockData(99, 1);  // driver 49
    clickTile("Drivers", 49);
    GameObject* buy = &object("GarageScreen/Buttons/BuyDriver");
    EXPECT_FALSE(menu->buyButtons[buy].affordable);
    EXPECT_TRUE(object("GarageScreen/Drivers/Scroll/Content/49/SelectionLocked").activeSelf());
    click("GarageScreen/Buttons/BuyDriver");
    EXPECT_EQ(pdm->GetCurrentCash(), 2000000000);
    EXPECT_EQ(pdm->GetItemUnlockData(99), 1);
}

TEST_F(GarageScreenTest, ForkliftStatsShowUnknownWhenLockedAndBesideTheOwnedTypeWhenBuyable) {
    click("GarageScreen/Categories/1");
    // Before any tile is clicked, the figures are those of the forklift type in use.
    EXPECT_EQ(text("GarageScreen/Stats/MaxSpeedLabel"), "17 km/h");
    EXPECT_FLOAT_EQ(bar("MaxSpeedBar"), 0.3f);
    clickTile("ForkliftTypes", 3);
    // A locked type hides its figures but offers the advert button.
    EXPECT_EQ(text("GarageScreen/Stats/WeightLabel"), "???");
    EXPECT_EQ(text("GarageScreen/Stats/MaxSpeedLabel"), "???");
    EXPECT_TRUE(object("GarageScreen/Buttons/AdForklift").activeSelf());
    // Only the profile changes here. The second click on the same tile has to read the new state
    // and show real figures.
    pdm->ChangeUnlockData(3, 1);
    clickTile("ForkliftTypes", 3);
    EXPECT_EQ(text("GarageScreen/Stats/MaxSpeedLabel"), "27 km/h");
    // The candidate's value goes to a separate bar, so 0.65 can be compared with the 0.3 of the
    // owned type.
    EXPECT_FLOAT_EQ(bar("MaxSpeedBarChange"), 0.65f);
    EXPECT_FLOAT_EQ(bar("MaxSpeedBar"), 0.3f);  // the owned type's bar stays
    EXPECT_EQ(object("GarageScreen/Stats/MaxSpeedBarChange").GetComponent<ProgressBar>()->depth, 0);
    EXPECT_EQ(object("GarageScreen/Stats/WeightBarChange").GetComponent<ProgressBar>()->depth, 0);
}

TEST_F(GarageScreenTest, TheFeeIsChargedOnceForTwoQuickPressesAndTheBuyButtonFollows) {
    // Enough for two fees of 5000, so the balance alone would not stop a second charge: charging
    // twice would leave 2000 instead of 7000.
    pdm->profile.playerCash = 12000;
    click("GarageScreen/Categories/2");
    clickTile("Paints", 4);
    ASSERT_TRUE(object("GarageScreen/Paints/FeePaint").activeInHierarchy());
    EXPECT_EQ(text("GarageScreen/Paints/FeePaint/Label"), "Unlock $5,000");
    click("GarageScreen/Paints/FeePaint");
    click("GarageScreen/Paints/FeePaint");
    EXPECT_EQ(pdm->GetCurrentCash(), 7000);
    EXPECT_EQ(pdm->GetItemUnlockData(14), 1);  // unlocked at once: leaving now loses nothing
    // The profile is updated at once but the screen follows later, so the buy button is still
    // hidden here.
    EXPECT_FALSE(object("GarageScreen/Buttons/BuyPaint").activeSelf());
    // Long enough for the delayed refresh to run.
    e->Advance(0.6);
    EXPECT_TRUE(object("GarageScreen/Buttons/BuyPaint").activeSelf());
    // No longer locked: the fee button goes with the lock, and a late press charges nothing.
    EXPECT_FALSE(object("GarageScreen/Paints/FeePaint").activeSelf());
    click("GarageScreen/Paints/FeePaint");
    EXPECT_EQ(pdm->GetCurrentCash(), 7000);
}

TEST_F(GarageScreenTest, EachTabShowsItsOwnFeeButtonAndAFeeActsOnItsOwnTabOnly) {
    // Covers the forklift's fee of 10000 several times, so an unchanged balance means the fee was
    // refused, not that cash ran short.
    pdm->profile.playerCash = 30000;
    // Lists the fee buttons a player can see. Each sits under its tab's panel, so
    // activeInHierarchy also leaves out buttons on closed tabs.
    auto shownFees = [&] {
        std::vector<std::string> names;
        for (const char* path : {"GarageScreen/ForkliftTypes/FeeForklift", "GarageScreen/Paints/FeePaint",
                                 "GarageScreen/Others/FeeOther"})
            if (object(path).activeInHierarchy()) names.push_back(object(path).name());
        return names;
    };
    // Drivers have no fee: none is shown on their tab, whatever was chosen on the others.
    click("GarageScreen/Categories/1");
    clickTile("ForkliftTypes", 3);  // a locked forklift type
    EXPECT_EQ(shownFees(), std::vector<std::string>{"FeeForklift"});
    click("GarageScreen/Categories/0");
    EXPECT_TRUE(shownFees().empty());
    // The forklift tab's fee, pressed while the drivers' tab is open, charges and unlocks nothing.
    garage->PayCashToUnlockForklift();
    // Time has to pass before the check, or an unlock that was merely delayed would go unnoticed.
    e->Advance(0.6);
    EXPECT_EQ(pdm->GetCurrentCash(), 30000);
    EXPECT_EQ(pdm->GetItemUnlockData(3), 0);
    // On its own tab it unlocks the forklift type chosen there, and nothing of another category.
    click("GarageScreen/Categories/1");
    clickTile("ForkliftTypes", 3);
    click("GarageScreen/ForkliftTypes/FeeForklift");
    e->Advance(0.6);
    // 30000 less the single fee of 10000; the earlier press on the wrong tab took nothing.
    EXPECT_EQ(pdm->GetCurrentCash(), 20000);
    EXPECT_EQ(pdm->GetItemUnlockData(3), 1);
    click("GarageScreen/Categories/2");
    // The forklift chosen on the other tab does not count as a selection here.
    EXPECT_TRUE(shownFees().empty());  // no paint chosen yet
    clickTile("Paints", 4);
    EXPECT_EQ(shownFees(), std::vector<std::string>{"FeePaint"});
}

TEST_F(GarageScreenTest, ARewardedAdvertUnlocksTheItemItWasWatchedForOnce) {
    click("GarageScreen/Categories/2");
    clickTile("Paints", 4);
    click("GarageScreen/Buttons/AdPaint");
    EXPECT_EQ(adverts->shown, 1);
    // The selection moves to paint 8 (unlock index 18) while the reward is pending. It must still
    // go to paint 4 (index 14), so the item has to be remembered when the advert is requested.
    clickTile("Paints", 8);  // the player looks elsewhere while the advert plays
    e->Step(0.02f);
    EXPECT_EQ(pdm->GetItemUnlockData(14), 0);  // no reward yet
    adverts->granted = true;
    e->Step(0.02f);
    EXPECT_EQ(pdm->GetItemUnlockData(14), 1);
    EXPECT_EQ(pdm->GetItemUnlockData(18), 0);
    // Taking the reward clears the flag, so the next step cannot grant it again.
    EXPECT_FALSE(adverts->granted);
    // No request is pending now, so the garage must neither unlock the selected paint 8 nor clear
    // the flag.
    adverts->granted = true;  // the callback comes a second time
    e->Step(0.02f);
    EXPECT_TRUE(adverts->granted);  // nobody here waits for it: left for its owner
    EXPECT_EQ(pdm->GetItemUnlockData(18), 0);

    adverts->ready = false;
    click("GarageScreen/Buttons/AdCash");
    EXPECT_FALSE(garage->pendingAdvertReward().pending());  // no advert ready: nothing asked
}

TEST_F(GarageScreenTest, SelectingANewItemClearsItsMarks) {
    pdm->ChangeUnlockData(60, 1);
    // 60 is driver 10, matching the unlock entry above. It has to be unlocked and marked as new in
    // the profile before the refresh, which is what draws the marks.
    pdm->SetNewItems(false, false, true, false, 60);
    garage->UpdateShopBeforeShowing();
    EXPECT_TRUE(object("GarageScreen/Drivers/Scroll/Content/10/New").activeSelf());
    EXPECT_TRUE(object("GarageScreen/Categories/0/NewIcon").activeSelf());
    // One click clears the tile's mark, the profile's flag and the tab's icon. The tab's icon can
    // go because this was the only new item.
    clickTile("Drivers", 10);
    EXPECT_FALSE(object("GarageScreen/Drivers/Scroll/Content/10/New").activeSelf());
    EXPECT_FALSE(pdm->_newItems);
    EXPECT_FALSE(object("GarageScreen/Categories/0/NewIcon").activeSelf());
    // Telling the menu comes last, after the garage's other host calls for this click.
    EXPECT_EQ(menu->calls.back(), "HideNewItemsSign");
}
