// The garage's tile and the component that dresses models, on small objects built in code.

#include <gtest/gtest.h>

#include "camera/CameraModes.h"
#include "garage/CustomizationComponent.h"
#include "garage/GarageCatalogue.h"
#include "garage/shopItem.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TestEngine;

namespace {

// Members are built in declaration order: the engine first, then the tile's object, then the
// children that child() hangs under it. Moving e or tileObject below them would make child() use
// something not yet constructed.
struct TileTest : ::testing::Test {
    TestEngine e;
    PlayerDataManager& pdm = *PlayerDataManager::Instance(*e);
    // The object's name is also its item number: itemNumber() is expected to return 7.
    GameObject& tileObject = e->CreateObject("7");
    shopItem& tile = tileObject.AddComponent<shopItem>();
    GameObject& marker = child("New");
    GameObject& locked = child("Locked");
    GameObject& unlocked = child("Unlocked");
    GameObject& purchased = child("Purchased");
    GameObject& used = child("Used");
    GameObject& canBuy = child("CanBuy");
    GameObject& cantBuy = child("CantBuy");
    GameObject& selection = child("Selection");
    GameObject& selectionLocked = child("SelectionLocked");
    Label& price = child("Price").AddComponent<Label>();
    Sprite& icon = child("Icon").AddComponent<Sprite>();

    // The name matters only where a test or the tile looks an object up by it; the other parts are
    // handed over by pointer in SetUp.
    GameObject& child(const char* name) { return e->activeScene()->CreateObject(name, &tileObject); }

    // The New child is deliberately absent from this wiring: newItemMarker() has to return it
    // without being given a pointer.
    void SetUp() override {
        tile._lockedState = &locked;
        tile._unlockedState = &unlocked;
        tile._purchasedState = &purchased;
        tile._usedState = &used;
        tile._canBuyBg = &canBuy;
        tile._cantBuyBg = &cantBuy;
        tile._selection = &selection;
        tile._selectionWhenLocked = &selectionLocked;
        tile._priceLabel = &price;
        tile._Ficon = &icon;
        tile._FiconYellow = "FYellow";
        tile._FiconGrey = "FGrey";
        tile._canBuyTextColor = Color(1, 0.8f, 0, 1);
    }

    // Joins the names of the active state objects in a fixed order, so one string checks both what
    // is shown and what is hidden, for example "Purchased+Used". It reads activeSelf, so the
    // parent's state plays no part.
    std::string shown() const {
        std::string s;
        for (auto* o : {&locked, &unlocked, &purchased, &used})
            if (o->activeSelf()) s += (s.empty() ? "" : "+") + o->name();
        return s;
    }
};

}  // namespace

TEST_F(TileTest, StatesShowTheirObjects) {
    tile.Lock();
    EXPECT_EQ(shown(), "Locked");
    // An unlocked tile keeps the Purchased object on as well; buying then only takes Unlocked
    // away.
    tile.Unlock();
    EXPECT_EQ(shown(), "Unlocked+Purchased");
    tile.Buy();
    EXPECT_EQ(shown(), "Purchased");
    tile.Use(true);
    EXPECT_EQ(shown(), "Purchased+Used");
    EXPECT_TRUE(tile._unlocked && tile._purchased && tile._used);
    // Locking from the fully used state has to undo everything: all three flags are cleared, not
    // just the objects hidden.
    tile.Lock();
    EXPECT_EQ(shown(), "Locked");
    EXPECT_FALSE(tile._unlocked || tile._purchased || tile._used);
    EXPECT_EQ(tile.itemNumber(), 7);
    EXPECT_EQ(tile.newItemMarker(), &marker);
}

TEST_F(TileTest, PriceTextAndLookFollowTheBalanceInTheTilesCurrency) {
    tile._price = 1500;
    // One below the price and then exactly the price: 1499 against 1500 is refused, and 1500
    // against 1500 is enough. The look changes only when UpdatePrice runs, so it is called after
    // each change of balance.
    pdm.profile.playerCash = 1499;
    tile.UpdatePrice();
    EXPECT_EQ(price.text, "$1,500");
    EXPECT_FALSE(canBuy.activeSelf());
    EXPECT_TRUE(cantBuy.activeSelf());
    EXPECT_EQ(icon.spriteName, "FGrey");
    EXPECT_EQ(price.color, shopItem::kCantBuyTextColor);
    pdm.profile.playerCash = 1500;
    tile.UpdatePrice();
    EXPECT_TRUE(canBuy.activeSelf());
    EXPECT_EQ(icon.spriteName, "FYellow");
    EXPECT_EQ(price.color, Color(1, 0.8f, 0, 1));

    // The flag changes both the balance that is compared and the text: a letter price is written
    // without the dollar sign.
    tile._BuyForLetters = true;
    tile._price = 150;
    pdm.profile.playerLetters = 149;
    tile.UpdatePrice();
    EXPECT_EQ(price.text, "150");
    EXPECT_FALSE(tile.affordable());  // 1500 cash does not pay a letter price
    // affordable() reads the profile at the time of the call, so no UpdatePrice is needed between
    // the new balance and the check.
    pdm.profile.playerLetters = 150;
    EXPECT_TRUE(tile.affordable());
}

