/*
 * Turns the JSON text of a scene or template into live objects, components and references, or
 * throws SceneLoadError naming the place of the fault. ShapeWatch follows the parser, bounds the
 * nesting and remembers names for messages. A Builder then walks the parsed JSON, makes objects in
 * a Scene, has the registered component types read their fields and queues references for later. A
 * template gets a nested Builder with its own source and reference scope, while one LoadState
 * carries the object count, the chain of templates being built and the prototype store across
 * them. The order is fixed: the scene's own templates, its objects, resolveAll, then validateAll.
 */
#include "platform/scene/SceneFile.h"

#include <map>
#include <set>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Scene.h"
#include "platform/storage/FileSystem.h"

namespace trovanix {

using Json = nlohmann::json;

// ---- Shape of a scene file while it is parsed -------------------------------------------------

namespace {

// Checked twice: ShapeWatch counts the entries open within one file, and buildObject counts the
// depth in the finished hierarchy, where a template's levels add to those of the place it is used.
constexpr std::size_t kMaxObjectDepth = 100;  // objects inside objects, templates' included
// The outermost list or object of a field's value counts as 1, so sixteen levels pass and the
// seventeenth is refused. Plain numbers and texts add no level.
constexpr std::size_t kMaxFieldDepth = 16;    // lists and objects inside one field's value
constexpr int kMaxJsonDepth = 256;            // any nesting at all (an unknown key's value too)
constexpr std::size_t kMaxObjects = 20000;    // objects one load makes, templates' copies included
// Components on one object, a template's and its overrides' included: the game's own objects hold
// at most seven; thousands on one body would make the physics rebuild that body for each.
constexpr std::size_t kMaxComponentsPerObject = 1024;

// Follows where the parser is (which object, component and field) so that a file nested too
// deep is refused while it is read, with the place named, and a syntax error says where it is.
class ShapeWatch {
public:
    // Tells what the outermost object means: a scene document holding "objects" and "templates",
    // or, in a template file, an object entry in its own right.
    enum class Root { Scene, Template };
    ShapeWatch(std::string source, Root root) : source_(std::move(source)), root_(root) {}

    // The parser's callback. Value events come for plain values alone; lists and objects arrive as
    // a start and an end, so both paths must finish the item they belong to.
    bool operator()(int depth, Json::parse_event_t event, Json& parsed) {
        using E = Json::parse_event_t;
        switch (event) {
            case E::object_start:
            case E::array_start: open(event == E::array_start, depth); break;
            case E::object_end:
            case E::array_end: close(); break;
            case E::key:
                if (!stack_.empty()) stack_.back().key = parsed.get<std::string>();
                break;
            case E::value: value(parsed); break;
        }
        // True keeps what was just parsed; false would make the parser drop it from the result.
        return true;
    }

