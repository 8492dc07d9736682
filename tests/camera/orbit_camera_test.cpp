// The orbit camera driven as a player drives it: fingers on the drag area, the mouse wheel, a
// two-finger pinch and the gamepad directions; its follow, views and wall groups.

#include <cmath>

#include "camera_fixture.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ScriptedPhysics.h"
#include "platform/render/Renderer.h"
#include "platform/storage/Preferences.h"

using namespace trovanix;
using trovanix::testing::OrbitCameraTest;
using trovanix::testing::TestCameraGate;

// Drives the orbit camera in the fixture's small level, where touches pass through the event
// system and the drag area to the rig, while the gate object can refuse them. Registering the gate
// lets the scene loader create it by name. Tests call load first, since it builds the scene and
// fills the pointers they use, and then advance in frames of 1/60 s, which the expected angles and
// times are worked out from. Settings read at loading, such as stored preferences and the physics
// world, have to be in place before that call.
TROVANIX_REGISTER_COMPONENT(TestCameraGate) {
    fields.add("touching", &TestCameraGate::touching);
    fields.add("locked", &TestCameraGate::locked);
}
// The names under which the scene's swipe lists call the gate's two counters.
TROVANIX_REGISTER_HANDLERS(TestCameraGate) {
    handlers.add("SwipedUp", &TestCameraGate::SwipedUp);
    handlers.add("SwipedDown", &TestCameraGate::SwipedDown);
}

TEST_F(OrbitCameraTest, ADragTurnsThePivotByItsPixelsCappedAndCoastsAfterRelease) {
    load();
    const float start = yaw();
    press({900, 500});
    moveBy({12, 0});  // the event system's drag starts after 10 px: the first drag event
    frame(5);         // resting finger: no spin while pressed and still
    float before = yaw();
    frame(3);
    EXPECT_NEAR(yawSince(before), 0, 1e-4f) << "a finger at rest stops the spin at once";

    // 10 px a frame is 4 degrees a frame; 30 px is 12, capped at 8.
    moveBy({10, 0});
    // Read after one 10 px move, so the next one is measured with the spin already running.
    before = yaw();
    moveBy({10, 0});
    EXPECT_NEAR(yawSince(before), 4, 1e-3f);
    before = yaw();
    moveBy({30, 0});
    // At 0.4 degrees a pixel, 30 px asks for 12 and the cap leaves 8.
    EXPECT_NEAR(yawSince(before), 8, 1e-3f);
    EXPECT_FLOAT_EQ(rig->targetSpin(), 8);
    before = yaw();
    moveBy({2, 0});  // inside the dead zone: no drag this frame, the spin stops
    EXPECT_NEAR(yawSince(before), 0, 1e-4f);
    // The small move has stopped the spin, so two long ones bring it back to full speed before the
    // release.
    moveBy({30, 0});
    moveBy({30, 0});

    // Released while spinning at 8 degrees a frame: the glide eases to rest over ~0.25 s.
    before = yaw();
    // This steps a frame of its own, whose turn is not part of the coasted sum below.
    release();
    float lastStep = 8, coasted = 0;
    // Two seconds, far longer than the glide. Adding up small steps also avoids the half-turn
    // limit of yawSince.
    for (int i = 0; i < 120; ++i) {
        const float y0 = yaw();
        frame();
        const float step = yawSince(y0);
        EXPECT_LE(step, lastStep + 1e-3f) << "the glide only slows";
        EXPECT_GE(step, -1e-4f);
        lastStep = step;
        coasted += step;
    }
    EXPECT_GT(coasted, 8) << "inertia carries the spin on";
    // 8 degrees x 0.25 s x 60 frames = 120, with 15 degrees of room for the shape of the easing.
    EXPECT_NEAR(coasted, 8 * 0.25f * 60, 15) << "about speed x ease-out time, per frame";
    EXPECT_NEAR(rig->currentSpin(), 0, 1e-3f);
    EXPECT_GT(yawSince(start), 20);
}

