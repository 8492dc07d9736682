#pragma once
// Scene objects: a name, a tag, an active flag, a transform, ordered children and components.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace trovanix {

class GameObject;
class Scene;

enum class Space { Self, World };

// An affine map as three columns and a translation: world = cx·x + cy·y + cz·z + t.
struct Affine3 {
    Vector3 cx{1, 0, 0}, cy{0, 1, 0}, cz{0, 0, 1}, t{};
    Vector3 apply(Vector3 v) const { return cx * v.x + cy * v.y + cz * v.z + t; }
    Vector3 applyLinear(Vector3 v) const { return cx * v.x + cy * v.y + cz * v.z; }
};

// World poses are kept once worked out, until the transform or one above it changes: reading a
// pose costs nothing in a frame where nothing above it moved.
class alignas(64) Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const;

    Vector3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vector3 p) {
        if (p == localPosition_) return;
        localPosition_ = p;
        invalidate();
    }
    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(Quaternion q) { assignLocalRotation(q.normalized()); }
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(Vector3 s) {
        if (s == localScale_) return;
        localScale_ = s;
        invalidate();
    }
    // Another transform's local pose, exactly as it stands (for a copy of its object).
    void copyLocalPose(const Transform& other) {
        localPosition_ = other.localPosition_;
        localRotation_ = other.localRotation_;
        localScale_ = other.localScale_;
        invalidate();
    }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vector3 e) { setLocalRotation(Quaternion::euler(e)); }

    Vector3 position() const {
        refresh();
        return world_.t;
    }
    void setPosition(Vector3 world);
    Quaternion rotation() const {
        refresh();
        return worldRotation_;
    }
    void setRotation(Quaternion world);
    // Both at once: the parent is asked once and the poses below are marked once.
    void setPositionAndRotation(Vector3 world, Quaternion rotation);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vector3 e) { setRotation(Quaternion::euler(e)); }
    Vector3 lossyScale() const {
        refresh();
        return worldScale_;
    }
    // Changes whenever this world pose changes (its own or one above it): equal stamps, same pose.
    std::uint64_t worldStamp() const {
        refresh();
        return stamp_;
    }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    Vector3 TransformPoint(Vector3 local) const {
        refresh();
        return world_.apply(local);
    }
    Vector3 InverseTransformPoint(Vector3 world) const {
        refreshInverse();
        return inverse_.apply(world);
    }
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return rotation().inverse() * world; }

    // From now on the engine's physics world is told (PhysicsWorld::poseChanged) each time this
    // pose goes stale after it was read: a backend hands Bullet only the static colliders that moved.
    void watchPose() {
        watched_ = true;
        refresh();
    }

    void Translate(Vector3 delta, Space space = Space::Self);
    void Rotate(Vector3 eulerDegrees, Space space = Space::Self);
    // Turns the forward axis towards a world point.
    void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::up());

private:
    friend class GameObject;
    friend class Engine;

    void assignLocalRotation(Quaternion q) {
        if (q == localRotation_) return;
        localRotation_ = q;
        invalidate();
    }
    // Marks this pose and every one below it as to be worked out again. A stale pose always has
    // stale poses below it, so the walk stops at the first one that already is.
    void invalidate();
    void refresh() const {
        if (stale_) recompute();
    }
    void refreshInverse() const {
        if (stale_ || !inverseKnown_) recomputeInverse();
    }
    void recompute() const;
    void recomputeInverse() const;
    void tellPhysics();

    // Laid out by use: reading a kept pose touches the first two cache lines only (its flags and
    // local pose, then the map and rotation), and the map back sits apart.
    mutable bool stale_ = true;
    mutable bool inverseKnown_ = false;
    // The map is a rotation and a scale along its own axes (no shear): true up from the root
    // while every scale above is even.
    mutable bool conformal_ = true;
    // The physics world asked to hear of this pose (watchPose); in the padding before the stamp.
    bool watched_ = false;
    mutable std::uint64_t stamp_ = 0;
    GameObject* owner_;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_ = Vector3::one();
    // The kept world pose: the map from local to world space, its rotation and scale, and the
    // map back (worked out only when asked for).
    alignas(64) mutable Affine3 world_;
    mutable Quaternion worldRotation_{};
    mutable Vector3 worldScale_ = Vector3::one();
    mutable Affine3 inverse_;
};

class GameObject {
public:
    GameObject(Scene& scene, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // Re-parents this object; by default its world pose stays where it is.
    void setParent(GameObject* parent, bool worldPositionStays = true);
    // A descendant by path of names separated by "/" ("Body/Forks"); includes inactive objects.
    GameObject* findChild(std::string_view path) const;
    // "Root/Child/Name" from the scene root.
    std::string path() const;

    Scene& scene() const { return *scene_; }
    Engine& engine() const;
    bool destroyed() const { return destroyed_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    Component& addComponent(std::unique_ptr<Component> component) { return attach(std::move(component)); }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* child : children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    Component* GetComponentByTypeName(std::string_view typeName) const;
    // Whether any of its components may take callbacks of a kind (ComponentCallback bits): lets
    // the contact dispatcher pass over objects nobody on which listens.
    bool mayCall(unsigned callbacks) const { return (callbacks_ & callbacks) != 0; }
    // Its components that take contact or trigger callbacks, in component order.
    const std::vector<Component*>& contactListeners() const { return contactListeners_; }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    friend class Engine;
    friend class Component;
    friend class Transform;

    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto* child : children_) child->collectInChildren<T>(out, includeInactive);
    }
    Component& attach(std::unique_ptr<Component> component);
    void refreshActiveInHierarchy(bool parentActive);

    Scene* scene_;
    Engine* engine_;
    unsigned callbacks_ = 0;  // what its components have taken in (never narrowed)
    std::vector<Component*> contactListeners_;  // its scene's, kept at hand: components ask for it all the time
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    // The hierarchy beside the pose: a pose change walks the children, a pose works from the parent's.
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace trovanix
