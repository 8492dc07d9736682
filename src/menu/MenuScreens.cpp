/*
 * Moves the menu between its full screens and keeps the objects around them in step. setUp
 * registers screens, side objects and back actions with screens_, so it has to run before Back or
 * a screen change. Changes made through open and Home start with DeactivateAllScreens and then
 * show one screen; other handlers pass the request to the career, modes, settings, garage or rodeo
 * code, which prepares its own contents. Edited settings leave a dirty flag on the menu, and the
 * way home saves them here. Home ends by giving the review prompt its chance.
 */
#include "menu/MenuScreens.h"

#include <algorithm>

#include "menu/mainMenuManager.h"
#include "platform/scene/Engine.h"
#include "garage/GarageScreen.h"
#include "menu/MenuRodeo.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"

namespace trovanix {

void MenuScreens::describeFields(FieldTable<MenuScreens>& f) {
    f.add("_HomeScreen", &MenuScreens::_HomeScreen);
    f.add("_SettingsScreen", &MenuScreens::_SettingsScreen);
    f.add("_SettingsPage1", &MenuScreens::_SettingsPage1);
    f.add("_SettingsPage2", &MenuScreens::_SettingsPage2);
    f.add("_PlayScreen", &MenuScreens::_PlayScreen);
    f.add("_page1", &MenuScreens::_page1);
    f.add("_page2", &MenuScreens::_page2);
    f.add("_CareerScreen", &MenuScreens::_CareerScreen);
    f.add("_TrialsScreen", &MenuScreens::_TrialsScreen);
    f.add("_RodeoScreen", &MenuScreens::_RodeoScreen);
    f.add("_PalletPressureScreen", &MenuScreens::_PalletPressureScreen);
    f.add("_ShopScreen", &MenuScreens::_ShopScreen);
    f.add("_TrainingScreen", &MenuScreens::_TrainingScreen);
    f.add("_trainingCategories", &MenuScreens::_trainingCategories);
    f.add("_LicenseScreen", &MenuScreens::_LicenseScreen);
    f.add("_CreditsScreen", &MenuScreens::_CreditsScreen);
    f.add("_DevMenu", &MenuScreens::_DevMenu);
    f.add("_LoadingScreen", &MenuScreens::_LoadingScreen);
    f.add("_SpecialWarehouseScreen", &MenuScreens::_SpecialWarehouseScreen);
    f.add("_specialWarehouseLevelsScreen", &MenuScreens::_specialWarehouseLevelsScreen);
    f.add("_warehouseScreens", &MenuScreens::_warehouseScreens);
    f.add("_careerStartPanel", &MenuScreens::_careerStartPanel);
    f.add("_rodeoStartButton", &MenuScreens::_rodeoStartButton);
    f.add("_trainingStartButton", &MenuScreens::_trainingStartButton);
    f.add("_specialStartButton", &MenuScreens::_specialStartButton);
    f.add("_palletPressureStartButton", &MenuScreens::_palletPressureStartButton);
    f.add("_difficultyInfoPanel", &MenuScreens::_difficultyInfoPanel);
    f.add("_driverDisplay", &MenuScreens::_driverDisplay);
    f.add("_forkliftDisplay", &MenuScreens::_forkliftDisplay);
    f.add("_otherItemsDisplay", &MenuScreens::_otherItemsDisplay);
    f.add("_garage", &MenuScreens::_garage);
    f.add("_rodeo", &MenuScreens::_rodeo);
    f.add("_menuBG", &MenuScreens::_menuBG);
    f.add("_MainMenuClatter", &MenuScreens::_MainMenuClatter);
    f.add("_forkliftCamera", &MenuScreens::_forkliftCamera);
    f.add("_enviro", &MenuScreens::_enviro);
    f.add("_newItemsSign", &MenuScreens::_newItemsSign);
}

// ShowGarageScreen and OpenReturnTarget are not in the table: they are meant for calls from code,
// not for a button's handler name.
void MenuScreens::describeHandlers(PartHandlerTable<MenuScreens>& h) {
    h.add("Home", &MenuScreens::Home);
    h.add("Back", &MenuScreens::Back);
    h.add("DeactivateAllScreens", &MenuScreens::DeactivateAllScreens);
    h.add("ShowLoadingScreen", &MenuScreens::ShowLoadingScreen);
    h.add("ShowSplashScreen", &MenuScreens::ShowSplashScreen);
    h.add("CloseSplashScreen", &MenuScreens::CloseSplashScreen);
    h.add("TrialsScreen", &MenuScreens::TrialsScreen);
    h.add("LicenseScreen", &MenuScreens::LicenseScreen);
    h.add("CreditsScreen", &MenuScreens::CreditsScreen);
    h.add("PlayScreen", &MenuScreens::PlayScreen);
    h.add("PlayScreenSecondPage", &MenuScreens::PlayScreenSecondPage);
    h.add("CareerScreen", &MenuScreens::CareerScreen);
    h.add("SettingsScreen", &MenuScreens::SettingsScreen);
    h.add("SpecialWarehouseScreen", &MenuScreens::SpecialWarehouseScreen);
    h.add("SpecialWarehouseLevelsScreen", &MenuScreens::SpecialWarehouseLevelsScreen);
    h.add("RodeoScreen", &MenuScreens::RodeoScreen);
    h.add("PalletPressureScreen", &MenuScreens::PalletPressureScreen);
    h.add("ShopScreen", &MenuScreens::ShopScreen);
    h.add("TrainingScreen", &MenuScreens::TrainingScreen);
    h.add("SelectWarehouseAndOpen", &MenuScreens::SelectWarehouseAndOpen);
    h.add("ShowNewItemsSign", &MenuScreens::ShowNewItemsSign);
    h.add("HideNewItemsSign", &MenuScreens::HideNewItemsSign);
}

void MenuScreens::setUp() {
    for (GameObject* s : {_HomeScreen, _SettingsScreen, _PlayScreen, _CareerScreen, _TrialsScreen, _RodeoScreen,
                          _PalletPressureScreen, _ShopScreen, _TrainingScreen, _LicenseScreen, _CreditsScreen, _DevMenu,
                          _LoadingScreen, _SpecialWarehouseScreen, _specialWarehouseLevelsScreen})
        screens_.addScreen(s);
    // Each warehouse page counts as a full screen of its own, so opening one hides the others
    // through the same set.
    for (GameObject* s : _warehouseScreens) screens_.addScreen(s);
    // These are not screens but extras that belong to one, and they must not linger on the next.
    // Some are fields of the bars and career parts, so those parts need their fields filled before
    // this runs too.
    for (GameObject* o : {_forkliftCamera, _careerStartPanel, _rodeoStartButton, _trainingStartButton,
                          _specialStartButton, _palletPressureStartButton, _difficultyInfoPanel,
                          menu().bars()._experienceScreen, menu().bars()._currencyScreen,
                          menu().career().widgets()._levelPanel})
        screens_.addHiddenOnChange(o);
    // The label is tested first because its game object is reached through it.
    if (Label* why = menu().modes().widgets()._modesLockedReason) screens_.addHiddenOnChange(&why->gameObject());
    screens_.setHome(_HomeScreen);
    // Back actions are keyed by the name of the pressed button, so renaming one of these buttons
    // in the scene means changing its string here.
    screens_.setBack("Button_BackToHome", [this] {
        // Home calls saveDirtySettings as well, but by then the flag is cleared and it gets false.
        // The result is therefore kept here, and the news refresh is started once, after Home.
        const bool dirty = saveDirtySettings();
        Home();
        if (dirty) menu().presenter().StartNewsRefresh();
    });
    screens_.setBack("Button_BackToPlayScreen", [this] { PlayScreen(); });
    screens_.setBack("Button_BackToCareerScreen", [this] { CareerScreen(); });
    screens_.setBack("Button_BackToSettingsScreen", [this] { SettingsScreen(); });
    screens_.setBack("Button_BackToSpecialWarehouse", [this] { SpecialWarehouseScreen(); });
}

// Leaves the background on, which suits the ordinary screens. Home and ShowGarageScreen want it
// off and have to hide it after this call, not before.
void MenuScreens::DeactivateAllScreens() {
    menu().popups().DisableAllPopupsAndSidebar();
    screens_.HideAll();
    show(_menuBG, true);
}

void MenuScreens::open(GameObject* screen) {
    DeactivateAllScreens();
    show(screen, true);
}

void MenuScreens::ShowLoadingScreen() { open(_LoadingScreen); }

// Does its work once per batch of changes: the flag is cleared here, so a second call on the same
// way home returns false. It also hides the news, and a caller that gets true is the one to start
// the refresh that follows.
bool MenuScreens::saveDirtySettings() {
    if (!menu()._settingsAreDirty) return false;
    if (PlayerDataManager* p = profile()) p->SaveUserData();
    menu()._settingsAreDirty = false;
    MenuBars& bars = menu().bars();
    // Set before the coroutine starts, so that it holds from the routine's first step.
    bars.turboUpdatingExperience = true;
    menu().StartCoroutine(bars.UpdateExperience());
    menu().presenter().showNews(false);
    return true;
}

void MenuScreens::Home() {
    MenuStartFlow& flow = menu().startFlow();
    flow.CheckForGamepad();
    menu().popups().UpdatePrivacyButton();
    // Saved before the screens change; the news refresh this calls for waits until the home screen
    // is up.
    const bool dirty = saveDirtySettings();
    show(_MainMenuClatter, true);
    // The automatic first Home after start is silent.
    if (engine().time().time() > 1.0f) clickSound();
    // Clears first and shows afterwards: in the other order the home screen would be hidden again
    // and the background would stay on.
    DeactivateAllScreens();
    show(_careerStartPanel, false);
    for (GameObject* display : {_driverDisplay, _forkliftDisplay, _otherItemsDisplay}) show(display, false);
    show(_HomeScreen, true);
    show(_menuBG, false);
    menu().bars().ShowBarsInPlace();
    show(_forkliftCamera, true);
    const PlayerDataManager* p = profile();
    // Without a profile the sign is hidden.
    show(_newItemsSign, p && p->_newItems);
    if (dirty) menu().presenter().StartNewsRefresh();
    menu().modes().UpdateSpecialWarehouseTimer();
    // Has to stay last. A due prompt hides the screens and puts the dialogue up, and anything
    // shown after it would cover that work.
    menu().review().TryAskForReview();
}

// Looks the action up by the button's name: "Button_BackToPlayScreen" runs the PlayScreen action
// from setUp. A null button gives the click and hides the two objects, but changes no screen.
void MenuScreens::Back(GameObject* button) {
    clickSound();
    show(_careerStartPanel, false);
    show(_driverDisplay, false);
    if (button) screens_.Back(button->name());
}

void MenuScreens::TrialsScreen() {
    clickSound();
    open(_TrialsScreen);
}

void MenuScreens::LicenseScreen() {
    clickSound();
    open(_LicenseScreen);
}

void MenuScreens::CreditsScreen() {
    clickSound();
    open(_CreditsScreen);
}

// The screens whose contents are the career, game-modes and settings parts open through them.
void MenuScreens::PlayScreen() { menu().modes().PlayScreen(); }

void MenuScreens::PlayScreenSecondPage() {
    // The screen is opened first and the pages swapped after, so the second page wins whichever
    // one PlayScreen left showing.
    menu().modes().PlayScreen();
    show(_page1, false);
    show(_page2, true);
}

void MenuScreens::CareerScreen() { menu().career().CareerScreen(); }
void MenuScreens::SettingsScreen() { menu().settings().SettingsScreen(); }
void MenuScreens::SpecialWarehouseScreen() { menu().modes().SpecialWarehouseScreen(); }
void MenuScreens::SpecialWarehouseLevelsScreen() { menu().modes().SpecialWarehouseShowLevels(); }
void MenuScreens::RodeoScreen() {
    // The rodeo screen checks the license level and prepares its levels itself.
    if (_rodeo) _rodeo->RodeoScreen();
    else open(_RodeoScreen);
}
void MenuScreens::PalletPressureScreen() { menu().modes().PalletPressureScreen(); }
void MenuScreens::ShopScreen() {
    // The garage prepares its page and comes back through ShowGarageScreen.
    if (_garage) _garage->ShopScreen();
    else open(_ShopScreen);
}

// Hides no other screen, so the caller has to clear them beforehand. The background goes off here
// because DeactivateAllScreens turns it on.
void MenuScreens::ShowGarageScreen() {
    show(_ShopScreen, true);
    if (_garage) show(&_garage->gameObject(), true);
    show(menu().bars()._currencyScreen, true);
    show(_MainMenuClatter, false);
    show(_menuBG, false);
}

void MenuScreens::TrainingScreen(int category) { menu().modes().OpenTrainingCategory(category); }

void MenuScreens::SelectWarehouseAndOpen(int warehouse) {
    // The index counts from 0, so eight pages accept 0 to 7, and 8 leads to the career screen. The
    // negative test comes first because a negative value cast to size_t would become huge.
    if (warehouse < 0 || static_cast<std::size_t>(warehouse) >= _warehouseScreens.size()) {
        CareerScreen();
        return;
    }
    menu().career().SelectWarehouseAndOpen(warehouse);
}

void MenuScreens::ShowNewItemsSign() { show(_newItemsSign, true); }
void MenuScreens::HideNewItemsSign() { show(_newItemsSign, false); }

// Targets 1 to 8 are warehouses counted from 1, while the pages count from 0: target 3 opens index
// 2. If that page does not exist, the career screen opens and the result is still true, since
// false stands for the home screen.
bool MenuScreens::OpenReturnTarget(int target) {
    if (target >= 1 && target <= 8) {
        SelectWarehouseAndOpen(target - 1);
        return true;
    }
    switch (target) {
        case 100:
        case 101:
        case 102:
            // 100, 101 and 102 become training categories 0, 1 and 2.
            TrainingScreen(target - 100);
            return true;
        case 103:
            SpecialWarehouseLevelsScreen();
            return true;
        case 199:
            // Back from a rodeo level: the screen opens without the click of a press.
            if (_rodeo) _rodeo->OpenFromLevel();
            else open(_RodeoScreen);
            return true;
        case 200:
            PlayScreenSecondPage();
            return true;
        case 300:
            menu().modes().OpenPalletPressureScreen();
            return true;
        default:
            // 0 and below, and any value no level writes: the home screen.
            Home();
            return false;
    }
}

// Asks the objects themselves instead of screens_, so it also sees a screen that was shown
// directly, as Home and ShowGarageScreen do. If several are active, the first in the list is
// reported.
std::string MenuScreens::currentScreenName() const {
    const auto& d = *this;
    const std::pair<const char*, GameObject*> named[] = {
        {"_HomeScreen", d._HomeScreen},
        {"_SettingsScreen", d._SettingsScreen},
        {"_PlayScreen", d._PlayScreen},
        {"_CareerScreen", d._CareerScreen},
        {"_TrialsScreen", d._TrialsScreen},
        {"_RodeoScreen", d._RodeoScreen},
        {"_PalletPressureScreen", d._PalletPressureScreen},
        {"_ShopScreen", d._ShopScreen},
        {"_TrainingScreen", d._TrainingScreen},
        {"_LicenseScreen", d._LicenseScreen},
        {"_CreditsScreen", d._CreditsScreen},
        {"_DevMenu", d._DevMenu},
        {"_LoadingScreen", d._LoadingScreen},
        {"_SpecialWarehouseScreen", d._SpecialWarehouseScreen},
        {"_specialWarehouseLevelsScreen", d._specialWarehouseLevelsScreen},
    };
    for (const auto& [name, object] : named)
        if (object && object->activeSelf()) return name;
    // Warehouse pages have no field name of their own, so the index is part of the answer: the
    // third page gives "_warehouseScreens[2]".
    for (std::size_t i = 0; i < _warehouseScreens.size(); ++i)
        if (_warehouseScreens[i] && _warehouseScreens[i]->activeSelf())
            return "_warehouseScreens[" + std::to_string(i) + "]";
    return {};
}

}  // namespace trovanix
