#pragma once
// The registry of component types: their fields and operations by name. Scene files set fields
// through it; buttons, messages, timers, network calls and scripts call operations through it.
#include "engine/core/Assert.h"
#include "engine/core/Value.h"

#include <algorithm>
#include <charconv>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace pb {

class Component;
class GameObject;
struct StructInfo;
struct TypeInfo;

// Named values of an enum; scene files write enums by name.
struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int32_t>> values;
    std::optional<int32_t> valueOf(std::string_view n) const;
    const std::string* nameOf(int32_t v) const;
};

template <typename E>
EnumInfo& enumInfo() {
    static EnumInfo info;
    return info;
}

// The declared type of a field, as scene files and scripts need to know it.
struct FieldType {
    Kind kind = Kind::None;
    const EnumInfo* enumInfo = nullptr;            // Kind::Enum
    const TypeInfo& (*componentType)() = nullptr;  // Kind::Component: the required type
    std::shared_ptr<const FieldType> element;      // Kind::Array
    const StructInfo* structInfo = nullptr;        // Kind::Struct
    std::string describe() const;                  // "float", "array of Mover", ...

    // Whether a value of this type holds a struct that checks itself (directly, in an array or
    // in a member), so that a loader knows which fields need check().
    bool hasChecks() const;
    // "" when every checked struct in the value is sound; else where and why: "[2]: reason",
    // ".member: reason", or ": reason" for the value itself.
    std::string check(const Value& v) const;
};

struct FieldInfo {
    std::string name;
    FieldType type;
    bool isStatic = false;  // class-wide: every instance reads and writes one value
    std::function<Value(const Component&)> get;
    // Sets from a value already converted to the field's type; false when it does not fit.
    std::function<bool(Component&, const Value&)> set;
};

struct OpInfo {
    std::string name;
    Kind arg = Kind::None;  // None, Bool, Int, Float, String, Vec3, Object or Array
    std::function<void(Component&, const Value&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index cppType = typeid(void);  // the C++ class that registered the name
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // null for abstract types
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;

    const FieldInfo* field(std::string_view n) const;  // searches the bases too
    const OpInfo* op(std::string_view n) const;
    bool isA(const TypeInfo& other) const;
};

// A member of a struct-valued field, read and written on the struct itself.
struct MemberInfo {
    std::string name;
    FieldType type;
    std::function<Value(const void*)> get;
    std::function<bool(void*, const Value&)> set;  // false when the value does not fit
};

// A plain struct that fields hold (a button's binding, a rectangle). Its value is a ValueArray
// with one element per member, in declaration order.
struct StructInfo {
    std::string name;
    std::vector<MemberInfo> members;
    Value defaults;  // a default-constructed struct's value
    // Checks a value once a scene file has set it and resolved its references: "" when it is
    // sound, else why. Null for structs without a static check(const S&).
    std::function<std::string(const Value&)> check;

    int indexOf(std::string_view member) const;  // -1 when there is none
    std::string memberList() const;              // "target, component, operation, argument"
};

// Every component type is PB_REGISTERed, so all are known before main(); the lock covers a type
// first reached through a reference field while a scene is parsed off the main thread.
//
// A name belongs to one C++ class. Registration runs in static initialisers, where nothing can be
// reported, so a second class claiming a taken name is kept aside (it gets a TypeInfo of its own
// that find() never returns) and check() reports it: the engine runs it when it is constructed.
class Registry {
public:
    static Registry& instance();
    const TypeInfo* find(std::string_view name) const;
    std::vector<const TypeInfo*> all() const;
    // The entry of `cppType` under `name`, made on first call.
    TypeInfo& add(std::string name, std::type_index cppType);

    // One line per C++ class that claimed a name already taken; empty when there is none.
    std::vector<std::string> clashes() const;
    // Writes the clashes to standard error and aborts when there are any: a build holding two
    // classes of one name would build the wrong one from scene files.
    void check() const;

private:
    mutable std::shared_mutex mutex_;
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
    std::vector<std::unique_ptr<TypeInfo>> clashing_;  // classes refused their name
};

// ---- Mapping C++ types onto field kinds -------------------------------------------------------

template <typename T>
struct FieldTraits;  // specialised below for each supported field type

template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};

template <typename T>
const TypeInfo& typeOf();

template <typename S>
class StructBuilder;
// A struct type usable as a field: PB_STRUCT(Type) inside it and a static reflect(StructBuilder&).
template <typename S>
concept ReflectedStruct = requires(StructBuilder<S>& b) {
    S::kStructName;
    S::reflect(b);
};
template <typename S>
const StructInfo& structOf();

