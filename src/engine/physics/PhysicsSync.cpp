// Bringing Bullet up to date with the components before a step: shapes, placements, compounds
// and the settings of each body.
#include "engine/physics/PhysicsBullet.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace pb {

namespace {

// How long a body must have been under its sleeping thresholds to count as at rest while awake:
// well over the 0.16 s a body thrown up or starting to fall is that slow at the default
// thresholds, and three quarters of Bullet's settle time of 2 s, so that what still rolls or
// slides slowly is not stopped in its tracks.
constexpr btScalar kSettledFor = 1.5f;

struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (btRigidBody* rb = btRigidBody::upcast(obj); rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
        return true;
    }
};

// A collider's pose within its body, recomputed from a moving body each step, differs by rounding
// alone; only a real move must rebuild or re-place it (a rebuild also wakes the body).
bool samePlacement(const Vec3& p, const Quat& q, const Vec3& p0, const Quat& q0) {
    return glm::length(p - p0) < 1e-5f && std::abs(glm::dot(q, q0)) > 1 - 1e-6f;
}

bool isStaticRole(PhysicsRole role) { return role == PhysicsRole::Static || role == PhysicsRole::StaticTrigger; }

// Bullet's damping factor for a per-second drag applied as v *= 1 - drag * dt each step.
float dampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    float keep = std::max(0.0f, 1 - drag * dt);
    return std::clamp(1 - std::pow(keep, 1 / dt), 0.0f, 1.0f);
}

}  // namespace

// ---- bringing Bullet up to date -------------------------------------------------------------

void PhysicsWorld::syncIfChanged() {
    if (changed_) sync();
}

void PhysicsWorld::sync() {
    const bool joinedOrLeft = changed_;
    changed_ = false;
    if (joinedOrLeft) noteChangeEverywhere();
    if (joinedOrLeft)
        for (Rigidbody* b : bodies_) ensureBody(*b);
    // Most colliders need only a look at their hierarchy; fetching a few ahead hides the wait
    // for memory that dominates that look.
    const size_t n = colliders_.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 8 < n) __builtin_prefetch(colliders_[i + 8]);
        if (i + 4 < n) {
            const Collider* ahead = colliders_[i + 4];
            const char* state = reinterpret_cast<const char*>(ahead->state_.get());
            __builtin_prefetch(state);
            __builtin_prefetch(state + 64);
            __builtin_prefetch(&ahead->transform());  // its change stamp
        }
        syncCollider(*colliders_[i], joinedOrLeft);
    }
    for (Rigidbody* b : bodies_) syncBody(*b);
    matchRiders();
}

