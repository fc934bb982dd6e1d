#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Component.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/Rigidbody.h"

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

namespace pb {

namespace {

// Bullet keeps manifold points a little apart; one this close counts as touching.
constexpr float kTouchDistance = 0.01f;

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

const PhysicsTag* tagOf(const btCollisionObject* obj) { return static_cast<const PhysicsTag*>(obj->getUserPointer()); }

struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const PhysicsTag* a = tagOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const PhysicsTag* b = tagOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return false;
        if (a->body && a->body == b->body) return false;  // a body and the triggers it carries
        return rolesMeet(a->role, b->role);
    }
};

struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (btRigidBody* rb = btRigidBody::upcast(obj); rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
        return true;
    }
};

bool solidTrigger(const Collider& c, bool controller) { return c.isTrigger && !controller; }

// A collider's pose within its body, recomputed from a moving body each step, differs by rounding
// alone; only a real move must rebuild or re-place it (a rebuild also wakes the body).
bool samePlacement(const Vec3& p, const Quat& q, const Vec3& p0, const Quat& q0) {
    return glm::length(p - p0) < 1e-5f && std::abs(glm::dot(q, q0)) > 1 - 1e-6f;
}

// Bullet's damping factor for a per-second drag applied as v *= 1 - drag * dt each step.
float dampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    float keep = std::max(0.0f, 1 - drag * dt);
    return std::clamp(1 - std::pow(keep, 1 / dt), 0.0f, 1.0f);
}

}  // namespace

struct PhysicsWorld::Bullet {
    PairFilter filter;
    btDefaultCollisionConfiguration config;
    // A sphere against a box in closed form, not by the general convex search.
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox, boxSphere;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    Bullet() {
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
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    }
};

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
            it = pairs_.erase(it);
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
    std::vector<Pair> gone;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        Collider* x = it->second.a.get();
        Collider* y = it->second.b.get();
        if ((x && x->state_->owner == &b) || (y && y->state_->owner == &b)) {
            gone.push_back(it->second);
            it = pairs_.erase(it);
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

// ---- bringing Bullet up to date -------------------------------------------------------------

void PhysicsWorld::syncIfChanged() {
    if (changed_) sync();
}

void PhysicsWorld::sync() {
    const bool joinedOrLeft = changed_;
    changed_ = false;
    if (joinedOrLeft)
        for (Rigidbody* b : bodies_) ensureBody(*b);
    // Most colliders need only a look at their hierarchy; fetching a few ahead hides the wait
    // for memory that dominates that look.
    const size_t n = colliders_.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 8 < n) __builtin_prefetch(colliders_[i + 8]);
        if (i + 4 < n) {
            const Collider* ahead = colliders_[i + 4];
            __builtin_prefetch(ahead->state_.get());
            __builtin_prefetch(&ahead->transform());
        }
        syncCollider(*colliders_[i], joinedOrLeft);
    }
    for (Rigidbody* b : bodies_) syncBody(*b);
}

void PhysicsWorld::ensureBody(Rigidbody& b) {
    BodyState& s = *b.state_;
    if (s.body) return;
    s.compound = std::make_unique<btCompoundShape>(true, 1);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, s.compound.get());
    s.body = std::make_unique<btRigidBody>(info);
    s.tag = {PhysicsRole::Dynamic, nullptr, &b};
    s.body->setUserPointer(&s.tag);
    s.inWorld = false;
    s.compoundDirty = true;
}

namespace {
struct LevelCheck {
    bool hierarchy;  // the same objects up to the root
    bool poses;      // and the local poses the placement was made from
};

// Within a body (below `body`) local poses count; at the body and above only scales do, since
// the body carries its colliders.
LevelCheck compareLevels(const Transform& t, const Transform* body, const HierarchyLevel* list, size_t count) {
    size_t i = 0;
    bool inside = true, poses = true;
    for (const Transform* x = &t; x; x = x->parent(), ++i) {
        if (i >= count || list[i].transform != x) return {false, false};
        if (x == body) inside = false;
        const HierarchyLevel& l = list[i];
        if (poses && (x->localScale() != l.scale ||
                      (inside && (x->localPosition() != l.position || x->localRotation() != l.rotation))))
            poses = false;
    }
    return {i == count, poses && i == count};
}
}  // namespace

