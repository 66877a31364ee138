// The reflection registry: every component type registers once its name, its
// factory, the fields of its data model and the operations that buttons, action
// lists and the driver may call. Scene loading, the driver and `cradle validate`
// all read this registry.
//
//   class MainMenu : public engine::Component {
//       CRADLE_COMPONENT(MainMenu)
//       ...
//   };
//   CRADLE_REGISTER(MainMenu)          // in main_menu.cpp
//   void MainMenu::reflect(engine::Reflection<MainMenu>& r) {
//       r.field("levelPrices", &MainMenu::levelPrices).op("PlayGame", &MainMenu::PlayGame);
//   }
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/data/codec.h"

namespace engine {

// A forward declaration is enough here: the templates below need the complete class at the point
// where a component's own source file instantiates them through CRADLE_REGISTER.
class Component;

// What one parameter of an operation accepts (None: the operation takes no argument).
enum class ArgKind { None, Int, Float, Bool, String, Object };
const char* ArgKindName(ArgKind k);

// A parsed operation argument: nothing, a constant, or an object of the scene.
using OpArg = std::variant<std::monostate, int, float, bool, std::string, Ref<GameObject>>;

struct ParamInfo {
    ArgKind kind = ArgKind::None;
    std::string componentType;  // for Object parameters: the component type taken from the object, or empty
};

struct FieldInfo {
    std::string name;
    FieldType type;
    bool isStatic = false;
    std::function<json(const Object*)> get;                                       // receiver ignored when static
    // Null for static and read-only fields.
    std::function<bool(Object*, const json&, LoadContext&, std::string&)> load;
};

struct OpInfo {
    std::string name;
    std::vector<ParamInfo> params;  // in order; empty when the operation takes no argument
    bool isStatic = false;
    bool returnsValue = false;
    // One argument per parameter, in order; the receiver is ignored when static.
    std::function<json(Object*, std::span<const OpArg>)> invoke;
    // `cradle validate`: whether scene data's constant argument makes sense for the
    // receiver (a trigger its animator knows); null for none.
    std::function<void(const Object& receiver, const OpArg& arg, std::vector<std::string>& faults)> argCheck;

    // Makes the call with at most one argument, as action lists and scheduled calls do.
    json Invoke(Object* receiver, const OpArg& a = {}) const {
        return invoke(receiver, std::span<const OpArg>(&a, params.empty() ? 0 : 1));
    }
};

// A check of a component's scene data, run by `cradle validate` and the loader.
using DataCheck = std::function<void(const Object&, std::vector<std::string>& faults)>;

struct TypeInfo {
    std::string name;
    bool isComponent = true;
    std::function<std::shared_ptr<Component>()> factory;   // null for abstract types
    std::function<bool(const Object*)> isInstance;          // the object is of this type or derived from it
    // One per field, in field order: drops the references the field holds.
    std::vector<std::function<void(Object*)>> refReleases;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::vector<DataCheck> checks;
    // Checks of the files a component names (models), run by `cradle validate`
    // only: at run time the component reports such a file itself and goes on.
    std::vector<DataCheck> assetChecks;
    bool hasUpdate = false, hasFixedUpdate = false, hasLateUpdate = false;

    const FieldInfo* Field(std::string_view n) const;
    const OpInfo* Op(std::string_view n) const;
    // Drops every reference field of `o`, an instance of this type.
    void ReleaseRefs(Object* o) const {
        for (const auto& release : refReleases) release(o);
    }
};

class Registry {
public:
    using Builder = const TypeInfo& (*)();  // a type's StaticType(): builds its reflection once