// Integers wider than a Value's 32-bit int are kept as decimal text, so that none is cut short.
template <typename T>
concept WideInteger = std::is_integral_v<T> && !std::is_same_v<T, bool> && (sizeof(T) > sizeof(int32_t));

template <typename T>
struct FieldTraits {
    static FieldType type() {
        FieldType t;
        if constexpr (std::is_same_v<T, bool>) t.kind = Kind::Bool;
        else if constexpr (std::is_enum_v<T>) {
            t.kind = Kind::Enum;
            t.enumInfo = &enumInfo<T>();
        } else if constexpr (WideInteger<T>) t.kind = Kind::String;  // decimal text: a Value's int is 32 bits
        else if constexpr (std::is_integral_v<T>) t.kind = Kind::Int;
        else if constexpr (std::is_floating_point_v<T>) t.kind = Kind::Float;
        else if constexpr (std::is_same_v<T, std::string>) t.kind = Kind::String;
        else if constexpr (std::is_same_v<T, Vec2>) t.kind = Kind::Vec2;
        else if constexpr (std::is_same_v<T, Vec3>) t.kind = Kind::Vec3;
        else if constexpr (std::is_same_v<T, Color>) t.kind = Kind::Color;
        else if constexpr (IsRef<T>::value) {
            using Target = typename IsRef<T>::Target;
            if constexpr (std::is_same_v<Target, GameObject>) t.kind = Kind::Object;
            else {
                t.kind = Kind::Component;
                t.componentType = &typeOf<Target>;
            }
        } else if constexpr (IsVector<T>::value) {
            t.kind = Kind::Array;
            t.element = std::make_shared<FieldType>(FieldTraits<typename IsVector<T>::Element>::type());
        } else if constexpr (std::is_same_v<T, Value>) {
            t.kind = Kind::Any;
        } else if constexpr (ReflectedStruct<T>) {
            t.kind = Kind::Struct;
            t.structInfo = &structOf<T>();
        } else {
            static_assert(sizeof(T) == 0, "unsupported field type");
        }
        return t;
    }

    static Value get(const T& v) {
        if constexpr (std::is_same_v<T, bool>) return Value(v);
        else if constexpr (std::is_enum_v<T>) return Value(static_cast<int32_t>(v));
        else if constexpr (WideInteger<T>) return Value(std::to_string(v));
        else if constexpr (std::is_integral_v<T>) return Value(static_cast<int32_t>(v));
        else if constexpr (std::is_floating_point_v<T>) return Value(static_cast<float>(v));
        else if constexpr (IsRef<T>::value) {
            using Target = typename IsRef<T>::Target;
            if constexpr (std::is_same_v<Target, GameObject>) return Value(v);
            else return Value(Ref<Component>(static_cast<Component*>(v.get())));
        } else if constexpr (IsVector<T>::value) {
            ValueArray out;
            out.reserve(v.size());
            for (const auto& e : v) out.push_back(FieldTraits<typename IsVector<T>::Element>::get(e));
            return Value(std::move(out));
        } else if constexpr (ReflectedStruct<T>) {
            const StructInfo& s = structOf<T>();
            ValueArray out;
            out.reserve(s.members.size());
            for (const MemberInfo& m : s.members) out.push_back(m.get(&v));
            return Value(std::move(out));
        } else return Value(v);
    }

