#pragma once
// The world's bookkeeping for each collider and rigid body; only the physics folder reads it.
#include "engine/core/Math.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace pb {

class Collider;
class PhysicsWorld;
class Rigidbody;
class Transform;

// What a Bullet collision object stands for; pair filtering and contact routing read it.
enum class PhysicsRole : uint8_t {
    Static,         // a solid collider without a rigid body
    StaticTrigger,  // a trigger without a rigid body
    BodyTrigger,    // a trigger on a rigid body's object or below it: it rides along
    Dynamic,        // a rigid body's compound of solid colliders
    Kinematic,
    Controller,  // a character controller's capsule
};

struct PhysicsTag {
    PhysicsRole role = PhysicsRole::Static;
    Collider* collider = nullptr;  // standalone objects
    Rigidbody* body = nullptr;     // compounds, and the body a BodyTrigger rides on
    // Broadphase pairs with other moving objects (see PhysicsWorld::kMaxMovingPairs).
    mutable int movingPairs = 0;
};

// A collider's shape parameters and scale; a change rebuilds the shape.
using ShapeKey = std::array<float, 8>;

// One level of a collider's hierarchy (its object, then each ancestor) as it was last placed.
struct HierarchyLevel {
    const Transform* transform = nullptr;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
};

struct ColliderState {
    // What each step's look at an untouched collider reads, together in its first two cache
    // lines (which the sync fetches ahead): when it was last looked at, whether it is placed,
    // and the fields its placement was made from.
    uint64_t syncedStamp = 0;                   // Transform::changeClock() when it was last looked at
    std::unique_ptr<btCollisionObject> object;  // standalone placement
    Rigidbody* compoundOf = nullptr;            // the body whose compound holds its shape (or uses it alone)
    Vec3 placedCenter{0};
    bool placedTrigger = false;
    ShapeKey shapeKey{};
    uint64_t serial = 0;            // creation order: pairs and callbacks are sorted by it
    PhysicsWorld* world = nullptr;  // set while the collider is in the world
    std::unique_ptr<btCollisionShape> shape;
    PhysicsTag tag;
    Rigidbody* owner = nullptr;  // the body it belongs to (found up the hierarchy)
    // What the placement was made from: while these hold, the collider needs no work, and while
    // the hierarchy holds, its owner is the same.
    // Kept inline for the usual shallow hierarchies: the per-step check reads no further memory.
    std::array<HierarchyLevel, 3> shallowLevels{};
    std::vector<HierarchyLevel> deepLevels;
    size_t levelCount = 0;
    const HierarchyLevel* levels() const {
        return levelCount <= shallowLevels.size() ? shallowLevels.data() : deepLevels.data();
    }
    // The keys of the contact pairs it is part of (see PhysicsWorld::addPair).
    std::vector<std::pair<uint64_t, uint64_t>> pairKeys;
    Vec3 placedPosition{0};  // world pose (standalone) or pose in the body (compound)
    Quat placedRotation{1, 0, 0, 0};
};

struct BodyState {
    uint64_t serial = 0;
    PhysicsWorld* world = nullptr;
    std::unique_ptr<btCompoundShape> compound;  // empty while the body uses its one shape alone
    std::unique_ptr<btRigidBody> body;
    bool direct = false;  // one collider at the body's own pose: its shape, with no compound
    bool round = false;   // a sphere or capsule among its colliders: it can roll
    PhysicsTag tag;
    std::vector<Collider*> children;  // compound order, sorted by serial
    bool compoundDirty = true;
    bool inWorld = false;
    // The settings Bullet has, to notice field writes.
    bool kinematic = false;
    bool heldAsleep = false;  // made kinematic at rest and kept in place: made dynamic again, it sleeps on
    bool gravity = true;
    float mass = 0;
    float drag = -1, angularDrag = -1, rollingFriction = -1;
    float sleepVelocity = -1, sleepAngularVelocity = -1;
    Vec3 appliedVelocity{0}, appliedAngularVelocity{0};
    uint64_t syncedStamp = 0;  // Transform::changeClock() when its pose was last looked at
    Vec3 writtenPosition{0};   // the pose last written back (or read), to notice teleports
    Quat writtenRotation{1, 0, 0, 0};
    // Velocities as the step began: a contact's relative velocity is taken before the solver.
    Vec3 preStepVelocity{0}, preStepAngularVelocity{0};
    Vec3 pendingForce{0}, pendingTorque{0};
};

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }

uint64_t nextPhysicsSerial();

}  // namespace pb
