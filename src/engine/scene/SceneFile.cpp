/*
 * Reads scene and prefab JSON into descriptions, checking as much as can be known before objects
 * exist. FileParser walks the object tree and hands field values to parseValue, which follows the
 * registered field type. A prefab instance goes through PrefabLibrary, which may come back to
 * parsePrefabText with the same PrefabChain, so cycles and depth are tracked across files. Value
 * helpers return false with a message tail in `why`, FileParser turns that into a thrown
 * DataError, and guarded turns the exception into the error string of the public functions.
 */
#include "engine/scene/SceneFile.h"

#include "engine/core/DataReader.h"
#include "engine/scene/PrefabLibrary.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace pb {

namespace {

std::string quote(std::string_view s) { return quoteText(s); }

// Gives at least one step and keeps empty ones, so callers can refuse them: "A//B" gives "A", ""
// and "B". The steps are views into `path`, whose text must outlive them.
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

// ---- field values ---------------------------------------------------------------------------
// On failure `why` holds the rest of the message after "Type.field": ": expected ..." or, inside
// an array, "[2]: expected ...".

bool expected(std::string& why, const FieldType& t, const Json& got, std::string_view detail = {}) {
    why = ": expected " + t.describe() + ", got " + describeJson(got);
    if (!detail.empty()) why += " (" + std::string(detail) + ")";
    // The result is false in every case, so a caller can fill in `why` and fail in a single return
    // statement.
    return false;
}

// Takes the text apart from both ends: "@/Player/Arm:Grip" first loses its type "Grip", then
// splits into the root "Player" and the path "Arm". On failure `problem` is set and `r` may be
// half filled.
bool parseRefText(std::string_view s, RefDesc& r, std::string& problem) {
    r.text = std::string(s);
    if (s.empty() || s[0] != '@') {
        problem = "a reference starts with \"@/\" or \"@./\"";
        return false;
    }
    std::string_view body = s.substr(1);
    // The last colon starts the type, so an object name containing a colon can still be reached
    // when a type follows it: in "@/A:B:Grip" the path is "/A:B".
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
    // Refuses "@Player", and also "@:Grip", where nothing is left once the type is cut off.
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
        // The test above looked at one character, so ".hidden/Arm" gets this far; its first step
        // is neither "." nor "..", and it is refused here.
        if (!r.fromRoot && i == 0 && !dots) {
            problem = "a relative path starts with \"./\" or \"../\"";
            return false;
        }
    }
    if (r.fromRoot) {
        r.root = std::string(steps[0]);
        // Cuts off the root's name and the slash after it. For "Player" alone that would be 7
        // characters out of 6, so min keeps substr within range and the path becomes empty.
        body = body.substr(std::min(body.size(), steps[0].size() + 1));
    }
    r.path = std::string(body);
    return true;
}

// Checks a reference as far as the text allows; whether the object exists is found out when
// building. It relies on `out` being fresh, since null leaves it untouched.
bool parseReference(const Json& j, const FieldType& t, ValueDesc& out, std::string& why) {
    if (j.is_null()) return true;  // no reference: a Plain none
    if (!j.is_string()) return expected(why, t, j);
    std::string problem;
    RefDesc r;
    if (!parseRefText(j.get_ref<const std::string&>(), r, problem)) return expected(why, t, j, problem);
    // A type that can never fit a component field is refused now. For an object field the suffix
    // is just stored, and the builder checks that the object has such a component.
    if (t.kind == Kind::Component && r.type) {
        const TypeInfo& want = t.componentType();
        if (!r.type->isA(want)) return expected(why, t, j, r.type->name + " is not a " + want.name);
    }
    out.form = ValueDesc::Form::Reference;
    out.ref = std::make_shared<const RefDesc>(std::move(r));
    return true;
}

// Declared early because structs and values contain each other: parseStruct calls parseValue for
// its members, and parseValue calls parseStruct.
bool parseValue(const Json& j, const FieldType& t, ValueDesc& out, std::string& why);

