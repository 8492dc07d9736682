/*
 * Keeps the poses, parentage, active state and component switches of the objects in a scene.
 * Changing a pose marks that transform and everything below it stale; the world map, rotation and
 * scale are worked out again later from the parent's, and the inverse from the finished world map.
 * Poses and active flags both derive from the parent links, so moving an object to another parent
 * has to renew both. Components reach the timers, coroutines and per-frame loops through the
 * engine pointer they get when attached, so attaching comes first.
 */
#include "platform/scene/GameObject.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/time/Scheduler.h"

namespace trovanix {

// ---- Transform ------------------------------------------------------------------------------

Transform* Transform::parent() const {
    // The hierarchy is held by the objects alone; a transform finds its parent through its owner.
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

namespace {

// The columns of a unit quaternion's rotation matrix.
void rotationColumns(Quaternion q, Vector3& x, Vector3& y, Vector3& z) {
    // Expects a unit quaternion. A quarter turn about z, (0, 0, 0.7071, 0.7071), has zz and wz of
    // 0.5, which gives x = (0, 1, 0) and y = (-1, 0, 0).
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    x = {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)};
    y = {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)};
    z = {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)};
}

// The map of one level: scale, then rotate, then move.
Affine3 localMap(Vector3 p, Quaternion q, Vector3 s) {
    Affine3 m;
    rotationColumns(q, m.cx, m.cy, m.cz);
    // Scaling the columns after the rotation is built equals scaling the point before it is
    // rotated.
    m.cx *= s.x;
    m.cy *= s.y;
    m.cz *= s.z;
    m.t = p;
    return m;
}

// Its way back: move back, rotate back, then undo the scale (an axis scaled to 0 maps to 0).
Affine3 localInverse(Vector3 p, Quaternion q, Vector3 s) {
    auto safeInverse = [](float v) { return v != 0 ? 1.0f / v : 0.0f; };
    const Vector3 d{safeInverse(s.x), safeInverse(s.y), safeInverse(s.z)};
    // Rotating back is the transposed matrix: its columns are the rows of the rotation.
    Vector3 x, y, z;
    rotationColumns(q, x, y, z);
    Affine3 m{Vector3::scale({x.x, y.x, z.x}, d), Vector3::scale({x.y, y.y, z.y}, d),
              Vector3::scale({x.z, y.z, z.z}, d), {}};
    // The offset is the inverse's own linear part applied to -p. With no rotation, scale 2 and
    // position 4 on x, the linear part is 0.5 and the offset -2, so world 10 maps back to 3.
    m.t = m.applyLinear(p) * -1.0f;
    return m;
}

// outer ∘ inner.
Affine3 compose(const Affine3& outer, const Affine3& inner) {
    // The inner columns are directions and skip the outer offset; the inner offset is a point and
    // takes it.
    return {outer.applyLinear(inner.cx), outer.applyLinear(inner.cy), outer.applyLinear(inner.cz), outer.apply(inner.t)};
}

}  // namespace

// Stopping at a stale transform relies on a rule: everything below a stale transform is stale too.
// It holds because recompute refreshes the parent before clearing its own mark, and setParent
// invalidates a moved object. Clearing a mark without refreshing the parent would leave children
// with old poses.
void Transform::invalidate() {
    if (stale_) return;
    stale_ = true;
    inverseKnown_ = false;
    if (watched_) tellPhysics();
    for (GameObject* child : owner_->children_) child->transform_.invalidate();
}

void Transform::tellPhysics() {
    if (PhysicsWorld* physics = owner_->engine().physics()) physics->poseChanged(*this);
}

namespace {
// Shared by all transforms of a thread, so each recomputation there gets a new number, starting at
// 1; a changed stamp shows that the pose was worked out again.
thread_local std::uint64_t lastStamp = 0;
}

void Transform::recompute() const {
    stamp_ = ++lastStamp;
    if (const Transform* p = parent()) {
        p->refresh();
        worldRotation_ = (p->worldRotation_ * localRotation_).normalized();
        // A plain product per axis, which ignores how the child is turned against an unevenly
        // scaled parent; the exact map in that case is world_.
        worldScale_ = Vector3::scale(p->worldScale_, localScale_);
        const Vector3 ps = p->worldScale_;
        // Both tests are needed, as a conformal transform may itself have an uneven scale. Under a
        // parent scaled (2, 2, 2), a child scaled (1, 3, 1) gets (2, 6, 2) and stays conformal,
        // but its own children must take the composing branch.
        if (p->conformal_ && ps.x == ps.y && ps.y == ps.z) {
            // Under a rotation and an even scale the map is this rotation and scale again: built
            // from them, without multiplying the two maps out.
            world_ = localMap(p->world_.apply(localPosition_), worldRotation_, worldScale_);
            conformal_ = true;
        } else {
            world_ = compose(p->world_, localMap(localPosition_, localRotation_, localScale_));
            conformal_ = false;
        }
    } else {
        world_ = localMap(localPosition_, localRotation_, localScale_);
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        conformal_ = true;
    }
    stale_ = false;
}

