#pragma once
// The developer menu and the gesture that opens it. It exists in developer builds (CMake option
// TROVANIX_DEVELOPER_MENU) or when the menu's `_devMenuAllowed` is set (off in the shipped scene);
// otherwise no gesture opens it.

#include "menu/MenuPart.h"

namespace trovanix {

class MenuDeveloper : public MenuPart {
public:
    // ---- Scene fields --------------------------------------------------------------------
    bool _devMenuAllowed = false;
    bool _isAlpha = false;  // keeps two game modes locked (test mode)
    GameObject* _alphaIndicator = nullptr;
    Label* _consentLabel = nullptr;  // the purpose consents the consent service stored
    float devMenuTimer = 1.0f;

    static void describeFields(FieldTable<MenuDeveloper>& fields);
    static void describeHandlers(PartHandlerTable<MenuDeveloper>& handlers);

    // ---- The gesture ---------------------------------------------------------------------
    // Opening the money help popup: three openings set all three flags.
    void AdvanceGesture();
    void ClearGesture();
    // The license help was opened: the gesture must end within devMenuTimer.
    void StartCountdown() { devMenuCurrentTimer = devMenuTimer; }
    // At a sidebar press: the license help open, the countdown running, the three flags set, the
    // language "Polski", and the developer menu allowed in this build.
    bool GestureComplete(bool licenseHelpOpen) const;
    // Per frame.
    void Tick(float dt);
    bool allowed() const;

    // ---- Handlers ------------------------------------------------------------------------
    void ShowDevMenu();
    void HideDevMenu();
    void TestAddMoney1000();
    void TestAddMoney10000();
    void TestAddMoney100000();
    void TestAddLetters10();
    void TestAddLetters100();
    void TestAddExperience100();
    void TestAddExperience500();
    void TestMaxLevel();
    void TestFinishLevels();
    void TestUnlockChallenges();
    void ReseCashAndLetters();
    void RemoveUserData();
    void SaveData();
    void ToggleAlpha();
    // Forgets the stored consent answers (the form shows again at the next menu start).
    void ResetConsent();

    bool _secretComboFirstHit = false;
    bool _secretComboSecondHit = false;
    bool _secretComboThirdHit = false;
    float devMenuCurrentTimer = 0;

private:
    void showConsent();
    void addCash(int amount);
    void addExperience(int amount);
    void addLetters(int amount);
};

}  // namespace trovanix
