#pragma once
// Component types and their configured fields. Each type registers once, in its own .cpp:
//
//   TROVANIX_REGISTER_COMPONENT(SoundManager) {
//       fields.add("volume", &SoundManager::volume);
//       fields.add("pitch", &SoundManager::pitch);
//   }
//
// The scene loader creates components by type name and fills their fields from the scene file;
// `Engine::Instantiate` copies them field by field (references into the copied hierarchy are
// moved to the copy, see CopyMap).
// Field types: bool, integers, float, double, std::string, enums (as integers), Vector2, Vector3,
// Quaternion (Euler degrees), Color, GameObject* and pointers to components (object paths),
// std::vector of any of these, and structs that describe their own fields with
// `static void describeFields(FieldTable<S>&)`.

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace trovanix {

// A value of a scene file as a field reader sees it. The parsed file itself stays inside the
// loader: nothing that includes this header sees how scene files are parsed.
class SceneValue {
public:
    explicit SceneValue(const void* node) : node_(node) {}

    bool isNull() const;
    bool isBoolean() const;
    bool isNumber() const;   // whole or not
    bool isInteger() const;  // a whole number, signed or not
    bool isUnsigned() const; // a whole number written without a sign
    bool isText() const;
    bool isList() const;
    bool isObject() const;

    bool asBoolean() const;
    std::int64_t asInteger() const;
    std::uint64_t asUnsigned() const;
    double asNumber() const;
    std::string asText() const;

    // Items of a list or members of an object.
    std::size_t size() const;
    // An item of a list.
    SceneValue operator[](std::size_t index) const;
    // Whether an object has a member, and the member (which it must have).
    bool has(std::string_view key) const;
    SceneValue at(std::string_view key) const;
    // The members of an object, by key.
    void forEachMember(const std::function<void(const std::string& key, const SceneValue& value)>& visit) const;
    // For messages: what kind of value it is and how it is written (shortened), e.g. a text "x".
    std::string describe() const;

    const void* node() const { return node_; }

private:
    const void* node_;
};

// A value in a scene file that does not fit its field; the loader adds where it was found.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a field reader may ask of the loader: object lookup and references resolved once every
// object of the scene exists.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    virtual void defer(std::function<void()> resolve) = 0;
    // The object at a path in the scene being loaded; throws FieldError when there is none.
    virtual GameObject& resolveObject(const std::string& path) = 0;
};

template <class S>
class FieldTable;

// Where the objects and components of a copied hierarchy went. A reference to one of them becomes
// a reference to its copy; a reference to anything else is kept.
class CopyMap {
public:
    void add(const GameObject& source, GameObject& copy);
    void add(const Component& source, Component& copy);
    // Once every pair is added, before the first lookup.
    void seal();
    GameObject* object(GameObject* source) const { return static_cast<GameObject*>(find(source)); }
    template <class C>
    C* component(C* source) const {
        if (!source) return nullptr;
        return static_cast<C*>(static_cast<Component*>(find(static_cast<Component*>(source))));
    }

private:
    void* find(const void* source) const;
    std::vector<std::pair<const void*, void*>> pairs_;
};

template <class M, class = void>
struct FieldCodec;

namespace detail {
[[noreturn]] void expected(const char* what, const SceneValue& j);
float readFloat(const SceneValue& j);
std::vector<float> readFloats(const SceneValue& j, std::size_t minCount, std::size_t maxCount, const char* what);
}  // namespace detail

namespace detail {
// A field's value copied into a copy of its component: by the codec's own `copy` where it has one
// (values that hold references), else assigned.
template <class M>
void copyValue(const M& from, M& to, const CopyMap& map) {
    if constexpr (requires { FieldCodec<M>::copy(from, to, map); }) {
        FieldCodec<M>::copy(from, to, map);
    } else {
        to = from;
    }
}
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static void read(const SceneValue& j, bool& out, FieldContext&) {
        if (!j.isBoolean()) detail::expected("true or false", j);
        out = j.asBoolean();
    }
};

template <class I>
struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static void read(const SceneValue& j, I& out, FieldContext&) {
        if (!j.isInteger()) detail::expected("a whole number", j);
        if (j.isUnsigned()) {
            auto v = j.asUnsigned();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) detail::expected("a smaller number", j);
            out = static_cast<I>(v);
        } else {
            auto v = j.asInteger();
            if (v < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
                (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<I>::max())))
                detail::expected("a number in range", j);
            out = static_cast<I>(v);
        }
    }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void read(const SceneValue& j, E& out, FieldContext& ctx) {
        std::underlying_type_t<E> v{};
        FieldCodec<std::underlying_type_t<E>>::read(j, v, ctx);
        out = static_cast<E>(v);
    }
};