void PhysicsWorld::matchRiders() {
    for (Collider* c : riders_) {
        btCollisionObject& obj = *c->state_->object;
        const Rigidbody* owner = c->state_->tag.body;
        const btRigidBody* body = owner ? owner->state_->body.get() : nullptr;
        const int state = body && owner->state_->inWorld && !body->isActive() ? ISLAND_SLEEPING : ACTIVE_TAG;
        if (obj.getActivationState() != state) obj.forceActivationState(state);
    }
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
    // Nothing in its hierarchy was written since the last look: the hierarchy and poses hold.
    const bool untouched = placed && t.changeStamp() <= s.syncedStamp;
    s.syncedStamp = Transform::changeClock();
    const LevelCheck same =
        untouched ? LevelCheck{true, true}
        : placed  ? compareLevels(t, s.compoundOf ? &s.compoundOf->transform() : nullptr, s.levels(), s.levelCount)
                  : LevelCheck{false, false};
    if (same.poses && s.placedTrigger == c.isTrigger && s.placedCenter == c.center) {
        ShapeKey params{};
        c.shapeParameters(params.data());
        if (std::equal(params.begin(), params.begin() + 5, s.shapeKey.begin())) return;
    }
    // The owner changes only when bodies join or leave or the hierarchy changes.
    // Where a solid was and where it is now are what casts may find changed; a body's piece
    // changes the body, wherever that is.
    const bool solidBefore = !s.placedTrigger || c.isController(), solidAfter = !c.isTrigger || c.isController();
    btVector3 lo0(0, 0, 0), hi0(0, 0, 0);
    const bool known = s.object && !s.compoundOf && !s.tag.body;
    if (known) s.object->getCollisionShape()->getAabb(s.object->getWorldTransform(), lo0, hi0);
    placeCollider(c, !same.hierarchy);
    if (solidBefore || solidAfter) {
        if (known && s.object && !s.compoundOf && !s.tag.body) {
            btVector3 lo1, hi1;
            s.object->getCollisionShape()->getAabb(s.object->getWorldTransform(), lo1, hi1);
            lo1.setMin(lo0);
            hi1.setMax(hi0);
            noteChange(fromBt(lo1), fromBt(hi1));
        } else {
            noteChangeEverywhere();
        }
    }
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
    std::unique_ptr<btCollisionShape> fresh = reshape ? c.makeShape(scale) : nullptr;
    // A static collider that only changes its size (an animated scale) keeps its Bullet object and
    // its pairs: the new shape of the same kind takes the old one's place. Any other change takes
    // the object out, and it is made again.
    const bool sameObject = s.object && !inCompound && s.tag.role == role && s.tag.body == owner;
    const bool swapShape = sameObject && reshape && isStaticRole(role) &&
                           fresh->getShapeType() == s.object->getCollisionShape()->getShapeType();
    if (s.object && !sameObject) removeStandalone(c);
    else if (s.object && reshape && !swapShape) removeStandalone(c);
    if (swapShape) {
        wakeAround(*s.object);  // what rests on the old shape, and then on the new one
        s.object->setCollisionShape(fresh.get());
        s.shape = std::move(fresh);
        s.shapeKey = key;
        bt_->world.updateSingleAabb(s.object.get());
        wakeAround(*s.object);
    } else if (reshape) {
        s.shape = std::move(fresh);
        s.shapeKey = key;
    }
    s.owner = owner;

    // The controller's capsule stays upright whatever its object's rotation.
    const Quat rot = controller ? Quat(1, 0, 0, 0) : t.rotation();
    const Vec3 pos = controller ? t.position() + t.rotation() * c.center : t.transformPoint(c.center);

    if (inCompound) placeInCompound(c, *owner, pos, rot);
    else placeStandalone(c, role, owner, pos, rot);
}

