// Queries against the world: the closest collider along a line.
#include "engine/physics/PhysicsBullet.h"

#include <algorithm>
#include <cmath>

namespace pb {

namespace {

// Whether the point (world) lies inside a box, ball or capsule at `pose`; false for other shapes.
// Bullet's ray test never reports a shape the line starts inside, but finds that out only at
// the end of its search: a follow camera's lines start inside the capsules of what it follows.
bool startsInside(const btCollisionShape& shape, const btTransform& pose, const btVector3& point) {
    const btVector3 p = pose.invXform(point);
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            return std::abs(p.x()) <= half.x() && std::abs(p.y()) <= half.y() && std::abs(p.z()) <= half.z();
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
            return p.length2() <= r * r;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            btVector3 nearest(0, 0, 0);
            nearest[capsule.getUpAxis()] =
                std::clamp<btScalar>(p[capsule.getUpAxis()], -capsule.getHalfHeight(), capsule.getHalfHeight());
            return (p - nearest).length2() <= capsule.getRadius() * capsule.getRadius();
        }
        default: return false;
    }
}

}  // namespace

bool PhysicsWorld::lineCast(const Vec3& from, const Vec3& to, RaycastHit* hit, uint32_t layerMask) {
    syncIfChanged();
    if (from == to) return false;
    struct Closest : btCollisionWorld::RayResultCallback {
        uint32_t mask = kAllLayers;
        btVector3 from{0, 0, 0};
        Collider* collider = nullptr;
        btVector3 normal{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return tagOf(obj) && !(obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
                   !startsInside(*obj->getCollisionShape(), obj->getWorldTransform(), from);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = colliderOf(r.m_collisionObject, child);
            if (!c || !(mask & (1u << c->layer())) || r.m_hitFraction >= m_closestHitFraction)
                return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            collider = c;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return m_closestHitFraction;
        }
    } cb;
    cb.mask = layerMask;
    cb.from = toBt(from);
    bt_->world.rayTest(cb.from, toBt(to), cb);
    if (!cb.collider) return false;
    if (hit) {
        const float f = cb.m_closestHitFraction;
        hit->point = from + (to - from) * f;
        hit->normal = glm::normalize(fromBt(cb.normal));
        hit->distance = glm::length(to - from) * f;
        hit->collider = cb.collider;
        hit->rigidbody = cb.collider->state_->owner;
    }
    return true;
}

}  // namespace pb
