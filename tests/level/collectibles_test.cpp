// Collectibles and mini-challenge objects on the scripted backend, reporting to a recording
// session: letters and the poster, the snowball, nutcrackers, the basketball and bowling pins.

#include <gtest/gtest.h>

#include "level/Collectibles.h"
#include "level/PosterPanel.h"
#include "level/level_rig.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

using namespace trovanix;
using namespace trovanix::testing;
using nlohmann::json;

namespace {

// Which player setting ChangePlayerSettings writes; the difficulty itself is the second argument
// there.
constexpr int kDifficulty = 6;

// The objects are appended to the standard level, so its forklift, pallets and floor remain
// available to raise contacts with.
json levelWith(std::initializer_list<json> objects) {
    json scene = MakeLevelScene(LevelLayout{});
    for (const json& o : objects) scene["objects"].push_back(o);
    return scene;
}

// A trigger box with three looks below it. _childEnable counts from zero: Plain is 0 and Gold is
// 1, so 1 must swap the active Plain for the inactive Gold. The effect is found by its path, which
// is why the name is put in front of "/Looks/FX". Tests that check where the effect stays rely on
// the default position.
json collectible(const std::string& name, const std::string& letter, bool poster = false, json pos = {3, 1, 3}) {
    return {{"name", name},
            {"position", pos},
            {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}},
                                        {{"type", "CollectibleObject"}, {"_collectibleName", letter},
                                         {"_thisIsSafetyPoster", poster}, {"_childEnable", 1},
                                         {"_CollectFX", name + "/Looks/FX"}}})},
            {"children", json::array({{{"name", "Looks"},
                                       {"children", json::array({{{"name", "Plain"}},
                                                                 {{"name", "Gold"}, {"active", false}},
                                                                 {{"name", "FX"}, {"active", false}}})}},
                                      {{"name", "Spin"}, {"components", json::array({{{"type", "Animator"}}})}}})}};
}

// A solid sphere with a rigidbody, carrying the component named by type. The bowling pins use it
// as well, since their test only moves the transform.
json ball(const std::string& name, const std::string& type) {
    return {{"name", name},
            {"position", {2, 0.5, -4}},
            {"components", json::array({{{"type", "SphereCollider"}}, {{"type", "Rigidbody"}, {"mass", 2}},
                                        {{"type", type}}})}};
}

