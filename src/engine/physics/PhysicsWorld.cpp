// The world as a module: membership of colliders and bodies, and the step with its write-back.
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBullet.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace pb {

namespace {

bool isTriggerRole(PhysicsRole r) { return r == PhysicsRole::StaticTrigger || r == PhysicsRole::BodyTrigger; }

bool movesRole(PhysicsRole r) {
    return r == PhysicsRole::BodyTrigger || r == PhysicsRole::Dynamic || r == PhysicsRole::Kinematic ||
           r == PhysicsRole::Controller;
}

// The pairs Bullet needs to look at: those that can raise a contact, and dynamic bodies against
// everything, since they collide physically.
bool rolesMeet(PhysicsRole a, PhysicsRole b) {
    if (a == PhysicsRole::Dynamic || b == PhysicsRole::Dynamic) return true;
    if (isTriggerRole(a) || isTriggerRole(b)) return movesRole(a) || movesRole(b);
    return false;
}

const PhysicsTag* tagOfProxy(const btBroadphaseProxy* p) {
    return tagOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}

// Pairs between two moving objects are the ones a crowd multiplies; those with static things
// grow only with the number of movers.
bool countsAgainstCap(const PhysicsTag& a, const PhysicsTag& b) { return movesRole(a.role) && movesRole(b.role); }

}  // namespace

bool PhysicsPairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const PhysicsTag* a = tagOfProxy(p0);
    const PhysicsTag* b = tagOfProxy(p1);
    if (!a || !b) return false;
    if (a->body && a->body == b->body) return false;  // a body and the triggers it carries
    if (!rolesMeet(a->role, b->role)) return false;
    if (countsAgainstCap(*a, *b) &&
        (a->movingPairs >= PhysicsWorld::kMaxMovingPairs || b->movingPairs >= PhysicsWorld::kMaxMovingPairs)) {
        // Bullet asks again for pairs it holds; only a new one is turned away.
        if (!warned) {
            warned = true;
            Log::instance().linef("physics: an object overlaps more than {} moving ones; further overlaps are ignored",
                                  PhysicsWorld::kMaxMovingPairs);
        }
        return false;
    }
    return true;
}

btBroadphasePair* PhysicsPairCounter::addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) {
    const PhysicsTag* a = tagOfProxy(p0);
    const PhysicsTag* b = tagOfProxy(p1);
    if (a && b && countsAgainstCap(*a, *b)) {
        ++a->movingPairs;
        ++b->movingPairs;
    }
    return nullptr;
}

void* PhysicsPairCounter::removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) {
    const PhysicsTag* a = tagOfProxy(p0);
    const PhysicsTag* b = tagOfProxy(p1);
    if (a && b && countsAgainstCap(*a, *b)) {
        --a->movingPairs;
        --b->movingPairs;
    }
    return nullptr;
}

void PhysicsDynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void PhysicsDynamicsWorld::saveKinematicState(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
    }
}

PhysicsDispatcher::PhysicsDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
    setNearCallback(&PhysicsDispatcher::nearCallback);
}

void PhysicsDispatcher::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    auto& self = static_cast<PhysicsDispatcher&>(d);
    const btCollisionObject* obj[2] = {static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject),
                                       static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject)};
    // What Bullet's own callback would pass over (two sleeping objects, say) costs no look.
    if (!d.needsCollision(obj[0], obj[1])) return;
    bool tracked = info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE;
    for (const btCollisionObject* o : obj) {
        const PhysicsTag* tag = tagOf(o);
        // A compound can change inside without its object moving.
        tracked = tracked && tag && tag->role != PhysicsRole::Dynamic &&
                  o->getCollisionShape()->getShapeType() != COMPOUND_SHAPE_PROXYTYPE;
    }
    if (!tracked) {
        defaultNearCallback(pair, d, info);
        return;
    }
    Seen now;
    for (int i = 0; i < 2; ++i) {
        now.pose[i] = obj[i]->getWorldTransform();
        now.shape[i] = obj[i]->getCollisionShape();
        const btBroadphaseProxy* proxy = i == 0 ? pair.m_pProxy0 : pair.m_pProxy1;
        now.box[2 * i] = proxy->m_aabbMin;
        now.box[2 * i + 1] = proxy->m_aabbMax;
    }
    if (pair.m_algorithm) {
        auto it = self.seen_.find(pair.m_algorithm);
        if (it != self.seen_.end() && std::memcmp(&it->second, &now, sizeof(Seen)) == 0) return;
    }
    defaultNearCallback(pair, d, info);
    if (pair.m_algorithm) self.seen_[pair.m_algorithm] = now;
}

