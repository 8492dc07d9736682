/*
 * Holds a scene's objects in one owning list, with its top-level ones also in a list of plain
 * pointers, and finds them by path. A new object enters both lists before any parent is set.
 * Template prototypes sit in a separate scene, owned by a store.
 */
#include "platform/scene/Scene.h"

#include <algorithm>

#include "platform/scene/Engine.h"

namespace trovanix {

Scene::Scene(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

Scene::~Scene() {
    // The objects go first: their components may still look at the scene.
    objects_.clear();
    roots_.clear();
}

TemplateStore& Scene::templates() {
    // Made on demand because a store owns a Scene itself: building one in every Scene constructor
    // would recurse without end.
    if (!templates_) templates_ = std::make_unique<TemplateStore>(*engine_);
    return *templates_;
}

TemplateStore::TemplateStore(Engine& engine) : scene_(std::make_unique<Scene>(engine, "(templates)")) {
    scene_->constructing_ = true;  // prototypes never wake
}

TemplateStore::~TemplateStore() = default;

GameObject* TemplateStore::find(std::string_view name) const {
    auto it = prototypes_.find(name);
    return it == prototypes_.end() ? nullptr : it->second;
}

// A repeated name replaces the pointer only; the earlier prototype stays with its scene.
void TemplateStore::add(std::string name, GameObject& prototype) { prototypes_[std::move(name)] = &prototype; }

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& object = *objects_.back();
    roots_.push_back(&object);
    if (parent) object.setParent(parent, false);
    return object;
}

void Scene::adoptRoot(GameObject& object) { roots_.push_back(&object); }

void Scene::dropRoot(GameObject& object) {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), &object), roots_.end());
}

// Leaves both scenes' root lists untouched.
void Scene::moveHierarchyTo(GameObject& object, Scene& target) {
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == o; });
        if (it != objects_.end()) {
            // Only ownership moves, not the object, so pointers to it stay valid.
            target.objects_.push_back(std::move(*it));
            objects_.erase(it);
        }
        o->scene_ = &target;
        for (auto* c : o->children()) stack.push_back(c);
    }
}

GameObject* Scene::find(std::string_view path) const {
    if (path.empty()) return nullptr;
    std::size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (auto* root : roots_) {
        if (root->destroyed() || root->name() != rootName) continue;
        if (slash == std::string_view::npos) return root;
        // Roots may share a name: for "A/B", an "A" without "B" passes the search on to the next
        // "A".
        if (auto* found = root->findChild(path.substr(slash + 1))) return found;
    }
    if (slash != std::string_view::npos) return nullptr;
    // A bare name that matches no root is sought at any depth.
    for (auto& o : objects_)
        if (!o->destroyed() && o->name() == path) return o.get();
    return nullptr;
}

}  // namespace trovanix