TEST_F(OrbitCameraTest, DraggingAgainstAFastSpinStopsItFirst) {
    load();
    press({900, 500});
    moveBy({12, 0});
    moveBy({30, 0});
    moveBy({30, 0});
    ASSERT_GT(rig->currentSpin(), 0.15f);
    // Still pressed, the next drag goes the other way: the spin is cancelled before it reverses.
    const float before = yaw();
    e->input().moveTouch(0, e->input().findTouch(0)->position + Vector2{-5, 0});
    // Called directly so that the spin can be read between the drag and the next frame, when the
    // cancelled value of 0 is still visible.
    rig->OnDrag({-5, 0});  // what the event system delivers for that move
    EXPECT_FLOAT_EQ(rig->currentSpin(), 0);
    // -5 px x 0.4 degrees = -2: the new direction is already the target although the current spin
    // is 0.
    EXPECT_FLOAT_EQ(rig->targetSpin(), -2);
    frame();
    EXPECT_LT(yawSince(before), 0);
}

TEST_F(OrbitCameraTest, DragsAreIgnoredWhileAControlIsTouchedOrCameraControlIsLocked) {
    for (int which = 0; which < 2; ++which) {
        // Loading again gives a fresh gate with both flags off, so the second round tests the lock
        // alone.
        load();
        (which == 0 ? gate->touching : gate->locked) = true;
        const float start = yaw();
        press({900, 500});
        // 180 px in all, well past the distance at which the event system starts a drag.
        for (int i = 0; i < 6; ++i) moveBy({30, 0});
        release();
        frame(30);
        EXPECT_NEAR(yawSince(start), 0, 1e-4f) << (which == 0 ? "touching a control" : "locked");
        EXPECT_FALSE(rig->isDragging());
        // The wheel is ignored too.
        const float zoom = rig->zoomTarget();
        e->input().mouse.scrollDelta = -120;
        frame();
        EXPECT_FLOAT_EQ(rig->zoomTarget(), zoom);
    }
}

TEST_F(OrbitCameraTest, WheelPinchAndGamepadZoomAreClampedAndSmoothed) {
    // The component's own limits and default (the levels' rig sets wider ones).
    load(R"({"minimumCameraSize": 2, "maximumCameraSize": 5, "defaultCameraSize": 2.5})");
    EXPECT_FLOAT_EQ(rig->zoomTarget(), 2.5f) << "no cameraDistance preference: 2.5";
    e->input().mouse.scrollDelta = 120;  // a notch away from the player: zoom in by 5, clamped
    frame();
    EXPECT_FLOAT_EQ(rig->zoomTarget(), 2);
    EXPECT_TRUE(rig->isZooming());
    frame(60);
    EXPECT_NEAR(cam->orthographicSize, 2, 1e-3f);
    EXPECT_FALSE(rig->isZooming()) << "the gesture window is 0.08 s";

    // Two fingers 50 px further apart: 1 unit closer (a smaller size), clamped at 2..5.
    rig->SetCameraSize(4, true);
    rig->ClearCameraSizeOverride();
    e->input().beginTouch(1, {800, 500});
    e->input().beginTouch(2, {1000, 500});
    frame();
    e->input().moveTouch(1, {775, 500});
    e->input().moveTouch(2, {1025, 500});
    frame();
    EXPECT_NEAR(rig->zoomTarget(), 3, 1e-4f);
    e->input().moveTouch(1, {475, 500});
    e->input().moveTouch(2, {1325, 500});
    frame();
    EXPECT_FLOAT_EQ(rig->zoomTarget(), 2);
    e->input().endTouch(1);
    e->input().endTouch(2);
    frame(10);

    // A fixed size wins over pinch and wheel, not over the gamepad.
    rig->SetCameraSize(3, false);
    e->input().mouse.scrollDelta = -240;
    frame();
    EXPECT_FLOAT_EQ(rig->zoomTarget(), 3);
    rig->SetGamepadZoom(1);
    frame(30);  // 1.2 size units a second
    EXPECT_NEAR(rig->zoomTarget(), 3 + 1.2f * 30 * kFrame, 1e-3f);
    frame(120);
    EXPECT_FLOAT_EQ(rig->zoomTarget(), 5);
    rig->SetGamepadZoom(0);
    frame(90);
    EXPECT_FLOAT_EQ(rig->zoomTarget(), 3) << "released: the fixed size again";
}