void PhysicsWorld::syncCollider(Collider& c, bool joinedOrLeft) {
    ColliderState& s = *c.state_;
    const Transform& t = c.transform();
    const bool placed = !joinedOrLeft && (s.object || s.compoundOf);
    const LevelCheck same =
        placed ? compareLevels(t, s.compoundOf ? &s.compoundOf->transform() : nullptr, s.levels(), s.levelCount)
               : LevelCheck{false, false};
    if (same.poses && s.placedTrigger == c.isTrigger && s.placedCenter == c.center) {
        ShapeKey params{};
        c.shapeParameters(params.data());
        if (std::equal(params.begin(), params.begin() + 5, s.shapeKey.begin())) return;
    }
    // The owner changes only when bodies join or leave or the hierarchy changes.
    placeCollider(c, !same.hierarchy);
    s.placedTrigger = c.isTrigger;
    s.placedCenter = c.center;
    s.deepLevels.clear();
    s.levelCount = 0;
    for (const Transform* x = &t; x; x = x->parent()) ++s.levelCount;
    HierarchyLevel* out = s.shallowLevels.data();
    if (s.levelCount > s.shallowLevels.size()) {
        s.deepLevels.resize(s.levelCount);
        out = s.deepLevels.data();
    }
    for (const Transform* x = &t; x; x = x->parent())
        *out++ = {x, x->localPosition(), x->localRotation(), x->localScale()};
}