template <>
struct FieldCodec<float> {
    static void read(const SceneValue& j, float& out, FieldContext&) { out = detail::readFloat(j); }
};
template <>
struct FieldCodec<double> {
    static void read(const SceneValue& j, double& out, FieldContext&) {
        if (!j.isNumber()) detail::expected("a number", j);
        out = j.asNumber();
    }
};
template <>
struct FieldCodec<std::string> {
    static void read(const SceneValue& j, std::string& out, FieldContext&) {
        if (!j.isText()) detail::expected("a text", j);
        out = j.asText();
    }
};
template <>
struct FieldCodec<Vector2> {
    static void read(const SceneValue& j, Vector2& out, FieldContext&) {
        auto v = detail::readFloats(j, 2, 2, "[x, y]");
        out = {v[0], v[1]};
    }
};
template <>
struct FieldCodec<Vector3> {
    static void read(const SceneValue& j, Vector3& out, FieldContext&) {
        auto v = detail::readFloats(j, 3, 3, "[x, y, z]");
        out = {v[0], v[1], v[2]};
    }
};
template <>
struct FieldCodec<Quaternion> {
    static void read(const SceneValue& j, Quaternion& out, FieldContext&) {
        auto v = detail::readFloats(j, 3, 3, "Euler angles [x, y, z]");
        out = Quaternion::euler(v[0], v[1], v[2]);
    }
};
template <>
struct FieldCodec<Color> {
    static void read(const SceneValue& j, Color& out, FieldContext&);
};

template <>
struct FieldCodec<GameObject*> {
    static void read(const SceneValue& j, GameObject*& out, FieldContext& ctx) {
        if (j.isNull()) { out = nullptr; return; }
        if (!j.isText()) detail::expected("an object path or null", j);
        std::string path = j.asText();
        GameObject** slot = &out;
        ctx.defer([slot, path, &ctx] { *slot = &ctx.resolveObject(path); });
    }
    static void copy(GameObject* from, GameObject*& to, const CopyMap& map) { to = map.object(from); }
};

template <class C>
struct FieldCodec<C*, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static void read(const SceneValue& j, C*& out, FieldContext& ctx) {
        if (j.isNull()) { out = nullptr; return; }
        if (!j.isText()) detail::expected("an object path or null", j);
        std::string path = j.asText();
        C** slot = &out;
        ctx.defer([slot, path, &ctx] {
            GameObject& o = ctx.resolveObject(path);
            C* c = o.GetComponent<C>();
            if (!c) throw FieldError("object '" + path + "' has no component of the type this field needs");
            *slot = c;
        });
    }
    static void copy(C* from, C*& to, const CopyMap& map) { to = map.component(from); }
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static void read(const SceneValue& j, std::vector<E>& out, FieldContext& ctx) {
        if (!j.isList()) detail::expected("a list", j);
        out.clear();
        out.resize(j.size());  // sized once, so deferred element references stay valid
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                FieldCodec<E>::read(j[i], out[i], ctx);
            } catch (const FieldError& e) {
                throw FieldError("item " + std::to_string(i) + ": " + e.what());
            }
        }
    }
    static void copy(const std::vector<E>& from, std::vector<E>& to, const CopyMap& map) {
        to.resize(from.size());
        for (std::size_t i = 0; i < from.size(); ++i) detail::copyValue(from[i], to[i], map);
    }
};

template <class S>
concept DescribesFields = requires(FieldTable<S>& t) { S::describeFields(t); };

// A class with its own field table, read from a JSON object.
template <class S>
struct FieldCodec<S, std::enable_if_t<DescribesFields<S> && !std::is_base_of_v<Component, S>>> {
    static void read(const SceneValue& j, S& out, FieldContext& ctx);
    static void copy(const S& from, S& to, const CopyMap& map);
    static const FieldTable<S>& table();
};

template <class S>
class FieldTable {
public:
    using Reader = std::function<void(S&, const SceneValue&, FieldContext&)>;
    using Copier = std::function<void(const S&, S&, const CopyMap&)>;

