// The Bullet backend's contacts and trigger overlaps, as the game hears them through the shared
// dispatcher: Enter once, one Stay per pair per step, Exit once; tags and impulses; colliders
// leaving the world.

#include <map>

#include "platform/bullet_rig.h"

using namespace trovanix;
using trovanix::testing::BulletEventLog;
using trovanix::testing::BulletRig;

namespace {
// Events of one kind per step.
std::map<std::uint64_t, int> perStep(const BulletEventLog& log, const std::string& what) {
    std::map<std::uint64_t, int> out;
    for (const auto& e : log.events)
        if (e.what == what) ++out[e.step];
    return out;
}
}  // namespace

TEST(BulletContacts, ARestingBoxEntersOnceThenStaysOncePerStepWithItsWeightAsImpulse) {
    BulletRig r;
    GameObject& floor = r.floor();
    auto& floorLog = BulletRig::log(floor);
    GameObject& box = r.object("Box", {0, 1, 0});
    box.setTag("Paleta");
    BulletRig::body(box, 10);
    BulletRig::box(box, {1, 1, 1});
    auto& boxLog = BulletRig::log(box);
    r.steps(120);

    ASSERT_EQ(boxLog.count("enter"), 1);
    EXPECT_EQ(boxLog.count("exit"), 0);
    const auto& enter = boxLog.events.front();
    EXPECT_EQ(enter.what, "enter");
    EXPECT_EQ(enter.other, "Floor");
    EXPECT_EQ(enter.tag, "WallColliders");
    EXPECT_GT(enter.impulse.y, 0) << "the floor pushes the box up";
    // Four corners touch, yet the pair stays once per step, from the step after the Enter.
    const auto stays = perStep(boxLog, "stay");
    EXPECT_EQ(stays.size(), 120 - enter.step);
    for (const auto& [step, n] : stays) {
        EXPECT_GT(step, enter.step);
        EXPECT_EQ(n, 1) << "step " << step;
    }
    // At rest the floor carries the weight: m g dt per step, up on the box, down on the floor.
    EXPECT_NEAR(boxLog.events.back().impulse.y, 10 * 9.81f * 0.02f, 0.05f);
    ASSERT_FALSE(floorLog.events.empty());
    EXPECT_EQ(floorLog.events.front().tag, "Paleta");
    EXPECT_NEAR(floorLog.events.back().impulse.y, -10 * 9.81f * 0.02f, 0.05f);
    EXPECT_EQ(floorLog.count("enter", "Box"), 1);
}

TEST(BulletContacts, ContactsEndWhenBodiesPartAndBeginAgain) {
    BulletRig r;
    r.floor();
    GameObject& ball = r.object("Ball", {0, 0.2f, 0});
    Rigidbody& rb = BulletRig::body(ball, 1);
    BulletRig::ball(ball, 0.2f);
    auto& log = BulletRig::log(ball);
    r.steps(20);
    EXPECT_EQ(log.count("enter", "Floor"), 1);
    rb.velocity = {0, 4, 0};  // thrown up: off the floor for about 0.8 s
    r.steps(20);
    EXPECT_EQ(log.count("exit", "Floor"), 1);
    r.steps(60);
    EXPECT_EQ(log.count("enter", "Floor"), 2);
    EXPECT_EQ(log.count("exit", "Floor"), 1);
}

TEST(BulletContacts, ATriggerReportsOverlapsWithoutStoppingAnything) {
    BulletRig r;
    GameObject& zone = r.object("Zone", {0, 0, 0});
    zone.setTag("PaletaDeliveryPoint");
    BulletRig::box(zone, {2, 2, 2}, {}, true);
    auto& zoneLog = BulletRig::log(zone);
    GameObject& ball = r.object("Ball", {0, 3, 0});
    Rigidbody& rb = BulletRig::body(ball, 1);
    BulletRig::ball(ball, 0.25f);
    auto& ballLog = BulletRig::log(ball);
    r.steps(60);

    EXPECT_LT(ball.transform().position().y, -4.0f) << "a trigger does not hold a body up";
    EXPECT_LT(rb.velocity.y, -5.0f);
    EXPECT_EQ(zoneLog.count("tenter", "Ball"), 1);
    EXPECT_EQ(zoneLog.count("texit", "Ball"), 1);
    EXPECT_GT(zoneLog.count("tstay", "Ball"), 0);
    EXPECT_EQ(ballLog.count("tenter", "Zone"), 1);
    EXPECT_EQ(ballLog.count("texit", "Zone"), 1);
    EXPECT_EQ(ballLog.count("enter"), 0) << "no contact with a trigger";
    for (const auto& [step, n] : perStep(zoneLog, "tstay")) EXPECT_EQ(n, 1) << step;
}

