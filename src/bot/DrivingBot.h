#pragma once
// The driving bot: plays a delivery level as a player would, through the driving controls only.
// It reads the level (LevelMap), plans around the walls and props (PathPlanner), steers along its
// routes (PathFollower) and works through the deliveries: line the forks up with a pallet's
// pockets on a straight run, drive in, lift until the pallet counts as picked up, carry it onto
// its delivery point, set it down, back out; then park in the finish. A run that goes wrong
// (forks off the pockets, a pallet off its point, no progress) backs off and tries again.
//
// It decides from what it sees now and from its own past decisions only, so the same level,
// seed and settings give the same run.

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "bot/ControlState.h"
#include "bot/LevelMap.h"
#include "bot/PathFollower.h"
#include "bot/PathPlanner.h"

namespace trovanix {
class Engine;
class PlayerDataManager;
class UIManager;
}  // namespace trovanix

namespace trovanix::bot {

class DrivingBot {
public:
    explicit DrivingBot(Engine& engine);

    // The controls for the coming frame (one physics step), for the way the level steers.
    ControlState step(Steering steering);

    enum class Phase {
        Waiting, Choose, ToCollectible, ToPallet, Insert, Lift, ToPoint, Place, Lower, AwaitDelivery,
        BackOut, Retreat, Unstick, Turn, ToFinish, Parked, GaveUp
    };
    Phase phase() const { return phase_; }
    static const char* name(Phase p);
    bool done() const { return phase_ == Phase::Parked || phase_ == Phase::GaveUp; }
    // Why the bot gave up (empty otherwise).
    const std::string& problem() const { return problem_; }
    const LevelMap& map() const { return map_; }
    // Straight runs into a pallet or onto a point that failed and were not tried again that way.
    int approachesFailed() const { return approachesFailed_; }
    // A mode's pallets and finish instead of the level manager's (set before the first step).
    void setGoals(const LevelGoals* goals) { map_.goals = goals; }

    // Receives a line on every change of phase (for a program's verbose output); unset: nothing
    // is formatted.
    std::function<void(const std::string&)> trace;

    // Drives through the letters, the poster and nutcrackers the level still asks for (a rodeo run,
    // scored on its time alone, leaves them).
    bool collectsItems = true;

    // Tuning.
    float cruiseSpeed = 3.0f;     // m/s on open floor
    float approachSpeed = 1.0f;   // m/s on the straight runs into a pallet or a point
    float leadInPallet = 5.0f;    // straight run before the forks reach a pallet
    float leadInPoint = 4.5f;     // straight run before a carried pallet reaches its point
    float leadOn = 2.5f;          // straight run onto the lead-in, where the search ends
    // The same, where no pallet leaves room for the long runs.
    float shortLeadInPallet = 2.5f;
    float shortLeadOn = 1.0f;
    float carryHeight = 0.22f;    // fork height while carrying
    float finishSpeed = 1.2f;     // m/s into the parking zone (it ends the level on entry)
    // Turning about on the spot: arcs at full lock at up to `turnSpeed`, slowing to `turnEndSpeed`
    // at an arc's end; done once the forklift faces within `turnDoneDegrees` of the way on (35
    // near walls), the rest of the turn is steered on the move.
    float turnSpeed = 1.4f;
    float turnEndSpeed = 0.5f;
    float turnDoneDegrees = 80;
    float cellSize = 0.2f;

private:
    struct Plan {
        Route approach;  // to the start of the straight run
        Route straight;  // the straight run
        P2 direction;    // of the straight run
        P2 end;          // where the axle stops
        float cost = 0;
    };

