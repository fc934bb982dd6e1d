#pragma once
// Line casts and rays against the solid colliders in the world; triggers are never hit. A cast
// sees colliders where the last physics step left them, plus any added, removed, enabled or
// disabled since.
#include "engine/core/Math.h"

#include <cstdint>

namespace pb {

class Collider;
class Engine;
class Rigidbody;

inline constexpr uint32_t kAllLayers = 0xffffffffu;
inline constexpr float kDefaultRayDistance = 10000.0f;

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};  // the surface's, facing the cast
    float distance = 0;
    Collider* collider = nullptr;  // valid until the world next changes
    Rigidbody* rigidbody = nullptr;
};

// The first solid hit between two points on the layers in the mask (bit N for layer N).
bool lineCast(Engine& engine, const Vec3& from, const Vec3& to, RaycastHit& hit, uint32_t layerMask = kAllLayers);
bool lineCast(Engine& engine, const Vec3& from, const Vec3& to, uint32_t layerMask = kAllLayers);
// A mark of the solids as casts see them now, and whether anything solid within the box lo..hi
// moved, changed, joined or left since the mark `since`: if not, a cast that stays inside the box
// finds what it found then.
uint64_t castStamp(Engine& engine);
bool castsChangedWithin(Engine& engine, uint64_t since, const Vec3& lo, const Vec3& hi);
bool raycast(Engine& engine, const Vec3& origin, const Vec3& direction, RaycastHit& hit,
             float maxDistance = kDefaultRayDistance, uint32_t layerMask = kAllLayers);

}  // namespace pb
