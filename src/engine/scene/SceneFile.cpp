#include "engine/scene/SceneFile.h"

#include "engine/scene/PrefabLibrary.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace pb {

namespace {

// Keys keep the order they were written in, so the first problem reported is the first in the file.
using Json = nlohmann::ordered_json;

std::string quote(std::string_view s) {
    constexpr size_t kMax = 48;
    std::string text(s);
    bool cut = text.size() > kMax;
    if (cut) {
        size_t n = kMax;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // whole UTF-8 characters
        text.resize(n);
    }
    std::string out = Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
    if (cut) out.insert(out.size() - 1, "...");
    return out;
}

void describeInto(const Json& j, int depth, std::string& out) {
    if (j.is_array()) {
        if (j.empty()) {
            out += "[]";
            return;
        }
        if (depth == 0) {
            out += "[...]";
            return;
        }
        out += '[';
        size_t shown = 0;
        for (const auto& e : j) {
            if (shown) out += ", ";
            if (shown == 4) {
                out += "...";
                break;
            }
            describeInto(e, depth - 1, out);
            ++shown;
        }
        out += ']';
    } else if (j.is_object()) {
        out += j.empty() ? "{}" : "{...}";
    } else if (j.is_string()) {
        out += quote(j.get_ref<const std::string&>());
    } else {
        out += j.dump();
    }
}

const Json* member(const Json& j, std::string_view key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> steps;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        steps.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return steps;
}

// ---- numbers --------------------------------------------------------------------------------

enum class Fit { Ok, NotNumber, Fraction, Range };

Fit toInt32(const Json& j, int32_t& out) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    if (j.is_number_unsigned()) {
        uint64_t v = j.get<uint64_t>();
        if (v > static_cast<uint64_t>(hi)) return Fit::Range;
        out = static_cast<int32_t>(v);
        return Fit::Ok;
    }
    if (j.is_number_integer()) {
        int64_t v = j.get<int64_t>();
        if (v < lo || v > hi) return Fit::Range;
        out = static_cast<int32_t>(v);
        return Fit::Ok;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (!std::isfinite(d)) return Fit::Range;
        if (d != std::trunc(d)) return Fit::Fraction;
        if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) return Fit::Range;
        out = static_cast<int32_t>(d);
        return Fit::Ok;
    }
    return Fit::NotNumber;
}

Fit toFloat(const Json& j, float& out) {
    if (!j.is_number()) return Fit::NotNumber;
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) return Fit::Range;
    out = static_cast<float>(d);
    return Fit::Ok;
}