TEST_F(OrbitCameraTest, TheStoredCameraDistanceIsTheStartingZoom) {
    // Stored before load, because the rig takes its starting zoom from it.
    e->prefs().SetFloat("cameraDistance", 4.25f);
    load();
    EXPECT_FLOAT_EQ(rig->zoomTarget(), 4.25f);
}

TEST_F(OrbitCameraTest, GamepadSpinsOnUnscaledTimeAndStopsSmoothly) {
    load();
    const float start = yaw();
    rig->SetGamepadRotate(1);  // right on the D-pad turns the view the other way round the world axis
    // One second at 120 degrees or less keeps the turn under 180, the most yawSince can tell apart
    // from a turn the other way.
    frame(60);
    const float turned = yawSince(start);
    EXPECT_LT(turned, -100);
    EXPECT_GT(turned, -120.01f) << "120 degrees a second at most";
    rig->SetGamepadRotate(0);
    frame(60);
    const float stopped = yaw();
    frame(10);
    EXPECT_NEAR(yawSince(stopped), 0, 0.01f);
    e->time().setTimeScale(0);  // paused: the gamepad spin still runs
    rig->SetGamepadRotate(-1);
    frame(30);
    // Half a second allows at most 60 degrees, and reaching full speed takes some of that, hence
    // 30. The sign shows that -1 raises the yaw.
    EXPECT_GT(yawSince(stopped), 30);
}

TEST_F(OrbitCameraTest, FollowSnapsForItsWindowThenSmoothsOnScaledTime) {
    load();
    rig->AssignNewFollowTarget(target, true);
    // No frame has run since the call: snapping places the camera mover at once.
    EXPECT_EQ(rig->mover()->transform().position(), Vector3(4, 0, 2));
    rig->SetFollowOffset({0, 1, 1}, true);
    EXPECT_EQ(rig->mover()->transform().position(), Vector3(4, 1, 3));

    target->transform().setPosition({5, 0, 2});  // inside the 0.2 s snap window: exactly there
    frame();
    EXPECT_EQ(rig->mover()->transform().position(), Vector3(5, 1, 3));
    // 15 frames are 0.25 s, enough to outlast the 0.2 s window.
    frame(15);
    target->transform().setPosition({9, 0, 2});  // afterwards: smoothed
    frame();
    const Vector3 p = rig->mover()->transform().position();
    EXPECT_GT(p.x, 5);
    EXPECT_LT(p.x, 9);
    e->time().setTimeScale(0);
    frame(30);
    EXPECT_EQ(rig->mover()->transform().position(), p) << "paused: the follow stands still";
    e->time().setTimeScale(1);
    frame(240);
    EXPECT_NEAR(Vector3::distance(rig->mover()->transform().position(), {9, 1, 3}), 0, 1e-3f);

    // The offsets add up in the target's own space.
    target->transform().setRotation(Quaternion::euler(0, 90, 0));
    rig->SetFollowModifier({0, 0.5f, 2}, true);
    // The two offsets add up to (0, 1.5, 3). A yaw of 90 turns the target's forward axis to world
    // x, so 3 is added to x = 9 and z stays at the target's 2.
    EXPECT_NEAR(Vector3::distance(rig->mover()->transform().position(), {9 + 3, 1.5f, 2}), 0, 1e-4f);
}