    // Where the parser is, as the loader's messages name places ("object 'A/B': component 'C':
    // field 'd'"); empty at the top of the file.
    std::string where() const {
        // Works from the frames still open, so it can be asked in the middle of parsing and after
        // a syntax error has stopped it.
        std::string path, component, field;
        std::size_t segments = 0;
        for (const Frame& f : stack_) {
            if (f.role == Role::Entry) {
                ++segments;
                // Long paths keep three names at each end. With ten open entries, segments 1 to 3
                // are shown, segment 4 becomes "/...", and 8 to 10 are shown again because 8 + 3 >
                // 10. Up to six entries appear in full.
                if (segments <= kShownHead || segments + kShownTail > entries_) {
                    if (!path.empty()) path += "/";
                    path += f.name.empty() ? f.fallback : f.name;
                } else if (segments == kShownHead + 1) {
                    path += "/...";
                }
                // A component belongs to the entry around it, so going down into another entry
                // forgets the outer one's.
                component.clear();
                field.clear();
            } else if (f.role == Role::Component) {
                component = f.name.empty() ? f.fallback : f.name;
            }
        }
        // The innermost field: the key its component (or object) was at when the value began.
        for (std::size_t i = 0; i < stack_.size(); ++i) {
            const Frame& f = stack_[i];
            if ((f.role == Role::Component || f.role == Role::Entry) && !f.key.empty()) {
                // A key counts as a field when its value is an open Field frame, or when its frame
                // is the innermost one. An entry's "children" or "components" key leads to another
                // kind of frame and is passed over.
                const bool inside = i + 1 < stack_.size() && stack_[i + 1].role == Role::Field;
                if (inside || i + 1 == stack_.size()) field = f.key;
            }
        }
        std::string out;
        if (!path.empty()) out = "object '" + path + "'";
        if (!component.empty()) out += (out.empty() ? "" : ": ") + ("component '" + component + "'");
        if (!field.empty()) out += (out.empty() ? "" : ": ") + ("field '" + field + "'");
        return out;
    }

private:
    // The part an open list or object plays. A frame's role follows from its parent's role and
    // latest key; what fits no rule is Other, and so is everything inside it.
    enum class Role { Other, Document, ObjectList, Templates, Entry, ComponentList, Overrides, Component, Field };
    struct Frame {
        Role role = Role::Other;
        bool list = false;
        std::string key;        // an object's latest key
        std::size_t items = 0;  // a list's items so far
        std::size_t fieldDepth = 0;
        std::string name;       // an entry's "name", a component's "type"
        std::string fallback;   // what names it until then: "object 3", "child 0", "component 1"
    };
    static constexpr std::size_t kShownHead = 3, kShownTail = 3;

    [[noreturn]] void refuse(const std::string& what) const {
        const std::string at = where();
        throw SceneLoadError(source_ + ": " + (at.empty() ? "" : at + ": ") + what);
    }

