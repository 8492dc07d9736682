#include <gtest/gtest.h>

#include "core/LocalisedText.h"
#include "core/Settings.h"
#include "level/Checkpoint.h"
#include "level/DeliveryTrigger.h"
#include "level/LevelManager.h"
#include "level/Pallet.h"
#include "level/level_rig.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"

using namespace trovanix;
using namespace trovanix::testing;

namespace {

bool markerBool(GameObject& marker, const char* name) {
    return marker.GetComponentInChildren<Animator>(true)->GetBool(name);
}

class Texts : public LocalisedTexts {
public:
    std::optional<std::string> find(std::string_view key) const override {
        if (key == "ParkTheForkliftLabel") return "Park the forklift";
        return std::nullopt;
    }
};

}  // namespace

TEST(PalletPickup, LiftingForOneSecondPicksUpAndMovesOnlyThatMarker) {
    LevelRig rig(LevelLayout{});
    GameObject& marker0 = rig.marker(0);
    GameObject& marker1 = rig.marker(1);
    // At start each marker hangs on its pallet's first anchor, 5 cm above the second.
    EXPECT_EQ(marker0.parent(), rig.palletOf(0).anchor(0));
    EXPECT_NEAR(marker0.transform().position().y, 0.2f, 1e-5f);

    // Touching without raising: no pick-up however long.
    rig.engage(1);
    rig.run(2.0);
    EXPECT_FALSE(rig.body(1)._picked);
    EXPECT_TRUE(rig.body(1)._activated) << "the first forklift contact arms the pallet";

    // Raised by 1 cm: picked up after one second, not before.
    ScriptedPhysicsWorld::raiseBody(rig.bodyRb(1), 0.01f);
    rig.run(0.9);
    EXPECT_FALSE(rig.body(1)._picked);
    rig.run(0.2);
    EXPECT_TRUE(rig.body(1)._picked);
    EXPECT_TRUE(rig.log().contains(LogLevel::Info, "Touch, picking up"));
    EXPECT_TRUE(rig.log().contains(LogLevel::Info, "Showing delivery location"));

    EXPECT_EQ(marker1.parent(), &rig.point(1));
    EXPECT_EQ(marker1.transform().position(), rig.point(1).transform().position());
    EXPECT_TRUE(markerBool(marker1, "FinalDestination"));
    EXPECT_EQ(rig.session().arrowTarget, &marker1);
    // The other marker sits on its own pallet, waiting.
    EXPECT_EQ(marker0.parent(), rig.palletOf(0).anchor(1));
    EXPECT_FALSE(markerBool(marker0, "FinalDestination"));
}

TEST(PalletPickup, AContactGapUnderOneSecondKeepsThePalletLiftedALongerOneDropsIt) {
    LevelRig rig(LevelLayout{});
    rig.pickUp(1);
    ASSERT_TRUE(rig.body(1)._picked);

    // The body contact breaks for 0.6 s while the forks still carry the pallet.
    rig.physics->endContact(rig.bodyCollider(1), rig.forkliftBody());
    rig.run(0.6);
    rig.physics->beginContact(rig.bodyCollider(1), rig.forkliftBody());
    rig.run(1.5);
    EXPECT_TRUE(rig.body(1)._picked);
    EXPECT_FALSE(rig.log().contains(LogLevel::Info, "No touch, dropping"));

    // Set down elsewhere and left: dropped one second later, the marker goes back onto its pallet.
    GameObject* arrowBefore = rig.session().arrowTarget;
    rig.setDown(1);
    rig.run(0.9);
    EXPECT_TRUE(rig.body(1)._picked);
    rig.run(0.2);
    EXPECT_FALSE(rig.body(1)._picked);
    EXPECT_TRUE(rig.body(1)._dropped);
    EXPECT_TRUE(rig.log().contains(LogLevel::Info, "No touch, dropping"));
    EXPECT_TRUE(rig.log().contains(LogLevel::Info, "Not delivered setting pickup location back"));
    GameObject& marker1 = rig.marker(1);
    GameObject* waitAt = rig.palletOf(1).anchor(1);
    EXPECT_EQ(marker1.parent(), waitAt);
    EXPECT_NEAR(marker1.transform().position().y, waitAt->transform().position().y + 0.01f, 1e-5f);
    EXPECT_FALSE(markerBool(marker1, "FinalDestination"));
    EXPECT_EQ(rig.session().arrowTarget, arrowBefore) << "a drop leaves the arrow alone";
}