// A struct: an object of named members (the others keep their defaults), or an array giving
// every member in order. A member's problem reads ".member: expected ...".
bool parseStruct(const Json& j, const FieldType& t, ValueDesc& out, std::string& why) {
    const StructInfo& s = *t.structInfo;
    const size_t n = s.members.size();
    out.form = ValueDesc::Form::Struct;
    // Sized for the full member list before anything is read, so that position i means member i in
    // both vectors, whatever order the file uses.
    out.elements.resize(n);
    out.present.assign(n, false);
    // Marks a member as present only after its value has parsed, and puts the member's name in
    // front of an inner message.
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
        // The array form has no names to tell which member is missing, so a struct of three
        // members given as [1, 2] is refused and not filled up with defaults.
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
    // Null is accepted and leaves `out` as a plain empty value.
    if (j.is_null()) return true;
    if (j.is_boolean()) {
        out.plain = Value(j.get<bool>());
        return true;
    }
    // Whole numbers are kept apart from those with a fraction: 3 is stored as an int and 3.0 as a
    // float.
    if (j.is_number_integer() || j.is_number_unsigned()) {
        int32_t v = 0;
        if (toInt32(j, v) != NumberFit::Ok) return expected(why, t, j, "out of range");
        out.plain = Value(v);
        return true;
    }
    if (j.is_number_float()) {
        float v = 0;
        if (toFloat(j, v) != NumberFit::Ok) return expected(why, t, j, "out of range");
        out.plain = Value(v);
        return true;
    }
    if (j.is_string()) {
        const std::string& text = j.get_ref<const std::string&>();
        // In a field of this kind a leading '@' makes the text a reference, with the same errors
        // for a bad path. A String field, in contrast, keeps such text as it is.
        if (!text.empty() && text[0] == '@') return parseReference(j, t, out, why);
        out.plain = Value(text);
        return true;
    }
    std::array<float, 4> f{};
    // The length picks the kind: [1, 2] becomes a Vec2 and [1, 2, 3] a Vec3. Other lengths fall
    // through to the message below.
    if (toFloats(j, 2, 3, f)) {
        out.plain = j.size() == 2 ? Value(Vec2(f[0], f[1])) : Value(Vec3(f[0], f[1], f[2]));
        return true;
    }
    return expected(why, t, j, "a bool, number, string, reference, [x, y] or [x, y, z]");
}

