/*
 * Works out whether each object is active in its hierarchy and runs component callbacks when that
 * changes. setActive and onParentChanged both lead to refreshActive, which settles this object
 * first and then recurses into its children. Lookups and messages walk the same component list,
 * filtered by registered type or operation name. Callbacks and operations may change objects in
 * the middle of a walk, so those loops index the list and read the state again after a call.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace pb {

GameObject::GameObject(Engine& engine, std::string name, uint64_t order, int scene)
    : engine_(engine), name_(std::move(name)), order_(order), scene_(scene) {}

GameObject::~GameObject() = default;

GameObject* GameObject::parent() const {
    Transform* p = transform_.parent();
    return p ? &p->gameObject() : nullptr;
}

GameObject* GameObject::child(std::string_view path) const {
    Transform* t = transform_.find(path);
    return t ? &t->gameObject() : nullptr;
}

std::string GameObject::path() const {
    std::string out;
    for (const GameObject* g = this; g; g = g->parent()) out.insert(0, "/" + g->name_);
    return out;
}

// Under an inactive parent only activeSelf_ changes; the callbacks wait until the parent becomes
// active.
void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    GameObject* p = parent();
    refreshActive(p ? p->activeInHierarchy_ : true);
}

void GameObject::refreshActive(bool parentActive) {
    const bool now = activeSelf_ && parentActive && built_ && !destroyPending_;
    // With no change here the children would be passed the same value as before, so the whole
    // subtree is skipped.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (now) {
        // The size is read on each turn because awake may add components. addComponent has already
        // woken those, and the flags below keep them from being woken twice.
        for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
            Component& c = *components_[i];
            if (!c.awoken_) {
                // Set before the call so that a nested refresh from inside awake does not run it
                // again.
                c.awoken_ = true;
                c.awake();
            }
            // awake may have deactivated the object or disabled the component, so both are checked
            // after it.
            if (activeInHierarchy_ && c.enabled_ && !c.enableCalled_) {
                c.enableCalled_ = true;
                c.onEnable();
                engine_.queueStart(c);
            }
        }
    } else {
        for (size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            engine_.stopRoutines(c);
            // Pairs onDisable with an earlier onEnable: a component that was never enabled gets
            // none.
            if (c.enableCalled_) {
                c.enableCalled_ = false;
                c.onDisable();
            }
        }
    }
    // Children follow whatever this object ended up as; a callback may have flipped it again.
    std::vector<Transform*> kids = transform_.children();
    // Walking a copy keeps the loop valid when a callback reparents a child.
    for (Transform* t : kids) t->gameObject().refreshActive(activeInHierarchy_);
}

void GameObject::onParentChanged() {
    GameObject* p = parent();
    if (p && p->scene_ != scene_) {
        int scene = p->scene_;
        // The whole subtree takes the parent's scene before the refresh below, so callbacks
        // already see the new handle. An object left without a parent keeps its scene.
        std::vector<GameObject*> stack{this};
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            g->scene_ = scene;
            for (Transform* t : g->transform_.children()) stack.push_back(&t->gameObject());
        }
    }
    refreshActive(p ? p->activeInHierarchy_ : true);
}

bool GameObject::matches(const Component& c, const TypeInfo& t) { return !c.destroyed_ && c.typeInfo().isA(t); }

Component* GameObject::addComponent(const TypeInfo& type) {
    if (!type.create) {
        logf("cannot add component {} to {}: the type is abstract", type.name, path());
        return nullptr;
    }
    std::unique_ptr<Component> c = type.create();
    Component* raw = c.get();
    raw->object_ = this;
    components_.push_back(std::move(c));
    engine_.registerComponent(*raw);
    // On an inactive object the component stays asleep until refreshActive reaches it.
    if (activeInHierarchy_) {
        raw->awoken_ = true;
        raw->awake();
        if (activeInHierarchy_ && raw->enabled_ && !raw->enableCalled_) {
            raw->enableCalled_ = true;
            raw->onEnable();
            engine_.queueStart(*raw);
        }
    }
    return raw;
}

Component* GameObject::getComponent(const TypeInfo& type) const {
    for (auto& c : components_)
        if (matches(*c, type)) return c.get();
    return nullptr;
}

Component* GameObject::getComponent(std::string_view typeName) const {
    const TypeInfo* t = Registry::instance().find(typeName);
    return t ? getComponent(*t) : nullptr;
}

Component* GameObject::getComponentInChildren(const TypeInfo& type, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (Component* c = getComponent(type)) return c;
    for (Transform* t : transform_.children())
        if (Component* c = t->gameObject().getComponentInChildren(type, includeInactive)) return c;
    return nullptr;
}

Component* GameObject::getComponentInParent(const TypeInfo& type) const {
    for (const GameObject* g = this; g; g = g->parent())
        if (Component* c = g->getComponent(type)) return c;
    return nullptr;
}

int GameObject::sendMessage(std::string_view op, const Value& arg, bool requireReceiver) {
    int received = 0;
    if (activeInHierarchy_) {
        // Components added by a receiver lie beyond n and miss this message; the second bound
        // covers a list that shrinks.
        const size_t n = components_.size();
        for (size_t i = 0; i < n && i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (c.destroyed_) continue;
            const OpInfo* o = c.typeInfo().op(op);
            if (!o) continue;
            Value v;
            // Without an argument v stays None, and an operation that takes one gets its default,
            // such as 0 or false.
            if (o->arg != Kind::None && !arg.isNone()) {
                auto coerced = coerceArgument(arg, o->arg);
                if (!coerced) {
                    logf("message {} to {}: {}.{} takes {}, got {}", op, path(), c.typeInfo().name, op,
                         kindName(o->arg), kindName(arg.kind()));
                    continue;
                }
                v = std::move(*coerced);
            }
            ++received;
            o->call(c, v);
            if (!activeInHierarchy_) break;
        }
    }
    if (received == 0 && requireReceiver) logf("message {} to {} has no receiver", op, path());
    return received;
}

int GameObject::broadcastMessage(std::string_view op, const Value& arg, bool requireReceiver) {
    int received = sendMessage(op, arg, false);
    std::vector<Transform*> kids = transform_.children();
    // Passes false so that a missing receiver is logged once for the whole tree, not once per
    // object.
    for (Transform* t : kids) received += t->gameObject().broadcastMessage(op, arg, false);
    if (received == 0 && requireReceiver) logf("message {} to {} has no receiver", op, path());
    return received;
}

}  // namespace pb
