// Scene start by level kind: the start popup, the head-up display groups, the objective banner as
// the popup closes, the difficulty line, the frame-rate cap, the winter look and the sound levels.

#include "core/AppStart.h"
#include "core/Settings.h"
#include "session/session_fixture.h"

using namespace trovanix;
using namespace trovanix::testing;

TEST(SessionStart, StartPopupHudAndObjectiveByLevelKind) {
    struct Case {
        const char* scene;
        int id;
        nlohmann::json fields;
        int difficulty;
        const char* popup;
        const char* button;
        std::vector<const char*> hidden;
        const char* objective;  // empty: none
    };
    // Only the groups listed as hidden are checked; a group left out is not thereby expected to
    // show. The level kind goes before the difficulty: the survival row has difficulty 4 yet
    // expects the survival popup, not the Extreme one. The time training row has difficulty 2,
    // which hides the timer on level 7 but is not expected to hide it here.
    const Case cases[] = {
        {"7", 7, {}, 0, "LevelStartPopup", "StartButton", {}, "Deliver the pallets"},
        {"7", 7, {}, 2, "LevelStartPopup", "StartButton", {"TimerGroup"}, "Deliver the pallets"},
        {"7", 7, {}, 3, "LevelStartPopupZen", "ZenPopupStartButton", {"TimerGroup", "CrashesCounter"}, "Deliver the pallets"},
        {"7", 7, {}, 4, "LevelStartPopupExtreme", "ExtremePopupStartButton", {}, "Deliver the pallets"},
        {"Sandbox", 1, {{"_SandboxMode", true}}, 0, "LevelStartPopupSandbox", "SandboxPopupStartButton",
         {"PalletsGroup", "CrashesGroup", "ForkGroup", "TimerGroup"}, ""},
        {"Random_1", 189, {{"_RandomMode", true}}, 0, "LevelStartPopupRandom", "RandomPopupStartButton", {}, ""},
        {"pp_1", 200, {{"_survivalMode", true}}, 4, "LevelStartPopupSurvival", "SurvivalPopupStartButton",
         {"ForkGroup", "TimerGroup"}, ""},
        {"t_1", 101, {{"_thisIsPalletsTraining", true}}, 0, "LevelStartPopupTrainingPallets", "PalletsPopupStartButton",
         {"ForkGroup", "CrashesGroup", "TimerGroup"}, "Deliver the pallets"},
        {"t_2", 102, {{"_thisIsChallengesTrainingFork", true}}, 0, "LevelStartPopupTrainingFork", "ForkPopupStartButton",
         {"PalletsGroup", "CrashesGroup", "TimerGroup"}, "Collect all four letters F, O, R, K"},
        {"t_3", 103, {{"_thisIsChallengesTrainingTime", true}}, 2, "LevelStartPopupTrainingTime", "TimePopupStartButton",
         {"ForkGroup", "CrashesGroup"}, "Finish in 02:00"},
        {"t_4", 104, {{"_thisIsChallengesTrainingCrashes", true}}, 0, "LevelStartPopupTrainingCrashes",
         "CrashesPopupStartButton", {}, "No crashes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " difficulty " + std::to_string(c.difficulty));
        SessionLevelOptions o;
        o.scene = c.scene;
        o.levelId = c.id;
        // A {} in the table makes a null JSON value, so it is replaced by the empty object that
        // managerFields holds by default.
        o.managerFields = c.fields.is_null() ? nlohmann::json::object() : c.fields;
        const int difficulty = c.difficulty;
        // The callback runs inside the SessionLevel constructor, before the scene is loaded. Set
        // any later, the difficulty would miss the choice of start popup.
        o.profile = [difficulty](PlayerDataManager& p) { p.ChangePlayerSettings(settings::kDifficulty, difficulty); };
        SessionLevel level(o);
        EXPECT_TRUE(level.shown(c.popup));
        // The controls stay locked and the on-screen buttons hidden for as long as the popup is
        // open; closing it releases both.
        EXPECT_TRUE(level.ui->controls().locked());
        EXPECT_FALSE(level.shown("OnScreenButtons"));
        level.closeStartPopup(c.button);
        EXPECT_FALSE(level.shown(c.popup));
        EXPECT_TRUE(level.shown("OnScreenButtons"));
        for (const char* group : c.hidden) EXPECT_FALSE(level.shown(group)) << group;
        // Fetched after the popup has closed, because that is when the objective banner appears.
        GameObject* banner = level.ui->banners().current();
        // Tests the first character, so an empty objective takes the branch that expects no banner
        // at all.
        if (*c.objective) {
            ASSERT_NE(banner, nullptr);
            EXPECT_EQ(level.bannerName(*banner), c.objective);
        } else {
            EXPECT_EQ(banner, nullptr);
        }
        // Comes last so that it covers loading, closing the popup and showing the banner.
        level.expectNoErrors();
    }
}

TEST(SessionStart, DifficultyLineTimeTaskAndSurvivalDifficulty) {
    // The stored numbers are not in order of hardness: 0 is Normal, 1 is Hard and 2 is Easy.
    const std::pair<int, const char*> lines[] = {{0, "Normal"}, {1, "Hard"}, {2, "Easy"}};
    for (auto [difficulty, text] : lines) {
        SessionLevelOptions o;
        // The value is copied into d because a structured binding cannot be captured by its own
        // name before C++20.
        o.profile = [d = difficulty](PlayerDataManager& p) { p.ChangePlayerSettings(settings::kDifficulty, d); };
        SessionLevel level(o);
        EXPECT_EQ(level.text("DifficultyLabel"), text);
        EXPECT_EQ(level.ui->flow().difficultySetting(), difficulty);
    }
    {
        SessionLevelOptions o;
        o.scene = "t_3";
        o.levelId = 103;
        o.managerFields = {{"_thisIsChallengesTrainingTime", true}};
        SessionLevel level(o);
        // The limit depends on the difficulty: it is 00:30 here, where the test sets none, and
        // 02:00 in the table above at difficulty 2.
        EXPECT_EQ(level.text("TrainingTimeTaskLabel"), "Finish the level in 00:30");
    }
    {
        SessionLevelOptions o;
        o.scene = "pp_2";
        o.levelId = 201;
        o.managerFields = {{"_survivalMode", true}};
        o.profile = [](PlayerDataManager& p) { p.ChangePlayerSettings(settings::kDifficulty, 4); };
        SessionLevel level(o);
        // The profile still asks for 4; the level overrides it for itself.
        EXPECT_EQ(level.ui->flow().difficultySetting(), 0) << "survival levels play at Normal";
        EXPECT_EQ(level.text("PalletsDeliveryStatusLabel"), "0");
    }
}

TEST(SessionStart, FrameRateCapAndSoundLevelsFromTheSettings) {
    // The setting is a position in a list, not a rate: 2 stands for 100 frames per second.
    const std::pair<int, int> rates[] = {{0, 30}, {1, 60}, {2, 100}, {3, 120}, {4, 144}};
    for (auto [value, fps] : rates) {
        SessionLevelOptions o;
        o.profile = [v = value](PlayerDataManager& p) {
            p.ChangePlayerSettings(settings::kFrameRateLimit, v);
            // Effects and music get opposite values, so mixing up the two settings would fail both
            // volume checks.
            p.ChangePlayerSettings(settings::kSoundEffects, 0);
            p.ChangePlayerSettings(settings::kMusic, 1);
        };
        SessionLevel level(o);
        EXPECT_EQ(level.e->time().targetFrameRate, fps);
        SoundManager& sound = *SoundManager::Instance(*level.e);
        EXPECT_FLOAT_EQ(sound.volume, 0);
        EXPECT_FLOAT_EQ(sound.musicVolume, 1);
    }
}

TEST(SessionStart, MusicFadesInToSevenTenthsOfTheMusicVolume) {
    SessionLevelOptions o;
    o.profile = [](PlayerDataManager& p) { p.ChangePlayerSettings(settings::kMusic, 1); };
    SessionLevel level(o);
    AudioSource& music = *level.object("BackgroundMusic").GetComponent<AudioSource>();
    // Not exactly zero, because loading already ran 0.01 s: 0.125 * 0.01 = 0.00125.
    EXPECT_LT(music.volume, 0.01f);
    level.run(2);
    EXPECT_NEAR(music.volume, 0.25f, 0.01f) << "0.125 per second";
    // About six seconds have now passed, which at 0.125 per second would give 0.75. The volume has
    // to stop at 0.7, reached after 5.6 s, and the fade has to end there.
    level.run(4);
    EXPECT_FLOAT_EQ(music.volume, 0.7f);
    EXPECT_FALSE(level.ui->flow().musicFadingIn());
}

TEST(SessionStart, WinterLevelsSpellXmas) {
    SessionLevelOptions o;
    o.scene = "winter_3";
    // No manager flag is set, so the winter look has to follow from the scene name or the id.
    o.levelId = 123;
    SessionLevel level(o);
    EXPECT_TRUE(level.ui->flow().winterLook());
    // Only the texts change. The objects keep their names, so LetterF shows X and LetterK shows S.
    EXPECT_EQ(level.text("LetterF") + level.text("LetterO") + level.text("LetterR") + level.text("LetterK"), "XMAS");
    EXPECT_EQ(level.object("LetterK").transform().localPosition(), Vector3(138, 0, 0));
    // The tree sprite is put into the coin's own field, so code that draws the gold coin needs no
    // winter case.
    EXPECT_EQ(level.ui->summaries().widgets()._goldCoinSprite, level.ui->summaries().widgets()._goldTreeSprite);
}
