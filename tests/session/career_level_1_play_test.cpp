// The first career level played from its start popup to its summary and back to the menu: the
// real level and interface scenes, the real forklift, and the scripted physics backend raising
// the contacts the forklift's colliders make.

#include <gtest/gtest.h>

#include <functional>

#include "core/Settings.h"
#include "level/LevelManager.h"
#include "level/Pallet.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ScriptedPhysics.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"
#include "support/TestEngine.h"
#include "vehicle/Forklift_Controller.h"

using namespace trovanix;
using namespace trovanix::testing;

namespace {

// Plays career level 1 on the loaded scenes, with physics contacts begun and ended by hand. The
// constructor builds the engine, installs the scripted physics world, selects level 1 and loads
// its scene; the tests then drive it by touching widgets by name and by moving pallets with lift
// and deliver. Those two share contact state: a pallet's floor contact, begun in the constructor,
// is ended by lift and begun again by deliver, so each pallet has to be lifted before it is
// delivered. Nothing happens between calls, because game time moves only when run advances it.
struct PlayedLevel1 {
    TestEngine e;
    ScriptedPhysicsWorld* physics = nullptr;
    PlayerDataManager* profile = nullptr;
    UIManager* ui = nullptr;
    BoxCollider* chassis = nullptr;
    BoxCollider* forks = nullptr;
    BoxCollider* finishProbe = nullptr;

    // The callback gets the profile after the level id is set and before the scene loads, so
    // settings it changes are already in place when the level's objects start. An empty function,
    // the default, is skipped.
    explicit PlayedLevel1(const std::function<void(PlayerDataManager&)>& setup = {}) {
        auto world = std::make_unique<ScriptedPhysicsWorld>();
        // The raw pointer is taken before the move, since the unique_ptr is empty once setPhysics
        // has been given the world. The engine holds the world from then on and this pointer only
        // observes it.
        physics = world.get();
        e->setPhysics(std::move(world));
        e->registerSceneBuilder("mainMenu", [](Scene& s) { s.CreateObject("Menu"); });
        profile = PlayerDataManager::Instance(*e);
        profile->SetLevelId(1);
        if (setup) setup(*profile);
        e->LoadScene("1");
        ui = UIManager::Instance(*e);
        GameObject& body = *e->Find("Forklift/Body");
        // Adds a tagged child with a box collider under the forklift's body. The tests hand these
        // probes to the physics world as the forklift's side of a contact, so chassis, forks and
        // finish detector can be touched separately.
        auto part = [&](const char* name, const char* tag) {
            GameObject& o = e->activeScene()->CreateObject(name, &body);
            o.setTag(tag);
            return &o.AddComponent<BoxCollider>();
        };
        chassis = part("ChassisProbe", "Widlak");
        forks = part("ForksProbe", "Forks");
        finishProbe = part("FinishProbe", "FinishCollider");
        // Begins the floor contact of the level's two pallets, 0 and 1, which lift later ends. The
        // two steps that follow let the scene run with the pallets at rest before a test looks at
        // it.
        for (int i = 0; i < 2; ++i) physics->beginContact(palletPart(i, "StringerMiddle"), floor());
        run(0.02);
    }
    void run(double s) { e->Advance(s, 0.01); }
    GameObject& ui_(const std::string& name) { return *e->findScene("Ingame_UI")->find(name); }
    bool shown(const std::string& name) { return ui_(name).activeInHierarchy(); }
    std::string text(const std::string& name) { return ui_(name).GetComponent<Label>()->text; }
    // Puts finger 3 on the widget's centre and leaves it there, so a pedal stays held through
    // later run calls until release lifts the same finger. The extra step lets the interface
    // handle the touch before the test goes on.
    void press(const std::string& name) {
        e->input().beginTouch(3, ui_(name).GetComponent<Widget>()->screenCenter());
        run(0.01);
    }
    void release() {
        e->input().endTouch(3);
        run(0.01);
    }
    void tap(const std::string& name) {
        press(name);
        release();
    }
    Collider& floor() { return *e->Find("Warehouse/Floor")->GetComponent<Collider>(); }
    GameObject& pallet(int i) { return *e->Find("Pallets/Pallet" + std::to_string(i)); }
    Collider& palletPart(int i, const char* part) {
        return *pallet(i).findChild(std::string("Body/") + part)->GetComponent<Collider>();
    }
    Collider& pointTrigger(int i) {
        return *e->Find("DeliveryPoints/DeliveryPoint" + std::to_string(i))->GetComponent<Collider>();
    }
    // Forks and chassis touch the pallet before the floor contact ends, so at no moment is the
    // stringer without a contact. The body then rises 0.2 and 1.2 s pass for the game to react to
    // the lifted pallet.
    void lift(int i) {
        physics->beginContact(palletPart(i, "StringerMiddle"), *forks);
        physics->beginContact(palletPart(i, "Load"), *chassis);
        run(0.1);
        physics->endContact(palletPart(i, "StringerMiddle"), floor());
        ScriptedPhysicsWorld::raiseBody(*pallet(i).findChild("Body")->GetComponent<Rigidbody>(), 0.2f);
        run(1.2);
    }
    // Undoes lift at the delivery point: the pallet's root moves there, the body drops the 0.2 it
    // was raised, and the floor contact begins before the fork and chassis contacts end. Without a
    // lift first, the body would end 0.2 too low and contacts would be ended that had never begun.
    void deliver(int i) {
        GameObject& target = *e->Find("DeliveryPoints/DeliveryPoint" + std::to_string(i));
        pallet(i).transform().setPosition(target.transform().position());
        ScriptedPhysicsWorld::raiseBody(*pallet(i).findChild("Body")->GetComponent<Rigidbody>(), -0.2f);
        physics->beginContact(palletPart(i, "StringerMiddle"), floor());
        physics->enterTrigger(pointTrigger(i), palletPart(i, "DeliveryProbe"));
        physics->endContact(palletPart(i, "StringerMiddle"), *forks);
        physics->endContact(palletPart(i, "Load"), *chassis);
        run(1.3);
    }
};

}  // namespace

