// Career level 1 with its interface: the camera buttons cycle the views, the forks camera fills
// the overlay (the rear view in first person), the preferences carry the choice and the zoom into
// a restarted level, the first-person look follows a finger, and follow zones lift the follow point.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "camera/AuxiliaryCameras.h"
#include "camera/CameraModes.h"
#include "camera/UICameraRotateDrag.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ScriptedPhysics.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderTexture.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/Widget.h"
#include "core/Settings.h"
#include "profile/PlayerDataManager.h"
#include "support/TestEngine.h"

using namespace trovanix;
using namespace trovanix::testing;

namespace {

// Plays career level 1 on a physics world that raises contacts only when told to, and drives it
// mostly through touches, wheel and gamepad input, so that a tap has to pass hit testing and the
// event system before it reaches the camera buttons. SetUp prepares physics, a small "mainMenu"
// scene and the level id, in that order, and then loads the level. The start popup is still up at
// that point and holds the cameras locked, so tests that use the interface close it first. A test
// may call loadLevel again, which looks up the mode switcher and the rig anew because the old
// pointers belong to the replaced scene.
struct Level1Cameras : ::testing::Test {
    TestEngine e;
    ScriptedPhysicsWorld* physics = nullptr;
    CameraModes* modes = nullptr;
    UICameraRotateDrag* rig = nullptr;

    void SetUp() override {
        auto world = std::make_unique<ScriptedPhysicsWorld>();
        // The raw pointer is taken before the move, because the engine owns the world afterwards
        // and the trigger test still has to raise contacts on it.
        physics = world.get();
        e->setPhysics(std::move(world));
        e->registerSceneBuilder("mainMenu", [](Scene& s) { s.CreateObject("Menu"); });
        PlayerDataManager::Instance(*e)->SetLevelId(1);
        loadLevel();
    }
    void loadLevel() {
        e->LoadScene("1");
        // About six frames, so that the level's components have started before they are looked up.
        run(0.1);
        modes = e->FindObjectOfType<CameraModes>();
        rig = e->FindObjectOfType<UICameraRotateDrag>();
        // A fatal assertion leaves just this function. In SetUp that keeps the test body from
        // running, but a test that calls loadLevel itself carries on after the call.
        ASSERT_TRUE(modes && rig);
    }
    void run(double s) { e->Advance(s, 1.0 / 60.0); }
    // Takes the first match among the loaded scenes. A miss is recorded as a failure, and the
    // LevelManager object stands in because a reference has to be returned.
    GameObject& find(const std::string& name) {
        for (Scene* s : e->loadedScenes())
            if (GameObject* o = s->find(name)) return *o;
        ADD_FAILURE() << name;
        return *e->loadedScenes().front()->find("LevelManager");
    }
    // Asks for the state in the hierarchy, so an object under a switched-off parent counts as
    // hidden even when its own flag is on.
    bool shown(const std::string& name) { return find(name).activeInHierarchy(); }
    void tap(const std::string& name) {
        const Vector2 at = find(name).GetComponent<Widget>()->screenCenter();
        // The widget must be the topmost one at its own centre. Otherwise the touch would go to
        // whatever covers it, such as an open popup, and the test would fail later for an unclear
        // reason.
        ASSERT_EQ(UISystem::of(*e).hitTest(at), find(name).GetComponent<Widget>()) << name << " is not on top";
        e->input().beginTouch(7, at);
        // Press and release are kept in separate frames so that the event system sees both.
        run(0.02);
        e->input().endTouch(7);
        run(0.02);
    }
    void closeStartPopup() {
        tap("StartButton");
        run(0.5);
    }
    Quaternion pivotRotation() { return rig->pivot()->transform().localRotation(); }
    // The comparison rotation borrows the pivot's own yaw and has no roll, so the angle returned
    // measures a wrong pitch or a tilt and ignores where the camera is facing.
    float pitchOff(float pitch) {
        return Quaternion::angle(pivotRotation(), Quaternion::euler(pitch, rig->pivot()->transform().localEulerAngles().y, 0));
    }
};

}  // namespace

