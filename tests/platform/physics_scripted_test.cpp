/*
 * Checks how contacts and triggers declared by hand reach components, then how an Animator treats
 * its parameters and how a scene file is refused. In the physics tests nothing is simulated into
 * touching: a test begins or ends a pair on the scripted world, and the engine's next step turns
 * it into callbacks. ContactLog components write those callbacks into one list held by World,
 * which take() empties between expectations. That list is in order of delivery, so the tests fix
 * who hears an event and also in what order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ScriptedPhysics.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneFile.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TempDir;
using trovanix::testing::TestEngine;

namespace {

// Records every contact and trigger callback as "<object>.<event>:<other object>".
class ContactLog : public Component {
    TROVANIX_COMPONENT(ContactLog)
public:
    // Not owned; while it is null the callbacks are not recorded.
    std::vector<std::string>* out = nullptr;
    // The impulse as this object was told it; the two sides of a contact get opposite signs.
    Vector3 lastImpulse{};
    bool throwOnEnter = false;
    void note(const char* what, const GameObject& other) {
        if (out) out->push_back(gameObject().name() + "." + what + ":" + other.name());
    }
    // Records the event before it throws, so the log still shows that the callback ran.
    void OnCollisionEnter(const Collision& c) override {
        note("enter", c.gameObject());
        lastImpulse = c.impulse;
        if (throwOnEnter) throw std::runtime_error("boom");
    }
    void OnCollisionStay(const Collision& c) override { note("stay", c.gameObject()); }
    void OnCollisionExit(const Collision& c) override { note("exit", c.gameObject()); }
    void OnTriggerEnter(Collider& o) override { note("tenter", o.gameObject()); }
    void OnTriggerStay(Collider& o) override { note("tstay", o.gameObject()); }
    void OnTriggerExit(Collider& o) override { note("texit", o.gameObject()); }
};

struct World {
    TestEngine e;
    ScriptedPhysicsWorld* physics = nullptr;
    std::vector<std::string> log;
    // Installed before any object exists, because a scripted world made without an engine sees
    // just the colliders that join later.
    World() {
        auto w = std::make_unique<ScriptedPhysicsWorld>();
        physics = w.get();
        e->setPhysics(std::move(w));
    }
    // Each object gets its ContactLog here, children included, so an object missing from the log
    // was really not called. The components keep the address of log, so a World must stay where it
    // was made.
    GameObject& object(const std::string& name, GameObject* parent = nullptr) {
        GameObject& o = parent ? e->activeScene()->CreateObject(name, parent) : e->CreateObject(name);
        o.AddComponent<ContactLog>().out = &log;
        return o;
    }
    // Leaves the log empty, so each expectation covers what happened since the previous call.
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

}  // namespace

TROVANIX_REGISTER_COMPONENT(ContactLog) {}

TEST(ScriptedPhysics, ContactsReachTheBodyObjectsInTheNextStepAndStayOncePerStep) {
    World w;
    // A compound body: the collider sits on a child, the contact goes to the body's object.
    GameObject& body = w.object("Body");
    body.AddComponent<Rigidbody>();
    GameObject& shape = w.object("Shape", &body);
    auto& shapeCollider = shape.AddComponent<BoxCollider>();
    GameObject& floor = w.object("Floor");
    auto& floorCollider = floor.AddComponent<BoxCollider>();

    // The impulse is given for the first collider's side: the body is told (0, 5, 0) and the floor
    // (0, -5, 0).
    ASSERT_TRUE(w.physics->beginContact(shapeCollider, floorCollider, Vector3(0, 5, 0)));
    // The arguments are swapped on purpose: a pair is the same in either order, and ending it
    // below works reversed as well.
    EXPECT_FALSE(w.physics->beginContact(floorCollider, shapeCollider)) << "a pair is in contact once";
    EXPECT_TRUE(w.log.empty()) << "nothing is reported before the step";
    w.e->Step(0.02);
    // The body's object receives the contact on behalf of its child, and Shape itself hears
    // nothing although it has a log. The floor, however, is told of the collider's own object,
    // Shape, not of Body.
    EXPECT_EQ(w.take(), (std::vector<std::string>{"Body.enter:Floor", "Floor.enter:Shape"}));
    EXPECT_EQ(body.GetComponent<ContactLog>()->lastImpulse, Vector3(0, 5, 0));
    EXPECT_EQ(floor.GetComponent<ContactLog>()->lastImpulse, Vector3(0, -5, 0));

    w.e->Step(0.04);  // two physics steps in one frame: two stays per side
    EXPECT_EQ(w.take(), (std::vector<std::string>{"Body.stay:Floor", "Floor.stay:Shape", "Body.stay:Floor",
                                                  "Floor.stay:Shape"}));
    ASSERT_TRUE(w.physics->endContact(floorCollider, shapeCollider));
    w.e->Step(0.02);
    EXPECT_EQ(w.take(), (std::vector<std::string>{"Body.exit:Floor", "Floor.exit:Shape"}));
    // The pair stays in the world until its exit has been delivered, then it is dropped.
    EXPECT_EQ(w.physics->pairCount(), 0u);

    // Begun and ended between two steps: never seen.
    ASSERT_TRUE(w.physics->beginContact(shapeCollider, floorCollider));
    ASSERT_TRUE(w.physics->endContact(shapeCollider, floorCollider));
    w.e->Step(0.02);
    EXPECT_TRUE(w.take().empty());
}

TEST(ScriptedPhysics, TriggersReachBothObjectsAndTheBodyOfTheOther) {
    World w;
    GameObject& zone = w.object("Zone");
    auto& zoneTrigger = zone.AddComponent<BoxCollider>();
    zoneTrigger.isTrigger = true;
    GameObject& body = w.object("Body");
    body.AddComponent<Rigidbody>();
    GameObject& probe = w.object("Probe", &body);
    probe.setTag("PaletaDeliveryPoint");
    auto& probeCollider = probe.AddComponent<BoxCollider>();

    EXPECT_FALSE(w.physics->beginContact(zoneTrigger, probeCollider)) << "a trigger does not touch";
    ASSERT_TRUE(w.physics->enterTrigger(zoneTrigger, probeCollider));
    w.e->Step(0.02);
    // Unlike a contact, a trigger is heard by the collider's own object and by the object of its
    // body, so three callbacks come from one pair: the zone, then Probe, then Body.
    EXPECT_EQ(w.take(), (std::vector<std::string>{"Zone.tenter:Probe", "Probe.tenter:Zone", "Body.tenter:Zone"}));
    w.e->Step(0.02);
    EXPECT_EQ(w.take(), (std::vector<std::string>{"Zone.tstay:Probe", "Probe.tstay:Zone", "Body.tstay:Zone"}));
    EXPECT_TRUE(w.physics->overlapping(zoneTrigger, probeCollider));
    ASSERT_TRUE(w.physics->exitTrigger(zoneTrigger, probeCollider));
    w.e->Step(0.02);
    EXPECT_EQ(w.take(), (std::vector<std::string>{"Zone.texit:Probe", "Probe.texit:Zone", "Body.texit:Zone"}));
}

TEST(ScriptedPhysics, AColliderLeavingTheWorldEndsItsPairsForTheOtherSideAtOnce) {
    World w;
    GameObject& a = w.object("A");
    auto& ca = a.AddComponent<BoxCollider>();
    GameObject& b = w.object("B");
    auto& cb = b.AddComponent<BoxCollider>();
    GameObject& zone = w.object("Zone");
    auto& trigger = zone.AddComponent<BoxCollider>();
    trigger.isTrigger = true;
    w.physics->beginContact(ca, cb);
    w.physics->enterTrigger(trigger, cb);
    // Takes both pairs past their enter events, which are then thrown away, so that the exits
    // below stand alone.
    w.e->Step(0.02);
    w.take();

    b.SetActive(false);
    // No step has run since the deactivation: the exits are delivered during SetActive itself. B,
    // the side that left, gets no callback.
    EXPECT_EQ(w.take(), (std::vector<std::string>{"A.exit:B", "Zone.texit:B"}));
    EXPECT_EQ(w.physics->pairCount(), 0u);
    w.e->Step(0.02);
    EXPECT_TRUE(w.take().empty()) << "no stays for a pair that ended";
    EXPECT_FALSE(w.physics->beginContact(ca, cb)) << "an inactive collider is not in the world";

    // Coming back does not revive the old pairs. The log is not read again until the end of the
    // test, where it must still be empty.
    b.SetActive(true);
    ca.setEnabled(false);
    EXPECT_FALSE(w.physics->beginContact(ca, cb)) << "nor is a disabled one";
    // A pair still waiting for its first step goes silently.
    ca.setEnabled(true);
    w.physics->beginContact(ca, cb);
    // The enter was never delivered, so no exit is owed to A either.
    w.e->Destroy(b);
    w.e->Step(0.02);
    EXPECT_TRUE(w.take().empty());
}

TEST(ScriptedPhysics, AThrowingCallbackIsLoggedAndTheOtherSideStillHearsTheContact) {
    World w;
    GameObject& a = w.object("A");
    auto& ca = a.AddComponent<BoxCollider>();
    a.GetComponent<ContactLog>()->throwOnEnter = true;
    GameObject& b = w.object("B");
    auto& cb = b.AddComponent<BoxCollider>();
    w.physics->beginContact(ca, cb);
    w.e->Step(0.02);
    // A is called first and throws, yet B is still called in the same step.
    EXPECT_EQ(w.take(), (std::vector<std::string>{"A.enter:B", "B.enter:A"}));
    EXPECT_TRUE(w.e.logSink->contains(LogLevel::Error, "Exception in ContactLog.OnCollisionEnter: boom"));
}

TEST(Animator, BoolsAndTriggersWithDeclaredParameters) {
    TestEngine e;
    // With no parameters declared any name is accepted, and one that was never set reads as false.
    auto& free = e->CreateObject("Free").AddComponent<Animator>();
    free.SetBool("Delivered", true);
    EXPECT_TRUE(free.GetBool("Delivered"));
    EXPECT_FALSE(free.GetBool("FinalDestination"));

    auto& strict = e->CreateObject("Strict").AddComponent<Animator>();
    // Once a list is declared, setting a name outside it has no effect beyond a warning.
    strict.parameters = {"Delivered", "Open"};
    strict.SetBool("Typo", true);
    EXPECT_FALSE(strict.GetBool("Typo"));
    EXPECT_TRUE(e.logSink->contains(LogLevel::Warning, "Parameter 'Typo' does not exist."));
    strict.SetTrigger("Open");
    // Looking at a trigger leaves it set; consuming it returns true once and clears it.
    // ResetTrigger clears it without anyone consuming it.
    EXPECT_TRUE(strict.IsTriggerSet("Open"));
    EXPECT_TRUE(strict.ConsumeTrigger("Open"));
    EXPECT_FALSE(strict.ConsumeTrigger("Open"));
    strict.SetTrigger("Open");
    strict.ResetTrigger("Open");
    EXPECT_FALSE(strict.IsTriggerSet("Open"));
}

namespace {
class PickyConfig : public Component {
    TROVANIX_COMPONENT(PickyConfig)
public:
    int count = 0;
    GameObject* target = nullptr;
    // Throws at the first problem, with the count checked before the target, so a component with
    // both wrong reports the count.
    void ValidateConfiguration() const override {
        if (count < 0) throw std::runtime_error("count must not be negative");
        if (!target) throw std::runtime_error("target is not set");
    }
};
}  // namespace

// These names are the keys a scene file uses; the target is written there as an object's name and
// resolved to a pointer.
TROVANIX_REGISTER_COMPONENT(PickyConfig) {
    fields.add("count", &PickyConfig::count);
    fields.add("target", &PickyConfig::target);
}

TEST(SceneFiles, ComponentsCheckTheirConfigurationAfterReferencesAreResolved) {
    TempDir content;
    // Needed first, since an ofstream does not create missing directories.
    std::filesystem::create_directories(content.path() / "scenes");
    auto write = [&](const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a scene is loaded from it.
        std::ofstream(content.path() / "scenes" / (name + ".json")) << text;
    };
    // The reference points at an object that comes later in the file: checked only once it is resolved.
    write("good", R"({"objects": [{"name": "P", "components": [{"type": "PickyConfig", "target": "T"}]},
                                  {"name": "T"}]})");
    // The target is valid here, which leaves the negative count as the one reason to refuse the
    // scene.
    write("bad", R"({"objects": [{"name": "P", "components": [{"type": "PickyConfig", "count": -1, "target": "T"}]},
                                 {"name": "T"}]})");
    EngineOptions options;
    options.contentDir = content.path();
    TestEngine e(options);
    EXPECT_NO_THROW(e->LoadScene("good"));
    // Caught by hand because the text matters: it has to name the file, the object and the
    // component, followed by the component's own message.
    try {
        e->LoadScene("bad");
        FAIL() << "the scene was accepted";
    } catch (const SceneLoadError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("bad.json"), std::string::npos) << message;
        EXPECT_NE(message.find("object 'P': component 'PickyConfig': count must not be negative"), std::string::npos)
            << message;
    }
    EXPECT_TRUE(e->IsSceneLoaded("good")) << "a refused scene replaces nothing";
}