TEST_F(TileTest, NotForSaleIsNeverAffordableAndSelectsAsLocked) {
    tile._price = kNotForSalePrice;
    // The largest 32-bit int, so the refusal cannot come from a lack of cash.
    pdm.profile.playerCash = 2147483647;
    EXPECT_FALSE(tile.affordable());
    tile.Unlock();
    tile.SelectMe();
    EXPECT_FALSE(selection.activeSelf());
    EXPECT_TRUE(selectionLocked.activeSelf());
    // With the same balance, an ordinary price moves the selection to the normal mark. SelectMe
    // has to switch the other mark off too, since the two are never shown together.
    tile._price = 10;
    tile.SelectMe();
    EXPECT_TRUE(selection.activeSelf());
    EXPECT_FALSE(selectionLocked.activeSelf());
    tile.DeselectMe();
    EXPECT_FALSE(selection.activeSelf() || selectionLocked.activeSelf());
}

TEST(Customization, AForkliftWearsTheEquippedPaintAttachmentsAndExhaust) {
    TestEngine e;
    PlayerDataManager& pdm = *PlayerDataManager::Instance(*e);
    // The first argument is the category and the second the choice in it. All choices are stored
    // before WearCurrent, which reads them from the profile.
    pdm.ChangeCurrentCustomization(0, 4);   // type 4: exhaust 1
    pdm.ChangeCurrentCustomization(1, 2);   // paint 2
    pdm.ChangeCurrentCustomization(3, 2);   // slot 1: item 2
    pdm.ChangeCurrentCustomization(4, 6);   // slot 2: item 6
    pdm.ChangeCurrentCustomization(5, 8);   // slot 3: item 8 (its group's first)
    pdm.ChangeCurrentCustomization(6, 0);   // slot 4: none chosen
    GameObject& forklift = e->CreateObject("Forklift");
    Scene& scene = *e->activeScene();
    // No field set below names Body or Mast, yet both have to take the paint: the component sits
    // on a sibling object and must find their renderers itself.
    auto& body = scene.CreateObject("Body", &forklift);
    body.AddComponent<Renderer>().material = "factory";
    auto& mast = scene.CreateObject("Mast", &forklift);
    mast.AddComponent<Renderer>().material = "factory";
    auto make = [&](const std::string& name) {
        auto& o = scene.CreateObject(name, &forklift);
        o.AddComponent<Renderer>();
        return &o;
    };
    auto& holder = scene.CreateObject("Customization", &forklift);
    auto& c = holder.AddComponent<CustomizationComponent>();  // wakes before its fields are set: set them, then wear
    // Paints are picked by index, so the stored 2 gives "paint2".
    c._normalForkliftMaterials = {"paint0", "paint1", "paint2"};
    c._lockedMaterial = "locked";
    c._specialsSlot1_1 = {make("S1a")};
    c._specialsSlot1_2 = {make("S1b")};
    // One slot 1 item can consist of several objects. Item 2 is this third list, and both of its
    // objects have to appear together.
    c._specialsSlot1_3 = {make("S1c"), make("S1c2")};
    c._specialsSlot1_4 = {make("S1d")};
    // Item numbers run on across the slots while each list starts at index 0: slot 2 begins at
    // item 4, so item 6 is index 2, and slot 3 begins at item 8, so item 8 is index 0.
    c._specialsSlot2 = {make("S2_4"), make("S2_5"), make("S2_6"), make("S2_7")};
    c._specialsSlot3 = {make("S3_8"), make("S3_9")};
    // The exhaust follows from the forklift type, not from an index stored in the profile: type 4
    // gives E1 and type 6 gives E2.
    c._exhausts = {make("E0"), make("E1"), make("E2"), make("E3")};
    c.WearCurrent();

    EXPECT_EQ(body.GetComponent<Renderer>()->material, "paint2");
    EXPECT_EQ(mast.GetComponent<Renderer>()->material, "paint2");
    auto active = [&](const char* name) { return forklift.findChild(name)->activeSelf(); };
    EXPECT_TRUE(active("S1c") && active("S1c2"));
    EXPECT_FALSE(active("S1a") || active("S1b") || active("S1d"));
    EXPECT_TRUE(active("S2_6"));
    EXPECT_FALSE(active("S2_4") || active("S2_5") || active("S2_7"));
    EXPECT_TRUE(active("E1"));
    EXPECT_FALSE(active("E0") || active("E2") || active("E3"));

    // With the second argument true the locked material replaces the paint, whichever paint number
    // is passed.
    c.SwitchColor(1, true);
    EXPECT_EQ(body.GetComponent<Renderer>()->material, "locked");
    // A preview of item 9 replaces item 8 in the slot, and the locked material goes on the part's
    // own renderer.
    c.SwitchSpecialSlot3(9, true);
    EXPECT_TRUE(active("S3_9"));
    EXPECT_FALSE(active("S3_8"));
    EXPECT_EQ(forklift.findChild("S3_9")->GetComponent<Renderer>()->material, "locked");
    c.SwitchExhaust("8");  // type 8 has no exhaust of its own: nothing changes
    EXPECT_TRUE(active("E1"));
    c.SwitchExhaust("6");
    EXPECT_TRUE(active("E2"));
    EXPECT_FALSE(active("E1"));
}