void PhysicsWorld::placeCollider(Collider& c, bool lookUpOwner) {
    ColliderState& s = *c.state_;
    Transform& t = c.transform();
    const bool controller = c.isController();
    const bool trigger = solidTrigger(c, controller);
    Rigidbody* owner = controller ? nullptr : s.owner;
    if (lookUpOwner && !controller) owner = findOwner(c);
    const bool inCompound = owner && !trigger;
    PhysicsRole role = controller ? PhysicsRole::Controller
                       : trigger  ? (owner ? PhysicsRole::BodyTrigger : PhysicsRole::StaticTrigger)
                                  : PhysicsRole::Static;

    const Vec3 scale = controller ? Vec3(1) : glm::abs(t.lossyScale());
    ShapeKey key{};
    c.shapeParameters(key.data());
    key[5] = scale.x;
    key[6] = scale.y;
    key[7] = scale.z;
    const bool reshape = !s.shape || key != s.shapeKey;

    if (s.compoundOf && (s.compoundOf != owner || !inCompound || reshape)) detachFromCompound(c);
    if (s.object && (inCompound || reshape || s.tag.role != role || s.tag.body != owner)) removeStandalone(c);
    if (reshape) {
        s.shape = c.makeShape(scale);
        s.shapeKey = key;
    }
    s.owner = owner;

    // The controller's capsule stays upright whatever its object's rotation.
    const Quat rot = controller ? Quat(1, 0, 0, 0) : t.rotation();
    const Vec3 pos = controller ? t.position() + t.rotation() * c.center : t.transformPoint(c.center);

    if (inCompound) {
        Transform& bt = owner->transform();
        const Quat inv = glm::inverse(bt.rotation());
        const Vec3 localPos = inv * (pos - bt.position());
        const Quat localRot = glm::normalize(inv * rot);
        BodyState& bs = *owner->state_;
        if (!s.compoundOf) {
            s.compoundOf = owner;
            auto at = std::upper_bound(bs.children.begin(), bs.children.end(), &c,
                                       [](Collider* x, Collider* y) { return x->state_->serial < y->state_->serial; });
            bs.children.insert(at, &c);
            bs.compoundDirty = true;
            s.placedPosition = localPos;
            s.placedRotation = localRot;
        } else if (!samePlacement(localPos, localRot, s.placedPosition, s.placedRotation)) {
            s.placedPosition = localPos;
            s.placedRotation = localRot;
            if (bs.direct) {
                bs.compoundDirty = true;
            } else if (!bs.compoundDirty) {
                int i = static_cast<int>(std::find(bs.children.begin(), bs.children.end(), &c) - bs.children.begin());
                bs.compound->updateChildTransform(i, toBt(localPos, localRot), true);
                bs.body->activate(true);
            }
        }
        return;
    }

    if (!s.object) {
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(s.shape.get());
        int flags = 0;
        switch (role) {
            case PhysicsRole::Static: flags = btCollisionObject::CF_STATIC_OBJECT; break;
            case PhysicsRole::StaticTrigger:
                flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
                break;
            case PhysicsRole::BodyTrigger:
                flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
                break;
            default: flags = btCollisionObject::CF_KINEMATIC_OBJECT; break;
        }
        obj->setCollisionFlags(flags);
        s.tag = {role, &c, owner};
        obj->setUserPointer(&s.tag);
        obj->setWorldTransform(toBt(pos, rot));
        obj->setInterpolationWorldTransform(obj->getWorldTransform());
        bt_->world.addCollisionObject(obj.get());
        // Static things never move on their own, so they may sleep; the others must not.
        if (role == PhysicsRole::Static || role == PhysicsRole::StaticTrigger) obj->setActivationState(ISLAND_SLEEPING);
        else obj->forceActivationState(DISABLE_DEACTIVATION);
        s.object = std::move(obj);
        s.placedPosition = pos;
        s.placedRotation = rot;
        if (role == PhysicsRole::Static) wakeAround(*s.object);
    } else if (pos != s.placedPosition || rot != s.placedRotation) {
        s.object->setWorldTransform(toBt(pos, rot));
        bt_->world.updateSingleAabb(s.object.get());
        s.placedPosition = pos;
        s.placedRotation = rot;
        if (role == PhysicsRole::Static || role == PhysicsRole::StaticTrigger) wakeAround(*s.object);
    }
}

void PhysicsWorld::detachFromCompound(Collider& c) {
    ColliderState& s = *c.state_;
    BodyState& bs = *s.compoundOf->state_;
    std::erase(bs.children, &c);
    // Neither the body nor its compound may keep the shape; the rebuild before the next step
    // renumbers the children and brings the body back.
    if (bs.direct && bs.body) {
        if (bs.inWorld) {
            wakeAround(*bs.body);
            bt_->world.removeRigidBody(bs.body.get());
            bs.inWorld = false;
        }
        bs.body->setCollisionShape(bs.compound.get());
        bs.direct = false;
    } else if (bs.compound) {
        bs.compound->removeChildShape(s.shape.get());
    }
    bs.compoundDirty = true;
    s.compoundOf = nullptr;
    changed_ = true;
}

void PhysicsWorld::removeStandalone(Collider& c) {
    ColliderState& s = *c.state_;
    wakeAround(*s.object);
    bt_->world.removeCollisionObject(s.object.get());
    s.object.reset();
}

void PhysicsWorld::wakeAround(const btCollisionObject& obj) {
    btVector3 lo, hi;
    obj.getCollisionShape()->getAabb(obj.getWorldTransform(), lo, hi);
    const btVector3 pad(0.05f, 0.05f, 0.05f);
    WakeCallback cb;
    bt_->broadphase.aabbTest(lo - pad, hi + pad, cb);
}

