#pragma once
// The menu's screens and how the player moves between them: every full screen, the decoration
// behind them, the return-target table that picks the screen after a level, Home and Back by the
// pressed button's name, and the loading screen.

#include <string>
#include <vector>

#include "menu/MenuPart.h"
#include "platform/ui/Screens.h"

namespace trovanix {

class GarageScreen;
class MenuRodeo;

class MenuScreens : public MenuPart {
public:
    // ---- Scene fields --------------------------------------------------------------------
    GameObject* _HomeScreen = nullptr;
    GameObject* _SettingsScreen = nullptr;
    GameObject* _SettingsPage1 = nullptr;
    GameObject* _SettingsPage2 = nullptr;
    GameObject* _PlayScreen = nullptr;
    GameObject* _page1 = nullptr;  // game modes, first and second page
    GameObject* _page2 = nullptr;
    GameObject* _CareerScreen = nullptr;
    GameObject* _TrialsScreen = nullptr;
    GameObject* _RodeoScreen = nullptr;
    GameObject* _PalletPressureScreen = nullptr;
    GameObject* _ShopScreen = nullptr;
    GameObject* _TrainingScreen = nullptr;
    std::vector<GameObject*> _trainingCategories;  // the training screen's three category pages
    GameObject* _LicenseScreen = nullptr;
    GameObject* _CreditsScreen = nullptr;
    GameObject* _DevMenu = nullptr;
    GameObject* _LoadingScreen = nullptr;
    GameObject* _SpecialWarehouseScreen = nullptr;
    GameObject* _specialWarehouseLevelsScreen = nullptr;
    std::vector<GameObject*> _warehouseScreens;  // the eight warehouse level pages
    // Start buttons of the level lists and the difficulty panel, hidden on every change.
    GameObject* _careerStartPanel = nullptr;
    GameObject* _rodeoStartButton = nullptr;
    GameObject* _trainingStartButton = nullptr;
    GameObject* _specialStartButton = nullptr;
    GameObject* _palletPressureStartButton = nullptr;
    GameObject* _difficultyInfoPanel = nullptr;
    // The garage's displays on the home stage.
    GameObject* _driverDisplay = nullptr;
    GameObject* _forkliftDisplay = nullptr;
    GameObject* _otherItemsDisplay = nullptr;
    GarageScreen* _garage = nullptr;  // the garage's contents, inside _ShopScreen
    MenuRodeo* _rodeo = nullptr;      // the rodeo level screen's contents, on _RodeoScreen
    // Decoration.
    GameObject* _menuBG = nullptr;
    GameObject* _MainMenuClatter = nullptr;
    GameObject* _forkliftCamera = nullptr;
    GameObject* _enviro = nullptr;
    GameObject* _newItemsSign = nullptr;

    static void describeFields(FieldTable<MenuScreens>& fields);
    static void describeHandlers(PartHandlerTable<MenuScreens>& handlers);
    // Lists the screens, popups and change-hidden objects once the scene's fields are filled.
    void setUp();

    // ---- Handlers ------------------------------------------------------------------------
    void Home();
    void Back(GameObject* button);
    void DeactivateAllScreens();
    void ShowLoadingScreen();
    void ShowSplashScreen() { Home(); }
    void CloseSplashScreen() { Home(); }
    void TrialsScreen();
    void LicenseScreen();
    void CreditsScreen();
    // The places the contents of which live elsewhere (career, game modes, settings, garage).
    void PlayScreen();
    void PlayScreenSecondPage();
    void CareerScreen();
    void SettingsScreen();
    void SpecialWarehouseScreen();
    void SpecialWarehouseLevelsScreen();
    void RodeoScreen();
    void PalletPressureScreen();
    void ShopScreen();
    // The garage screen and the currency bar shown, the home decoration and background hidden.
    void ShowGarageScreen();
    void TrainingScreen(int category);
    void SelectWarehouseAndOpen(int warehouse);
    void ShowNewItemsSign();
    void HideNewItemsSign();

    // ---- For the other parts -------------------------------------------------------------
    // Opens the screen of a return target (the profile's `_goToLevelSelection`); false when that
    // is the home screen.
    bool OpenReturnTarget(int target);
    // The name of the full screen shown now ("_HomeScreen", ...; empty when none).
    std::string currentScreenName() const;
    GameObject* currentScreen() const { return screens_.current(); }
    ScreenSet& screens() { return screens_; }
    void showForkliftView(bool shown) { show(_forkliftCamera, shown); }

private:
    // DeactivateAllScreens, then shows one screen.
    void open(GameObject* screen);
    // Saves dirty settings before going home; true when they were dirty.
    bool saveDirtySettings();
    ScreenSet screens_;
};

}  // namespace trovanix