    static bool set(T& out, const Value& v) {
        if constexpr (std::is_same_v<T, bool>) {
            auto b = v.toBool();
            if (b) out = *b;
            return b.has_value();
        } else if constexpr (std::is_enum_v<T>) {
            if (auto s = v.toStringValue()) {
                auto e = enumInfo<T>().valueOf(*s);
                if (e) out = static_cast<T>(*e);
                return e.has_value();
            }
            auto i = v.toInt();
            if (i) out = static_cast<T>(*i);
            return i.has_value();
        } else if constexpr (WideInteger<T>) {
            if (auto i = v.getIf<int32_t>()) {
                out = static_cast<T>(*i);
                return true;
            }
            auto s = v.toStringValue();
            if (!s || s->empty()) return false;
            T parsed{};
            auto [end, error] = std::from_chars(s->data(), s->data() + s->size(), parsed);
            if (error != std::errc() || end != s->data() + s->size()) return false;
            out = parsed;
            return true;
        } else if constexpr (std::is_integral_v<T>) {
            auto i = v.toInt();
            if (i) out = static_cast<T>(*i);
            return i.has_value();
        } else if constexpr (std::is_floating_point_v<T>) {
            auto f = v.toFloat();
            if (f) out = static_cast<T>(*f);
            return f.has_value();
        } else if constexpr (std::is_same_v<T, std::string>) {
            auto s = v.toStringValue();
            if (s) out = *s;
            return s.has_value();
        } else if constexpr (std::is_same_v<T, Vec2>) {
            auto x = v.toVec2();
            if (x) out = *x;
            return x.has_value();
        } else if constexpr (std::is_same_v<T, Vec3>) {
            auto x = v.toVec3();
            if (x) out = *x;
            return x.has_value();
        } else if constexpr (std::is_same_v<T, Color>) {
            auto x = v.toColor();
            if (x) out = *x;
            return x.has_value();
        } else if constexpr (IsRef<T>::value) {
            using Target = typename IsRef<T>::Target;
            if (v.isNone()) {
                out = nullptr;
                return true;
            }
            if constexpr (std::is_same_v<Target, GameObject>) {
                if (v.kind() != Kind::Object && v.kind() != Kind::Component) return false;
                out = Ref<GameObject>(v.toObject());
                return true;
            } else {
                if (v.kind() != Kind::Component) return false;
                Component* c = v.toComponent();
                if (c == nullptr) {
                    out = nullptr;
                    return true;
                }
                auto* typed = dynamic_cast<Target*>(c);
                if (!typed) return false;
                out = Ref<Target>(typed);
                return true;
            }
        } else if constexpr (IsVector<T>::value) {
            auto* a = v.getIf<ValueArray>();
            if (!a) return false;
            T tmp(a->size());
            for (size_t i = 0; i < a->size(); ++i)
                if (!FieldTraits<typename IsVector<T>::Element>::set(tmp[i], (*a)[i])) return false;
            out = std::move(tmp);
            return true;
        } else if constexpr (std::is_same_v<T, Value>) {
            out = v;
            return true;
        } else if constexpr (ReflectedStruct<T>) {
            // Every member, in order; a partial struct is completed from defaults before this.
            const StructInfo& s = structOf<T>();
            auto* a = v.getIf<ValueArray>();
            if (!a || a->size() != s.members.size()) return false;
            T tmp = out;
            for (size_t i = 0; i < a->size(); ++i)
                if (!s.members[i].set(&tmp, (*a)[i])) return false;
            out = std::move(tmp);
            return true;
        } else {
            return false;
        }
    }
};

// Converts an operation argument to the parameter kind; nullopt when it does not fit.
std::optional<Value> coerceArgument(const Value& v, Kind to);

// The C++ parameter types an operation may take, and the kind each reads from a call's argument.
// One table, so that the kind a type reports and the value it is given always agree.
template <typename A>
struct OpArgument {
    using D = std::remove_cvref_t<A>;
    static constexpr Kind kind = [] {
        if constexpr (std::is_same_v<D, bool>) return Kind::Bool;
        else if constexpr (std::is_integral_v<D>) return Kind::Int;
        else if constexpr (std::is_floating_point_v<D>) return Kind::Float;
        else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) return Kind::String;
        else if constexpr (std::is_same_v<D, Vec3>) return Kind::Vec3;
        else if constexpr (std::is_same_v<D, GameObject*> || std::is_same_v<D, Ref<GameObject>>) return Kind::Object;
        else if constexpr (std::is_same_v<D, ValueArray>)
            return Kind::Array;  // several values at once (a network call's)
        else static_assert(sizeof(D) == 0, "unsupported operation argument");
    }();

    // A string_view parameter reads from a string that lives until the call returns.
    using Held = std::conditional_t<std::is_same_v<D, std::string_view>, std::string, D>;

    // From an argument already coerced to `kind` (coerceArgument); defaults for none.
    static Held from(const Value& v) {
        if constexpr (kind == Kind::Bool) return v.toBool().value_or(false);
        else if constexpr (kind == Kind::Int) return static_cast<D>(v.toInt().value_or(0));
        else if constexpr (kind == Kind::Float) return static_cast<D>(v.toFloat().value_or(0));
        else if constexpr (kind == Kind::String) return v.toStringValue().value_or("");
        else if constexpr (kind == Kind::Vec3) return v.toVec3().value_or(Vec3(0));
        else if constexpr (kind == Kind::Array) return v.getIf<ValueArray>() ? *v.getIf<ValueArray>() : ValueArray{};
        else if constexpr (std::is_same_v<D, GameObject*>) return v.toObject();
        else return Ref<GameObject>(v.toObject());
    }
};