    static Registry& Get();
    template <class T>
    TypeInfo& Register();
    // Makes a type known by name at start-up; its reflection is built on its first
    // lookup, so a run builds only the types it meets.
    void Declare(std::string_view name, Builder build);
    const TypeInfo* Find(std::string_view name) const;
    // Every declared type, built, in the order they were built.
    const std::vector<const TypeInfo*>& All() const;

private:
    TypeInfo& Add(std::string name);
    // Looked up by a name's view, without building a string.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::unique_ptr<TypeInfo>, NameHash, std::equal_to<>> types_;
    std::vector<const TypeInfo*> ordered_;
    // Names view the types' own constant names, which last as long as the program.
    std::unordered_map<std::string_view, Builder> declared_;
    std::vector<Builder> declaredOrder_;
};

namespace detail {

// The primary template has no definition, so registering an operation whose parameter type has no
// specialisation here fails to compile rather than at the first call.
template <class A>
struct ArgTraits;
template <>
struct ArgTraits<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static int From(const OpArg& a) { return std::get<int>(a); }
};
template <>
struct ArgTraits<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static float From(const OpArg& a) { return std::get<float>(a); }
};
template <>
struct ArgTraits<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static bool From(const OpArg& a) { return std::get<bool>(a); }
};
template <>
struct ArgTraits<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    static std::string From(const OpArg& a) { return std::get<std::string>(a); }
};
template <>
struct ArgTraits<Ref<GameObject>> {
    static constexpr ArgKind kind = ArgKind::Object;
    static Ref<GameObject> From(const OpArg& a) { return std::get<Ref<GameObject>>(a); }
};
template <>
struct ArgTraits<GameObject*> {
    static constexpr ArgKind kind = ArgKind::Object;
    static GameObject* From(const OpArg& a) { return std::get<Ref<GameObject>>(a).Get(); }
};
// Component parameters take the component of that type from the argument object.
Component* ComponentOfType(GameObject* go, std::string_view type);
// The scene names an object, the method wants one of its components. From looks the component up
// by kTypeName and casts it. A null object, or one without such a component, reaches the method as
// a null pointer, so methods with component parameters must expect null.
template <class C>
    requires std::is_base_of_v<Component, C>
struct ArgTraits<C*> {
    static constexpr ArgKind kind = ArgKind::Object;
    static C* From(const OpArg& a) {
        auto* go = std::get<Ref<GameObject>>(a).Get();
        return go ? dynamic_cast<C*>(ComponentOfType(go, C::kTypeName)) : nullptr;
    }
};
template <class C>
    requires std::is_base_of_v<Component, C>
struct ArgTraits<Ref<C>> {
    static constexpr ArgKind kind = ArgKind::Object;
    static Ref<C> From(const OpArg& a) { return Ref<C>(ArgTraits<C*>::From(a)); }
};

template <class A>
using Plain = std::remove_cvref_t<A>;

// Works out at compile time which component an Object argument stands for: a pointer is stripped,
// a Ref is read through its element_type. MainMenu* and Ref<MainMenu> both give "MainMenu", while
// GameObject* falls through to the last return. data() is NUL-terminated because kTypeName is made
// from a string literal.
template <class A>
constexpr const char* ArgComponentType() {
    if constexpr (std::is_pointer_v<A>) {
        using C = std::remove_pointer_t<A>;
        if constexpr (std::is_base_of_v<Component, C>) return C::kTypeName.data();
    } else if constexpr (requires { typename A::element_type; }) {
        using C = typename A::element_type;
        if constexpr (std::is_base_of_v<Component, C>) return C::kTypeName.data();
    }
    return "";
}

// Gives operations of any return type one JSON result. A void call yields JSON null, so a caller
// that must tell "no result" from a null value looks at returnsValue. R is stripped of const and
// reference to find its codec.
template <class R, class F>
json CallAndWrap(F&& f) {
    if constexpr (std::is_void_v<R>) {
        f();
        return nullptr;
    } else {
        return Codec<Plain<R>>::Write(f());
    }
}

// Calls `f` with each argument converted to its parameter's type.
template <class R, class... A, class F, size_t... I>
json CallWith(std::span<const OpArg> args, F&& f, std::index_sequence<I...>) {
    return CallAndWrap<R>([&] { return f(ArgTraits<Plain<A>>::From(args[I])...); });
}

template <class R, class... A, class F>
json Call(std::span<const OpArg> args, F&& f) {
    if (args.size() < sizeof...(A)) return nullptr;  // callers check the count; never read past it
    return CallWith<R, A...>(args, std::forward<F>(f), std::index_sequence_for<A...>{});
}

}  // namespace detail