// An array of lo..hi numbers, each within float range.
bool toFloats(const Json& j, size_t lo, size_t hi, std::array<float, 4>& out) {
    if (!j.is_array() || j.size() < lo || j.size() > hi) return false;
    for (size_t i = 0; i < j.size(); ++i)
        if (toFloat(j[i], out[i]) != Fit::Ok) return false;
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool toColour(const Json& j, Color& out) {
    std::array<float, 4> ch{1, 1, 1, 1};
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        for (size_t i = 0; 1 + 2 * i < s.size(); ++i) {
            int hi = hexDigit(s[1 + 2 * i]), lo = hexDigit(s[2 + 2 * i]);
            if (hi < 0 || lo < 0) return false;
            ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
    } else {
        if (!toFloats(j, 3, 4, ch)) return false;
        for (float f : ch)
            if (f < 0 || f > 1) return false;
    }
    out = Color{ch[0], ch[1], ch[2], ch[3]};
    return true;
}

// ---- field values ---------------------------------------------------------------------------
// On failure `why` holds the rest of the message after "Type.field": ": expected ..." or, inside
// an array, "[2]: expected ...".

bool expected(std::string& why, const FieldType& t, const Json& got, std::string_view detail = {}) {
    why = ": expected " + t.describe() + ", got " + describeJson(got);
    if (!detail.empty()) why += " (" + std::string(detail) + ")";
    return false;
}

bool parseRefText(std::string_view s, RefDesc& r, std::string& problem) {
    r.text = std::string(s);
    if (s.empty() || s[0] != '@') {
        problem = "a reference starts with \"@/\" or \"@./\"";
        return false;
    }
    std::string_view body = s.substr(1);
    if (size_t colon = body.rfind(':'); colon != std::string_view::npos) {
        std::string_view typeName = body.substr(colon + 1);
        body = body.substr(0, colon);
        if (typeName.empty()) {
            problem = "no type after \":\"";
            return false;
        }
        r.type = Registry::instance().find(typeName);
        if (!r.type) {
            problem = "unknown component type " + quote(typeName);
            return false;
        }
    }
    if (body.empty() || (body[0] != '/' && body[0] != '.')) {
        problem = "a path starts with \"/\" (from a root) or \".\" (from the holder)";
        return false;
    }
    r.fromRoot = body[0] == '/';
    if (r.fromRoot) body.remove_prefix(1);
    std::vector<std::string_view> steps = splitPath(body);
    for (size_t i = 0; i < steps.size(); ++i) {
        bool dots = steps[i] == "." || steps[i] == "..";
        if (steps[i].empty()) {
            problem = "empty name in the path";
            return false;
        }
        if (r.fromRoot && dots) {
            problem = "\".\" and \"..\" belong in relative references";
            return false;
        }
        if (!r.fromRoot && i == 0 && !dots) {
            problem = "a relative path starts with \"./\" or \"../\"";
            return false;
        }
    }
    if (r.fromRoot) {
        r.root = std::string(steps[0]);
        body = body.substr(std::min(body.size(), steps[0].size() + 1));
    }
    r.path = std::string(body);
    return true;
}

bool parseReference(const Json& j, const FieldType& t, ValueDesc& out, std::string& why) {
    if (j.is_null()) return true;  // no reference: a Plain none
    if (!j.is_string()) return expected(why, t, j);
    std::string problem;
    RefDesc r;
    if (!parseRefText(j.get_ref<const std::string&>(), r, problem)) return expected(why, t, j, problem);
    if (t.kind == Kind::Component && r.type) {
        const TypeInfo& want = t.componentType();
        if (!r.type->isA(want)) return expected(why, t, j, r.type->name + " is not a " + want.name);
    }
    out.form = ValueDesc::Form::Reference;
    out.ref = std::move(r);
    return true;
}

bool parseValue(const Json& j, const FieldType& t, ValueDesc& out, std::string& why);

// A struct: an object of named members (the others keep their defaults), or an array giving
// every member in order. A member's problem reads ".member: expected ...".
bool parseStruct(const Json& j, const FieldType& t, ValueDesc& out, std::string& why) {
    const StructInfo& s = *t.structInfo;
    const size_t n = s.members.size();
    out.form = ValueDesc::Form::Struct;
    out.elements.resize(n);
    out.present.assign(n, false);
    auto member = [&](size_t i, const Json& value) {
        std::string sub;
        if (parseValue(value, s.members[i].type, out.elements[i], sub)) {
            out.present[i] = true;
            return true;
        }
        why = "." + s.members[i].name + sub;
        return false;
    };
    if (j.is_array()) {
        if (j.size() != n) return expected(why, t, j, std::to_string(n) + " members");
        for (size_t i = 0; i < n; ++i)
            if (!member(i, j[i])) return false;
        return true;
    }
    if (!j.is_object()) return expected(why, t, j);
    for (const auto& item : j.items()) {
        int i = s.indexOf(item.key());
        if (i < 0) {
            why = "." + item.key() + ": no such member (" + s.name + " has " + s.memberList() + ")";
            return false;
        }
        if (!member(static_cast<size_t>(i), item.value())) return false;
    }
    return true;
}

// A value of whatever kind is written: a binding's argument, checked against the operation later.
bool parseAny(const Json& j, const FieldType& t, ValueDesc& out, std::string& why) {
    if (j.is_null()) return true;
    if (j.is_boolean()) {
        out.plain = Value(j.get<bool>());
        return true;
    }
    if (j.is_number_integer() || j.is_number_unsigned()) {
        int32_t v = 0;
        if (toInt32(j, v) != Fit::Ok) return expected(why, t, j, "out of range");
        out.plain = Value(v);
        return true;
    }
    if (j.is_number_float()) {
        float v = 0;
        if (toFloat(j, v) != Fit::Ok) return expected(why, t, j, "out of range");
        out.plain = Value(v);
        return true;
    }
    if (j.is_string()) {
        const std::string& text = j.get_ref<const std::string&>();
        if (!text.empty() && text[0] == '@') return parseReference(j, t, out, why);
        out.plain = Value(text);
        return true;
    }
    std::array<float, 4> f{};
    if (toFloats(j, 2, 3, f)) {
        out.plain = j.size() == 2 ? Value(Vec2(f[0], f[1])) : Value(Vec3(f[0], f[1], f[2]));
        return true;
    }
    return expected(why, t, j, "a bool, number, string, reference, [x, y] or [x, y, z]");
}

bool parseValue(const Json& j, const FieldType& t, ValueDesc& out, std::string& why) {
    out = ValueDesc{};
    switch (t.kind) {
        case Kind::Bool:
            if (!j.is_boolean()) return expected(why, t, j);
            out.plain = Value(j.get<bool>());
            return true;
        case Kind::Int: {
            int32_t v = 0;
            switch (toInt32(j, v)) {
                case Fit::Ok: out.plain = Value(v); return true;
                case Fit::Range: return expected(why, t, j, "out of range");
                default: return expected(why, t, j);
            }
        }
        case Kind::Float: {
            float v = 0;
            switch (toFloat(j, v)) {
                case Fit::Ok: out.plain = Value(v); return true;
                case Fit::Range: return expected(why, t, j, "out of range");
                default: return expected(why, t, j);
            }
        }
        case Kind::String:
            if (!j.is_string()) return expected(why, t, j);
            out.plain = Value(j.get<std::string>());
            return true;
        case Kind::Vec2:
        case Kind::Vec3: {
            size_t n = t.kind == Kind::Vec2 ? 2 : 3;
            std::array<float, 4> f{};
            if (!toFloats(j, n, n, f)) return expected(why, t, j);
            out.plain = n == 2 ? Value(Vec2(f[0], f[1])) : Value(Vec3(f[0], f[1], f[2]));
            return true;
        }
        case Kind::Color: {
            Color c;
            if (!toColour(j, c))
                return expected(why, t, j, "\"#RRGGBB\", \"#RRGGBBAA\", [r, g, b] or [r, g, b, a] from 0 to 1");
            out.plain = Value(c);
            return true;
        }
        case Kind::Enum:
            // Enums travel as their names; the field's setter maps the name to the value.
            if (!j.is_string() || !t.enumInfo || !t.enumInfo->valueOf(j.get_ref<const std::string&>()))
                return expected(why, t, j);
            out.plain = Value(j.get<std::string>());
            return true;
        case Kind::Object:
            return parseReference(j, t, out, why);
        case Kind::Component:
            if (!t.componentType) break;
            return parseReference(j, t, out, why);
        case Kind::Array:
            if (!t.element) break;
            if (!j.is_array()) return expected(why, t, j);
            out.form = ValueDesc::Form::Array;
            out.elements.resize(j.size());
            for (size_t i = 0; i < j.size(); ++i) {
                std::string sub;
                if (!parseValue(j[i], *t.element, out.elements[i], sub)) {
                    why = "[" + std::to_string(i) + "]" + sub;
                    return false;
                }
            }
            return true;
        case Kind::Struct:
            if (!t.structInfo) break;
            return parseStruct(j, t, out, why);
        case Kind::Any:
            return parseAny(j, t, out, why);
        default: break;
    }
    why = ": a field of kind " + std::string(kindName(t.kind)) + " cannot be set from a file";
    return false;
}

// Objects that came in through a prefab remember the prefab file, for build-time messages.
void adoptOrigin(ObjectDesc& o, const std::string& file) {
    for (auto& c : o.components)
        for (auto& f : c.fields)
            if (f.origin.empty()) f.origin = file;
    for (auto& child : o.children) adoptOrigin(child, file);
}

constexpr std::array<std::string_view, 9> kObjectKeys = {"name",       "tag",      "layer",  "active",   "transform",
                                                         "components", "children", "prefab", "overrides"};

// ---- objects --------------------------------------------------------------------------------

class FileParser {
public:
    FileParser(const std::string& label, PrefabLibrary& prefabs, std::vector<std::string>& including,
               std::string& error)
        : label_(label), prefabs_(prefabs), including_(including), error_(error) {}

    // `unnamed` locates the object in messages until its name is known ("/Player/children[2]").
    bool object(const Json& j, const std::string& parentPath, const std::string& unnamed, int depth,
                bool allowInstance, ObjectDesc& out);

    size_t objects() const { return objects_; }
    int height() const { return height_; }
    bool fail(const std::string& path, const std::string& message) {
        error_ = label_ + ": " + path + ": " + message;
        return false;
    }

private:
    std::shared_ptr<const PrefabDesc> instance(const Json& j, const std::string& path, int depth, ObjectDesc& out);
    bool transform(const Json& j, const std::string& path, TransformDesc& t);
    bool component(const Json& j, const std::string& path, size_t index, ComponentDesc& out);
    bool overrides(const Json& j, const std::string& path, const PrefabDesc& prefab, ObjectDesc& out);

    const std::string& label_;
    PrefabLibrary& prefabs_;
    std::vector<std::string>& including_;
    std::string& error_;
    size_t objects_ = 0;
    int height_ = 0;
};

bool FileParser::object(const Json& j, const std::string& parentPath, const std::string& unnamed, int depth,
                        bool allowInstance, ObjectDesc& out) {
    if (!j.is_object()) return fail(unnamed, "expected an object, got " + describeJson(j));

    std::string path = unnamed;
    const Json* name = member(j, "name");
    if (name) {
        if (!name->is_string() || name->get_ref<const std::string&>().empty())
            return fail(unnamed, "name: expected a non-empty string, got " + describeJson(*name));
        const std::string& n = name->get_ref<const std::string&>();
        if (n.find('/') != std::string::npos)
            return fail(unnamed, "name: " + quote(n) + " contains \"/\", which separates path steps");
        path = parentPath + "/" + n;
    }
    for (const auto& item : j.items())
        if (std::find(kObjectKeys.begin(), kObjectKeys.end(), item.key()) == kObjectKeys.end())
            return fail(path, "unknown key " + quote(item.key()) +
                                  " (expected name, tag, layer, active, transform, components, children, "
                                  "prefab or overrides)");

    if (depth > kMaxObjectDepth)
        return fail(path, "nested more than " + std::to_string(kMaxObjectDepth) + " levels deep");
    if (++objects_ > kMaxObjectsPerFile)
        return fail(path, "more than " + std::to_string(kMaxObjectsPerFile) + " objects in one file");
    height_ = std::max(height_, depth);

    std::shared_ptr<const PrefabDesc> prefab;
    if (const Json* p = member(j, "prefab")) {
        if (!allowInstance) return fail(path, "prefab: the root of a prefab cannot itself be a prefab instance");
        prefab = instance(*p, path, depth, out);
        if (!prefab) return false;
        if (!name) path = parentPath + "/" + out.name;
    } else {
        if (!name) return fail(unnamed, "missing \"name\" (expected a non-empty string)");
        if (member(j, "overrides")) return fail(path, "overrides: only a prefab instance has overrides");
    }
    if (name) out.name = name->get<std::string>();

    if (const Json* tag = member(j, "tag")) {
        if (!tag->is_string()) return fail(path, "tag: expected a string, got " + describeJson(*tag));
        out.tag = tag->get<std::string>();
    }
    if (const Json* layer = member(j, "layer")) {
        int32_t v = 0;
        if (toInt32(*layer, v) != Fit::Ok || v < 0 || v > 31)
            return fail(path, "layer: expected an int from 0 to 31, got " + describeJson(*layer));
        out.layer = v;
    }
    if (const Json* active = member(j, "active")) {
        if (!active->is_boolean()) return fail(path, "active: expected true or false, got " + describeJson(*active));
        out.active = active->get<bool>();
    }
    if (const Json* t = member(j, "transform"))
        if (!transform(*t, path, out.transform)) return false;
    if (const Json* o = member(j, "overrides"))
        if (!overrides(*o, path, *prefab, out)) return false;

    if (const Json* comps = member(j, "components")) {
        if (!comps->is_array()) return fail(path, "components: expected an array of components, got " + describeJson(*comps));
        for (size_t i = 0; i < comps->size(); ++i) {
            ComponentDesc c;
            if (!component((*comps)[i], path, i, c)) return false;
            out.components.push_back(std::move(c));
        }
    }
    if (const Json* children = member(j, "children")) {
        if (!children->is_array()) return fail(path, "children: expected an array of objects, got " + describeJson(*children));
        for (size_t i = 0; i < children->size(); ++i) {
            ObjectDesc child;
            if (!object((*children)[i], path, path + "/children[" + std::to_string(i) + "]", depth + 1, true, child))
                return false;
            out.children.push_back(std::move(child));
        }
    }
    return true;
}

std::shared_ptr<const PrefabDesc> FileParser::instance(const Json& j, const std::string& path, int depth,
                                                       ObjectDesc& out) {
    if (!j.is_string()) {
        fail(path, "prefab: expected a prefab name, got " + describeJson(j));
        return nullptr;
    }
    const std::string& name = j.get_ref<const std::string&>();
    std::string why;
    auto prefab = prefabs_.get(name, including_, why);
    if (!prefab) {
        fail(path, "prefab " + quote(name) + ": " + why);
        return nullptr;
    }
    // Checked before copying, so that prefabs nesting prefabs cannot multiply without bound.
    if (depth + prefab->height - 1 > kMaxObjectDepth) {
        fail(path, "prefab " + quote(name) + ": nested more than " + std::to_string(kMaxObjectDepth) + " levels deep");
        return nullptr;
    }
    if (objects_ - 1 + prefab->objectCount > kMaxObjectsPerFile) {
        fail(path, "prefab " + quote(name) + ": more than " + std::to_string(kMaxObjectsPerFile) +
                       " objects in one file");
        return nullptr;
    }
    objects_ += prefab->objectCount - 1;
    height_ = std::max(height_, depth + prefab->height - 1);
    out = prefab->root;
    adoptOrigin(out, prefab->file);
    return prefab;
}

bool FileParser::transform(const Json& j, const std::string& path, TransformDesc& t) {
    if (!j.is_object())
        return fail(path, "transform: expected an object with position, rotation and scale, got " + describeJson(j));
    for (const auto& item : j.items()) {
        const std::string& key = item.key();
        Vec3* slot = key == "position" ? &t.position : key == "rotation" ? &t.rotation : key == "scale" ? &t.scale : nullptr;
        if (!slot) return fail(path, "transform: unknown key " + quote(key) + " (expected position, rotation or scale)");
        std::array<float, 4> f{};
        if (!toFloats(item.value(), 3, 3, f))
        {
            FieldType vec3;
            vec3.kind = Kind::Vec3;
            return fail(path, "transform." + key + ": expected " + vec3.describe() + ", got " + describeJson(item.value()));
        }
        *slot = Vec3(f[0], f[1], f[2]);
    }
    return true;
}

bool FileParser::component(const Json& j, const std::string& path, size_t index, ComponentDesc& out) {
    std::string at = "components[" + std::to_string(index) + "]";
    if (!j.is_object()) return fail(path, at + ": expected an object with \"type\", got " + describeJson(j));
    const Json* type = member(j, "type");
    if (!type) return fail(path, at + ": missing \"type\" (expected a component type name)");
    if (!type->is_string()) return fail(path, at + ": type: expected a component type name, got " + describeJson(*type));
    const std::string& typeName = type->get_ref<const std::string&>();
    out.type = Registry::instance().find(typeName);
    if (!out.type) return fail(path, "unknown component type " + quote(typeName));
    if (!out.type->create) return fail(path, "component type " + quote(typeName) + " is abstract and cannot be added");
    for (const auto& item : j.items()) {
        if (item.key() == "type") continue;
        std::string fieldName = typeName + "." + item.key();
        const FieldInfo* field = out.type->field(item.key());
        if (!field) return fail(path, fieldName + ": no such field");
        FieldDesc f;
        f.field = field;
        std::string why;
        if (!parseValue(item.value(), field->type, f.value, why)) return fail(path, fieldName + why);
        out.fields.push_back(std::move(f));
    }
    return true;
}

bool FileParser::overrides(const Json& j, const std::string& path, const PrefabDesc& prefab, ObjectDesc& out) {
    if (!j.is_object())
        return fail(path, "overrides: expected an object of \"PATH:Type.field\": value, got " + describeJson(j));
    for (const auto& item : j.items()) {
        std::string_view key = item.key();
        std::string at = "override " + quote(key);
        size_t colon = key.rfind(':');
        std::string_view objectPath = colon == std::string_view::npos ? std::string_view() : key.substr(0, colon);
        std::string_view typeField = colon == std::string_view::npos ? key : key.substr(colon + 1);
        size_t dot = typeField.find('.');
        bool malformed = dot == std::string_view::npos || dot == 0 || dot + 1 == typeField.size() ||
                         (colon != std::string_view::npos && objectPath.empty());
        if (!malformed && !objectPath.empty())
            for (std::string_view step : splitPath(objectPath)) malformed = malformed || step.empty();
        if (malformed) return fail(path, at + ": expected \"PATH:Type.field\", or \"Type.field\" for the prefab's root");

        ObjectDesc* target = &out;
        if (!objectPath.empty()) {
            for (std::string_view step : splitPath(objectPath)) {
                auto it = std::find_if(target->children.begin(), target->children.end(),
                                       [&](const ObjectDesc& c) { return c.name == step; });
                if (it == target->children.end())
                    return fail(path, at + ": prefab " + quote(prefab.name) + " has no object " + quote(objectPath));
                target = &*it;
            }
        }
        std::string_view typeName = typeField.substr(0, dot);
        std::string_view fieldName = typeField.substr(dot + 1);
        const TypeInfo* type = Registry::instance().find(typeName);
        if (!type) return fail(path, at + ": unknown component type " + quote(typeName));
        auto comp = std::find_if(target->components.begin(), target->components.end(),
                                 [&](const ComponentDesc& c) { return c.type->isA(*type); });
        if (comp == target->components.end())
            return fail(path, at + ": no " + std::string(typeName) + " component on " +
                                  (objectPath.empty() ? std::string("the prefab's root") : quote(objectPath)));
        std::string qualified = std::string(typeName) + "." + std::string(fieldName);
        const FieldInfo* field = type->field(fieldName);
        if (!field) return fail(path, at + ": " + qualified + ": no such field");
        FieldDesc f;
        f.field = field;
        std::string why;
        if (!parseValue(item.value(), field->type, f.value, why)) return fail(path, at + ": " + qualified + why);
        auto same = std::find_if(comp->fields.begin(), comp->fields.end(),
                                 [&](const FieldDesc& d) { return d.field == field; });
        if (same != comp->fields.end()) *same = std::move(f);
        else comp->fields.push_back(std::move(f));
    }
    return true;
}

std::shared_ptr<const SceneDesc> sceneFromJson(const Json& j, const std::string& label, PrefabLibrary& prefabs,
                                               std::string& error, std::atomic<float>* progress) {
    if (!j.is_object()) {
        error = label + ": expected an object with \"objects\", got " + describeJson(j);
        return nullptr;
    }
    for (const auto& item : j.items())
        if (item.key() != "objects") {
            error = label + ": unknown key " + quote(item.key()) + " (expected \"objects\")";
            return nullptr;
        }
    auto scene = std::make_shared<SceneDesc>();
    scene->file = label;
    const Json* objects = member(j, "objects");
    if (!objects) return scene;
    if (!objects->is_array()) {
        error = label + ": objects: expected an array of objects, got " + describeJson(*objects);
        return nullptr;
    }
    std::vector<std::string> including;
    FileParser parser(label, prefabs, including, error);
    for (size_t i = 0; i < objects->size(); ++i) {
        ObjectDesc root;
        if (!parser.object((*objects)[i], "", "/objects[" + std::to_string(i) + "]", 1, true, root)) return nullptr;
        scene->roots.push_back(std::move(root));
        if (progress) progress->store(0.6f + 0.3f * static_cast<float>(i + 1) / static_cast<float>(objects->size()));
    }
    scene->objectCount = parser.objects();
    return scene;
}

// A fault of ours must not escape a loader thread, where it would end the program.
template <typename F>
auto guarded(const std::string& label, std::string& error, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const std::exception& e) {
        error = label + ": cannot be read: " + e.what();
        return nullptr;
    }
}

}  // namespace

