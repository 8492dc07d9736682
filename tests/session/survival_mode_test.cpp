// Pallet pressure on the scripted backend with the real in-level interface: the rounds and their
// schedule, the loot chance on the seeded Random, the failures (a falling pallet touched, one that
// lands on another), the countdown, and the survival summary's numbers.

#include <gtest/gtest.h>

#include "core/Settings.h"
#include "level/Pallet.h"
#include "level/SurvivalManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "session/ModeScoring.h"
#include "session/session_fixture.h"

using namespace trovanix;
using namespace trovanix::testing;
using nlohmann::json;

namespace {

// Serves both as the id of the level played and as the key under which its progress is read back.
constexpr int kFirstSurvivalLevel = 200;

// The collider is the first component; callers append others to the same object. An empty tag
// leaves the field out altogether.
json box(const std::string& name, json pos, json size, const std::string& tag) {
    json o = {{"name", name}, {"position", pos},
              {"components", json::array({{{"type", "BoxCollider"}, {"size", size}}})}};
    if (!tag.empty()) o["tag"] = tag;
    return o;
}

// A dropped pallet: root with its two anchors and a body whose solids are tagged "Paleta".
json survivalPallet(const std::string& name, bool loot) {
    // The landing tests depend on this size: with a height of 0.15, a second pallet at 0.16 rests
    // on the first, and with a width of 1.2, one placed 1.2 to the side is flush with it.
    json body = box("Body", {0, 0, 0}, {1.2, 0.15, 1.0}, "Paleta");
    body["components"].push_back({{"type", "Rigidbody"}, {"mass", 25}});
    // The component sits on the body and not on the root, so tests reach it with
    // GetComponentInChildren.
    body["components"].push_back({{"type", "paletaDolna"}, {"_thisIsSurvivalPallet", true}, {"_isLootBox", loot}});
    return {{"name", name},
            {"components", json::array({{{"type", "palletBase"}}})},
            {"children", json::array({{{"name", "Hang"}, {"position", {0, 1.5, 0}}},
                                      {{"name", "Wait"}, {"position", {0, 0.15, 0}}},
                                      body})}};
}

// The schedule holds the drops of each round and spawnTime the seconds between them, so both lists
// need one entry per round. A drop makes spawnCount copies: the defaults give (3 + 4) * 2 = 14
// pallets. The loot chance is in percent. Tests fill the fields by position, so their order
// matters.
struct Drops {
    std::vector<int> schedule{3, 4};
    std::vector<float> spawnTime{5, 5};
    int spawnCount = 2;
    int positions = 2;
    int lootChance = 0;
};

SessionLevelOptions survivalLevel(const Drops& s) {
    SessionLevelOptions o;
    o.scene = "pp_1";
    o.levelId = kFirstSurvivalLevel;
    // With no pallets from the layout, the ones a test counts can only come from drops. Survival
    // mode is switched on through the layout, not through managerFields.
    o.layout.pallets = 0;
    o.layout.survival = true;
    json variants = {{"name", "PalletTemplate"},
                     {"children", json::array({survivalPallet("VariantA", false), survivalPallet("VariantB", false)})}};
    json spawns = {{"name", "Spawns"}, {"children", json::array()}};
    json positions = json::array();
    for (int i = 0; i < s.positions; ++i) {
        // The points are 4 apart on x, well over the pallet width of 1.2, so two copies of one
        // drop do not touch when each has its own point.
        spawns["children"].push_back({{"name", "Spawn" + std::to_string(i)}, {"position", {4.0 * i, 3, 6}}});
        positions.push_back("Spawns/Spawn" + std::to_string(i));
    }
    // Other objects are referred to by name or path, so these strings must match the objects added
    // below; renaming one there breaks the link here.
    json manager = {{"type", "SurvivalManager"},
                    {"_randomPalletTemplate", "PalletTemplate"},
                    {"_lootPallet", "LootTemplate"},
                    {"_spawnPositions", positions},
                    {"_spawnCount", s.spawnCount},
                    {"_deliverySchedule", s.schedule},
                    {"_deliverySpawnTime", s.spawnTime},
                    {"_lootPalletChance", s.lootChance},
                    {"_droppedPalletsParent", "Dropped"}};
    o.extraObjects = json::array({variants, survivalPallet("LootTemplate", true), spawns, {{"name", "Dropped"}},
                                  {{"name", "Survival"}, {"components", json::array({manager})}}});
    return o;
}

struct Survival : SessionLevel {
    explicit Survival(const Drops& s = {}) : SessionLevel(survivalLevel(s)) {}
    // Hides the base class's manager(), which returns the LevelManager. The inherited pallet() and
    // point() still use the base one, because the function is not virtual.
    SurvivalManager& manager() { return *object("Survival").GetComponent<SurvivalManager>(); }
    GameObject& dropped() { return object("Dropped"); }
    // Dropped pallets stay under this parent, so the number grows across rounds and includes loot
    // drops.
    std::size_t droppedCount() { return dropped().children().size(); }
    // The player keeps the landed pallets apart: each one is taken well away from the drop zone.
    void clearDropZone() {
        // Moved pallets stand 2 apart, more than their width of 1.2, at z -10 while the drops fall
        // at z 6. Each call places all of them again. Without it the next drop would land on an
        // earlier pallet and fail the level.
        float x = -15;
        for (GameObject* p : dropped().children()) {
            p->transform().setPosition({x, 0, -10});
            x += 2;
        }
    }
    void start() {
        click("SurvivalPopupStartButton");
        ASSERT_FALSE(ui->controls().locked());
    }
};

}  // namespace