// An empty tag leaves the key out of the json altogether, so the object keeps whatever tag the
// loader gives by default.
json box(const std::string& name, const std::string& tag, bool trigger) {
    json o = {{"name", name}, {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", trigger}}})}};
    if (!tag.empty()) o["tag"] = tag;
    return o;
}

}  // namespace

TEST(Collectibles, LettersArePickedUpByTheForkliftOrAPushedPalletOnce) {
    LevelRig rig(levelWith({collectible("F", "F"), collectible("O", "O"), collectible("R", "R"), collectible("K", "K"),
                            box("Wall", "WallColliders", false)}));
    // The look it was given replaces the first look.
    EXPECT_FALSE(rig.object("F/Looks/Plain").activeSelf());
    EXPECT_TRUE(rig.object("F/Looks/Gold").activeSelf());
    // The spelled-out return type keeps this a reference; a deduced one would drop it and try to
    // return the collider by value.
    auto trigger = [&](const char* n) -> Collider& { return rig.component<BoxCollider>(n); };
    rig.physics->enterTrigger(trigger("F"), rig.component<BoxCollider>("Wall"));
    rig.physics->enterTrigger(trigger("F"), rig.forks());
    rig.physics->enterTrigger(trigger("O"), rig.bodyCollider(0));  // a pallet pushed into it
    rig.physics->enterTrigger(trigger("R"), rig.forkliftBody());
    rig.run(0.05);
    // Three different touchers collect here, in this order: the forks take F, a pallet takes O and
    // the forklift's body takes R.
    EXPECT_EQ(rig.session().letters, "FOR") << "a wall does not collect";
    auto& f = rig.component<CollectibleObject>("F");
    EXPECT_TRUE(f._collected);
    EXPECT_TRUE(rig.component<Animator>("F/Spin").GetBool("Collected"));
    EXPECT_FALSE(trigger("F").enabled()) << "its box collider is off";
    // The effect is shown, left where it was.
    GameObject& fx = rig.object("FX");
    EXPECT_TRUE(fx.activeSelf());
    // Collecting detaches the effect from the letter, so it is looked up as a root object and does
    // not vanish when the letter is switched off later. O and R leave theirs at the same default
    // place.
    EXPECT_EQ(fx.parent(), nullptr);
    EXPECT_EQ(fx.transform().position(), Vector3(3, 1, 3));
    // Collected once however often touched.
    f.CollectItem();
    // The exit gets a step of its own, so the next entry is a fresh touch and not the first one
    // continued.
    rig.physics->exitTrigger(trigger("R"), rig.forkliftBody());
    rig.run(0.05);
    rig.physics->enterTrigger(trigger("R"), rig.forkliftBody());
    rig.run(0.05);
    EXPECT_EQ(rig.session().letters, "FOR");
    EXPECT_FALSE(rig.component<CollectibleObject>("K")._collected);
    // A collected letter leaves the floor once its collect animation would have played.
    EXPECT_TRUE(rig.object("F").activeSelf());
    // By now 0.15 s have run since the contacts, and F was still active. The full collect time on
    // top of that takes it past the moment it is hidden.
    rig.run(CollectibleObject::kCollectedSeconds);
    EXPECT_FALSE(rig.object("F").activeSelf());
    EXPECT_TRUE(rig.object("K").activeSelf()) << "one not collected stays";
}

TEST(Collectibles, ThePosterAndTheLettersStayAwayWhereTheyCannotBeEarned) {
    struct Case {
        int difficulty;
        bool posterRecorded;
        bool poster, letters;  // shown
    };
    // Difficulties 0, 1 and 4 offer both. 2 drops only the poster, and 3 drops the letters too.
    // The last row is difficulty 0 again with the poster challenge already recorded, which hides
    // the poster and leaves the letters.
    const Case cases[] = {{0, false, true, true},  {1, false, true, true},  {4, false, true, true},
                          {2, false, false, true}, {3, false, false, false}, {0, true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        // The profile is filled in through the rig's setup callback because the objects are
        // checked as soon as the rig is built, with no time run in between.
        LevelRig rig(levelWith({collectible("Poster", "", true), collectible("K", "K")}), [&](PlayerDataManager& p) {
            p.ChangePlayerSettings(kDifficulty, c.difficulty);
            if (c.posterRecorded) p.UnlockChallenge4(7, 1);
        });
        EXPECT_EQ(rig.object("Poster").activeSelf(), c.poster);
        EXPECT_EQ(rig.object("K").activeSelf(), c.letters);
    }
}

TEST(Collectibles, ThePosterReportsThePosterChallenge) {
    LevelRig rig(levelWith({collectible("Poster", "", true)}));
    rig.physics->enterTrigger(rig.component<BoxCollider>("Poster"), rig.forkliftBody());
    rig.run(0.05);
    EXPECT_EQ(rig.session().postersFound, 1);
    // _thisIsSafetyPoster decides what is reported: a poster raises the poster count and must not
    // turn up among the letters.
    EXPECT_EQ(rig.session().letters, "");
}

TEST(SnowBall, GrowsWhileItRollsFasterOnSnowAndReportsItsSize) {
    json snow = box("SnowField", "Snow", true);
    json ice = box("IceField", "", true);
    LevelRig rig(levelWith({ball("Ball", "SnowBall"), snow, ice}));
    GameObject& b = rig.object("Ball");
    auto& rb = *b.GetComponent<Rigidbody>();
    auto& s = *b.GetComponent<SnowBall>();
    EXPECT_FLOAT_EQ(s._currentScale, 1) << "it starts at its own scale";
    // Standing: nothing grows, nothing is reported.
    rig.engine().Step(0.02);
    EXPECT_TRUE(rig.session().snowballSizes.empty());
    rig.physics->enterTrigger(rig.component<BoxCollider>("SnowField"), *b.GetComponent<Collider>());
    // The trigger entry needs a step before _isOnSnow is set; only then is the growth per step
    // measured.
    rig.engine().Step(0.02);
    ASSERT_TRUE(s._isOnSnow);
    rb.velocity = {5, 0, 0};
    float angle = 0;
    // Velocity alone does not turn the ball here, as the sliding check below shows, so each step
    // sets the rotation by hand. The angle has to keep adding up: setting the same rotation twice
    // would be no turn, and the ball would not grow.
    const auto rollOneStep = [&] {
        angle += 10;
        b.transform().setRotation(Quaternion::euler(0, angle, angle));
        rig.engine().Step(0.02);
    };
    float before = s._currentScale;
    rollOneStep();
    EXPECT_NEAR(s._currentScale - before, 0.01f, 1e-5f) << "5 m/s on snow: 5 / 500 a step";
    EXPECT_FLOAT_EQ(b.transform().localScale().x, s._currentScale);
    EXPECT_FLOAT_EQ(rig.session().snowballSizes.back(), s._currentScale);
    // Sliding without turning does not grow.
    before = s._currentScale;
    // The velocity is still 5 but the rotation is unchanged, so this step shows that speed without
    // a turn adds nothing.
    rig.engine().Step(0.02);
    EXPECT_FLOAT_EQ(s._currentScale, before);
    // Off the snow: 5 / 1500.
    rig.physics->exitTrigger(rig.component<BoxCollider>("SnowField"), *b.GetComponent<Collider>());
    // This step takes in the exit without turning the ball. The scale is read after it, so the
    // next roll is measured purely at the slower rate.
    rig.engine().Step(0.02);
    EXPECT_FALSE(s._isOnSnow);
    before = s._currentScale;
    rollOneStep();
    // About 0.0033 a step, a third of the 0.01 on snow; the tolerance is far too small to confuse
    // the two.
    EXPECT_NEAR(s._currentScale - before, 5.0f / 1500.0f, 1e-5f);
}

TEST(Nutcracker, AKnockCracksItOnce) {
    json nut = {{"name", "Nut"},
                {"components", json::array({{{"type", "BoxCollider"}}, {{"type", "Animator"}},
                                            {{"type", "Nutcracker"}, {"_animator", "Nut"}}})}};
    LevelRig rig(levelWith({nut}));
    Collider& c = rig.component<BoxCollider>("Nut");
    // Touching the floor is not a knock. The forklift then hits twice, with the contact ended in
    // between, so the second hit is a new contact and the count must still be 1.
    rig.physics->beginContact(c, rig.floor());
    rig.run(0.05);
    EXPECT_EQ(rig.session().nutcrackers, 0);
    rig.physics->beginContact(c, rig.forkliftBody());
    rig.run(0.05);
    rig.physics->endContact(c, rig.forkliftBody());
    rig.run(0.05);
    rig.physics->beginContact(c, rig.forkliftBody());
    rig.run(0.05);
    EXPECT_EQ(rig.session().nutcrackers, 1);
    EXPECT_TRUE(rig.component<Animator>("Nut").GetBool("Cracked"));
}

TEST(Basketball, TheGoalDeliversAndEndsTheLevelTwoSecondsLater) {
    LevelRig rig(levelWith({ball("Ball", "Basketball"), box("Bin", "RodeoTrash", false),
                            box("Goal", "RodeoFinishTrigger", true)}));
    GameObject& b = rig.object("Ball");
    auto& rb = *b.GetComponent<Rigidbody>();
    Collider& c = *b.GetComponent<Collider>();
    rig.physics->beginContact(c, rig.component<BoxCollider>("Bin"));
    rig.run(0.05);
    // The bin only changes the damping; the ball stays in play and can still score.
    EXPECT_FLOAT_EQ(rb.drag, 1);
    EXPECT_FLOAT_EQ(rb.angularDrag, 0.05f);
    EXPECT_FALSE(b.GetComponent<Basketball>()->_stopped) << "the bin slows it";
    rig.physics->enterTrigger(rig.component<BoxCollider>("Goal"), c);
    rig.run(0.05);
    EXPECT_EQ(rig.session().delivered, 1);
    EXPECT_TRUE(b.GetComponent<Basketball>()->_stopped);
    // The delivery counts at once but the summary waits. 0.05 + 1.8 = 1.85 s after the goal there
    // is none yet; another 0.3 s makes 2.15 s, past the two seconds.
    rig.run(1.8);
    EXPECT_EQ(rig.session().summaries, 0);
    rig.run(0.3);
    EXPECT_EQ(rig.session().summaries, 1);
    // Stopped: a wall afterwards fails nothing.
    rig.physics->beginContact(c, rig.floor());
    rig.run(0.05);
    EXPECT_TRUE(rig.session().rodeoFailures.empty());
}

TEST(Basketball, AWallOrAPalletFailsTheRodeoOnce) {
    for (const char* what : {"wall", "pallet"}) {
        SCOPED_TRACE(what);
        LevelRig rig(levelWith({ball("Ball", "Basketball")}));
        GameObject& b = rig.object("Ball");
        Collider& c = *b.GetComponent<Collider>();
        // The level's floor serves as the wall. The name is wrapped in a std::string because
        // comparing two char pointers would compare addresses, not text.
        rig.physics->beginContact(c, std::string(what) == "wall" ? rig.floor() : rig.bodyCollider(0));
        rig.run(0.05);
        ASSERT_EQ(rig.session().rodeoFailures.size(), 1u);
        EXPECT_EQ(rig.session().rodeoFailures[0], &b);
        EXPECT_FLOAT_EQ(b.GetComponent<Rigidbody>()->drag, 0.5f);
        // A second hit, on the other pallet, must not report again: the first failure settles the
        // attempt.
        rig.physics->beginContact(c, rig.bodyCollider(1));
        rig.run(0.05);
        EXPECT_EQ(rig.session().rodeoFailures.size(), 1u);
    }
}

TEST(BowlingPin, AKnockedPinCountsOneDeliveryAndAnUnmovedOneNone) {
    LevelRig rig(levelWith({ball("Pin1", "BowlingPin"), ball("Pin2", "BowlingPin")}));
    rig.run(1.0);
    EXPECT_EQ(rig.session().delivered, 0) << "pins standing where they stood count nothing";
    Transform& t = rig.object("Pin1").transform();
    // A shift of 0.04 is still tolerated. The next 0.02 brings the total to 0.06 and counts,
    // although that move is the smaller one: the distance is taken from where the pin first stood,
    // not from its last position.
    t.setLocalPosition(t.localPosition() + Vector3(0.04f, 0, 0));
    rig.run(0.05);
    EXPECT_EQ(rig.session().delivered, 0);
    t.setLocalPosition(t.localPosition() + Vector3(0.02f, 0, 0));
    rig.run(0.05);
    EXPECT_EQ(rig.session().delivered, 1);
    t.setLocalPosition(t.localPosition() + Vector3(1, 0, 0));
    rig.run(0.05);
    EXPECT_EQ(rig.session().delivered, 1) << "each pin once";
}

TEST(SnowBall, WithoutASessionItSaysSoOnceAndGoesOnGrowing) {
    // The last argument keeps the rig from loading the level itself. The empty interface scene
    // must be registered before load(), so that the level comes up with no session to report to.
    LevelRig rig(levelWith({ball("Ball", "SnowBall")}), {}, false);
    rig.engine().registerSceneBuilder("Ingame_UI", [](Scene&) {});
    rig.load();
    GameObject& b = rig.object("Ball");
    b.GetComponent<Rigidbody>()->velocity = {3, 0, 0};
    // Each pass turns the ball 10 degrees further, so it rolls on all ten steps while the message
    // may be logged only once.
    for (int i = 1; i <= 10; ++i) {
        b.transform().setRotation(Quaternion::euler(0, 10.0f * static_cast<float>(i), 0));
        rig.engine().Step(0.02);
    }
    EXPECT_EQ(rig.log().count("No UI :("), 1u);
    EXPECT_GT(b.GetComponent<SnowBall>()->_currentScale, 1.0f);
}

TEST(PosterTile, LocksUnlocksAndHidesItsExclamationHalfASecondLater) {
    // Locked starts hidden and Unlocked visible, the reverse of what Lock() leaves, so the first
    // call has a visible effect.
    json tile = {{"name", "Tile"},
                 {"components", json::array({{{"type", "Poster"}, {"_lockedState", "Tile/Locked"},
                                              {"_unlockedState", "Tile/Unlocked"}, {"_exclamation", "Tile/New"}}})},
                 {"children", json::array({{{"name", "Locked"}, {"active", false}}, {{"name", "Unlocked"}},
                                           {{"name", "New"}, {"active", false}}})}};
    LevelRig rig(levelWith({tile}));
    auto& p = rig.component<Poster>("Tile");
    p.Lock();
    EXPECT_TRUE(rig.object("Tile/Locked").activeSelf());
    EXPECT_FALSE(rig.object("Tile/Unlocked").activeSelf());
    p.Unlock();
    EXPECT_FALSE(rig.object("Tile/Locked").activeSelf());
    EXPECT_TRUE(rig.object("Tile/Unlocked").activeSelf());
    p.ShowExclamation();
    p.HideExclamation();
    // Hiding is delayed: at 0.4 s the mark is still there, at 0.6 s it is gone.
    rig.run(0.4);
    EXPECT_TRUE(rig.object("Tile/New").activeSelf());
    rig.run(0.2);
    EXPECT_FALSE(rig.object("Tile/New").activeSelf());
    // Shown again before it went: it stays.
    p.ShowExclamation();
    p.HideExclamation();
    // The mark is shown again 0.3 s into the wait. The check comes at 0.8 s, well after the
    // pending hide was due at 0.5 s, so showing it must have cancelled that hide.
    rig.run(0.3);
    p.ShowExclamation();
    rig.run(0.5);
    EXPECT_TRUE(rig.object("Tile/New").activeSelf());
}
