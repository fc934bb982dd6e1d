/*
 * Builds live objects from parsed descriptions in two passes. Builder::create makes the objects
 * and components and queues each component; Builder::setFields then resolves references, sets the
 * queued values and runs the checks. buildScene and buildPrefab differ mainly in the roots they
 * put in searchRoots, which must be filled between the two passes. The first failure writes its
 * line to the shared error string and stops the work, leaving what was already made in the engine.
 */
#include "engine/scene/SceneBuilder.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/scene/PrefabLibrary.h"
#include "engine/scene/SceneDesc.h"

#include <algorithm>

namespace pb {

namespace {

// Serves one build. The description given to create must stay alive and unchanged until setFields
// returns, because the queue points into it.
class Builder {
public:
    Builder(Engine& engine, const std::string& file, std::string& error)
        : engine_(engine), file_(file), error_(error) {}

    // Objects and components now; fields once everything exists, so references can point anywhere.
    GameObject* create(const ObjectDesc& d, GameObject* parent, const std::string& parentPath);
    bool setFields();

    // Where "@/Name" looks, in order; the first root of that name wins.
    std::vector<GameObject*> searchRoots;

private:
    // A component waiting for its fields. `path` is put together from the names in the description
    // and is used in messages.
    struct Pending {
        Component* component;
        const ComponentDesc* desc;
        std::string path;
    };

    GameObject* resolve(const RefDesc& r, GameObject* holder) const;
    bool toValue(const ValueDesc& v, const FieldType& type, GameObject* holder, Value& out, std::string& why) const;

