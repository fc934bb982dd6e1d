#pragma once
// The base of every collider: a shape placed at `center` in its object's frame, solid or a
// trigger, in the world while the component is enabled and its object active. A collider on a
// rigid body's object, or below it, is part of that body; without one it is static and follows
// its transform when moved.
#include "engine/core/Component.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

class btCollisionShape;

namespace pb {

class PhysicsWorld;
class Rigidbody;
struct ColliderState;

// For validateLoaded: the reason when one of these sizes or amounts is below zero, else empty.
std::string firstNegative(std::initializer_list<std::pair<const char*, float>> fields);

class Collider : public Component {
    PB_COMPONENT(Collider)
public:
    bool isTrigger = false;
    Vec3 center{0};

    static void reflect(TypeBuilder<Collider>& t);
    ~Collider() override;

    int layer() const { return gameObject()->layer(); }
    // The rigid body this collider belongs to as of the last physics update, or null.
    Rigidbody* attachedRigidbody() const;
    bool inWorld() const;

    void onEnable() override;
    void onDisable() override;

protected:
    Collider();
    // The shape in the collider's own frame at this (absolute) scale, without `center`.
    virtual std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const = 0;
    // The parameters makeShape reads; [5..7] are reserved for the scale.
    virtual void shapeParameters(float out[5]) const = 0;
    virtual bool isController() const { return false; }

private:
    friend class PhysicsWorld;
    friend class CharacterController;
    std::unique_ptr<ColliderState> state_;
};

}  // namespace pb