TEST(SurvivalRules, StarsExperienceAndCashOfTheSummary) {
    // Schedule [3, 4] with two pallets a drop: N = 14, stars at 350, 700 and 1350 points.
    const StarThresholds t = SurvivalStarThresholds(static_cast<float>(SurvivalManager::TotalPallets({3, 4}, 2)));
    EXPECT_FLOAT_EQ(t.first, 350);
    EXPECT_FLOAT_EQ(t.second, 700);
    // The thresholds fit 25 * N, 50 * N and 100 * N - 50. The last one leaves no room for a crash:
    // 14 pallets with one crash score 1300, just short of 1350.
    EXPECT_FLOAT_EQ(t.third, 1350);
    struct Case {
        float dropped, crashes, score, xp, cash;
    } cases[] = {{14, 0, 1400, 4200, 14000}, {14, 1, 1300, 4200, 13000}, {2, 5, 0, 0, 0}, {0, 0, 0, 0, 0}};
    // Each dropped pallet is worth 100 points and each crash takes 100 away, down to zero: 2
    // pallets and 5 crashes give 0, not -300. Cash is ten times the score. Experience is 300 a
    // pallet whatever the crashes, but a score of zero leaves none, as the third case shows.
    for (const Case& c : cases) {
        const float score = SurvivalScore(c.dropped, c.crashes);
        EXPECT_FLOAT_EQ(score, c.score) << c.dropped << " dropped, " << c.crashes << " crashes";
        EXPECT_FLOAT_EQ(SurvivalExperience(c.dropped, score), c.xp);
        EXPECT_FLOAT_EQ(SurvivalCash(score), c.cash);
    }
}

