#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneFile.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TestEngine;

namespace {

std::vector<std::string>* g_trace = nullptr;

class Tracer : public Component {
    TROVANIX_COMPONENT(Tracer)
public:
    std::string label = "t";
    bool deactivateSelfInStart = false;
    void note(const char* what) {
        if (!g_trace) return;
        std::string entry = label;  // appended step by step: g++ 12 misreads "a + b + c" here at -O3
        entry.append(".").append(what);
        g_trace->push_back(std::move(entry));
    }
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override {
        note("Start");
        if (deactivateSelfInStart) gameObject().SetActive(false);
    }
    void FixedUpdate() override { note("FixedUpdate"); }
    void Update() override { note("Update"); }
    void LateUpdate() override { note("LateUpdate"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }
};

class StepWorld : public PhysicsWorld {
public:
    void simulate(double) override {
        if (g_trace) g_trace->push_back("physics");
    }
};

struct TraceScope {
    std::vector<std::string> trace;
    TraceScope() { g_trace = &trace; }
    ~TraceScope() { g_trace = nullptr; }
};

}  // namespace

TROVANIX_REGISTER_COMPONENT(Tracer) {
    fields.add("label", &Tracer::label);
}

TEST(EngineLoop, CallbackOrderWithinOneFrame) {
    TraceScope scope;
    TestEngine e;
    e->setPhysics(std::make_unique<StepWorld>());
    GameObject& o = e->CreateObject("A");
    Tracer& tracer = o.AddComponent<Tracer>();
    tracer.label = std::string(1, 'a');
    // Awake and OnEnable run as the component is added, before its label is set.
    EXPECT_EQ(scope.trace, (std::vector<std::string>{"t.Awake", "t.OnEnable"}));
    scope.trace.clear();
    e->Step(0.02);  // exactly one physics step
    EXPECT_EQ(scope.trace, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "physics", "a.Update",
                                                     "a.LateUpdate"}));
    scope.trace.clear();
    e->Destroy(o);
    EXPECT_EQ(scope.trace, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
}

TEST(EngineLoop, FixedStepsFollowTheAccumulatorAndTimeScale) {
    TestEngine e;
    e->Advance(1.0, 1.0 / 60.0);
    EXPECT_EQ(e->time().fixedStepCount(), 50u);
    EXPECT_EQ(e->time().frameCount(), 60u);
    e->time().setTimeScale(0);
    e->Advance(1.0);
    EXPECT_EQ(e->time().fixedStepCount(), 50u);
    EXPECT_NEAR(e->time().time(), 1.0, 1e-6);
    EXPECT_NEAR(e->time().unscaledTime(), 2.0, 1e-6);
}

TEST(EngineLoop, InactiveObjectsWakeWhenActivated) {
    TraceScope scope;
    TestEngine e;
    GameObject& parent = e->CreateObject("P");
    parent.SetActive(false);
    GameObject& child = e->activeScene()->CreateObject("C", &parent);
    child.AddComponent<Tracer>();
    EXPECT_TRUE(scope.trace.empty());
    EXPECT_FALSE(child.activeInHierarchy());
    e->Step(0.005);
    EXPECT_TRUE(scope.trace.empty());
    parent.SetActive(true);
    e->Step(0.005);
    EXPECT_EQ(scope.trace, (std::vector<std::string>{"t.Awake", "t.OnEnable", "t.Start", "t.Update", "t.LateUpdate"}));
    scope.trace.clear();
    parent.SetActive(false);
    EXPECT_EQ(scope.trace, (std::vector<std::string>{"t.OnDisable"}));
}

TEST(EngineLoop, DestroyInsideAFrameHappensAtItsEnd) {
    TestEngine e;
    GameObject& a = e->CreateObject("A");
    struct Killer : Component {
        TROVANIX_COMPONENT(Killer)
    public:
        GameObject* victim = nullptr;
        void Update() override {
            engine().Destroy(*victim);
            seenAlive = !victim->destroyed();
        }
        bool seenAlive = false;
    };
    GameObject& b = e->CreateObject("B");
    auto& k = a.AddComponent<Killer>();
    k.victim = &b;
    e->Step(0.01);
    EXPECT_TRUE(k.seenAlive);
    EXPECT_EQ(e->Find("B"), nullptr);
    EXPECT_EQ(e->activeScene()->objects().size(), 1u);
}

TEST(EngineLoop, ExceptionsInCallbacksAreLoggedNotThrown) {
    TestEngine e;
    struct Thrower : Component {
        TROVANIX_COMPONENT(Thrower)
    public:
        void Update() override { throw std::runtime_error("boom"); }
    };
    e->CreateObject("X").AddComponent<Thrower>();
    EXPECT_NO_THROW(e->Step(0.01));
    EXPECT_TRUE(e.logSink->contains(LogLevel::Error, "Exception in Thrower.Update: boom"));
}

