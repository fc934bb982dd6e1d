// Queries against the world: the closest collider along a line.
#include "engine/physics/PhysicsBullet.h"

namespace pb {

bool PhysicsWorld::lineCast(const Vec3& from, const Vec3& to, RaycastHit* hit, uint32_t layerMask) {
    syncIfChanged();
    if (from == to) return false;
    struct Closest : btCollisionWorld::RayResultCallback {
        uint32_t mask = kAllLayers;
        Collider* collider = nullptr;
        btVector3 normal{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return tagOf(obj) && !(obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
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
    bt_->world.rayTest(toBt(from), toBt(to), cb);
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