TEST(BulletContacts, ATriggerOnABodyMovesWithItAndNamesItself) {
    // A delivery probe: a trigger child of a pallet body, resting in a delivery point's volume.
    BulletRig r;
    r.floor();
    GameObject& point = r.object("Point", {3, 0.25f, 0});
    BulletRig::box(point, {1.5f, 0.5f, 1.5f}, {}, true);
    auto& pointLog = BulletRig::log(point);
    GameObject& pallet = r.object("Pallet", {0, 0.1f, 0});
    pallet.setTag("Paleta");
    Rigidbody& rb = BulletRig::body(pallet, 20);
    BulletRig::box(pallet, {1, 0.2f, 1});
    GameObject& probe = r.object("Probe", {0, 0.15f, 0}, &pallet);
    probe.setTag("PaletaDeliveryPoint");
    BulletRig::box(probe, {0.5f, 0.1f, 0.5f}, {}, true);
    auto& palletLog = BulletRig::log(pallet);
    r.steps(10);
    EXPECT_EQ(pointLog.count("tenter"), 0) << "not there yet";
    EXPECT_EQ(palletLog.count("tenter"), 0) << "a body's own trigger is not an overlap";
    pallet.transform().setPosition({3, 0.1f, 0});
    r.steps(30);
    ASSERT_EQ(pointLog.count("tenter", "Probe"), 1) << "the probe moved with its body";
    EXPECT_EQ(pointLog.count("texit"), 0);
    EXPECT_EQ(pointLog.count("tenter", "Pallet"), 1) << "the body's own box is inside as well";
    EXPECT_EQ(palletLog.count("tenter", "Point"), 2) << "the body hears both of its colliders go in";
    EXPECT_NEAR(rb.velocity.magnitude(), 0, 0.05f);
}

TEST(BulletContacts, AColliderLeavingEndsItsPairsAtOnceForTheOtherSideOnly) {
    BulletRig r;
    GameObject& floor = r.floor();
    auto& floorLog = BulletRig::log(floor);
    GameObject& box = r.object("Box", {0, 0.5f, 0});
    BulletRig::body(box, 2);
    BulletRig::box(box, {1, 1, 1});
    auto& boxLog = BulletRig::log(box);
    GameObject& zone = r.object("Zone", {0, 0.5f, 0});
    BulletRig::box(zone, {3, 3, 3}, {}, true);
    auto& zoneLog = BulletRig::log(zone);
    r.steps(10);
    ASSERT_EQ(boxLog.count("enter", "Floor"), 1);
    ASSERT_EQ(zoneLog.count("tenter", "Box"), 1);
    const auto pairsBefore = r.world->pairCount();

    // The floor is switched off between steps: the box hears Exit now, the floor nothing.
    floor.GetComponent<BoxCollider>()->setEnabled(false);
    EXPECT_EQ(boxLog.count("exit", "Floor"), 1);
    EXPECT_EQ(floorLog.count("exit"), 0);
    EXPECT_EQ(r.world->pairCount(), pairsBefore - 1);
    // The box leaves with its object: the zone hears it go.
    box.SetActive(false);
    EXPECT_EQ(zoneLog.count("texit", "Box"), 1);
    EXPECT_EQ(boxLog.count("texit"), 0);
    EXPECT_EQ(r.world->pairCount(), 0u);
    r.steps(5);
    EXPECT_EQ(zoneLog.count("texit"), 1) << "nothing more for a pair that is gone";

    // Back again: it starts where its transform is, and the floor is back too.
    floor.GetComponent<BoxCollider>()->setEnabled(true);
    box.SetActive(true);
    r.steps(10);
    EXPECT_EQ(boxLog.count("enter", "Floor"), 2);
    EXPECT_EQ(zoneLog.count("tenter", "Box"), 2);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
}

TEST(BulletContacts, ACallbackSwitchingOffAColliderMidStepIsSafe) {
    // The pallet hides itself when it touches the floor (as a collected pallet does); the floor
    // hears its Exit at once and nothing after.
    class HideOnTouch : public Component {
        TROVANIX_COMPONENT(HideOnTouch)
    public:
        void OnCollisionEnter(const Collision&) override { gameObject().SetActive(false); }
    };
    BulletRig r;
    GameObject& floor = r.floor();
    auto& floorLog = BulletRig::log(floor);
    for (float x : {-2.0f, 0.0f, 2.0f}) {
        GameObject& b = r.object(x == 0 ? "Hider" : "Stayer", {x, 1, 0});
        BulletRig::body(b, 1);
        BulletRig::box(b, {0.5f, 0.5f, 0.5f});
        if (x == 0) b.AddComponent<HideOnTouch>();
    }
    r.steps(80);
    EXPECT_EQ(floorLog.count("enter", "Hider"), 1);
    EXPECT_EQ(floorLog.count("exit", "Hider"), 1);
    EXPECT_EQ(floorLog.count("stay", "Hider"), 0);
    EXPECT_EQ(floorLog.count("enter", "Stayer"), 2);
    EXPECT_EQ(floorLog.count("exit", "Stayer"), 0);
}

