#pragma once
// What a widget calls when it is used: a target object, a component type on it, one of that
// type's operations and an optional argument, all written in the scene file:
//   {"target": "@/Walker/Body", "component": "ContactLog", "operation": "mark", "argument": "pressed"}
#include "engine/core/Registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace pb {

struct UIBinding {
    PB_STRUCT(UIBinding)
    Ref<GameObject> target;
    std::string component;
    std::string operation;
    Value argument;  // none: the operation gets the widget's own value when it takes that kind

    static void reflect(StructBuilder<UIBinding>& s);
    // Run by the scene builder on every binding a loaded component holds: "" when it names a
    // target, a known type, an operation of it and an argument that fits; else why, naming the
    // operation. No argument always fits: the operation gets the widget's value or its default.
    static std::string check(const UIBinding& b);
};

using UIBindings = std::vector<UIBinding>;

// Calls each binding in order: the target's first component of the type, the operation with the
// binding's argument, or with `passed` when the binding has none and the operation takes that
// kind. A target that is gone, or lacks the component, is logged and skipped.
void fireBindings(const UIBindings& list, const Value& passed, std::string_view who);

}  // namespace pb
