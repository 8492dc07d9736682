#pragma once
// The game-modes side of the menu: the game-modes screen (two pages of mode tiles with their
// progress and license locks), the training screen, the special warehouse with its date window,
// the pallet-pressure level screen, and starting training, special, pallet-pressure, random,
// sandbox and daily levels. Its widgets are the template "GameModeScreens"
// (data/templates/GameModeScreens.json), whose root `GameModesView` carries them and the special
// warehouse's configuration. The rodeo tile opens the rodeo screen, which is not this part's.

#include <optional>
#include <string>
#include <vector>

#include "menu/MenuPart.h"
#include "menu/MenuProgress.h"
#include "platform/services/Device.h"

namespace trovanix {

class GameModeMenuButton;
class Label;
class ProgressBar;
class SpecialWarehouseButton;

class MenuModes : public MenuPart {
public:
    struct Widgets {
        // The game-modes screen.
        ProgressBar* _careerBar = nullptr;
        std::vector<Label*> _careerStarsLabels;
        ProgressBar* _greenChallengesBar = nullptr;
        Label* _greenChallengesLabel = nullptr;
        ProgressBar* _redChallengesBar = nullptr;
        Label* _redChallengesLabel = nullptr;
        GameModeMenuButton* _trialsTile = nullptr;
        GameModeMenuButton* _rodeoTile = nullptr;
        GameModeMenuButton* _palletPressureTile = nullptr;
        GameModeMenuButton* _randomTile = nullptr;
        GameModeMenuButton* _sandboxTile = nullptr;
        Label* _rodeoHowTo = nullptr;
        Label* _palletPressureHowTo = nullptr;
        Label* _randomHowTo = nullptr;
        Label* _sandboxHowTo = nullptr;
        Label* _rodeoStarsLabel = nullptr;
        GameObject* _trainingNewMarker = nullptr;
        GameObject* _palletPressureNewMarker = nullptr;
        GameObject* _randomNewMarker = nullptr;
        GameObject* _sandboxNewMarker = nullptr;
        std::vector<Label*> _trainingStarsLabels;
        ProgressBar* _trainingBar = nullptr;
        std::vector<Label*> _palletPressureStarsLabels;
        ProgressBar* _palletPressureBar = nullptr;
        // The special warehouse's tile and its configuration.
        SpecialWarehouseButton* _specialTile = nullptr;
        bool _specialWarehouseAvailable = false;
        std::string _specialWarehouseStartDate;
        std::string _specialWarehouseEndDate;
        std::string _currentSpecialWarehouseName = "Winter";
        // Training.
        std::vector<GameObject*> _trainingCategoryButtons;  // named 0..2
        std::vector<GameObject*> _trainingGrids;
        std::vector<GameObject*> _trainingLevelButtons;  // the 18 level buttons, named 0..17, in order
        GameObject* _trainingStartButton = nullptr;
        Label* _trainingStartDescription = nullptr;
        // Special warehouse.
        ProgressBar* _specialTreesBar = nullptr;
        ProgressBar* _specialEasyBar = nullptr;
        ProgressBar* _specialHardBar = nullptr;
        std::vector<GameObject*> _specialLevelButtons;  // named 0..11
        std::vector<Label*> _specialChallengeLabels;     // the selected level's easy, normal, hard, extreme
        GameObject* _specialStartButton = nullptr;
        // Pallet pressure.
        std::vector<GameObject*> _palletPressureLevelButtons;  // named 1..10
        Label* _palletPressureLevelHowTo = nullptr;
        GameObject* _palletPressureStartButton = nullptr;
        // Why a pressed tile or level did not start (the same label for every lock of the screen).
        Label* _modesLockedReason = nullptr;

        static void describeFields(FieldTable<Widgets>& fields);
    };

    static void describeFields(FieldTable<MenuModes>&) {}
    static void describeHandlers(PartHandlerTable<MenuModes>& handlers);
    void setUp();
    const Widgets& widgets() const { return *w_; }

    // ---- Handlers ------------------------------------------------------------------------
    void PlayScreen();
    void GameModesNextPage();
    void GameModesPreviousPage();
    float GetCurrentPercentGreenChallenges();
    float GetCurrentPercentRedChallenges();
    int GetCurrentTotalTrainingStars();
    int GetCurrentTotalPalletPressureStars();
    void TrainingScreen();
    void SetupTrainingLevelLocks(int category);
    void SelectTrainingCategoryDefault(int category);
    void SelectTrainingCategory(GameObject* button);
    void DeselectAllTrainingCategoryButtons();
    void SelectTrainingLevel(GameObject* button);
    void StartTrainingLevel();
    void UpdateSpecialWarehouseTimer();
    void SpecialWarehouseScreen();
    void UpdateSpecialBars();
    void SpecialWarehouseShowLevels();
    void SetupSpecialLevelLocks();
    void SetupStarsForAllSpecialLevels();
    void DeselectAllSpecialLevels();
    void SelectSpecialLevel(GameObject* button);
    void StartSpecialLevel();
    void StartSpecialLevelTesting();
    void PalletPressureScreen();
    void PreparePalletPressureScreen();
    void SelectPalletPressureLevel(GameObject* button);
    void StartPalletPressureLevel();
    void RandomDeliveryStart();
    void SandboxStart();
    void DailyDeliveryStart();

    // ---- For the other parts and tests ---------------------------------------------------------
    // The license level that opens modes (experience and pending experience).
    int licenseLevel() const;
    bool specialWarehouseClickable() const { return _specialWarehouseClickable; }
    int selectedTrainingLevel() const { return _selectedTrainingLevel; }
    int selectedSpecialLevel() const { return _selectedSpecialLevel; }
    int selectedPalletPressureLevel() const { return _selectedPalletPressureLevel; }
    // The training screen opened on a category (the return target after a training level).
    void OpenTrainingCategory(int category);
    // The pallet-pressure screen whatever the license level (the return target after one of its
    // levels); its levels keep their own locks.
    void OpenPalletPressureScreen();
    // The special warehouse's set (index in kSpecialSets) by its configured name; none for others.
    std::optional<int> specialSet() const;

private:
    void showWhy(const std::string& text);
    // The first id of the configured set's levels; the winter set's for a name outside the table.
    int specialBase() const;
    // Pallet-pressure level n (1..10) is open at its license level.
    bool palletPressureLevelOpen(int n) const;
    // Whether the mode's tile is open at the license level; when not, the screen says what opens it.
    bool modeOpenOrSayWhy(progress::Mode mode);
    void startMode(int levelId, const std::string& scene, const std::string& logLine);
    Widgets none_;
    Widgets* w_ = &none_;
    bool _specialWarehouseClickable = false;
    int _selectedTrainingLevel = -1;
    int _selectedSpecialLevel = -1;
    int _selectedPalletPressureLevel = -1;
    bool datesReported_ = false;
};

}  // namespace trovanix