TEST_F(Level1Cameras, TheCameraButtonCyclesTopFirstPersonAndIsometric) {
    closeStartPopup();
    ASSERT_TRUE(rig->IsoCamera());
    tap("CameraButton");
    // Longer than the turn into the top view, whose flag is set when the turn ends and not when
    // the button is pressed.
    run(0.5);
    EXPECT_TRUE(rig->TopCamera());
    EXPECT_LT(pitchOff(90), 0.01f);
    EXPECT_FALSE(shown("HeadCamera"));

    tap("CameraButton");
    EXPECT_TRUE(rig->FppCamera());
    // The orbit pivot is switched off in first person and HeadCamera takes over, with no turn to
    // wait for.
    EXPECT_FALSE(rig->pivot()->activeSelf());
    EXPECT_TRUE(shown("HeadCamera"));
    EXPECT_TRUE(shown("HandIconInFPPView")) << "the first time in the app's run";
    Camera* head = find("HeadCamera").GetComponent<Camera>();
    EXPECT_FALSE(head->orthographic);

    tap("CameraButton");
    run(0.5);
    EXPECT_TRUE(rig->IsoCamera());
    EXPECT_TRUE(rig->pivot()->activeSelf());
    EXPECT_LT(pitchOff(30), 0.01f);
    EXPECT_FALSE(shown("HeadCamera"));
    EXPECT_FALSE(shown("HandIconInFPPView"));

    // The hint is shown once per run of the app.
    tap("CameraButton");
    run(0.5);
    // The second tap reaches first person again by way of the top view.
    tap("CameraButton");
    EXPECT_FALSE(shown("HandIconInFPPView"));
}

TEST_F(Level1Cameras, TheChaseViewJoinsTheCycleAfterFirstPersonOnlyWhileItsSettingIsOn) {
    closeStartPopup();
    // Off, as a profile starts: isometric, top-down, first person and back, no chase view.
    for (int i = 0; i < 3; ++i) {
        tap("CameraButton");
        run(0.5);
        EXPECT_FALSE(shown("ChaseCamera"));
    }
    EXPECT_TRUE(rig->IsoCamera());
    PlayerDataManager::Instance(*e)->ChangePlayerSettings(settings::kChaseCamera, 1);
    tap("CameraButton");  // top-down
    run(0.5);
    tap("CameraButton");  // first person
    run(0.5);
    EXPECT_TRUE(shown("HeadCamera"));
    tap("CameraButton");  // the chase view
    run(0.5);
    ASSERT_TRUE(shown("ChaseCamera"));
    EXPECT_FALSE(shown("HeadCamera"));
    // Behind the forklift and above it, looking at it.
    const Transform& body = find("Forklift/Body").transform();
    const Transform& chase = find("Forklift/ChaseCamera").transform();
    const Vector3 offset = chase.position() - body.position();
    EXPECT_LT(Vector3::dot(offset, body.forward()), -3.5f);
    EXPECT_GT(offset.y, 2.0f);
    EXPECT_GT(Vector3::dot(chase.forward(), body.forward()), 0.5f);
    tap("CameraButton");  // back to isometric
    run(0.5);
    EXPECT_FALSE(shown("ChaseCamera"));
    EXPECT_TRUE(rig->IsoCamera());
}

TEST_F(Level1Cameras, ForksCameraFillsTheOverlayAndTheRearViewTakesOverInFirstPerson) {
    EXPECT_TRUE(modes->forksCameraLocked());
    modes->ToggleForksCamera();
    EXPECT_FALSE(shown("CameraForks")) << "locked until the start popup closes";
    closeStartPopup();
    EXPECT_FALSE(modes->forksCameraLocked());

    tap("ForksCameraButton");
    ASSERT_TRUE(shown("CameraForks"));
    EXPECT_TRUE(shown("MirrorOverlay"));
    EXPECT_EQ(e->prefs().GetInt("cameraForks", -1), 1);
    Camera* forks = find("CameraForks").GetComponent<Camera>();
    RenderTexture* picture = find("MirrorOverlay").GetComponent<RenderTexture>();
    EXPECT_EQ(forks->targetTexture, picture);
    EXPECT_EQ(find("MirrorOverlay").GetComponent<RawImage>()->texture, picture);
    EXPECT_FALSE(forks->enabled()) << "it draws only when asked";

    // At "fps" 30 it draws once more than 1/30 s has gathered since its last drawing: every third
    // frame at 60 frames a second; without shadows, into the overlay's picture.
    const auto renders = forks->renderCount();
    const auto version = picture->version();
    run(1.0);
    EXPECT_NEAR(static_cast<double>(forks->renderCount() - renders), 20, 1);
    EXPECT_GT(picture->version(), version);
    EXPECT_FLOAT_EQ(forks->lastRender().shadowDistance, 0);
    EXPECT_GT(RenderSettings::of(*e).shadowDistance, 0) << "restored after each render";

    // Top view, then first person: turning the forks camera off there leaves the rear view.
    tap("CameraButton");
    run(0.5);
    tap("CameraButton");
    ASSERT_TRUE(rig->FppCamera());
    tap("ForksCameraButton");
    EXPECT_FALSE(shown("CameraForks"));
    EXPECT_TRUE(shown("MirrorOverlay"));
    EXPECT_TRUE(shown("HeadCameraRear"));
    EXPECT_EQ(find("HeadCameraRear").GetComponent<Camera>()->targetTexture, picture);
    const auto stopped = forks->renderCount();
    run(0.5);
    EXPECT_EQ(forks->renderCount(), stopped) << "hidden: not drawn";

    // Back to isometric: the forks camera was on before, so it comes back with the overlay.
    tap("CameraButton");
    run(0.5);
    EXPECT_TRUE(rig->IsoCamera());
    EXPECT_TRUE(shown("CameraForks"));
    EXPECT_TRUE(shown("MirrorOverlay"));
    EXPECT_FALSE(shown("HeadCameraRear"));

    EXPECT_FALSE(shown("ForksCameraNormalLook")) << "the button shows its lit look while the camera is on";
    // Off in the isometric view: the overlay goes too.
    tap("ForksCameraButton");
    EXPECT_FALSE(shown("CameraForks"));
    EXPECT_FALSE(shown("MirrorOverlay"));
    EXPECT_TRUE(shown("ForksCameraNormalLook"));
    EXPECT_EQ(e->prefs().GetInt("cameraForks", -1), 0);
}

