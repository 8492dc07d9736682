#include "platform/scene/Instantiate.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneFile.h"

namespace trovanix {

// ---- CopyMap --------------------------------------------------------------------------------

void CopyMap::add(const GameObject& source, GameObject& copy) { pairs_.emplace_back(&source, &copy); }
void CopyMap::add(const Component& source, Component& copy) { pairs_.emplace_back(&source, &copy); }

void CopyMap::seal() { std::sort(pairs_.begin(), pairs_.end()); }

void* CopyMap::find(const void* source) const {
    if (!source) return nullptr;
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), source,
                               [](const std::pair<const void*, void*>& p, const void* s) { return p.first < s; });
    // Not copied: the reference is kept as it is.
    if (it == pairs_.end() || it->first != source) return const_cast<void*>(source);
    return it->second;
}

// ---- Copies ---------------------------------------------------------------------------------

HierarchySize MeasureHierarchy(const GameObject& root) {
    HierarchySize size;
    std::vector<std::pair<const GameObject*, std::size_t>> stack{{&root, 1}};
    while (!stack.empty()) {
        auto [o, depth] = stack.back();
        stack.pop_back();
        ++size.objects;
        size.depth = std::max(size.depth, depth);
        for (const GameObject* c : o->children())
            if (!c->destroyed()) stack.emplace_back(c, depth + 1);
    }
    return size;
}

GameObject& CopyHierarchy(const GameObject& source, Scene& scene, GameObject* parent) {
    Engine& engine = scene.engine();
    // The source's objects, parents before children and children in order (the order a scene file
    // lists them in), gathered before anything is made: the copy may be going under the source.
    struct Node {
        const GameObject* from;
        std::size_t parent;  // index of the parent's node; unused for the root
        GameObject* to = nullptr;
    };
    std::vector<Node> nodes;
    std::vector<std::pair<const GameObject*, std::size_t>> stack{{&source, 0}};
    while (!stack.empty()) {
        auto [o, up] = stack.back();
        stack.pop_back();
        const std::size_t index = nodes.size();
        nodes.push_back({o, up});
        const auto& kids = o->children();
        for (std::size_t i = kids.size(); i-- > 0;)
            if (!kids[i]->destroyed()) stack.emplace_back(kids[i], index);
    }

    CopyMap map;
    std::vector<std::pair<const Component*, Component*>> components;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const GameObject& from = *nodes[i].from;
        GameObject& to = scene.CreateObject(from.name(), i == 0 ? parent : nodes[nodes[i].parent].to);
        nodes[i].to = &to;
        map.add(from, to);
        // The root stays inactive while the copy is made, so that nothing wakes part-way.
        if (i == 0) to.SetActive(false);
        else to.SetActive(from.activeSelf());
        to.setTag(from.tag());
        to.transform().copyLocalPose(from.transform());
        for (const auto& c : from.components()) {
            if (c->destroyed()) continue;
            const ComponentType* type = engine.componentTypes().find(c->typeName());
            if (!type) {
                engine.log().warning("Instantiate '" + source.name() + "': component '" + std::string(c->typeName()) +
                                     "' of '" + from.name() + "' is not a registered type and is not copied");
                continue;
            }
            std::unique_ptr<Component> made = type->create();
            made->setEnabled(c->enabled());
            Component& added = to.addComponent(std::move(made));
            map.add(*c, added);
            components.emplace_back(c.get(), &added);
        }
    }
    // Fields once every object and component of the copy exists, so that references find theirs.
    map.seal();
    for (auto& [from, to] : components) engine.componentTypes().find(from->typeName())->copyFields(*from, *to, map);
    nodes[0].to->SetActive(source.activeSelf());
    return *nodes[0].to;
}

GameObject& Engine::Instantiate(const GameObject& source, GameObject* parent) {
    Scene& scene = parent ? parent->scene() : (active_ ? *active_ : CreateScene("Main"));
    // Deferred work (destructions, loads asked for by the copy's Awake) waits for the whole copy.
    ++constructionDepth_;
    GameObject* copy = nullptr;
    try {
        copy = &CopyHierarchy(source, scene, parent);
    } catch (...) {
        --constructionDepth_;
        throw;
    }
    --constructionDepth_;
    if (!busy()) settle();
    return *copy;
}

GameObject& Engine::InstantiateTemplate(std::string_view name, GameObject* parent) {
    Scene& scene = parent ? parent->scene() : (active_ ? *active_ : CreateScene("Main"));
    const GameObject& prototype = SceneFileLoader(*this).prototype(scene, name);
    return Instantiate(prototype, parent);
}

}  // namespace trovanix