namespace {
// Derived from a registered type without a TROVANIX_COMPONENT of its own: the engine cannot know
// what it declares and must visit it for everything.
class QuietBase : public Component {
    TROVANIX_COMPONENT(QuietBase)
};
class LoudDerived : public QuietBase {
public:
    int updates = 0, fixedUpdates = 0, lateUpdates = 0;
    void FixedUpdate() override { ++fixedUpdates; }
    void Update() override { ++updates; }
    void LateUpdate() override { ++lateUpdates; }
};
}  // namespace

TEST(EngineLoop, PerFrameCallbacksReachEveryTypeThatDeclaresThem) {
    TraceScope scope;
    TestEngine e;
    GameObject& o = e->CreateObject("A");
    o.AddComponent<QuietBase>();
    auto& derived = o.AddComponent<LoudDerived>();
    o.AddComponent<Tracer>();
    e->Step(0.02);
    EXPECT_EQ(derived.fixedUpdates, 1);
    EXPECT_EQ(derived.updates, 1);
    EXPECT_EQ(derived.lateUpdates, 1);
    EXPECT_EQ(scope.trace, (std::vector<std::string>{"t.Awake", "t.OnEnable", "t.Start", "t.FixedUpdate", "t.Update",
                                                     "t.LateUpdate"}));
}

namespace {
Tracer& addTracer(GameObject& object, const char* label) {
    Tracer& tracer = object.AddComponent<Tracer>();
    tracer.label = label;
    return tracer;
}
}  // namespace