    // Works out the role of the list or object being opened, pushes its frame, then applies the
    // three nesting limits.
    void open(bool list, int depth) {
        Frame f;
        f.list = list;
        if (stack_.empty()) {
            f.role = list ? Role::Other : (root_ == Root::Scene ? Role::Document : Role::Entry);
            f.fallback = "template";
        } else {
            const Frame& up = stack_.back();
            // The item's own position: items goes up only when an item is finished, so the first
            // in a list is number 0.
            const std::size_t index = up.items;
            switch (up.role) {
                case Role::Document:
                    if (up.key == "objects" && list) f.role = Role::ObjectList;
                    else if (up.key == "templates" && !list) f.role = Role::Templates;
                    break;
                case Role::ObjectList:
                    if (!list) {
                        f.role = Role::Entry;
                        // Two open frames here means the document and its "objects" list, hence a
                        // top-level "object 3"; deeper lists give "child 3".
                        f.fallback = (stack_.size() == 2 ? "object " : "child ") + std::to_string(index);
                    }
                    break;
                case Role::Templates:
                    if (!list) {
                        f.role = Role::Entry;
                        f.fallback = up.key;
                    }
                    break;
                case Role::Entry:
                    if (up.key == "children" && list) f.role = Role::ObjectList;
                    else if (up.key == "components" && list) f.role = Role::ComponentList;
                    else if (up.key == "overrides" && !list) f.role = Role::Overrides;
                    else f.role = Role::Field, f.fieldDepth = 1;
                    break;
                case Role::ComponentList:
                    if (!list) {
                        f.role = Role::Component;
                        f.fallback = "component " + std::to_string(index);
                    }
                    break;
                case Role::Overrides:
                    if (!list) {
                        f.role = Role::Component;
                        // In "overrides" the key is the component's type name, so the name is
                        // known before anything inside is read.
                        f.name = up.key;
                    }
                    break;
                case Role::Component:
                    f.role = Role::Field;
                    f.fieldDepth = 1;
                    break;
                case Role::Field:
                    f.role = Role::Field;
                    f.fieldDepth = up.fieldDepth + 1;
                    break;
                case Role::Other: break;
            }
        }
        // The counter must match the Entry frames on the stack, since where() uses it to choose
        // which names to shorten; close() takes it down again.
        if (f.role == Role::Entry) ++entries_;
        // Pushed before the checks so that a refusal's message includes the very object or field
        // that went too deep.
        stack_.push_back(std::move(f));
        if (stack_.back().role == Role::Entry && entries_ > kMaxObjectDepth)
            refuse("objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        if (stack_.back().fieldDepth > kMaxFieldDepth)
            refuse("the value nests deeper than " + std::to_string(kMaxFieldDepth) + " levels");
        // The parser gives depth 0 for the outermost value, so 256 levels are accepted and the
        // 257th is refused.
        if (depth >= kMaxJsonDepth) refuse("the file nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }

    void close() {
        if (stack_.empty()) return;
        if (stack_.back().role == Role::Entry) --entries_;
        stack_.pop_back();
        // A closed list or object is itself one finished item of the frame around it.
        if (!stack_.empty()) finishItem();
    }

    void value(const Json& parsed) {
        // A file that is a single plain value has no frame open; loadDocument and readTemplateFile
        // refuse it afterwards for not being an object.
        if (stack_.empty()) return;
        Frame& f = stack_.back();
        if (f.role == Role::Entry && f.key == "name" && parsed.is_string()) f.name = parsed.get<std::string>();
        // The empty-name test keeps the name an override frame took from its key, even if a field
        // called "type" is read inside it.
        if (f.role == Role::Component && f.key == "type" && parsed.is_string() && f.name.empty())
            f.name = parsed.get<std::string>();
        finishItem();
    }

    // Moves the enclosing frame past a value: a list counts it, an object forgets its key, so that
    // a later message does not name a field that has already ended.
    void finishItem() {
        Frame& f = stack_.back();
        if (f.list) ++f.items;
        else f.key.clear();
    }

    std::string source_;
    Root root_;
    std::vector<Frame> stack_;
    std::size_t entries_ = 0;
};

// Parses a scene or template file, refusing too deep a file and naming the place of any fault.
Json parseSceneText(std::string_view text, const std::string& source, ShapeWatch::Root root) {
    ShapeWatch watch(source, root);
    try {
        // Passed by reference because the parser keeps a copy of its callback; without std::ref
        // the copy would do the tracking and watch.where() below would be empty.
        return Json::parse(text, std::ref(watch));
    } catch (const Json::exception& e) {
        const std::string at = watch.where();
        throw SceneLoadError(source + ": " + (at.empty() ? "" : at + ": ") + "not valid JSON: " + e.what());
    }
}

}  // namespace

// ---- Scene values ---------------------------------------------------------------------------

namespace {
// A SceneValue is just a pointer to a JSON node seen through void*, which keeps the JSON library's
// types out of its interface. It owns nothing, so the parsed document must outlive every
// SceneValue taken from it.
const Json& jsonOf(const SceneValue& v) { return *static_cast<const Json*>(v.node()); }
SceneValue valueOf(const Json& j) { return SceneValue(&j); }
}  // namespace

bool SceneValue::isNull() const { return jsonOf(*this).is_null(); }
bool SceneValue::isBoolean() const { return jsonOf(*this).is_boolean(); }
bool SceneValue::isNumber() const { return jsonOf(*this).is_number(); }
// True for unsigned numbers as well. The parser stores 5 as unsigned and -5 as signed, so
// isUnsigned tells the two apart; 5.0 is neither.
bool SceneValue::isInteger() const { return jsonOf(*this).is_number_integer(); }
bool SceneValue::isUnsigned() const { return jsonOf(*this).is_number_unsigned(); }
bool SceneValue::isText() const { return jsonOf(*this).is_string(); }
bool SceneValue::isList() const { return jsonOf(*this).is_array(); }
bool SceneValue::isObject() const { return jsonOf(*this).is_object(); }
bool SceneValue::asBoolean() const { return jsonOf(*this).get<bool>(); }
// Check the kind before calling this or its neighbours: a text here throws a JSON exception rather
// than a FieldError, and a fractional number such as 2.7 is cut to 2 without complaint.
std::int64_t SceneValue::asInteger() const { return jsonOf(*this).get<std::int64_t>(); }
std::uint64_t SceneValue::asUnsigned() const { return jsonOf(*this).get<std::uint64_t>(); }
double SceneValue::asNumber() const { return jsonOf(*this).get<double>(); }
std::string SceneValue::asText() const { return jsonOf(*this).get<std::string>(); }
// Items of a list or members of an object. Null gives 0 and any other plain value 1, so this is
// not the length of a text.
std::size_t SceneValue::size() const { return jsonOf(*this).size(); }
SceneValue SceneValue::operator[](std::size_t index) const { return valueOf(jsonOf(*this).at(index)); }
bool SceneValue::has(std::string_view key) const {
    const Json& j = jsonOf(*this);
    return j.is_object() && j.find(key) != j.end();
}
// Throws a JSON exception when the key is absent or the value is not an object; ask has() first
// for an optional key.
SceneValue SceneValue::at(std::string_view key) const { return valueOf(jsonOf(*this).at(std::string(key))); }

void SceneValue::forEachMember(const std::function<void(const std::string&, const SceneValue&)>& visit) const {
    // The JSON library keeps an object's members sorted by key, so the visits come in that order
    // and not in the order of the file.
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
    // Keeps a message to one readable line: anything over 40 bytes becomes its first 37 and three
    // dots, again 40.
    if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
    return std::string(kind) + " " + shown;
}

// ---- Field readers --------------------------------------------------------------------------

namespace detail {
void expected(const char* what, const SceneValue& j) {
    // Always throws, which is why the readers below go straight on after a failed check without
    // returning.
    throw FieldError(std::string("expected ") + what + ", got " + j.describe());
}

float readFloat(const SceneValue& j) {
    if (!j.isNumber()) expected("a number", j);
    const float v = jsonOf(j).get<float>();
    // JSON numbers are held as doubles: 1e39 is a valid one but becomes infinity as a float, and
    // is refused here before it can reach a transform or a component.
    if (!std::isfinite(v)) expected("a number that fits a float", j);
    return v;
}

std::vector<float> readFloats(const SceneValue& j, std::size_t minCount, std::size_t maxCount, const char* what) {
    // Both bounds are inclusive. A wrong count reports the whole list against `what`, while a bad
    // item is reported by readFloat as that item alone.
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
        // Seven characters are "#" and three pairs, nine add a pair for alpha; the pairs start at
        // 1, 3, 5 and 7.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Two hex digits scaled to 0..1: "80" is 128, and 128 / 255 is about 0.502.
            auto hex = [&](std::size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
            // std::stoi throws when it can read no number. The empty handler lets that fall
            // through to the same message as a wrong length, with `out` untouched because the
            // Color is built before it is assigned.
            try {
                out = Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f);
                return;
            } catch (const std::exception&) {
            }
        }
        detail::expected("a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]", j);
    }
    // The list form takes its numbers as they stand, neither scaled by 255 nor held to 0..1; three
    // of them mean an alpha of 1.
    auto v = detail::readFloats(j, 3, 4, "a colour [r, g, b] or [r, g, b, a]");
    out = Color(v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f);
}

// ---- Registry -------------------------------------------------------------------------------

ComponentRegistry& ComponentRegistry::global() {
    // Made on the first call, so types can be registered from static initialisers in other source
    // files whatever order those run in.
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::add(ComponentType type) {
    // Copied out first: the key and the moved-from type are arguments of one call, and their order
    // of evaluation is not to be relied on. Adding a name again replaces the earlier type.
    std::string name = type.name;
    types_.insert_or_assign(std::move(name), std::move(type));
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    auto it = types_.find(name);
    // Null for a name nobody registered; the loader turns that into a message with the place in
    // the file.
    return it == types_.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [name, type] : types_) out.push_back(name);
    return out;
}

// ---- Loader ---------------------------------------------------------------------------------

namespace {


// What the builders of one load share: where templates come from and how much has been made.
struct LoadState {
    // Passed by reference to nested builders, so limits and the chain of templates hold for the
    // load as a whole. It is filled by position in loadDocument and prototype(), so a change to
    // the order of these fields must be made there too.
    Engine& engine;
    TemplateStore& store;
    const Json* ownTemplates = nullptr;  // the scene file's "templates"
    std::string ownSource;               // the scene file, for messages about its templates
    std::vector<std::string> building;   // templates being built, outermost first
    std::size_t objects = 0;             // objects made by this load
    std::set<std::string> placedOnce;    // templates of files the scene file places exactly once
};

// Counts the uses of each template in a list of entries and their children.
void countTemplateUses(const Json& entries, std::map<std::string, int>& uses) {
    // Counts the uses written in the scene's own object tree; it does not look inside template
    // bodies.
    if (!entries.is_array()) return;
    for (const Json& e : entries) {
        if (!e.is_object()) continue;
        if (auto t = e.find("template"); t != e.end() && t->is_string()) ++uses[t->get<std::string>()];
        if (auto kids = e.find("children"); kids != e.end()) countTemplateUses(*kids, uses);
    }
}

// Builds one source, either a scene or a single template, into a scene. Each Builder keeps its own
// deferred references and source name; what must be shared goes through LoadState.
class Builder final : public FieldContext {
public:
    // Builds into `scene`; references resolve under `scope` (a template's root) or, when there
    // is none, anywhere in the scene.
    Builder(LoadState& state, Scene& scene, std::string source)
        : state_(state), engine_(state.engine), scene_(scene), source_(std::move(source)) {}

