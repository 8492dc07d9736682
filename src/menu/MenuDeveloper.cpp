/*
 * Guards the developer menu behind a build option or a scene field, tracks the hidden gesture that
 * opens it, and carries out its test actions on the player's profile. The gesture lives in three
 * flags and a countdown: AdvanceGesture and Tick move them, GestureComplete reads them together,
 * and ShowDevMenu clears the flags. Handlers that change data ask allowed() themselves, so a scene
 * button wired to one does nothing where the menu is off. Most changes to cash, letters or
 * experience end with a refresh of the bars.
 */
#include "menu/MenuDeveloper.h"

#include "core/LevelIds.h"
#include "menu/mainMenuManager.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "services/ConsentFlow.h"

namespace trovanix {

namespace {
#ifdef TROVANIX_DEVELOPER_MENU
constexpr bool kDeveloperBuild = true;
#else
constexpr bool kDeveloperBuild = false;
#endif
}  // namespace

void MenuDeveloper::describeFields(FieldTable<MenuDeveloper>& f) {
    // Only the settings made in the scene are listed; the gesture flags and the running countdown
    // are runtime state and stay out. The strings are separate from the C++ names, so renaming a
    // member does not change its string.
    f.add("_devMenuAllowed", &MenuDeveloper::_devMenuAllowed);
    f.add("_isAlpha", &MenuDeveloper::_isAlpha);
    f.add("_alphaIndicator", &MenuDeveloper::_alphaIndicator);
    f.add("_consentLabel", &MenuDeveloper::_consentLabel);
    f.add("devMenuTimer", &MenuDeveloper::devMenuTimer);
}

void MenuDeveloper::describeHandlers(PartHandlerTable<MenuDeveloper>& h) {
    h.add("ShowDevMenu", &MenuDeveloper::ShowDevMenu);
    h.add("HideDevMenu", &MenuDeveloper::HideDevMenu);
    h.add("TestAddMoney1000", &MenuDeveloper::TestAddMoney1000);
    h.add("TestAddMoney10000", &MenuDeveloper::TestAddMoney10000);
    h.add("TestAddMoney100000", &MenuDeveloper::TestAddMoney100000);
    h.add("TestAddLetters10", &MenuDeveloper::TestAddLetters10);
    h.add("TestAddLetters100", &MenuDeveloper::TestAddLetters100);
    h.add("TestAddExperience100", &MenuDeveloper::TestAddExperience100);
    h.add("TestAddExperience500", &MenuDeveloper::TestAddExperience500);
    h.add("TestMaxLevel", &MenuDeveloper::TestMaxLevel);
    h.add("TestFinishLevels", &MenuDeveloper::TestFinishLevels);
    h.add("TestUnlockChallenges", &MenuDeveloper::TestUnlockChallenges);
    h.add("ReseCashAndLetters", &MenuDeveloper::ReseCashAndLetters);
    h.add("RemoveUserData", &MenuDeveloper::RemoveUserData);
    h.add("SaveData", &MenuDeveloper::SaveData);
    h.add("ToggleAlpha", &MenuDeveloper::ToggleAlpha);
    h.add("ResetConsent", &MenuDeveloper::ResetConsent);
}

// Either source is enough: a developer build ignores the scene field, and in any other build the
// field alone decides.
bool MenuDeveloper::allowed() const { return kDeveloperBuild || _devMenuAllowed; }

void MenuDeveloper::AdvanceGesture() {
    // A fourth call starts over without losing the first hit: the second and third flags drop
    // here, then the block below sets the second again. Flags after calls 1 to 5: first; first and
    // second; all three; first and second; all three.
    if (_secretComboThirdHit) {
        _secretComboSecondHit = false;
        _secretComboThirdHit = false;
    }
    if (_secretComboFirstHit) {
        // The third flag is tested before the second is set. In the other order a single call
        // would set both, and two openings would complete the gesture.
        if (_secretComboSecondHit) _secretComboThirdHit = true;
        _secretComboSecondHit = true;
    }
    _secretComboFirstHit = true;
}

void MenuDeveloper::ClearGesture() {
    _secretComboFirstHit = false;
    _secretComboSecondHit = false;
    _secretComboThirdHit = false;
}

bool MenuDeveloper::GestureComplete(bool licenseHelpOpen) const {
    // The flags do not expire by themselves; the countdown does. Once Tick has brought it to zero
    // or below, three set flags no longer count until StartCountdown runs again.
    return allowed() && licenseHelpOpen && devMenuCurrentTimer > 0 && _secretComboFirstHit && _secretComboSecondHit &&
           _secretComboThirdHit && Localization::of(engine()).language() == "Polski";
}

void MenuDeveloper::Tick(float dt) {
    // The last step may land a little below zero, for example 0.01 - 0.016 = -0.006, and the value
    // then rests there. Readers must therefore test for > 0, not for == 0.
    if (devMenuCurrentTimer > 0) devMenuCurrentTimer -= dt;
}

void MenuDeveloper::ShowDevMenu() {
    // A player's build has no developer menu, whoever calls for it.
    if (!allowed()) return;
    show(_alphaIndicator, _isAlpha);
    show(menu().screens()._DevMenu, true);
    showConsent();
    // Without this the old flags would still stand, and the next opening would need no new hits.
    ClearGesture();
}

void MenuDeveloper::ResetConsent() {
    if (!allowed()) return;
    ConsentFlow::of(engine()).ResetConsent();
    showConsent();
}

void MenuDeveloper::showConsent() {
    if (_consentLabel) _consentLabel->SetText(ConsentFlow::of(engine()).GetPurposeConsents());
}

void MenuDeveloper::HideDevMenu() {
    show(menu().screens()._DevMenu, false);
    menu().screens().showForkliftView(true);
}

void MenuDeveloper::addCash(int amount) {
    if (!allowed()) return;
    // Without a profile the amount is dropped, but the bars are still refreshed. The letters and
    // experience helpers work the same way.
    if (PlayerDataManager* p = profile()) p->AddCash(amount);
    menu().bars().UpdateExperienceCashAndLetters();
}

void MenuDeveloper::addLetters(int amount) {
    if (!allowed()) return;
    if (PlayerDataManager* p = profile()) p->AddLetters(amount);
    menu().bars().UpdateExperienceCashAndLetters();
}

void MenuDeveloper::addExperience(int amount) {
    if (!allowed()) return;
    if (PlayerDataManager* p = profile()) p->AddExperience(amount);
    menu().bars().UpdateExperienceCashAndLetters();
}

void MenuDeveloper::TestAddMoney1000() { addCash(1000); }
void MenuDeveloper::TestAddMoney10000() { addCash(10000); }
void MenuDeveloper::TestAddMoney100000() { addCash(100000); }
void MenuDeveloper::TestAddLetters10() { addLetters(10); }
void MenuDeveloper::TestAddLetters100() { addLetters(100); }
void MenuDeveloper::TestAddExperience100() { addExperience(1000); }
void MenuDeveloper::TestAddExperience500() { addExperience(5000); }
void MenuDeveloper::TestMaxLevel() { addExperience(3000000); }

void MenuDeveloper::TestFinishLevels() {
    PlayerDataManager* p = profile();
    if (!allowed() || !p) return;
    // Ids 0 to 99 get progress 3, while 100 to 117 and the special levels get 1.
    for (int id = 0; id <= 99; ++id) p->ChangeLevelProgress(id, 3);
    for (int id = 100; id <= 117; ++id) p->ChangeLevelProgress(id, 1);
    ForEachSpecialLevelId([p](int id) { p->ChangeLevelProgress(id, 1); });
}

void MenuDeveloper::TestUnlockChallenges() {
    PlayerDataManager* p = profile();
    if (!allowed() || !p) return;
    auto unlock = [p](int id) {
        // The values fit the counts in MenuModes: 2 is looked for only in the first two challenge
        // tables, and the special bars accept just 1 in the third.
        p->UnlockChallenge1(id, 2);
        p->UnlockChallenge2(id, 2);
        p->UnlockChallenge3(id, 1);
    };
    for (int id = 0; id <= 99; ++id) unlock(id);
    ForEachSpecialLevelId(unlock);
}

void MenuDeveloper::ReseCashAndLetters() {
    PlayerDataManager* p = profile();
    if (!allowed() || !p) return;
    // The amount taken is the balance itself, so 2500 cash loses 2500 and ends at 0.
    p->SubstractCash(p->GetCurrentCash());
    p->SubstractLetters(p->GetCurrentLetters());
    menu().bars().UpdateExperienceCashAndLetters();
}

void MenuDeveloper::RemoveUserData() {
    PlayerDataManager* p = profile();
    if (!allowed() || !p) return;
    // Deletion comes first so that the start unlocks and the bars below work from the profile as
    // it is afterwards.
    p->DeleteUserData();
    menu().startFlow().UnlockElementsAtStart();
    menu().bars().UpdateExperienceCashAndLetters();
}

void MenuDeveloper::SaveData() {
    if (PlayerDataManager* p = profile(); allowed() && p) p->SaveUserData();
}

void MenuDeveloper::ToggleAlpha() {
    if (!allowed()) return;
    // Only the indicator changes at once; the mode tiles read this flag the next time
    // MenuModes::PlayScreen runs.
    _isAlpha = !_isAlpha;
    show(_alphaIndicator, _isAlpha);
}

}  // namespace trovanix
