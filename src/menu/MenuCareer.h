#pragma once
// The career side of the menu: stars and challenge counts from the profile, the warehouses and
// levels that are open, the warehouse overview, the eight level pages, the level panel with its
// difficulty bar, and starting a level. Its widgets are the template "CareerScreens"
// (data/templates/CareerScreens.json), whose root `CareerView` carries them.
//
// Every way to start a level (a second tap on its button, the start button, after a difficulty
// step) checks at that moment that the level can be played; a locked one starts nothing and the
// level panel says why.

#include <array>
#include <string>
#include <vector>

#include "menu/MenuPart.h"
#include "platform/math/Math.h"
#include "platform/time/Routine.h"

namespace trovanix {

class Label;
class Widget;
class mainMenuButton;

namespace progress {
struct LevelCounts;
}

class MenuCareer : public MenuPart {
public:
    struct Widgets {
        std::vector<GameObject*> _warehouseButtons;  // named 0..7
        std::vector<Widget*> _warehouseImages;
        std::vector<GameObject*> _levelsButtons;  // the 80 level buttons, named by id, in id order
        std::vector<Label*> _careerStarsLabels;   // "37/240"
        // The overview's warehouse labels: stars, easy, normal, hard and extreme challenges.
        GameObject* _warehouseLabels = nullptr;
        Label* _warehouseStarsLabel = nullptr;
        Label* _warehouseEasyLabel = nullptr;
        Label* _warehouseNormalLabel = nullptr;
        Label* _warehouseHardLabel = nullptr;
        Label* _warehouseExtremeLabel = nullptr;
        GameObject* _openWarehouseButton = nullptr;
        Label* _unlockHint = nullptr;  // "12 / 15"
        // The level panel beside the level pages: the level's challenges and the difficulty bar.
        GameObject* _levelPanel = nullptr;
        Label* _levelEasyLabel = nullptr;
        Label* _levelNormalLabel = nullptr;
        Label* _levelHardLabel = nullptr;
        Label* _levelExtremeLabel = nullptr;
        std::vector<Widget*> _challengeGroupSprites;     // easy, normal, hard, extreme
        std::vector<GameObject*> _challengeGroupIcons;   // their unlocked icons
        std::vector<GameObject*> _challengeGroupLocked;  // their locked icons and backgrounds
        GameObject* _extremeBaseIcon = nullptr;
        Label* _difficultyBarLabel = nullptr;
        Label* _difficultyDescription = nullptr;
        Widget* _difficultyBarBackground = nullptr;
        Color _normalColor{0.2f, 0.6f, 1, 1};
        Color _hardColor{1, 0.5f, 0.1f, 1};
        Color _easyColor{0.3f, 0.8f, 0.3f, 1};
        Color _zenColor{0.6f, 0.4f, 0.9f, 1};
        Color _extremeColor{0.9f, 0.1f, 0.1f, 1};
        // The start panel (shown for an open level) and its start button.
        GameObject* _levelsStartButton = nullptr;
        GameObject* _levelStartButton = nullptr;
        GameObject* _extremeLockedPrompt = nullptr;
        Label* _levelLockedReason = nullptr;  // why the selected level cannot be started
        GameObject* _difficultyInfoPanel = nullptr;
        Label* _difficultyInfoLabel = nullptr;
        GameObject* _careerNewMarker = nullptr;

        static void describeFields(FieldTable<Widgets>& fields);
    };

    static void describeFields(FieldTable<MenuCareer>&) {}
    static void describeHandlers(PartHandlerTable<MenuCareer>& handlers);
    // Finds the career widgets under the menu (none: every widget is absent).
    void setUp();
    const Widgets& widgets() const { return *w_; }

    // ---- Handlers ------------------------------------------------------------------------
    void CareerScreen();
    void SetupCarrerScreen();
    void SetupStarsForWarehouse(int warehouse);
    void SetupWarehouseLocks();
    void SetupLevelLocks();
    void SetupStarsForAllLevels();
    float GetCurrentTotalStars();
    void SelectWarehouse(GameObject* button);
    void SelectWarehouseDefault();
    void SelectWarehouseAndOpen(int warehouse);
    void WarehouseScreen();
    void DeselectAllWarehouses();
    void DeselectAllLevels();
    void SelectLevel(GameObject* button);
    void StartLevel();
    void SetupStarsForLevel(int levelId);
    bool isExtremeDifficultyAvailableForThisLevel();
    void SetChallengesToDifficulty();
    void ShowExtremeDifficultyLockedPrompt();
    void HideExtremeDifficultyLockedPrompt();
    void ToggleDifficultyInformation();
    void SetCurrentDifficulty();
    void SetDifficultyNormal() { setDifficulty(0, true); }
    void SetDifficultyHard() { setDifficulty(1, true); }
    void SetDifficultyEasy() { setDifficulty(2, true); }
    void SetDifficultyZen() { setDifficulty(3, true); }
    void SetDifficultyExtreme() { setDifficulty(4, true); }
    void SetDifficultyRight();
    void SetDifficultyLeft();

    // ---- For the other parts ---------------------------------------------------------------
    int selectedWarehouse() const { return _selectedWarehouse; }
    int selectedLevel() const { return _selectedLevel; }
    float currentTotalStars() const { return _currentTotalStars; }
    // Why a career level cannot be started now (empty when it can): its warehouse or the level
    // before it, or Extreme without the level's challenges.
    std::string whyLocked(int levelId) const;
    // Starts a level as the menu does: the loading screen, the log line, the profile's level id,
    // the scene. When the scene cannot be loaded, the menu comes back to `returnTo` a frame later
    // (the error is logged) instead of waiting on the loading screen.
    void LoadLevel(int levelId, const std::string& scene, const std::string& logLine, GameObject* returnTo);
    // The challenge counts shown on the level panel (of the last SetupStarsForLevel).
    const std::string& levelPanelText(int group) const;

private:
    void setDifficulty(int value, bool applyLabels);
    void stepDifficulty(int direction);
    // The start panel for the selected level: shown when it can be started, else the reason.
    void refreshStartPanel();
    // The selected warehouse's level page, with the level panel beside it.
    void openPage();
    Routine ComeBackIfNotLoaded(std::string scene, GameObject* returnTo);
    mainMenuButton* levelButton(int id) const;
    int difficulty() const;

    Widgets none_;
    const Widgets* w_ = &none_;
    int _selectedWarehouse = 0;
    int _selectedLevel = -1;
    float _currentTotalStars = 0;
    std::array<std::string, 4> panelText_;
};

}  // namespace trovanix