TEST_F(Level1Cameras, PreferencesAndButtonsSurviveARestartOfTheLevel) {
    closeStartPopup();
    // The level's rig sets its own default and limits, wider than the component's 2.5 in 2..5.
    EXPECT_NEAR(Camera::main(*e)->orthographicSize, rig->defaultCameraSize, 1e-3f) << "no stored distance: the rig's default";
    EXPECT_GT(rig->defaultCameraSize, 2.5f);
    tap("ForksCameraButton");
    // Zoom out with the wheel, as a player does, up to the rig's widest.
    for (int i = 0; i < 8; ++i) {
        e->input().mouse.scrollDelta = -60;  // half a notch: 2.5 size units
        run(0.02);
    }
    run(1.0);
    const float zoom = Camera::main(*e)->orthographicSize;
    EXPECT_NEAR(zoom, rig->maximumCameraSize, 1e-2f);
    modes->SaveTemporaryElements();
    EXPECT_FLOAT_EQ(e->prefs().GetFloat("cameraDistance"), zoom);

    // The level again, from its scene, as a restart loads it.
    loadLevel();
    EXPECT_TRUE(shown("CameraForks")) << "cameraForks = 1 read back";
    EXPECT_TRUE(shown("MirrorOverlay"));
    EXPECT_NEAR(Camera::main(*e)->orthographicSize, zoom, 1e-3f) << "cameraDistance read back";
    EXPECT_NEAR(rig->zoomTarget(), zoom, 1e-3f);
    closeStartPopup();
    tap("CameraButton");
    run(0.5);
    EXPECT_TRUE(rig->TopCamera()) << "the camera button works in the restarted level";
    tap("ForksCameraButton");
    EXPECT_FALSE(shown("CameraForks"));
}

TEST_F(Level1Cameras, DragsOnTheOpenScreenTurnTheOrbitCameraUnlessTheCameraIsLocked) {
    const Vector2 at{960, 700};
    UISystem& ui = UISystem::of(*e);
    // Returns how far the yaw moved. The difference is not wrapped at 360, so it tells turning
    // from standing still but is no exact measure of the turn.
    auto dragAcross = [&] {
        const float before = rig->pivot()->transform().eulerAngles().y;
        e->input().beginTouch(5, at);
        run(0.02);
        for (int i = 1; i <= 8; ++i) {
            e->input().moveTouch(5, at + Vector2{20.0f * static_cast<float>(i), 0});
            // One step for each move makes every 20 px a drag of its own frame; a single jump
            // would be one capped turn.
            e->Step(1.0 / 60.0);
        }
        e->input().endTouch(5);
        // Lets the spin coast to rest, so that a later drag starts from a still camera.
        run(1.0);
        return std::fabs(rig->pivot()->transform().eulerAngles().y - before);
    };
    EXPECT_LT(dragAcross(), 1e-3f) << "locked while the start popup is up";
    closeStartPopup();
    // Shows that the drag area is on top once the popup has gone, so the drag below does reach the
    // camera.
    ASSERT_EQ(ui.hitTest(at), find("CameraDragArea").GetComponent<Widget>());
    EXPECT_GT(dragAcross(), 10);
}