TEST(BulletContacts, ManyPairsAtOnceEachEnterOnceAndStayOncePerStep) {
    // More resting pairs than the backend's pair index takes: every one is still matched with
    // its pair from the step before.
    BulletRig r;
    GameObject& floor = r.floor();
    auto& floorLog = BulletRig::log(floor);
    constexpr int kSide = 12;  // 144 boxes on the floor
    std::vector<BulletEventLog*> logs;
    for (int i = 0; i < kSide * kSide; ++i) {
        GameObject& box = r.object("Box" + std::to_string(i), {(i % kSide) * 1.5f - 8, 0.6f, (i / kSide) * 1.5f - 8});
        BulletRig::body(box, 1);
        BulletRig::box(box, {1, 1, 1});
        logs.push_back(&BulletRig::log(box));
    }
    r.steps(60);
    for (const BulletEventLog* log : logs) {
        ASSERT_EQ(log->count("enter"), 1);
        EXPECT_EQ(log->count("exit"), 0);
        const auto stays = perStep(*log, "stay");
        for (const auto& [step, n] : stays) EXPECT_EQ(n, 1) << "step " << step;
        EXPECT_EQ(stays.size(), 60 - log->events.front().step);
    }
    EXPECT_EQ(floorLog.count("enter"), kSide * kSide);
    EXPECT_EQ(floorLog.count("exit"), 0);
}

TEST(BulletContacts, ASideThatGainsAListenerMidContactHearsItFromTheNextStep) {
    // Nobody listens at first; then the box takes a listener, and a trigger's object takes one.
    BulletRig r;
    r.floor();
    GameObject& box = r.object("Box", {0, 0.5f, 0});
    BulletRig::body(box, 5);
    BulletRig::box(box, {1, 1, 1});
    GameObject& zone = r.object("Zone", {0, 0.5f, 0});
    BulletRig::box(zone, {3, 3, 3}, {}, true);
    r.steps(20);
    auto& boxLog = BulletRig::log(box);
    r.steps(1);
    const auto stepped = r.e->time().fixedStepCount();
    EXPECT_EQ(boxLog.count("stay", "Floor"), 1) << "the pair went on unheard, and is heard now";
    EXPECT_EQ(boxLog.count("enter"), 0) << "it began before anyone listened";
    EXPECT_EQ(boxLog.count("tstay", "Zone"), 1);
    auto& zoneLog = BulletRig::log(zone);
    r.steps(2);
    EXPECT_EQ(zoneLog.count("tstay", "Box"), 2);
    EXPECT_EQ(boxLog.count("stay", "Floor"), 3);
    EXPECT_EQ(boxLog.events.back().step, stepped + 2);
}

TEST(BulletContacts, SleepingPairsStayEveryStepAndAWokenOneMovesOn) {
    // Two boxes come to rest and fall asleep (Bullet puts them to sleep after two still seconds);
    // their pairs go on staying, with the weight as impulse, until one is thrown up.
    BulletRig r;
    GameObject& floor = r.floor();
    auto& floorLog = BulletRig::log(floor);
    std::vector<BulletEventLog*> logs;
    std::vector<Rigidbody*> bodies;
    for (float x : {-1.5f, 1.5f}) {
        GameObject& box = r.object(x < 0 ? "Left" : "Right", {x, 0.5f, 0});
        bodies.push_back(&BulletRig::body(box, 4));
        BulletRig::box(box, {1, 1, 1});
        logs.push_back(&BulletRig::log(box));
    }
    r.steps(250);
    for (const BulletEventLog* log : logs) {
        ASSERT_EQ(log->count("enter", "Floor"), 1);
        const auto stays = perStep(*log, "stay");
        EXPECT_EQ(stays.size(), 250 - log->events.front().step);
        for (const auto& [step, n] : stays) EXPECT_EQ(n, 1) << "step " << step;
        EXPECT_NEAR(log->events.back().impulse.y, 4 * 9.81f * 0.02f, 0.02f);
    }
    bodies[0]->velocity = {0, 4, 0};
    r.steps(100);
    EXPECT_EQ(logs[0]->count("exit", "Floor"), 1);
    EXPECT_EQ(logs[0]->count("enter", "Floor"), 2) << "it landed again";
    EXPECT_EQ(logs[1]->count("exit"), 0);
    EXPECT_EQ(perStep(*logs[1], "stay").size(), 350 - logs[1]->events.front().step);
    EXPECT_EQ(floorLog.count("exit", "Left"), 1);
    EXPECT_EQ(floorLog.count("exit", "Right"), 0);
    EXPECT_NEAR(logs[1]->events.back().impulse.y, 4 * 9.81f * 0.02f, 0.02f);
}

