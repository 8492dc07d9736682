// Cameras: world, viewport and screen points and rays in both projections, viewport rectangles,
// render targets and draw order; the smooth-damp helper; rotation tweens.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/math/SmoothDamp.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Tween.h"
#include "platform/ui/UISystem.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TestEngine;

namespace {

void expectNear(Vector3 a, Vector3 b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Distance from a point to a ray's line, and how far along the ray its foot is.
float distanceToRay(const Ray& r, Vector3 p, float& along) {
    along = Vector3::dot(p - r.origin, r.direction);
    return Vector3::distance(r.getPoint(along), p);
}

struct CameraTest : ::testing::Test {
    TestEngine e;
    Camera& make(bool ortho) {
        GameObject& o = e->CreateObject("Cam");
        o.transform().setPosition({3, 8, -6});
        o.transform().setRotation(Quaternion::euler(35, 20, 0));  // looking down and to the right
        Camera& c = o.AddComponent<Camera>();
        c.orthographic = ortho;
        c.orthographicSize = 4;
        c.fieldOfView = 50;
        return c;
    }
};

}  // namespace

TEST_F(CameraTest, WorldToScreenToRayRoundTripsInBothProjections) {
    UISystem::of(*e).screenSize = {1280, 720};
    const std::vector<Vector3> points = {{0, 0, 0}, {2.5f, 1, 4}, {-3, -0.5f, 2}, {5, 2, 10}};
    for (bool ortho : {false, true}) {
        Camera& cam = make(ortho);
        for (Vector3 p : points) {
            const Vector3 s = cam.WorldToScreenPoint(p);
            ASSERT_GT(s.z, 0) << "in front of the camera";
            // The ray through the screen point passes through the world point, in front of its start.
            const Ray r = cam.ScreenPointToRay({s.x, s.y});
            EXPECT_NEAR(r.direction.magnitude(), 1, 1e-5f);
            float along = 0;
            EXPECT_LT(distanceToRay(r, p, along), 1e-3f) << (ortho ? "ortho" : "persp");
            EXPECT_GT(along, 0);
            // And the screen point at the point's depth is the point itself.
            expectNear(cam.ScreenToWorldPoint(s), p, 1e-3f, ortho ? "ortho back" : "persp back");
        }
        // Every orthographic ray runs along the view; perspective rays fan out from the camera.
        const Ray a = cam.ScreenPointToRay({0, 0}), b = cam.ScreenPointToRay({1280, 720});
        if (ortho) {
            expectNear(a.direction, cam.transform().forward(), 1e-5f, "ortho direction");
            expectNear(b.direction, cam.transform().forward(), 1e-5f, "ortho direction");
        } else {
            EXPECT_LT(Vector3::dot(a.direction, b.direction), 0.99f);
            float along = 0;
            EXPECT_LT(distanceToRay(a, cam.transform().position(), along), 1e-4f);
        }
        e->DestroyImmediate(cam.gameObject());
    }
}

TEST_F(CameraTest, ScreenEdgesAndTheCentreMatchTheProjection) {
    UISystem::of(*e).screenSize = {1000, 500};
    GameObject& o = e->CreateObject("Cam");  // at the origin, looking along +Z
    Camera& cam = o.AddComponent<Camera>();
    cam.orthographic = true;
    cam.orthographicSize = 2;  // 4 units high, 8 wide on a 2:1 screen
    expectNear(cam.WorldToScreenPoint({0, 0, 5}), {500, 250, 5}, 1e-3f, "centre");
    expectNear(cam.WorldToScreenPoint({4, 2, 1}), {1000, 500, 1}, 1e-3f, "top right");
    expectNear(cam.WorldToScreenPoint({-4, -2, 1}), {0, 0, 1}, 1e-3f, "bottom left");
    cam.orthographic = false;
    cam.fieldOfView = 90;  // at depth d the view is 2d high and 4d wide
    expectNear(cam.WorldToScreenPoint({6, 3, 3}), {1000, 500, 3}, 1e-3f, "perspective corner");
    expectNear(cam.WorldToScreenPoint({-3, 0, 3}), {250, 250, 3}, 1e-3f, "perspective left half");
    const Ray r = cam.ScreenPointToRay({500, 250});
    expectNear(r.origin, {0, 0, cam.nearClipPlane}, 1e-5f, "starts on the near plane");
    expectNear(r.direction, {0, 0, 1}, 1e-5f, "the centre ray is the view axis");
}

TEST_F(CameraTest, ViewportRectAndRenderTargetChooseThePixels) {
    UISystem::of(*e).screenSize = {1920, 1080};
    GameObject& o = e->CreateObject("Mirror");
    Camera& cam = o.AddComponent<Camera>();
    cam.orthographic = true;
    cam.rect = {0.75f, 0.5f, 0.25f, 0.5f};  // top right quarter-width
    float x, y, w, h;
    cam.pixelRect(x, y, w, h);
    EXPECT_FLOAT_EQ(x, 1440);
    EXPECT_FLOAT_EQ(y, 540);
    EXPECT_FLOAT_EQ(w, 480);
    EXPECT_FLOAT_EQ(h, 540);
    EXPECT_NEAR(cam.aspectRatio(), 480.0f / 540.0f, 1e-6f);
    // The view's centre falls in the centre of its rectangle.
    expectNear(cam.WorldToScreenPoint({0, 0, 2}), {1680, 810, 2}, 1e-3f, "rect centre");

    RenderTexture& picture = e->CreateObject("Picture").AddComponent<RenderTexture>();
    picture.width = 200;
    picture.height = 100;
    cam.targetTexture = &picture;
    cam.rect = {};
    expectNear(cam.WorldToScreenPoint({0, 0, 2}), {100, 50, 2}, 1e-3f, "picture centre");
    EXPECT_FLOAT_EQ(cam.aspectRatio(), 2);
    cam.aspect = 1.5f;  // an explicit aspect wins
    EXPECT_FLOAT_EQ(cam.aspectRatio(), 1.5f);

    // A render request is recorded with the shadow distance of that moment and changes the picture.
    RenderSettings::of(*e).shadowDistance = 0;
    const auto before = picture.version();
    e->Step(0.02);
    cam.Render();
    RenderSettings::of(*e).shadowDistance = 50;
    EXPECT_EQ(cam.renderCount(), 1u);
    EXPECT_EQ(cam.lastRender().frame, e->time().frameCount());
    EXPECT_FLOAT_EQ(cam.lastRender().shadowDistance, 0);
    EXPECT_GT(picture.version(), before);
}

TEST_F(CameraTest, DrawOrderIsByDepthThenSceneOrderAndSkipsDisabledCameras) {
    auto add = [&](const char* name, int depth) -> Camera& {
        Camera& c = e->CreateObject(name).AddComponent<Camera>();
        c.depth = depth;
        return c;
    };
    Camera& a = add("A", 1);
    Camera& b = add("B", -1);
    Camera& c = add("C", 1);
    Camera& d = add("D", 0);
    d.setEnabled(false);
    std::vector<Camera*> order;
    Camera::allInDrawOrder(*e, order);
    EXPECT_EQ(order, (std::vector<Camera*>{&b, &a, &c}));
    a.cullingMask = (1 << 0) | (1 << 5);
    EXPECT_TRUE(a.drawsLayer(5));
    EXPECT_FALSE(a.drawsLayer(4));
    EXPECT_FALSE(a.drawsLayer(32));
    EXPECT_TRUE(b.drawsLayer(31));
}

TEST(SmoothDamp, ApproachesWithoutPassingAndStandsStillWithoutTime) {
    // One step of the critically damped spring, worked by hand: omega = 4, x = 0.4.
    float v = 0;
    const float x = 0.4f, decay = 1.0f / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float temp = (0 + 4 * -10.0f) * 0.1f;
    EXPECT_NEAR(smoothDamp(0, 10, v, 0.5f, 0.1f), 10 + (-10 + temp) * decay, 1e-4f);
    EXPECT_NEAR(v, (0 - 4 * temp) * decay, 1e-4f);

    for (float smooth : {0.0f, 0.05f, 0.25f, 1.0f}) {
        float value = 0, vel = 0;
        float last = value;
        for (int i = 0; i < 600; ++i) {
            value = smoothDamp(value, 10, vel, smooth, 1.0f / 60);
            EXPECT_LE(value, 10.0f) << smooth;
            EXPECT_GE(value, last) << smooth;
            last = value;
        }
        EXPECT_NEAR(value, 10, 1e-3f) << smooth;
    }
    float vel = 3;
    EXPECT_EQ(smoothDamp(2.0f, 10, vel, 0.3f, 0), 2.0f);
    EXPECT_EQ(vel, 3);

    // The vector form reaches a moving-free target and stops on it.
    Vector3 p{}, pv{};
    for (int i = 0; i < 300; ++i) p = smoothDamp(p, Vector3{3, -4, 0}, pv, 0.5f, 1.0f / 60);
    expectNear(p, {3, -4, 0}, 1e-3f, "vector arrives");
    // A speed cap holds the step to cap x dt.
    Vector3 q{}, qv{};
    q = smoothDamp(q, Vector3{100, 0, 0}, qv, 0.1f, 0.02f, 5);
    EXPECT_LE(q.magnitude(), 5 * 0.02f * 1.0001f);
}

TEST(TweenRotationTest, TurnsAlongTheShortArcOnUnscaledTimeAndEndsExactly) {
    TestEngine e;
    GameObject& pivot = e->CreateObject("Pivot");
    pivot.transform().setLocalRotation(Quaternion::euler(30, 10, 0));
    const Quaternion target = Quaternion::euler(90, 10, 0);
    e->time().setTimeScale(0);  // paused game: the tween runs on unscaled time
    int finished = 0;
    auto& t = TweenRotation::Begin(pivot, 0.4f, target);
    t.ease = TweenEase::SmoothStep;
    t.finished = [&] { ++finished; };
    e->Step(0.2);
    // Half way in time is half way in angle for a smoothstep (symmetric).
    EXPECT_NEAR(Quaternion::angle(pivot.transform().localRotation(), Quaternion::euler(60, 10, 0)), 0, 0.05f);
    e->Step(0.1);
    EXPECT_EQ(finished, 0);
    e->Step(0.15);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(t.playing());
    EXPECT_NEAR(Quaternion::angle(pivot.transform().localRotation(), target), 0, 1e-3f);
    EXPECT_NEAR(easeFactor(TweenEase::SmoothStep, 0.25f), 0.15625f, 1e-6f);
}
