#pragma once
// How the menu starts: what its creation does, the start (game services, the start-up sync), the
// tutorial on the first start, the normal menu flow in its order, and the refresh after the profile
// was replaced by a cloud save.

#include <memory>
#include <string>
#include <vector>

#include "menu/MenuPart.h"
#include "platform/input/InputActions.h"
#include "platform/time/Routine.h"

namespace trovanix {

inline constexpr const char* kTutorialScene = "0";

class AudioSource;
class Label;

class MenuStartFlow : public MenuPart {
public:
    // ---- Scene fields --------------------------------------------------------------------
    AudioSource* _menuMusic = nullptr;
    std::vector<GameObject*> _adIcons;  // the advert marks on buttons whose reward is an advert
    Label* _careerStarsLabel = nullptr;
    Label* _trainingStarsLabel = nullptr;
    Label* _rodeoStarsLabel = nullptr;
    Label* _palletPressureStarsLabel = nullptr;
    Label* _difficultyLabel = nullptr;
    GameObject* _gamepadIndicator = nullptr;

    static void describeFields(FieldTable<MenuStartFlow>& fields);
    static void describeHandlers(PartHandlerTable<MenuStartFlow>& handlers);

    // Creation: the loading screen, the input maps, the profile (which loads the save).
    void Awake();
    void Start();

    // ---- Handlers ------------------------------------------------------------------------
    void StartNormalMenuFlow();
    void StartTutorialLevelWithoutMenu();
    void RefreshAllFromPlayerData();

    // ---- Steps shared with the refresh -----------------------------------------------------
    void ApplyLanguage();
    void CheckForGamepad();
    void ApplyFrameRate();
    void SetQualitySettings();
    void UpdateDifficultyLabels();
    void UpdateStarTotals();
    void ApplySound();
    void UnlockElementsAtStart();

    // The menu flow ran (the screen of the return target is open).
    bool menuFlowStarted() const { return flowStarted_; }
    bool tutorialStarted() const { return tutorialStarted_; }
    // The tutorial was asked for but its scene could not be loaded (the menu opened instead).
    bool tutorialMissing() const { return tutorialMissing_; }
    // The steps of the normal flow as they ran, by name (for tests and the program's report).
    const std::vector<std::string>& stepsRun() const { return steps_; }

private:
    Routine MenuIfTutorialMissing();
    void step(const char* name) { steps_.emplace_back(name); }
    std::unique_ptr<InputActionAsset> input_;  // the menu's action maps ("UI" on, "Player" off)
    bool gamepadActive_ = false;
    bool flowStarted_ = false;
    bool tutorialStarted_ = false;
    bool tutorialMissing_ = false;
    std::vector<std::string> steps_;
};

}  // namespace trovanix