void PhysicsWorld::rebuildCompound(Rigidbody& b) {
    BodyState& s = *b.state_;
    // One collider at the body's own pose is the body's shape itself: a compound around it only
    // costs time in every test against it.
    const ColliderState* only = s.children.size() == 1 ? s.children[0]->state_.get() : nullptr;
    const bool direct = only && samePlacement(only->placedPosition, only->placedRotation, Vec3(0), Quat(1, 0, 0, 0));
    auto fresh =
        std::make_unique<btCompoundShape>(true, direct ? 1 : std::max<int>(1, static_cast<int>(s.children.size())));
    if (!direct)
        for (Collider* c : s.children) {
            ColliderState& cs = *c->state_;
            fresh->addChildShape(toBt(cs.placedPosition, cs.placedRotation), cs.shape.get());
        }
    // Out and back in, so that Bullet drops the old manifolds and finds the pairs again.
    if (s.inWorld) {
        bt_->world.removeRigidBody(s.body.get());
        s.inWorld = false;
    }
    s.body->setCollisionShape(direct ? only->shape.get() : fresh.get());
    s.compound = std::move(fresh);
    s.direct = direct;
    s.round = std::any_of(s.children.begin(), s.children.end(), [](const Collider* c) {
        const int type = c->state_->shape->getShapeType();
        return type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
    });
    s.compoundDirty = false;
}

