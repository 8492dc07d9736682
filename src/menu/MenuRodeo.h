#pragma once
// The rodeo level screen of the main menu: ten level buttons that open one by one with the license
// levels, their stars, the how-to-unlock text of a locked level, the start button, the rodeo star
// counters and bar. It sits on the root of the screen (data/templates/RodeoScreen.json, made by
// scripts/content/rodeo_screen.py), so the screen is one template whose buttons call it by name;
// the menu controller on "UI Root" opens it (its `RodeoScreen` handler) and owns the screens,
// popups and bars it works with.
//
// A level button carries the children "Open" and "Locked" (its two looks), "Selected" (shown while
// it is selected) and "Stars" with three star sprites.

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace trovanix {

class Label;
class PlayerDataManager;
class ProgressBar;
class mainMenuManager;

class MenuRodeo : public Component {
    TROVANIX_COMPONENT(MenuRodeo)
public:
    static constexpr int kLevels = 10;
    static constexpr int kFirstLevelId = 172;  // rodeo level n is id 171 + n, scene "r_" + n

    // ---- Scene fields ------------------------------------------------------------------------
    std::vector<GameObject*> _rodeoLevelButtons;  // levels 1..10
    GameObject* _rodeoStartButton = nullptr;
    Label* _howToUnlockLabel = nullptr;
    std::vector<Label*> _rodeoStarsCounters;  // each shows the sum, "/" and 30
    ProgressBar* _rodeoStarsBar = nullptr;    // sum / 30
    GameObject* _rodeoNewMarker = nullptr;    // the game-modes screen's "new" mark, optional
    Color _starEarnedColor{1.0f, 0.8f, 0.1f, 1.0f};
    Color _starNotEarnedColor{0.35f, 0.35f, 0.35f, 1.0f};
    // The object whose menu controller this screen belongs to; none: the scene object "UI Root".
    GameObject* _menu = nullptr;

    // ---- Operations (the handlers its buttons call, and the menu's) -----------------------------
    // Opens the screen; does nothing at all (not even the click) below license level 7.
    void RodeoScreen();
    // Back from a rodeo level: the screen opens without a click, whatever the license level.
    void OpenFromLevel();
    // The screen's contents from the profile: which levels are open, their stars, none selected.
    void PrepareRodeoScreen();
    // Level index + 1 gets its open look.
    void UnlockRodeoLevel(int index);
    void SelectRodeoLevel(GameObject* button);
    void StartRodeoLevel();
    // The rodeo star total on the counters and the bar; a total above 0 hides the "new" mark.
    int GetCurrentTotalRodeoStars();
    void ToggleRodeoHelpPopup();

    // ---- For the menu and tests ----------------------------------------------------------------
    // 1..10, -1 for none.
    int selectedLevel() const { return _selectedRodeoLevel; }
    bool levelOpen(int n) const;
    // Experience plus the experience still pending, what opens the levels.
    float experienceSum() const;
    // The license level that opens rodeo level n (1..10): 7 for the first, then one more each.
    static int LicenseLevelForLevel(int n) { return n + 6; }

private:
    mainMenuManager* menu();
    PlayerDataManager* profile();
    void selectButton(int n);
    void deselectAll();
    void showStars(int n, int stars);
    int buttonNumber(const GameObject* button) const;

    int _selectedRodeoLevel = -1;
    std::vector<bool> open_;
};

}  // namespace trovanix