template <typename A>
constexpr Kind argKind() {
    return OpArgument<A>::kind;
}

template <typename A>
typename OpArgument<A>::Held argFrom(const Value& v) {
    return OpArgument<A>::from(v);
}

// The parameters of a callable given as an operation: a lambda (not a generic one) or a function.
template <typename F>
struct CallableParams : CallableParams<decltype(&F::operator())> {};
template <typename R, typename L, typename... P>
struct CallableParams<R (L::*)(P...) const> {
    using Params = std::tuple<P...>;
};
template <typename R, typename L, typename... P>
struct CallableParams<R (L::*)(P...)> {
    using Params = std::tuple<P...>;
};
template <typename R, typename... P>
struct CallableParams<R (*)(P...)> {
    using Params = std::tuple<P...>;
};

// ---- Declaring a type ---------------------------------------------------------------------------

template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <typename B>
    TypeBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        info_.base = &typeOf<B>();
        return *this;
    }

    template <typename M, typename C>
    TypeBuilder& field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = std::move(name);
        f.type = FieldTraits<M>::type();
        f.get = [member](const Component& c) { return FieldTraits<M>::get(static_cast<const T&>(c).*member); };
        f.set = [member](Component& c, const Value& v) { return FieldTraits<M>::set(static_cast<T&>(c).*member, v); };
        addField(std::move(f));
        return *this;
    }

    template <typename M>
    TypeBuilder& staticField(std::string name, M* variable) {
        FieldInfo f;
        f.name = std::move(name);
        f.type = FieldTraits<M>::type();
        f.isStatic = true;
        f.get = [variable](const Component&) { return FieldTraits<M>::get(*variable); };
        f.set = [variable](Component&, const Value& v) { return FieldTraits<M>::set(*variable, v); };
        addField(std::move(f));
        return *this;
    }

    // An operation: a member function of T (or of a base) taking nothing or one argument, or a
    // lambda taking T& and nothing or one argument. What it returns is dropped.
    template <typename R, typename C>
    TypeBuilder& op(std::string name, R (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T>);
        return addOp<void>(std::move(name), [fn](T& t) { (t.*fn)(); });
    }
    template <typename R, typename C>
    TypeBuilder& op(std::string name, R (C::*fn)() const) {
        static_assert(std::is_base_of_v<C, T>);
        return addOp<void>(std::move(name), [fn](T& t) { (t.*fn)(); });
    }
    template <typename R, typename C, typename A>
    TypeBuilder& op(std::string name, R (C::*fn)(A)) {
        static_assert(std::is_base_of_v<C, T>);
        return addOp<A>(std::move(name), [fn](T& t, A a) { (t.*fn)(std::forward<A>(a)); });
    }
    template <typename R, typename C, typename A>
    TypeBuilder& op(std::string name, R (C::*fn)(A) const) {
        static_assert(std::is_base_of_v<C, T>);
        return addOp<A>(std::move(name), [fn](T& t, A a) { (t.*fn)(std::forward<A>(a)); });
    }
    template <typename F>
    requires(!std::is_member_function_pointer_v<F>) TypeBuilder& op(std::string name, F fn) {
        using Params = typename CallableParams<F>::Params;
        constexpr size_t n = std::tuple_size_v<Params>;
        static_assert(n == 1 || n == 2, "an operation takes the component and at most one argument");
        using Self = std::tuple_element_t<0, Params>;
        static_assert(std::is_lvalue_reference_v<Self> && std::is_base_of_v<std::remove_cvref_t<Self>, T>,
                      "an operation's first parameter is the component, by reference");
        if constexpr (n == 1) return addOp<void>(std::move(name), std::move(fn));
        else return addOp<std::tuple_element_t<1, Params>>(std::move(name), std::move(fn));
    }

private:
    void addField(FieldInfo f) {
        PB_ASSERT(std::none_of(info_.fields.begin(), info_.fields.end(), [&](auto& o) { return o.name == f.name; }),
                  "a component type declares a field name twice");
        info_.fields.push_back(std::move(f));
    }
    // `call` takes T& and, unless A is void, an A.
    template <typename A, typename Call>
    TypeBuilder& addOp(std::string name, Call call) {
        OpInfo o;
        o.name = std::move(name);
        if constexpr (std::is_void_v<A>) {
            o.call = [call](Component& c, const Value&) mutable { call(static_cast<T&>(c)); };
        } else {
            o.arg = argKind<A>();
            o.call = [call](Component& c, const Value& v) mutable { call(static_cast<T&>(c), argFrom<A>(v)); };
        }
        PB_ASSERT(std::none_of(info_.ops.begin(), info_.ops.end(), [&](auto& d) { return d.name == o.name; }),
                  "a component type declares an operation name twice");
        info_.ops.push_back(std::move(o));
        return *this;
    }

    TypeInfo& info_;
};