void PhysicsWorld::syncBody(Rigidbody& b) {
    BodyState& s = *b.state_;
    btRigidBody& body = *s.body;
    Transform& t = b.transform();
    const float mass = std::max(b.mass, 1e-4f);
    bool readd = !s.inWorld;
    if (s.compoundDirty) {
        rebuildCompound(b);
        readd = true;
    }
    if (s.kinematic != b.isKinematic || s.mass != mass || s.gravity != b.useGravity) readd = true;

    if (readd) {
        if (s.inWorld) bt_->world.removeRigidBody(&body);
        s.kinematic = b.isKinematic;
        s.mass = mass;
        s.gravity = b.useGravity;
        const btTransform pose = toBt(t.position(), t.rotation());
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        s.writtenPosition = t.position();
        s.writtenRotation = t.rotation();
        if (s.kinematic) {
            body.setMassProps(0, btVector3(0, 0, 0));
            body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                   btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            s.tag.role = PhysicsRole::Kinematic;
        } else {
            btVector3 inertia(0, 0, 0);
            if (!s.children.empty()) body.getCollisionShape()->calculateLocalInertia(mass, inertia);
            body.setCollisionFlags(body.getCollisionFlags() &
                                   ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
            body.setMassProps(mass, inertia);
            body.updateInertiaTensor();
            body.setLinearVelocity(toBt(b.velocity));
            body.setAngularVelocity(toBt(b.angularVelocity));
            s.appliedVelocity = b.velocity;
            s.appliedAngularVelocity = b.angularVelocity;
            s.tag.role = PhysicsRole::Dynamic;
        }
        if (s.gravity) body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        else body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        bt_->world.addRigidBody(&body);
        body.setGravity(btVector3(0, s.gravity && !s.kinematic ? kGravity : 0, 0));
        body.forceActivationState(s.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        body.setDeactivationTime(0);
        s.inWorld = true;
        wakeAround(body);
    }

    // Only round shapes roll; on the others it would cost solver rows for nothing.
    const float rolling = s.round ? b.rollingFriction : 0.0f;
    if (s.rollingFriction != rolling) {
        body.setRollingFriction(rolling);
        body.setSpinningFriction(rolling);
        s.rollingFriction = rolling;
    }
    if (s.sleepVelocity != b.sleepVelocity || s.sleepAngularVelocity != b.sleepAngularVelocity) {
        body.setSleepingThresholds(b.sleepVelocity, b.sleepAngularVelocity);
        s.sleepVelocity = b.sleepVelocity;
        s.sleepAngularVelocity = b.sleepAngularVelocity;
    }
    if (s.drag != b.drag || s.angularDrag != b.angularDrag) {
        const float dt = static_cast<float>(engine_.time().fixedDeltaTime);
        body.setDamping(dampingFor(b.drag, dt), dampingFor(b.angularDrag, dt));
        s.drag = b.drag;
        s.angularDrag = b.angularDrag;
    }

    if (s.kinematic) {
        // Bullet derives the kinematic velocity from the pose change over the step.
        const btTransform pose = toBt(t.position(), t.rotation());
        if (!(pose == body.getWorldTransform())) body.setWorldTransform(pose);
        return;
    }
    const Vec3 pos = t.position();
    const Quat rot = t.rotation();
    if (pos != s.writtenPosition || rot != s.writtenRotation) {
        const btTransform pose = toBt(pos, rot);
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        body.activate(true);
        s.writtenPosition = pos;
        s.writtenRotation = rot;
    }
    if (b.velocity != s.appliedVelocity) {
        body.setLinearVelocity(toBt(b.velocity));
        body.activate(true);
        s.appliedVelocity = b.velocity;
    }
    if (b.angularVelocity != s.appliedAngularVelocity) {
        body.setAngularVelocity(toBt(b.angularVelocity));
        body.activate(true);
        s.appliedAngularVelocity = b.angularVelocity;
    }
    if (s.pendingForce != Vec3(0) || s.pendingTorque != Vec3(0)) {
        body.applyCentralForce(toBt(s.pendingForce));
        body.applyTorque(toBt(s.pendingTorque));
        body.activate(true);
        s.pendingForce = s.pendingTorque = Vec3(0);
    }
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
    for (Rigidbody* b : bodies_) {
        BodyState& s = *b->state_;
        btRigidBody& body = *s.body;
        if (!s.kinematic && body.isActive()) {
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
}

// ---- contacts -------------------------------------------------------------------------------

Vec3 PhysicsWorld::velocityAt(const Collider& c, const Vec3& point) const {
    if (c.isController()) return static_cast<const CharacterController&>(c).velocity();
    Rigidbody* owner = c.state_->owner;
    if (!owner || !owner->state_->body) return Vec3(0);
    const BodyState& s = *owner->state_;
    const Vec3 arm = point - fromBt(s.body->getWorldTransform().getOrigin());
    if (s.kinematic) return fromBt(s.body->getVelocityInLocalPoint(toBt(arm)));
    return s.preStepVelocity + glm::cross(s.preStepAngularVelocity, arm);
}

const btCollisionObject* PhysicsWorld::bulletObjectOf(const Collider& c) {
    const ColliderState& s = *c.state_;
    if (s.object) return s.object.get();
    return s.compoundOf ? s.compoundOf->state_->body.get() : nullptr;
}

bool PhysicsWorld::asleep(const Pair& p) {
    const btCollisionObject* x = bulletObjectOf(*p.inWorldA);
    const btCollisionObject* y = bulletObjectOf(*p.inWorldB);
    return x && y && !x->isActive() && !y->isActive();
}

void PhysicsWorld::dispatchContacts() {
    // Every touching point, then grouped by pair: flat lists reused from step to step.
    found_.clear();
    auto add = [&](Collider* x, Collider* y, const Vec3& point, Vec3 normalTowardsX, float separation) {
        if (!x || !y || x == y) return;
        if (x->state_->serial > y->state_->serial) {
            std::swap(x, y);
            normalTowardsX = -normalTowardsX;
        }
        found_.push_back({{x->state_->serial, y->state_->serial},
                          x,
                          y,
                          {point, normalTowardsX, separation},
                          static_cast<uint32_t>(found_.size())});
    };
    btDispatcher& dispatcher = bt_->dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        // Between two sleeping (or static) objects nothing changes: their pairs hold, unheard.
        if (!m->getBody0()->isActive() && !m->getBody1()->isActive()) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > kTouchDistance) continue;
            // Bullet's normal lies on body 1 and points towards body 0.
            add(colliderOf(m->getBody0(), pt.m_index0), colliderOf(m->getBody1(), pt.m_index1),
                fromBt(pt.getPositionWorldOnB()), fromBt(pt.m_normalWorldOnB), pt.getDistance());
        }
    }
    const double now = engine_.time().time;
    for (Collider* c : controllers_) {
        auto* cc = static_cast<CharacterController*>(c);
        for (const CharacterController::Hit& h : cc->hits()) {
            Collider* other = h.collider.get();
            if (now - h.time > CharacterController::kContactHold + 1e-9 || !other || other->state_->world != this)
                continue;
            add(cc, other, h.point, h.normal, 0);
        }
    }
    // Sorted in place: a stable sort would take a buffer from the heap each step.
    std::sort(found_.begin(), found_.end(),
              [](const Found& x, const Found& y) { return x.key != y.key ? x.key < y.key : x.order < y.order; });

    events_.clear();
    std::vector<Pair> gone;
    auto moving = [](const Collider& c) { return c.isController() || c.state_->owner != nullptr; };
    auto dynamic = [](const Collider& c) { return c.state_->owner && !c.state_->owner->state_->kinematic; };
    for (size_t i = 0; i < found_.size();) {
        size_t j = i + 1;
        while (j < found_.size() && found_[j].key == found_[i].key) ++j;
        const Found& f = found_[i];
        const bool trigger = solidTrigger(*f.a, f.a->isController()) || solidTrigger(*f.b, f.b->isController());
        const bool reported = trigger ? moving(*f.a) || moving(*f.b) : dynamic(*f.a) || dynamic(*f.b);
        if (reported) {
            auto old = pairs_.find(f.key);
            if (old != pairs_.end() && old->second.trigger == trigger) {
                old->second.seen = true;
                events_.push_back({f.key, ContactPhase::Stay, i, j});
            } else {
                if (old != pairs_.end()) {
                    gone.push_back(old->second);
                    pairs_.erase(old);
                }
                Pair p{f.a,  f.b,   trigger, velocityAt(*f.a, f.point.point) - velocityAt(*f.b, f.point.point),
                       true, f.key, f.a,     f.b};
                pairs_.emplace(f.key, std::move(p));
                events_.push_back({f.key, ContactPhase::Enter, i, j});
            }
        }
        i = j;
    }
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.seen || asleep(it->second)) {
            it->second.seen = false;  // for the next pass
            ++it;
            continue;
        }
        gone.push_back(it->second);
        it = pairs_.erase(it);
    }
    std::sort(gone.begin(), gone.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });

    // Callbacks may disable, deactivate or move things; each event checks its pair still holds.
    sendExits(gone);
    for (const Event& e : events_) {
        auto it = pairs_.find(e.key);
        if (it == pairs_.end()) continue;
        Pair p = it->second;
        deliverPair(e.key, p, e.phase, &found_[e.first], &found_[0] + e.last);
    }
}

