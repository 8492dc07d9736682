#include "level/LevelManager.h"

#include <stdexcept>
#include <string>

#include "core/LocalisedText.h"
#include "core/Settings.h"
#include "core/Tags.h"
#include "level/Checkpoint.h"
#include "level/DeliveryTrigger.h"
#include "level/LevelSession.h"
#include "level/Pallet.h"
#include "platform/anim/Animator.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "profile/PlayerDataManager.h"

namespace trovanix {

namespace {

constexpr std::string_view kDelivered = "Delivered";
constexpr std::string_view kFinalDestination = "FinalDestination";
// Profile settings read here.
constexpr int kDifficultyNormal = 0;
constexpr int kDifficultyHard = 1;
constexpr int kDifficultyEasy = 2;
constexpr int kDifficultyExtreme = 4;

// The pallets under the container in hierarchy order (a parent before its children).
std::vector<palletBase*> palletsUnder(const GameObject* container) {
    if (!container) return {};
    std::vector<palletBase*> out;
    for (GameObject* child : container->children())
        for (palletBase* p : child->GetComponentsInChildren<palletBase>()) out.push_back(p);
    return out;
}

// Puts `object` under `parent` at the parent's pose raised by `rise` on the vertical axis.
void placeOn(GameObject& object, GameObject& anchor, float rise, bool parentFirst) {
    if (parentFirst) object.setParent(&anchor);
    object.transform().setPosition(anchor.transform().position() + Vector3(0, rise, 0));
    object.transform().setRotation(anchor.transform().rotation());
    if (!parentFirst) object.setParent(&anchor);
}

std::int32_t setting(Engine& engine, int index) {
    PlayerDataManager* profile = PlayerDataManager::Instance(engine);
    return profile ? profile->GetPlayerSettings(index) : 0;
}

std::string listMismatch(std::size_t pallets, std::size_t markers, std::size_t points, bool reversed) {
    std::string text = "the level's lists do not line up: " + std::to_string(pallets) +
                       " pallets under _palletsContainer, " + std::to_string(markers) +
                       " markers in _palletsPickupLocations, " + std::to_string(points) +
                       " delivery points in _palletsDeliveryLocations";
    text += reversed ? " (reversed delivery needs one marker per pallet and delivery point 0)"
                     : " (pallet i needs marker i and delivery point i)";
    return text;
}

}  // namespace

// ---- Finding the controllers ----------------------------------------------------------------

LevelManager* FindLevelManager(Engine& engine) {
    GameObject* object = engine.Find("LevelManager");
    return object ? object->GetComponent<LevelManager>() : nullptr;
}

LevelController* FindRodeoLevelController(Engine& engine) {
    GameObject* object = engine.Find("RodeoLevelManager");
    return object ? object->GetComponent<LevelController>() : nullptr;
}

// ---- Configuration check --------------------------------------------------------------------

void LevelManager::ValidateConfiguration() const {
    const std::vector<palletBase*> pallets = palletsUnder(_palletsContainer);
    const std::size_t n = pallets.size();
    const bool pointsFit = _ReversedMode ? (n == 0 || !_palletsDeliveryLocations.empty())
                                         : _palletsDeliveryLocations.size() == n;
    if (_palletsPickupLocations.size() != n || !pointsFit)
        throw std::runtime_error(
            listMismatch(n, _palletsPickupLocations.size(), _palletsDeliveryLocations.size(), _ReversedMode));
    for (std::size_t i = 0; i < n; ++i) {
        if (pallets[i]->gameObject().children().size() < 2)
            throw std::runtime_error("pallet '" + pallets[i]->gameObject().path() +
                                     "' needs two anchor children (where the marker hangs, where it waits)");
        if (!_palletsPickupLocations[i]) throw std::runtime_error("marker " + std::to_string(i) + " is not set");
    }
    for (std::size_t i = 0; i < _palletsDeliveryLocations.size(); ++i) {
        const GameObject* point = _palletsDeliveryLocations[i];
        if (!point) throw std::runtime_error("delivery point " + std::to_string(i) + " is not set");
        if (point->children().empty())
            throw std::runtime_error("delivery point '" + point->path() + "' needs its floor marking as first child");
    }
    if (_thisIsTraining)
        for (std::size_t i = 0; i < _Checkpoints.size(); ++i)
            if (!_Checkpoints[i]) throw std::runtime_error("checkpoint " + std::to_string(i) + " is not set");
}

// ---- Helpers --------------------------------------------------------------------------------

int LevelManager::pairCount() const {
    std::size_t n = std::min(_pallets.size(), _palletsPickupLocations.size());
    return static_cast<int>(n);
}

GameObject* LevelManager::palletAnchor(int index, int child) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _pallets.size() || !_pallets[static_cast<std::size_t>(index)])
        return nullptr;
    const auto& kids = _pallets[static_cast<std::size_t>(index)]->gameObject().children();
    return static_cast<std::size_t>(child) < kids.size() ? kids[static_cast<std::size_t>(child)] : nullptr;
}

