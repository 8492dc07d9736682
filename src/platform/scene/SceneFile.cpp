#include "platform/scene/SceneFile.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Scene.h"

namespace trovanix {

using Json = nlohmann::json;

// ---- Scene values ---------------------------------------------------------------------------

namespace {
const Json& jsonOf(const SceneValue& v) { return *static_cast<const Json*>(v.node()); }
SceneValue valueOf(const Json& j) { return SceneValue(&j); }
}  // namespace

bool SceneValue::isNull() const { return jsonOf(*this).is_null(); }
bool SceneValue::isBoolean() const { return jsonOf(*this).is_boolean(); }
bool SceneValue::isNumber() const { return jsonOf(*this).is_number(); }
bool SceneValue::isInteger() const { return jsonOf(*this).is_number_integer(); }
bool SceneValue::isUnsigned() const { return jsonOf(*this).is_number_unsigned(); }
bool SceneValue::isText() const { return jsonOf(*this).is_string(); }
bool SceneValue::isList() const { return jsonOf(*this).is_array(); }
bool SceneValue::isObject() const { return jsonOf(*this).is_object(); }
bool SceneValue::asBoolean() const { return jsonOf(*this).get<bool>(); }
std::int64_t SceneValue::asInteger() const { return jsonOf(*this).get<std::int64_t>(); }
std::uint64_t SceneValue::asUnsigned() const { return jsonOf(*this).get<std::uint64_t>(); }
double SceneValue::asNumber() const { return jsonOf(*this).get<double>(); }
std::string SceneValue::asText() const { return jsonOf(*this).get<std::string>(); }
std::size_t SceneValue::size() const { return jsonOf(*this).size(); }
SceneValue SceneValue::operator[](std::size_t index) const { return valueOf(jsonOf(*this).at(index)); }
bool SceneValue::has(std::string_view key) const {
    const Json& j = jsonOf(*this);
    return j.is_object() && j.find(key) != j.end();
}
SceneValue SceneValue::at(std::string_view key) const { return valueOf(jsonOf(*this).at(std::string(key))); }

void SceneValue::forEachMember(const std::function<void(const std::string&, const SceneValue&)>& visit) const {
    for (auto& [key, value] : jsonOf(*this).items()) visit(key, valueOf(value));
}

std::string SceneValue::describe() const {
    const Json& j = jsonOf(*this);
    const char* kind = "an unknown value";
    switch (j.type()) {
        case Json::value_t::null: kind = "null"; break;
        case Json::value_t::boolean: kind = "a boolean"; break;
        case Json::value_t::string: kind = "a text"; break;
        case Json::value_t::array: kind = "a list"; break;
        case Json::value_t::object: kind = "an object"; break;
        case Json::value_t::number_float: kind = "a number"; break;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: kind = "a whole number"; break;
        default: break;
    }
    std::string shown = j.dump();
    if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
    return std::string(kind) + " " + shown;
}

// ---- Field readers --------------------------------------------------------------------------

namespace detail {
void expected(const char* what, const SceneValue& j) {
    throw FieldError(std::string("expected ") + what + ", got " + j.describe());
}

float readFloat(const SceneValue& j) {
    if (!j.isNumber()) expected("a number", j);
    return jsonOf(j).get<float>();
}

std::vector<float> readFloats(const SceneValue& j, std::size_t minCount, std::size_t maxCount, const char* what) {
    if (!j.isList() || j.size() < minCount || j.size() > maxCount) expected(what, j);
    std::vector<float> out;
    for (auto& v : jsonOf(j)) out.push_back(readFloat(valueOf(v)));
    return out;
}
}  // namespace detail

void FieldCodec<Color>::read(const SceneValue& j, Color& out, FieldContext&) {
    if (j.isText()) {
        // "#RRGGBB" or "#RRGGBBAA"
        std::string s = j.asText();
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

// Bounds on what one load may build: a file that asks for more is refused before it costs more.
constexpr std::size_t kMaxObjectDepth = 100;
constexpr std::size_t kMaxObjects = 20000;

// What the builders of one load share: where templates come from and how much has been made.
struct LoadState {
    Engine& engine;
    TemplateStore& store;
    const Json* ownTemplates = nullptr;  // the scene file's "templates"
    std::string ownSource;               // the scene file, for messages about its templates
    std::vector<std::string> building;   // templates being built, outermost first
    std::size_t objects = 0;             // objects made by this load
};

class Builder final : public FieldContext {
public:
    // Builds into `scene`; references resolve under `scope` (a template's root) or, when there
    // is none, anywhere in the scene.
    Builder(LoadState& state, Scene& scene, std::string source)
        : state_(state), engine_(state.engine), scene_(scene), source_(std::move(source)) {}

    void defer(std::function<void()> resolve) override {
        deferred_.push_back({location_, std::move(resolve)});
    }

    GameObject& resolveObject(const std::string& path) override {
        if (scope_) {
            GameObject* found = nullptr;
            const std::string_view p = path;
            const std::size_t slash = p.find('/');
            if (p.substr(0, slash) == scope_->name())
                found = slash == std::string_view::npos ? scope_ : scope_->findChild(p.substr(slash + 1));
            if (!found && slash == std::string_view::npos) found = findNamed(*scope_, p);
            if (found) return *found;
            throw FieldError("no object '" + path + "' in the template (a template refers only to itself)");
        }
        if (GameObject* o = scene_.find(path)) return *o;
        throw FieldError("no object '" + path + "' in the scene");
    }

    // Builds one entry of "objects" or "children" at `depth` (1 for a root).
    // A template's root may leave its name to the entries that use it (`fallbackName`).
    GameObject& buildObject(const Json& entry, GameObject* parent, const std::string& where, std::size_t depth,
                            const std::string* fallbackName = nullptr) {
        if (!entry.is_object()) fail(where, "an object entry must be a JSON object");
        GameObject* made = nullptr;
        if (auto t = entry.find("template"); t != entry.end()) {
            if (!t->is_string()) fail(where, "\"template\" must be a text");
            const std::string name = t->get<std::string>();
            GameObject& prototype = templatePrototype(name, where);
            const HierarchySize size = MeasureHierarchy(prototype);
            if (depth - 1 + size.depth > kMaxObjectDepth)
                fail(where, "template '" + name + "' nests objects deeper than " + std::to_string(kMaxObjectDepth) +
                                " levels");
            countObjects(size.objects, where);
            made = &CopyHierarchy(prototype, scene_, parent);
        } else {
            auto nameIt = entry.find("name");
            if (!(nameIt == entry.end() && fallbackName) &&
                (nameIt == entry.end() || !nameIt->is_string() || nameIt->get<std::string>().empty()))
                fail(where, "an object needs a \"name\" text");
            if (depth > kMaxObjectDepth)
                fail(where, "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
            countObjects(1, where);
            made = &scene_.CreateObject(nameIt == entry.end() ? *fallbackName : nameIt->get<std::string>(), parent);
        }
        GameObject& object = *made;
        if (auto nameIt = entry.find("name"); nameIt != entry.end()) {
            if (!nameIt->is_string() || nameIt->get<std::string>().empty()) fail(where, "an object needs a \"name\" text");
            object.setName(nameIt->get<std::string>());
        }
        const std::string path = object.path();

        for (auto& [key, value] : entry.items()) {
            try {
                if (key == "name" || key == "template" || key == "components" || key == "children" ||
                    key == "overrides")
                    continue;
                NullContext none;
                if (key == "tag") {
                    std::string tag;
                    FieldCodec<std::string>::read(valueOf(value), tag, none);
                    object.setTag(tag);
                } else if (key == "active") {
                    bool active = true;
                    FieldCodec<bool>::read(valueOf(value), active, none);
                    object.SetActive(active);
                } else if (key == "position") {
                    Vector3 v;
                    FieldCodec<Vector3>::read(valueOf(value), v, none);
                    object.transform().setLocalPosition(v);
                } else if (key == "rotation") {
                    Quaternion q;
                    FieldCodec<Quaternion>::read(valueOf(value), q, none);
                    object.transform().setLocalRotation(q);
                } else if (key == "scale") {
                    Vector3 v;
                    FieldCodec<Vector3>::read(valueOf(value), v, none);
                    object.transform().setLocalScale(v);
                } else {
                    throw FieldError("unknown key (an object has name, tag, active, position, rotation, "
                                     "scale, components, children, template, overrides)");
                }
            } catch (const FieldError& e) {
                fail("object '" + path + "'", "'" + key + "': " + e.what());
            }
        }

        if (auto comps = entry.find("components"); comps != entry.end()) {
            if (!comps->is_array()) fail("object '" + path + "'", "\"components\" must be a list");
            for (auto& c : *comps) buildComponent(object, c, path);
        }
        if (auto ov = entry.find("overrides"); ov != entry.end()) applyOverrides(object, *ov, path);
        if (auto kids = entry.find("children"); kids != entry.end()) {
            if (!kids->is_array()) fail("object '" + path + "'", "\"children\" must be a list");
            for (std::size_t i = 0; i < kids->size(); ++i)
                buildObject((*kids)[i], &object, "object '" + path + "': child " + std::to_string(i), depth + 1);
        }
        return object;
    }

    void resolveAll() {
        for (auto& d : deferred_) {
            try {
                d.resolve();
            } catch (const FieldError& e) {
                throw SceneLoadError(source_ + ": " + d.location + ": " + e.what());
            }
        }
        deferred_.clear();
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

    // The prototype of a template, built on first use: from the scene file's own templates, else
    // from data/templates/<name>.json.
    GameObject& templatePrototype(const std::string& name, const std::string& where) {
        if (GameObject* p = state_.store.find(name)) return *p;
        if (std::find(state_.building.begin(), state_.building.end(), name) != state_.building.end()) {
            std::string chain;
            for (auto& b : state_.building) chain += b + " -> ";
            fail(where, "template '" + name + "' uses itself (" + chain + name + ")");
        }
        const Json* own = nullptr;
        if (state_.ownTemplates)
            if (auto t = state_.ownTemplates->find(name); t != state_.ownTemplates->end()) own = &*t;
        Json fromFile;
        std::string source;
        if (own) {
            source = state_.ownSource + ": template '" + name + "'";
        } else {
            std::filesystem::path file;
            fromFile = readTemplateFile(name, where, file);
            own = &fromFile;
            source = file.string();
        }
        state_.building.push_back(name);
        Builder builder(state_, state_.store.scene(), source);
        GameObject& prototype = builder.buildTemplate(*own, name);
        state_.building.pop_back();
        state_.store.add(name, prototype);
        return prototype;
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

    GameObject& buildTemplate(const Json& body, const std::string& name) {
        if (!body.is_object()) fail("template '" + name + "'", "a template is one object");
        GameObject& root = buildObject(body, nullptr, "template '" + name + "'", 1, &name);
        scope_ = &root;
        resolveAll();
        return root;
    }

    static GameObject* findNamed(GameObject& root, std::string_view name) {
        std::vector<GameObject*> stack{&root};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (o->name() == name) return o;
            const auto& kids = o->children();
            for (std::size_t i = kids.size(); i-- > 0;) stack.push_back(kids[i]);
        }
        return nullptr;
    }

    void countObjects(std::size_t more, const std::string& where) {
        if (state_.objects + more > kMaxObjects)
            fail(where, "the scene makes more than " + std::to_string(kMaxObjects) + " objects");
        state_.objects += more;
    }

    // A template of its own file, data/templates/<name>.json, shared by several scenes.
    Json readTemplateFile(const std::string& name, const std::string& where, std::filesystem::path& file) {
        bool safeName = !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
        if (!safeName) fail(where, "unknown template '" + name + "'");
        file = engine_.options().contentDir / "templates" / (name + ".json");
        std::ifstream in(file, std::ios::binary);
        if (!in) fail(where, "unknown template '" + name + "' (not in the scene and no file " + file.string() + ")");
        std::stringstream buffer;
        buffer << in.rdbuf();
        Json doc;
        try {
            doc = Json::parse(buffer.str());
        } catch (const Json::parse_error& e) {
            fail(where, file.string() + ": not valid JSON: " + e.what());
        }
        if (!doc.is_object()) fail(where, file.string() + ": a template file holds one object");
        return doc;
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
                    FieldCodec<bool>::read(valueOf(value), enabled, none);
                    component.setEnabled(enabled);
                    continue;
                }
                if (!type.readField(component, key, valueOf(value), *this)) throw FieldError("unknown field");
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

    LoadState& state_;
    Engine& engine_;
    Scene& scene_;
    std::string source_;
    GameObject* scope_ = nullptr;
    std::string location_;
    std::vector<Deferred> deferred_;
};

}  // namespace

void SceneFileLoader::load(Scene& scene, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SceneLoadError(file.string() + ": no such scene file");
    std::stringstream buffer;
    buffer << in.rdbuf();
    loadText(scene, buffer.str(), file.string());
}

namespace {
void loadDocument(Engine& engine, Scene& scene, const Json& doc, const std::string& source);
}

void SceneFileLoader::loadText(Scene& scene, std::string_view text, const std::string& source) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        throw SceneLoadError(source + ": not valid JSON: " + e.what());
    }
    loadDocument(engine_, scene, doc, source);
}

namespace {
void loadDocument(Engine& engine_, Scene& scene, const Json& doc, const std::string& source) {
    if (!doc.is_object()) throw SceneLoadError(source + ": a scene file holds one JSON object");
    const Json* templates = nullptr;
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
    LoadState state{engine_, scene.templates(), templates, source, {}, 0};
    Builder builder(state, scene, source);
    // The scene's own templates are built whether used or not, so that a copy made at run time
    // (Engine::InstantiateTemplate) finds them.
    if (templates)
        for (auto& [name, body] : templates->items()) builder.templatePrototype(name, "template '" + name + "'");
    for (std::size_t i = 0; i < objects->size(); ++i)
        builder.buildObject((*objects)[i], nullptr, "object " + std::to_string(i), 1);
    builder.resolveAll();
    builder.validateAll();
}
}  // namespace

const GameObject& SceneFileLoader::prototype(Scene& scene, std::string_view name) {
    LoadState state{engine_, scene.templates(), nullptr, scene.name(), {}, 0};
    Builder builder(state, scene, scene.name());
    const std::string n(name);
    return builder.templatePrototype(n, "template '" + n + "'");
}

}  // namespace trovanix
