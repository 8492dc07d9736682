#pragma once
// Scene files: data/scenes/<name>.json. See docs/architecture.md for the format.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace trovanix {

class Engine;
class Scene;
class GameObject;

// A scene that cannot be loaded; the message names the file, the object and the field.
class SceneLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SceneFileLoader {
public:
    explicit SceneFileLoader(Engine& engine) : engine_(engine) {}
    // Fills `scene` (which is being constructed) from the file; throws SceneLoadError.
    void load(Scene& scene, const std::filesystem::path& file);
    // Fills `scene` from an already parsed document; `source` names it in messages.
    void load(Scene& scene, const nlohmann::json& document, const std::string& source);
    // The prototype of a template for `scene` (its own templates, else data/templates/<name>.json),
    // built on first use; throws SceneLoadError.
    const GameObject& prototype(Scene& scene, std::string_view name);

private:
    Engine& engine_;
};

}  // namespace trovanix