    void defer(std::function<void()> resolve) override {
        // Saves the current field's place along with the work, because location_ will have moved
        // on by the time resolveAll runs it. Deferring is what lets a field refer to an object
        // listed later in the file.
        deferred_.push_back({location_, std::move(resolve)});
    }

    GameObject& resolveObject(const std::string& path) override {
        if (scope_) {
            GameObject* found = nullptr;
            const std::string_view p = path;
            // For a scope named "Truck", "Truck/Body/Forks" matches the root and looks up
            // "Body/Forks" below it; "Truck" alone is the root itself. A bare "Forks" fails that
            // match and is searched for by name in the whole template.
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
        // An entry either uses a template or names a new object; after that both take the same
        // path, so the entry's own keys, components, overrides and children apply on top of a
        // template's.
        if (!entry.is_object()) fail(where, "an object entry must be a JSON object");
        GameObject* made = nullptr;
        if (auto t = entry.find("template"); t != entry.end()) {
            if (!t->is_string()) fail(where, "\"template\" must be a text");
            const std::string name = t->get<std::string>();
            // While a template is being built, the templates it uses go through the store even if
            // the scene places them once, so in-place building happens for the scene file's own
            // entries alone.
            if (auto once = state_.placedOnce.find(name); once != state_.placedOnce.end() && state_.building.empty()) {
                state_.placedOnce.erase(once);
                made = &placeTemplate(name, parent, where, depth);
            } else {
                GameObject& prototype = templatePrototype(name, where);
                // Measured before copying, so that a template too deep or too large is refused
                // before any of its copy is made.
                const HierarchySize size = MeasureHierarchy(prototype);
                // The template's root takes the entry's own level, hence the minus one. At depth
                // 98 a template of depth 3 reaches 98 - 1 + 3 = 100 and passes; one of depth 4 is
                // refused.
                if (depth - 1 + size.depth > kMaxObjectDepth)
                    fail(where, "template '" + name + "' nests objects deeper than " + std::to_string(kMaxObjectDepth) +
                                    " levels");
                // Adds to what building the prototype already cost: a ten-object template first
                // built in this load and copied twice counts 30.
                countObjects(size.objects, where);
                made = &CopyHierarchy(prototype, scene_, parent);
            }
        } else {
            auto nameIt = entry.find("name");
            // A name may be absent only when a fallback is given; one that is present must still
            // be a text and not empty.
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
            // Renames a template's root for this use. Its references were resolved before this
            // point, so the template's paths can go on using its own root name.
            object.setName(nameIt->get<std::string>());
        }
        // Taken after the naming, so that messages show the name the entry gives.
        const std::string path = object.path();

        // Sets just the keys the entry has, so a template's copy keeps its tag, pose and active
        // flag where the entry says nothing. An unknown key is an error, which catches
        // misspellings.
        for (auto& [key, value] : entry.items()) {
            try {
                if (key == "name" || key == "template" || key == "components" || key == "children" ||
                    key == "overrides")
                    continue;
                // These values cannot refer to objects, so they are read with a context that
                // resolves nothing.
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
        // After the components, so that an override finds both those from the template and those
        // this entry has just added.
        if (auto ov = entry.find("overrides"); ov != entry.end()) applyOverrides(object, *ov, path);
        if (auto kids = entry.find("children"); kids != entry.end()) {
            if (!kids->is_array()) fail("object '" + path + "'", "\"children\" must be a list");
            // Children of the entry come after the ones its template already brought.
            for (std::size_t i = 0; i < kids->size(); ++i)
                buildObject((*kids)[i], &object, "object '" + path + "': child " + std::to_string(i), depth + 1);
        }
        return object;
    }

    void resolveAll() {
        // Runs once the whole tree of this builder stands. A deferred function must not call defer
        // itself: that would grow the list this loop is walking.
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
        // Covers inactive objects too. Prototypes live in the store's own scene and are not
        // visited; their copies in this scene are.
        for (auto& object : scene_.objects())
            for (auto& c : object->components()) {
                try {
                    c->ValidateConfiguration();
                } catch (const std::exception& e) {
                    fail("object '" + object->path() + "': component '" + std::string(c->typeName()) + "'", e.what());
                }
            }
    }

    // Never returns, and callers count on that: buildComponent, for one, uses `type` right after
    // failing on null.
    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw SceneLoadError(source_ + ": " + where + ": " + what);
    }

    // The prototype of a template, built on first use: from the scene file's own templates, else
    // from data/templates/<name>.json.
    GameObject& templatePrototype(const std::string& name, const std::string& where) {
        // The store belongs to the scene, so a prototype made during loading also serves copies
        // made at run time.
        if (GameObject* p = state_.store.find(name)) return *p;
        // A template enters the store only when finished, so a use of itself would recurse without
        // end. If A uses B and B uses A, the message shows "A -> B -> A".
        if (std::find(state_.building.begin(), state_.building.end(), name) != state_.building.end()) {
            std::string chain;
            for (auto& b : state_.building) chain += b + " -> ";
            fail(where, "template '" + name + "' uses itself (" + chain + name + ")");
        }
        // The scene file's own template wins over a file of the same name, which is then not read.
        const Json* own = nullptr;
        if (state_.ownTemplates)
            if (auto t = state_.ownTemplates->find(name); t != state_.ownTemplates->end()) own = &*t;
        // Declared out here because `own` may point into it until the build is done.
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
        // Pushed before building, as the check above and the one in buildObject both look at this
        // list.
        state_.building.push_back(name);
        // Builds in the store's scene, not in the one being loaded, with a fresh list of
        // references that is resolved within the template.
        Builder builder(state_, state_.store.scene(), source);
        GameObject* built = nullptr;
        try {
            built = &builder.buildTemplate(*own, name);
        } catch (const SceneLoadError& e) {
            // A fault inside a template file: where the file was used, then the fault in it.
            if (std::string_view(e.what()).starts_with(state_.ownSource)) throw;
            // Each builder on the way out puts its own source and place in front, so the message
            // reads from the scene file, through the templates used, down to the fault.
            fail(where, e.what());
        }
        GameObject& prototype = *built;
        // Reached on success alone. A failure leaves the name in the list, which does no harm
        // because the exception ends the load and its state.
        state_.building.pop_back();
        state_.store.add(name, prototype);
        return prototype;
    }

    // A template the scene file places once is built where it goes, with no prototype: the
    // prototype would live as long as the scene only to be copied once. The main menu's screens
    // (1.3 MB of templates) were built twice so; a copy made at run time builds its prototype then.
    GameObject& placeTemplate(const std::string& name, GameObject* parent, const std::string& where, std::size_t depth) {
        std::filesystem::path file;
        const Json body = readTemplateFile(name, where, file);
        // Marks a template as under construction although it gets no prototype: a use of itself is
        // then caught by templatePrototype, and templates within it are copied from the store.
        state_.building.push_back(name);
        // Unlike templatePrototype, this builds straight into the scene being loaded, under the
        // given parent and at its true depth.
        Builder builder(state_, scene_, file.string());
        GameObject* built = nullptr;
        try {
            built = &builder.buildTemplateUnder(body, name, parent, depth);
        } catch (const SceneLoadError& e) {
            if (std::string_view(e.what()).starts_with(state_.ownSource)) throw;
            fail(where, e.what());
        }
        state_.building.pop_back();
        return *built;
    }

private:
    // Context for values that never name an object: deferred work is dropped and a lookup fails as
    // a FieldError.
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
        // A prototype is a root of the store's scene, so it starts at depth 1; the depth of its
        // place is added when it is copied.
        return buildTemplateUnder(body, name, nullptr, 1);
    }
    // The template's objects under `parent`, its root at `depth`; its references resolve inside it.
    GameObject& buildTemplateUnder(const Json& body, const std::string& name, GameObject* parent, std::size_t depth) {
        if (!body.is_object()) fail("template '" + name + "'", "a template is one object");
        GameObject& root = buildObject(body, parent, "template '" + name + "'", depth, &name);
        // Set only now, since the root does not exist earlier. A lookup made before this would
        // search the whole scene, so references in a template have to go through defer to stay
        // inside it.
        scope_ = &root;
        // Done here while the JSON body is still alive and before the entry using the template can
        // rename its root.
        resolveAll();
        return root;
    }

    // Visits the root first, then descends with children in order; they are pushed last to first
    // so that the first is popped next. With duplicate names, the earliest in that order wins.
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
        // Checked before adding, and the limit itself is allowed: with 19,990 made, ten more pass
        // and eleven are refused.
        if (state_.objects + more > kMaxObjects)
            fail(where, "the scene makes more than " + std::to_string(kMaxObjects) + " objects");
        state_.objects += more;
    }

