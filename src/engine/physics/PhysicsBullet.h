#pragma once
// The Bullet objects behind a PhysicsWorld and the small rules its files share (membership and
// the step in PhysicsWorld.cpp, bringing Bullet up to date in PhysicsSync.cpp, contacts in
// PhysicsContacts.cpp, casts in PhysicsCasts.cpp); only the physics folder includes it.
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>

#include <unordered_map>

namespace pb {

// Which Bullet pairs are looked at: those that can raise a contact, and dynamic bodies against
// everything; but no moving object takes on more than kMaxMovingPairs others that move.
struct PhysicsPairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    mutable bool warned = false;  // a crowd was logged once
};

// Keeps each object's count of moving partners as Bullet makes and drops pairs.
struct PhysicsPairCounter : btOverlappingPairCallback {
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override;
    void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}
};

// Bullet's world, but a step spends nothing on sleeping bodies: it neither damps nor predicts
// them (at rest their velocities are zero and nothing reads their predicted pose), and it saves
// the state of kinematic bodies from the list of bodies rather than from every object.
class PhysicsDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
    void saveKinematicState(btScalar timeStep) override;
};

// Bullet's dispatcher, but a pair that can only raise trigger contacts (no dynamic body in it)
// is tested again only when one of its two objects moved or changed shape since its last test:
// until then the test would find what it found, and the pair's manifold still holds that. A
// character controller standing in a room's volume costs nothing while it stands.
class PhysicsDispatcher : public btCollisionDispatcher {
public:
    explicit PhysicsDispatcher(btCollisionConfiguration* config);

private:
    struct Seen {
        btTransform pose[2];
        const btCollisionShape* shape[2];
        btVector3 box[4];  // each object's broadphase box
    };
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);
    // By the pair's collision algorithm, which lives as long as the pair.
    std::unordered_map<const btCollisionAlgorithm*, Seen> seen_;
};

struct PhysicsWorld::Bullet {
    PhysicsPairFilter filter;
    // Bullet lays out pools of contact manifolds and pair algorithms up front and writes every
    // page of them; 4,096 of each (its default) cost start-up milliseconds. A house keeps a few
    // hundred; past the pools Bullet takes them from the heap.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }
    btDefaultCollisionConfiguration config{poolSizes()};
    // A sphere against a box in closed form, not by the general convex search.
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox, boxSphere;
    PhysicsDispatcher dispatcher{&config};
    PhysicsPairCounter counter;
    btHashedOverlappingPairCache pairs;  // outlives the broadphase, which only uses it
    btDbvtBroadphase broadphase{&pairs};
    btSequentialImpulseConstraintSolver solver;
    PhysicsDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    Bullet();
};

inline const PhysicsTag* tagOf(const btCollisionObject* obj) {
    return static_cast<const PhysicsTag*>(obj->getUserPointer());
}

// A collider raises trigger contacts when it is a trigger; a controller's capsule is always solid.
inline bool solidTrigger(const Collider& c, bool controller) { return c.isTrigger && !controller; }

}  // namespace pb
