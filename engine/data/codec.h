// Field codecs: how each field type reads from scene JSON, writes to the driver's
// JSON values and names itself in error messages. References are read in a later
// pass of the loader, once every object of the scene exists.
#pragma once

#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/data/assets.h"
#include "engine/platform/clock.h"

namespace engine {

using json = nlohmann::json;

// Declarations are enough here, and action_list.h itself includes this header. A template such as
// Codec<Ref<T>> needs the complete type only where it is used.
class GameObject;
class Component;
class ActionList;

// A new kind also needs a case in FieldType::Describe, or messages will show it as "?".
enum class FieldKind {
    Int, Float, Bool, String, Vec2, Vec3, Color, Enum, ObjectRef, ComponentRef, Sprite, Sound, Texture, Actions, List,
    DateTime, Json, Map, Record
};

// Describes a field's type as a tree: lists and dictionaries point to an element type, records
// hold members. The constructor is implicit so that a codec can return just {FieldKind::Int}.
struct FieldType {
    FieldType(FieldKind k = FieldKind::Int, std::string component = {}) : kind(k), componentType(std::move(component)) {}
    FieldKind kind;
    std::string componentType;            // ComponentRef: the referenced type
    std::vector<std::string> enumNames;   // Enum
    // A pointer because a FieldType cannot contain itself; copies of a FieldType share the same
    // element.
    std::shared_ptr<FieldType> element;   // List, Map (the type of the values)
    std::vector<std::pair<std::string, FieldType>> members;  // Record: its members, in order
    std::string Describe() const;         // as error messages name it: "int", "list of Button reference", ...
    bool IsPlain() const;                 // int, float, bool, string: settable by the driver
};

// Where a scene loader pass is, and what it must do once every object exists.
struct LoadContext {
    // One object path met while reading, kept until the objects of the scene exist and it can be
    // looked up.
    struct PendingRef {
        std::string where;          // "file: object path: field"
        std::string path;           // object path from the scene root
        std::string componentType;  // empty for an object reference
        // Stores the object found into the field. Codec<Ref<T>> captures the field by reference
        // here, so the field must not move or be destroyed before this runs.
        std::function<void(const std::shared_ptr<Object>&)> assign;
    };
    // A list whose calls still need ActionList::Wire. The pointer does not own the list, which
    // must outlive the pass.
    struct PendingActions {
        std::string where;
        ActionList* list;
    };
    // The place being read now, used in messages. A codec that extends it for a nested value must
    // put it back afterwards.
    std::string where;
    std::vector<PendingRef> refs;
    std::vector<PendingActions> actions;