std::string describeJson(const Json& j) {
    std::string out;
    describeInto(j, 2, out);
    return out;
}

bool isAssetName(std::string_view name) {
    return !name.empty() && name.size() <= 200 && name[0] != '.' && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool readTextFile(const std::string& path, std::string& text, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st)) {
        error = "no such file " + path;
        return false;
    }
    if (!fs::is_regular_file(st)) {
        error = "cannot read " + path + ": not a regular file";
        return false;
    }
    auto size = fs::file_size(path, ec);
    if (!ec && size > kMaxDataFileBytes) {
        error = "cannot read " + path + ": larger than " + std::to_string(kMaxDataFileBytes >> 20) + " MiB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + path + ": read failed";
        return false;
    }
    text = std::move(buf).str();
    return true;
}

bool parseJsonText(std::string_view text, const std::string& label, Json& out, std::string& error) {
    try {
        out = Json::parse(text.begin(), text.end());
        return true;
    } catch (const Json::parse_error& e) {
        // The parser's own text, without its id and position: the position is given as line and
        // column below, counted from the byte offset it reports.
        std::string message = e.what();
        if (size_t at = message.find("parse error"); at != std::string::npos) {
            size_t colon = message.find(": ", at);
            if (colon != std::string::npos) message.erase(0, colon + 2);
        }
        size_t index = std::min<size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
        size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + index, '\n'));
        size_t lineStart = text.rfind('\n', index == 0 ? 0 : index - 1);
        size_t column = lineStart == std::string_view::npos || index == 0 ? index + 1 : index - lineStart;
        error = label + ": not valid JSON: " + message + " at line " + std::to_string(line) + ", column " +
                std::to_string(column);
    } catch (const Json::exception& e) {
        error = label + ": not valid JSON: " + e.what();
    }
    return false;
}

