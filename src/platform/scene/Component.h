#pragma once
// Component: the base of every behaviour placed on a scene object. The engine calls the virtual
// callbacks below in the order documented in docs/architecture.md.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/time/Routine.h"

namespace trovanix {

class Engine;
class GameObject;
class Transform;
struct Collision;
class Collider;

// Which of the per-frame and physics callbacks a component type declares (itself or through a
// base below Component): the engine's loops and the contact dispatcher visit only those, so the
// many components that only react to other events cost nothing per frame or contact.
enum ComponentCallback : unsigned {
    kCallsFixedUpdate = 1u << 0,
    kCallsUpdate = 1u << 1,
    kCallsLateUpdate = 1u << 2,
    kCallsCollision = 1u << 3,  // any of OnCollisionEnter, Stay, Exit
    kCallsTrigger = 1u << 4,    // any of OnTriggerEnter, Stay, Exit
    kCallsAll = (1u << 5) - 1,
};

#define TROVANIX_DECLARES_CALLBACK(Type, Name, Signature, Bit) \
    (std::is_same_v<decltype(&Type::Name), void (::trovanix::Component::*) Signature> ? 0u : (Bit))

// Declares the type name under which a component type is registered and found, and the
// per-frame and physics callbacks the type declares.
#define TROVANIX_COMPONENT(Type)                                                                  \
public:                                                                                           \
    static constexpr std::string_view TypeName() { return #Type; }                                \
    std::string_view typeName() const override { return TypeName(); }                            \
    unsigned declaredCallbacks() const override {                                                 \
        using ::trovanix::Collider;                                                               \
        using ::trovanix::Collision;                                                              \
        return TROVANIX_DECLARES_CALLBACK(Type, FixedUpdate, (), ::trovanix::kCallsFixedUpdate) | \
               TROVANIX_DECLARES_CALLBACK(Type, Update, (), ::trovanix::kCallsUpdate) |           \
               TROVANIX_DECLARES_CALLBACK(Type, LateUpdate, (), ::trovanix::kCallsLateUpdate) |   \
               TROVANIX_DECLARES_CALLBACK(Type, OnCollisionEnter, (const Collision&),             \
                                          ::trovanix::kCallsCollision) |                          \
               TROVANIX_DECLARES_CALLBACK(Type, OnCollisionStay, (const Collision&),              \
                                          ::trovanix::kCallsCollision) |                          \
               TROVANIX_DECLARES_CALLBACK(Type, OnCollisionExit, (const Collision&),              \
                                          ::trovanix::kCallsCollision) |                          \
               TROVANIX_DECLARES_CALLBACK(Type, OnTriggerEnter, (Collider&), ::trovanix::kCallsTrigger) | \
               TROVANIX_DECLARES_CALLBACK(Type, OnTriggerStay, (Collider&), ::trovanix::kCallsTrigger) | \
               TROVANIX_DECLARES_CALLBACK(Type, OnTriggerExit, (Collider&), ::trovanix::kCallsTrigger);  \
    }                                                                                             \
    const std::type_info& declaringType() const override { return typeid(Type); }                 \
                                                                                                  \
private:

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual std::string_view typeName() const = 0;
    // The callbacks of the type named by TROVANIX_COMPONENT, and that type. A class derived
    // without the macro of its own is visited for every callback (see Engine::takeIn).
    virtual unsigned declaredCallbacks() const { return kCallsAll; }
    virtual const std::type_info& declaringType() const { return typeid(Component); }

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const { return *engine_; }

    // A disabled component gets no Update, FixedUpdate or LateUpdate; its timed calls still run.
    bool enabled() const { return enabled_; }
    void setEnabled(bool value);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }
    bool destroyed() const { return destroyed_; }
    // Whether the engine calls this component's callbacks of a kind (ComponentCallback bits).
    bool calls(unsigned callbacks) const { return (callbacks_ & callbacks) != 0; }

    // Timed calls, scheduled by name on game time (they stop while the time scale is 0).
    void Invoke(std::string_view name, double delaySeconds, std::function<void()> call);
    void InvokeRepeating(std::string_view name, double delaySeconds, double repeatSeconds,
                         std::function<void()> call);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

    // Routines run on this component until they finish, are stopped, or the object is deactivated
    // or destroyed. The routine runs at once up to its first wait.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    // Engine callbacks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

    // Physics callbacks: contacts of this object's bodies and triggers.
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}

    // Called by the scene-file loader once every object, field and reference of the scene is in
    // place and before any Awake; throwing (any std::exception) refuses the whole scene with the
    // message, the file, the object and the component named.
    virtual void ValidateConfiguration() const {}

private:
    friend class GameObject;
    friend class Engine;
    friend class Scene;

    GameObject* owner_ = nullptr;
    Engine* engine_ = nullptr;  // its object's, kept here: components ask for it all the time
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable delivered and not yet matched by OnDisable
    bool destroyed_ = false;
    unsigned callbacks_ = kCallsAll;  // as the engine found them when it took the component in
    unsigned listed_ = 0;             // the engine's per-frame lists it is in (callback bits)
    std::uint64_t sequence_ = 0;      // its place in attach order
};

}  // namespace trovanix