    void enter(Phase p);
    void buildGrid(int carriedOrTarget);
    bool planTo(P2 runEnd, P2 direction, float leadIn, int exclude, Plan& out);
    // The best way in to a pallet; a side whose cost cannot fall below `bound` is not searched.
    // `gridReady`: the grid of the current floor is already built.
    bool planPallet(int index, Plan& out, float bound = std::numeric_limits<float>::infinity(), bool gridReady = false);
    bool planPoint(int index, Plan& out);
    bool planFinish(Route& out);
    void startRetreat(Phase after, float distanceBack);
    // Starts a route in a phase; a route that begins behind the forklift first turns it about
    // on the spot in arcs at full lock, forward or in reverse, as the room around allows.
    void beginRoute(const Route& route, Phase phase);
    struct TurnLeg {
        float direction = 1;  // +1 forward, -1 reverse
        float steer = 1;      // +1 right, -1 left (full lock)
        float travel = 0;     // metres along the arc
    };
    bool planTurnLeg(TurnLeg& out);
    // The least room of the body's outline with the axle at `p` facing `f`.
    float bodyRoom(P2 p, P2 f) const;
    void note(const char* what);
    void startUnstick();
    // The approach under way (to a pallet's side, or onto its point along one heading) failed:
    // remembered, so that the next plan for that pallet takes another.
    void approachFailed();
    std::uint8_t& failedSides(std::vector<std::uint8_t>& table, int index);
    int nextPallet();
    // A pallet other than the one worked on that rides on the forks while the bot travels; -1 for none.
    int strayPalletOnForks() const;
    // The nearest letter or poster the level's challenges still ask for, with its route
    // in `collectRoute_`; -1 for none.
    int nextCollectible();
    bool wanted(const CollectibleInfo& c) const;
    bool allDelivered() const;
    bool delivered(int index) const;
    // The route follower's guidance for where the vehicle stands now.
    Guidance follow();
    // How close to the way on a turn about ends (in radians): `turnDoneDegrees` in the open,
    // 35 degrees near walls.
    float turnDoneAngle() const;
    // Along the approach route; at its end, the straight run of `straightPhase` begins.
    void approach(Phase straightPhase, ControlState& out);
    // Speed and steering towards the guidance, written into the state.
    void drive(const Guidance& g, ControlState& out);
    void throttle(float target, ControlState& out);
    void steer(float fraction, ControlState& out);
    void forks(float targetHeight, ControlState& out);
    void giveUp(std::string why);
    // Pallet centre in the body frame (x right, z forward of the body origin).
    P2 inBody(P2 world) const;

    Engine& engine_;
    const UIManager* ui_ = nullptr;
    const PlayerDataManager* profile_ = nullptr;  // found once the level is read
    LevelMap map_;
    PathPlanner planner_;
    PathFollower follower_;
    Phase phase_ = Phase::Waiting;
    Phase resume_ = Phase::Choose;  // after a retreat or an unstick
    std::string problem_;
    Steering steering_ = Steering::Wheel;

    int pallet_ = -1;  // the pallet being worked on
    int collectible_ = -1;              // the letter or poster being driven to
    std::vector<bool> passedBy_;        // collectibles a route reached without collecting them
    Route collectRoute_;
    Plan plan_;
    int tries_ = 0;    // straight runs tried for this pallet or point
    int side_ = 0;     // approach side chosen (for pallets)
    int pointHeading_ = 0;  // which of the point's four axes the carry plan runs along
    // Per pallet: bit s set when the approach from side s failed; bit k when the run onto its point
    // along heading k failed.
    std::vector<std::uint8_t> failedPalletSides_, failedPointHeadings_;
    int approachesFailed_ = 0;
    std::vector<bool> brushed_;  // pallets the forks caught on the way: planned around with room to spare
    std::uint64_t stepInPhase_ = 0;
    std::uint64_t steps_ = 0;
    float maxSpeedBound_ = 16;  // the controller's squared speed bound at full pedal
    P2 carriedOffset_;          // carried pallet's centre relative to the axle (along, across)
    // Progress watch.
    P2 watchPoint_;
    std::uint64_t watchStep_ = 0;
    int unsticks_ = 0;
    int liftsFailed_ = 0;  // lifts in a row that did not take the pallet
    // Where the forklift got stuck on the open floor: something the map does not hold.
    std::vector<Footprint> blockedSpots_;
    // Throttle and steering memory.
    bool pressing_ = false;
    float buttonRamp_ = 0;   // the controller's ramp of the held arrow button (+ right)
    float buttonSteer_ = 0;  // the steer angle it reaches, as a fraction of full lock (+ right)
    // Kept between plans, so that planning again reuses their storage.
    Plan candidate_, palletPlan_, bestPlan_;
    Route scratchRoute_;
    // Turning about.
    Phase afterTurn_ = Phase::Choose;
    P2 turnTowards_;  // the direction to face
    TurnLeg leg_;
    P2 legStart_;
    int legs_ = 0;
    bool carrying_ = false;
};

}  // namespace trovanix::bot
