#include "bot/ModeDrivers.h"

#include "bot/CheckpointCourse.h"

#include <cmath>
#include <cstdio>

#include "core/LevelIds.h"
#include "core/Tags.h"
#include "level/Collectibles.h"
#include "level/LevelManager.h"
#include "level/Pallet.h"
#include "level/RodeoLevelManager.h"
#include "level/SurvivalManager.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Engine.h"

namespace trovanix::bot {

namespace {

// ---- Rodeo -------------------------------------------------------------------------------------

// The goal of one drive to a point: no pallets, the point as the finish. `passThrough` is a folder
// whose colliders are not obstacles (the pins, the ball being pushed), so the route may run into it.
LevelGoals driveTo(GameObject* target, GameObject* passThrough) {
    LevelGoals g;
    g.finish = target;
    g.container = passThrough;
    return g;
}

class RodeoDriver final : public ModeDriver {
public:
    RodeoDriver(Engine& engine, std::function<void(const std::string&)> trace)
        : engine_(engine), trace_(std::move(trace)), bot_(std::make_unique<DrivingBot>(engine)) {
        bot_->trace = trace_;
        // A rodeo run is scored on its time: the letters are left to a person.
        bot_->collectsItems = false;
    }

    ControlState step(Steering steering) override {
        if (!rodeo_) {
            rodeo_ = FindRodeoLevelManager(engine_);
            if (!rodeo_ || rodeo_->_pallets.size() != rodeo_->_palletsDeliveryStatus.size()) {
                rodeo_ = nullptr;
                return {};
            }
            if (rodeo_->_isBowling) kind_ = Kind::Bowling;
            else if (rodeo_->_isBasketball) kind_ = Kind::Basketball;
            if (kind_ == Kind::Pallets) {
                goals_.pallets = rodeo_->_pallets;
                goals_.targets = rodeo_->_palletsDeliveryLocations;
                goals_.status = &rodeo_->_palletsDeliveryStatus;
                goals_.finish = rodeo_->_finishLocation;
                goals_.container = rodeo_->_palletsContainer;
                bot_->setGoals(&goals_);
            }
        }
        switch (kind_) {
            case Kind::Pallets: return bot_->step(steering);
            case Kind::Bowling: return bowling(steering);
            case Kind::Basketball: return basketball(steering);
        }
        return {};
    }
    const DrivingBot& bot() const override { return *bot_; }

private:
    enum class Kind { Pallets, Bowling, Basketball };

    void note(const std::string& what) {
        if (trace_) trace_("rodeo: " + what);
    }

    void startDrive(GameObject* target, GameObject* passThrough, const char* what) {
        goals_ = driveTo(target, passThrough);
        bot_ = std::make_unique<DrivingBot>(engine_);
        bot_->trace = trace_;
        bot_->collectsItems = false;
        bot_->setGoals(&goals_);
        note(what);
    }

    P2 axle() const { return bot_->map().body ? bot_->map().axlePoint() : P2{}; }

    // Bowling: drive into the nearest standing pin, the pins being no obstacle, until none stands.
    ControlState bowling(Steering steering) {
        if (pins_.empty()) {
            for (BowlingPin* pin : engine_.FindObjectsOfType<BowlingPin>()) pins_.push_back(pin);
            if (pins_.empty()) return {};
            pinsFolder_ = pins_.front()->gameObject().parent();
        }
        if (!target_ || !target_->activeInHierarchy() || targetPin_->_stopped) {
            BowlingPin* next = nullptr;
            float best = 0;
            const P2 from = axle();
            for (BowlingPin* pin : pins_) {
                if (pin->_stopped || !pin->gameObject().activeInHierarchy()) continue;
                const float d = distance(from, flat(pin->transform().position()));
                if (!next || d < best) next = pin, best = d;
            }
            if (!next) return {};  // every pin is down: the level ends by itself
            targetPin_ = next;
            target_ = &next->gameObject();
            startDrive(target_, pinsFolder_, "to the next standing pin");
        }
        return bot_->step(steering);
    }