void Transform::recomputeInverse() const {
    // The forward pose is made current too: the stale mark is what tells later changes to drop
    // the kept inverse.
    refresh();
    // The kept map turned round in one go: no walk up the parents, whose own inverses would all
    // be stale after a move above them.
    const Vector3 r0 = Vector3::cross(world_.cy, world_.cz);
    // The three cross products are the rows of the inverse before division by the determinant,
    // which is why the columns below pick one component from each.
    const Vector3 r1 = Vector3::cross(world_.cz, world_.cx);
    const Vector3 r2 = Vector3::cross(world_.cx, world_.cy);
    const float det = Vector3::dot(world_.cx, r0);
    const float invDet = det != 0 ? 1.0f / det : 0.0f;
    // A tiny determinant is caught as well as zero: three axes scaled to 1e-13 give about 1e-39,
    // whose reciprocal overflows a float, so the level-by-level way is taken.
    if (invDet != 0 && std::isfinite(invDet)) {
        inverse_.cx = Vector3{r0.x, r1.x, r2.x} * invDet;
        inverse_.cy = Vector3{r0.y, r1.y, r2.y} * invDet;
        inverse_.cz = Vector3{r0.z, r1.z, r2.z} * invDet;
        inverse_.t = inverse_.applyLinear(world_.t) * -1.0f;
    } else {
        // An axis scaled to 0 somewhere: level by level, mapping that axis to 0.
        const Affine3 own = localInverse(localPosition_, localRotation_, localScale_);
        if (const Transform* p = parent()) {
            p->refreshInverse();
            // Undoes the outermost level first: world to parent space, then parent to local space.
            inverse_ = compose(own, p->inverse_);
        } else {
            inverse_ = own;
        }
    }
    inverseKnown_ = true;
}

void Transform::setPosition(Vector3 world) {
    const Transform* p = parent();
    setLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

void Transform::setPositionAndRotation(Vector3 world, Quaternion rotation) {
    const Transform* p = parent();
    const Vector3 position = p ? p->InverseTransformPoint(world) : world;
    const Quaternion local = (p ? p->rotation().inverse() * rotation : rotation).normalized();
    // An unchanged pose leaves the cached maps of the whole subtree alone and sends physics no
    // notice.
    if (position == localPosition_ && local == localRotation_) return;
    localPosition_ = position;
    localRotation_ = local;
    // Both parts are stored before this one call, so the subtree is marked once and a watching
    // physics world doesn't hear of a half-changed pose.
    invalidate();
}

void Transform::setRotation(Quaternion world) {
    const Transform* p = parent();
    // World rotation is parent times local, so the parent's inverse goes on the left. Normalising
    // keeps rounding from building up over repeated turns.
    assignLocalRotation((p ? p->rotation().inverse() * world : world).normalized());
}

void Transform::Translate(Vector3 delta, Space space) {
    if (delta == Vector3{}) return;  // going back and forth through world space would only add rounding
    // The delta is turned by the object's rotation but not scaled: a step of 1 moves one world
    // unit even when the object is scaled by 3.
    if (space == Space::Self) setPosition(position() + rotation() * delta);
    else setPosition(position() + delta);
}

void Transform::Rotate(Vector3 eulerDegrees, Space space) {
    Quaternion r = Quaternion::euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self) setLocalRotation(localRotation_ * r);
    else setRotation(r * rotation());
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
    Vector3 dir = worldTarget - position();
    // Closer than 1e-6 units there is no usable direction, so the rotation is kept.
    if (dir.sqrMagnitude() < 1e-12f) return;
    setRotation(Quaternion::lookRotation(dir, worldUp));
}

// ---- GameObject -----------------------------------------------------------------------------

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), engine_(&scene.engine()), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

Engine& GameObject::engine() const { return *engine_; }