TEST(EngineLoop, AComponentStartsOnTheFrameAfterItIsEnabledOrItsObjectActivated) {
    TraceScope scope;
    TestEngine e;
    Tracer& first = addTracer(e->CreateObject("A"), "a");
    first.setEnabled(false);
    GameObject& b = e->CreateObject("B");
    addTracer(b, "b");
    b.SetActive(false);
    e->Advance(0.1, 0.02);  // frames with nothing to start
    EXPECT_FALSE(first.started());
    scope.trace.clear();
    first.setEnabled(true);
    e->Step(0.001);
    EXPECT_EQ(scope.trace, (std::vector<std::string>{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
    scope.trace.clear();
    b.SetActive(true);
    e->Step(0.001);
    EXPECT_EQ(scope.trace,
              (std::vector<std::string>{"b.OnEnable", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST(Transform, KeptWorldPosesFollowEveryChangeAbove) {
    TestEngine e;
    GameObject& root = e->CreateObject("Root");
    GameObject& mid = e->activeScene()->CreateObject("Mid", &root);
    GameObject& leaf = e->activeScene()->CreateObject("Leaf", &mid);
    mid.transform().setLocalPosition({1, 0, 0});
    leaf.transform().setLocalPosition({0, 2, 0});
    auto near = [](Vector3 a, Vector3 b) { return (a - b).magnitude() < 1e-5f; };
    EXPECT_TRUE(near(leaf.transform().position(), {1, 2, 0}));

    // Each change above the leaf after its pose was read: move, turn, scale, re-parent.
    root.transform().setLocalPosition({10, 0, 0});
    EXPECT_TRUE(near(leaf.transform().position(), {11, 2, 0}));
    root.transform().setLocalRotation(Quaternion::euler({0, 0, 90}));
    EXPECT_TRUE(near(leaf.transform().position(), {8, 1, 0}));
    EXPECT_TRUE(near(leaf.transform().InverseTransformPoint({8, 1, 0}), {0, 0, 0}));
    mid.transform().setLocalScale({2, 2, 2});
    EXPECT_TRUE(near(leaf.transform().position(), {6, 1, 0}));
    EXPECT_TRUE(near(leaf.transform().lossyScale(), {2, 2, 2}));
    leaf.setParent(nullptr);  // keeps where it stands
    EXPECT_TRUE(near(leaf.transform().position(), {6, 1, 0}));
    root.transform().setLocalPosition({0, 0, 0});
    EXPECT_TRUE(near(leaf.transform().position(), {6, 1, 0}));

    // Setting a world pose under a parent lands there, and a zero scale maps back to 0.
    GameObject& child = e->activeScene()->CreateObject("Child", &mid);
    child.transform().setPosition({3, 4, 5});
    EXPECT_TRUE(near(child.transform().position(), {3, 4, 5}));
    mid.transform().setLocalScale({0, 1, 1});
    EXPECT_EQ(mid.transform().InverseTransformPoint({5, 5, 5}).x, 0.0f);

    // An uneven scale above a turn shears what hangs below it.
    GameObject& stretched = e->CreateObject("Stretched");
    stretched.transform().setLocalScale({2, 1, 1});
    GameObject& turned = e->activeScene()->CreateObject("Turned", &stretched);
    turned.transform().setLocalPosition({1, 0, 0});
    turned.transform().setLocalRotation(Quaternion::euler({0, 0, 90}));
    GameObject& tip = e->activeScene()->CreateObject("Tip", &turned);
    tip.transform().setLocalPosition({1, 0, 0});
    EXPECT_TRUE(near(tip.transform().position(), {2, 1, 0}));
    EXPECT_TRUE(near(tip.transform().TransformPoint({1, 0, 0}), {2, 2, 0}));
    EXPECT_TRUE(near(tip.transform().InverseTransformPoint({2, 2, 0}), {1, 0, 0}));
    stretched.transform().setLocalScale({3, 3, 3});  // even again: a turn and a scale
    EXPECT_TRUE(near(tip.transform().position(), {3, 3, 0}));
}

namespace {
// Re-enables the others from its Update, on the frame it is told to.
class Enabler : public Component {
    TROVANIX_COMPONENT(Enabler)
public:
    std::vector<Component*> toEnable;
    bool armed = false;
    void Update() override {
        if (g_trace) g_trace->push_back("e.Update");
        if (!armed) return;
        armed = false;
        for (Component* c : toEnable) c->setEnabled(true);
    }
};
}  // namespace

TEST(EngineLoop, ComponentsEnabledDuringTheLoopKeepAttachOrder) {
    TraceScope scope;
    TestEngine e;
    GameObject& o = e->CreateObject("A");
    Tracer& before = addTracer(o, "a");
    Enabler& enabler = o.AddComponent<Enabler>();
    Tracer& after = addTracer(o, "c");
    enabler.toEnable = {&before, &after};
    e->Step(0.001);
    before.setEnabled(false);
    after.setEnabled(false);
    e->Step(0.001);
    scope.trace.clear();
    enabler.armed = true;
    e->Step(0.001);
    // The one before the running loop waits for the next frame; the one after runs in this one;
    // the enabler runs once.
    EXPECT_EQ(scope.trace, (std::vector<std::string>{"e.Update", "a.OnEnable", "c.OnEnable", "c.Update", "a.LateUpdate",
                                                     "c.LateUpdate"}));
    scope.trace.clear();
    e->Step(0.001);
    EXPECT_EQ(scope.trace,
              (std::vector<std::string>{"a.Update", "e.Update", "c.Update", "a.LateUpdate", "c.LateUpdate"}));
}

namespace {
// A routine that, once resumed, adds a component and enables one that was started and then
// disabled (as a tween that finished is played again), at the point of the frame it waited for.
class ResumedAdder : public Component {
    TROVANIX_COMPONENT(ResumedAdder)
public:
    Component* toEnable = nullptr;
    Routine AddAndEnable(int point) {
        if (point == 0) co_await Wait::seconds(0.05);
        if (point == 1) co_await Wait::endOfFrame();
        if (point == 2) co_await Wait::fixedStep();
        if (g_trace) g_trace->push_back("resumed");
        addTracer(gameObject(), "n");
        toEnable->setEnabled(true);
    }
};
}  // namespace

TEST(EngineLoop, ComponentsAddedOrEnabledByAResumedRoutineStartAndUpdateFromTheNextFrame) {
    const char* points[] = {"after Update", "end of frame", "after a fixed step"};
    for (int point = 0; point < 3; ++point) {
        SCOPED_TRACE(points[point]);
        TraceScope scope;
        TestEngine e;
        GameObject& o = e->CreateObject("A");
        Tracer& again = addTracer(o, "a");
        ResumedAdder& adder = o.AddComponent<ResumedAdder>();
        adder.toEnable = &again;
        e->Step(0.02);
        again.setEnabled(false);
        adder.StartCoroutine(adder.AddAndEnable(point));
        // Frames until the routine has run (the one after Update waits 0.05 s).
        for (int i = 0; i < 10 && std::find(scope.trace.begin(), scope.trace.end(), "resumed") == scope.trace.end(); ++i)
            e->Step(0.02);
        const auto resumed = std::find(scope.trace.begin(), scope.trace.end(), "resumed");
        ASSERT_NE(resumed, scope.trace.end());
        // Both wake at once; in what is left of that frame only the one started before takes part.
        std::vector<std::string> rest(resumed + 1, scope.trace.end());
        // (The added one wakes before addTracer names it.)
        std::vector<std::string> expected{"t.Awake", "t.OnEnable", "a.OnEnable"};
        if (point == 0) expected.push_back("a.LateUpdate");
        if (point == 2) expected.insert(expected.end(), {"a.Update", "a.LateUpdate"});
        EXPECT_EQ(rest, expected);
        scope.trace.clear();
        e->Step(0.02);
        // The added one starts (the other started long ago) and both are in every loop, in order.
        EXPECT_EQ(scope.trace, (std::vector<std::string>{"n.Start", "a.FixedUpdate", "n.FixedUpdate", "a.Update",
                                                         "n.Update", "a.LateUpdate", "n.LateUpdate"}));
    }
}
