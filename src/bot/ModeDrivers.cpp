#include "bot/ModeDrivers.h"

#include <cmath>
#include <cstdio>

#include "core/LevelIds.h"
#include "level/LevelManager.h"
#include "level/Pallet.h"
#include "level/RodeoLevelManager.h"
#include "level/SurvivalManager.h"
#include "platform/scene/Engine.h"

namespace trovanix::bot {

namespace {

// ---- Rodeo -------------------------------------------------------------------------------------

class RodeoDriver final : public ModeDriver {
public:
    RodeoDriver(Engine& engine, std::function<void(const std::string&)> trace) : engine_(engine), bot_(engine) {
        bot_.trace = std::move(trace);
    }

    ControlState step(Steering steering) override {
        if (!goalsSet_) {
            RodeoLevelManager* rodeo = FindRodeoLevelManager(engine_);
            if (!rodeo || rodeo->_pallets.size() != rodeo->_palletsDeliveryStatus.size()) return {};
            goals_.pallets = rodeo->_pallets;
            goals_.targets = rodeo->_palletsDeliveryLocations;
            goals_.status = &rodeo->_palletsDeliveryStatus;
            goals_.finish = rodeo->_finishLocation;
            goals_.container = rodeo->_palletsContainer;
            bot_.setGoals(&goals_);
            goalsSet_ = true;
        }
        return bot_.step(steering);
    }
    const DrivingBot& bot() const override { return bot_; }

private:
    Engine& engine_;
    DrivingBot bot_;
    LevelGoals goals_;
    bool goalsSet_ = false;
};

// ---- Pallet pressure ---------------------------------------------------------------------------

constexpr float kStoredWithin = 0.6f;     // a pallet this close to its bay's centre is stored
constexpr float kJobNeedsSeconds = 45.0f;  // a job starts only this long before the next drop

class SurvivalDriver final : public ModeDriver {
public:
    SurvivalDriver(Engine& engine, std::function<void(const std::string&)> trace)
        : engine_(engine), trace_(std::move(trace)) {}

    ControlState step(Steering steering) override {
        if (!manager_) {
            manager_ = engine_.FindObjectOfType<SurvivalManager>();
            lm_ = FindLevelManager(engine_);
            if (GameObject* bays = engine_.Find("StorageBays"))
                for (GameObject* bay : bays->children()) bays_.push_back(bay);
            if (!manager_ || !lm_) return {};
        }
        refreshDropped();
        // The finish: every pallet is down; park.
        if (!parking_ && lm_->_finishLocation && lm_->_finishLocation->activeInHierarchy() && !job_) {
            parking_ = true;
            startJob(-1);
        }
        if (job_) {
            refreshStatus();
            const ControlState s = job_->step(steering);
            // The job is done once its pallet is stored and the bot has backed out to choose again.
            if (!parking_ && job_->phase() == DrivingBot::Phase::Choose && jobPalletStored()) {
                note("pallet stored");
                last_ = std::move(job_);
                return {};
            }
            return s;
        }
        const int next = nextLanded();
        if (next >= 0 && safeToWork()) startJob(next);
        return {};
    }

    const DrivingBot& bot() const override {
        if (job_) return *job_;
        if (last_) return *last_;
        return idle_;
    }

    // Every pallet dropped so far has landed and stands in its bay.
    bool readyForNextRound() const override {
        if (job_ || !manager_ || nextLandedConst() >= 0) return false;
        std::size_t copies = 0;
        for (GameObject* copy : manager_->droppedPallets())
            if (copy->activeInHierarchy()) copies += copy->GetComponentsInChildren<palletBase>().size();
        return copies <= dropped_.size();
    }

private:
    struct Dropped {
        palletBase* pallet = nullptr;
        int bay = -1;
    };

    void note(const char* what) {
        if (trace_) trace_(std::string("survival: ") + what);
    }

    // The landed pallets, in drop order, each with its bay once it has one.
    void refreshDropped() {
        for (GameObject* copy : manager_->droppedPallets()) {
            for (palletBase* p : copy->GetComponentsInChildren<palletBase>()) {
                bool known = false;
                for (const Dropped& d : dropped_) known = known || d.pallet == p;
                if (known) continue;
                const paletaDolna* body = p->gameObject().GetComponentInChildren<paletaDolna>();
                if (!body || !body->_landedOnGround) continue;
                dropped_.push_back({p, -1});
            }
        }
    }