// The fluent builder handed to each type's reflect().
template <class T>
class Reflection {
public:
    explicit Reflection(TypeInfo& info) : info_(info) {}

    template <class M>
    Reflection& field(std::string name, M T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.type = Codec<M>::Type();
        f.get = [member](const Object* o) { return Codec<M>::Write(static_cast<const T*>(o)->*member); };
        f.load = [member](Object* o, const json& j, LoadContext& ctx, std::string& err) {
            return Codec<M>::Read(j, static_cast<T*>(o)->*member, ctx, err);
        };
        info_.fields.push_back(std::move(f));
        info_.refReleases.push_back([member](Object* o) { Codec<M>::Release(static_cast<T*>(o)->*member); });
        return *this;
    }

    // A static variable; a constant of the component (const) reads the same way.
    template <class M>
    Reflection& staticField(std::string name, M* variable) {
        using V = std::remove_const_t<M>;
        FieldInfo f;
        f.name = std::move(name);
        f.type = Codec<V>::Type();
        f.isStatic = true;
        f.get = [variable](const Object*) { return Codec<V>::Write(*variable); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A read-only field: a value the component keeps for itself and shows to others,
    // written `+[](const T& self) { return ...; }`. Scene data cannot set it.
    template <class M>
    Reflection& field(std::string name, M (*read)(const T&)) {
        FieldInfo f;
        f.name = std::move(name);
        f.type = Codec<detail::Plain<M>>::Type();
        f.get = [read](const Object* o) { return Codec<detail::Plain<M>>::Write(read(*static_cast<const T*>(o))); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A static field kept in state that `owner()` returns (an engine service lasting one run).
    template <class S, class M>
    Reflection& staticField(std::string name, S& (*owner)(), M S::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.type = Codec<M>::Type();
        f.isStatic = true;
        f.get = [owner, member](const Object*) { return Codec<M>::Write(owner().*member); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A field kept in a member object of the component (`part.member`).
    template <class P, class M>
    Reflection& field(std::string name, P T::*part, M P::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.type = Codec<M>::Type();
        f.get = [part, member](const Object* o) { return Codec<M>::Write(static_cast<const T*>(o)->*part.*member); };
        f.load = [part, member](Object* o, const json& j, LoadContext& ctx, std::string& err) {
            return Codec<M>::Read(j, static_cast<T*>(o)->*part.*member, ctx, err);
        };
        info_.fields.push_back(std::move(f));
        info_.refReleases.push_back(
            [part, member](Object* o) { Codec<M>::Release(static_cast<T*>(o)->*part.*member); });
        return *this;
    }

    template <class R, class C, class... A>
        requires std::is_base_of_v<C, T>
    Reflection& op(std::string name, R (C::*method)(A...)) {
        return AddOp<R, A...>(std::move(name), false, [method](Object* o, std::span<const OpArg> args) {
            return detail::Call<R, A...>(args, [&](auto&&... a) { return (static_cast<T*>(o)->*method)(a...); });
        });
    }

    template <class R, class C, class... A>
        requires std::is_base_of_v<C, T>
    Reflection& op(std::string name, R (C::*method)(A...) const) {
        return AddOp<R, A...>(std::move(name), false, [method](Object* o, std::span<const OpArg> args) {
            return detail::Call<R, A...>(args, [&](auto&&... a) { return (static_cast<const T*>(o)->*method)(a...); });
        });
    }

    // An operation made of a step of the component that is not a method of its own
    // (a timed routine started, a part's method), written `+[](T& self, ...) { ... }`.
    template <class R, class... A>
    Reflection& op(std::string name, R (*fn)(T&, A...)) {
        return AddOp<R, A...>(std::move(name), false, [fn](Object* o, std::span<const OpArg> args) {
            return detail::Call<R, A...>(args, [&](auto&&... a) { return fn(*static_cast<T*>(o), a...); });
        });
    }

    template <class R, class... A>
    Reflection& staticOp(std::string name, R (*fn)(A...)) {
        return AddOp<R, A...>(std::move(name), true, [fn](Object*, std::span<const OpArg> args) {
            return detail::Call<R, A...>(args, [&](auto&&... a) { return fn(a...); });
        });
    }

    // A data rule of this component, checked when a scene loads and by `cradle validate`.
    Reflection& check(void (*fn)(const T&, std::vector<std::string>& faults)) {
        // The function pointer is wrapped so that the stored check takes an Object; the cast
        // relies on the check being run on instances of the type that owns this TypeInfo.
        info_.checks.push_back([fn](const Object& o, std::vector<std::string>& faults) {
            fn(static_cast<const T&>(o), faults);
        });
        return *this;
    }

    // A check of the constant argument that action lists pass to operation `op`,
    // run by `cradle validate` only.
    Reflection& argCheck(std::string_view op, void (*fn)(const T&, const OpArg&, std::vector<std::string>& faults)) {
        for (auto& o : info_.ops)
            if (o.name == op)
                o.argCheck = [fn](const Object& r, const OpArg& a, std::vector<std::string>& faults) {
                    fn(static_cast<const T&>(r), a, faults);
                };
        return *this;
    }

    // A check of the files this component names, run by `cradle validate` only.
    Reflection& assetCheck(void (*fn)(const T&, std::vector<std::string>& faults)) {
        info_.assetChecks.push_back([fn](const Object& o, std::vector<std::string>& faults) {
            fn(static_cast<const T&>(o), faults);
        });
        return *this;
    }

private:
    template <class R, class... A, class F>
    Reflection& AddOp(std::string name, bool isStatic, F&& fn) {
        OpInfo op;
        op.name = std::move(name);
        op.params = {
            ParamInfo{detail::ArgTraits<detail::Plain<A>>::kind, detail::ArgComponentType<detail::Plain<A>>()}...};
        op.isStatic = isStatic;
        op.returnsValue = !std::is_void_v<R>;
        op.invoke = std::forward<F>(fn);
        info_.ops.push_back(std::move(op));
        return *this;
    }

    TypeInfo& info_;
};

// Fills the entry for T and lets T::reflect append to it. A second run would append the fields,
// operations and checks again, as Add hands back the same entry; the function-local static in
// StaticType() keeps it to a single run.
template <class T>
TypeInfo& Registry::Register() {
    TypeInfo& info = Add(std::string(T::kTypeName));
    info.isComponent = std::is_base_of_v<Component, T>;
    if constexpr (std::is_base_of_v<Component, T>) {
        if constexpr (!std::is_abstract_v<T>) info.factory = [] { return std::make_shared<T>(); };
        // The type of &T::Update names the class that declares the method. If nothing between
        // Component and T overrides it, that is void (Component::*)() and the flag is false. An
        // override in T or in an intermediate base changes the class and sets the flag. The
        // overrides must be accessible here for this to compile.
        info.hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        info.hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
        info.hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    }
    info.isInstance = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
    Reflection<T> r(info);
    T::reflect(r);
    return info;
}

}  // namespace engine

// Inside a component's class body: its registered name and reflection entry points.
#define CRADLE_COMPONENT(T)                                                         \
public:                                                                             \
    static constexpr std::string_view kTypeName = #T;                               \
    static const ::engine::TypeInfo& StaticType();                                  \
    const ::engine::TypeInfo& Type() const override { return StaticType(); }        \
    static void reflect(::engine::Reflection<T>& r);

// In the component's source file, in its namespace: declares the type at start-up
// (its reflection is built when first asked for). A type that forgot
// CRADLE_COMPONENT fails the check; one that forgot this line fails to link.
#define CRADLE_REGISTER(T)                                                                    \
    static_assert(std::is_same_v<decltype(&T::reflect), void (*)(::engine::Reflection<T>&)>, \
                  #T " must declare CRADLE_COMPONENT(" #T ") in its own class body");         \
    const ::engine::TypeInfo& T::StaticType() {                                               \
        static const ::engine::TypeInfo& info = ::engine::Registry::Get().Register<T>();      \
        return info;                                                                          \
    }                                                                                         \
    [[maybe_unused]] static const bool cradle_registered_##T =                                \
        (::engine::Registry::Get().Declare(T::kTypeName, &T::StaticType), true);