Component& GameObject::attach(std::unique_ptr<Component> component) {
    Component& ref = *component;
    // Owner and engine are set before the engine is told, since the component reaches both through
    // these pointers. The reference stays valid when the list grows, as the list holds pointers.
    ref.owner_ = this;
    ref.engine_ = engine_;
    components_.push_back(std::move(component));
    scene_->engine().structureChanged();
    scene_->engine().onComponentAttached(ref);
    return ref;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A root counts as having an active parent. Under an inactive parent just the own flag changes
    // here; it takes effect when the parent is activated.
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::refreshActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // The children depend on this result alone, so when it is unchanged the subtree needs no
    // visit.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    engine().structureChanged();
    // Deactivation reaches children first (disable callbacks run bottom up), activation top down.
    if (now) {
        engine().onActiveChanged(*this, true);
        // Indexed, with the size read each turn, because a callback may add children and that
        // would invalidate an iterator.
        for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActiveInHierarchy(true);
    } else {
        for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActiveInHierarchy(false);
        engine().onActiveChanged(*this, false);
    }
}

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // The walk starts at the new parent itself, so making an object its own parent is refused too.
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // no cycles
    // Read while the old parent is still linked; afterwards the same calls would give the pose
    // under the new one.
    const Vector3 pos = transform_.position();
    const Quaternion rot = transform_.rotation();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else {
        scene_->dropRoot(*this);
    }
    if (parent && parent->scene_ != scene_) scene_->moveHierarchyTo(*this, *parent->scene_);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    else scene_->adoptRoot(*this);
    // Reading the pose above made the cached maps current for the old parent, so they must be
    // dropped before the new parent is used.
    transform_.invalidate();
    engine().structureChanged();
    // Position and rotation are restored but not scale: the local scale is kept, so an object of
    // scale 1 put under a parent of scale 2 doubles in size. Without this flag the local pose is
    // kept and the object jumps with its new parent.
    if (worldPositionStays) {
        transform_.setPosition(pos);
        transform_.setRotation(rot);
    }
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

// Walks down one name per level, taking the first child that matches and not trying later ones of
// the same name. An empty path gives this object, and "a/" gives the same as "a".
GameObject* GameObject::findChild(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto* c : current->children_)
            if (!c->destroyed_ && c->name_ == part) { next = c; break; }
        if (!next) return nullptr;
        current = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(current);
}

std::string GameObject::path() const {
    // Starts with the root's own name, whereas findChild expects a path that begins below the
    // object it is called on.
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
    // Destroyed components may stay in the list until they are freed, so they are passed over.
    for (auto& c : components_)
        if (!c->destroyed_ && c->typeName() == typeName) return c.get();
    return nullptr;
}

// ---- Component ------------------------------------------------------------------------------

Transform& Component::transform() const { return owner_->transform(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (owner_) engine().structureChanged();
    // Before waking, or in an inactive object, just the flag is recorded. The awoken test also
    // shields the owner access for a component not yet attached.
    if (destroyed_ || !awoken_ || !owner_->activeInHierarchy()) return;
    Engine& e = engine();
    if (value) e.onComponentEnabled(*this);
    if (value && !enableCalled_) {
        // Set before the callback, so that an OnEnable which disables its own component still gets
        // the matching OnDisable.
        enableCalled_ = true;
        e.invokeSafely(*this, "OnEnable", [](Component& c) { c.OnEnable(); });
    } else if (!value && enableCalled_) {
        enableCalled_ = false;
        e.invokeSafely(*this, "OnDisable", [](Component& c) { c.OnDisable(); });
    }
}

void Component::Invoke(std::string_view name, double delaySeconds, std::function<void()> call) {
    Engine& e = engine();
    // The 0 is the repeat interval and means a single call. At time 10 with a delay of 2 the call
    // is due at 12.
    e.timers().schedule(*this, name, e.time().timeAsDouble() + delaySeconds, 0, std::move(call));
}

void Component::InvokeRepeating(std::string_view name, double delaySeconds, double repeatSeconds,
                                std::function<void()> call) {
    Engine& e = engine();
    // A zero or negative interval is passed as 0, which makes this the same as Invoke.
    e.timers().schedule(*this, name, e.time().timeAsDouble() + delaySeconds,
                        repeatSeconds > 0 ? repeatSeconds : 0, std::move(call));
}

void Component::CancelInvoke(std::string_view name) { engine().timers().cancel(*this, name); }
void Component::CancelInvoke() { engine().timers().cancelAll(*this); }
bool Component::IsInvoking(std::string_view name) const { return engine().timers().pending(*this, name); }

RoutineHandle Component::StartCoroutine(Routine routine) {
    // The object must be active, but the component itself may be disabled. On refusal the caller
    // gets an empty handle, which StopCoroutine ignores.
    if (destroyed_ || !owner_->activeInHierarchy()) {
        engine().log().error("Coroutine couldn't be started because the game object '" + owner_->name() +
                             "' is inactive!");
        return {};
    }
    return engine().routines().start(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle) {
    if (handle) engine().routines().stop(handle);
}

void Component::StopAllCoroutines() { engine().routines().stopAll(*this); }

}  // namespace trovanix
