#pragma once
// What opens above the menu's screens: the sidebar, the help popups, the quit confirmation and the
// advert question, and the buttons that leave for the game services and the store.

#include <string>
#include <vector>

#include "menu/MenuPart.h"

namespace trovanix {

class Grid;

class MenuPopups : public MenuPart {
public:
    // ---- Scene fields --------------------------------------------------------------------
    GameObject* _moneyHelpPopup = nullptr;
    GameObject* _licenseHelpPopup = nullptr;
    GameObject* _careerHelpPopup = nullptr;
    GameObject* _trialsHelpPopup = nullptr;
    GameObject* _rodeoHelpPopup = nullptr;
    GameObject* _sideBar = nullptr;
    Grid* _sidebarGrid = nullptr;
    GameObject* AreYouSureQuestionScreen = nullptr;
    GameObject* DisplayAdQuestionScreen = nullptr;
    // The money help popup's two advert buttons (cash, letters) and its regular cash help.
    std::vector<GameObject*> _moneyHelpAdButtons;
    GameObject* _moneyHelpRegular = nullptr;
    // Store pages (configuration).
    std::string _moreGamesUrl;
    std::string _storePageUrl;
    // The privacy-options entry point on the home screen, shown when the consent service asks for one.
    GameObject* _privacyButton = nullptr;

    static void describeFields(FieldTable<MenuPopups>& fields);
    static void describeHandlers(PartHandlerTable<MenuPopups>& handlers);
    void setUp();

    // ---- Handlers ------------------------------------------------------------------------
    void ToggleSidebar();
    void ToggleMoneyHelpPopup();
    void ToggleLicenseHelpPopup();
    void ToggleCareerHelpPopup();
    void ToggleTrialsHelpPopup();
    void ToggleRodeoHelpPopup();
    // Kept for their buttons; they open nothing.
    void ToggleLettersHelpPopup() {}
    void ToggleTrainingHelpPopup() {}
    void DisableAllPopupsAndSidebar();
    void ShowAreYouSureQuestion();
    void HideAreYouSureQuestion();
    void AreYouSureQuestionYes();
    void QuitApplication();
    void ShowDisplayAdQuestion();
    void HideDisplayAdQuestion();
    // The advert question's Yes has nothing to show yet: it only closes the question.
    void DisplayAdQuestionYes();
    void DisplayAdQuestionNo();
    void ShowAchievements();
    void ShowLeaderboards();
    void MoreGames();
    void DirectlyOpen();
    // Privacy: the entry point's visibility (each time the home screen shows), the consent
    // service's privacy-options form (closing a review prompt on screen first), the policy button.
    void UpdatePrivacyButton();
    void ShowPrivacyForm();
    void PrivacyPolicy();

    bool sidebarShown() const;
    // What the game services were asked to show ("achievements", "leaderboard <id>"), in order.
    const std::vector<std::string>& servicesViewsShown() const { return servicesViews_; }

private:
    // Closes every popup and the sidebar, remembering whether `popup` was open.
    bool closeAllRemembering(GameObject* popup);
    std::vector<std::string> servicesViews_;
};

}  // namespace trovanix