template <typename T>
concept Reflected = requires(TypeBuilder<T>& b) {
    T::reflect(b);
};

template <typename S>
class StructBuilder {
public:
    explicit StructBuilder(StructInfo& info) : info_(info) {}

    template <typename M>
    StructBuilder& member(std::string name, M S::*m) {
        MemberInfo mi;
        mi.name = std::move(name);
        mi.type = FieldTraits<M>::type();
        mi.get = [m](const void* s) { return FieldTraits<M>::get(static_cast<const S*>(s)->*m); };
        mi.set = [m](void* s, const Value& v) { return FieldTraits<M>::set(static_cast<S*>(s)->*m, v); };
        info_.members.push_back(std::move(mi));
        return *this;
    }

private:
    StructInfo& info_;
};

// Built on first use; thread-safe like any function-local static.
template <typename S>
const StructInfo& structOf() {
    static const StructInfo info = [] {
        StructInfo s;
        s.name = S::kStructName;
        StructBuilder<S> builder(s);
        S::reflect(builder);
        const S plain{};
        ValueArray defaults;
        for (const MemberInfo& m : s.members) defaults.push_back(m.get(&plain));
        s.defaults = Value(std::move(defaults));
        if constexpr (requires(const S& x) {
                          { S::check(x) } -> std::convertible_to<std::string>;
                      }) {
            s.check = [](const Value& v) -> std::string {
                S x{};
                if (!FieldTraits<S>::set(x, v)) return "not a " + std::string(S::kStructName);
                return S::check(x);
            };
        }
        return s;
    }();
    return info;
}

// Built on first use, so that a type can name its base or a referenced type in any order.
template <typename T>
const TypeInfo& typeOf() {
    static const TypeInfo& info = []() -> const TypeInfo& {
        TypeInfo& t = Registry::instance().add(T::kTypeName, typeid(T));
        if constexpr (!std::is_abstract_v<T>) t.create = [] { return std::unique_ptr<Component>(new T()); };
        TypeBuilder<T> builder(t);
        if constexpr (Reflected<T>) T::reflect(builder);
        return t;
    }();
    return info;
}

// Inside a component class: its registered name and its type information. Leaves the class in
// public: a member meant to be private needs its own label.
// The lifecycle callbacks a component type overrides, as Component::lifecycleHooks() tells them.
template <typename T>
constexpr uint8_t lifecycleHooksOf() {
    using Hook = void (Component::*)();
    return (std::is_same_v<decltype(&T::fixedUpdate), Hook> ? 0 : 1) |
           (std::is_same_v<decltype(&T::update), Hook> ? 0 : 2) |
           (std::is_same_v<decltype(&T::lateUpdate), Hook> ? 0 : 4) |
           (std::is_same_v<decltype(&T::onGUI), Hook> ? 0 : 8);
}

#define PB_COMPONENT(Type)                                                           \
public:                                                                              \
    static constexpr const char* kTypeName = #Type;                                  \
    const ::pb::TypeInfo& typeInfo() const override { return ::pb::typeOf<Type>(); } \
    uint8_t lifecycleHooks() const override { return ::pb::lifecycleHooksOf<Type>(); }

// Inside a struct that fields may hold: its name, for messages.
#define PB_STRUCT(Type) static constexpr const char* kStructName = #Type;

// In the component's .cpp: makes the type known by name before main() runs.
#define PB_REGISTER(Type) [[maybe_unused]] static const bool pb_registered_##Type = (::pb::typeOf<Type>(), true)

// Names an enum's values for scene files: PB_ENUM(Mode, {{"Walk", Mode::Walk}, ...}).
#define PB_ENUM(E, ...)                                                                   \
    [[maybe_unused]] static const bool pb_enum_##E = [] {                                 \
        auto& info = ::pb::enumInfo<E>();                                                 \
        info.name = #E;                                                                   \
        for (auto& [n, v] : std::initializer_list<std::pair<const char*, E>> __VA_ARGS__) \
            info.values.emplace_back(n, static_cast<int32_t>(v));                         \
        return true;                                                                      \
    }()

}  // namespace pb
