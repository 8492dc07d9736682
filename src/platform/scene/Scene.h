#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/GameObject.h"

namespace trovanix {

class Engine;
class TemplateStore;

// A loaded scene: a named set of objects. The engine owns scenes; objects are owned by their scene
// in creation order, and `roots()` keeps the order of top-level objects.
class Scene {
public:
    Scene(Engine& engine, std::string name);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    Engine& engine() const { return *engine_; }

    // Creates an object (a root, or a child of `parent`, which must belong to this scene).
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);

    const std::vector<GameObject*>& roots() const { return roots_; }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    // By path from a root ("Root/Child"), or by a bare name anywhere when the path has no "/".
    GameObject* find(std::string_view path) const;

    // True while the scene is being built from its file: components added then are woken only
    // when the whole scene is in place.
    bool constructing() const { return constructing_; }

    // The prototypes of the templates this scene uses, made on first use.
    TemplateStore& templates();

private:
    friend class Engine;
    friend class GameObject;
    friend class TemplateStore;

    void adoptRoot(GameObject& object);
    void dropRoot(GameObject& object);
    // Moves an object and its descendants (their ownership included) into another scene.
    void moveHierarchyTo(GameObject& object, Scene& target);

    Engine* engine_;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    bool constructing_ = false;
    std::unique_ptr<TemplateStore> templates_;
};

// Templates built once, in a scene of their own that never wakes, and copied for every use
// (Engine::Instantiate): a scene file's own templates and those of data/templates/ it used more
// than once (one it places once is built in place) or that were copied at run time.
class TemplateStore {
public:
    explicit TemplateStore(Engine& engine);
    ~TemplateStore();
    // The scene the prototypes are built in.
    Scene& scene() { return *scene_; }
    GameObject* find(std::string_view name) const;
    void add(std::string name, GameObject& prototype);

private:
    std::unique_ptr<Scene> scene_;
    std::map<std::string, GameObject*, std::less<>> prototypes_;
};

}  // namespace trovanix
