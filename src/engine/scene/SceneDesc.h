#pragma once
// What a scene or prefab file says, checked and with prefab instances already expanded, but not
// yet built: references are kept as text until the objects they name exist. Descriptions are
// immutable once parsed, so one parsed off the main thread can be handed over as it is.
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/core/Value.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace pb {

// "@/Root/Child", "@./Arm/Hand", "@../Sibling:Grip", split up.
struct RefDesc {
    std::string text;                // as written, for messages
    bool fromRoot = false;           // "@/...": the first step names a root
    std::string root;                // that root's name
    std::string path;                // the rest, as Transform::find takes it: "Arm/Hand", "../Sibling"
    const TypeInfo* type = nullptr;  // the ":Type" suffix, or null
};

// A field value: either final (numbers, strings, enum names, colours, null references...), a
// reference still to resolve, an array of either, or a struct whose members are either. Kept
// small: a file may hold a great many of them.
struct ValueDesc {
    enum class Form { Plain, Reference, Array, Struct };
    Form form = Form::Plain;
    Value plain;
    std::shared_ptr<const RefDesc> ref;  // Reference: set once parsed, shared by copies
    std::vector<ValueDesc> elements;     // Array: the elements; Struct: one per member, in order
    std::vector<bool> present;           // Struct: which members the file gave; the rest keep defaults
};

struct FieldDesc {
    const FieldInfo* field = nullptr;  // lives in the registry
    ValueDesc value;
    std::string origin;  // prefab file the value was written in; empty for the file being built
};

struct ComponentDesc {
    const TypeInfo* type = nullptr;
    std::vector<FieldDesc> fields;  // set in this order
};

struct TransformDesc {
    Vec3 position{0};
    Vec3 rotation{0};  // Euler degrees
    Vec3 scale{1};
};

struct ObjectDesc {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    TransformDesc transform;
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
};

struct SceneDesc {
    std::string file;
    std::vector<ObjectDesc> roots;
    size_t objectCount = 0;
};

struct PrefabDesc {
    std::string name;
    std::string file;
    ObjectDesc root;
    size_t objectCount = 0;
    int height = 1;  // levels of the tree, the root counting as one
};

}  // namespace pb
