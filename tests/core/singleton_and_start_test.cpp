/*
 * Exercises singletons, interface sounds, winter music, the tablet layout, scene start-up and the
 * mapping between level ids and scene names. The engine tests share one path: make a TestEngine,
 * set any device state, register builders under scene names, then call LoadScene, which runs the
 * builder and leaves the objects to be inspected. Work that belongs to a frame shows after Step.
 * Nothing is carried between tests, since the engine is a local. The LevelIds tests need no engine
 * and call plain lookup functions.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/AppStart.h"
#include "core/LevelIds.h"
#include "platform/scene/SceneFile.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TestEngine;

namespace {
class CloudSaveManagerStandIn : public Singleton<CloudSaveManagerStandIn> {
    TROVANIX_COMPONENT(CloudSaveManagerStandIn)
};
class SceneBound : public Singleton<SceneBound> {
    TROVANIX_COMPONENT(SceneBound)
};
}  // namespace

TEST(Singleton, CreatesOneNamedInstanceKeptAcrossLoads) {
    TestEngine e;
    SoundManager* a = SoundManager::Instance(*e);
    SoundManager* b = SoundManager::Instance(*e);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->gameObject().name(), "SoundManager (Singleton)");
    EXPECT_TRUE(e->isKeptAcrossLoads(a->gameObject()));
    // An empty scene is enough: loading it replaces the current one, so an instance that was not
    // kept would be gone.
    e->registerSceneBuilder("other", [](Scene&) {});
    e->LoadScene("other");
    EXPECT_EQ(SoundManager::Instance(*e), a);
}

TEST(Singleton, AfterQuitReturnsNoneWithWarning) {
    TestEngine e;
    // The instance has to exist before Quit, as the expected warning is about one already
    // destroyed.
    ASSERT_NE(CloudSaveManagerStandIn::Instance(*e), nullptr);
    e->Quit();
    EXPECT_EQ(CloudSaveManagerStandIn::Instance(*e), nullptr);
    EXPECT_TRUE(e.logSink->contains(
        LogLevel::Warning, "[Singleton] Instance 'CloudSaveManagerStandIn' already destroyed. Returning null."));
}

TEST(Singleton, SceneBoundInstanceIsFoundAgainAfterItsSceneReloads) {
    TestEngine e;
    e->registerSceneBuilder("level", [](Scene& s) { s.CreateObject("UI Root").AddComponent<SceneBound>(); });
    e->LoadScene("level");
    SceneBound* first = SceneBound::Instance(*e);
    ASSERT_NE(first, nullptr);
    // An instance that came with a scene must not be kept, or the reload below would leave the old
    // one beside the new.
    EXPECT_FALSE(e->isKeptAcrossLoads(first->gameObject()));
    e->LoadScene("level");
    SceneBound* second = SceneBound::Instance(*e);
    ASSERT_NE(second, nullptr);
    // The two pointers are not compared, because the first object is gone and its address may be
    // reused. The name tells the cases apart: an instance made on demand would be named with
    // "(Singleton)", as SoundManager's is.
    EXPECT_EQ(second->gameObject().name(), "UI Root");
}

TEST(SoundManager, PlaySelectedSoundUsesOverrideUnlessZero) {
    TestEngine e;
    SoundManager& sm = *SoundManager::Instance(*e);
    sm.SetVolume(0.3f);
    EXPECT_FLOAT_EQ(e->services().getOrCreate<UiSound>().globalVolume, 0.3f);
    // A volume of 0 means "no override", so this plays at the global 0.3, while the next call's
    // 0.5 is used as given.
    sm.PlaySelectedSound(AudioClip{"click"}, 0);
    sm.PlaySelectedSound(AudioClip{"click"}, 0.5f);
    const auto& plays = e->services().getOrCreate<UiSound>().history().recent();
    // Stops the test here if a play is missing, since the lines below index both entries, oldest
    // first.
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.3f);
    EXPECT_FLOAT_EQ(plays[1].volume, 0.5f);
    EXPECT_FLOAT_EQ(plays[1].pitch, 1.0f);
}

TEST(MusicPlayer, WinterScenesPickAWinterClip) {
    // The scene "12" is the control: an ordinary level name, for which the winter clips must be
    // left alone.
    for (const char* scene : {"winter_2", "12"}) {
        TestEngine e;
        e->registerSceneBuilder(scene, [](Scene& s) {
            GameObject& o = s.CreateObject("Music");
            auto& src = o.AddComponent<AudioSource>();
            src.clip = AudioClip{"default"};
            auto& m = o.AddComponent<MusicPlayer>();
            m._WinterInGameMusic = {AudioClip{"snow1"}, AudioClip{"snow2"}};
        });
        e->LoadScene(scene);
        auto* src = e->FindObjectOfType<AudioSource>();
        if (std::string(scene) == "12") {
            EXPECT_EQ(src->clip.name, "default");
            EXPECT_FALSE(src->isPlaying());
        } else {
            // Either clip passes, as the choice between them is not fixed. No frame is stepped, so
            // the choice must be made and playing by the time LoadScene returns.
            EXPECT_TRUE(src->clip.name == "snow1" || src->clip.name == "snow2");
            EXPECT_TRUE(src->isPlaying());
        }
    }
}

TEST(iPadUICorrections, TabletAspectSwitchesToFitWidthAndMovesGarageObjects) {
    for (float aspect : {1.33f, 1.78f}) {
        TestEngine e;
        // Set before the scene loads, because the correction is already expected to be done when
        // LoadScene returns.
        e->device().cameraAspect = aspect;
        e->registerSceneBuilder("menu", [](Scene& s) {
            GameObject& root = s.CreateObject("UI Root");
            auto& ui = root.AddComponent<UIRoot>();
            GameObject& driver = s.CreateObject("Driver");
            auto& fix = root.AddComponent<iPadUICorrections>();
            // The fields are filled in after AddComponent, so the correction has to act later than
            // that call to see them.
            fix.root = &ui;
            fix.driverCustomizationObject = &driver;
        });
        e->LoadScene("menu");
        auto* ui = e->FindObjectOfType<UIRoot>();
        auto* driver = e->Find("Driver");
        // 1.5 merely separates the two tested aspects, 1.33 (4:3) and 1.78 (16:9).
        if (aspect < 1.5f) {
            EXPECT_TRUE(ui->fitWidth);
            EXPECT_FALSE(ui->fitHeight);
            EXPECT_EQ(driver->transform().localPosition(), (Vector3{42.47f, -0.88f, 8.99f}));
        } else {
            EXPECT_FALSE(ui->fitWidth);
            EXPECT_TRUE(ui->fitHeight);
            // On a wide screen the object stays where it was created, at the origin.
            EXPECT_EQ(driver->transform().localPosition(), Vector3{});
        }
    }
}

TEST(AppStart, StartSceneReachesMainMenuAfterItsFirstFrame) {
    TestEngine e;
    // Both builders are registered before the first load, since the start scene asks for
    // "mainMenu" by itself during the frame.
    e->registerSceneBuilder("start", [](Scene& s) { s.CreateObject("Start").AddComponent<startSceneScript>(); });
    e->registerSceneBuilder("mainMenu", [](Scene& s) { s.CreateObject("Menu"); });
    e->LoadScene("start");
    EXPECT_EQ(e->activeSceneName(), "start");
    e->Step(1.0 / 60);
    EXPECT_EQ(e->activeSceneName(), "mainMenu");
    // The menu replaces the start scene rather than being added to it.
    EXPECT_FALSE(e->IsSceneLoaded("start"));
}

TEST(AppStart, LevelLoadsItsInterfaceBeforeAnyStart) {
    TestEngine e;
    // Records in its first Start whether the interface's root object can be found, which is what
    // other level components rely on.
    struct LooksUpUi : Component {
        TROVANIX_COMPONENT(LooksUpUi)
    public:
        bool found = false;
        void Start() override { found = engine().Find("UI Root") != nullptr; }
    };
    e->registerSceneBuilder("5", [](Scene& s) {
        GameObject& o = s.CreateObject("Level");
        o.AddComponent<ui_loader>();
        o.AddComponent<LooksUpUi>();
    });
    e->registerSceneBuilder("Ingame_UI", [](Scene& s) { s.CreateObject("UI Root"); });
    e->LoadScene("5");
    EXPECT_TRUE(e->IsSceneLoaded("Ingame_UI"));
    // The interface is added beside the level, which must remain the active scene.
    EXPECT_EQ(e->activeSceneName(), "5");
    // Start runs in this frame, so the probe's answer is read after it.
    e->Step(0.01);
    EXPECT_TRUE(e->FindObjectOfType<LooksUpUi>()->found);
    // Reloading the level does not load the interface twice.
    e->LoadScene("5", LoadSceneMode::Single);
    EXPECT_TRUE(e->IsSceneLoaded("Ingame_UI"));
    // The level and one interface make two. A second copy of the interface would give three, which
    // IsSceneLoaded alone would not reveal.
    EXPECT_EQ(e->loadedScenes().size(), 2u);
}

TEST(LevelIds, BothWays) {
    struct Case { int id; const char* scene; LevelKind kind; };
    // Each family has its own offset: "t_17" is 100 + 17 = 117, "r_10" is 171 + 10 = 181 and
    // "pp_1" is 199 + 1 = 200.
    for (auto c : {Case{0, "0", LevelKind::Tutorial}, Case{1, "1", LevelKind::Career}, Case{80, "80", LevelKind::Career},
                   Case{100, "t_0", LevelKind::Training}, Case{117, "t_17", LevelKind::Training},
                   Case{123, "winter_3", LevelKind::Special}, Case{157, "haloween_1", LevelKind::Special},
                   Case{172, "r_1", LevelKind::Rodeo}, Case{181, "r_10", LevelKind::Rodeo},
                   Case{200, "pp_1", LevelKind::PalletPressure}, Case{209, "pp_10", LevelKind::PalletPressure}}) {
        EXPECT_EQ(SceneNameForLevelId(c.id).value_or("?"), c.scene);
        EXPECT_EQ(LevelKindOfScene(c.scene), c.kind) << c.scene;
        EXPECT_EQ(LevelIdOfScene(c.scene).value_or(-1), c.id) << c.scene;
    }
    EXPECT_EQ(LevelKindOfScene("Random_3"), LevelKind::RandomDelivery);
    EXPECT_EQ(LevelIdOfScene("Random_3").value_or(-1), 189);
    EXPECT_EQ(LevelKindOfScene("mainMenu"), LevelKind::Unknown);
    // 90 lies in the gap between the last career level, 80, and the first training level, 100.
    EXPECT_FALSE(SceneNameForLevelId(90).has_value());
    // Adding the offset blindly would give 199. The number is past the family's last level, 17, so
    // there must be no id.
    EXPECT_FALSE(LevelIdOfScene("t_99").has_value());
}

TEST(LevelIds, SpecialSetsKeepWinterAndShareNoProgressEntry) {
    // Winter's ids are the ones saves already hold.
    for (int k = 0; k < 12; ++k) EXPECT_EQ(LevelIdOfScene("winter_" + std::to_string(k)).value_or(-1), 120 + k);
    struct Case { const char* scene; int id; };
    // Sets take twelve ids each from 120, so "easter_0" is 120 + 12 = 132 and "haloween_11" is 120
    // + 36 + 11 = 167. The "xxx" set starts at 210 instead, because 168 onwards would run into
    // Rodeo's 172 to 181.
    for (auto c : {Case{"easter_0", 132}, Case{"easter_11", 143}, Case{"summer_0", 144}, Case{"haloween_11", 167},
                   Case{"xxx_0", 210}, Case{"xxx_11", 221}}) {
        EXPECT_EQ(LevelIdOfScene(c.scene).value_or(-1), c.id) << c.scene;
        EXPECT_EQ(SceneNameForLevelId(c.id).value_or("?"), c.scene);
    }
    // Without a range check this would become 132, the id of "easter_0", and "easter_-1" below
    // would become 131, the id of "winter_11".
    EXPECT_FALSE(LevelIdOfScene("winter_12").has_value());
    EXPECT_FALSE(LevelIdOfScene("easter_-1").has_value());
    // Every id of every kind, one scene each: no entry of the 250-entry tables is shared.
    std::map<int, std::string> owner;
    // Notes which scene took an id. emplace does not replace an existing entry, so on a clash
    // owner still holds the earlier scene for the message. The ASSERT leaves just this lambda, so
    // later scenes are still claimed.
    const auto claim = [&](const std::string& scene) {
        const auto id = LevelIdOfScene(scene);
        ASSERT_TRUE(id.has_value()) << scene;
        EXPECT_GE(*id, 0);
        EXPECT_LT(*id, 250) << scene;
        EXPECT_TRUE(owner.emplace(*id, scene).second) << scene << " shares id " << *id << " with " << owner[*id];
    };
    for (int n = 0; n <= 80; ++n) claim(std::to_string(n));
    for (int n = 0; n <= 17; ++n) claim("t_" + std::to_string(n));
    // Walks the table itself, so a set added there is checked for clashes too.
    for (const auto& set : kSpecialSets)
        for (int k = 0; k < kSpecialSetLevels; ++k) claim(std::string(set.prefix) + "_" + std::to_string(k));
    for (int n = 1; n <= 10; ++n) claim("r_" + std::to_string(n)), claim("pp_" + std::to_string(n));
    claim("Random_1");
    claim("Sandbox");
    claim("Daily_1");
    // 131 is 120 + 11, the last level of the set at index 0. In the same way 167 is level 11 of
    // its set, and 168 is just past the block.
    EXPECT_EQ(SpecialSetOfLevelId(131).value_or(-1), 0);
    EXPECT_EQ(SpecialLevelNumber(167).value_or(-1), 11);
    EXPECT_FALSE(SpecialSetOfLevelId(168).has_value());
}