    // Copies the current place into the entry, because where will have moved on by the time the
    // path is resolved.
    void DeferRef(std::string path, std::string componentType, std::function<void(const std::shared_ptr<Object>&)> assign) {
        refs.push_back({where, std::move(path), std::move(componentType), std::move(assign)});
    }
};

// Driver values of objects and components (see the driver's protocol).
json DescribeObject(const GameObject* go);
json DescribeComponent(const Component* c);

// Has no general definition, so using an enum without CRADLE_ENUM as a field fails to compile.
template <class E>
struct EnumTraits;  // specialise with CRADLE_ENUM

// Each specialisation offers the same four functions. Type names the field's type, Write makes the
// JSON value, and Read returns false for a value it refuses, with an optional detail in the last
// argument. Release drops references to objects, so it is empty for plain values and passed on to
// the elements by containers. The second parameter exists for enable_if, as the enum codec uses
// it.
template <class M, class = void>
struct Codec;

template <>
struct Codec<int> {
    static FieldType Type() { return {FieldKind::Int}; }
    static json Write(int v) { return v; }
    static bool Read(const json& j, int& v, LoadContext&, std::string&) {
        if (j.is_number_integer()) {
            // Read as long long first so that a value such as 3000000000 can be compared with the
            // limits instead of being cut to an int.
            const auto n = j.get<long long>();
            if (n < INT_MIN || n > INT_MAX) return false;
            v = static_cast<int>(n);
            return true;
        }
        if (j.is_number_float()) {  // 3.0 is an int; 3.5 is not
            const double d = j.get<double>();
            // The range is tested before the cast, since converting a double outside int's range
            // is undefined. NaN fails the floor test because it never equals itself, and infinity
            // fails the range test.
            if (std::floor(d) != d || d < INT_MIN || d > INT_MAX) return false;
            v = static_cast<int>(d);
            return true;
        }
        return false;
    }
    static void Release(int&) {}
};

template <>
struct Codec<float> {
    static FieldType Type() { return {FieldKind::Float}; }
    // JSON has no NaN or infinity, so these are written as null; Read does not take that null
    // back.
    static json Write(float v) { return std::isfinite(v) ? json(v) : json(nullptr); }
    // A number beyond float's range would become infinity: it is refused instead.
    static bool Read(const json& j, float& v, LoadContext&, std::string&) {
        // Compared as a double, where 1e39 is still finite and can be seen to exceed float's
        // maximum. Whole numbers pass too.
        if (!j.is_number() || std::fabs(j.get<double>()) > std::numeric_limits<float>::max()) return false;
        v = j.get<float>();
        return true;
    }
    static void Release(float&) {}
};

// Seconds and other wide values the game keeps as double; driver and scenes see a float.
template <>
struct Codec<double> {
    static FieldType Type() { return {FieldKind::Float}; }
    static json Write(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }
    static bool Read(const json& j, double& v, LoadContext&, std::string&) {
        // Only values that are not finite are refused. 1e39 is accepted here though Codec<float>
        // refuses it, even if both report the kind Float.
        if (!j.is_number() || !std::isfinite(j.get<double>())) return false;
        v = j.get<double>();
        return true;
    }
    static void Release(double&) {}
};

template <>
struct Codec<bool> {
    static FieldType Type() { return {FieldKind::Bool}; }
    static json Write(bool v) { return v; }
    static bool Read(const json& j, bool& v, LoadContext&, std::string&) {
        // No conversion from numbers or text: 0, 1 and "true" are refused.
        if (!j.is_boolean()) return false;
        v = j.get<bool>();
        return true;
    }
    static void Release(bool&) {}
};

template <>
struct Codec<std::string> {
    static FieldType Type() { return {FieldKind::String}; }
    static json Write(const std::string& v) { return v; }
    static bool Read(const json& j, std::string& v, LoadContext&, std::string&) {
        // Null and "" both read as an empty string; a field that must tell them apart needs
        // std::optional.
        if (j.is_null()) { v.clear(); return true; }
        if (!j.is_string()) return false;
        v = j.get<std::string>();
        return true;
    }
    static void Release(std::string&) {}
};

template <>
struct Codec<Vec2> {
    static FieldType Type() { return {FieldKind::Vec2}; }
    static json Write(Vec2 v) { return json::array({v.x, v.y}); }
    static bool Read(const json& j, Vec2& v, LoadContext&, std::string&) {
        // The size is checked first, so the indexing stays inside the array, and v is assigned
        // only when both entries are numbers.
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
        v = {j[0].get<float>(), j[1].get<float>()};
        return true;
    }
    static void Release(Vec2&) {}
};

template <>
struct Codec<Vec3> {
    static FieldType Type() { return {FieldKind::Vec3}; }
    static json Write(Vec3 v) { return json::array({v.x, v.y, v.z}); }
    static bool Read(const json& j, Vec3& v, LoadContext&, std::string&) {
        // Exactly three entries: a two-entry array is refused, not filled up with zero.
        if (!j.is_array() || j.size() != 3) return false;
        for (const auto& e : j)
            if (!e.is_number()) return false;
        v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
        return true;
    }
    static void Release(Vec3&) {}
};

template <>
struct Codec<Color> {
    static FieldType Type() { return {FieldKind::Color}; }
    static json Write(Color c) { return json::array({c.r, c.g, c.b, c.a}); }
    // [r,g,b], [r,g,b,a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
    static bool Read(const json& j, Color& c, LoadContext&, std::string&);
    static void Release(Color&) {}
};

template <>
struct Codec<Sprite> {
    static FieldType Type() { return {FieldKind::Sprite}; }
    // An empty name means no sprite and is written as null, which Read turns back into an empty
    // name.
    static json Write(const Sprite& s) { return s.name.empty() ? json(nullptr) : json(s.name); }
    static bool Read(const json& j, Sprite& s, LoadContext&, std::string&) {
        // Null clears the name, but a missing asset is not noticed here: the name is stored
        // without looking it up.
        if (j.is_null()) { s.name.clear(); return true; }
        if (!j.is_string()) return false;
        s.name = j.get<std::string>();
        return true;
    }
    static void Release(Sprite&) {}
};

template <>
struct Codec<SoundClip> {
    static FieldType Type() { return {FieldKind::Sound}; }
    // Follows the same rule as Sprite: no clip is null in both directions.
    static json Write(const SoundClip& s) { return s.name.empty() ? json(nullptr) : json(s.name); }
    static bool Read(const json& j, SoundClip& s, LoadContext&, std::string&) {
        if (j.is_null()) { s.name.clear(); return true; }
        if (!j.is_string()) return false;
        s.name = j.get<std::string>();
        return true;
    }
    static void Release(SoundClip&) {}
};

template <>
struct Codec<TextureRef> {
    static FieldType Type() { return {FieldKind::Texture}; }
    // Describes the texture without its pixels. Read expects a plain name, so this object cannot
    // be read back. Width and height are 0 for a texture that was just read and not yet decoded.
    static json Write(const TextureRef& t) {
        if (!t) return nullptr;
        return {{"source", t->source}, {"width", t->width}, {"height", t->height}};
    }
    // A scene names a texture asset; it is decoded when first drawn.
    static bool Read(const json& j, TextureRef& t, LoadContext&, std::string&) {
        if (j.is_null()) { t.reset(); return true; }
        if (!j.is_string()) return false;
        // Makes a new Texture instead of changing the old one, which other holders of the shared
        // pointer may still use. Two fields naming the same asset therefore get separate objects
        // here.
        t = std::make_shared<Texture>();
        t->source = j.get<std::string>();
        return true;
    }
    static void Release(TextureRef&) {}
};

// Treats an enum value as an index into its names, so the values must run from 0 without gaps in
// the order given to CRADLE_ENUM. With names "Horizontal" and "Radial360", both "Radial360" and 1
// read as the second value, and 2 is refused.
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static FieldType Type() {
        FieldType t{FieldKind::Enum};
        for (auto n : EnumTraits<E>::names) t.enumNames.emplace_back(n);
        return t;
    }
    static json Write(E e) {
        const auto i = static_cast<size_t>(e);
        // A value without a name is written as its number. A negative one becomes a huge size_t
        // and so takes this path too.
        return i < EnumTraits<E>::names.size() ? json(EnumTraits<E>::names[i]) : json(static_cast<int>(e));
    }
    static bool Read(const json& j, E& e, LoadContext&, std::string&) {
        if (j.is_string()) {
            const auto s = j.get<std::string>();
            for (size_t i = 0; i < EnumTraits<E>::names.size(); ++i)
                if (s == EnumTraits<E>::names[i]) { e = static_cast<E>(i); return true; }
            return false;
        }
        if (j.is_number_integer()) {
            const auto i = j.get<long long>();
            // Negative numbers are refused first, and the size is cast to signed so that both
            // sides compare as long long.
            if (i < 0 || i >= static_cast<long long>(EnumTraits<E>::names.size())) return false;
            e = static_cast<E>(i);
            return true;
        }
        return false;
    }
    static void Release(E&) {}
};

