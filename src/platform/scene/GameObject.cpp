#include "platform/scene/GameObject.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/time/Scheduler.h"

namespace trovanix {

// ---- Transform ------------------------------------------------------------------------------

Transform* Transform::parent() const {
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

namespace {

// The map of one level: scale, then rotate, then move.
Affine3 localMap(Vector3 p, Quaternion q, Vector3 s) {
    return {q * Vector3{s.x, 0, 0}, q * Vector3{0, s.y, 0}, q * Vector3{0, 0, s.z}, p};
}

// Its way back: move back, rotate back, then undo the scale (an axis scaled to 0 maps to 0).
Affine3 localInverse(Vector3 p, Quaternion q, Vector3 s) {
    auto safeInverse = [](float v) { return v != 0 ? 1.0f / v : 0.0f; };
    const Vector3 d{safeInverse(s.x), safeInverse(s.y), safeInverse(s.z)};
    const Quaternion back = q.inverse();
    auto column = [&](Vector3 axis) { return Vector3::scale(back * axis, d); };
    Affine3 m{column({1, 0, 0}), column({0, 1, 0}), column({0, 0, 1}), {}};
    m.t = m.applyLinear(p) * -1.0f;
    return m;
}

// outer ∘ inner.
Affine3 compose(const Affine3& outer, const Affine3& inner) {
    return {outer.applyLinear(inner.cx), outer.applyLinear(inner.cy), outer.applyLinear(inner.cz), outer.apply(inner.t)};
}

}  // namespace

void Transform::invalidate() {
    if (stale_) return;
    stale_ = true;
    inverseKnown_ = false;
    for (GameObject* child : owner_->children_) child->transform_.invalidate();
}

void Transform::recompute() const {
    const Affine3 own = localMap(localPosition_, localRotation_, localScale_);
    if (const Transform* p = parent()) {
        p->refresh();
        world_ = compose(p->world_, own);
        worldRotation_ = (p->worldRotation_ * localRotation_).normalized();
        worldScale_ = Vector3::scale(p->worldScale_, localScale_);
    } else {
        world_ = own;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    stale_ = false;
}

void Transform::recomputeInverse() const {
    // The forward pose is made current too: the stale mark is what tells later changes to drop
    // the kept inverse.
    refresh();
    const Affine3 own = localInverse(localPosition_, localRotation_, localScale_);
    if (const Transform* p = parent()) {
        p->refreshInverse();
        inverse_ = compose(own, p->inverse_);
    } else {
        inverse_ = own;
    }
    inverseKnown_ = true;
}

void Transform::setPosition(Vector3 world) {
    const Transform* p = parent();
    setLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

void Transform::setRotation(Quaternion world) {
    const Transform* p = parent();
    assignLocalRotation((p ? p->rotation().inverse() * world : world).normalized());
}

void Transform::Translate(Vector3 delta, Space space) {
    if (space == Space::Self) setPosition(position() + rotation() * delta);
    else setPosition(position() + delta);
}

void Transform::Rotate(Vector3 eulerDegrees, Space space) {
    Quaternion r = Quaternion::euler(eulerDegrees);
    if (space == Space::Self) setLocalRotation(localRotation_ * r);
    else setRotation(r * rotation());
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
    Vector3 dir = worldTarget - position();
    if (dir.sqrMagnitude() < 1e-12f) return;
    setRotation(Quaternion::lookRotation(dir, worldUp));
}

// ---- GameObject -----------------------------------------------------------------------------

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

Engine& GameObject::engine() const { return scene_->engine(); }

Component& GameObject::attach(std::unique_ptr<Component> component) {
    Component& ref = *component;
    ref.owner_ = this;
    components_.push_back(std::move(component));
    scene_->engine().structureChanged();
    scene_->engine().onComponentAttached(ref);
    return ref;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::refreshActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    engine().structureChanged();
    // Deactivation reaches children first (disable callbacks run bottom up), activation top down.
    if (now) {
        engine().onActiveChanged(*this, true);
        for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActiveInHierarchy(true);
    } else {
        for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActiveInHierarchy(false);
        engine().onActiveChanged(*this, false);
    }
}

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // no cycles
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
    transform_.invalidate();
    engine().structureChanged();
    if (worldPositionStays) {
        transform_.setPosition(pos);
        transform_.setRotation(rot);
    }
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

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
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
    for (auto& c : components_)
        if (!c->destroyed_ && c->typeName() == typeName) return c.get();
    return nullptr;
}

// ---- Component ------------------------------------------------------------------------------

Transform& Component::transform() const { return owner_->transform(); }
Engine& Component::engine() const { return owner_->engine(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (owner_) engine().structureChanged();
    if (destroyed_ || !awoken_ || !owner_->activeInHierarchy()) return;
    Engine& e = engine();
    if (value) e.onComponentEnabled();
    if (value && !enableCalled_) {
        enableCalled_ = true;
        e.invokeSafely(*this, "OnEnable", [](Component& c) { c.OnEnable(); });
    } else if (!value && enableCalled_) {
        enableCalled_ = false;
        e.invokeSafely(*this, "OnDisable", [](Component& c) { c.OnDisable(); });
    }
}

void Component::Invoke(std::string_view name, double delaySeconds, std::function<void()> call) {
    Engine& e = engine();
    e.timers().schedule(*this, name, e.time().timeAsDouble() + delaySeconds, 0, std::move(call));
}

void Component::InvokeRepeating(std::string_view name, double delaySeconds, double repeatSeconds,
                                std::function<void()> call) {
    Engine& e = engine();
    e.timers().schedule(*this, name, e.time().timeAsDouble() + delaySeconds,
                        repeatSeconds > 0 ? repeatSeconds : 0, std::move(call));
}

void Component::CancelInvoke(std::string_view name) { engine().timers().cancel(*this, name); }
void Component::CancelInvoke() { engine().timers().cancelAll(*this); }
bool Component::IsInvoking(std::string_view name) const { return engine().timers().pending(*this, name); }

RoutineHandle Component::StartCoroutine(Routine routine) {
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