TEST(CareerLevel1Play, FromTheStartPopupToTheSummaryAndBackToTheMenu) {
    PlayedLevel1 level;
    Forklift_Controller& forklift = *level.e->Find("Forklift/Body")->GetComponent<Forklift_Controller>();
    ASSERT_EQ(level.ui->controls().controlledForklift(), &forklift);
    GameObject& marker0 = *level.e->Find("Pallets/Pallet0/MarkerHang/Marker0");
    EXPECT_TRUE(level.shown("LevelStartPopup"));
    EXPECT_EQ(level.text("PalletsDeliveryStatusLabel"), "0/2");
    EXPECT_EQ(level.text("DifficultyLabel"), "Normal");

    // The popup holds the forklift: a pedal press does nothing and the clock stands.
    level.tap("StartButton");
    EXPECT_FALSE(level.shown("LevelStartPopup"));
    ASSERT_NE(level.ui->banners().current(), nullptr);
    EXPECT_EQ(level.ui->banners().current()->findChild("Name")->GetComponent<Label>()->text, "Deliver the pallets");
    // Closing the popup does not start the clock: after 3 s the label still reads 00:00. The pedal
    // press that follows does, and its 0.01 + 0.5 + 0.01 s account for the level time above 0.4.
    level.run(3);
    EXPECT_EQ(level.text("TimerLabel"), "00:00");

    level.press("ForwardPedal");
    level.run(0.5);
    EXPECT_TRUE(level.ui->controls().GetControls("forward"));
    level.release();
    EXPECT_GT(level.ui->flow().levelTime(), 0.4f);

    // Pallet 1 goes first, so when pallet 0 is lifted the arrow has to pick marker 0 for the
    // pallet being carried.
    level.lift(1);
    level.deliver(1);
    EXPECT_EQ(level.text("PalletsDeliveryStatusLabel"), "1/2");
    level.lift(0);
    EXPECT_EQ(level.ui->flow().arrowTarget(), &marker0);
    // The arrow over the forklift points at the marker's spot, level with itself.
    GameObject& arrow = *level.ui->controls().directionalArrow();
    EXPECT_TRUE(arrow.activeInHierarchy());
    // The height difference is dropped because the arrow stays level. The dot product of two unit
    // vectors is 1 only when they point the same way.
    Vector3 towards = marker0.transform().position() - arrow.transform().position();
    towards.y = 0;
    EXPECT_NEAR(Vector3::dot(arrow.transform().forward(), towards.normalized()), 1.0f, 1e-3f);
    EXPECT_NEAR(arrow.transform().forward().y, 0.0f, 1e-4f);
    level.deliver(0);
    EXPECT_EQ(level.text("PalletsDeliveryStatusLabel"), "2/2");
    GameObject* finish = level.e->Find("Finish");
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(level.ui->flow().arrowTarget(), finish);
    ASSERT_NE(level.ui->banners().current(), nullptr);
    EXPECT_EQ(level.ui->banners().current()->findChild("Name")->GetComponent<Label>()->text, "Park the forklift");

    level.run(20);
    const float before = level.ui->flow().levelTime();
    level.physics->enterTrigger(*finish->GetComponent<Collider>(), *level.finishProbe);
    level.run(0.05);
    EXPECT_TRUE(level.ui->flow().summaryDisplayed());
    EXPECT_TRUE(level.shown("LevelSummaryScreen"));
    EXPECT_FALSE(level.shown("ForkliftControls"));
    EXPECT_FALSE(forklift._isControlled);
    level.run(2);
    // Another 2.05 s have run since the reading was taken, so a clock still going would miss the
    // 0.1 tolerance by far.
    EXPECT_NEAR(level.ui->flow().levelTime(), before, 0.1f) << "the clock stopped with the level";
    EXPECT_EQ(level.ui->flow().delivered(), 2);
    EXPECT_EQ(level.ui->flow().crashes(), 0);

    // Three stars for the first time: the reward box comes over the summary, opened and collected
    // on the screen before the summary takes taps again.
    bool boxOffered = false;
    // Does nothing while the collect button is hidden, so it can be called before each Continue
    // tap without knowing on which page the box appears. The flag records that one of the calls
    // met it.
    auto collectTheBox = [&] {
        if (!level.shown("BoxCollectButton")) return;
        boxOffered = true;
        level.run(0.5);  // slid in
        level.tap("BoxCollectButton");
        level.run(0.5);
        level.tap("RandomRewardCollectButton");
        level.run(0.6);
        EXPECT_FALSE(level.shown("BoxCollectPanelBG"));
    };
    // Continue pages to the rewards, then leaves for the first warehouse's screen.
    collectTheBox();
    level.tap("SummaryContinueButton");
    level.run(0.5);
    collectTheBox();
    level.tap("SummaryContinueButton");
    EXPECT_TRUE(boxOffered);
    EXPECT_EQ(level.e->activeSceneName(), "mainMenu");
    EXPECT_EQ(level.profile->_goToLevelSelection, 1);
    for (const LogEntry& entry : level.e.logSink->entries()) EXPECT_NE(entry.level, LogLevel::Error) << entry.text;
}