PhysicsWorld::Bullet::Bullet() {
    boxSphere.m_swapped = true;
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
    world.setGravity(btVector3(0, kGravity, 0));
    // Only active objects' boxes are refreshed each step; whatever moves a sleeping or static
    // object refreshes its box itself.
    world.setForceUpdateAllAabbs(false);
    // Six passes keep resting props and small stacks steady; each more is another pass over
    // every contact of the step.
    world.getSolverInfo().m_numIterations = 6;
    // ...but a step whose last pass changed no contact's velocity by more than 1 cm/s has
    // converged (the residual is the largest squared correction of a pass, in (m/s)^2).
    world.getSolverInfo().m_leastSquaresResidualThreshold = 1e-4f;
    pairs.setOverlapFilterCallback(&filter);
    static_cast<btOverlappingPairCache&>(pairs).setInternalGhostPairCallback(&counter);
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), bt_(std::make_unique<Bullet>()) {
    engine.hooks().physicsStep.push_back([this] { step(static_cast<float>(engine_.time().fixedDeltaTime)); });
    engine.hooks().contacts.push_back([this] { dispatchContacts(); });
}

PhysicsWorld::~PhysicsWorld() {
    // Objects are gone before modules; anything left is taken out quietly.
    for (Collider* c : colliders_) {
        ColliderState& s = *c->state_;
        if (s.compoundOf) detachFromCompound(*c);
        if (s.object) bt_->world.removeCollisionObject(s.object.get());
        s.object.reset();
        s.world = nullptr;
        s.owner = nullptr;
    }
    for (Rigidbody* b : bodies_) {
        BodyState& s = *b->state_;
        if (s.inWorld) bt_->world.removeRigidBody(s.body.get());
        s.body.reset();
        s.compound.reset();
        s.children.clear();
        s.inWorld = false;
        s.world = nullptr;
    }
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet() { return bt_->world; }

// ---- membership -----------------------------------------------------------------------------

void PhysicsWorld::addCollider(Collider& c) {
    ColliderState& s = *c.state_;
    if (s.world) return;
    s.world = this;
    auto at = std::upper_bound(colliders_.begin(), colliders_.end(), &c,
                               [](Collider* x, Collider* y) { return x->state_->serial < y->state_->serial; });
    colliders_.insert(at, &c);
    if (c.isController()) controllers_.push_back(&c);
    changed_ = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
    ColliderState& s = *c.state_;
    if (s.world != this) return;
    colliders_.erase(std::find(colliders_.begin(), colliders_.end(), &c));
    std::erase(controllers_, &c);
    if (s.compoundOf) detachFromCompound(c);
    if (s.object) removeStandalone(c);
    s.owner = nullptr;
    s.world = nullptr;
    changed_ = true;
    std::vector<Pair> gone;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.a.get() == &c || it->second.b.get() == &c) {
            gone.push_back(it->second);
            it = erasePair(it);
        } else {
            ++it;
        }
    }
    sendExits(gone);
}

void PhysicsWorld::addBody(Rigidbody& b) {
    BodyState& s = *b.state_;
    if (s.world) return;
    s.world = this;
    auto at = std::upper_bound(bodies_.begin(), bodies_.end(), &b,
                               [](Rigidbody* x, Rigidbody* y) { return x->state_->serial < y->state_->serial; });
    bodies_.insert(at, &b);
    changed_ = true;
}