TEST_F(Level1Cameras, FirstPersonLookFollowsAFingerWithinItsPitchLimits) {
    // The look angles are scaled by the screen's size, so the numbers below hold for this size
    // alone.
    UISystem::of(*e).screenSize = {1280, 720};
    closeStartPopup();
    tap("CameraButton");
    run(0.5);
    tap("CameraButton");
    RotCamTouch* look = find("HeadCamera").GetComponent<RotCamTouch>();
    ASSERT_NE(look, nullptr);
    EXPECT_FLOAT_EQ(look->yAngle, -5);
    // 90 px up on a 720 px screen: y + 11.25, the view pitches by -22.5 degrees.
    e->input().beginTouch(4, {640, 200});
    run(0.02);
    e->input().moveTouch(4, {640, 290});
    run(0.02);
    EXPECT_NEAR(look->yAngle, -5 + 11.25f, 1e-4f);
    // The pitch is -2 times yAngle: it starts at 10 for -5, and -5 + 11.25 = 6.25 gives -12.5.
    EXPECT_NEAR(Quaternion::angle(find("HeadCamera").transform().localRotation(), Quaternion::euler(-12.5f, 0, 0)), 0, 1e-2f);
    e->input().moveTouch(4, {1280, 2000});  // far beyond: the pitch stops at its limit
    run(0.02);
    EXPECT_FLOAT_EQ(look->yAngle, RotCamTouch::kVerticalLimit);
    // The full width is worth 180 degrees, so 640 of 1280 px gives 90. The sideways angle is not
    // cut off by the pitch limit.
    EXPECT_NEAR(look->xAngle, 640 * 180.0f / 1280, 1e-3f);
    e->input().endTouch(4);
    run(0.02);
    EXPECT_FALSE(look->isDragging());
}

TEST_F(Level1Cameras, AFollowZoneLiftsTheFollowPointWhileTheForkliftIsInside) {
    GameObject& zone = e->activeScene()->CreateObject("CameraZone");
    BoxCollider& volume = zone.AddComponent<BoxCollider>();
    volume.isTrigger = true;
    // The zone's fields are left alone, so the lift expected below is the component's default.
    zone.AddComponent<CameraTrigger>();
    run(0.05);
    Collider* chassis = e->Find("Forklift/Body")->GetComponentInChildren<Collider>();
    ASSERT_NE(chassis, nullptr);
    // Raises the contact directly; neither the forklift nor the zone has to move.
    physics->enterTrigger(volume, *chassis);
    run(0.05);
    EXPECT_EQ(rig->followModifier, Vector3(0, 0.5f, 2));
    physics->exitTrigger(volume, *chassis);
    run(0.05);
    EXPECT_EQ(rig->followModifier, Vector3(0, 0, 0));
}

TEST_F(Level1Cameras, TheGamepadDpadSpinsAndZoomsTheOrbitCamera) {
    // A player on the gamepad scheme, with the gamepad connected when the level starts.
    PlayerDataManager::Instance(*e)->ChangePlayerSettings(settings::kControlScheme, settings::kSchemeGamepad);
    GamepadState& pad = e->input().gamepad;
    pad.connected = true;
    loadLevel();
    closeStartPopup();
    run(0.5);
    const float before = rig->pivot()->transform().eulerAngles().y;
    pad.press(GamepadButton::DpadRight);
    run(0.5);
    pad.release(GamepadButton::DpadRight);
    run(0.5);
    // Wraps the difference into half a turn either way: from 10 to 310 gives 840, then 120, then
    // -60, a turn of 60 and not 300.
    const float turned = std::fabs(std::fmod(rig->pivot()->transform().eulerAngles().y - before + 540.0f, 360.0f) - 180.0f);
    EXPECT_GT(turned, 30) << "about 120 degrees a second while held";
    const float zoom = rig->zoomTarget();
    pad.press(GamepadButton::DpadUp);  // up zooms in: a smaller orthographic size
    run(0.5);
    pad.release(GamepadButton::DpadUp);
    run(0.1);
    // From 2.5, a limit at 2 leaves at most 0.5 to lose, so the margin asked for is 0.3.
    EXPECT_LT(rig->zoomTarget(), zoom - 0.3f);
    EXPECT_GE(rig->zoomTarget(), rig->minimumCameraSize);
}