void PhysicsWorld::sendExits(const std::vector<Pair>& gone) {
    for (const Pair& p : gone) deliverPair(p.key, p, ContactPhase::Exit, nullptr, nullptr);
}

namespace {
// Active, and not inside a subtree being deactivated right now (parents hear onDisable first).
bool listening(const GameObject& g) {
    for (const GameObject* p = &g; p; p = p->parent())
        if (!p->activeInHierarchy()) return false;
    return true;
}

// Calls `call` on the components of `self` and of its body's object; stops once `on` says the
// contact has ended meanwhile (a callback disabled one of the colliders).
template <typename F, typename On>
void toObjectAndBody(GameObject& self, Rigidbody* selfBody, F&& call, On&& on) {
    auto each = [&](GameObject& g) {
        const auto& list = g.components();
        for (size_t i = 0; i < list.size() && listening(g) && on(); ++i) call(*list[i]);
    };
    each(self);
    if (selfBody && selfBody->gameObject() != &self) each(*selfBody->gameObject());
}

void callTrigger(Component& c, Collider& other, ContactPhase phase) {
    switch (phase) {
        case ContactPhase::Enter: c.onTriggerEnter(other); break;
        case ContactPhase::Stay:
            if (c.hearsTriggerStay()) c.onTriggerStay(other);
            break;
        case ContactPhase::Exit: c.onTriggerExit(other); break;
    }
}

void callCollision(Component& c, const Collision& collision, ContactPhase phase) {
    switch (phase) {
        case ContactPhase::Enter: c.onCollisionEnter(collision); break;
        case ContactPhase::Stay:
            if (c.hearsCollisionStay()) c.onCollisionStay(collision);
            break;
        case ContactPhase::Exit: c.onCollisionExit(collision); break;
    }
}

bool always() { return true; }

// Whether a stay would reach anyone on `self` or its body's object.
bool anyHearsStay(const GameObject& self, const Rigidbody* selfBody, bool trigger) {
    auto hears = [&](const GameObject& g) {
        for (const auto& c : g.components())
            if (trigger ? c->hearsTriggerStay() : c->hearsCollisionStay()) return true;
        return false;
    };
    return hears(self) || (selfBody && selfBody->gameObject() != &self && hears(*selfBody->gameObject()));
}
}  // namespace