void PhysicsWorld::removeBody(Rigidbody& b) {
    BodyState& s = *b.state_;
    if (s.world != this) return;
    bodies_.erase(std::find(bodies_.begin(), bodies_.end(), &b));
    std::erase(awakeBodies_, &b);
    std::vector<Pair> gone;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        Collider* x = it->second.a.get();
        Collider* y = it->second.b.get();
        if ((x && x->state_->owner == &b) || (y && y->state_->owner == &b)) {
            gone.push_back(it->second);
            it = erasePair(it);
        } else {
            ++it;
        }
    }
    for (Collider* c : colliders_) {
        ColliderState& cs = *c->state_;
        if (cs.owner == &b) cs.owner = nullptr;
        if (cs.tag.body == &b) cs.tag.body = nullptr;
        if (cs.compoundOf == &b) cs.compoundOf = nullptr;
    }
    s.children.clear();
    if (s.inWorld) {
        wakeAround(*s.body);
        bt_->world.removeRigidBody(s.body.get());
    }
    s.body.reset();
    s.compound.reset();
    s.inWorld = false;
    s.compoundDirty = true;
    s.world = nullptr;
    changed_ = true;
    sendExits(gone);
}

Rigidbody* PhysicsWorld::findOwner(const Collider& c) const {
    // The nearest rigid body up the hierarchy; a disabled one leaves its colliders static.
    for (GameObject* g = c.gameObject(); g; g = g->parent())
        if (Rigidbody* rb = g->getComponent<Rigidbody>()) return rb->state_->world == this ? rb : nullptr;
    return nullptr;
}

Collider* PhysicsWorld::colliderOf(const btCollisionObject* obj, int childIndex) {
    const PhysicsTag* tag = obj ? tagOf(obj) : nullptr;
    if (!tag) return nullptr;
    if (tag->collider) return tag->collider;
    if (!tag->body) return nullptr;
    const auto& children = tag->body->state_->children;
    if (childIndex >= 0 && childIndex < static_cast<int>(children.size())) return children[childIndex];
    return children.size() == 1 ? children[0] : nullptr;
}

// ---- what casts may find changed -------------------------------------------------------------

void PhysicsWorld::noteChange(const Vec3& lo, const Vec3& hi) {
    ++castStamp_;
    changes_[castStamp_ % changes_.size()] = {lo, hi};
}

void PhysicsWorld::noteChangeEverywhere() {
    constexpr float big = std::numeric_limits<float>::max();
    noteChange(Vec3(-big), Vec3(big));
}

bool PhysicsWorld::changedWithin(uint64_t since, const Vec3& lo, const Vec3& hi) {
    syncIfChanged();
    if (since == castStamp_) return false;
    if (since > castStamp_ || castStamp_ - since >= changes_.size()) return true;  // no longer listed
    for (uint64_t s = since + 1; s <= castStamp_; ++s) {
        const Change& c = changes_[s % changes_.size()];
        if (c.lo.x <= hi.x && c.hi.x >= lo.x && c.lo.y <= hi.y && c.hi.y >= lo.y && c.lo.z <= hi.z && c.hi.z >= lo.z)
            return true;
    }
    return false;
}

// ---- the step -------------------------------------------------------------------------------

void PhysicsWorld::step(float dt) {
    sync();
    for (Rigidbody* b : bodies_) {
        BodyState& s = *b->state_;
        s.preStepVelocity = fromBt(s.body->getLinearVelocity());
        s.preStepAngularVelocity = fromBt(s.body->getAngularVelocity());
    }
    bt_->world.stepSimulation(dt, 0);
    writeBack();
}

void PhysicsWorld::writeBack() {
    awakeBodies_.clear();
    for (Rigidbody* b : bodies_) {
        BodyState& s = *b->state_;
        btRigidBody& body = *s.body;
        if (body.isActive()) awakeBodies_.push_back(b);
        if (!s.kinematic && body.isActive()) {
            noteChangeEverywhere();  // Bullet moved it
            Transform& t = b->transform();
            const btTransform& pose = body.getWorldTransform();
            t.setPosition(fromBt(pose.getOrigin()));
            t.setRotation(fromBt(pose.getRotation()));
            // Kept as read back, so that rounding in the hierarchy is not taken for a teleport.
            s.writtenPosition = t.position();
            s.writtenRotation = t.rotation();
        }
        b->velocity = s.appliedVelocity = fromBt(body.getLinearVelocity());
        b->angularVelocity = s.appliedAngularVelocity = fromBt(body.getAngularVelocity());
    }
    // Bodies that fell asleep in the step take their triggers along.
    matchRiders();
}

}  // namespace pb