TEST(Delivery, DwellOnTheOwnPointDeliversAnotherPalletsPointDoesNot) {
    LevelRig rig(LevelLayout{});
    rig.engine().services().set<LocalisedTexts>(std::make_shared<Texts>());
    RecordingSession& session = rig.session();

    // Pallet 0 on pallet 1's point for longer than the point's delay: no count either way.
    rig.pickUp(0);
    rig.setDown(0, 1);
    rig.run(1.5);
    EXPECT_EQ(session.delivered, 0);
    EXPECT_TRUE(rig.component<DeliveryTrigger>("DeliveryPoints/Point1")._delivered) << "the point counts itself";
    rig.takeOff(0, 1);
    rig.run(1.5);
    EXPECT_EQ(session.delivered, 0);

    // Pallet 1 onto its own point: delivered one second after it came to rest there.
    rig.pickUp(1);
    rig.setDown(1, 1);
    rig.run(0.9);
    EXPECT_EQ(session.delivered, 0);
    rig.run(0.2);
    EXPECT_EQ(session.delivered, 1);
    EXPECT_TRUE(markerBool(rig.marker(1), "Delivered"));
    EXPECT_EQ(session.arrowTarget, nullptr);
    EXPECT_FALSE(rig.object("Finish").activeSelf()) << "one pallet is still missing";

    // The second delivery shows the finish with the parking banner and points the arrow at it.
    rig.pickUp(0);
    rig.setDown(0, 0);
    rig.run(1.2);
    EXPECT_EQ(session.delivered, 2);
    EXPECT_TRUE(rig.object("Finish").activeSelf());
    EXPECT_EQ(session.arrowTarget, &rig.object("Finish"));
    EXPECT_EQ(session.popups, std::vector<std::string>{"Park the forklift"});

    // Driving into the finish ends the level once.
    rig.run(0.05);
    Collider& finish = *rig.object("Finish").GetComponent<Collider>();
    rig.physics->enterTrigger(finish, rig.finishProbe());
    rig.run(0.05);
    EXPECT_EQ(session.summaries, 1);
    EXPECT_TRUE(rig.object("Finish/Sign").GetComponent<Animator>()->GetBool("Delivered"));
    rig.physics->exitTrigger(finish, rig.finishProbe());
    rig.run(0.05);
    rig.physics->enterTrigger(finish, rig.finishProbe());
    rig.run(0.05);
    EXPECT_EQ(session.summaries, 1);
}

TEST(Delivery, UndeliveryHidesTheFinishAgainAndReEntryRestartsTheCountdown) {
    LevelLayout layout;
    layout.pallets = 1;
    LevelRig rig(layout);
    RecordingSession& session = rig.session();
    rig.pickUp(0);
    rig.setDown(0, 0);
    // The probe slips out and back in: the delay counts from the last entry.
    rig.run(0.7);
    rig.takeOff(0, 0);
    rig.run(0.1);
    rig.physics->enterTrigger(rig.pointTrigger(0), rig.probe(0));
    rig.run(0.9);
    EXPECT_EQ(session.delivered, 0);
    rig.run(0.2);
    ASSERT_EQ(session.delivered, 1);
    ASSERT_TRUE(rig.object("Finish").activeSelf());

    // Pushed off its point: after the delay the count drops, the arrow shows its marker, the finish goes.
    rig.takeOff(0, 0);
    rig.run(0.9);
    EXPECT_EQ(session.delivered, 1);
    rig.run(0.2);
    EXPECT_EQ(session.delivered, 0);
    EXPECT_FALSE(markerBool(rig.marker(0), "Delivered"));
    EXPECT_EQ(session.arrowTarget, &rig.marker(0));
    EXPECT_FALSE(rig.object("Finish").activeSelf());
}