GameObject* LevelManager::marker(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _palletsPickupLocations.size()) return nullptr;
    return _palletsPickupLocations[static_cast<std::size_t>(index)];
}

GameObject* LevelManager::deliveryPoint(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _palletsDeliveryLocations.size()) return nullptr;
    return _palletsDeliveryLocations[static_cast<std::size_t>(index)];
}

Animator* LevelManager::animatorOf(GameObject* object) {
    return object ? object->GetComponentInChildren<Animator>(true) : nullptr;
}

void LevelManager::setAnimatorBool(GameObject* object, std::string_view name, bool value) {
    if (Animator* a = animatorOf(object)) a->SetBool(name, value);
}

bool LevelManager::markerDelivered(int index) const {
    Animator* a = animatorOf(marker(index));
    return a && a->GetBool(kDelivered);
}

void LevelManager::pointArrowAt(GameObject* target) {
    if (_uiManager) _uiManager->SetDirectionalArrowTarget(target);
}

int LevelManager::IndexOfPallet(const palletBase* pallet) const {
    if (!pallet) return -1;
    for (std::size_t i = 0; i < _pallets.size(); ++i)
        if (_pallets[i] == pallet) return static_cast<int>(i);
    return -1;
}

bool LevelManager::IsAnyTraining() const {
    return _thisIsChallengesTrainingFork || _thisIsChallengesTrainingTime || _thisIsTraining ||
           _thisIsChallengesTrainingCrashes;
}

// ---- Scene start ----------------------------------------------------------------------------

