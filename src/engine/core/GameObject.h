#pragma once
// A named object in a scene: tag, layer, active flag, transform and an ordered list of components.
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

class Component;
class Engine;

class GameObject final : public Object {
public:
    ~GameObject() override;

    Engine& engine() const { return engine_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l < 0 ? 0 : (l > 31 ? 31 : l); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const;
    GameObject* child(std::string_view path) const;  // relative path, "Arm/Hand"
    std::string path() const;                        // "/Root/Child"

    // Components. Adding wakes the component at once when the object is active.
    template <typename T>
    T* addComponent() {
        return static_cast<T*>(addComponent(typeOf<T>()));
    }
    Component* addComponent(const TypeInfo& type);
    template <typename T>
    T* getComponent() const {
        return static_cast<T*>(getComponent(typeOf<T>()));
    }
    Component* getComponent(const TypeInfo& type) const;
    Component* getComponent(std::string_view typeName) const;
    template <typename T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (matches(*c, typeOf<T>())) out.push_back(static_cast<T*>(c.get()));
        return out;
    }
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const {
        return static_cast<T*>(getComponentInChildren(typeOf<T>(), includeInactive));
    }
    Component* getComponentInChildren(const TypeInfo& type, bool includeInactive = false) const;
    template <typename T>
    T* getComponentInParent() const {
        return static_cast<T*>(getComponentInParent(typeOf<T>()));
    }
    Component* getComponentInParent(const TypeInfo& type) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the operation of that name on every component that registers it, in component
    // order, enabled or not, while this object is active. Returns how many received it; with
    // requireReceiver a log line reports that none did.
    int sendMessage(std::string_view op, const Value& arg = {}, bool requireReceiver = false);
    int broadcastMessage(std::string_view op, const Value& arg = {}, bool requireReceiver = false);

    uint64_t creationOrder() const { return order_; }
    bool isPersistent() const { return scene_ == kPersistentScene; }
    int sceneHandle() const { return scene_; }
    bool destroyPending() const { return destroyPending_; }

    static constexpr int kPersistentScene = -1;

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    GameObject(Engine& engine, std::string name, uint64_t order, int scene);

    static bool matches(const Component& c, const TypeInfo& t);
    void onParentChanged();
    void refreshActive(bool parentActive);  // propagates activeInHierarchy and its callbacks

    Engine& engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool built_ = false;  // false while a scene or prefab is still being assembled
    bool destroyPending_ = false;
    uint64_t order_;
    size_t slot_ = 0;  // index in the engine's object list
    int scene_;
    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace pb
