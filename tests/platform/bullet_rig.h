/*
 * Builds a small physics world step by step and records what its objects touch. The constructor
 * gives the engine a Bullet world and then creates the scene that object() needs. Tests add
 * objects, attach bodies and colliders through the static helpers, and advance time with steps().
 * An event log placed on an object collects its callbacks, which can be counted afterwards.
 */
#pragma once
// A fresh engine with the Bullet backend and helpers to put boxes, balls and bodies in it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletPhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "support/TestEngine.h"

namespace trovanix::testing {

// Every contact and trigger callback an object hears, in order.
class BulletEventLog : public Component {
    TROVANIX_COMPONENT(BulletEventLog)
public:
    struct Event {
        std::string what;   // "enter", "stay", "exit", "tenter", "tstay", "texit"
        std::string other;  // the other collider's object
        std::string tag;
        Vector3 impulse{};
        std::uint64_t step = 0;
    };
    // Grows for the life of the component and is never cleared here, so counts are totals since it
    // was added.
    std::vector<Event> events;

    // An empty other matches every object: count("enter") totals all enters, while count("enter",
    // "Floor") takes only those with the floor.
    int count(const std::string& what, const std::string& other = {}) const {
        int n = 0;
        for (const auto& e : events)
            if (e.what == what && (other.empty() || e.other == other)) ++n;
        return n;
    }
    // Name and tag are copied into strings, so an event stays readable after the other object is
    // destroyed. Trigger callbacks pass no impulse and record zero.
    void note(const char* what, const Collider& other, Vector3 impulse = {}) {
        events.push_back({what, other.gameObject().name(), other.tag(), impulse, engine().time().fixedStepCount()});
    }
    void OnCollisionEnter(const Collision& c) override { note("enter", *c.collider, c.impulse); }
    void OnCollisionStay(const Collision& c) override { note("stay", *c.collider, c.impulse); }
    void OnCollisionExit(const Collision& c) override { note("exit", *c.collider, c.impulse); }
    void OnTriggerEnter(Collider& o) override { note("tenter", o); }
    void OnTriggerStay(Collider& o) override { note("tstay", o); }
    void OnTriggerExit(Collider& o) override { note("texit", o); }
};

struct BulletRig {
    TestEngine e;
    BulletPhysicsWorld* world = nullptr;

    BulletRig() {
        auto w = std::make_unique<BulletPhysicsWorld>(*e);
        // Taken before the move below empties w; the engine owns the world from then on, and this
        // pointer only observes it.
        world = w.get();
        e->setPhysics(std::move(w));
        e->CreateScene("Bullet");
    }

    GameObject& object(const std::string& name, Vector3 position = {}, GameObject* parent = nullptr,
                       Vector3 euler = {}) {
        GameObject& o = e->activeScene()->CreateObject(name, parent);
        // Set after parenting and in world space, so a child's position is not an offset from its
        // parent.
        o.transform().setPosition(position);
        o.transform().setRotation(Quaternion::euler(euler));
        return o;
    }
    static Rigidbody& body(GameObject& o, float mass) {
        auto& rb = o.AddComponent<Rigidbody>();
        rb.mass = mass;
        return rb;
    }
    static BoxCollider& box(GameObject& o, Vector3 size, Vector3 center = {}, bool trigger = false) {
        auto& c = o.AddComponent<BoxCollider>();
        c.size = size;
        c.center = center;
        c.isTrigger = trigger;
        return c;
    }
    static SphereCollider& ball(GameObject& o, float radius) {
        auto& c = o.AddComponent<SphereCollider>();
        c.radius = radius;
        return c;
    }
    static BulletEventLog& log(GameObject& o) { return o.AddComponent<BulletEventLog>(); }

    // A static floor whose top is at y = 0.
    GameObject& floor(Vector3 size = {40, 1, 40}, const std::string& tag = "WallColliders") {
        // The box is centred on its object, so a height of 1 puts the centre at -0.5 and the top
        // at 0.
        GameObject& f = object("Floor", {0, -0.5f * size.y, 0});
        f.setTag(tag);
        box(f, size);
        return f;
    }
    // One frame of one physics step each.
    void steps(int n) {
        // At 0.02 s a step, steps(50) simulates one second.
        for (int i = 0; i < n; ++i) e->Step(0.02);
    }
};

}  // namespace trovanix::testing