void LevelManager::Start() {
    if (_uiRootStart) _uiRootStart->SetActive(true);
    _uiManager = FindLevelSession(engine());
    _pallets = palletsUnder(_palletsContainer);
    _palletsDeliveryStatus.assign(_pallets.size(), false);

    // A scene built in code skips the load-time check: say so once and work on the pairs there are.
    try {
        ValidateConfiguration();
    } catch (const std::exception& e) {
        engine().log().error(std::string("LevelManager: ") + e.what());
    }

    const int count = static_cast<int>(_palletsPickupLocations.size());
    for (int i = 0; i < count; ++i) {
        GameObject* m = marker(i);
        GameObject* hangAt = palletAnchor(i, 0);
        GameObject* waitAt = palletAnchor(i, 1);
        if (m && hangAt && waitAt) {
            m->setParent(hangAt);
            m->transform().setPosition(waitAt->transform().position() + Vector3(0, 0.05f, 0));
            m->transform().setRotation(_pallets[static_cast<std::size_t>(i)]->transform().rotation());
        }
        if (_ReversedMode) {
            if (GameObject* point0 = deliveryPoint(0)) {
                if (!point0->children().empty()) point0->children()[0]->SetActive(true);
                setAnimatorBool(point0, kFinalDestination, true);
            }
        } else if (GameObject* point = deliveryPoint(i)) {
            if (!point->children().empty()) point->children()[0]->SetActive(false);
        }
    }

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
    if (_lootbox && profile && profile->GetLevelLootPalletProgress(profile->LevelId()) > 0) _lootbox->SetActive(false);

    if (_thisIsTraining) {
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

    // Every undelivered marker that is elsewhere goes back onto its pallet.
    for (int i = 0; i < count; ++i) {
        GameObject* m = marker(i);
        GameObject* waitAt = palletAnchor(i, 1);
        if (!m || !waitAt || m->parent() == waitAt || markerDelivered(i)) continue;
        palletBase* p = _pallets[static_cast<std::size_t>(i)];
        if (_ReversedMode && p->gameObject().activeInHierarchy()) {
            // A delivered pallet taken off point 0 before it vanished no longer counts.
            if (_palletsDeliveryStatus[static_cast<std::size_t>(i)]) {
                _palletsDeliveryStatus[static_cast<std::size_t>(i)] = false;
                if (_uiManager) _uiManager->UnregisterPalletDelivery();
                HideFinishLocation();
            }
            p->StopDeliveringMe();
        }
        m->SetActive(true);
        placeOn(*m, *waitAt, 0.05f, true);
        setAnimatorBool(m, kFinalDestination, false);
    }

    GameObject* m = marker(index);
    if (!m) return;
    if (!_ReversedMode) {
        GameObject* point = deliveryPoint(index);
        if (!point) return;
        m->SetActive(true);
        placeOn(*m, *point, 0.0f, true);
        setAnimatorBool(m, kFinalDestination, true);
        pointArrowAt(m);
    } else {
        m->SetActive(false);
        m->setParent(_palletsDeliveryLocationsFolder);
        setAnimatorBool(deliveryPoint(0), kFinalDestination, true);
        pointArrowAt(deliveryPoint(0));
    }
}

void LevelManager::DropPallet(palletBase*) {
    const int count = pairCount();
    for (int i = 0; i < count; ++i) {
        GameObject* m = marker(i);
        GameObject* waitAt = palletAnchor(i, 1);
        if (!m || !waitAt || markerDelivered(i)) continue;
        engine().log().info("Not delivered setting pickup location back");
        setAnimatorBool(m, kFinalDestination, false);
        m->SetActive(true);
        placeOn(*m, *waitAt, 0.01f, false);
    }
}

// ---- Delivery -------------------------------------------------------------------------------

void LevelManager::DeliverPallet(palletBase* pallet, GameObject& point) {
    const int i = IndexOfPallet(pallet);
    if (i < 0 || i >= pairCount()) return;
    std::vector<bool>::reference status = _palletsDeliveryStatus[static_cast<std::size_t>(i)];
    if (!_ReversedMode) {
        if (&point != deliveryPoint(i)) return;  // another pallet's point
        if (status) return;                      // counted once
        status = true;
        MarkDeliveryLocationAsDelivered(i);
        if (_uiManager) _uiManager->RegisterPalletDelivery();
        pointArrowAt(nullptr);
        if (AllPalletsDelivered()) ShowFinishLocation();
    } else {
        if (status) return;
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
        if (&point != deliveryPoint(i)) return;
        if (!status) return;  // never counted, nothing to take back
        status = false;
        UnmarkDeliveryLocationAsDelivered(i);
        pointArrowAt(marker(i));
        if (_uiManager) _uiManager->UnregisterPalletDelivery();
        HideFinishLocation();
    } else {
        if (!status) return;
        pallet->StopDeliveringMe();
        if (GameObject* m = marker(i)) m->SetActive(true);
        status = false;
        UnmarkDeliveryLocationAsDeliveredReversed();
        pointArrowAt(marker(i));
        if (_uiManager) _uiManager->UnregisterPalletDelivery();
        HideFinishLocation();
    }
}

void LevelManager::MarkDeliveryLocationAsDelivered(int index) { setAnimatorBool(marker(index), kDelivered, true); }
void LevelManager::UnmarkDeliveryLocationAsDelivered(int index) { setAnimatorBool(marker(index), kDelivered, false); }
void LevelManager::MarkDeliveryLocationAsDeliveredReversed() { setAnimatorBool(deliveryPoint(0), kDelivered, true); }

void LevelManager::UnmarkDeliveryLocationAsDeliveredReversed() {
    GameObject* point0 = deliveryPoint(0);
    if (!point0) return;
    if (auto* trigger = point0->GetComponent<DeliveryTrigger>()) trigger->ResetThisTrigger();
    if (Animator* a = animatorOf(point0)) {
        a->SetBool(kDelivered, false);
        a->SetBool(kFinalDestination, true);
    }
}

bool LevelManager::AllPalletsDelivered() const {
    for (bool delivered : _palletsDeliveryStatus)
        if (!delivered) return false;
    return true;
}

// ---- Finish ---------------------------------------------------------------------------------

void LevelManager::ShowFinishLocation() {
    if (!_finishLocation) {
        engine().log().info("Please set finish location in Level Manager!");
        return;
    }
    const bool skipParking = setting(engine(), settings::kSkipParking) != 0;
    if (!skipParking || IsAnyTraining()) {
        _finishLocation->SetActive(true);
        pointArrowAt(_finishLocation);
        if (_uiManager)
            _uiManager->ShowChallengeCompletedPopup(LocalisedText(engine(), "ParkTheForkliftLabel"), "", "", false);
        return;
    }
    if (!IsInvoking("FinishWithoutParking")) Invoke("FinishWithoutParking", 0.5, [this] { FinishWithoutParking(); });
}

void LevelManager::ShowFinishLocationReversed() {
    if (!AllPalletsDelivered()) return;
    if (GameObject* point0 = deliveryPoint(0)) point0->SetActive(false);
    ShowFinishLocation();
}

void LevelManager::HideFinishLocation() {
    // A level that is no longer complete does not end on its own either.
    CancelInvoke("FinishWithoutParking");
    if (!_finishLocation) {
        engine().log().info("Please set finish location in Level Manager!");
        return;
    }
    _finishLocation->SetActive(false);
}

void LevelManager::FinishWithoutParking() {
    if (_uiManager) _uiManager->AdBeforeSummary();
}

// ---- Checkpoint course ----------------------------------------------------------------------

void LevelManager::ShowNextCheckpoint() {
    ++_currentCheckpoint;
    if (_currentCheckpoint >= static_cast<std::int32_t>(_Checkpoints.size())) {
        ShowFinishLocation();
        return;
    }
    checkpoint* next = _Checkpoints[static_cast<std::size_t>(_currentCheckpoint)];
    if (!next) return;
    next->gameObject().SetActive(true);
    next->ActivateThisCheckpoint();
    pointArrowAt(&next->gameObject());
}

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
    PlayerDataManager* profile = PlayerDataManager::Instance(engine());
    if (!profile) return;
    const int level = profile->LevelId();
    profile->ChangeLevelLootPalletProgress(level, 1);
    engine().log().info("Collectiong lootbox for level " + std::to_string(level) +
                        ", lootbox status: " + std::to_string(profile->GetLevelLootPalletProgress(level)));
}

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
