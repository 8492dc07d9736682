/*
 * Turns contact with the finish collider into level progress. A checkpoint reports its own object
 * to the level manager and swaps its active look for the collected one when told to; the finish
 * line plays its animation and starts the end of the level through the session. In both, _fired
 * lets one contact through and ignores later ones.
 */
#include "level/Checkpoint.h"

#include "core/Tags.h"
#include "level/LevelController.h"
#include "level/LevelManager.h"
#include "level/LevelSession.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"

namespace trovanix {

// ---- checkpoint -----------------------------------------------------------------------------

void checkpoint::Start() { _lm = FindLevelManager(engine()); }

void checkpoint::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(tags::FinishCollider) || _fired) return;
    // A touch while the checkpoint is not active returns before _fired is set, so it can still be
    // collected once activated.
    if (!_ActiveState || !_ActiveState->activeSelf()) return;
    // Shown by the course before its own Start has run: find the manager now.
    if (!_lm) _lm = FindLevelManager(engine());
    if (_lm) _lm->CollectCheckpoint(gameObject());
    _fired = true;
}

void checkpoint::ActivateThisCheckpoint() {
    if (_ActiveState) _ActiveState->SetActive(true);
    if (_CollectedState) _CollectedState->SetActive(false);
}

void checkpoint::CollectCheckpoint() {
    // A repeated call stops here, as the active look is already off, so the hide below is not
    // scheduled twice.
    if (!_ActiveState || !_ActiveState->activeSelf()) return;
    _ActiveState->SetActive(false);
    if (_CollectedState) _CollectedState->SetActive(true);
    Invoke("HideCheckpointTotally", 0.5, [this] { HideCheckpointTotally(); });
}

void checkpoint::HideCheckpointTotally() {
    if (_ActiveState) _ActiveState->SetActive(false);
    if (_CollectedState) _CollectedState->SetActive(false);
}

TROVANIX_REGISTER_COMPONENT(checkpoint) {
    fields.add("_ActiveState", &checkpoint::_ActiveState);
    fields.add("_CollectedState", &checkpoint::_CollectedState);
}

// ---- FinishLine -----------------------------------------------------------------------------

void FinishLine::Start() {
    _uiManager = FindLevelSession(engine());
    if (!_animator) _animator = gameObject().GetComponentInChildren<Animator>(true);
}

void FinishLine::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(tags::FinishCollider) || _fired) return;
    if (!_uiManager) _uiManager = FindLevelSession(engine());
    if (_animator) _animator->SetBool("Delivered", true);
    // Set before the session is called, so a further contact during that call is ignored.
    _fired = true;
    if (_uiManager) _uiManager->AdBeforeSummary();
}

TROVANIX_REGISTER_COMPONENT(FinishLine) {
    fields.add("_animator", &FinishLine::_animator);
}

}  // namespace trovanix