TEST(SurvivalMode, RoundsDropTheirScheduleThenThePanelThenTheFinish) {
    Survival level;
    // The schedule counts drops, not pallets: (3 + 4) drops of two copies each.
    EXPECT_EQ(level.manager()._totalPalletsCount, 14);
    EXPECT_FALSE(level.shown("NextPalletGroup"));
    EXPECT_FALSE(level.shown("PalletTemplate"));  // the templates never fall themselves
    level.start();
    EXPECT_TRUE(level.shown("SurvivalHUD"));
    level.run(2.1);
    ASSERT_TRUE(level.manager()._deliveryActive);
    EXPECT_TRUE(level.shown("NextPalletGroup"));
    EXPECT_EQ(level.text("NextPalletTimer"), "00:05");  // counting down from 6 s
    // The first drop comes 6 s after the round starts: two copies, both counted.
    level.run(5.8);
    EXPECT_EQ(level.droppedCount(), 0u);
    level.run(0.3);
    ASSERT_EQ(level.droppedCount(), 2u);
    // In this mode a pallet counts as delivered when it drops; nobody has to carry it anywhere.
    EXPECT_EQ(level.ui->flow().delivered(), 2);
    // Each copy shows one variant.
    for (GameObject* copy : level.dropped().children()) {
        int shown = 0;
        for (GameObject* v : copy->children()) shown += v->activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, 1);
    }
    // Two more drops, 5 s apart, then the round is over.
    for (int drop = 2; drop <= 3; ++drop) {
        // Must come before each wait, while the pallets of the last drop still lie where the next
        // ones will fall.
        level.clearDropZone();
        level.run(5.0);
        EXPECT_EQ(level.droppedCount(), static_cast<std::size_t>(2 * drop));
    }
    EXPECT_FALSE(level.manager()._deliveryActive);
    EXPECT_FALSE(level.shown("NextPalletGroup"));
    level.clearDropZone();
    level.run(6.2);
    ASSERT_TRUE(level.shown("SurvivalRoundsPanel"));
    EXPECT_FALSE(level.shown("Finish"));
    level.click("NextRoundButton");
    EXPECT_FALSE(level.shown("SurvivalRoundsPanel"));
    // The index starts at zero, so 1 is the second round.
    EXPECT_EQ(level.manager()._currentDelivery, 1);
    // A later round has its own lead-in of about 3 s before the same 6 s countdown. Its first drop
    // brings the total from 6 to 8.
    level.run(3.0 + 6.1);
    EXPECT_EQ(level.droppedCount(), 8u);
    // The second round has four drops; the first has just fallen, and three more of two pallets
    // make 8 + 6 = 14.
    for (int drop = 2; drop <= 4; ++drop) {
        level.clearDropZone();
        level.run(5.0);
    }
    EXPECT_EQ(level.droppedCount(), 14u);
    EXPECT_EQ(level.ui->flow().delivered(), 14);
    level.clearDropZone();
    level.run(6.2);
    // After the last round: the finish, not the panel.
    EXPECT_FALSE(level.shown("SurvivalRoundsPanel"));
    EXPECT_TRUE(level.shown("Finish"));
    level.expectNoErrors();
}

TEST(SurvivalMode, TheCountdownBlinksFromFiveSecondsDownAndStopsForALongerOne) {
    // One round of three drops, 9 s apart, with a single pallet at a single point.
    Survival level(Drops{{3}, {9}, 1, 1, 0});
    level.start();
    level.run(2.1);  // the 6 s countdown shows 00:05 at once
    EXPECT_EQ(level.text("NextPalletTimer"), "00:05");
    EXPECT_TRUE(level.ui->survival().blinking());
    // About 0.9 s remain, which shows as 00:00 since fractions are cut. The blinking goes on until
    // the drop itself.
    level.run(5.0);
    EXPECT_EQ(level.text("NextPalletTimer"), "00:00");
    EXPECT_TRUE(level.ui->survival().blinking());
    level.run(1.0);  // the drop: the next countdown starts at 9 s
    ASSERT_EQ(level.droppedCount(), 1u);
    EXPECT_EQ(level.text("NextPalletTimer"), "00:08");
    EXPECT_FALSE(level.ui->survival().blinking());
    level.clearDropZone();
    // The countdown goes from about 8.9 to 5.4 s, which shows as 00:05. Blinking therefore begins
    // once less than 6 s remain, when the display reaches five.
    level.run(3.5);
    EXPECT_TRUE(level.ui->survival().blinking());
}

