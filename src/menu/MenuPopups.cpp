/*
 * Opens and closes what lies over the menu's screens, and serves the buttons that leave for the
 * game services, the store pages, the privacy form and quitting. The help popups and the sidebar
 * are registered with the screen set in setUp, so one close call clears them together; the two
 * question screens are shown and hidden by their own handlers instead. Closing through
 * DisableAllPopupsAndSidebar brings the news section back, so handlers that want it hidden do that
 * afterwards. The money, license and sidebar buttons also feed the developer gesture, which the
 * sidebar button checks before it opens the sidebar.
 */
#include "menu/MenuPopups.h"

#include "menu/mainMenuManager.h"
#include "services/ConsentFlow.h"
#include "platform/scene/Engine.h"
#include "platform/services/GameServices.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"

namespace trovanix {

// The strings are the names the scene's data uses for these fields, so a member can be renamed
// freely but its string has to keep matching the scene.
void MenuPopups::describeFields(FieldTable<MenuPopups>& f) {
    f.add("_moneyHelpPopup", &MenuPopups::_moneyHelpPopup);
    f.add("_licenseHelpPopup", &MenuPopups::_licenseHelpPopup);
    f.add("_careerHelpPopup", &MenuPopups::_careerHelpPopup);
    f.add("_trialsHelpPopup", &MenuPopups::_trialsHelpPopup);
    f.add("_rodeoHelpPopup", &MenuPopups::_rodeoHelpPopup);
    f.add("_sideBar", &MenuPopups::_sideBar);
    f.add("_sidebarGrid", &MenuPopups::_sidebarGrid);
    f.add("AreYouSureQuestionScreen", &MenuPopups::AreYouSureQuestionScreen);
    f.add("DisplayAdQuestionScreen", &MenuPopups::DisplayAdQuestionScreen);
    f.add("_moneyHelpAdButtons", &MenuPopups::_moneyHelpAdButtons);
    f.add("_moneyHelpRegular", &MenuPopups::_moneyHelpRegular);
    f.add("_moreGamesUrl", &MenuPopups::_moreGamesUrl);
    f.add("_storePageUrl", &MenuPopups::_storePageUrl);
    f.add("_privacyButton", &MenuPopups::_privacyButton);
}

void MenuPopups::describeHandlers(PartHandlerTable<MenuPopups>& h) {
    h.add("ToggleSidebar", &MenuPopups::ToggleSidebar);
    h.add("ToggleMoneyHelpPopup", &MenuPopups::ToggleMoneyHelpPopup);
    h.add("ToggleLicenseHelpPopup", &MenuPopups::ToggleLicenseHelpPopup);
    h.add("ToggleCareerHelpPopup", &MenuPopups::ToggleCareerHelpPopup);
    h.add("ToggleTrialsHelpPopup", &MenuPopups::ToggleTrialsHelpPopup);
    h.add("ToggleRodeoHelpPopup", &MenuPopups::ToggleRodeoHelpPopup);
    h.add("ToggleLettersHelpPopup", &MenuPopups::ToggleLettersHelpPopup);
    h.add("ToggleTrainingHelpPopup", &MenuPopups::ToggleTrainingHelpPopup);
    h.add("DisableAllPopupsAndSidebar", &MenuPopups::DisableAllPopupsAndSidebar);
    h.add("ShowAreYouSureQuestion", &MenuPopups::ShowAreYouSureQuestion);
    h.add("HideAreYouSureQuestion", &MenuPopups::HideAreYouSureQuestion);
    h.add("AreYouSureQuestionYes", &MenuPopups::AreYouSureQuestionYes);
    h.add("QuitApplication", &MenuPopups::QuitApplication);
    h.add("ShowPrivacyForm", &MenuPopups::ShowPrivacyForm);
    h.add("PrivacyPolicy", &MenuPopups::PrivacyPolicy);
    h.add("ShowDisplayAdQuestion", &MenuPopups::ShowDisplayAdQuestion);
    h.add("HideDisplayAdQuestion", &MenuPopups::HideDisplayAdQuestion);
    h.add("DisplayAdQuestionYes", &MenuPopups::DisplayAdQuestionYes);
    h.add("DisplayAdQuestionNo", &MenuPopups::DisplayAdQuestionNo);
    h.add("ShowAchievements", &MenuPopups::ShowAchievements);
    h.add("ShowLeaderboards", &MenuPopups::ShowLeaderboards);
    h.add("MoreGames", &MenuPopups::MoreGames);
    h.add("DirectlyOpen", &MenuPopups::DirectlyOpen);
}

// Needs the scene fields filled in beforehand: the pointers are read once here, and one assigned
// later would not be closed with the rest.
void MenuPopups::setUp() {
    ScreenSet& set = menu().screens().screens();
    for (GameObject* p : {_moneyHelpPopup, _licenseHelpPopup, _careerHelpPopup, _trialsHelpPopup, _rodeoHelpPopup,
                          _sideBar})
        set.addPopup(p);
}

bool MenuPopups::sidebarShown() const { return _sideBar && _sideBar->activeSelf(); }

// The news comes back on every call, so a caller that wants it hidden must call showNews(false)
// after this, not before.
void MenuPopups::DisableAllPopupsAndSidebar() {
    menu().screens().screens().ClosePopups();
    menu().presenter().showNews(true);
}

// The state is read before closing, since afterwards the popup would always look closed. With the
// career popup open, pressing its button returns true and it stays closed; with the trials popup
// open instead, the same press closes that one, returns false, and the caller opens the career
// popup.
bool MenuPopups::closeAllRemembering(GameObject* popup) {
    const bool wasOpen = popup && popup->activeSelf();
    DisableAllPopupsAndSidebar();
    return wasOpen;
}

void MenuPopups::ToggleSidebar() {
    MenuScreens& screens = menu().screens();
    MenuDeveloper& dev = menu().developer();
    // A press that closes the sidebar returns before the gesture is looked at, so it neither
    // completes nor clears it.
    if (sidebarShown()) {
        show(_sideBar, false);
        menu().presenter().showNews(true);
        screens.showForkliftView(true);
        return;
    }
    // Whether the license popup is open is part of the gesture's test, so it has to be read before
    // DisableAllPopupsAndSidebar closes that popup.
    if (dev.GestureComplete(_licenseHelpPopup && _licenseHelpPopup->activeSelf())) {
        DisableAllPopupsAndSidebar();
        menu().presenter().showNews(false);
        dev.ShowDevMenu();
        screens.showForkliftView(false);
        return;
    }
    // A press that did not complete the gesture discards its progress, and the sidebar opens as
    // usual.
    dev.ClearGesture();
    DisableAllPopupsAndSidebar();
    if (_sidebarGrid) _sidebarGrid->Reposition();
    show(_sideBar, true);
    menu().presenter().showNews(false);
    screens.showForkliftView(true);
}

void MenuPopups::ToggleCareerHelpPopup() {
    clickSound();
    if (!closeAllRemembering(_careerHelpPopup)) show(_careerHelpPopup, true);
    menu().screens().showForkliftView(true);
}

void MenuPopups::ToggleTrialsHelpPopup() {
    clickSound();
    if (!closeAllRemembering(_trialsHelpPopup)) show(_trialsHelpPopup, true);
}

void MenuPopups::ToggleRodeoHelpPopup() {
    clickSound();
    if (!closeAllRemembering(_rodeoHelpPopup)) show(_rodeoHelpPopup, true);
}

void MenuPopups::ToggleLicenseHelpPopup() {
    clickSound();
    if (!closeAllRemembering(_licenseHelpPopup)) show(_licenseHelpPopup, true);
    // Runs on both presses, the one that opens the popup and the one that closes it.
    menu().developer().StartCountdown();
}

void MenuPopups::ToggleMoneyHelpPopup() {
    clickSound();
    // Set on every press, before the open or close branch, so the popup always appears with its
    // advert buttons and without the regular help.
    for (GameObject* b : _moneyHelpAdButtons) show(b, true);
    show(_moneyHelpRegular, false);
    MenuScreens& screens = menu().screens();
    // Handled here rather than through closeAllRemembering because only the opening press leaves
    // the shop, advances the gesture and hides the news.
    if (_moneyHelpPopup && _moneyHelpPopup->activeSelf()) {
        DisableAllPopupsAndSidebar();
        screens.showForkliftView(true);
        return;
    }
    // The shop gives way to the home screen before the popup is shown, so the popup never opens
    // over the shop.
    if (screens._ShopScreen && screens._ShopScreen->activeSelf()) screens.Home();
    DisableAllPopupsAndSidebar();
    show(_moneyHelpPopup, true);
    menu().developer().AdvanceGesture();
    // Has to follow DisableAllPopupsAndSidebar, which has just shown the news again.
    menu().presenter().showNews(false);
}

void MenuPopups::ShowAreYouSureQuestion() { show(AreYouSureQuestionScreen, true); }
void MenuPopups::HideAreYouSureQuestion() { show(AreYouSureQuestionScreen, false); }
void MenuPopups::AreYouSureQuestionYes() { QuitApplication(); }

void MenuPopups::QuitApplication() {
    clickSound();
    // The controller carries out the quit; this part only asks for it.
    menu().requestQuit();
}

void MenuPopups::ShowDisplayAdQuestion() { show(DisplayAdQuestionScreen, true); }
void MenuPopups::HideDisplayAdQuestion() { show(DisplayAdQuestionScreen, false); }
void MenuPopups::DisplayAdQuestionYes() { HideDisplayAdQuestion(); }
void MenuPopups::DisplayAdQuestionNo() { HideDisplayAdQuestion(); }

void MenuPopups::ShowAchievements() {
    GameServices* services = &GameServices::For(engine());
    // The request is recorded only for a signed-in player; otherwise the press does nothing.
    if (services && services->localUserAuthenticated()) servicesViews_.emplace_back("achievements");
}

void MenuPopups::ShowLeaderboards() {
    GameServices* services = &GameServices::For(engine());
    if (!services || !services->localUserAuthenticated()) return;
    const PlayerDataManager* p = profile();
    // Once the profile manager has gone away the entry is still added, with nothing after
    // "leaderboard ".
    servicesViews_.push_back("leaderboard " + (p ? p->ids().leaderboard_pallets_delivered_leaderboard : std::string()));
}

void MenuPopups::MoreGames() {
    // Without a configured address the button does nothing.
    if (!_moreGamesUrl.empty()) engine().device().OpenURL(_moreGamesUrl);
}

void MenuPopups::DirectlyOpen() {
    if (!_storePageUrl.empty()) engine().device().OpenURL(_storePageUrl);
}

// The consent flow decides whether the button is visible; this part only hands it over.
void MenuPopups::UpdatePrivacyButton() { ConsentFlow::of(engine()).UpdatePrivacyButton(_privacyButton); }

void MenuPopups::ShowPrivacyForm() {
    if (menu().review().prompting()) menu().review().CloseForPrivacyForm();
    ConsentFlow::of(engine()).ShowPrivacyForm();
}

void MenuPopups::PrivacyPolicy() {
    clickSound();
    engine().log().info("Privacy Policy activated");
}

}  // namespace trovanix