// `out` is fresh: nothing is reset here.
bool parseValue(const Json& j, const FieldType& t, ValueDesc& out, std::string& why) {
    // The field's type decides how the JSON is read, and the cases return from within. A break
    // means that the type lacks what its case needs, such as an array without an element type, and
    // leads to the message at the end.
    switch (t.kind) {
        case Kind::Bool:
            if (!j.is_boolean()) return expected(why, t, j);
            out.plain = Value(j.get<bool>());
            return true;
        case Kind::Int: {
            int32_t v = 0;
            // A number that is too large gets a message of its own, so the reader learns that the
            // kind was right and the size was not.
            switch (toInt32(j, v)) {
                case NumberFit::Ok: out.plain = Value(v); return true;
                case NumberFit::Range: return expected(why, t, j, "out of range");
                default: return expected(why, t, j);
            }
        }
        case Kind::Float: {
            float v = 0;
            switch (toFloat(j, v)) {
                case NumberFit::Ok: out.plain = Value(v); return true;
                case NumberFit::Range: return expected(why, t, j, "out of range");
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
            if (!colourFromJson(j, c)) return expected(why, t, j, kColourForms);
            out.plain = Value(c);
            return true;
        }
        case Kind::Enum:
            // Enums travel as their names; the field's setter maps the name to the value.
            if (!j.is_string() || !t.enumInfo || !t.enumInfo->valueOf(j.get_ref<const std::string&>()))
                return expected(why, t, j);
            out.plain = Value(j.get<std::string>());
            return true;
        case Kind::Object: return parseReference(j, t, out, why);
        case Kind::Component:
            if (!t.componentType) break;
            return parseReference(j, t, out, why);
        case Kind::Array:
            if (!t.element) break;
            if (!j.is_array()) return expected(why, t, j);
            out.form = ValueDesc::Form::Array;
            // The new elements are default-made, which gives the recursive calls the fresh `out`
            // they rely on.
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
        case Kind::Any: return parseAny(j, t, out, why);
        default: break;
    }
    why = ": a field of kind " + std::string(kindName(t.kind)) + " cannot be set from a file";
    return false;
}

// Objects that came in through a prefab remember the prefab file, for build-time messages.
void adoptOrigin(ObjectDesc& o, const std::string& file) {
    // Fills in empty origins alone, so the innermost file wins: when prefab A contains prefab B,
    // the values from B were marked while A was being read and keep B's file when A is copied into
    // a scene.
    for (auto& c : o.components)
        for (auto& f : c.fields)
            if (f.origin.empty()) f.origin = file;
    for (auto& child : o.children) adoptOrigin(child, file);
}

// ---- objects --------------------------------------------------------------------------------

// Where an object sits before its name is known: "/objects[2]", "/Player/children[0]", or "/"
// for a prefab's root. Made into text only for a message.
struct Place {
    // Held by reference, so the parent's path must outlive the Place.
    const std::string& parent;
    std::string_view list;  // "objects" or "children"; empty for a prefab's root
    size_t index = 0;
    std::string text() const {
        return list.empty() ? "/" : parent + "/" + std::string(list) + "[" + std::to_string(index) + "]";
    }
};

// Reads the object trees of one file. A fault throws the DataError of its one line.
class FileParser {
public:
    // chain.depth is the level of this file's root in the whole tree: at depth 3, base_ is 2, and
    // an object at depth 1 here sits at level 3. The library adds a prefab's name to the chain
    // before parsing it, so a chain without names means a scene.
    FileParser(const std::string& label, PrefabLibrary& prefabs, PrefabChain& chain)
        : reader_(label), prefabs_(prefabs), chain_(chain), base_(chain.depth - 1), nested_(!chain.names.empty()) {}

    // `depth` counts levels within this file, the root being 1.
    void object(const Json& j, const Place& place, int depth, bool allowInstance, ObjectDesc& out);

    size_t objects() const { return objects_; }
    int height() const { return height_; }
    const DataReader& reader() const { return reader_; }

private:
    std::shared_ptr<const PrefabDesc> instance(const Json& j, const std::string& path, int depth, ObjectDesc& out);
    void transform(const Json& j, const std::string& path, TransformDesc& t);
    void component(const Json& j, const std::string& path, size_t index, ComponentDesc& out);
    void overrides(const Json& j, const std::string& path, const PrefabDesc& prefab, ObjectDesc& out);
    void field(const std::string& path, const std::string& prefix, const FieldInfo& info, const Json& j, FieldDesc& f);
    [[noreturn]] void tooDeep(const std::string& path, const std::string& prefix);

    DataReader reader_;
    PrefabLibrary& prefabs_;
    // Shared with the parsers of the files around this one; instance changes its depth for the
    // length of one library call.
    PrefabChain& chain_;
    int base_;     // levels above this file's roots, when it is a prefab expanded inside another tree
    bool nested_;  // this file is a prefab being expanded
    // Includes the objects brought in by expanded prefabs.
    size_t objects_ = 0;
    // Deepest level reached, counted from this file's root as 1 and including expanded prefabs.
    // For a prefab it becomes PrefabDesc::height.
    int height_ = 0;
};

// Reads one object and recurses into its children. The order matters for an instance: the prefab's
// tree is copied into `out` first, then the object's own name, tag, layer and transform replace
// the copied ones, then overrides are applied, and finally its own components and children are
// added after the prefab's.
void FileParser::object(const Json& j, const Place& place, int depth, bool allowInstance, ObjectDesc& out) {
    if (!j.is_object()) reader_.expected(place.text(), "an object", j);

    const std::string& parentPath = place.parent;
    std::string path;
    const Json* name = DataReader::find(j, "name");
    if (name) {
        if (!name->is_string() || name->get_ref<const std::string&>().empty())
            reader_.expected(place.text() + ": name", "a non-empty string", *name);
        const std::string& n = name->get_ref<const std::string&>();
        if (n.find('/') != std::string::npos)
            reader_.fail(place.text(), "name: " + quote(n) + " contains \"/\", which separates path steps");
        path.reserve(parentPath.size() + 1 + n.size());
        path.append(parentPath).append("/").append(n);
    } else {
        // Stands in for the name in messages until a prefab supplies one.
        path = place.text();
    }
    reader_.onlyKeys(j, path,
                     {"name", "tag", "layer", "active", "transform", "components", "children", "prefab", "overrides"});

    // Checked before anything nested is read, prefabs included, so that no chain of files can
    // exhaust the stack.
    if (base_ + depth > kMaxObjectDepth) tooDeep(path, "");
    // Counts this object itself; for an instance, the rest of the prefab's objects are added in
    // instance.
    if (++objects_ > kMaxObjectsPerFile)
        reader_.fail(path, "more than " + std::to_string(kMaxObjectsPerFile) + " objects in one file");
    height_ = std::max(height_, depth);

    std::shared_ptr<const PrefabDesc> prefab;
    if (const Json* p = DataReader::find(j, "prefab")) {
        if (!allowInstance) reader_.fail(path, "prefab: the root of a prefab cannot itself be a prefab instance");
        // Overwrites the whole of `out`, so it has to come before the first value written there.
        prefab = instance(*p, path, depth, out);
        // The prefab's own root name is known now, so later messages say "/Crate" where they would
        // have said "/objects[2]".
        if (!name) path = parentPath + "/" + out.name;
    } else {
        if (!name) reader_.fail(path, "missing \"name\" (expected a non-empty string)");
        if (DataReader::find(j, "overrides")) reader_.fail(path, "overrides: only a prefab instance has overrides");
    }
    if (name) out.name = name->get<std::string>();

    if (const Json* tag = DataReader::find(j, "tag")) out.tag = reader_.string(*tag, path + ": tag");
    if (const Json* layer = DataReader::find(j, "layer")) {
        int32_t v = 0;
        if (toInt32(*layer, v) != NumberFit::Ok || v < 0 || v > 31)
            reader_.expected(path + ": layer", "an int from 0 to 31", *layer);
        out.layer = v;
    }
    if (const Json* active = DataReader::find(j, "active")) out.active = reader_.boolean(*active, path + ": active");
    if (const Json* t = DataReader::find(j, "transform")) transform(*t, path, out.transform);
    // `prefab` cannot be null here, since overrides on an object without one were refused above.
    // Running before the lists below are read means that an override reaches what came from the
    // prefab and not the components and children added at this place.
    if (const Json* o = DataReader::find(j, "overrides")) overrides(*o, path, *prefab, out);

    if (const Json* comps = DataReader::find(j, "components")) {
        if (!comps->is_array()) reader_.expected(path + ": components", "an array of components", *comps);
        out.components.reserve(out.components.size() + comps->size());
        // The reference from emplace_back stays valid during the call, because component writes to
        // the new element and does not add to this list.
        for (size_t i = 0; i < comps->size(); ++i) component((*comps)[i], path, i, out.components.emplace_back());
    }
    if (const Json* children = DataReader::find(j, "children")) {
        if (!children->is_array()) reader_.expected(path + ": children", "an array of objects", *children);
        out.children.reserve(out.children.size() + children->size());
        for (size_t i = 0; i < children->size(); ++i)
            object((*children)[i], Place{path, "children", i}, depth + 1, true, out.children.emplace_back());
    }
}

// Met inside a prefab, the line names the place, and the files around it pass the line on as it is
// rather than each adding its own: a long chain of files still gives a short line.
void FileParser::tooDeep(const std::string& path, const std::string& prefix) {
    std::string what = prefix + "nested more than " + std::to_string(kMaxObjectDepth) + " levels deep";
    if (!nested_) reader_.fail(path, what);
    // The nested parse ends in guarded, which reduces the exception to text. This flag is how the
    // parsers further out learn that the text is final.
    chain_.tooDeep = true;
    throw DataError(what + " (at " + reader_.file() + ": " + path + ")");
}

// Gets the prefab, tests the limits with its stored size, then copies its tree into `out`. The
// returned pointer lets the caller name the prefab in messages about overrides.
std::shared_ptr<const PrefabDesc> FileParser::instance(const Json& j, const std::string& path, int depth,
                                                       ObjectDesc& out) {
    if (!j.is_string()) reader_.expected(path + ": prefab", "a prefab name", j);
    const std::string& name = j.get_ref<const std::string&>();
    std::string why;
    const int outer = chain_.depth;
    // Tells a nested parser where its root will sit: with base_ 2 and depth 2 this is 4, so its
    // own base_ becomes 3. The old depth is put back afterwards for the siblings that follow.
    chain_.depth = base_ + depth;
    // A cached prefab comes back without being parsed, so its height is tested again below against
    // the place it takes here.
    auto prefab = prefabs_.get(name, chain_, why);
    chain_.depth = outer;
    if (!prefab) {
        // Inside a prefab the finished line goes on unchanged; the scene, which is not nested,
        // adds its own place to it once.
        if (chain_.tooDeep && nested_) throw DataError(why);
        reader_.fail(path, "prefab " + quote(name) + ": " + why);
    }
    // Checked before copying, so that prefabs nesting prefabs cannot multiply without bound.
    if (base_ + depth + prefab->height - 1 > kMaxObjectDepth) tooDeep(path, "prefab " + quote(name) + ": ");
    // The instance and the prefab's root are the same object, already counted, hence the minus
    // one: 10 objects so far and a prefab of 5 make 14.
    if (objects_ - 1 + prefab->objectCount > kMaxObjectsPerFile)
        reader_.fail(path, "prefab " + quote(name) + ": more than " + std::to_string(kMaxObjectsPerFile) +
                               " objects in one file");
    objects_ += prefab->objectCount - 1;
    // The prefab's root takes this object's level, so depth 3 and height 2 reach level 4.
    height_ = std::max(height_, depth + prefab->height - 1);
    // A full copy, because the cached prefab is shared and the edits that follow must not show up
    // in its other instances.
    out = prefab->root;
    // Done before the overrides are read, so that values written in this file keep an empty
    // origin.
    adoptOrigin(out, prefab->file);
    return prefab;
}

// Parts left out of the JSON keep what `t` already holds, which for an instance is the prefab's
// own transform.
void FileParser::transform(const Json& j, const std::string& path, TransformDesc& t) {
    if (!j.is_object()) reader_.expected(path + ": transform", "an object with position, rotation and scale", j);
    reader_.onlyKeys(j, path + ": transform", {"position", "rotation", "scale"});
    for (const auto& item : j.items()) {
        const std::string& key = item.key();
        // The last branch can take "scale" for granted because onlyKeys has refused other names.
        Vec3* slot = key == "position" ? &t.position : key == "rotation" ? &t.rotation : &t.scale;
        *slot = reader_.vec3(item.value(), path + ": transform." + key);
    }
}

void FileParser::field(const std::string& path, const std::string& prefix, const FieldInfo& info, const Json& j,
                       FieldDesc& f) {
    f.field = &info;
    std::string why;
    // `why` starts with its own separator, so it can follow the prefix directly: "Grip.force" and
    // ": expected ..." make one message.
    if (!parseValue(j, info.type, f.value, why)) reader_.fail(path, prefix + why);
}

void FileParser::component(const Json& j, const std::string& path, size_t index, ComponentDesc& out) {
    // Names a component by its position, for faults found before its type is known; later messages
    // use the type name.
    auto at = [&] { return path + ": components[" + std::to_string(index) + "]"; };
    if (!j.is_object()) reader_.expected(at(), "an object with \"type\"", j);
    const Json* type = DataReader::find(j, "type");
    if (!type) reader_.fail(at(), "missing \"type\" (expected a component type name)");
    if (!type->is_string()) reader_.expected(at() + ": type", "a component type name", *type);
    const std::string& typeName = type->get_ref<const std::string&>();
    out.type = Registry::instance().find(typeName);
    if (!out.type) reader_.fail(path, "unknown component type " + quote(typeName));
    // A type without a create function can be referred to but not added.
    if (!out.type->create) reader_.fail(path, "component type " + quote(typeName) + " is abstract and cannot be added");
    // One entry is "type", which is known to exist here, so the subtraction cannot go below zero.
    out.fields.reserve(j.size() - 1);
    for (const auto& item : j.items()) {
        if (item.key() == "type") continue;
        std::string fieldName = typeName + "." + item.key();
        const FieldInfo* info = out.type->field(item.key());
        if (!info) reader_.fail(path, fieldName + ": no such field");
        field(path, fieldName, *info, item.value(), out.fields.emplace_back());
    }
}

// Changes single fields in the copied tree. "Arm/Hand:Grip.force" walks from the instance's root
// to child "Arm" and its child "Hand", then sets the field "force" of its "Grip" component;
// without a colon the root's own component is meant.
void FileParser::overrides(const Json& j, const std::string& path, const PrefabDesc& prefab, ObjectDesc& out) {
    if (!j.is_object()) reader_.expected(path + ": overrides", "an object of \"PATH:Type.field\": value", j);
    for (const auto& item : j.items()) {
        std::string_view key = item.key();
        std::string at = "override " + quote(key);
        // The last colon separates path from type, so object names in the path may contain colons.
        size_t colon = key.rfind(':');
        std::string_view objectPath = colon == std::string_view::npos ? std::string_view() : key.substr(0, colon);
        std::string_view typeField = colon == std::string_view::npos ? key : key.substr(colon + 1);
        size_t dot = typeField.find('.');
        // Wants text on both sides of the dot. A colon with nothing before it is refused as well:
        // the root is written by leaving the colon out.
        bool malformed = dot == std::string_view::npos || dot == 0 || dot + 1 == typeField.size() ||
                         (colon != std::string_view::npos && objectPath.empty());
        if (!malformed && !objectPath.empty())
            for (std::string_view step : splitPath(objectPath)) malformed = malformed || step.empty();
        if (malformed)
            reader_.fail(path, at + ": expected \"PATH:Type.field\", or \"Type.field\" for the prefab's root");

        ObjectDesc* target = &out;
        if (!objectPath.empty()) {
            for (std::string_view step : splitPath(objectPath)) {
                // Where several children share a name, the first one is taken.
                auto it = std::find_if(target->children.begin(), target->children.end(),
                                       [&](const ObjectDesc& c) { return c.name == step; });
                if (it == target->children.end())
                    reader_.fail(path, at + ": prefab " + quote(prefab.name) + " has no object " + quote(objectPath));
                target = &*it;
            }
        }
        std::string_view typeName = typeField.substr(0, dot);
        std::string_view fieldName = typeField.substr(dot + 1);
        const TypeInfo* type = Registry::instance().find(typeName);
        if (!type) reader_.fail(path, at + ": unknown component type " + quote(typeName));
        // Accepts a component derived from the named type, and the first that fits is used when
        // there are several.
        auto comp = std::find_if(target->components.begin(), target->components.end(),
                                 [&](const ComponentDesc& c) { return c.type->isA(*type); });
        if (comp == target->components.end())
            reader_.fail(path, at + ": no " + std::string(typeName) + " component on " +
                                   (objectPath.empty() ? std::string("the prefab's root") : quote(objectPath)));
        std::string qualified = std::string(typeName) + "." + std::string(fieldName);
        // Looked up on the type written in the key, not on the type of the component that was
        // found.
        const FieldInfo* info = type->field(fieldName);
        if (!info) reader_.fail(path, at + ": " + qualified + ": no such field");
        FieldDesc f;
        field(path, at + ": " + qualified, *info, item.value(), f);
        // Replaces the prefab's entry in place, so the field keeps its turn in the setting order
        // and is set once. A field the prefab left out goes to the end.
        auto same =
            std::find_if(comp->fields.begin(), comp->fields.end(), [&](const FieldDesc& d) { return d.field == info; });
        if (same != comp->fields.end()) *same = std::move(f);
        else comp->fields.push_back(std::move(f));
    }
}

std::shared_ptr<const SceneDesc> sceneFromJson(const Json& j, const std::string& label, PrefabLibrary& prefabs,
                                               std::atomic<float>* progress) {
    // A fresh chain has no names and depth 1, which gives the parser base_ 0 and marks it as not
    // nested.
    PrefabChain chain;
    FileParser parser(label, prefabs, chain);
    const DataReader& reader = parser.reader();
    if (!j.is_object()) reader.expected("", "an object with \"objects\"", j);
    // A level's "note" says what the level is to its reader; the game has no use for it.
    reader.onlyKeys(j, "", {"objects", "note"});
    if (const Json* note = DataReader::find(j, "note")) reader.string(*note, "note");
    auto scene = std::make_shared<SceneDesc>();
    scene->file = label;
    const Json* objects = DataReader::find(j, "objects");
    // A file without "objects" is a valid, empty scene.
    if (!objects) return scene;
    if (!objects->is_array()) reader.expected("objects", "an array of objects", *objects);
    scene->roots.reserve(objects->size());
    const std::string none;
    for (size_t i = 0; i < objects->size(); ++i) {
        parser.object((*objects)[i], Place{none, "objects", i}, 1, true, scene->roots.emplace_back());
        // Covers the stretch from 0.6 to 0.9 in equal shares per root: after the second of four
        // roots the value is 0.75.
        if (progress) progress->store(0.6f + 0.3f * static_cast<float>(i + 1) / static_cast<float>(objects->size()));
    }
    scene->objectCount = parser.objects();
    return scene;
}

// Faults in the file end as its one error line; a fault of ours must not escape a loader thread
// either, where it would end the program.
template <typename F>
auto guarded(const std::string& label, std::string& error, F&& f) -> decltype(f()) {
    // Three ways lead to a null result: f returns null having set `error` itself, or one of the
    // two handlers below sets it.
    try {
        return f();
    } catch (const DataError& e) {
        // Taken over as it stands, while the handler below puts the label in front of messages
        // that know nothing of the file.
        error = e.what();
    } catch (const std::exception& e) {
        error = label + ": cannot be read: " + e.what();
    }
    return nullptr;
}

}  // namespace