// Within its body's compound, at its pose relative to the body.
void PhysicsWorld::placeInCompound(Collider& c, Rigidbody& owner, const Vec3& pos, const Quat& rot) {
    ColliderState& s = *c.state_;
    Transform& bt = owner.transform();
    const Quat inv = glm::inverse(bt.rotation());
    const Vec3 localPos = inv * (pos - bt.position());
    const Quat localRot = glm::normalize(inv * rot);
    BodyState& bs = *owner.state_;
    if (!s.compoundOf) {
        s.compoundOf = &owner;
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
}

// On its own: static, a trigger (riding on a body or not) or a controller's capsule.
void PhysicsWorld::placeStandalone(Collider& c, PhysicsRole role, Rigidbody* owner, const Vec3& pos, const Quat& rot) {
    ColliderState& s = *c.state_;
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
        // Static things never move on their own, so they may sleep; a trigger riding on a body
        // sleeps and wakes with it (see matchRiders); the others must not sleep.
        if (role == PhysicsRole::Static || role == PhysicsRole::StaticTrigger) obj->setActivationState(ISLAND_SLEEPING);
        else if (role == PhysicsRole::BodyTrigger) riders_.push_back(&c);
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
    if (s.tag.role == PhysicsRole::BodyTrigger) std::erase(riders_, &c);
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
    noteChangeEverywhere();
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
    const float mass = std::max(b.mass, 1e-4f);
    bool readd = !s.inWorld;
    if (s.compoundDirty) {
        rebuildCompound(b);
        readd = true;
    }
    if (s.kinematic != b.isKinematic || s.mass != mass || s.gravity != b.useGravity) readd = true;

    if (readd) addBodyToBullet(b);
    applyBodySettings(b);
    applyBodyMotion(b);
}

// Into Bullet (again) as dynamic or kinematic, at the object's pose, with its mass and gravity.
void PhysicsWorld::addBodyToBullet(Rigidbody& b) {
    noteChangeEverywhere();
    BodyState& s = *b.state_;
    btRigidBody& body = *s.body;
    Transform& t = b.transform();
    const float mass = std::max(b.mass, 1e-4f);
    // Holding a resting body still and letting it go again put it to sleep at once: a room's props
    // are held and released each time the pet leaves and enters, and must neither all wake for it
    // nor stand awake for Bullet's settle time. At rest is asleep, or under its sleeping thresholds
    // for longer than anything thrown or falling stays that slow (see kSettledFor).
    const bool asleep = s.inWorld && body.getActivationState() == ISLAND_SLEEPING;
    const bool holding = s.inWorld && !s.kinematic && b.isKinematic;
    const bool releasing = s.inWorld && s.kinematic && !b.isKinematic;
    const int state = body.getActivationState();
    const bool settled =
        asleep || ((state == ACTIVE_TAG || state == WANTS_DEACTIVATION) && body.getDeactivationTime() >= kSettledFor);
    if (holding) s.heldAsleep = settled;
    const bool inPlace = t.position() == s.writtenPosition && t.rotation() == s.writtenRotation;
    // Let go with a speed of its own, it moves off at once.
    const bool stillLetGo =
        glm::length(b.velocity) < b.sleepVelocity && glm::length(b.angularVelocity) < b.sleepAngularVelocity;
    const bool stayAsleep = inPlace && ((holding && settled) || (releasing && asleep && s.heldAsleep && stillLetGo));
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
    // A kinematic body sleeps like any other once it has stood still for a while (a room's frozen
    // props cost nothing); moving its object wakes it, so that what it pushes is woken with it.
    body.forceActivationState(stayAsleep ? ISLAND_SLEEPING : ACTIVE_TAG);
    body.setDeactivationTime(0);
    s.inWorld = true;
    if (!stayAsleep) wakeAround(body);
}

// Field writes that need no re-add: rolling friction, sleep thresholds, drag.
void PhysicsWorld::applyBodySettings(Rigidbody& b) {
    BodyState& s = *b.state_;
    btRigidBody& body = *s.body;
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
}

// A teleport, velocity writes and pending forces; a kinematic body follows its object.
void PhysicsWorld::applyBodyMotion(Rigidbody& b) {
    BodyState& s = *b.state_;
    btRigidBody& body = *s.body;
    Transform& t = b.transform();
    // Its pose is read only when something in its hierarchy was written since the last look.
    const bool moved = t.changeStamp() > s.syncedStamp;
    s.syncedStamp = Transform::changeClock();
    if (s.kinematic) {
        // Bullet derives the kinematic velocity from the pose change over the step.
        if (!moved) return;
        const btTransform pose = toBt(t.position(), t.rotation());
        if (!(pose == body.getWorldTransform())) {
            body.setWorldTransform(pose);
            noteChangeEverywhere();
            body.activate(true);
            s.heldAsleep = false;  // moved while held: it is no longer where it came to rest
        }
        return;
    }
    const Vec3 pos = moved ? t.position() : s.writtenPosition;
    const Quat rot = moved ? t.rotation() : s.writtenRotation;
    if (pos != s.writtenPosition || rot != s.writtenRotation) {
        const btTransform pose = toBt(pos, rot);
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        noteChangeEverywhere();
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

}  // namespace pb