// Handles references to objects and to components. Writing gives a full description of the target,
// while reading takes a path and only queues it, because the target may not exist yet.
template <class T>
struct Codec<Ref<T>> {
    static constexpr bool kIsObject = std::is_same_v<T, GameObject>;
    static FieldType Type() {
        // The branch not taken is discarded at compile time, so GameObject needs no kTypeName.
        if constexpr (kIsObject) return {FieldKind::ObjectRef};
        else return {FieldKind::ComponentRef, std::string(T::kTypeName)};
    }
    static json Write(const Ref<T>& r) {
        if (!r) return nullptr;
        if constexpr (kIsObject) return DescribeObject(r.Get());
        else return DescribeComponent(r.Get());
    }
    // True means only that the value has the right form. Whether the path leads to an object is
    // not known until the queued reference is resolved, and r keeps its old value until then.
    static bool Read(const json& j, Ref<T>& r, LoadContext& ctx, std::string&) {
        if (j.is_null()) { r.Reset(); return true; }
        if (!j.is_string()) return false;
        std::string type;
        if constexpr (!kIsObject) type = std::string(T::kTypeName);
        // The cast gives null when the object is not a T, so a wrong type leaves an empty
        // reference, not a bad pointer.
        ctx.DeferRef(j.get<std::string>(), std::move(type), [&r](const std::shared_ptr<Object>& o) {
            r = Ref<T>(std::dynamic_pointer_cast<T>(o));
        });
        return true;
    }
    static void Release(Ref<T>& r) { r.Reset(); }
};

// Reads and writes element by element through the element's own codec, so lists can nest and can
// hold references.
template <class M>
struct Codec<std::vector<M>> {
    static FieldType Type() {
        FieldType t{FieldKind::List};
        t.element = std::make_shared<FieldType>(Codec<M>::Type());
        return t;
    }
    static json Write(const std::vector<M>& v) {
        json a = json::array();
        for (const auto& e : v) a.push_back(Codec<M>::Write(e));
        return a;
    }
    static bool Read(const json& j, std::vector<M>& v, LoadContext& ctx, std::string& err) {
        if (j.is_null()) { v.clear(); return true; }
        if (!j.is_array()) return false;
        // Clearing before the resize makes every element start from its default; resize alone
        // would keep old values in the elements that remain.
        v.clear();
        v.resize(j.size());  // never resized again, so deferred references into it stay valid
        const std::string outer = ctx.where;
        for (size_t i = 0; i < j.size(); ++i) {
            // Adds the index to the place, so an entry of a nested list ends in something like
            // "[2][0]" and a deferred reference can be reported by its exact position.
            ctx.where = outer + "[" + std::to_string(i) + "]";
            std::string inner;
            if (!Codec<M>::Read(j[i], v[i], ctx, inner)) {
                // For a list of int, [1, 2, "x"] gives "element 2"; for a list of such lists,
                // [[1], ["x"]] gives "element 1: element 0". Elements after the bad one are not
                // read.
                err = "element " + std::to_string(i) + (inner.empty() ? "" : ": " + inner);
                ctx.where = outer;
                return false;
            }
        }
        // Restored on success as on failure, or the next field's messages would carry this list's
        // last index.
        ctx.where = outer;
        return true;
    }
    static void Release(std::vector<M>& v) {
        for (auto& e : v) Codec<M>::Release(e);
    }
};