    // A template of its own file, data/templates/<name>.json, shared by several scenes.
    Json readTemplateFile(const std::string& name, const std::string& where, std::filesystem::path& file) {
        // The name becomes part of a file name, so one with a path separator is refused: "../a"
        // would otherwise lead out of the templates folder.
        bool safeName = !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
        if (!safeName) fail(where, "unknown template '" + name + "'");
        file = engine_.options().contentDir / "templates" / (name + ".json");
        std::string text;
        try {
            text = ReadRegularFile(file, kMaxContentFileSize);
        } catch (const FileMissingError&) {
            fail(where, "unknown template '" + name + "' (not in the scene and no file " + file.string() + ")");
        } catch (const FileError& e) {
            fail(where, "template '" + name + "': " + e.what());
        }
        Json doc;
        try {
            // Read as a Template, so that the outermost object counts as an entry with depth, name
            // and fields of its own.
            doc = parseSceneText(text, file.string(), ShapeWatch::Root::Template);
        } catch (const SceneLoadError& e) {
            fail(where, e.what());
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
        // The list already holds what a template brought, so the limit covers both. The test comes
        // before adding: the 1024th component passes and the 1025th is refused.
        if (object.components().size() >= kMaxComponentsPerObject)
            fail(where, "the object has more than " + std::to_string(kMaxComponentsPerObject) + " components");
        // Attached before its fields are read. This relies on the scene holding back waking while
        // it is built, or the component would wake without its configuration.
        Component& component = object.addComponent(type->create());
        applyFields(component, *type, entry, where + ": component '" + typeName + "'");
    }

    void applyFields(Component& component, const ComponentType& type, const Json& entry, const std::string& where) {
        // Fields come sorted by key, not in file order, so a field's reader cannot count on
        // another field written above it having been read.
        for (auto& [key, value] : entry.items()) {
            if (key == "type") continue;
            // Set before reading because defer() copies it for references that fail later.
            location_ = where + ": field '" + key + "'";
            try {
                // Handled here for all component types, so a type's own field called "enabled"
                // would never be reached.
                if (key == "enabled") {
                    bool enabled = true;
                    NullContext none;
                    FieldCodec<bool>::read(valueOf(value), enabled, none);
                    component.setEnabled(enabled);
                    continue;
                }
                // False means the type has no such field; a bad value is reported by a FieldError
                // from the reader instead.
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
            // Needs the component on the object as well as a registered type: an override changes
            // fields and never adds a component.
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
    // The template's root, or null in a scene's builder, where references may reach any object of
    // the scene.
    GameObject* scope_ = nullptr;
    std::string location_;
    std::vector<Deferred> deferred_;
};

}  // namespace

void SceneFileLoader::load(Scene& scene, const std::filesystem::path& file) {
    std::string text;
    try {
        text = ReadRegularFile(file, kMaxContentFileSize);
    } catch (const FileMissingError&) {
        throw SceneLoadError(file.string() + ": no such scene file");
    } catch (const FileError& e) {
        throw SceneLoadError(e.what());
    }
    loadText(scene, text, file.string());
}

namespace {
void loadDocument(Engine& engine, Scene& scene, const Json& doc, const std::string& source);
}

void SceneFileLoader::loadText(Scene& scene, std::string_view text, const std::string& source) {
    // Held until loadDocument returns, because the load state points into its "templates" and the
    // builders read from it directly.
    const Json doc = parseSceneText(text, source, ShapeWatch::Root::Scene);
    loadDocument(engine_, scene, doc, source);
}

namespace {
void loadDocument(Engine& engine_, Scene& scene, const Json& doc, const std::string& source) {
    if (!doc.is_object()) throw SceneLoadError(source + ": a scene file holds one JSON object");
    const Json* templates = nullptr;
    // All top-level keys are checked before anything is built, so a misspelt one is reported
    // before any object is made.
    for (auto& [key, value] : doc.items()) {
        if (key == "templates") {
            if (!value.is_object()) throw SceneLoadError(source + ": \"templates\" must be an object");
            templates = &value;
        } else if (key == "skillChallenges") {
            // For the level tools (the challenges only a person's skill earns); the game reads none of it.
            if (!value.is_array() || !std::all_of(value.begin(), value.end(), [](const Json& v) { return v.is_string(); }))
                throw SceneLoadError(source + ": \"skillChallenges\" must be a list of challenge names");
        } else if (key != "objects" && key != "description") {
            throw SceneLoadError(source + ": unknown key '" + key +
                                 "' (a scene has objects, templates, description, skillChallenges)");
        }
    }
    auto objects = doc.find("objects");
    // An empty list is accepted; leaving "objects" out is not.
    if (objects == doc.end() || !objects->is_array()) throw SceneLoadError(source + ": a scene needs an \"objects\" list");
    LoadState state{engine_, scene.templates(), templates, source, {}, 0, {}};
    std::map<std::string, int> uses;
    countTemplateUses(*objects, uses);
    // Picks the templates to build in place. If the objects use "Crate" three times and "Menu"
    // once, only "Menu" qualifies, unless the scene defines it itself or the store already has it.
    for (const auto& [name, count] : uses)
        if (count == 1 && !(templates && templates->contains(name)) && !scene.templates().find(name))
            state.placedOnce.insert(name);
    Builder builder(state, scene, source);
    // The scene's own templates are built whether used or not, so that a copy made at run time
    // (Engine::InstantiateTemplate) finds them.
    if (templates)
        for (auto& [name, body] : templates->items()) builder.templatePrototype(name, "template '" + name + "'");
    for (std::size_t i = 0; i < objects->size(); ++i)
        builder.buildObject((*objects)[i], nullptr, "object " + std::to_string(i), 1);
    // After the last object, since a reference may name any object in the file; validation follows
    // because it may look at the resolved references.
    builder.resolveAll();
    builder.validateAll();
}
}  // namespace

const GameObject& SceneFileLoader::prototype(Scene& scene, std::string_view name) {
    // No own templates and none placed once: those the scene file defined are already in the store
    // from its load, and other names are read from the templates folder. The object count starts
    // afresh at 0 for this call.
    LoadState state{engine_, scene.templates(), nullptr, scene.name(), {}, 0, {}};
    Builder builder(state, scene, scene.name());
    const std::string n(name);
    // The result belongs to the store's scene and is not to be altered by the caller, since later
    // copies are made from it.
    return builder.templatePrototype(n, "template '" + n + "'");
}

}  // namespace trovanix