void PhysicsWorld::deliverPair(const PairKey& key, const Pair& p, ContactPhase phase, const Found* first,
                               const Found* last) {
    Collider* a = p.a.get();
    Collider* b = p.b.get();
    if (!a || !b) return;
    if (phase == ContactPhase::Stay && !anyHearsStay(*a->gameObject(), a->state_->owner, p.trigger) &&
        !anyHearsStay(*b->gameObject(), b->state_->owner, p.trigger))
        return;
    auto on = [&] { return phase == ContactPhase::Exit || pairs_.count(key) > 0; };
    if (p.trigger) {
        toObjectAndBody(
            *a->gameObject(), a->state_->owner, [&](Component& c) { callTrigger(c, *b, phase); }, on);
        toObjectAndBody(
            *b->gameObject(), b->state_->owner, [&](Component& c) { callTrigger(c, *a, phase); }, on);
        return;
    }
    // Exits carry no points; the others reuse two collisions' point lists from step to step.
    Collision exitA, exitB;
    Collision& toA = phase == ContactPhase::Exit ? exitA : scratchA_;
    Collision& toB = phase == ContactPhase::Exit ? exitB : scratchB_;
    toA.collider = b;
    toA.gameObject = b->gameObject();
    toA.rigidbody = b->state_->owner;
    toA.relativeVelocity = p.relativeVelocity;
    toB.collider = a;
    toB.gameObject = a->gameObject();
    toB.rigidbody = a->state_->owner;
    toB.relativeVelocity = -p.relativeVelocity;
    toA.contacts.clear();
    toB.contacts.clear();
    for (const Found* f = first; f && f != last; ++f) {
        toA.contacts.push_back(f->point);
        toB.contacts.push_back({f->point.point, -f->point.normal, f->point.separation});
    }
    toObjectAndBody(
        *a->gameObject(), a->state_->owner, [&](Component& c) { callCollision(c, toA, phase); }, on);
    toObjectAndBody(
        *b->gameObject(), b->state_->owner, [&](Component& c) { callCollision(c, toB, phase); }, on);
}

void PhysicsWorld::deliverTrigger(GameObject& self, Rigidbody* selfBody, Collider& other, ContactPhase phase) {
    toObjectAndBody(
        self, selfBody, [&](Component& c) { callTrigger(c, other, phase); }, always);
}

void PhysicsWorld::deliverCollision(GameObject& self, Rigidbody* selfBody, const Collision& collision,
                                    ContactPhase phase) {
    toObjectAndBody(
        self, selfBody, [&](Component& c) { callCollision(c, collision, phase); }, always);
}

// ---- casts ----------------------------------------------------------------------------------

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