TEST(SurvivalMode, LootDropsFollowTheSeededChanceAndDoNotAdvanceTheRound) {
    // Every drop a loot drop (r is 1..99): the round never completes and nothing is counted.
    {
        // With r at most 99, a chance of 100 takes every drop. The round would need two ordinary
        // drops to end, and none comes.
        Survival level(Drops{{2}, {1}, 1, 1, 100});
        level.start();
        level.run(2.1 + 6.0);
        for (int i = 0; i < 5; ++i) {
            level.clearDropZone();
            level.run(1.0);
        }
        // A lower bound, because the drop that ended the first countdown may be counted on top of
        // the five in the loop.
        EXPECT_GE(level.manager().lootDrops(), 5);
        EXPECT_EQ(level.manager()._spawnedPalletsDuringThisDelivery, 0);
        EXPECT_EQ(level.ui->flow().delivered(), 0);
        EXPECT_TRUE(level.manager()._deliveryActive);
    }
    // Half the drops loot: the same seed gives the same drops, and the round still holds its
    // scheduled ordinary drops.
    auto run = [](std::vector<bool>& lootOrder) {
        // Each call builds a whole new level, so the random sequence starts afresh and two calls
        // can be compared.
        Survival level(Drops{{12}, {0.5f}, 1, 1, 50});
        level.start();
        level.run(2.1);
        // The step equals the 0.5 s between drops, so the zone is cleared before each one. Loot
        // drops lengthen the round by an unknown amount, so the loop waits for its end, with 200
        // steps as a limit.
        for (int step = 0; step < 200 && level.manager()._deliveryActive; ++step) {
            level.clearDropZone();
            level.run(0.5);
        }
        // Children are in the order of their drops, which makes the list a record of the sequence.
        // Neither variant of the ordinary template is loot, so it does not matter which one is
        // found.
        for (GameObject* p : level.dropped().children())
            lootOrder.push_back(p->GetComponentInChildren<paletaDolna>(true)->_isLootBox);
        EXPECT_EQ(level.manager()._spawnedPalletsDuringThisDelivery, 12);
        EXPECT_EQ(level.ui->flow().delivered(), 12);
        return level.manager().lootDrops();
    };
    std::vector<bool> first, second;
    const int loot = run(first);
    EXPECT_EQ(run(second), loot);
    EXPECT_EQ(first, second);
    // Without at least one loot drop, two equal sequences would prove nothing about the chance.
    EXPECT_GT(loot, 0);
    EXPECT_EQ(first.size(), static_cast<std::size_t>(12 + loot));
}

TEST(SurvivalMode, APalletLandingOnAnotherFailsTheLevelThreeSecondsLater) {
    // With one spawn point, both drops of the round fall at the same place.
    Survival level(Drops{{2}, {5}, 1, 1, 0});
    level.start();
    level.run(2.1 + 6.1);
    ASSERT_EQ(level.droppedCount(), 1u);
    // The first pallet stays where it landed; the second drop lands on it (even in the last round).
    GameObject& first = *level.dropped().children()[0];
    // Directly below the spawn point at x 0, z 6.
    first.transform().setPosition({0, 0, 6});
    level.run(5.0);
    ASSERT_EQ(level.droppedCount(), 2u);
    // The first pallet is 0.15 high, so this leaves a gap of 0.01. The pallet is placed by hand,
    // so the test does not depend on how long a fall takes.
    level.dropped().children()[1]->transform().setPosition({0, 0.16f, 6});  // resting on the first
    level.run(0.05);
    EXPECT_TRUE(level.ui->flow().ended());
    EXPECT_FALSE(level.shown("SurvivalHUD"));
    EXPECT_TRUE(level.shown("FailMessage"));
    // The level has ended and the message is up, but the summary has to wait for its three
    // seconds.
    EXPECT_FALSE(level.ui->flow().summaryDisplayed());
    level.run(3.0);
    EXPECT_TRUE(level.ui->flow().summaryDisplayed());
    EXPECT_TRUE(level.shown("SurvivalFailedScreen"));
    EXPECT_FALSE(level.shown("LevelSummaryScreenSurvival"));
    // A failure must leave no stars in the profile, even though pallets had dropped.
    EXPECT_EQ(level.profile->GetLevelProgress(kFirstSurvivalLevel), 0);
    EXPECT_FALSE(level.ui->summaries().figures().finished);
}

