#include "platform/scene/SceneFile.h"

#include <fstream>
#include <map>
#include <sstream>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace trovanix {

// ---- Field readers --------------------------------------------------------------------------

namespace detail {
std::string jsonKind(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::string: return "a text";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "a whole number";
        default: return "an unknown value";
    }
}

void expected(const char* what, const Json& j) {
    std::string shown = j.dump();
    if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
    throw FieldError(std::string("expected ") + what + ", got " + jsonKind(j) + " " + shown);
}

float readFloat(const Json& j) {
    if (!j.is_number()) expected("a number", j);
    return j.get<float>();
}

std::vector<float> readFloats(const Json& j, std::size_t minCount, std::size_t maxCount, const char* what) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) expected(what, j);
    std::vector<float> out;
    for (auto& v : j) out.push_back(readFloat(v));
    return out;
}
}  // namespace detail

void FieldCodec<Color>::read(const Json& j, Color& out, FieldContext&) {
    if (j.is_string()) {
        // "#RRGGBB" or "#RRGGBBAA"
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            auto hex = [&](std::size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
            try {
                out = Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f);
                return;
            } catch (const std::exception&) {
            }
        }
        detail::expected("a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]", j);
    }
    auto v = detail::readFloats(j, 3, 4, "a colour [r, g, b] or [r, g, b, a]");
    out = Color(v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f);
}

// ---- Registry -------------------------------------------------------------------------------

ComponentRegistry& ComponentRegistry::global() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::add(ComponentType type) {
    std::string name = type.name;
    types_.insert_or_assign(std::move(name), std::move(type));
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [name, type] : types_) out.push_back(name);
    return out;
}

// ---- Loader ---------------------------------------------------------------------------------

namespace {

class Builder final : public FieldContext {
public:
    Builder(Engine& engine, Scene& scene, std::string source, const Json& templates)
        : engine_(engine), scene_(scene), source_(std::move(source)), templates_(templates) {}

    void defer(std::function<void()> resolve) override {
        deferred_.push_back({location_, std::move(resolve)});
    }

    GameObject& resolveObject(const std::string& path) override {
        if (GameObject* o = scene_.find(path)) return *o;
        throw FieldError("no object '" + path + "' in the scene");
    }

    void buildObject(const Json& entry, GameObject* parent, const std::string& where) {
        if (!entry.is_object()) fail(where, "an object entry must be a JSON object");
        Json merged = entry;
        if (auto t = entry.find("template"); t != entry.end()) merged = applyTemplate(entry, *t, where);
        auto nameIt = merged.find("name");
        if (nameIt == merged.end() || !nameIt->is_string() || nameIt->get<std::string>().empty())
            fail(where, "an object needs a \"name\" text");
        const std::string name = nameIt->get<std::string>();
        GameObject& object = scene_.CreateObject(name, parent);
        const std::string path = object.path();

        for (auto& [key, value] : merged.items()) {
            try {
                if (key == "name" || key == "template" || key == "components" || key == "children" ||
                    key == "overrides")
                    continue;
                NullContext none;
                if (key == "tag") {
                    std::string tag;
                    FieldCodec<std::string>::read(value, tag, none);
                    object.setTag(tag);
                } else if (key == "active") {
                    bool active = true;
                    FieldCodec<bool>::read(value, active, none);
                    object.SetActive(active);
                } else if (key == "position") {
                    Vector3 v;
                    FieldCodec<Vector3>::read(value, v, none);
                    object.transform().setLocalPosition(v);
                } else if (key == "rotation") {
                    Quaternion q;
                    FieldCodec<Quaternion>::read(value, q, none);
                    object.transform().setLocalRotation(q);
                } else if (key == "scale") {
                    Vector3 v;
                    FieldCodec<Vector3>::read(value, v, none);
                    object.transform().setLocalScale(v);
                } else {
                    throw FieldError("unknown key (an object has name, tag, active, position, rotation, "
                                     "scale, components, children, template, overrides)");
                }
            } catch (const FieldError& e) {
                fail("object '" + path + "'", "'" + key + "': " + e.what());
            }
        }

        if (auto comps = merged.find("components"); comps != merged.end()) {
            if (!comps->is_array()) fail("object '" + path + "'", "\"components\" must be a list");
            for (auto& c : *comps) buildComponent(object, c, path);
        }
        if (auto ov = merged.find("overrides"); ov != merged.end()) applyOverrides(object, *ov, path);
        if (auto kids = merged.find("children"); kids != merged.end()) {
            if (!kids->is_array()) fail("object '" + path + "'", "\"children\" must be a list");
            for (std::size_t i = 0; i < kids->size(); ++i)
                buildObject((*kids)[i], &object, "object '" + path + "': child " + std::to_string(i));
        }
    }

    void resolveAll() {
        for (auto& d : deferred_) {
            try {
                d.resolve();
            } catch (const FieldError& e) {
                throw SceneLoadError(source_ + ": " + d.location + ": " + e.what());
            }
        }
    }

    // Each component's own check of its configuration, now that references are resolved.
    void validateAll() {
        for (auto& object : scene_.objects())
            for (auto& c : object->components()) {
                try {
                    c->ValidateConfiguration();
                } catch (const std::exception& e) {
                    fail("object '" + object->path() + "': component '" + std::string(c->typeName()) + "'", e.what());
                }
            }
    }

    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw SceneLoadError(source_ + ": " + where + ": " + what);
    }

private:
    struct NullContext final : FieldContext {
        void defer(std::function<void()>) override {}
        GameObject& resolveObject(const std::string& path) override {
            throw FieldError("no object '" + path + "'");
        }
    };
    struct Deferred {
        std::string location;
        std::function<void()> resolve;
    };