TEST(Delivery, ASecondPalletOnAPointThatCountsItselfDeliveredWaits) {
    LevelLayout layout;
    layout.points = 2;
    LevelRig rig(layout);
    rig.pickUp(0);
    rig.setDown(0, 0);
    rig.run(1.2);
    ASSERT_EQ(rig.session().delivered, 1);
    // Pallet 1 pushed into pallet 0's point as well: nothing while pallet 0 is counted there.
    rig.physics->enterTrigger(rig.pointTrigger(0), rig.probe(1));
    rig.run(2.0);
    EXPECT_EQ(rig.session().delivered, 1);
}

TEST(Delivery, APalletPassingThroughAPointLeavesTheCountTrueToWhatStandsOnIt) {
    LevelRig rig(LevelLayout{});
    RecordingSession& session = rig.session();
    auto& trigger1 = rig.component<DeliveryTrigger>("DeliveryPoints/Point1");
    rig.pickUp(0);
    rig.setDown(0, 0);
    rig.run(1.2);
    rig.pickUp(1);
    rig.setDown(1, 1);
    rig.run(1.2);
    ASSERT_EQ(session.delivered, 2);
    ASSERT_TRUE(rig.object("Finish").activeSelf());

    // Pallet 0 is pushed through point 1 and out again (longer than the delay each way): pallet 1
    // stays counted while it stands there.
    rig.takeOff(0, 0);
    rig.physics->enterTrigger(rig.pointTrigger(1), rig.probe(0));
    rig.run(1.2);
    rig.takeOff(0, 1);
    rig.run(1.2);
    EXPECT_EQ(session.delivered, 1) << "pallet 0 left its own point";
    EXPECT_EQ(trigger1.visits().size(), 1u) << "the point forgets the pallet that passed through";
    EXPECT_TRUE(markerBool(rig.marker(1), "Delivered"));

    // Pallet 1 driven away afterwards: it stops counting, and the finish does not show with a pallet off.
    rig.takeOff(1, 1);
    rig.run(1.2);
    EXPECT_EQ(session.delivered, 0);
    EXPECT_FALSE(trigger1._delivered);
    EXPECT_FALSE(rig.object("Finish").activeSelf());

    // A pallet resting on another's point does not keep that point's own pallet from counting.
    rig.physics->enterTrigger(rig.pointTrigger(1), rig.probe(0));
    rig.run(1.2);
    rig.physics->enterTrigger(rig.pointTrigger(1), rig.probe(1));
    rig.run(1.2);
    EXPECT_EQ(session.delivered, 1);
    rig.physics->enterTrigger(rig.pointTrigger(0), rig.probe(0));
    rig.physics->exitTrigger(rig.pointTrigger(1), rig.probe(0));
    rig.run(1.2);
    EXPECT_EQ(session.delivered, 2);
    EXPECT_TRUE(rig.object("Finish").activeSelf());
}

TEST(Delivery, SkipParkingEndsTheLevelHalfASecondAfterTheLastDelivery) {
    LevelLayout layout;
    layout.pallets = 1;
    LevelRig rig(layout, [](PlayerDataManager& p) { p.ChangePlayerSettings(settings::kSkipParking, 1); });
    RecordingSession& session = rig.session();
    rig.pickUp(0);
    rig.setDown(0, 0);
    rig.run(1.0);
    ASSERT_TRUE(rig.engine().AdvanceUntil([&] { return session.delivered == 1; }, 0.2, 0.01));
    EXPECT_FALSE(rig.object("Finish").activeSelf());
    rig.run(0.45);
    EXPECT_EQ(session.summaries, 0);
    rig.run(0.1);
    EXPECT_EQ(session.summaries, 1);
    EXPECT_TRUE(session.popups.empty());
    rig.run(1.0);
    EXPECT_EQ(session.summaries, 1);
}

