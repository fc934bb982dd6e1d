/*
 * Forwards casts and change queries to the engine's PhysicsWorld, with raycast first turning its
 * direction and distance into the end point of a line.
 */
#include "engine/physics/LineCast.h"

#include "engine/physics/PhysicsWorld.h"

#include <glm/geometric.hpp>

namespace pb {

bool lineCast(Engine& engine, const Vec3& from, const Vec3& to, RaycastHit& hit, uint32_t layerMask) {
    return engine.module<PhysicsWorld>().lineCast(from, to, &hit, layerMask);
}

// The null hit asks for the yes or no alone; the world then skips working out the point and
// normal.
bool lineCast(Engine& engine, const Vec3& from, const Vec3& to, uint32_t layerMask) {
    return engine.module<PhysicsWorld>().lineCast(from, to, nullptr, layerMask);
}

uint64_t castStamp(Engine& engine) { return engine.module<PhysicsWorld>().castStamp(); }

bool castsChangedWithin(Engine& engine, uint64_t since, const Vec3& lo, const Vec3& hi) {
    return engine.module<PhysicsWorld>().changedWithin(since, lo, hi);
}

bool raycast(Engine& engine, const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
             uint32_t layerMask) {
    const float len = glm::length(direction);
    // A zero direction would divide by zero below, so it counts as a miss. Any other length will
    // do: (0, 0, 2) with maxDistance 10 is scaled by 5 and ends 10 units away.
    if (len <= 0 || maxDistance <= 0) return false;
    return engine.module<PhysicsWorld>().lineCast(origin, origin + direction * (maxDistance / len), &hit, layerMask);
}

}  // namespace pb