    Engine& engine_;
    const std::string& file_;
    std::string& error_;
    std::vector<Pending> pending_;
};

// Works depth first and queues a parent's components before those of its children, so fields are
// later set in that order too. Null means error_ is already written, and the callers up the
// recursion just pass it on.
GameObject* Builder::create(const ObjectDesc& d, GameObject* parent, const std::string& parentPath) {
    GameObject* obj = engine_.createObject(d.name, parent);
    obj->setTag(d.tag);
    obj->setLayer(d.layer);
    obj->transform().setLocalPosition(d.transform.position);
    obj->transform().setLocalRotation(quatFromEuler(d.transform.rotation));
    obj->transform().setLocalScale(d.transform.scale);
    if (!d.active) obj->setActive(false);
    std::string path = parentPath + "/" + d.name;
    for (const ComponentDesc& c : d.components) {
        Component* comp = obj->addComponent(*c.type);
        if (!comp) {
            error_ = file_ + ": " + path + ": component type \"" + c.type->name + "\" cannot be added";
            return nullptr;
        }
        pending_.push_back({comp, &c, path});
    }
    for (const ObjectDesc& child : d.children)
        if (!create(child, obj, path)) return nullptr;
    return obj;
}

// "@/Player/Arm" looks for a root "Player" and then follows "Arm" from it; a relative reference
// starts at the holder. If the first root of that name lacks the path, the result is null and
// later roots with the same name are not tried.
GameObject* Builder::resolve(const RefDesc& r, GameObject* holder) const {
    GameObject* start = holder;
    if (r.fromRoot) {
        auto it =
            std::find_if(searchRoots.begin(), searchRoots.end(), [&](GameObject* g) { return g->name() == r.root; });
        if (it == searchRoots.end()) return nullptr;
        start = *it;
    }
    Transform* t = start->transform().find(r.path);
    return t ? &t->gameObject() : nullptr;
}

// Turns a parsed value into a final one, recursing through arrays and structs. On failure each
// level puts its own place in front of the inner message, so a bad reference may read "[2].target:
// reference ...".
bool Builder::toValue(const ValueDesc& v, const FieldType& type, GameObject* holder, Value& out,
                      std::string& why) const {
    switch (v.form) {
        case ValueDesc::Form::Plain: out = v.plain; return true;
        case ValueDesc::Form::Array: {
            ValueArray items(v.elements.size());
            for (size_t i = 0; i < v.elements.size(); ++i) {
                std::string sub;
                if (!toValue(v.elements[i], *type.element, holder, items[i], sub)) {
                    why = "[" + std::to_string(i) + "]" + sub;
                    return false;
                }
            }
            out = Value(std::move(items));
            return true;
        }
        case ValueDesc::Form::Struct: {
            // Members the file left out keep the struct's defaults.
            const StructInfo& s = *type.structInfo;
            ValueArray items = *s.defaults.getIf<ValueArray>();
            // With three members of which the file gave the second, positions 0 and 2 are skipped.
            // A reference member written as null does count as present, so it replaces the default
            // with an empty value.
            for (size_t i = 0; i < v.elements.size() && i < items.size(); ++i) {
                if (!v.present[i]) continue;
                std::string sub;
                if (!toValue(v.elements[i], s.members[i].type, holder, items[i], sub)) {
                    why = "." + s.members[i].name + sub;
                    return false;
                }
            }
            out = Value(std::move(items));
            return true;
        }
        // Leaves the switch for the reference code below, which is reached by this form alone.
        case ValueDesc::Form::Reference: break;
    }
    const std::string expected = " (expected " + type.describe() + ")";
    GameObject* target = resolve(*v.ref, holder);
    if (!target) {
        why = ": reference \"" + v.ref->text + "\" resolves to nothing" + expected;
        return false;
    }
    // The suffix written in the file goes first: for a component field, parsing has made sure that
    // it names the field's type or one derived from it. Without a suffix a component field
    // supplies its own type, and other fields take the object itself.
    const TypeInfo* want = v.ref->type;
    if (!want && type.kind == Kind::Component) want = &type.componentType();
    if (!want) {
        out = Value(target);
        return true;
    }
    Component* c = target->getComponent(*want);
    if (!c) {
        why = ": reference \"" + v.ref->text + "\" resolves to " + target->path() + ", which has no " + want->name +
              expected;
        return false;
    }
    // An object field given "@path:Type" takes the object, once it is known to have the component.
    out = type.kind == Kind::Object ? Value(target) : Value(c);
    return true;
}

// Sets the fields of all queued components before the first check runs, so a check can look at
// other components and find their values in place. Fields set before a failure are not rolled
// back.
bool Builder::setFields() {
    for (const Pending& p : pending_) {
        GameObject* holder = p.component->gameObject();
        for (const FieldDesc& f : p.desc->fields) {
            Value value;
            std::string why;
            bool ok = toValue(f.value, f.field->type, holder, value, why);
            // A value can resolve and still be turned down by the field's setter, so that refusal
            // gets its own message.
            if (ok && !f.field->set(*p.component, value)) {
                why = ": value does not fit (expected " + f.field->type.describe() + ")";
                ok = false;
            }
            if (!ok) {
                // Names the prefab file a value came from, since error_ otherwise begins with the
                // file being built, where the value may not appear.
                std::string from = f.origin.empty() ? "" : " (from " + f.origin + ")";
                error_ = file_ + ": " + p.path + from + ": " + p.desc->type->name + "." + f.field->name + why;
                return false;
            }
        }
    }
    // Checks that need the whole tree: structs that check themselves (a binding names a real
    // operation) in any component's fields, then each component's own.
    for (const Pending& p : pending_) {
        // Walks up the base types so that inherited fields are checked too; messages still name
        // the component's own type.
        for (const TypeInfo* t = p.desc->type; t; t = t->base)
            for (const FieldInfo& f : t->fields) {
                // Skips reading the value when the field is static or its type has nothing to
                // check.
                if (f.isStatic || !f.type.hasChecks()) continue;
                std::string why = f.type.check(f.get(*p.component));
                if (!why.empty()) {
                    error_ = file_ + ": " + p.path + ": " + p.desc->type->name + ": " + f.name + why;
                    return false;
                }
            }
        std::string why = p.component->validateLoaded();
        if (!why.empty()) {
            error_ = file_ + ": " + p.path + ": " + p.desc->type->name + ": " + why;
            return false;
        }
    }
    return true;
}

// Takes one kind of root per call, so that the caller decides which kind is searched first.
void appendRoots(Engine& engine, bool persistent, std::vector<GameObject*>& out) {
    for (GameObject* g : engine.roots())
        if (g->isPersistent() == persistent) out.push_back(g);
}

}  // namespace

// Searches the roots made here and the persistent ones. Other roots in the engine are left out, so
// a reference cannot reach them by name.
bool buildScene(Engine& engine, const SceneDesc& scene, PrefabLibrary&, std::string& error) {
    Builder b(engine, scene.file, error);
    for (const ObjectDesc& root : scene.roots) {
        GameObject* g = b.create(root, nullptr, "");
        if (!g) return false;
        b.searchRoots.push_back(g);
    }
    appendRoots(engine, true, b.searchRoots);
    return b.setFields();
}

GameObject* buildPrefab(Engine& engine, std::string_view prefabName, PrefabLibrary& prefabs, GameObject* parent,
                        std::string& error) {
    std::string why;
    // Holding this pointer keeps the description alive until setFields is done, even if the
    // library's cache is cleared meanwhile.
    auto prefab = prefabs.get(prefabName, why);
    if (!prefab) {
        error = "prefab \"" + std::string(prefabName) + "\": " + why;
        return nullptr;
    }
    Builder b(engine, prefab->file, error);
    GameObject* root = b.create(prefab->root, parent, "");
    if (!root) return nullptr;
    // Goes in before the engine's roots, so that "@/Name" prefers this instance to an object of
    // the same name elsewhere, another instance of the same prefab included.
    b.searchRoots.push_back(root);
    appendRoots(engine, false, b.searchRoots);
    appendRoots(engine, true, b.searchRoots);
    return b.setFields() ? root : nullptr;
}

}  // namespace pb
