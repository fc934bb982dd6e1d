#pragma once
// A component on a game object, with its lifecycle, timers by operation name and routines.
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace pb {

class Collider;
class Engine;
struct Collision;
struct Scene;

class Component : public Object {
public:
    static constexpr const char* kTypeName = "Component";
    virtual const TypeInfo& typeInfo() const = 0;

    GameObject* gameObject() const { return object_; }
    Transform& transform() const { return object_->transform(); }
    Engine& engine() const { return object_->engine(); }
    const std::string& name() const { return object_->name(); }

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }
    bool started() const { return started_; }

    // Which of fixedUpdate, update, lateUpdate and onGUI the type overrides (a bit each, in
    // the order of Lifecycle): the engine calls only those. PB_COMPONENT fills it in; a type
    // without it is taken to override all four.
    virtual uint8_t lifecycleHooks() const { return 0xF; }

    // Lifecycle, called by the engine.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onGUI() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // Heard by components of persistent objects after every scene switch.
    virtual void onSceneLoaded(const Scene&) {}
    // Contacts, after the physics step; delivered to disabled components too, while the object
    // is active. The stay defaults note that nobody listens, so that the world stops calling
    // them: an override must not call them.
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onTriggerStay(Collider&) { unheardStays_ |= kTriggerStayUnheard; }
    virtual void onTriggerExit(Collider& other) {}
    virtual void onCollisionEnter(const Collision& c) {}
    virtual void onCollisionStay(const Collision&) { unheardStays_ |= kCollisionStayUnheard; }
    virtual void onCollisionExit(const Collision& c) {}
    bool hearsTriggerStay() const { return !(unheardStays_ & kTriggerStayUnheard); }
    bool hearsCollisionStay() const { return !(unheardStays_ & kCollisionStayUnheard); }
    // Called once a scene or prefab file has set every field and resolved every reference; a
    // non-empty result fails the load with that reason.
    virtual std::string validateLoaded() const { return {}; }

    // Timers address one of this component's registered operations by name, in game time. They
    // run on while the component is disabled or its object inactive and end with the component.
    void invoke(std::string_view op, double delay);
    void invokeRepeating(std::string_view op, double delay, double rate);
    void cancelInvoke(std::string_view op);
    void cancelInvoke();
    bool isInvoking(std::string_view op) const;
    bool isInvoking() const;

    // Routines run until they finish, are stopped, or this object is deactivated or destroyed.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle h);
    void stopAllRoutines();

    // Calls a registered operation of this component; false (and a log line) when there is none
    // or the argument does not fit.
    bool call(std::string_view op, const Value& arg = {});

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Engine;

    GameObject* object_ = nullptr;
    size_t slot_ = 0;  // index in the engine's component list
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // between onEnable and onDisable
    size_t startSlot_ = 0;       // 1 + index in the engine's start queue; 0 when not queued
    bool destroyed_ = false;
    std::array<size_t, 4> hookSlots_{};  // index in each of the engine's per-callback lists
    static constexpr uint8_t kTriggerStayUnheard = 1, kCollisionStayUnheard = 2;
    uint8_t unheardStays_ = 0;
};

}  // namespace pb