    Json applyTemplate(const Json& entry, const Json& nameJson, const std::string& where) {
        if (!nameJson.is_string()) fail(where, "\"template\" must be a text");
        const std::string name = nameJson.get<std::string>();
        Json merged;
        if (auto t = templates_.find(name); t != templates_.end()) {
            merged = *t;
        } else {
            merged = sharedTemplate(name, where);
        }
        for (auto& [key, value] : entry.items())
            if (key != "template") merged[key] = value;
        return merged;
    }

    // A template of its own file, data/templates/<name>.json, shared by several scenes.
    Json sharedTemplate(const std::string& name, const std::string& where) {
        if (auto cached = loadedTemplates_.find(name); cached != loadedTemplates_.end()) return cached->second;
        bool safeName = !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
        if (!safeName) fail(where, "unknown template '" + name + "'");
        const std::filesystem::path file = engine_.options().contentDir / "templates" / (name + ".json");
        std::ifstream in(file, std::ios::binary);
        if (!in) fail(where, "unknown template '" + name + "' (not in the scene and no file " + file.string() + ")");
        std::stringstream buffer;
        buffer << in.rdbuf();
        try {
            Json doc = Json::parse(buffer.str());
            if (!doc.is_object()) fail(where, file.string() + ": a template file holds one object");
            loadedTemplates_[name] = doc;
            return doc;
        } catch (const Json::parse_error& e) {
            fail(where, file.string() + ": not valid JSON: " + e.what());
        }
    }

    void buildComponent(GameObject& object, const Json& entry, const std::string& path) {
        const std::string where = "object '" + path + "'";
        if (!entry.is_object()) fail(where, "a component entry must be a JSON object");
        auto typeIt = entry.find("type");
        if (typeIt == entry.end() || !typeIt->is_string()) fail(where, "a component needs a \"type\" text");
        const std::string typeName = typeIt->get<std::string>();
        const ComponentType* type = engine_.componentTypes().find(typeName);
        if (!type) fail(where, "unknown component type '" + typeName + "'");
        Component& component = object.addComponent(type->create());
        applyFields(component, *type, entry, where + ": component '" + typeName + "'");
    }

    void applyFields(Component& component, const ComponentType& type, const Json& entry, const std::string& where) {
        for (auto& [key, value] : entry.items()) {
            if (key == "type") continue;
            location_ = where + ": field '" + key + "'";
            try {
                if (key == "enabled") {
                    bool enabled = true;
                    NullContext none;
                    FieldCodec<bool>::read(value, enabled, none);
                    component.setEnabled(enabled);
                    continue;
                }
                if (!type.readField(component, key, value, *this)) throw FieldError("unknown field");
            } catch (const FieldError& e) {
                throw SceneLoadError(source_ + ": " + location_ + ": " + e.what());
            }
        }
    }

    // "overrides": {"TypeName": {"field": value}} changes fields of components a template gave.
    void applyOverrides(GameObject& object, const Json& overrides, const std::string& path) {
        const std::string where = "object '" + path + "'";
        if (!overrides.is_object()) fail(where, "\"overrides\" must be an object");
        for (auto& [typeName, fieldsJson] : overrides.items()) {
            Component* c = object.GetComponentByTypeName(typeName);
            const ComponentType* type = engine_.componentTypes().find(typeName);
            if (!c || !type) fail(where, "override for a component the object does not have: '" + typeName + "'");
            if (!fieldsJson.is_object()) fail(where, "override of '" + typeName + "' must be an object");
            applyFields(*c, *type, fieldsJson, where + ": component '" + typeName + "'");
        }
    }

    Engine& engine_;
    Scene& scene_;
    std::string source_;
    const Json& templates_;
    std::string location_;
    std::vector<Deferred> deferred_;
    std::map<std::string, Json> loadedTemplates_;
};

}  // namespace

void SceneFileLoader::load(Scene& scene, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SceneLoadError(file.string() + ": no such scene file");
    std::stringstream buffer;
    buffer << in.rdbuf();
    Json doc;
    try {
        doc = Json::parse(buffer.str());
    } catch (const Json::parse_error& e) {
        throw SceneLoadError(file.string() + ": not valid JSON: " + e.what());
    }
    load(scene, doc, file.string());
}

void SceneFileLoader::load(Scene& scene, const Json& doc, const std::string& source) {
    if (!doc.is_object()) throw SceneLoadError(source + ": a scene file holds one JSON object");
    static const Json kNoTemplates = Json::object();
    const Json* templates = &kNoTemplates;
    for (auto& [key, value] : doc.items()) {
        if (key == "templates") {
            if (!value.is_object()) throw SceneLoadError(source + ": \"templates\" must be an object");
            templates = &value;
        } else if (key != "objects" && key != "description") {
            throw SceneLoadError(source + ": unknown key '" + key + "' (a scene has objects, templates, description)");
        }
    }
    auto objects = doc.find("objects");
    if (objects == doc.end() || !objects->is_array()) throw SceneLoadError(source + ": a scene needs an \"objects\" list");
    Builder builder(engine_, scene, source, *templates);
    for (std::size_t i = 0; i < objects->size(); ++i)
        builder.buildObject((*objects)[i], nullptr, "object " + std::to_string(i));
    builder.resolveAll();
    builder.validateAll();
}

}  // namespace trovanix