TEST(BulletContacts, ATriggerOnABodySleepsWithItAndKeepsTheRulesOfItsOverlaps) {
    // A pallet at rest on the floor in a delivery point, its probe reaching through the point's
    // floor into the floor. Once the pallet sleeps its probe sleeps too (the world's only awake
    // things are a kinematic wand and its trigger), yet each overlap still stays once per step; the
    // wand still enters and leaves the sleeping probe, and the probe leaves the point when its
    // pallet is moved away.
    BulletRig r;
    GameObject& floor = r.floor();
    auto& floorLog = BulletRig::log(floor);
    GameObject& point = r.object("Point", {0, 0.25f, 0});
    BulletRig::box(point, {1.5f, 0.5f, 1.5f}, {}, true);
    auto& pointLog = BulletRig::log(point);
    GameObject& pallet = r.object("Pallet", {0, 0.1f, 0});
    BulletRig::body(pallet, 20);
    BulletRig::box(pallet, {1, 0.2f, 1});
    GameObject& probe = r.object("Probe", {0, 0.1f, 0}, &pallet);
    BulletRig::box(probe, {0.5f, 0.1f, 0.5f}, {0, -0.1f, 0}, true);  // y -0.05 .. 0.05
    GameObject& wand = r.object("Wand", {3, 0.1f, 0});
    BulletRig::body(wand, 1).isKinematic = true;
    BulletRig::ball(wand, 0.04f).isTrigger = true;
    auto& wandLog = BulletRig::log(wand);
    GameObject& gate = r.object("Gate", {6, 0, 0});
    BulletRig::box(gate, {0.1f, 0.1f, 0.1f}, {}, true);
    auto& gateLog = BulletRig::log(gate);

    r.steps(200);
    const std::uint64_t resting = r.e->time().fixedStepCount();
    r.steps(50);
    EXPECT_EQ(r.world->awakeCount(), 2u) << "the pallet and its probe sleep";
    auto staysOf = [](const BulletEventLog& log, const std::string& other) {
        std::map<std::uint64_t, int> out;
        for (const auto& e : log.events)
            if (e.what == "tstay" && e.other == other) ++out[e.step];
        return out;
    };
    for (const auto& [log, other] : {std::pair{&pointLog, "Probe"}, {&pointLog, "Pallet"}, {&floorLog, "Probe"}}) {
        SCOPED_TRACE(log->gameObject().name() + " with " + other);
        EXPECT_EQ(log->count("tenter", other), 1);
        EXPECT_EQ(log->count("texit", other), 0);
        const auto stays = staysOf(*log, other);
        for (std::uint64_t step = resting + 1; step <= resting + 50; ++step) EXPECT_EQ(stays.count(step), 1u) << step;
        for (const auto& [step, n] : stays) EXPECT_EQ(n, 1) << "one Stay per pair per step";
    }

    wand.transform().setPosition({0.2f, -0.05f, 0});  // into the sleeping probe, under the pallet's box
    r.steps(5);
    EXPECT_EQ(wandLog.count("tenter", "Probe"), 1);
    EXPECT_EQ(r.world->awakeCount(), 2u) << "a trigger wakes nothing";
    wand.transform().setPosition({3, 0.1f, 0});
    r.steps(5);
    EXPECT_EQ(wandLog.count("texit", "Probe"), 1);
    // A static trigger moved, or joining, into the sleeping probe meets it too.
    gate.transform().setPosition({-0.2f, -0.05f, 0});
    r.steps(5);
    EXPECT_EQ(gateLog.count("tenter", "Probe"), 1);
    gate.SetActive(false);
    gate.SetActive(true);
    r.steps(5);
    EXPECT_EQ(gateLog.count("tenter", "Probe"), 2);
    EXPECT_EQ(r.world->awakeCount(), 2u) << "the pallet slept on";
    const std::uint64_t before = gateLog.events.size();
    r.steps(5);
    EXPECT_EQ(gateLog.events.size(), before + 5) << "one Stay a step";

    pallet.transform().setPosition({4, 0.1f, 4});
    r.steps(5);
    EXPECT_EQ(pointLog.count("texit", "Probe"), 1) << "the woken probe left with its pallet";
    EXPECT_EQ(pointLog.count("texit", "Pallet"), 1);
    EXPECT_EQ(floorLog.count("texit", "Probe"), 0) << "still in the floor";
}
