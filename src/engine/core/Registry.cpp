/*
 * Finds component types, fields, operations and enum values by name, and checks or converts the
 * values meant for them. Registry::add hands each class its TypeInfo, which the caller fills in
 * after the lock is released. A second class under a taken name gets a separate entry, which
 * clashes() reports and check() turns into an abort. Field and operation lookups climb from a type
 * through its bases.
 */
#include "engine/core/Registry.h"

#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace pb {

std::optional<int32_t> EnumInfo::valueOf(std::string_view n) const {
    for (auto& [name, v] : values)
        if (name == n) return v;
    return std::nullopt;
}

// When two names share a value, the one listed first is returned. The pointer refers into the
// table itself.
const std::string* EnumInfo::nameOf(int32_t v) const {
    for (auto& [name, value] : values)
        if (value == v) return &name;
    return nullptr;
}

std::string FieldType::describe() const {
    switch (kind) {
        case Kind::Enum: {
            std::string out = "one of";
            if (enumInfo) {
                const char* sep = " ";
                for (auto& [n, v] : enumInfo->values) {
                    out += sep + n;
                    sep = ", ";
                }
            }
            return out;
        }
        case Kind::Object: return "an object reference";
        case Kind::Component:
            // componentType is a function, so the target type is looked up only when it is needed,
            // and may be registered by this call.
            return std::string("a reference to ") + (componentType ? componentType().name : "a component");
        case Kind::Array: return std::string("an array of ") + (element ? element->describe() : "?");
        case Kind::Vec2: return "a vector [x, y]";
        case Kind::Vec3: return "a vector [x, y, z]";
        case Kind::Color: return "a colour";
        case Kind::Int: return "an int";
        case Kind::Float: return "a number";
        case Kind::Bool: return "true or false";
        case Kind::String: return "a string";
        case Kind::Struct:
            if (!structInfo) return "a struct";
            return "a " + structInfo->name + " (an object of " + structInfo->memberList() +
                   ", or an array of them in that order)";
        case Kind::Any: return "a value or a reference";
        default: return kindName(kind);
    }
}

bool FieldType::hasChecks() const {
    switch (kind) {
        case Kind::Array: return element && element->hasChecks();
        case Kind::Struct:
            if (!structInfo) return false;
            if (structInfo->check) return true;
            for (const MemberInfo& m : structInfo->members)
                if (m.type.hasChecks()) return true;
            return false;
        default: return false;
    }
}

// Stops at the first failure and builds its location from the inside out. If the member \"area\"
// of element 2 fails with \"empty\", the results are \": empty\", then \".area: empty\", then
// \"[2].area: empty\".
std::string FieldType::check(const Value& v) const {
    if (kind == Kind::Array && element) {
        if (const ValueArray* items = v.getIf<ValueArray>())
            for (size_t i = 0; i < items->size(); ++i)
                if (std::string why = element->check((*items)[i]); !why.empty())
                    return "[" + std::to_string(i) + "]" + why;
    } else if (kind == Kind::Struct && structInfo) {
        // Members first: the struct's own check may rely on them being sound.
        if (const ValueArray* items = v.getIf<ValueArray>())
            for (size_t i = 0; i < items->size() && i < structInfo->members.size(); ++i)
                if (std::string why = structInfo->members[i].type.check((*items)[i]); !why.empty())
                    return "." + structInfo->members[i].name + why;
        // Also runs when the value is not an array; the check made by structOf then answers that
        // it is not such a struct.
        if (structInfo->check)
            if (std::string why = structInfo->check(v); !why.empty()) return ": " + why;
    }
    return {};
}

// The index is also the member's position in the struct's ValueArray.
int StructInfo::indexOf(std::string_view member) const {
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].name == member) return static_cast<int>(i);
    return -1;
}

std::string StructInfo::memberList() const {
    std::string out;
    for (size_t i = 0; i < members.size(); ++i) {
        if (i) out += ", ";
        out += members[i].name;
    }
    return out;
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    // The most derived type is searched first, so its field hides one of the same name in a base.
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& o : t->ops)
            if (o.name == n) return &o;
    return nullptr;
}

