#pragma once
// The menu controller: one component on the menu scene's "UI Root" that owns every menu screen.
// To the scene and to the widgets that call its handlers by name it is one component; its concerns
// are parts it owns, each with its own state and file:
//
//   MenuStartFlow   creation, start, the tutorial on the first start, the normal menu flow
//   MenuScreens     the screens, Home, Back, the return-target table, the loading screen
//   MenuPopups      sidebar, help popups, quit confirmation, advert question, services buttons
//   MenuDeveloper   the developer menu and its gesture (developer builds or allowed by setting)
//   MenuBars        the currency and experience bars, crediting the pending rewards
//   MenuCloud       the start-up sync and the settings screen's cloud section
//   MenuPresenter   the talking presenter and the news section
//   MenuCareer      career selection: warehouses, level pages, the level panel, starting a level
//   MenuModes       game modes, training, the special warehouse, pallet pressure, the other modes
//   MenuSettings    the settings screen
//   MenuReview      the review prompt, the store's review flow, the news section's rate buttons
//
// Other code talks to a part through its accessor, never to the parts' members through the controller.

#include "garage/GarageScreen.h"
#include "menu/MenuBars.h"
#include "menu/MenuCareer.h"
#include "menu/MenuCloud.h"
#include "menu/MenuDeveloper.h"
#include "menu/MenuModes.h"
#include "menu/MenuPopups.h"
#include "menu/MenuPresenter.h"
#include "menu/MenuReview.h"
#include "menu/MenuScreens.h"
#include "menu/MenuSettings.h"
#include "menu/MenuStartFlow.h"
#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"

namespace trovanix {

class PlayerDataManager;

// The garage screen's host (GarageHost): what the garage asks of the menu around it goes to the parts.
class mainMenuManager : public Component, public GarageHost {
    TROVANIX_COMPONENT(mainMenuManager)
public:
    mainMenuManager();

    // ---- Engine callbacks: each part in the menu's order ----------------------------------
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // ---- The parts -----------------------------------------------------------------------
    MenuStartFlow& startFlow() { return startFlow_; }
    MenuScreens& screens() { return screens_; }
    MenuPopups& popups() { return popups_; }
    MenuDeveloper& developer() { return developer_; }
    MenuBars& bars() { return bars_; }
    MenuCloud& cloud() { return cloud_; }
    MenuPresenter& presenter() { return presenter_; }
    MenuCareer& career() { return career_; }
    MenuModes& modes() { return modes_; }
    MenuSettings& settings() { return settings_; }
    MenuReview& review() { return review_; }

    // ---- Shared state --------------------------------------------------------------------
    PlayerDataManager* _playerData = nullptr;  // the profile, taken when the menu is created
    bool _settingsAreDirty = false;            // a setting changed since the menu last saved
    AudioClip _clickSound;
    // The quit button asks the platform to quit after this frame (the program ends its run).
    bool quitRequested() const;
    void requestQuit();

    // ---- GarageHost ----------------------------------------------------------------------
    void PlayClickSound() override;
    void DeactivateAllScreens() override { screens_.DeactivateAllScreens(); }
    void ShowGarageScreen() override { screens_.ShowGarageScreen(); }
    void UpdateExperienceCashAndLetters() override { bars_.UpdateExperienceCashAndLetters(); }
    void HideNewItemsSign() override { screens_.HideNewItemsSign(); }
    void DisableAllPopupsAndSidebar() override { popups_.DisableAllPopupsAndSidebar(); }
    void SelectMenuButton(GameObject* button, bool selected) override;
    void SetBuyButton(GameObject* button, bool affordable, const std::string& price) override;

    static void describeFields(FieldTable<mainMenuManager>& fields);
    static void describeHandlers(HandlerTable<mainMenuManager>& handlers);

private:
    MenuStartFlow startFlow_;
    MenuScreens screens_;
    MenuPopups popups_;
    MenuDeveloper developer_;
    MenuBars bars_;
    MenuCloud cloud_;
    MenuPresenter presenter_;
    MenuCareer career_;
    MenuModes modes_;
    MenuSettings settings_;
    MenuReview review_;
    int reloadSubscription_ = 0;
};

}  // namespace trovanix
