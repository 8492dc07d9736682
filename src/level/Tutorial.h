#pragma once
// The tutorial (scene "0"): trigger zones along the course (`tutorialElement`) and the talking
// manager that says its dialogues (`ManagerTalking`), with the rules of its steps: which dialogue
// a step says for the control scheme, and what closing each dialogue leads to. The in-level
// controller shows the steps (its ShowPopup and HidePopup in the tutorial); the zones reach it
// through LevelSession.
//
// Steps and zones. The level starts with dialogue 0; closing dialogues leads on 0 -> 1 -> 2 -> 3
// (or 15) -> 11 -> 12 (the pedals appear a second after 2 closes). A zone with id n shows step n
// when anything enters it and reveals its controls a second later: 4 steering, 6 the forks, 8
// the camera button, 10 the tilt button. The zone with id 99 ends the tutorial.

#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"

namespace trovanix {

class Animator;
class BoxCollider;
class LevelSession;

// The id of the zone that ends the tutorial.
inline constexpr std::int32_t kTutorialEndZone = 99;

// How the player steers, as far as the dialogues care: the on-screen wheel, the on-screen arrow
// buttons, or anything else (slider, gamepad).
enum class TutorialScheme { Wheel, Buttons, Other };

// The dialogue that step `popupId` says with this scheme.
int TutorialDialogueFor(int popupId, TutorialScheme scheme);

// What closing the dialogue of `current` (the controller's `_currentTutorialPopup`) leads to.
struct TutorialNextStep {
    int popup = -1;                     // the next step to show; -1: the closing step
    int outline = -1;                   // a control's outline shown with the next step
    bool firstControlsLater = false;    // the pedals appear 1 s later
    int enableGroup = -1;               // a control group shown at once
    bool removeOutlines = false;        // every outline removed before the next step
    bool forksCameraOutline = false;    // the forks-camera button's outline (width 50)
    bool unlockForksCamera = false;     // the forks-camera button works from now on
    bool toggleForksCamera = false;     // and the forks camera is switched
    bool removeOutlinesAfter = false;   // the closing step removes every outline afterwards
};
TutorialNextStep TutorialNextAfter(int current);

// A zone of the tutorial's course.
class tutorialElement : public Component {
    TROVANIX_COMPONENT(tutorialElement)
public:
    std::int32_t _tutorialID = 0;       // the step it shows; 99 ends the tutorial
    GameObject* _infoSign = nullptr;    // the sign over the zone, hidden with it
    LevelSession* _ui = nullptr;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    // A second after entry: what the zone's step reveals; then the zone goes.
    void Enable();
    bool entered() const { return _entered; }

private:
    bool _entered = false;
};

// The talking character of the tutorial: one dialogue object per dialogue id (a label with its
// localisation key) and, at the same index, an optional object shown with it.
class ManagerTalking : public Component {
    TROVANIX_COMPONENT(ManagerTalking)
public:
    std::vector<GameObject*> _dialogues;
    std::vector<GameObject*> _additionalElementsToShow;
    Animator* _animator = nullptr;

    void Say(int dialogueID);
    // The dialogues said, in order (for tools and tests); -1 before the first.
    const std::vector<int>& said() const { return _said; }
    int current() const { return _said.empty() ? -1 : _said.back(); }

private:
    std::vector<int> _said;
};

}  // namespace trovanix
