#pragma once
// Scene files: data/scenes/<name>.json. See docs/architecture.md for the format.

#include <concepts>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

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
    // Fills `scene` from the text of a scene file; `source` names it in messages.
    void loadText(Scene& scene, std::string_view text, const std::string& source);
    // Fills `scene` from a document built in code (a test's JSON value): its text is loaded.
    template <class Document>
        requires requires(const Document& d) { { d.dump() } -> std::convertible_to<std::string>; }
    void load(Scene& scene, const Document& document, const std::string& source) {
        loadText(scene, document.dump(), source);
    }
    // The prototype of a template for `scene` (its own templates, else data/templates/<name>.json),
    // built on first use; throws SceneLoadError.
    const GameObject& prototype(Scene& scene, std::string_view name);

private:
    Engine& engine_;
};

}  // namespace trovanix