    template <class M>
    FieldTable& add(std::string name, M S::*member) {
        fields_.push_back({std::move(name),
                           [member](S& s, const SceneValue& j, FieldContext& ctx) { FieldCodec<M>::read(j, s.*member, ctx); },
                           [member](const S& from, S& to, const CopyMap& map) {
                               detail::copyValue(from.*member, to.*member, map);
                           }});
        return *this;
    }
    // A member of a base class, in the table of a derived type.
    template <class M, class B>
        requires(std::is_base_of_v<B, S> && !std::is_same_v<B, S>)
    FieldTable& add(std::string name, M B::*member) {
        return add(std::move(name), static_cast<M S::*>(member));
    }
    // A field with a reader of its own (for values the member types above do not cover) and the
    // way a copy takes it over.
    FieldTable& addCustom(std::string name, Reader reader, Copier copier) {
        fields_.push_back({std::move(name), std::move(reader), std::move(copier)});
        return *this;
    }
    // Reads one field; false when the table has no field of that name.
    bool read(S& s, std::string_view name, const SceneValue& j, FieldContext& ctx) const {
        for (auto& f : fields_)
            if (f.name == name) {
                f.read(s, j, ctx);
                return true;
            }
        return false;
    }
    // One field of `from` into `to`; false when the table has no field of that name.
    bool copyField(const S& from, S& to, std::string_view name, const CopyMap& map) const {
        for (auto& f : fields_)
            if (f.name == name) {
                f.copy(from, to, map);
                return true;
            }
        return false;
    }
    // Every field of `from` into `to`, in registration order.
    void copy(const S& from, S& to, const CopyMap& map) const {
        for (auto& f : fields_) f.copy(from, to, map);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& f : fields_) out.push_back(f.name);
        return out;
    }

private:
    struct Field {
        std::string name;
        Reader read;
        Copier copy;
    };
    std::vector<Field> fields_;
};

template <class S>
const FieldTable<S>& FieldCodec<S, std::enable_if_t<DescribesFields<S> && !std::is_base_of_v<Component, S>>>::table() {
    static const FieldTable<S> fields = [] {
        FieldTable<S> t;
        S::describeFields(t);
        return t;
    }();
    return fields;
}

template <class S>
void FieldCodec<S, std::enable_if_t<DescribesFields<S> && !std::is_base_of_v<Component, S>>>::copy(
    const S& from, S& to, const CopyMap& map) {
    table().copy(from, to, map);
}

template <class S>
void FieldCodec<S, std::enable_if_t<DescribesFields<S> && !std::is_base_of_v<Component, S>>>::read(
    const SceneValue& j, S& out, FieldContext& ctx) {
    const FieldTable<S>& fields = table();
    if (!j.isObject()) detail::expected("an object", j);
    j.forEachMember([&](const std::string& key, const SceneValue& value) {
        try {
            if (!fields.read(out, key, value, ctx)) throw FieldError("unknown field");
        } catch (const FieldError& e) {
            throw FieldError("'" + key + "': " + e.what());
        }
    });
}

struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(Component&, std::string_view, const SceneValue&, FieldContext&)> readField;
    std::function<std::vector<std::string>()> fieldNames;
    // Every registered field of one component of this type into another of this type.
    std::function<void(const Component&, Component&, const CopyMap&)> copyFields;
};

// The component types known to scene files. Registration happens once per type, before main().
class ComponentRegistry {
public:
    static ComponentRegistry& global();
    void add(ComponentType type);
    const ComponentType* find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, ComponentType, std::less<>> types_;
};

template <class T>
struct ComponentRegistrar {
    explicit ComponentRegistrar(void (*describe)(FieldTable<T>&)) {
        auto table = std::make_shared<FieldTable<T>>();
        describe(*table);
        ComponentRegistry::global().add(ComponentType{
            std::string(T::TypeName()),
            [] { return std::unique_ptr<Component>(std::make_unique<T>()); },
            [table](Component& c, std::string_view name, const SceneValue& j, FieldContext& ctx) {
                return table->read(static_cast<T&>(c), name, j, ctx);
            },
            [table] { return table->names(); },
            [table](const Component& from, Component& to, const CopyMap& map) {
                table->copy(static_cast<const T&>(from), static_cast<T&>(to), map);
            }});
    }
};

#define TROVANIX_REGISTER_COMPONENT(Type)                                                       \
    static void trovanixDescribe_##Type(::trovanix::FieldTable<Type>& fields);                  \
    [[maybe_unused]] static const ::trovanix::ComponentRegistrar<Type> trovanixRegistrar_##Type{ \
        &trovanixDescribe_##Type};                                                              \
    static void trovanixDescribe_##Type([[maybe_unused]] ::trovanix::FieldTable<Type>& fields)

}  // namespace trovanix