TEST(Delivery, HidingTheFinishWithinTheHalfSecondCancelsTheSkipParkingEnd) {
    LevelLayout layout;
    layout.pallets = 0;
    LevelRig rig(layout, [](PlayerDataManager& p) { p.ChangePlayerSettings(settings::kSkipParking, 1); });
    // A level without a finish says so and goes on.
    rig.manager()._finishLocation = nullptr;
    rig.manager().ShowFinishLocation();
    EXPECT_TRUE(rig.log().contains(LogLevel::Info, "Please set finish location in Level Manager!"));
    rig.run(1.0);
    EXPECT_EQ(rig.session().summaries, 0);

    // The session's failure path hides the finish (and ends the level its own way): no second end.
    rig.manager()._finishLocation = &rig.object("Finish");
    rig.manager().ShowFinishLocation();
    rig.manager().ShowFinishLocation();
    rig.run(0.2);
    rig.manager().HideFinishLocation();
    rig.run(1.0);
    EXPECT_EQ(rig.session().summaries, 0);
    rig.manager().ShowFinishLocation();
    rig.manager().ShowFinishLocation();
    rig.run(1.0);
    EXPECT_EQ(rig.session().summaries, 1) << "asked twice, ended once";
}

TEST(Delivery, TrainingLevelsShowTheFinishEvenWithSkipParking) {
    LevelLayout layout;
    layout.pallets = 0;
    LevelRig rig(layout, [](PlayerDataManager& p) { p.ChangePlayerSettings(settings::kSkipParking, 1); });
    rig.manager()._thisIsChallengesTrainingTime = true;
    EXPECT_TRUE(rig.manager().AllPalletsDelivered()) << "a level without pallets is complete";
    rig.manager().ShowFinishLocation();
    rig.run(1.0);
    EXPECT_TRUE(rig.object("Finish").activeSelf());
    EXPECT_EQ(rig.session().summaries, 0);
}

TEST(ReversedDelivery, APalletBlinksEightTimesOverThreeSecondsThenVanishesAndFreesPointZero) {
    LevelLayout layout;
    layout.reversed = true;
    layout.points = 1;
    LevelRig rig(layout);
    RecordingSession& session = rig.session();
    Animator& point0 = *rig.point(0).GetComponent<Animator>();
    EXPECT_TRUE(point0.GetBool("FinalDestination"));
    EXPECT_TRUE(rig.point(0).children()[0]->activeSelf()) << "point 0's marking shows from the start";

    rig.pickUp(1);
    EXPECT_FALSE(rig.marker(1).activeSelf()) << "while carried the marker is hidden";
    EXPECT_EQ(rig.marker(1).parent(), &rig.object("DeliveryPoints"));
    EXPECT_EQ(session.arrowTarget, &rig.point(0));

    rig.setDown(1, 0);
    Renderer& deck = *rig.pallet(1).findChild("Body/Deck")->GetComponent<Renderer>();
    ASSERT_TRUE(rig.engine().AdvanceUntil([&] { return session.delivered == 1; }, 1.2, 0.01));
    EXPECT_TRUE(point0.GetBool("Delivered"));
    EXPECT_EQ(session.arrowTarget, nullptr);

    // Watch the deck's renderer: 8 dark phases, then the pallet is gone 3.2 s after delivery.
    const double start = rig.engine().time().timeAsDouble();
    int blinks = 0;
    bool wasOn = true;
    while (rig.pallet(1).activeSelf() && rig.engine().time().timeAsDouble() - start < 5) {
        rig.run(0.01);
        const bool on = deck.enabled();
        if (wasOn && !on) ++blinks;
        wasOn = on;
    }
    const double took = rig.engine().time().timeAsDouble() - start;
    EXPECT_EQ(blinks, 8);
    EXPECT_NEAR(took, 3.2, 0.2);
    EXPECT_FALSE(rig.pallet(1).activeSelf());
    EXPECT_TRUE(deck.enabled()) << "it vanishes shown, not half-blinked";
    ASSERT_EQ(session.ticks.size(), 1u);
    EXPECT_EQ(session.ticks[0], rig.palletOf(1).anchor(0));
    EXPECT_FALSE(rig.object("Finish").activeSelf()) << "pallet 0 is still to come";
    auto& trigger0 = rig.component<DeliveryTrigger>("DeliveryPoints/Point0");
    EXPECT_FALSE(trigger0._delivered);
    EXPECT_FALSE(point0.GetBool("Delivered"));

    // Point 0 takes the next pallet; after it vanishes point 0 hides and the finish shows.
    rig.pickUp(0);
    rig.setDown(0, 0);
    rig.run(1.2 + 3.4);
    EXPECT_EQ(session.delivered, 2);
    EXPECT_FALSE(rig.pallet(0).activeSelf());
    EXPECT_FALSE(rig.point(0).activeSelf());
    EXPECT_TRUE(rig.object("Finish").activeSelf());
}