TEST(CareerLevel1Play, ThePausePanelKeepsTheBeeperAtAThirdAndTheMenusGraphicsSetting) {
    PlayedLevel1 level([](PlayerDataManager& p) { p.ChangePlayerSettings(settings::kSoundEffects, 1); });
    Forklift_Controller& forklift = *level.e->Find("Forklift/Body")->GetComponent<Forklift_Controller>();
    EXPECT_FLOAT_EQ(forklift._reverseAudioSource->volume, 1.0f / 3) << "at the scene's start";
    // The menu chose Ultra: the device runs at its quality 3.
    level.profile->ChangePlayerSettings(settings::kGraphicsQuality, 0);
    // Profile and device number their qualities differently: Ultra is 0 in the profile and 3 on
    // the device, so the test sets both.
    level.e->device().qualityLevel = 3;

    level.tap("StartButton");
    level.tap("PauseButton");
    level.tap("PauseSettingsButton");
    EXPECT_TRUE(level.shown("GraphicsHighIcon")) << "Ultra marks the highest button";
    level.tap("SoundButton");
    EXPECT_FLOAT_EQ(forklift._reverseAudioSource->volume, 0);
    level.tap("SoundButton");
    // Switching sound back on must return the beeper to its own third and not to the full volume
    // the engine source gets.
    EXPECT_FLOAT_EQ(forklift._reverseAudioSource->volume, 1.0f / 3) << "sound off and on again";
    EXPECT_FLOAT_EQ(forklift._engineAudioSource->volume, 1);

    level.tap("GraphicsMediumButton");
    EXPECT_EQ(level.e->device().qualityLevel, 1);
    EXPECT_TRUE(level.shown("GraphicsMediumIcon"));
    EXPECT_FALSE(level.shown("GraphicsHighIcon"));
    EXPECT_EQ(level.profile->GetPlayerSettings(settings::kGraphicsQuality), 0) << "the menu's Ultra stays";
}