TEST(SurvivalMode, APalletBesideAnotherIsNoFailure) {
    Survival level(Drops{{2}, {5}, 1, 1, 0});
    level.start();
    level.run(2.1 + 6.1);
    // The counterpart of the stacking test: the centres are exactly one pallet width apart, so the
    // sides meet but neither pallet is above the other.
    level.dropped().children()[0]->transform().setPosition({1.2f, 0, 6});  // flush beside the spawn
    level.run(5.0);
    ASSERT_EQ(level.droppedCount(), 2u);
    level.dropped().children()[1]->transform().setPosition({0, 0, 6});
    level.run(0.5);
    EXPECT_FALSE(level.ui->flow().ended());
}

TEST(SurvivalMode, TouchingAFallingPalletOrAFirstContactWithAPalletFails) {
    // Both kinds of contact are tried in a new level each, since the first failure ends the level.
    for (const std::string other : {"Chassis", "PalletOnTheFloor"}) {
        Survival level(Drops{{2}, {5}, 1, 1, 0});
        level.start();
        level.run(2.1 + 6.1);
        ASSERT_EQ(level.droppedCount(), 1u);
        // The search skips inactive objects, so it finds the variant on show and not the hidden
        // one, whose collider takes no part. The collider sits on the same object as the component
        // found.
        Collider* pallet = level.dropped().children()[0]->GetComponentInChildren<paletaDolna>()->gameObject().GetComponent<Collider>();
        Collider* by = nullptr;
        if (other == "Chassis") {
            by = level.object("Chassis").GetComponent<Collider>();
        } else {
            // A pallet of the floor (not under the drop: only the reported contact decides).
            level.run(5.0);
            by = level.dropped().children()[1]->GetComponentInChildren<paletaDolna>()->gameObject().GetComponent<Collider>();
            level.dropped().children()[0]->transform().setPosition({-10, 0, -10});
        }
        // The contact is reported by hand, with the falling pallet first. The positions of the two
        // colliders do not need to touch.
        level.physics->beginContact(*pallet, *by);
        level.run(0.05);
        EXPECT_TRUE(level.ui->flow().ended()) << other;
        level.run(3.0);
        EXPECT_TRUE(level.shown("SurvivalFailedScreen")) << other;
    }
}