TEST(ReversedDelivery, APalletPushedOffPointZeroWhileBlinkingIsUndeliveredAndCountsOnceWhenBack) {
    LevelLayout layout;
    layout.reversed = true;
    layout.pallets = 1;
    layout.points = 1;
    LevelRig rig(layout);
    Renderer& deck = *rig.pallet(0).findChild("Body/Deck")->GetComponent<Renderer>();
    rig.pickUp(0);
    rig.setDown(0, 0);
    rig.run(1.2);
    ASSERT_EQ(rig.session().delivered, 1);
    ASSERT_TRUE(rig.palletOf(0).IsBlinking());

    rig.takeOff(0, 0);
    rig.run(1.2);
    EXPECT_FALSE(rig.palletOf(0).IsBlinking());
    EXPECT_EQ(rig.session().delivered, 0);
    EXPECT_TRUE(rig.marker(0).activeSelf());
    EXPECT_EQ(rig.session().arrowTarget, &rig.marker(0));
    rig.run(3.0);
    EXPECT_TRUE(rig.pallet(0).activeSelf());
    EXPECT_TRUE(deck.enabled());

    rig.physics->enterTrigger(rig.pointTrigger(0), rig.probe(0));
    rig.run(1.2);
    EXPECT_EQ(rig.session().delivered, 1);
    rig.run(3.4);
    EXPECT_FALSE(rig.pallet(0).activeSelf());
    EXPECT_TRUE(rig.object("Finish").activeSelf());
}

TEST(ReversedDelivery, PickingUpAnotherPalletStopsOneBlinkingInTheForksAndTakesItsCountBack) {
    LevelLayout layout;
    layout.reversed = true;
    layout.points = 1;
    LevelRig rig(layout);
    // Pallet 1 is lowered onto point 0 but the forklift still holds it: delivered while carried.
    rig.pickUp(1);
    ScriptedPhysicsWorld::raiseBody(rig.bodyRb(1), -0.1f);
    rig.physics->enterTrigger(rig.pointTrigger(0), rig.probe(1));
    rig.run(1.2);
    ASSERT_EQ(rig.session().delivered, 1);
    ASSERT_TRUE(rig.palletOf(1).IsBlinking());

    rig.pickUp(0);
    EXPECT_FALSE(rig.palletOf(1).IsBlinking());
    EXPECT_EQ(rig.session().delivered, 0) << "the stopped pallet no longer counts";
    EXPECT_TRUE(rig.marker(1).activeSelf());
    EXPECT_EQ(rig.marker(1).parent(), rig.palletOf(1).anchor(1));
    rig.run(4.0);
    EXPECT_TRUE(rig.pallet(1).activeSelf());
}