TEST(Customization, ADriverComesBackInItsOwnMaterialAfterTheLockedLook) {
    TestEngine e;
    PlayerDataManager& pdm = *PlayerDataManager::Instance(*e);
    // Category 2 is the driver; the stored 1 picks the second model, D1.
    pdm.ChangeCurrentCustomization(2, 1);
    GameObject& root = e->CreateObject("DriverPreview");
    Scene& scene = *e->activeScene();
    std::vector<GameObject*> models;
    for (const char* name : {"D0", "D1", "D2"}) {
        auto& m = scene.CreateObject(name, &root);
        // Each model gets a distinct material, so the test can tell whether the right one returns
        // after the locked look has overwritten it.
        m.AddComponent<Renderer>().material = std::string("skin_") + name;
        models.push_back(&m);
    }
    root.SetActive(false);  // wakes on activation, once its fields are set
    auto& c = root.AddComponent<CustomizationComponent>();
    c._humanModels = models;
    c._isHuman = true;
    c._lockedMaterial = "locked";
    root.SetActive(true);
    EXPECT_TRUE(models[1]->activeSelf());
    EXPECT_FALSE(models[0]->activeSelf() || models[2]->activeSelf());
    // The locked preview also switches models: D1, worn until now, has to disappear.
    c.SwitchDriverToLocked(2);
    EXPECT_EQ(models[2]->GetComponent<Renderer>()->material, "locked");
    EXPECT_FALSE(models[1]->activeSelf());
    // The same driver is chosen again without the lock. The locked material is still on its
    // renderer, so the component must have kept the original to put it back.
    c.SwitchDriver(2);
    EXPECT_EQ(models[2]->GetComponent<Renderer>()->material, "skin_D2");
    EXPECT_TRUE(e.logSink->contains("driver id = 2"));
}

TEST(Customization, TheLevelsViewModesHideAndShowTheDriverTheForkliftWears) {
    TestEngine e;
    PlayerDataManager::Instance(*e)->ChangeCurrentCustomization(2, 1);
    GameObject& holder = e->CreateObject("DriverHolder");
    Scene& scene = *e->activeScene();
    std::vector<GameObject*> models;
    for (const char* name : {"D0", "D1"}) models.push_back(&scene.CreateObject(name, &holder));
    holder.SetActive(false);
    auto& c = holder.AddComponent<CustomizationComponent>();
    c._humanModels = models;
    c._isHuman = true;
    holder.SetActive(true);
    auto& modes = scene.CreateObject("UI Root").AddComponent<CameraModes>();
    e->Step(0.02);  // the view modes start: they take the driver worn now
    // ASSERT, because hiding and showing act on this pointer. With driver 1 stored it is D1, the
    // model the component activated on waking.
    ASSERT_EQ(modes._currentDriverModel, models[1]);
    modes.HideDriver();
    EXPECT_FALSE(models[1]->activeSelf());
    modes.ShowDriver();
    EXPECT_TRUE(models[1]->activeSelf());
}