TEST(SurvivalMode, TheSummaryCountsTheDroppedPalletsAndCrashesIntoStarsAndRewards) {
    for (const float crashes : {0.0f, 1.0f}) {
        Survival level(Drops{{1}, {5}, 2, 2, 0});  // N = 2: stars at 50, 100 and 150
        level.profile->ChangePlayerSettings(settings::kDifficulty, 1);  // survival always plays Normal
        level.start();
        level.run(2.1 + 6.1);
        ASSERT_EQ(level.ui->flow().delivered(), 2);
        EXPECT_EQ(level.ui->flow().difficultySetting(), 0);
        level.clearDropZone();
        level.run(6.2);
        ASSERT_TRUE(level.shown("Finish"));
        // Set before the summary is requested, because the score is worked out from this count.
        level.ui->flow().setCrashes(crashes);
        level.ui->AdBeforeSummary();
        EXPECT_TRUE(level.shown("LevelSummaryScreenSurvival"));
        EXPECT_EQ(level.text("SurvivalCoin3Threshold"), "150");
        level.run(0.4);  // the skip button has slid in
        level.click("SurvivalSkipButton");
        // Skipping still needs a moment to complete, and the figures are final only once finished
        // is set.
        level.run(0.5);
        const LevelSummaries::Figures& f = level.ui->summaries().figures();
        ASSERT_TRUE(f.finished) << level.ui->summaries().updating() << " speed " << level.ui->summaries().countUpSpeed()
                                << " points " << level.text("SurvivalDeliveryPoints") << " crash " << level.text("SurvivalCrashPoints");
        // Two pallets give 200, or 100 with a crash. The second star is at exactly 100, so meeting
        // a threshold is enough to earn its star.
        EXPECT_FLOAT_EQ(f.score, 200 - 100 * crashes);
        EXPECT_EQ(f.starsReached, crashes == 0 ? 3 : 2);
        // The same in both runs: 300 for each of the two pallets, with no deduction for the crash.
        EXPECT_FLOAT_EQ(f.experience, 600);
        EXPECT_FLOAT_EQ(f.cash, 2000 - 1000 * crashes);
        EXPECT_EQ(level.text("SurvivalCashEarned"), crashes == 0 ? "$2,000" : "$1,000");
        EXPECT_EQ(level.profile->GetLevelProgress(kFirstSurvivalLevel), crashes == 0 ? 3 : 2);
        // The box opens for three stars and stays shut for two.
        EXPECT_EQ(f.rewardBoxOpened, crashes == 0);
        level.expectNoErrors();
    }
}

TEST(SurvivalMode, TheLettersDisplayIsHiddenAndEverySummaryButtonLeavesForThePalletPressureScreen) {
    // The summary: skip, then continue goes straight to the menu (one page, no rewards page).
    {
        Survival level(Drops{{1}, {5}, 1, 1, 0});
        EXPECT_FALSE(level.shown("ForkGroup"));
        level.start();
        EXPECT_FALSE(level.shown("ForkGroup"));
        level.run(2.1 + 6.1);
        level.clearDropZone();
        level.run(6.2);
        ASSERT_TRUE(level.shown("Finish"));
        EXPECT_FALSE(level.shown("ForkGroup"));
        level.ui->AdBeforeSummary();
        level.run(0.4);
        level.click("SurvivalSkipButton");
        level.run(0.5);
        ASSERT_TRUE(level.ui->summaries().figures().finished);
        level.run(0.4);  // the continue button has slid in
        // A first three-star run offers the reward box over the summary: opened and collected first.
        if (level.shown("BoxCollectButton")) {
            level.click("BoxCollectButton");
            level.run(0.5);
            level.click("RandomRewardCollectButton");
            level.run(0.6);
        }
        level.click("SurvivalContinueButton");
        EXPECT_EQ(level.e->activeSceneName(), "mainMenu");
        EXPECT_EQ(level.profile->_goToLevelSelection, 300);
    }
    // The failed screen: restart reloads the level, continue leaves for the same screen.
    for (const std::string button : {"SurvivalFailedRestartButton", "SurvivalFailedContinueButton"}) {
        SCOPED_TRACE(button);
        Survival level(Drops{{2}, {5}, 1, 1, 0});
        level.start();
        level.run(2.1 + 6.1);
        level.ui->FailSurvivalMode(*level.dropped().children()[0]);
        level.run(3.1);
        ASSERT_TRUE(level.shown("SurvivalFailedScreen"));
        level.click(button);
        if (button == "SurvivalFailedContinueButton") {
            EXPECT_EQ(level.e->activeSceneName(), "mainMenu");
            EXPECT_EQ(level.profile->_goToLevelSelection, 300);
        } else {
            level.run(0.1);
            level.refresh();
            EXPECT_EQ(level.e->activeSceneName(), "pp_1");
            EXPECT_FALSE(level.ui->flow().ended());
            EXPECT_TRUE(level.shown("LevelStartPopupSurvival"));
        }
    }
}
