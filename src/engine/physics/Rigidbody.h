#pragma once
// A rigid body: its object's colliders (and those of its descendants without a body of their own)
// move as one. Dynamic bodies are simulated and written back to their transform after each step;
// kinematic ones follow their transform. Moving a dynamic body's transform teleports it.
// A disabled rigid body is out of the world, and its colliders are static until it returns.
#include "engine/core/Component.h"

#include <memory>

namespace pb {

struct BodyState;

enum class ForceMode {
    Force,           // newtons, over the next step
    Acceleration,    // like Force, ignoring mass
    Impulse,         // newton-seconds, at once
    VelocityChange,  // like Impulse, ignoring mass
};

class Rigidbody : public Component {
    PB_COMPONENT(Rigidbody)
public:
    float mass = 1;
    float drag = 0;  // per second: v *= 1 - drag * dt each step
    float angularDrag = 0.05f;
    // Resists rolling and spinning on a surface (metres of lever, as Bullet takes it), so that
    // balls and capsules come to rest; bodies with no round collider cannot roll and ignore it.
    float rollingFriction = 0.02f;
    // Below both speeds for two seconds, the body falls asleep until something wakes it.
    float sleepVelocity = 0.8f;         // metres per second
    float sleepAngularVelocity = 1.0f;  // radians per second
    bool useGravity = true;
    bool isKinematic = false;
    // Mirrors of the simulation, refreshed after each step; writing them sets the body's velocity.
    Vec3 velocity{0};
    Vec3 angularVelocity{0};  // radians per second

    static void reflect(TypeBuilder<Rigidbody>& t);
    Rigidbody();
    ~Rigidbody() override;

    void setVelocity(const Vec3& v);
    void setAngularVelocity(const Vec3& w);
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    // The velocity of a point of the body, in world space.
    Vec3 pointVelocity(const Vec3& worldPoint) const;

    bool isSleeping() const;
    void wakeUp();
    void sleep();
    bool inWorld() const;

    std::string validateLoaded() const override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    std::unique_ptr<BodyState> state_;
};

}  // namespace pb
