/*
 * Runs a survival level in rounds of timed pallet drops and fails it when a dropped pallet is
 * found on top of another. Starting a round announces it and, after a delay, sets _deliveryActive;
 * Update then counts _palletSpawnTimeCurrent down and drops at zero until the round's schedule is
 * met. FinishDelivery closes the round and leads by timers to the pause before the next one or to
 * the finish location. Copies enter falling_, which checkLandings examines on every Update,
 * between rounds too. The delayed steps do nothing once the session reports the level ended.
 */
#include "level/SurvivalManager.h"

#include <array>
#include <numeric>
#include <span>
#include <stdexcept>
#include <string>

#include "core/LocalisedText.h"
#include "core/TextFormat.h"
#include "core/Tags.h"
#include "level/LevelManager.h"
#include "level/LevelSession.h"
#include "level/Pallet.h"
#include "level/SurvivalSession.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"

namespace trovanix {

namespace {

constexpr double kAnnounceDelay = 2.0;       // first round: banner, then the round starts
constexpr double kNextRoundDelay = 3.0;      // later rounds, after the panel's button
constexpr float kFirstDropDelay = 6.0f;      // every round's first drop
// Both delays run from the round's last drop: the banner comes at 1.3 s, the pause or the finish
// at 6 s.
constexpr double kRoundFinishedBanner = 1.3;
constexpr double kAfterRound = 6.0;
// A dropped pallet is watched for a neighbour under it until it has rested this long.
constexpr float kSettleSeconds = 1.5f;
// The slab under a pallet's solids that is looked into, and how far its sides stay in from
// theirs (so that a neighbour standing flush beside it is not taken for one under it).
constexpr float kBelowDepth = 0.04f;
constexpr float kSideInset = 0.05f;

// NotifyAfterTimeout draws its index with the sizes written out as 5 and 2, so a key added or
// removed here needs the range changed there.
constexpr std::array<std::string_view, 5> kNewPalletKeys = {"UI_NewPallet", "UI_NewPallet2", "UI_NewPallet3",
                                                            "UI_NewPallet4", "UI_NewPallet5"};
constexpr std::array<std::string_view, 2> kLootKeys = {"UI_LootPalletDropped", "UI_LootPalletDropped2"};

}  // namespace

// Null when there is no session or when it is not a survival session; callers test for it.
SurvivalSession* FindSurvivalSession(Engine& engine) {
    return dynamic_cast<SurvivalSession*>(FindLevelSession(engine));
}

// Rounds of 3, 4 and 5 drops with 2 pallets a drop make (3 + 4 + 5) * 2 = 24. Loot drops are not
// included.
std::int32_t SurvivalManager::TotalPallets(const std::vector<std::int32_t>& schedule, std::int32_t spawnCount) {
    return std::accumulate(schedule.begin(), schedule.end(), std::int32_t{0}) * spawnCount;
}

void SurvivalManager::ValidateConfiguration() const {
    // Checked before the loop, which reads both lists with one index, as Update does for the
    // current round.
    if (_deliverySchedule.size() != _deliverySpawnTime.size())
        throw std::runtime_error("_deliverySchedule has " + std::to_string(_deliverySchedule.size()) +
                                 " rounds but _deliverySpawnTime " + std::to_string(_deliverySpawnTime.size()) +
                                 " (one time between drops per round)");
    if (_deliverySchedule.empty()) throw std::runtime_error("_deliverySchedule has no rounds");
    for (std::size_t i = 0; i < _deliverySchedule.size(); ++i) {
        if (_deliverySchedule[i] < 1)
            throw std::runtime_error("round " + std::to_string(i) + " of _deliverySchedule drops no pallet");
        // Written as a negation so that NaN is refused along with zero and negative times.
        if (!(_deliverySpawnTime[i] > 0))
            throw std::runtime_error("round " + std::to_string(i) + " of _deliverySpawnTime is not a positive time");
    }
    if (!_randomPalletTemplate) throw std::runtime_error("_randomPalletTemplate is not set");
    for (std::size_t i = 0; i < _spawnPositions.size(); ++i)
        if (!_spawnPositions[i]) throw std::runtime_error("spawn position " + std::to_string(i) + " is not set");
}

bool SurvivalManager::levelEnded() const { return survival_ && survival_->SurvivalLevelEnded(); }

void SurvivalManager::Start() {
    session_ = FindLevelSession(engine());
    survival_ = FindSurvivalSession(engine());
    lm_ = gameObject().GetComponent<LevelManager>();
    if (!lm_) lm_ = FindLevelManager(engine());
    if (survival_) survival_->HideNextPalletLabel();
    _totalPalletsCount = TotalPallets(_deliverySchedule, _spawnCount);
    // The templates only lend their copies: they never fall themselves.
    if (_randomPalletTemplate) _randomPalletTemplate->SetActive(false);
    if (_lootPallet) _lootPallet->SetActive(false);
    dropped_.reserve(static_cast<std::size_t>(_totalPalletsCount) + 8);
    falling_.reserve(8);
}

// _currentDelivery counts from 0, so the first of three rounds is announced with 1 and 3.
void SurvivalManager::announceRound() {
    if (!session_) return;
    session_->ShowChallengeCompletedPopup(withValue(LocalisedText(engine(), "UI_Round"),
                                                    formatCount(_currentDelivery + 1, rounds())),
                                          "", "", false);
}

void SurvivalManager::StartFirstDeliery() {
    announceRound();
    Invoke("StartFirstDeliveryAfterTimeout", kAnnounceDelay, [this] { StartFirstDeliveryAfterTimeout(); });
}

void SurvivalManager::StartFirstDeliveryAfterTimeout() {
    if (levelEnded()) return;
    _deliveryActive = true;
    // The round's own spawn time applies only from the second drop on. The level's first pallet
    // therefore falls about 2 + 6 = 8 s after StartFirstDeliery, a later round's first about 3 + 6
    // = 9 s after StartNextDelivery.
    _palletSpawnTimeCurrent = kFirstDropDelay;
    if (survival_) {
        survival_->SetNextSpawnTime(kFirstDropDelay);
        survival_->ShowNextPalletLabel();
    }
}

void SurvivalManager::StartNextDelivery() {
    if (_currentDelivery + 1 >= rounds()) return;  // a second press after the last round starts nothing
    // The pending call marks a round that is already announced. The test stands before the
    // increment, or a second press would skip a round.
    if (IsInvoking("StartFirstDeliveryAfterTimeout")) return;  // pressed twice
    _currentDelivery += 1;
    announceRound();
    if (survival_) survival_->RemovePauseBetweenDeliveries();
    _spawnedPalletsDuringThisDelivery = 0;
    Invoke("StartFirstDeliveryAfterTimeout", kNextRoundDelay, [this] { StartFirstDeliveryAfterTimeout(); });
}

void SurvivalManager::Update() {
    // Runs ahead of the returns below because the round's last pallets are still in the air when
    // _deliveryActive is already false.
    checkLandings();
    if (!_deliveryActive || _currentDelivery >= rounds()) return;
    if (!_spawnPaused) _palletSpawnTimeCurrent -= engine().time().deltaTime();
    if (_palletSpawnTimeCurrent > 0) return;
    const std::size_t round = static_cast<std::size_t>(_currentDelivery);
    // With a chance of 20, draws 1 to 20 give loot and 21 to 99 an ordinary pallet. A chance of 0
    // gives no loot; one of 99 or more gives nothing else, and the round would not end, since loot
    // does not count towards the schedule.
    const int r = engine().random().Range(1, 100);  // 1..99
    _palletSpawnTimeCurrent = _deliverySpawnTime[round];
    if (r > _lootPalletChance) {
        SpawnNextPallet(false);
        // Counts drops, not pallets: a schedule of 4 with _spawnCount 3 means 4 drops of 3
        // pallets, in line with TotalPallets.
        _spawnedPalletsDuringThisDelivery += 1;
        if (_spawnedPalletsDuringThisDelivery < _deliverySchedule[round]) {
            if (survival_) survival_->SetNextSpawnTime(_palletSpawnTimeCurrent);
        } else {
            FinishDelivery();
        }
    } else {
        SpawnNextPallet(true);
        if (survival_) survival_->SetNextSpawnTime(_palletSpawnTimeCurrent);
    }
}

void SurvivalManager::FinishDelivery() {
    _deliveryActive = false;
    Invoke("RoundCompletedNotificationAfterTimeout", kRoundFinishedBanner,
           [this] { RoundCompletedNotificationAfterTimeout(); });
    if (survival_) survival_->HideNextPalletLabel();
    // With 3 rounds, _currentDelivery 2 is the last: 2 + 1 >= 3 leads to the finish, while 0 and 1
    // lead to the pause.
    if (_currentDelivery + 1 >= rounds())
        Invoke("FinishAfterTimeout", kAfterRound, [this] { FinishAfterTimeout(); });
    else
        Invoke("NextRoundAfterTimeout", kAfterRound, [this] { NextRoundAfterTimeout(); });
}

void SurvivalManager::RoundCompletedNotificationAfterTimeout() {
    if (levelEnded() || !session_) return;
    session_->ShowChallengeCompletedPopup(LocalisedText(engine(), "UI_RoundFinished"), "", "", false);
}

void SurvivalManager::NextRoundAfterTimeout() {
    if (levelEnded()) return;
    // No timer goes on from here: the next round waits for StartNextDelivery.
    if (survival_) survival_->SetPauseBetweenDeliveries();
}

void SurvivalManager::FinishAfterTimeout() {
    if (levelEnded()) return;
    if (lm_) lm_->ShowFinishLocation();
}

// Called directly at the start of a drop, without a delay of its own. It registers one pallet for
// an ordinary drop and SpawnNextPallet adds the others, so two pallets register as 1 + 1 and three
// as 1 + 2. Loot is not registered.
void SurvivalManager::NotifyAfterTimeout(bool loot) {
    Random& random = engine().random();
    if (loot) {
        if (session_)
            session_->ShowChallengeCompletedPopup(
                LocalisedText(engine(), kLootKeys[static_cast<std::size_t>(random.Range(0, 2))]), "", "", false);
        return;
    }
    if (session_) {
        session_->ShowChallengeCompletedPopup(
            LocalisedText(engine(), kNewPalletKeys[static_cast<std::size_t>(random.Range(0, 5))]), "", "", false);
        session_->RegisterPalletDelivery();
    }
}

// Gives null, with nothing created, for a missing template or position. Otherwise the copy is
// placed and its variant chosen before it is switched on, and it is then watched by checkLandings.
GameObject* SurvivalManager::copyAt(GameObject* templ, std::size_t position, bool pickVariant) {
    if (!templ || position >= _spawnPositions.size() || !_spawnPositions[position]) return nullptr;
    GameObject& copy = engine().Instantiate(*templ, _droppedPalletsParent);
    const Transform& at = _spawnPositions[position]->transform();
    copy.transform().setPosition(at.position());
    copy.transform().setRotation(at.rotation());
    if (pickVariant && !copy.children().empty()) {
        const auto& variants = copy.children();
        // The upper bound is excluded: four variants give 0 to 3, and the other three are switched
        // off.
        const int shown = engine().random().Range(0, static_cast<int>(variants.size()));
        for (std::size_t i = 0; i < variants.size(); ++i) variants[i]->SetActive(static_cast<int>(i) == shown);
    }
    copy.SetActive(true);
    dropped_.push_back(&copy);
    falling_.push_back({&copy, 0});
    return &copy;
}

void SurvivalManager::SpawnNextPallet(bool loot) {
    NotifyAfterTimeout(loot);
    if (loot) ++lootDrops_;
    Random& random = engine().random();
    const std::size_t positions = _spawnPositions.size();
    // Called only in branches with two or more positions, so the range is never empty.
    const auto randomPosition = [&] { return static_cast<std::size_t>(random.Range(0, static_cast<int>(positions))); };
    GameObject* templ = loot ? _lootPallet : _randomPalletTemplate;
    const bool variant = !loot;
    if (_spawnCount == 1 && positions == 1) {
        copyAt(templ, 0, variant);
    } else if (_spawnCount == 1 && positions >= 2) {
        copyAt(templ, randomPosition(), variant);
    } else if (_spawnCount == 2 && positions == 2) {
        if (!loot) {
            copyAt(templ, 0, variant);
            copyAt(templ, 1, variant);
            if (session_) session_->RegisterPalletDelivery();
        } else if (random.Range(0, 101) > 84) {
            // The draw runs from 0 to 100, so 85 to 100, 16 values of 101, drop loot at both
            // positions; otherwise one random position gets it.
            copyAt(templ, 0, false);
            copyAt(templ, 1, false);
        } else {
            copyAt(templ, randomPosition(), false);
        }
    } else if (_spawnCount == 3 && positions == 3) {
        if (!loot) {
            for (std::size_t i = 0; i < 3; ++i) copyAt(templ, i, variant);
            if (session_) {
                session_->RegisterPalletDelivery();
                session_->RegisterPalletDelivery();
            }
        } else if (random.Range(0, 101) > 70) {
            // Draws of 71 to 100, 30 values of 101, drop a single loot pallet; on the others this
            // turn drops none.
            copyAt(templ, randomPosition(), false);
        }
    }
    // Any other combination drops nothing (the banner and the count above still happened).
}

// Holds the countdown where it is. Pallets already dropped are still watched.
void SurvivalManager::PauseSpawn() {
    _spawnPaused = true;
    if (survival_) survival_->HideNextPalletLabel();
}

void SurvivalManager::ResumeSpawn() {
    _spawnPaused = false;
    if (survival_) {
        // The label takes up the held time: paused with 2.5 s left, it goes on from 2.5 s.
        survival_->SetNextSpawnTime(_palletSpawnTimeCurrent);
        survival_->ShowNextPalletLabel();
    }
}

// Calls already scheduled are not cancelled here; they stop at their own levelEnded test.
void SurvivalManager::FailSurvivalMode() {
    _deliveryActive = false;
    if (survival_) survival_->RemovePauseBetweenDeliveries();
}

// ---- Stacked pallets -------------------------------------------------------------------------

// Every pallet still falling or settling looks under its solids for another pallet's. The
// contact report alone misses a pallet whose first contact was the floor (an edge) and that then
// tips onto a neighbour, and a landing the backend reports in the same step as the floor's.
void SurvivalManager::checkLandings() {
    if (falling_.empty()) return;
    const PhysicsWorld* world = engine().physics();
    const float dt = engine().time().deltaTime();
    std::array<Collider*, 8> found{};
    // The index moves on only at the end of the body: after an erase the next entry has slid into
    // place i and must be looked at too.
    for (std::size_t i = 0; i < falling_.size();) {
        Falling& f = falling_[i];
        bool settled = false;
        bool stacked = false;
        GameObject* culprit = nullptr;
        for (paletaDolna* body : f.pallet->GetComponentsInChildren<paletaDolna>()) {
            if (!body->gameObject().activeInHierarchy()) continue;
            const Rigidbody* rb = body->_PalletRb ? body->_PalletRb : body->gameObject().GetComponent<Rigidbody>();
            // Read before the physics test below, so a landed pallet still leaves the list when
            // there is no world to query.
            if (body->_landedOnGround) settled = true;
            if (!world || !rb) continue;
            QueryFilter filter;
            filter.tag = tags::Paleta;
            // Without this the pallet's own solids, which may carry the same tag, could be found
            // as the neighbour.
            filter.ignoreBody = rb;
            for (BoxCollider* box : body->gameObject().GetComponentsInChildren<BoxCollider>()) {
                if (box->isTrigger || !box->isActiveAndEnabled()) continue;
                const Transform& t = box->transform();
                const Vector3 scale = t.lossyScale();
                // A box 1.2 wide at scale 1 gives a half width of 0.6 - 0.05 = 0.55. The clamp
                // keeps boxes narrower than 0.1 from going negative, and abs allows for mirrored
                // scales.
                const Vector3 half{std::max(0.0f, box->size.x * 0.5f * std::abs(scale.x) - kSideInset),
                                   box->size.y * 0.5f * std::abs(scale.y),
                                   std::max(0.0f, box->size.z * 0.5f * std::abs(scale.z) - kSideInset)};
                // The slab from the collider's bottom face down by kBelowDepth.
                const Vector3 bottom = t.TransformPoint(box->center) - t.up() * half.y;
                // Half the depth below the bottom face, so the slab reaches from that face to 0.04
                // under it. It follows the box's own up axis and tilts with the pallet.
                const Vector3 centre = bottom - t.up() * (kBelowDepth * 0.5f);
                const std::size_t n = world->overlapBox(centre, {half.x, kBelowDepth * 0.5f, half.z}, t.rotation(),
                                                        std::span<Collider*>(found), filter);
                if (n > 0) {
                    stacked = true;
                    culprit = &body->gameObject();
                    break;
                }
            }
            if (stacked) break;
        }
        if (stacked) {
            engine().log().info("A dropped pallet landed on another pallet");
            // culprit is set wherever stacked is, so it is not null here. Clearing the list makes
            // this the only report for these pallets and leaves f dangling, hence the immediate
            // return.
            if (session_) session_->FailSurvivalMode(*culprit);
            falling_.clear();
            return;
        }
        // Time adds up only while a body reports the ground: at 60 updates a second, 1.5 s takes
        // about 90 of them.
        if (settled) f.restFor += dt;
        if (f.restFor >= kSettleSeconds) {
            falling_.erase(falling_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

// The values set here are the level's settings; the timers, counters and session pointers are
// filled in while it runs.
TROVANIX_REGISTER_COMPONENT(SurvivalManager) {
    fields.add("_randomPalletTemplate", &SurvivalManager::_randomPalletTemplate);
    fields.add("_spawnPositions", &SurvivalManager::_spawnPositions);
    fields.add("_spawnCount", &SurvivalManager::_spawnCount);
    fields.add("_deliverySchedule", &SurvivalManager::_deliverySchedule);
    fields.add("_deliverySpawnTime", &SurvivalManager::_deliverySpawnTime);
    fields.add("_lootPalletChance", &SurvivalManager::_lootPalletChance);
    fields.add("_lootPallet", &SurvivalManager::_lootPallet);
    fields.add("_droppedPalletsParent", &SurvivalManager::_droppedPalletsParent);
}

}  // namespace trovanix