    bool stored(const Dropped& d) const {
        if (d.bay < 0 || !d.pallet->gameObject().activeInHierarchy()) return d.bay >= 0;
        const paletaDolna* body = d.pallet->gameObject().GetComponentInChildren<paletaDolna>();
        if (!body || body->_picked) return false;
        const Vector3 at = body->transform().position();
        const Vector3 bay = bays_[static_cast<std::size_t>(d.bay)]->transform().position();
        return std::hypot(at.x - bay.x, at.z - bay.z) <= kStoredWithin;
    }

    int nextLandedConst() const {
        for (std::size_t i = 0; i < dropped_.size(); ++i)
            if (!stored(dropped_[i]) && dropped_[i].pallet->gameObject().activeInHierarchy()) return static_cast<int>(i);
        return -1;
    }

    int nextLanded() {
        refreshDropped();
        return nextLandedConst();
    }

    // Nothing falls while the forklift is at the drop zone: between rounds, or long enough before
    // the next drop.
    bool safeToWork() const {
        return !manager_->_deliveryActive || manager_->_palletSpawnTimeCurrent > kJobNeedsSeconds;
    }

    void refreshStatus() {
        for (std::size_t i = 0; i < dropped_.size() && i < status_.size(); ++i)
            status_[i] = static_cast<int>(i) != jobPallet_ || stored(dropped_[i]);
    }

    bool jobPalletStored() const {
        return jobPallet_ >= 0 && stored(dropped_[static_cast<std::size_t>(jobPallet_)]);
    }

    int freeBay() const {
        for (std::size_t b = 0; b < bays_.size(); ++b) {
            bool taken = false;
            for (const Dropped& d : dropped_) taken = taken || d.bay == static_cast<int>(b);
            if (!taken) return static_cast<int>(b);
        }
        return -1;
    }

    // A fresh bot for one pallet (every other landed pallet stands as done, an obstacle), or for
    // the finish (index -1).
    void startJob(int index) {
        jobPallet_ = index;
        if (index >= 0) {
            Dropped& d = dropped_[static_cast<std::size_t>(index)];
            if (d.bay < 0) d.bay = freeBay();
            if (d.bay < 0) {
                note("no free storage bay left");
                return;
            }
        }
        goals_ = {};
        status_.assign(dropped_.size(), true);
        for (const Dropped& d : dropped_) {
            goals_.pallets.push_back(d.pallet);
            goals_.targets.push_back(d.bay >= 0 ? bays_[static_cast<std::size_t>(d.bay)] : nullptr);
        }
        if (index >= 0) status_[static_cast<std::size_t>(index)] = false;
        goals_.status = &status_;
        goals_.finish = lm_->_finishLocation;
        goals_.container = manager_->_droppedPalletsParent;
        job_ = std::make_unique<DrivingBot>(engine_);
        job_->trace = trace_;
        job_->setGoals(&goals_);
        note(index >= 0 ? "taking a landed pallet to its bay" : "to the finish");
    }

    Engine& engine_;
    std::function<void(const std::string&)> trace_;
    SurvivalManager* manager_ = nullptr;
    LevelManager* lm_ = nullptr;
    std::vector<GameObject*> bays_;
    std::vector<Dropped> dropped_;
    std::vector<bool> status_;
    LevelGoals goals_;
    std::unique_ptr<DrivingBot> job_;
    std::unique_ptr<DrivingBot> last_;
    DrivingBot idle_{engine_};
    int jobPallet_ = -1;
    bool parking_ = false;
};

}  // namespace

std::unique_ptr<ModeDriver> MakeModeDriver(Engine& engine, std::string_view scene,
                                           std::function<void(const std::string&)> trace) {
    const std::string_view kind = FirstNamePart(scene);
    if (kind == "r") return std::make_unique<RodeoDriver>(engine, std::move(trace));
    if (kind == "pp") return std::make_unique<SurvivalDriver>(engine, std::move(trace));
    return nullptr;
}

}  // namespace trovanix::bot
