#pragma once
// What a collision callback receives. The pointers are valid during the callback only; keep a
// Ref to anything that must outlive it.
#include "engine/core/Math.h"

#include <vector>

namespace pb {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
    Vec3 point{0};
    Vec3 normal{0};        // from the other collider towards the receiver's
    float separation = 0;  // negative while the shapes overlap
};

struct Collision {
    Collider* collider = nullptr;      // the other collider
    GameObject* gameObject = nullptr;  // its object
    Rigidbody* rigidbody = nullptr;    // the rigid body it belongs to, if any
    // The receiver's velocity relative to the other's at the first contact of the pair.
    Vec3 relativeVelocity{0};
    std::vector<ContactPoint> contacts;  // empty on exit
};

}  // namespace pb