TEST_F(OrbitCameraTest, ViewTweensReachTheirPosesOnUnscaledTimeAndLockTheYaw) {
    load();
    rig->AssignNewFollowTarget(target, true);
    const float yaw0 = pivot->transform().localEulerAngles().y;
    e->time().setTimeScale(0);  // even paused
    rig->SetTopViewKeepYawSmooth();
    EXPECT_TRUE(rig->IsoCamera()) << "the top flag comes at the end of the tween";
    EXPECT_TRUE(rig->IsYawLocked());
    frame(10);
    EXPECT_TRUE(rig->viewTweenRunning());
    // 25 frames in all are about 0.42 s: past the 0.35 s tween but still inside the 0.1 s of yaw
    // lock that follows it.
    frame(15);  // 0.35 s tween
    EXPECT_FALSE(rig->viewTweenRunning());
    EXPECT_TRUE(rig->TopCamera());
    EXPECT_NEAR(Quaternion::angle(pivot->transform().localRotation(), Quaternion::euler(90, yaw0, 0)), 0, 1e-3f);
    EXPECT_TRUE(rig->IsYawLocked()) << "for 0.1 s after the tween";
    // 33 frames make 0.55 s, beyond the 0.45 s at which the lock ends.
    frame(8);
    EXPECT_FALSE(rig->IsYawLocked());

    e->time().setTimeScale(1);
    rig->SetIsoViewKeepYawSmooth();
    frame(30);
    EXPECT_TRUE(rig->IsoCamera());
    EXPECT_NEAR(Quaternion::angle(pivot->transform().localRotation(), Quaternion::euler(30, yaw0, 0)), 0, 1e-3f);

    rig->SetFppView();
    EXPECT_TRUE(rig->FppCamera());
    EXPECT_FALSE(pivot->activeSelf());
    EXPECT_TRUE(shown("WallsBase"));
    // Leaving first person this way switches the pivot back on and sets the pose directly, so
    // there is neither a tween to wait for nor a yaw lock, and the yaw from before is kept.
    rig->SetIsoViewInstantKeepYaw();
    EXPECT_TRUE(pivot->activeSelf());
    EXPECT_TRUE(rig->IsoCamera());
    EXPECT_FALSE(rig->IsYawLocked());
    EXPECT_NEAR(Quaternion::angle(pivot->transform().localRotation(), Quaternion::euler(30, yaw0, 0)), 0, 1e-3f);
}

TEST_F(OrbitCameraTest, DragsDuringAViewTweenAreIgnored) {
    load();
    press({900, 500});
    moveBy({12, 0});
    // The tween begins with the finger still down, so the rig has to set the press aside without
    // losing it.
    rig->SetTopViewKeepYawSmooth();
    const float yaw0 = pivot->transform().localEulerAngles().y;
    moveBy({30, 0});
    moveBy({30, 0});
    frame(30);
    EXPECT_TRUE(rig->TopCamera());
    // The two 30 px moves would have added up to 16 degrees of yaw; the unchanged yaw0 shows they
    // were dropped.
    EXPECT_NEAR(Quaternion::angle(pivot->transform().localRotation(), Quaternion::euler(90, yaw0, 0)), 0, 1e-3f);
    EXPECT_TRUE(rig->isDragging()) << "the press is given back when the tween ends";
}

