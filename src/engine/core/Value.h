#pragma once
// A dynamically typed value: what fields hold, operations take and scripts compare.
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pb {

class GameObject;
class Component;
class Value;

using ValueArray = std::vector<Value>;

// Struct values are ValueArrays, one element per member in declaration order. Any is a field or
// member that holds whatever plain value or reference it is given (a binding's argument).
enum class Kind { None, Bool, Int, Float, String, Vec2, Vec3, Color, Enum, Object, Component, Array, Struct, Any };

const char* kindName(Kind k);

class Value {
public:
    using Storage = std::variant<std::monostate, bool, int32_t, float, std::string, Vec2, Vec3, Color, Ref<GameObject>,
                                 Ref<Component>, ValueArray>;

    Value() = default;
    Value(bool b) : v_(b) {}
    Value(int32_t i) : v_(i) {}
    Value(float f) : v_(f) {}
    Value(double d) : v_(static_cast<float>(d)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(Vec2 v) : v_(v) {}
    Value(Vec3 v) : v_(v) {}
    Value(Color c) : v_(c) {}
    Value(Ref<GameObject> r) : v_(std::move(r)) {}
    Value(Ref<Component> r) : v_(std::move(r)) {}
    Value(GameObject* g);
    Value(Component* c);
    Value(ValueArray a) : v_(std::move(a)) {}

    // The kind of what is held. Enums travel as their names (String) or numbers (Int).
    Kind kind() const;
    bool isNone() const { return std::holds_alternative<std::monostate>(v_); }
    const Storage& storage() const { return v_; }

    template <typename T>
    const T* getIf() const {
        return std::get_if<T>(&v_);
    }

    // Conversions that scripts, messages and buttons rely on: numbers and bools convert among
    // themselves; everything else only to itself. nullopt when the value does not fit.
    std::optional<bool> toBool() const;
    std::optional<int32_t> toInt() const;
    std::optional<float> toFloat() const;
    std::optional<std::string> toStringValue() const;
    std::optional<Vec2> toVec2() const;
    std::optional<Vec3> toVec3() const;
    std::optional<Color> toColor() const;
    GameObject* toObject() const;  // a component converts to its object
    Component* toComponent() const;

    // Human-readable form: 3, 0.5, true, "text" without quotes, 1,2,3, an object's name.
    std::string toString() const;

private:
    Storage v_;
};

}  // namespace pb