std::shared_ptr<const SceneDesc> parseSceneFile(const std::string& path, PrefabLibrary& prefabs, std::string& error,
                                                std::atomic<float>* progress) {
    std::string text;
    if (!readTextFile(path, text, error)) return nullptr;
    if (progress) progress->store(0.1f);
    return guarded(path, error, [&]() -> std::shared_ptr<const SceneDesc> {
        Json j;
        if (!parseJsonText(text, path, j, error)) return nullptr;
        text = std::string();
        if (progress) progress->store(0.6f);
        auto scene = sceneFromJson(j, path, prefabs, error, progress);
        if (scene && progress) progress->store(0.9f);
        return scene;
    });
}

std::shared_ptr<const SceneDesc> parseSceneText(std::string_view json, const std::string& fileLabel,
                                                PrefabLibrary& prefabs, std::string& error) {
    return guarded(fileLabel, error, [&]() -> std::shared_ptr<const SceneDesc> {
        Json j;
        if (!parseJsonText(json, fileLabel, j, error)) return nullptr;
        return sceneFromJson(j, fileLabel, prefabs, error, nullptr);
    });
}

std::shared_ptr<const PrefabDesc> parsePrefabText(std::string_view json, const std::string& fileLabel,
                                                  std::string prefabName, PrefabLibrary& prefabs,
                                                  std::vector<std::string>& including, std::string& error) {
    return guarded(fileLabel, error, [&]() -> std::shared_ptr<const PrefabDesc> {
        Json j;
        if (!parseJsonText(json, fileLabel, j, error)) return nullptr;
        auto prefab = std::make_shared<PrefabDesc>();
        prefab->name = std::move(prefabName);
        prefab->file = fileLabel;
        FileParser parser(fileLabel, prefabs, including, error);
        if (!parser.object(j, "", "/", 1, false, prefab->root)) return nullptr;
        prefab->objectCount = parser.objects();
        prefab->height = parser.height();
        return prefab;
    });
}

bool colourFromJson(const Json& j, Color& out) { return toColour(j, out); }

}  // namespace pb