TEST_F(OrbitCameraTest, TheWallGroupFacingTheCameraIsShownByYawQuadrant) {
    load();
    struct Case {
        float yaw;
        const char* group;
    };
    // The cases sit on the edges: -10 counts as 350, 360 as 0, and a yaw of exactly 90 or 180
    // belongs to the quadrant that begins there.
    for (const Case c : {Case{-10, "Walls315"}, Case{90, "Walls135"}, Case{360, "Walls45"}, Case{45, "Walls45"},
                         Case{180, "Walls225"}, Case{269.9f, "Walls225"}}) {
        rig->HideWalls(c.yaw);
        for (const char* g : {"Walls45", "Walls135", "Walls225", "Walls315"})
            EXPECT_EQ(shown(g), std::string(g) == c.group) << c.yaw << " " << g;
    }

    // Turning with the gamepad moves through the quadrants, refreshed while it turns.
    rig->SetIsoViewInstantKeepYaw();
    // Ten degrees short of the border at 90, so a short turn is enough to change the group.
    pivot->transform().setLocalRotation(Quaternion::euler(30, 80, 0));
    rig->ForceWallsRefreshImmediate();
    ASSERT_TRUE(shown("Walls45"));
    rig->SetGamepadRotate(-1);  // yaw rises
    // Waits for a yaw well past the border instead of a fixed number of frames, because the spin
    // takes time to build up.
    ASSERT_TRUE(e->AdvanceUntil([&] { return yaw() > 100 && yaw() < 180; }, 2.0));
    // At 120 degrees a second this adds at most 20 degrees, which stays inside the 90 to 180
    // quadrant while the walls are refreshed.
    frame(10);
    EXPECT_TRUE(shown("Walls135"));
    EXPECT_FALSE(shown("Walls45")) << "hidden again as the camera turns";
    rig->SetGamepadRotate(0);

    // Top view: the top group, once the tween is done.
    rig->SetTopViewKeepYawSmooth();
    EXPECT_FALSE(shown("WallsTop"));
    frame(40);
    EXPECT_TRUE(shown("WallsTop"));
    EXPECT_FALSE(shown("Walls135"));
}

TEST_F(OrbitCameraTest, OutsideTheWarehouseTheOutsideStateReplacesTheWalls) {
    load("{}", R"(, {"name": "PlayerOutsideState", "active": false})");
    rig->ForceWallsRefreshImmediate();
    EXPECT_TRUE(shown("PlayerOutsideState")) << "the forklift starts outside";
    EXPECT_FALSE(shown("Walls45"));
    pivot->transform().setLocalRotation(Quaternion::euler(30, 45, 0));
    rig->PlayerIsInside();
    EXPECT_TRUE(e.logSink->contains(LogLevel::Info, "Player inside called"));
    EXPECT_FALSE(shown("PlayerOutsideState"));
    EXPECT_TRUE(shown("Walls45"));
    rig->PlayerIsOutside();
    EXPECT_TRUE(shown("PlayerOutsideState"));
    EXPECT_FALSE(shown("Walls45"));
}

TEST_F(OrbitCameraTest, AQuickVerticalSwipeFiresItsCallbacks) {
    load(R"({"onSwipeUp": [{"target": "UI Root", "handler": "SwipedUp"}],
             "onSwipeDown": [{"target": "UI Root", "handler": "SwipedDown"}]})");
    struct Case {
        Vector2 by;
        int frames;
        int up, down;
    };
    // Up 150 px with 50 px sideways in 0.3 s fires; with 110 px sideways it does not (150 < 165);
    // too slow does not; down fires the other list.
    for (const Case c : {Case{{50, 150}, 18, 1, 0}, Case{{110, 150}, 18, 0, 0}, Case{{0, 150}, 40, 0, 0},
                         Case{{0, -200}, 10, 0, 1}}) {
        gate->swipesUp = gate->swipesDown = 0;
        press({900, 400});
        // The path is split evenly over the frames, so their number sets how long the swipe lasts.
        for (int i = 0; i < c.frames; ++i) moveBy(c.by * (1.0f / static_cast<float>(c.frames)));
        release();
        EXPECT_EQ(gate->swipesUp, c.up) << c.by.x << "," << c.by.y;
        EXPECT_EQ(gate->swipesDown, c.down) << c.by.x << "," << c.by.y;
        // Lets the spin left by the sideways part die down before the next press.
        frame(30);
    }
}

