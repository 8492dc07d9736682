/*
 * Holds the tutorial's step rules and the two components that act on the course and the dialogues.
 * TutorialDialogueFor and TutorialNextAfter are plain tables without state: one picks the dialogue
 * for a step, the other tells what closing it leads to. A tutorialElement reacts to its first
 * trigger entry, has the session show its step, and a second later reveals the matching controls
 * and removes itself. ManagerTalking switches its dialogue objects so that just the requested one
 * is active, and records what was said.
 */
#include "level/Tutorial.h"

#include <string>

#include "level/LevelSession.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"

namespace trovanix {

// ---- The steps ---------------------------------------------------------------------------------

int TutorialDialogueFor(int popupId, TutorialScheme scheme) {
    // Wheel and buttons share a dialogue in most steps. Step 3, for example, says 3 for both and
    // 15 for any other scheme.
    const bool onScreen = scheme != TutorialScheme::Other;
    switch (popupId) {
        case 3: return onScreen ? 3 : 15;
        // The steering step is the one with a separate dialogue for each of the three schemes.
        case 4: return scheme == TutorialScheme::Wheel ? 4 : scheme == TutorialScheme::Buttons ? 14 : 16;
        case 6: return onScreen ? 6 : 17;
        case 8: return onScreen ? 8 : 18;
        case 9: return onScreen ? 9 : 19;
        case 10: return onScreen ? 10 : 20;
        case 13: return onScreen ? 13 : 21;
        default: return popupId;
    }
}

// Takes the numbers TutorialDialogueFor returns as well as plain steps, so the schemes can follow
// different paths. On screen, 6 leads to 7 and 13, whose closing unlocks and switches the forks
// camera; otherwise 17 goes straight to 21, whose closing just unlocks it. A number without a case
// keeps popup at -1, the closing step.
TutorialNextStep TutorialNextAfter(int current) {
    TutorialNextStep next;
    switch (current) {
        case 0: next.popup = 1; break;
        case 1:
            next.popup = 2;
            next.outline = 0;
            break;
        case 2:
            next.popup = 3;
            next.firstControlsLater = true;
            break;
        case 3: next.popup = 11; break;
        case 6: next.popup = 7; break;
        case 7:
            next.popup = 13;
            next.enableGroup = 5;
            next.removeOutlines = true;
            next.forksCameraOutline = true;
            break;
        case 11:
        case 15: next.popup = 12; break;
        case 17: next.popup = 21; break;
        case 18: next.popup = 19; break;
        case 13:
            next.unlockForksCamera = true;
            next.toggleForksCamera = true;
            break;
        case 21: next.unlockForksCamera = true; break;
        default: break;
    }
    // None of these five has a next step in the switch above. The popup test keeps the outlines in
    // place should one of them be given a successor.
    next.removeOutlinesAfter =
        next.popup < 0 && (current == 4 || current == 8 || current == 10 || current == 12 || current == 13);
    return next;
}

// ---- tutorialElement ---------------------------------------------------------------------------

void tutorialElement::Start() {
    if (!_ui) _ui = FindLevelSession(engine());
}

void tutorialElement::OnTriggerEnter(Collider&) {
    // Every collider of the forklift enters; the zone acts on the first.
    if (_entered) return;
    _entered = true;
    // Tried again in case Start found no session. If there is still none, the zone is spent all
    // the same, since `_entered` is already set.
    if (!_ui) _ui = FindLevelSession(engine());
    // The end zone shows no step and reveals nothing, so it returns before the collider and the
    // timer are touched.
    if (_tutorialID == kTutorialEndZone) {
        if (_ui) _ui->AdBeforeSummary();
        return;
    }
    // Just the trigger goes now; the zone and its sign stay until Enable runs.
    if (auto* box = gameObject().GetComponent<BoxCollider>()) box->setEnabled(false);
    if (_ui) _ui->ShowPopup(_tutorialID);
    Invoke("Enable", 1.0, [this] { Enable(); });
}

// Control groups and outlines are numbered separately: zone 8 uses 3 for both, but zone 10 enables
// group 2 and outlines 4. Zone 2 gives an outline without enabling anything.
void tutorialElement::Enable() {
    if (_ui) {
        switch (_tutorialID) {
            case 2: _ui->ShowControlOutline(0); break;
            case 4:
                _ui->EnableControls(0);
                _ui->ShowControlOutline(1);
                break;
            case 6:
                _ui->EnableControls(1);
                _ui->ShowControlOutline(2);
                break;
            case 8:
                _ui->EnableControls(3);
                _ui->ShowControlOutline(3);
                _ui->UnlockCamera();
                break;
            case 10:
                _ui->EnableControls(2);
                _ui->ShowControlOutline(4);
                break;
            default: break;
        }
    }
    // Outside the session test, so the sign and the zone disappear even when there was nothing to
    // reveal.
    if (_infoSign) _infoSign->SetActive(false);
    gameObject().SetActive(false);
}

TROVANIX_REGISTER_COMPONENT(tutorialElement) {
    fields.add("_tutorialID", &tutorialElement::_tutorialID);
    fields.add("_infoSign", &tutorialElement::_infoSign);
}

// ---- ManagerTalking ----------------------------------------------------------------------------

void ManagerTalking::Say(int dialogueID) {
    // Hiding comes before the id is checked, so an unknown id leaves no dialogue active. It isn't
    // recorded either, and current() still gives the previous one.
    for (GameObject* d : _dialogues)
        if (d) d->SetActive(false);
    if (dialogueID < 0 || static_cast<std::size_t>(dialogueID) >= _dialogues.size() ||
        !_dialogues[static_cast<std::size_t>(dialogueID)]) {
        engine().log().warning("ManagerTalking: no dialogue " + std::to_string(dialogueID));
        return;
    }
    _said.push_back(dialogueID);
    GameObject& dialogue = *_dialogues[static_cast<std::size_t>(dialogueID)];
    dialogue.SetActive(true);
    if (auto* label = dialogue.GetComponent<Label>(); label && !label->key.empty()) label->SetKey(label->key);
    const auto index = static_cast<std::size_t>(dialogueID);
    // This list may be shorter than the dialogues or have empty entries; such a dialogue is shown
    // alone.
    if (index < _additionalElementsToShow.size() && _additionalElementsToShow[index]) {
        // The menu's review dialogue (ids 3 to 5) shows one of its pictures at a time.
        if (engine().activeSceneName() == "mainMenu" && dialogueID >= 3 && dialogueID <= 5)
            for (int k = 5; k >= 0; --k)
                if (static_cast<std::size_t>(k) < _additionalElementsToShow.size() && _additionalElementsToShow[static_cast<std::size_t>(k)])
                    _additionalElementsToShow[static_cast<std::size_t>(k)]->SetActive(false);
        // Must follow the loop above, which also hides this element. Apart from that menu case,
        // Say leaves the elements of earlier dialogues as they are.
        _additionalElementsToShow[index]->SetActive(true);
    }
    // Starting at 0 gives the 0.2 s tween something to fade in from, also when a dialogue is said
    // again after reaching full alpha.
    if (Widget* w = dialogue.GetComponent<Widget>()) w->color.a = 0;
    TweenAlpha::Begin(dialogue, 0.2f, 1.0f);
}

TROVANIX_REGISTER_COMPONENT(ManagerTalking) {
    fields.add("_dialogues", &ManagerTalking::_dialogues);
    fields.add("_additionalElementsToShow", &ManagerTalking::_additionalElementsToShow);
    fields.add("_animator", &ManagerTalking::_animator);
}

}  // namespace trovanix