    // Basketball: line up behind the ball on its line to the goal, then push it through the goal.
    ControlState basketball(Steering steering) {
        if (!ball_) {
            ball_ = engine_.FindObjectOfType<Basketball>();
            for (Collider* c : engine_.FindObjectsOfType<Collider>())
                if (c->isTrigger && c->CompareTag(tags::RodeoFinishTrigger)) goal_ = &c->gameObject();
            if (!ball_ || !goal_) return {};
            marker_ = &engine_.CreateObject("BotBallTarget");
        }
        if (ball_->_stopped) return {};  // in the goal, or failed: the level ends by itself
        const P2 ball = flat(ball_->transform().position());
        const P2 goal = flat(goal_->transform().position());
        const P2 dir = (goal - ball).normalized();
        const P2 line = (goal - pushFrom_).normalized();
        const bool offLine = stage_ == Stage::Push && std::fabs(side(line, ball - pushFrom_)) > kBallMovedAside;
        const P2 at = axle();
        const P2 point = flat(marker_->transform().position());
        if (stage_ == Stage::None || offLine) {
            // Well behind the ball on its line to the goal (the ball an obstacle on the way there),
            // then along the line up to it, so that the push starts straight.
            const P2 behind = ball - dir * kFarBehind;
            marker_->transform().setPosition({behind.x, 0, behind.z});
            stage_ = Stage::FarBehind;
            char text[96];
            std::snprintf(text, sizeof text, "lining up behind the ball at (%.1f, %.1f)", ball.x, ball.z);
            startDrive(marker_, nullptr, text);
        } else if (stage_ == Stage::FarBehind && distance(at, point) < kLinedUp) {
            const P2 near = ball - dir * kStandOff;
            marker_->transform().setPosition({near.x, 0, near.z});
            stage_ = Stage::LineUp;
            startDrive(marker_, nullptr, "up to the ball");
        } else if (stage_ == Stage::LineUp && distance(at, point) < kLinedUp) {
            const P2 through = goal + dir * kPastGoal;
            marker_->transform().setPosition({through.x, 0, through.z});
            pushFrom_ = ball;
            stage_ = Stage::Push;
            startDrive(marker_, &ball_->gameObject(), "pushing the ball into the goal");
        } else if (stage_ == Stage::Push && distance(at, point) < kLinedUp) {
            stage_ = Stage::None;  // through, and the ball is not in: line up again
        }
        return bot_->step(steering);
    }

    static constexpr float kFarBehind = 8.0f;      // metres behind the ball, where the line-up starts
    static constexpr float kStandOff = 3.5f;       // metres behind the ball, where the push starts
    static constexpr float kPastGoal = 1.0f;       // the push ends this far past the goal's centre
    static constexpr float kLinedUp = 0.8f;        // close enough to a drive's point
    static constexpr float kBallMovedAside = 1.5f;  // a ball pushed off the line is lined up again

    enum class Stage { None, FarBehind, LineUp, Push };

    Engine& engine_;
    std::function<void(const std::string&)> trace_;
    std::unique_ptr<DrivingBot> bot_;
    RodeoLevelManager* rodeo_ = nullptr;
    Kind kind_ = Kind::Pallets;
    LevelGoals goals_;
    // Bowling.
    std::vector<BowlingPin*> pins_;
    GameObject* pinsFolder_ = nullptr;
    BowlingPin* targetPin_ = nullptr;
    GameObject* target_ = nullptr;
    // Basketball.
    Basketball* ball_ = nullptr;
    GameObject* goal_ = nullptr;
    GameObject* marker_ = nullptr;  // the point the drive goes to (an empty object of the bot's)
    Stage stage_ = Stage::None;
    P2 pushFrom_;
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
    // Training (checkpoints, letters) and the tutorial (its zones) are courses to drive through.
    if (kind == "t" || LevelKindOfScene(scene) == LevelKind::Tutorial)
        return std::make_unique<CourseDriver>(engine, std::move(trace));
    return nullptr;
}

}  // namespace trovanix::bot
