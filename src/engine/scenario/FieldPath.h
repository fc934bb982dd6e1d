#pragma once
// COMPONENT.PATH arguments: a component type on an object, then steps through its values.
//   .field       a field of a component (enums read as their names)
//   [N]          an array element, counted from 0
//   .Type        on an object reference: that object's component
//   .name .tag .active .activeSelf .position .layer   on an object reference
//   .x .y .z     of a vector; .r .g .b .a of a colour; .length of an array
// Example: Probe.items[1].Probe.text
#include "engine/core/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pb {
class Engine;
class GameObject;
}  // namespace pb

namespace pb::scenario {

struct Token;

// name, tag, active (in the hierarchy), activeSelf, position (world) and layer of an object;
// nullopt for any other name.
std::optional<Value> objectProperty(GameObject& object, std::string_view name);

class FieldPath {
public:
    // Throws ScriptError when the text is not a path.
    static FieldPath parse(std::string_view text);

    // Throws ScriptError naming the step that failed.
    Value read(GameObject& object) const;
    // Sets the field the path ends in from a script token: a literal, or for references a
    // selector or `null`. Throws ScriptError when there is no such field or the value does not fit.
    void write(GameObject& object, const Token& value, const Engine& engine) const;

    const std::string& text() const { return text_; }

private:
    struct Step {
        std::string name;  // empty for an index
        int index = 0;
    };

    Value walk(GameObject& object, size_t steps) const;
    std::string prefix(size_t steps) const;  // the path up to that step, for messages

    std::string text_;
    std::string component_;
    std::vector<Step> steps_;
};

}  // namespace pb::scenario
