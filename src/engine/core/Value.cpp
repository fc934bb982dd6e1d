/*
 * Reports what a Value holds, converts it to a requested type and renders it as text. A conversion
 * tries the exact type first, then the related ones, and returns nullopt or null when none fits,
 * so callers have to check the result. Text is never parsed into a number or bool.
 */
#include "engine/core/Value.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <fmt/format.h>

#include <cmath>

namespace pb {

const char* kindName(Kind k) {
    switch (k) {
        case Kind::None: return "nothing";
        case Kind::Bool: return "bool";
        case Kind::Int: return "int";
        case Kind::Float: return "float";
        case Kind::String: return "string";
        case Kind::Vec2: return "vector2";
        case Kind::Vec3: return "vector3";
        case Kind::Color: return "colour";
        case Kind::Enum: return "enum";
        case Kind::Object: return "object";
        case Kind::Component: return "component";
        case Kind::Array: return "array";
        case Kind::Struct: return "struct";
        case Kind::Any: return "any value";
    }
    // Reached only by a number outside the enum; with no default above, compilers can warn about a
    // kind that lacks a name.
    return "?";
}

// A null pointer still makes a value of kind Object, not None; the component constructor does the
// same with kind Component.
Value::Value(GameObject* g) : v_(Ref<GameObject>(g)) {}
Value::Value(Component* c) : v_(Ref<Component>(c)) {}

Kind Value::kind() const {
    // The numbers are positions in Value::Storage, so reordering or inserting an alternative there
    // means changing this switch too. Struct values come back as Array.
    switch (v_.index()) {
        case 0: return Kind::None;
        case 1: return Kind::Bool;
        case 2: return Kind::Int;
        case 3: return Kind::Float;
        case 4: return Kind::String;
        case 5: return Kind::Vec2;
        case 6: return Kind::Vec3;
        case 7: return Kind::Color;
        case 8: return Kind::Object;
        case 9: return Kind::Component;
        default: return Kind::Array;
    }
}

std::optional<bool> Value::toBool() const {
    if (auto b = getIf<bool>()) return *b;
    if (auto i = getIf<int32_t>()) return *i != 0;
    // Any nonzero float is true, including 0.1 and NaN.
    if (auto f = getIf<float>()) return *f != 0.0f;
    return std::nullopt;
}

std::optional<int32_t> Value::toInt() const {
    if (auto i = getIf<int32_t>()) return *i;
    if (auto b = getIf<bool>()) return *b ? 1 : 0;
    if (auto f = getIf<float>()) {
        // Casting a float outside the int range is undefined, so it is refused first. The lower
        // bound fits exactly and is allowed; 2147483648 is one past the largest int and is not.
        if (!std::isfinite(*f) || *f < -2147483648.0f || *f >= 2147483648.0f) return std::nullopt;
        // Drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<int32_t>(*f);
    }
    return std::nullopt;
}

std::optional<float> Value::toFloat() const {
    if (auto f = getIf<float>()) return *f;
    // Integers beyond 16777216 may be rounded: 16777217 becomes 16777216.
    if (auto i = getIf<int32_t>()) return static_cast<float>(*i);
    if (auto b = getIf<bool>()) return *b ? 1.0f : 0.0f;
    return std::nullopt;
}

std::optional<std::string> Value::toStringValue() const {
    if (auto s = getIf<std::string>()) return *s;
    return std::nullopt;
}

std::optional<Vec2> Value::toVec2() const {
    if (auto v = getIf<Vec2>()) return *v;
    // The z part is lost here, and toVec3() fills in 0, so a trip through Vec2 does not restore
    // it.
    if (auto v = getIf<Vec3>()) return Vec2(v->x, v->y);
    return std::nullopt;
}

std::optional<Vec3> Value::toVec3() const {
    if (auto v = getIf<Vec3>()) return *v;
    if (auto v = getIf<Vec2>()) return Vec3(v->x, v->y, 0);
    return std::nullopt;
}

std::optional<Color> Value::toColor() const {
    if (auto c = getIf<Color>()) return *c;
    return std::nullopt;
}

GameObject* Value::toObject() const {
    if (auto g = getIf<Ref<GameObject>>()) return g->get();
    // The reference is tested before the component is asked for its object, so an empty one gives
    // null.
    if (auto c = getIf<Ref<Component>>()) return c->get() ? c->get()->gameObject() : nullptr;
    return nullptr;
}

Component* Value::toComponent() const {
    if (auto c = getIf<Ref<Component>>()) return c->get();
    return nullptr;
}

namespace {
// fmt writes the shortest text that reads back as the same float, so 0.1f gives 0.1 where
// std::to_string gives 0.100000.
std::string num(float f) { return fmt::format("{}", f); }
}  // namespace

std::string Value::toString() const {
    struct Visitor {
        std::string operator()(std::monostate) const { return "none"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int32_t i) const { return std::to_string(i); }
        std::string operator()(float f) const { return num(f); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(const Vec2& v) const { return num(v.x) + "," + num(v.y); }
        std::string operator()(const Vec3& v) const { return num(v.x) + "," + num(v.y) + "," + num(v.z); }
        std::string operator()(const Color& c) const {
            return num(c.r) + "," + num(c.g) + "," + num(c.b) + "," + num(c.a);
        }
        // An empty reference prints "null", which tells it apart from a value that holds nothing
        // and prints "none".
        std::string operator()(const Ref<GameObject>& g) const { return g ? g->name() : "null"; }
        std::string operator()(const Ref<Component>& c) const {
            return c ? c->gameObject()->name() + ":" + c->typeInfo().name : "null";
        }
        std::string operator()(const ValueArray& a) const {
            std::string out = "[";
            for (size_t i = 0; i < a.size(); ++i) {
                if (i) out += ", ";
                // Recurses for nested arrays, as in [1, [2, 3]]. Strings carry no quotes, so the
                // text "3" and the number 3 look the same.
                out += a[i].toString();
            }
            return out + "]";
        }
    };
    return std::visit(Visitor{}, v_);
}

}  // namespace pb
