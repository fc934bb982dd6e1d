/*
 * Registers the sphere collider and builds its Bullet shape.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/physics/PhysicsState.h"

#include <algorithm>

namespace pb {

PB_REGISTER(SphereCollider);

void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) {
    t.base<Collider>().field("radius", &SphereCollider::radius);
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(const Vec3& scale) const {
    float s = std::max({scale.x, scale.y, scale.z});
    // Radius 0.5 at scale (1, 3, 2) gives 1.5; zero or negative products become 0.001.
    return std::make_unique<btSphereShape>(std::max(1e-3f, radius * s));
}

}  // namespace pb