TEST_F(OrbitCameraTest, AWallBetweenCameraAndForkliftIsHiddenOneBehindItIsNot) {
    // Replaced before load, so that the level's colliders and the walls added later are in the
    // same world.
    e->setPhysics(std::make_unique<ScriptedPhysicsWorld>());
    load();
    rig->AssignNewFollowTarget(target, true);
    frame();
    Vector3 aim;
    ASSERT_TRUE(rig->desiredFollowPoint(aim));
    const Vector3 eye = cam->transform().position();
    // Points from the camera to the follow point: subtracting it from the aim moves towards the
    // camera, adding it moves beyond the forklift.
    const Vector3 away = (aim - eye).normalized();
    auto wall = [&](const char* name, Vector3 at) -> Renderer& {
        GameObject& o = e->activeScene()->CreateObject(name);
        o.setTag("WallColliders");
        o.transform().setPosition(at);
        o.AddComponent<BoxCollider>().size = {2, 2, 2};
        return o.AddComponent<Renderer>();
    };
    Renderer& between = wall("Between", aim - away * 6);
    Renderer& behind = wall("Behind", aim + away * 4);
    GameObject& crate = e->activeScene()->CreateObject("Crate");  // not a wall: never hidden
    // On the same line but without the wall tag, so it shows that blocking the view is not enough
    // to be hidden.
    crate.transform().setPosition(aim - away * 10);
    crate.AddComponent<BoxCollider>();
    Renderer& crateLook = crate.AddComponent<Renderer>();
    frame();
    EXPECT_FALSE(between.enabled()) << "on the line from the camera to the forklift";
    EXPECT_TRUE(between.gameObject().GetComponent<BoxCollider>()->enabled()) << "its collider stays";
    EXPECT_TRUE(behind.enabled());
    EXPECT_TRUE(crateLook.enabled());
    EXPECT_EQ(rig->wallsHiddenOnTheLine(), 1u);

    // The forklift drives away from behind the wall: it is shown again.
    target->transform().setPosition(target->transform().position() + Vector3{30, 0, 0});
    // Moves the camera along with the target at once. A smoothed follow would leave it near the
    // old line for some frames.
    rig->SnapFollowNow();
    frame();
    EXPECT_TRUE(between.enabled());
    EXPECT_EQ(rig->wallsHiddenOnTheLine(), 0u);

    // Back behind it, then the wall is destroyed while hidden: nothing is left pointing at it.
    target->transform().setPosition(target->transform().position() - Vector3{30, 0, 0});
    rig->SnapFollowNow();
    frame();
    ASSERT_FALSE(between.enabled());
    // Destroyed while the rig still counts it as hidden, so the rig must drop it from its list
    // instead of switching its renderer on later.
    e->Destroy(between.gameObject());
    frame(2);
    EXPECT_EQ(rig->wallsHiddenOnTheLine(), 0u);

    // First person: nothing is hidden.
    Renderer& again = wall("Again", aim - away * 6);
    frame();
    // Confirms that the wall is hidden first; otherwise the check in first person would pass
    // without showing anything.
    ASSERT_FALSE(again.enabled());
    rig->SetFppView();
    frame();
    EXPECT_TRUE(again.enabled());
}

TEST_F(OrbitCameraTest, TheLevelsInAndOutTriggersReachTheCamera) {
    auto world = std::make_unique<ScriptedPhysicsWorld>();
    ScriptedPhysicsWorld* physics = world.get();
    e->setPhysics(std::move(world));
    load("{}", R"(, {"name": "PlayerOutsideState", "active": false},
                  {"name": "InZone", "components": [{"type": "BoxCollider", "isTrigger": true},
                                                    {"type": "InOutManager", "_InTrigger": true}]},
                  {"name": "OutZone", "components": [{"type": "BoxCollider", "isTrigger": true},
                                                     {"type": "InOutManager", "_OutTrigger": true}]},
                  {"name": "Body", "tag": "Widlak", "components": [{"type": "BoxCollider"}]})");
    Collider& body = *e->Find("Body")->GetComponent<Collider>();
    physics->enterTrigger(*e->Find("InZone")->GetComponent<Collider>(), body);
    frame();
    EXPECT_TRUE(e.logSink->contains(LogLevel::Info, "Player inside called"));
    EXPECT_FALSE(shown("PlayerOutsideState"));
    physics->enterTrigger(*e->Find("OutZone")->GetComponent<Collider>(), body);
    frame();
    EXPECT_TRUE(e.logSink->contains(LogLevel::Info, "Player outside called"));
    EXPECT_TRUE(shown("PlayerOutsideState"));
}