// A local date and time as the driver's clock writes it, "YYYY-MM-DDTHH:MM:SS".
template <>
struct Codec<DateTime> {
    static FieldType Type() { return {FieldKind::DateTime}; }
    static json Write(const DateTime& t) { return t.ToString(); }
    // Accepts text only, so null is refused; a date that may be absent needs std::optional. Text
    // that does not parse leaves t as it was.
    static bool Read(const json& j, DateTime& t, LoadContext&, std::string&) {
        if (!j.is_string()) return false;
        const auto parsed = DateTime::Parse(j.get<std::string>());
        if (!parsed) return false;
        t = *parsed;
        return true;
    }
    static void Release(DateTime&) {}
};

// A JSON document held as it is (a parsed feed).
template <>
struct Codec<json> {
    static FieldType Type() { return {FieldKind::Json}; }
    static json Write(const json& j) { return j; }
    // Accepts any value, and null is stored as a document like any other.
    static bool Read(const json& j, json& v, LoadContext&, std::string&) {
        v = j;
        return true;
    }
    static void Release(json&) {}
};

// A value that may be absent: null when it is.
template <class M>
struct Codec<std::optional<M>> {
    // Reports the inner type alone, so descriptions do not show that the value may be absent.
    static FieldType Type() { return Codec<M>::Type(); }
    static json Write(const std::optional<M>& v) { return v ? Codec<M>::Write(*v) : json(nullptr); }
    static bool Read(const json& j, std::optional<M>& v, LoadContext& ctx, std::string& err) {
        // Null is taken here before the inner codec sees it, so for an optional string it means
        // absent, not empty.
        if (j.is_null()) { v.reset(); return true; }
        M value{};
        if (!Codec<M>::Read(j, value, ctx, err)) return false;
        v = std::move(value);
        return true;
    }
    static void Release(std::optional<M>& v) {
        // An absent value has nothing to release, and dereferencing it would be undefined.
        if (v) Codec<M>::Release(*v);
    }
};

// A dictionary with string keys: a JSON object.
template <class M>
struct Codec<std::unordered_map<std::string, M>> {
    // The element type describes the values only, since the keys are strings.
    static FieldType Type() {
        FieldType t{FieldKind::Map};
        t.element = std::make_shared<FieldType>(Codec<M>::Type());
        return t;
    }
    static json Write(const std::unordered_map<std::string, M>& m) {
        json o = json::object();
        for (const auto& [key, value] : m) o[key] = Codec<M>::Write(value);
        return o;
    }
    static bool Read(const json& j, std::unordered_map<std::string, M>& m, LoadContext& ctx, std::string& err) {
        if (j.is_null()) { m.clear(); return true; }
        if (!j.is_object()) return false;
        // Replaces the old contents instead of merging with them. If a later value is refused, the
        // entries read so far stay in the map.
        m.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            std::string inner;
            // The index operator creates the entry, which is then filled in place. References to
            // entries of an unordered_map survive its growth, so a deferred reference into an
            // earlier entry stays valid as more keys are added.
            if (!Codec<M>::Read(it.value(), m[it.key()], ctx, inner)) {
                // For a dictionary of int, {"a": 1, "b": "x"} gives: key "b". A nested fault
                // follows after a colon.
                err = "key \"" + it.key() + "\"" + (inner.empty() ? "" : ": " + inner);
                return false;
            }
        }
        return true;
    }
    static void Release(std::unordered_map<std::string, M>& m) {
        // Releases the values but keeps the entries, as the list codec does with its elements.
        for (auto& [key, value] : m) Codec<M>::Release(value);
    }
};

}  // namespace engine

// Names of an enum's values, in order, for scene files and the driver:
//   CRADLE_ENUM(FillMethod, "Horizontal", "Radial360")   (at global scope)
#define CRADLE_ENUM(E, ...)                                                          \
    template <>                                                                      \
    struct engine::EnumTraits<E> {                                                   \
        static constexpr std::array names = {__VA_ARGS__};                           \
    };