bool TypeInfo::isA(const TypeInfo& other) const {
    if (other.cppType == typeid(Component)) return true;  // every registered type is a component
    // Comparing addresses is enough because add() returns the same entry each time a class asks
    // under its name.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

Registry& Registry::instance() {
    // Created on first use, so static initialisers in other source files can register types
    // whatever order they run in.
    static Registry r;
    return r;
}

// The pointer stays valid after the lock is released: entries are held by unique_ptr and never
// removed. A class refused its name is not found here.
const TypeInfo* Registry::find(std::string_view name) const {
    std::shared_lock lock(mutex_);
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> Registry::all() const {
    std::shared_lock lock(mutex_);
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : types_) out.push_back(t.get());
    return out;
}

TypeInfo& Registry::add(std::string name, std::type_index cppType) {
    std::unique_lock lock(mutex_);
    // The key is copied, so name can still be moved from below. A new slot starts out null.
    auto& slot = types_[name];
    if (slot && slot->cppType != cppType) {
        // A refused class that asks again gets the entry it was given before, so it is reported
        // once.
        for (auto& t : clashing_)
            if (t->cppType == cppType && t->name == name) return *t;
        clashing_.push_back(std::make_unique<TypeInfo>());
        TypeInfo& refused = *clashing_.back();
        refused.name = std::move(name);
        refused.cppType = cppType;
        return refused;
    }
    if (!slot) {
        slot = std::make_unique<TypeInfo>();
        slot->name = std::move(name);
        slot->cppType = cppType;
    }
    return *slot;
}

namespace {
std::string className(std::type_index t) {
    int status = 0;
    // The returned buffer comes from malloc and must be released with free. If demangling fails,
    // the raw type name is used.
    char* plain = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && plain ? plain : t.name();
    std::free(plain);
    return out;
}
}  // namespace

std::vector<std::string> Registry::clashes() const {
    std::shared_lock lock(mutex_);
    std::vector<std::string> out;
    for (auto& t : clashing_) {
        // The lookup cannot miss: a class is refused only when its name is already in types_, and
        // nothing is erased from there.
        const TypeInfo& owner = *types_.find(t->name)->second;
        out.push_back("component type \"" + t->name + "\" is registered by two classes: " + className(owner.cppType) +
                      " and " + className(t->cppType) + "; give one of them another name");
    }
    return out;
}

void Registry::check() const {
    std::vector<std::string> lines = clashes();
    if (lines.empty()) return;
    for (const std::string& l : lines) std::fprintf(stderr, "%s\n", l.c_str());
    // abort need not flush open streams, so the messages are pushed out first.
    std::fflush(stderr);
    std::abort();
}

// nullopt means the argument does not fit, while a returned None value is a valid result for an
// operation without a parameter.
std::optional<Value> coerceArgument(const Value& v, Kind to) {
    switch (to) {
        case Kind::None: return Value();
        case Kind::Bool:
            if (auto b = v.toBool()) return Value(*b);
            break;
        case Kind::Int:
            if (auto i = v.toInt()) return Value(*i);
            break;
        case Kind::Float:
            if (auto f = v.toFloat()) return Value(*f);
            break;
        case Kind::String:
            if (auto s = v.toStringValue()) return Value(*s);
            break;
        case Kind::Vec3:
            if (auto x = v.toVec3()) return Value(*x);
            break;
        case Kind::Array:
            if (v.getIf<ValueArray>()) return v;
            break;
        case Kind::Object:
            // None counts as a null object reference, though it is refused where an array is
            // wanted.
            if (v.isNone()) return Value(Ref<GameObject>());
            // A component may stand in for an object; toObject() supplies the object to pass on.
            if (v.kind() == Kind::Object || v.kind() == Kind::Component) return Value(v.toObject());
            break;
        // The remaining kinds, such as Vec2 or Enum, are not ones that OpArgument can ask for.
        default: break;
    }
    return std::nullopt;
}

}  // namespace pb