// Reports progress as 0.1 once the file is read, 0.6 once the JSON is parsed and 0.9 at the end,
// with the roots in between. `progress` may be null.
std::shared_ptr<const SceneDesc> parseSceneFile(const std::string& path, PrefabLibrary& prefabs, std::string& error,
                                                std::atomic<float>* progress) {
    std::string text;
    if (!readTextFile(path, text, error)) return nullptr;
    if (progress) progress->store(0.1f);
    return guarded(path, error, [&]() -> std::shared_ptr<const SceneDesc> {
        Json j;
        if (!parseJsonText(text, path, j, error)) return nullptr;
        // The parsed JSON no longer needs the text, so a large file is not held in memory while
        // the descriptions grow.
        text = std::string();
        if (progress) progress->store(0.6f);
        auto scene = sceneFromJson(j, path, prefabs, progress);
        // The scene holds its own copies of names and values and points into the registry for
        // types, so the JSON can go before it.
        freeJson(j);
        if (progress) progress->store(0.9f);
        return scene;
    });
}

// Same path as parseSceneFile without the file reading and the progress. The label ends up in
// messages and as the scene's file.
std::shared_ptr<const SceneDesc> parseSceneText(std::string_view json, const std::string& fileLabel,
                                                PrefabLibrary& prefabs, std::string& error) {
    return guarded(fileLabel, error, [&]() -> std::shared_ptr<const SceneDesc> {
        Json j;
        if (!parseJsonText(json, fileLabel, j, error)) return nullptr;
        auto scene = sceneFromJson(j, fileLabel, prefabs, nullptr);
        freeJson(j);
        return scene;
    });
}

// Expects the caller to have put this prefab's name on `chain`, as PrefabLibrary::get does; that
// makes the parser treat the file as nested and lets a prefab that includes itself be noticed.
std::shared_ptr<const PrefabDesc> parsePrefabText(std::string_view json, const std::string& fileLabel,
                                                  std::string prefabName, PrefabLibrary& prefabs, PrefabChain& chain,
                                                  std::string& error) {
    return guarded(fileLabel, error, [&]() -> std::shared_ptr<const PrefabDesc> {
        Json j;
        if (!parseJsonText(json, fileLabel, j, error)) return nullptr;
        auto prefab = std::make_shared<PrefabDesc>();
        prefab->name = std::move(prefabName);
        prefab->file = fileLabel;
        FileParser parser(fileLabel, prefabs, chain);
        const std::string none;
        // The empty list name makes the root's place read "/", and the false refuses a root that
        // is itself an instance.
        parser.object(j, Place{none, {}, 0}, 1, false, prefab->root);
        // Object count and height include nested prefabs. They are stored with the prefab so that
        // FileParser::instance can test its limits without walking the tree.
        prefab->objectCount = parser.objects();
        prefab->height = parser.height();
        freeJson(j);
        return prefab;
    });
}

}  // namespace pb
