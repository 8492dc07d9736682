#pragma once
// The copy of a hierarchy behind Engine::Instantiate, also used by the scene loader to place its
// templates (it copies into a scene under construction, where nothing wakes until the scene does).

#include <cstddef>

namespace trovanix {

class GameObject;
class Scene;

// Objects and depth of a hierarchy: what a copy of it adds.
struct HierarchySize {
    std::size_t objects = 0;
    std::size_t depth = 0;  // 1 for a lone object
};
HierarchySize MeasureHierarchy(const GameObject& root);

// Copies `source` and its live descendants into `scene` under `parent` (a root when null), then
// every component's fields (references remapped to the copy). Wakes nothing; the caller does.
GameObject& CopyHierarchy(const GameObject& source, Scene& scene, GameObject* parent);

}  // namespace trovanix
