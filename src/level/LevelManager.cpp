/*
 * Runs a level from scene start to finish: it prepares markers, difficulty and loot, then reacts
 * to pallets being lifted, delivered and taken away. In normal mode a pallet has its own delivery
 * point, and the delivery that completes the set shows the finish. In reversed mode the pallets
 * share point 0, and the finish waits for a separate call to ShowFinishLocationReversed. Training
 * levels also step through checkpoints and then show the finish. The delivery flags are shared by
 * these paths, so a flag, the session's count and the finish must change together.
 */
#include "level/LevelManager.h"

#include <stdexcept>
#include <string>

#include "core/LevelIds.h"
#include "core/Settings.h"
#include "core/Tags.h"
#include "level/Checkpoint.h"
#include "level/LevelSession.h"
#include "level/Pallet.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "profile/PlayerDataManager.h"

namespace trovanix {

namespace {

// Profile settings read here.
constexpr int kDifficultyNormal = 0;
constexpr int kDifficultyHard = 1;
constexpr int kDifficultyEasy = 2;
constexpr int kDifficultyExtreme = 4;

// Without a profile the result is 0, which means normal difficulty and no skipping of the parking
// step.
std::int32_t setting(Engine& engine, int index) {
    PlayerDataManager* profile = PlayerDataManager::Instance(engine);
    return profile ? profile->GetPlayerSettings(index) : 0;
}

}  // namespace

// ---- Finding the controllers ----------------------------------------------------------------

LevelManager* FindLevelManager(Engine& engine) {
    GameObject* object = engine.Find("LevelManager");
    return object ? object->GetComponent<LevelManager>() : nullptr;
}

// Asks for the LevelController interface, not a concrete class, so callers depend only on the
// shared pallet operations.
LevelController* FindRodeoLevelController(Engine& engine) {
    GameObject* object = engine.Find("RodeoLevelManager");
    return object ? object->GetComponent<LevelController>() : nullptr;
}

// ---- Configuration check --------------------------------------------------------------------

void LevelManager::ValidateConfiguration() const {
    // The pair check depends on the mode, because reversed levels deliver to point 0 only.
    // Checkpoint slots are checked for driving training alone, and the first empty one throws with
    // its zero-based index.
    validatePairs(_ReversedMode);
    if (_thisIsTraining)
        for (std::size_t i = 0; i < _Checkpoints.size(); ++i)
            if (!_Checkpoints[i]) throw std::runtime_error("checkpoint " + std::to_string(i) + " is not set");
}

bool LevelManager::IsAnyTraining() const {
    return _thisIsChallengesTrainingFork || _thisIsChallengesTrainingTime || _thisIsTraining ||
           _thisIsChallengesTrainingCrashes;
}

// ---- Scene start ----------------------------------------------------------------------------

void LevelManager::Start() {
    collectPallets("LevelManager");
    const int count = static_cast<int>(_palletsPickupLocations.size());
    for (int i = 0; i < count; ++i) {
        hangMarker(i, true);
        if (_ReversedMode) {
            // The pallets share point 0, so this repeats for each pickup location with the same
            // result. In normal mode each point's first child starts hidden instead.
            if (GameObject* point0 = deliveryPoint(0)) {
                if (!point0->children().empty()) point0->children()[0]->SetActive(true);
                setAnimatorBool(point0, kFinalDestination, true);
            }
        } else if (GameObject* point = deliveryPoint(i)) {
            if (!point->children().empty()) point->children()[0]->SetActive(false);
        }
    }

    // Value 3 matches no branch, so objects and time limits stay as configured. Normal, hard and
    // extreme derive the easy limit from the hard one: 15 gives 30, replacing the configured
    // value. Easy keeps its configured limit, 120 by default.
    const int difficulty = setting(engine(), settings::kDifficulty);
    if (difficulty == kDifficultyNormal) {
        if (_hardModeToShow) _hardModeToShow->SetActive(false);
        _finishInTimeEasyChallenge = 2 * _finishInTimeHardChallenge;
    } else if (difficulty == kDifficultyHard || difficulty == kDifficultyExtreme) {
        if (_hardModeToShow) _hardModeToShow->SetActive(true);
        _finishInTimeEasyChallenge = 2 * _finishInTimeHardChallenge;
    } else if (difficulty == kDifficultyEasy) {
        for (GameObject* o : _easyModeToHide)
            if (o) o->SetActive(false);
    }

    PlayerDataManager* profile = PlayerDataManager::Instance(engine());
    // Loot already collected on this level is not offered again; without a profile it stays as the
    // scene has it.
    if (_lootbox && profile && profile->GetLevelLootPalletProgress(profile->LevelId()) > 0) _lootbox->SetActive(false);

    if (_thisIsTraining) {
        // ShowNextCheckpoint increments before it reads, so -1 makes it start at index 0. An empty
        // course goes straight to the finish.
        _currentCheckpoint = -1;
        ShowNextCheckpoint();
    }
}

// ---- Pick-up and drop -----------------------------------------------------------------------

void LevelManager::PickupPallet(palletBase* pallet) {
    const int index = IndexOfPallet(pallet);
    if (index >= 0) ShowDeliveryLocation(index);
}

void LevelManager::ShowDeliveryLocation(int index) {
    engine().log().info("Showing delivery location");
    const int count = pairCount();
    if (index < 0 || index >= count) return;

    // Before the lifted pallet gets its guidance, the markers of other waiting pallets are put
    // back. The callback adds work in reversed mode only, and skips pallets whose object is
    // inactive, so those that have already vanished keep their delivery.
    returnWaitingMarkers([this](int i) {
        palletBase* p = _pallets[static_cast<std::size_t>(i)];
        if (!_ReversedMode || !p->gameObject().activeInHierarchy()) return;
        // A delivered pallet taken off point 0 before it vanished no longer counts.
        if (_palletsDeliveryStatus[static_cast<std::size_t>(i)]) {
            _palletsDeliveryStatus[static_cast<std::size_t>(i)] = false;
            // Takes back the session's count along with the flag; otherwise delivering this pallet
            // again would count it twice. The finish is hidden because the set is no longer
            // complete.
            if (_uiManager) _uiManager->UnregisterPalletDelivery();
            HideFinishLocation();
        }
        // Runs for active pallets whether or not they were counted, so a disappearance that has
        // begun is called off.
        p->StopDeliveringMe();
    });

    GameObject* m = marker(index);
    if (!m) return;
    if (!_ReversedMode) {
        showMarkerOnPoint(index);
    } else {
        // The shared point needs no marker per pallet, so this one is hidden and kept in the
        // folder while point 0 and the arrow guide the player.
        m->SetActive(false);
        m->setParent(_palletsDeliveryLocationsFolder);
        setAnimatorBool(deliveryPoint(0), kFinalDestination, true);
        pointArrowAt(deliveryPoint(0));
    }
}

// ---- Delivery -------------------------------------------------------------------------------

void LevelManager::DeliverPallet(palletBase* pallet, GameObject& point) {
    const int i = IndexOfPallet(pallet);
    if (i < 0 || i >= pairCount()) return;
    // This is a proxy into the vector<bool>, not a copied bool: assigning to status changes the
    // stored flag. The vector must not be resized while it is in use.
    std::vector<bool>::reference status = _palletsDeliveryStatus[static_cast<std::size_t>(i)];
    if (!_ReversedMode) {
        // A negative result means the delivery was not counted, and the completeness test is then
        // skipped. A pallet reported again therefore cannot show the finish a second time.
        if (countDelivery(pallet, point) >= 0 && AllPalletsDelivered()) ShowFinishLocation();
    } else {
        if (status) return;
        // Set before the pallet and the session are called, so a repeated report for the same
        // pallet stops at the check above. The finish is not shown here, even for the last pallet;
        // that waits for ShowFinishLocationReversed.
        status = true;
        MarkDeliveryLocationAsDeliveredReversed();
        if (GameObject* m = marker(i)) m->SetActive(false);
        pointArrowAt(nullptr);
        pallet->DeliverMe();
        if (_uiManager) _uiManager->RegisterPalletDelivery();
    }
}

void LevelManager::UndeliverPallet(palletBase* pallet, GameObject& point) {
    const int i = IndexOfPallet(pallet);
    if (i < 0 || i >= pairCount()) return;
    std::vector<bool>::reference status = _palletsDeliveryStatus[static_cast<std::size_t>(i)];
    if (!_ReversedMode) {
        if (uncountDelivery(pallet, point) >= 0) HideFinishLocation();
    } else {
        if (!status) return;
        // Stops the pallet's disappearance first, then reverses the steps of DeliverPallet:
        // marker, flag, point, arrow and session count. A pallet that was not counted has already
        // returned, so the count cannot drop twice.
        pallet->StopDeliveringMe();
        if (GameObject* m = marker(i)) m->SetActive(true);
        status = false;
        UnmarkDeliveryLocationAsDeliveredReversed();
        pointArrowAt(marker(i));
        if (_uiManager) _uiManager->UnregisterPalletDelivery();
        HideFinishLocation();
    }
}

void LevelManager::MarkDeliveryLocationAsDeliveredReversed() { setAnimatorBool(deliveryPoint(0), kDelivered, true); }

// ---- Finish ---------------------------------------------------------------------------------

void LevelManager::ShowFinishLocation() {
    // Checked before the parking choice, so a level without a finish location does not end by the
    // delayed route either.
    if (!_finishLocation) {
        engine().log().info("Please set finish location in Level Manager!");
        return;
    }
    // Every training level (pallets training too) is finished by parking, and the tutorial only
    // through its last zone (its finish location), whatever the player chose.
    const bool skipParking = setting(engine(), settings::kSkipParking) != 0 && !IsAnyTraining() &&
                             !_thisIsPalletsTraining && LevelKindOfScene(engine().activeSceneName()) != LevelKind::Tutorial;
    if (!skipParking) {
        showFinishToPark();
        return;
    }
    // A repeated call while the timer runs keeps the first deadline. The half second also leaves
    // time for HideFinishLocation to cancel if a pallet is taken away.
    if (!IsInvoking("FinishWithoutParking")) Invoke("FinishWithoutParking", 0.5, [this] { FinishWithoutParking(); });
}

void LevelManager::ShowFinishLocationReversed() {
    // With three pallets, the calls for the first two return here and point 0 stays in use. Only
    // when all are delivered is the point switched off and the finish shown.
    if (!AllPalletsDelivered()) return;
    if (GameObject* point0 = deliveryPoint(0)) point0->SetActive(false);
    ShowFinishLocation();
}

void LevelManager::HideFinishLocation() {
    // A level that is no longer complete does not end on its own either.
    CancelInvoke("FinishWithoutParking");
    hideFinish();
}

// Reached through the delayed call, and ends the level by the same session call that the rodeo
// basketball uses after a goal.
void LevelManager::FinishWithoutParking() {
    if (_uiManager) _uiManager->AdBeforeSummary();
}

// ---- Checkpoint course ----------------------------------------------------------------------

void LevelManager::ShowNextCheckpoint() {
    // With three checkpoints the index runs 0, 1, 2; the next call makes it 3, which is past the
    // end, and shows the finish.
    ++_currentCheckpoint;
    if (_currentCheckpoint >= static_cast<std::int32_t>(_Checkpoints.size())) {
        ShowFinishLocation();
        return;
    }
    checkpoint* next = _Checkpoints[static_cast<std::size_t>(_currentCheckpoint)];
    if (!next) return;
    // The object is made active before its component is told to activate, so that call works on a
    // live object.
    next->gameObject().SetActive(true);
    next->ActivateThisCheckpoint();
    pointArrowAt(&next->gameObject());
}

// The argument is unused; the index decides which checkpoint is collected. That checkpoint must be
// handled before ShowNextCheckpoint raises the index, or the following one would be collected in
// its place.
void LevelManager::CollectCheckpoint(GameObject&) {
    // Only the active checkpoint can fire, so the one collected is the current one.
    if (_currentCheckpoint >= 0 && _currentCheckpoint < static_cast<std::int32_t>(_Checkpoints.size()))
        if (checkpoint* current = _Checkpoints[static_cast<std::size_t>(_currentCheckpoint)])
            current->CollectCheckpoint();
    if (_uiManager) _uiManager->RegisterCheckpointCollection();
    ShowNextCheckpoint();
    if (_uiManager) _uiManager->PlayCheckpointCollectSound();
}

// ---- Loot pallet ----------------------------------------------------------------------------

void LevelManager::CollectLootboxOnThisLevel() {
    // Without a profile nothing is recorded. Start reads the same per-level progress and hides the
    // loot once it is above 0.
    PlayerDataManager* profile = PlayerDataManager::Instance(engine());
    if (!profile) return;
    const int level = profile->LevelId();
    profile->ChangeLevelLootPalletProgress(level, 1);
    engine().log().info("Collectiong lootbox for level " + std::to_string(level) +
                        ", lootbox status: " + std::to_string(profile->GetLevelLootPalletProgress(level)));
}

// Binds field names to members, so renaming a string breaks its match with existing scene data.
// The current checkpoint index is left out because it is run state that Start resets for a
// training course.
TROVANIX_REGISTER_COMPONENT(LevelManager) {
    fields.add("_easyModeToHide", &LevelManager::_easyModeToHide);
    fields.add("_hardModeToShow", &LevelManager::_hardModeToShow);
    fields.add("_ReversedMode", &LevelManager::_ReversedMode);
    fields.add("_SandboxMode", &LevelManager::_SandboxMode);
    fields.add("_RandomMode", &LevelManager::_RandomMode);
    fields.add("_survivalMode", &LevelManager::_survivalMode);
    fields.add("_survivalModePalletDropParticles", &LevelManager::_survivalModePalletDropParticles);
    fields.add("_forkCollectTimeHardChallenge", &LevelManager::_forkCollectTimeHardChallenge);
    fields.add("_finishInTimeHardChallenge", &LevelManager::_finishInTimeHardChallenge);
    fields.add("_palletsContainer", &LevelManager::_palletsContainer);
    fields.add("_palletsPickupLocations", &LevelManager::_palletsPickupLocations);
    fields.add("_palletsDeliveryLocations", &LevelManager::_palletsDeliveryLocations);
    fields.add("_palletsDeliveryLocationsFolder", &LevelManager::_palletsDeliveryLocationsFolder);
    fields.add("_finishLocation", &LevelManager::_finishLocation);
    fields.add("_lootbox", &LevelManager::_lootbox);
    fields.add("_uiRootStart", &LevelManager::_uiRootStart);
    fields.add("_thisIsTraining", &LevelManager::_thisIsTraining);
    fields.add("_Checkpoints", &LevelManager::_Checkpoints);
    fields.add("_thisIsPalletsTraining", &LevelManager::_thisIsPalletsTraining);
    fields.add("_thisIsChallengesTrainingFork", &LevelManager::_thisIsChallengesTrainingFork);
    fields.add("_thisIsChallengesTrainingTime", &LevelManager::_thisIsChallengesTrainingTime);
    fields.add("_thisIsChallengesTrainingCrashes", &LevelManager::_thisIsChallengesTrainingCrashes);
    fields.add("_experienceForFinishing", &LevelManager::_experienceForFinishing);
    fields.add("_finishInTimeEasyChallenge", &LevelManager::_finishInTimeEasyChallenge);
}

}  // namespace trovanix
