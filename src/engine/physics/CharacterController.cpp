#include "engine/physics/CharacterController.h"

#include "engine/core/Engine.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pb {

PB_REGISTER(CharacterController);

namespace {

// A slope measured at the limit may come out a hair steeper; it still counts as walkable.
constexpr float kSlopeToleranceDegrees = 0.5f;
constexpr int kSlideIterations = 4;
const Quat kUpright(1, 0, 0, 0);

// The controller's own object and everything under it (a body, its limbs) never block it.
bool ownPart(const PhysicsTag& tag, const Transform* owner) {
    if (!owner) return false;
    const Component* c =
        tag.collider ? static_cast<const Component*>(tag.collider) : static_cast<const Component*>(tag.body);
    return c && c->transform().isChildOf(*owner);
}

bool blocks(const btCollisionObject* obj, const btCollisionObject* self, const Transform* owner) {
    if (obj == self || !obj->getUserPointer() || (obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
        return false;
    return !ownPart(*static_cast<const PhysicsTag*>(obj->getUserPointer()), owner);
}

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    btVector3 push{0, 0, 0};
    float depth = 0;

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float d = cp.getDistance();
        if (d >= 0 || -d <= depth) return 0;
        depth = -d;
        // The normal lies on body 1 and points towards body 0.
        push = w0->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        return 0;
    }
};

struct NearCallback : btBroadphaseAabbCallback {
    const btCollisionObject* self = nullptr;
    const Transform* owner = nullptr;
    std::vector<const btBroadphaseProxy*>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        if (blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), self, owner)) out->push_back(proxy);
        return true;
    }
};

bool boxesOverlap(const Vec3& aMin, const Vec3& aMax, const Vec3& bMin, const Vec3& bMax) {
    return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y && aMax.y >= bMin.y && aMin.z <= bMax.z &&
           aMax.z >= bMin.z;
}

// The capsule moves without turning, so a translation-only cast is exact: the first contact of
// `cast` moved from `from` to `to` against one convex shape.
struct CastHit {
    float fraction = 1;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
    int child = -1;
    bool surface = false;  // met a flat face square on: its normal needs no ray
};

// The upright capsule moving straight down onto a box that is not turned: its bottom sphere meets
// the box's top (Bullet rounds the box by its margin) in closed form. False when this does not
// decide the cast (the box reaches beside or above the sphere's centre), for the general cast.
bool dropOntoBox(const btCapsuleShape& capsule, const btTransform& from, float drop, const btBoxShape& box,
                 const btTransform& at, int child, CastHit& best) {
    const float margin = box.getMargin();
    const btVector3 core = box.getHalfExtentsWithoutMargin();
    const btVector3 c = from.getOrigin() - btVector3(0, capsule.getHalfHeight(), 0);  // bottom sphere
    const btVector3& b = at.getOrigin();
    const float reach = capsule.getRadius() + margin;
    const float dx = std::max(std::abs(c.x() - b.x()) - core.x(), 0.0f);
    const float dz = std::max(std::abs(c.z() - b.z()) - core.z(), 0.0f);
    const float d2 = dx * dx + dz * dz;
    if (d2 >= reach * reach) return true;  // passes beside it
    const float top = b.y() + core.y();
    const float meetY = top + std::sqrt(reach * reach - d2);
    if (c.y() <= meetY) return false;  // already touching or alongside
    const float fraction = (c.y() - meetY) / drop;
    if (fraction >= best.fraction) return true;
    const btVector3 onCore(std::clamp(c.x(), b.x() - core.x(), b.x() + core.x()), top,
                           std::clamp(c.z(), b.z() - core.z(), b.z() + core.z()));
    const btVector3 n = (btVector3(c.x(), meetY, c.z()) - onCore) / reach;
    best.fraction = fraction;
    best.normal = n;
    best.point = onCore + n * margin;
    best.child = child;
    // Over the top face the face itself was met; at an edge the ray below tells.
    best.surface = d2 == 0;
    return true;
}

void castAgainst(const btConvexShape* cast, const btTransform& from, const btTransform& to, const btVector3& direction,
                 const btCollisionShape* target, const btTransform& at, int child, CastHit& best) {
    if (!target->isConvex()) return;
    btVoronoiSimplexSolver simplex;
    btGjkConvexCast caster(cast, static_cast<const btConvexShape*>(target), &simplex);
    btConvexCast::CastResult r;
    r.m_fraction = best.fraction;
    if (!caster.calcTimeOfImpact(from, to, at, at, r) || r.m_normal.length2() <= 1e-4f) return;
    const btVector3 n = r.m_normal.normalized();
    // A surface it is not moving into (touching alongside, or moving away) does not block.
    if (n.dot(direction) > -1e-4f || r.m_fraction >= best.fraction) return;
    best.fraction = r.m_fraction;
    best.normal = n;
    best.point = r.m_hitPoint;
    best.child = child;
    best.surface = false;
}

}  // namespace

struct CharacterController::Sweep {
    bool hit = false;
    float fraction = 1;
    Vec3 normal{0};         // the surface's, refined by a ray where the surface is flat
    bool flatFace = false;  // the ray found the same normal: a face, not an edge or corner
    Vec3 point{0};
    const btCollisionObject* object = nullptr;
    int child = -1;
};

void CharacterController::reflect(TypeBuilder<CharacterController>& t) {
    t.base<Collider>()
        .field("height", &CharacterController::height)
        .field("radius", &CharacterController::radius)
        .field("slopeLimit", &CharacterController::slopeLimit)
        .field("stepOffset", &CharacterController::stepOffset)
        .field("skinWidth", &CharacterController::skinWidth)
        .op("move", &CharacterController::move);
}

std::unique_ptr<btCollisionShape> CharacterController::makeShape(const Vec3&) const {
    return makeCapsuleShape(radius, height, CapsuleAxis::Y);
}

void CharacterController::shapeParameters(float out[5]) const {
    out[0] = radius;
    out[1] = height;
}

bool CharacterController::walkable(const Vec3& normal) const {
    return normal.y >= std::cos(glm::radians(slopeLimit + kSlopeToleranceDegrees));
}

void CharacterController::gatherNear(const Vec3& lo, const Vec3& hi) {
    static thread_local std::vector<const btBroadphaseProxy*> proxies;
    proxies.clear();
    NearCallback cb;
    cb.self = state_->object.get();
    cb.owner = &transform();
    cb.out = &proxies;
    state_->world->bullet().getBroadphase()->aabbTest(toBt(lo), toBt(hi), cb);
    near_.clear();
    for (const btBroadphaseProxy* p : proxies) {
        auto* obj = static_cast<const btCollisionObject*>(p->m_clientObject);
        const auto* tag = static_cast<const PhysicsTag*>(obj->getUserPointer());
        // The shape's own box, not the broadphase's padded one: the ground a capsule glides
        // over then lies wholly behind a sweep across, and costs no cast.
        btVector3 lo, hi;
        obj->getCollisionShape()->getAabb(obj->getWorldTransform(), lo, hi);
        near_.push_back({obj, fromBt(lo), fromBt(hi), tag->role == PhysicsRole::Dynamic});
    }
}

namespace {
// How far around the capsule a change counts as nearby: what could touch it or lie under it.
constexpr float kNearbyPad = 0.05f;
}  // namespace

void CharacterController::gatherAround(const Vec3& base, float drop) {
    btVector3 lo, hi;
    state_->shape->getAabb(toBt(base, kUpright), lo, hi);
    const Vec3 pad(skinWidth * 2 + kNearbyPad);
    const Vec3 aside(2 * drop, 0, 2 * drop);
    gatherNear(fromBt(lo) - pad - aside - Vec3(0, drop + 2 * skinWidth, 0), fromBt(hi) + pad + aside);
}

void CharacterController::seenAround(const Vec3& base, std::vector<Seen>& out) const {
    out.clear();
    btVector3 lo, hi;
    state_->shape->getAabb(toBt(base, kUpright), lo, hi);
    const Vec3 pad(skinWidth * 2 + kNearbyPad);
    const Vec3 min = fromBt(lo) - pad, max = fromBt(hi) + pad;
    for (const Near& n : near_) {
        if (!boxesOverlap(n.min, n.max, min, max)) continue;
        const btTransform& t = n.object->getWorldTransform();
        const btQuaternion q = t.getRotation();
        const btVector3& o = t.getOrigin();
        out.push_back(
            {n.object,
             n.object->getCollisionShape(),
             {o.x(), o.y(), o.z(), q.x(), q.y(), q.z(), q.w(), n.min.x, n.min.y, n.min.z, n.max.x, n.max.y, n.max.z}});
    }
    std::sort(out.begin(), out.end(), [](const Seen& x, const Seen& y) { return x.object < y.object; });
}

CharacterController::Sweep CharacterController::sweep(const Vec3& from, const Vec3& to) const {
    Sweep out;
    const Vec3 motion = to - from;
    const float len = glm::length(motion);
    if (len < 1e-7f) return out;
    const btVector3 direction = toBt(motion / len);
    auto* shape = static_cast<const btConvexShape*>(state_->shape.get());
    const btTransform start = toBt(from, kUpright), end = toBt(to, kUpright);
    btVector3 lo, hi;
    shape->getAabb(start, lo, hi);
    const Vec3 startMin = fromBt(lo), startMax = fromBt(hi);
    const Vec3 sweptMin = glm::min(startMin, startMin + motion), sweptMax = glm::max(startMax, startMax + motion);
    CastHit best;
    const btCollisionObject* hitObject = nullptr;
    const bool straightDown = motion.x == 0 && motion.z == 0 && motion.y < 0;
    const auto* capsule = static_cast<const btCapsuleShape*>(state_->shape.get());
    static const btMatrix3x3 kUnturned = btMatrix3x3::getIdentity();
    for (const Near& n : near_) {
        if (!boxesOverlap(n.min, n.max, sweptMin, sweptMax)) continue;
        // Something wholly behind the start along an axis the sweep does not advance on cannot
        // be hit: the ground under a capsule moving up or across is skipped before the costly test.
        bool behind = false;
        for (int i = 0; i < 3 && !behind; ++i)
            behind = (direction[i] >= 0 && n.max[i] <= startMin[i]) || (direction[i] <= 0 && n.min[i] >= startMax[i]);
        if (behind) continue;
        const btCollisionShape* target = n.object->getCollisionShape();
        const btTransform& at = n.object->getWorldTransform();
        const float before = best.fraction;
        if (target->isCompound()) {
            auto* compound = static_cast<const btCompoundShape*>(target);
            for (int c = 0; c < compound->getNumChildShapes(); ++c) {
                const btTransform childAt = at * compound->getChildTransform(c);
                btVector3 cLo, cHi;
                compound->getChildShape(c)->getAabb(childAt, cLo, cHi);
                if (!boxesOverlap(fromBt(cLo), fromBt(cHi), sweptMin, sweptMax)) continue;
                castAgainst(shape, start, end, direction, compound->getChildShape(c), childAt, c, best);
            }
        } else if (!(straightDown && target->getShapeType() == BOX_SHAPE_PROXYTYPE && at.getBasis() == kUnturned &&
                     dropOntoBox(*capsule, start, len, *static_cast<const btBoxShape*>(target), at, -1, best))) {
            castAgainst(shape, start, end, direction, target, at, -1, best);
        }
        if (best.fraction < before) hitObject = n.object;
    }
    if (!hitObject) return out;
    out.hit = true;
    out.fraction = best.fraction;
    out.normal = glm::normalize(fromBt(best.normal));
    out.point = fromBt(best.point);
    out.object = hitObject;
    out.child = best.child;
    if (best.surface) {
        out.flatFace = true;
        return out;
    }
    // A sweep against an edge reports the direction from the edge; a short ray at the contact
    // tells a slope's face from a step's edge.
    const btVector3 a = toBt(out.point + out.normal * 0.05f), b = toBt(out.point - out.normal * 0.05f);
    btCollisionWorld::ClosestRayResultCallback ray(a, b);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), a),
                                    btTransform(btQuaternion::getIdentity(), b),
                                    const_cast<btCollisionObject*>(out.object), out.object->getCollisionShape(),
                                    out.object->getWorldTransform(), ray);
    if (ray.hasHit()) {
        const Vec3 face = glm::normalize(fromBt(ray.m_hitNormalWorld));
        if (glm::dot(face, out.normal) > std::cos(glm::radians(3.0f))) {
            out.normal = face;
            out.flatFace = true;
        }
    }
    return out;
}

float CharacterController::topOf(const Sweep& s) const {
    const btCollisionShape* shape = s.object->getCollisionShape();
    btTransform at = s.object->getWorldTransform();
    if (shape->isCompound() && s.child >= 0) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        at = at * compound->getChildTransform(s.child);
        shape = compound->getChildShape(s.child);
    }
    btVector3 lo, hi;
    shape->getAabb(at, lo, hi);
    return hi.y();
}

float CharacterController::moveAlong(Vec3& pos, const Vec3& motion, Sweep* hitOut) {
    const float len = glm::length(motion);
    if (len < 1e-7f) return 0;
    Sweep s = sweep(pos, pos + motion);
    if (hitOut) *hitOut = s;
    if (!s.hit) {
        pos += motion;
        return len;
    }
    const float d = std::max(0.0f, s.fraction * len - skinWidth);
    pos += motion * (d / len);
    return d;
}

void CharacterController::noteHit(const Sweep& s, const Vec3& push) {
    Collider* other = PhysicsWorld::colliderOf(s.object, s.child);
    Rigidbody* rb = other ? other->attachedRigidbody() : nullptr;
    if (!rb || rb->isKinematic) return;
    hitThisMove_ = true;
    const double now = engine().time().time;
    auto same = std::find_if(hits_.begin(), hits_.end(), [&](const Hit& h) { return h.collider.get() == other; });
    if (same != hits_.end()) *same = {other, s.point, s.normal, now};
    else hits_.push_back({other, s.point, s.normal, now});
    if (push == Vec3(0)) return;
    const double dt = engine().time().deltaTime;
    if (dt <= 0) return;
    // The body takes on at least the controller's speed along the push.
    const float speed = glm::length(Vec3(lastDelta_.x, 0, lastDelta_.z)) / static_cast<float>(dt);
    const float along = glm::dot(rb->velocity, push);
    if (along < speed) rb->setVelocity(rb->velocity + push * (speed - along));
}

void CharacterController::depenetrate(Vec3& pos) {
    btCollisionObject* self = state_->object.get();
    btCollisionWorld& world = state_->world->bullet();
    for (int i = 0; i < 3; ++i) {
        self->setWorldTransform(toBt(pos, kUpright));
        btVector3 lo, hi;
        state_->shape->getAabb(self->getWorldTransform(), lo, hi);
        PenetrationCallback cb;
        cb.self = self;
        // Dynamic bodies get pushed; they never push the controller.
        for (const Near& n : near_)
            if (!n.dynamic && boxesOverlap(n.min, n.max, fromBt(lo), fromBt(hi)))
                world.contactPairTest(self, const_cast<btCollisionObject*>(n.object), cb);
        if (cb.depth <= 1e-4f) return;
        pos += fromBt(cb.push) * (cb.depth + skinWidth * 0.5f);
    }
}

// Where a slide across stopped at something low enough to step onto.
struct CharacterController::Block {
    bool steppable = false;
    Vec3 next{0};  // how the slide would carry on along the obstacle
};

CharacterController::Block CharacterController::slideHorizontally(Vec3& pos, Vec3 motion, const Vec3& wanted,
                                                                  float stepTop) {
    Block out;
    const float wantedLen = glm::length(wanted);
    if (wantedLen < 1e-7f) return out;
    const Vec3 pushDirection = wanted / wantedLen;
    for (int i = 0; i < kSlideIterations && glm::length(motion) > 1e-6f; ++i) {
        Sweep s;
        moveAlong(pos, motion, &s);
        if (!s.hit) return out;
        noteHit(s, pushDirection);
        Vec3 n = s.normal;
        const Vec3 rest = motion * (1 - s.fraction);
        if (s.flatFace && walkable(n)) {
            // A slope it may walk is followed up, keeping the progress across.
            const Vec3 flat(rest.x, 0, rest.z);
            motion = flat - Vec3(0, glm::dot(flat, n) / n.y, 0);
        } else {
            // Anything else blocks like an upright wall, so that neither a steep face nor the
            // edge of a step too high is climbed.
            n.y = 0;
            if (glm::length(n) < 1e-4f) return out;
            n = glm::normalize(n);
            motion = rest - glm::dot(rest, n) * n;
        }
        if (topOf(s) <= stepTop) return {true, motion};
        if (glm::dot(motion, wanted) <= 0) return out;
    }
    return out;
}

bool CharacterController::descend(Vec3& pos, float drop, bool probe, float stepCeiling) {
    grounded_ = false;
    // A little further than the drop, to find the ground it is already standing on.
    const float reach = drop + (probe ? 2 * skinWidth + 1e-3f : 0.0f);
    if (reach <= 0) return true;
    Sweep s;
    const Vec3 start = pos;
    moveAlong(pos, Vec3(0, -reach, 0), &s);
    if (!s.hit) {
        pos = start - Vec3(0, drop, 0);
        return true;
    }
    if (start.y - pos.y > drop) pos.y = start.y - drop;
    // Landing on an edge above the step height, or on something too steep, means the step up
    // carried it somewhere it may not go.
    if (s.point.y > stepCeiling && !s.flatFace) return false;
    noteHit(s, Vec3(0));
    if (walkable(s.normal)) {
        grounded_ = true;
        return true;
    }
    if (std::isfinite(stepCeiling)) return false;
    // Too steep to stand on: it slides down along the surface by what is left of the drop, and
    // sideways by up to twice that, so the query around it widens by as much.
    float left = drop - (start.y - pos.y);
    if (left > 1e-5f) gatherAround(pos, left);
    for (int i = 0; i < kSlideIterations && left > 1e-5f; ++i) {
        Vec3 down(0, -1, 0);
        Vec3 along = down - glm::dot(down, s.normal) * s.normal;
        if (along.y > -1e-3f) break;
        along = glm::normalize(along);
        const float length = std::min(left / -along.y, 2 * left);
        const float before = pos.y;
        moveAlong(pos, along * length, &s);
        left -= before - pos.y;
        if (!s.hit) break;
        noteHit(s, Vec3(0));
        if (walkable(s.normal)) {
            grounded_ = true;
            break;
        }
    }
    return true;
}

// One broadphase query covers every sweep of the move: the capsule's box stretched by the
// move, the step up and the probe for the ground, padded. Straight down it is as wide as the
// capsule however far it falls: only a slide down a slope too steep widens it (see descend).
void CharacterController::gatherForMove(const Vec3& base, const Vec3& across, float up, float below, float step) {
    btVector3 lo, hi;
    state_->shape->getAabb(toBt(base, kUpright), lo, hi);
    const Vec3 pad(skinWidth * 2 + kNearbyPad);
    Vec3 min = fromBt(lo) - pad, max = fromBt(hi) + pad;
    min += glm::min(across, Vec3(0));
    max += glm::max(across, Vec3(0));
    max.y += up + step;
    min.y -= below;
    gatherNear(min, max);
}

// What touches the capsule or lies just under it, compared with how it was when the last move
// ended: only a change there (or a teleport) can have pushed something into it.
CharacterController::Surroundings CharacterController::compareSurroundings(const Vec3& base) {
    const bool teleported = !(base == lastBase_);
    seenAround(base, seenNow_);
    Surroundings out{!teleported && seenNow_ == seen_, teleported};
    if (!out.same && !teleported) {
        // Dynamic bodies never push it, so a change among them alone needs no way out.
        auto key = [](const std::vector<Seen>& v, const std::vector<Near>& near) {
            std::vector<Seen> kept;
            for (const Seen& x : v) {
                auto it = std::find_if(near.begin(), near.end(), [&](const Near& n) { return n.object == x.object; });
                if (it == near.end() || !it->dynamic) kept.push_back(x);
            }
            return kept;
        };
        out.staticChanged = key(seenNow_, near_) != key(seen_, near_);
    }
    return out;
}

void CharacterController::move(Vec3 delta) {
    if (!state_->world) return;
    PhysicsWorld& world = *state_->world;
    world.syncIfChanged();
    if (!state_->object || !state_->shape) return;
    const double now = engine().time().time;
    std::erase_if(hits_, [&](const Hit& h) { return now - h.time > kContactHold + 1e-9; });
    lastDelta_ = delta;
    hitThisMove_ = false;

    Transform& t = transform();
    const Vec3 offset = t.rotation() * center;
    const Vec3 start = t.position();
    Vec3 base = start + offset;
    const Vec3 across(delta.x, 0, delta.z);
    const float up = std::max(delta.y, 0.0f);
    const float down = std::max(-delta.y, 0.0f);
    const float step = std::max(stepOffset, 0.0f);
    const bool walking = glm::length(across) > 1e-6f;

    gatherForMove(base, across, up, down + step + 2 * skinWidth, step);

    const std::array<float, 5> settings{slopeLimit, stepOffset, skinWidth, radius, height};
    const Surroundings around = compareSurroundings(base);
    // Standing still where nothing changed: the last move's outcome holds, with no sweep.
    if (around.same && !walking && delta.y <= 0 && grounded_ && !lastHitSomething_ && settings == lastSettings_) {
        velocity_ = Vec3(0);
        return;
    }
    if (around.staticChanged) depenetrate(base);

    // Up (when jumping) and across. Only where the way across is blocked by something whose top
    // is within the step offset is the way over it tried; the plain result stays the fallback.
    Vec3 pos = base;
    Sweep above;
    moveAlong(pos, Vec3(0, up, 0), &above);
    if (above.hit) noteHit(above, Vec3(0));
    const float foot = base.y - std::max(height * 0.5f, radius);
    const float footNow = pos.y - std::max(height * 0.5f, radius);
    const float stepTop = step > 0 ? footNow + step + 1e-3f : -std::numeric_limits<float>::infinity();
    const Vec3 risenTo = pos;
    const Block block = slideHorizontally(pos, across, across, stepTop);
    const bool probe = delta.y <= 0;
    bool stepped = false;
    if (block.steppable) {
        // The way over the step: up by the step offset, the whole way across, and down.
        Vec3 raised = risenTo;
        Sweep overhead;
        const float risen = moveAlong(raised, Vec3(0, step, 0), &overhead);
        if (overhead.hit) noteHit(overhead, Vec3(0));
        slideHorizontally(raised, across, across, -std::numeric_limits<float>::infinity());
        // Landing on an edge above the step height, or on something too steep, means the step
        // carried it somewhere it may not go: it keeps to the way across instead.
        if (risen > 0 && descend(raised, risen + down, probe, foot + step + 1e-3f)) {
            pos = raised;
            stepped = true;
        } else {
            if (glm::dot(block.next, across) > 0)
                slideHorizontally(pos, block.next, across, -std::numeric_limits<float>::infinity());
        }
    }
    if (!stepped) descend(pos, down, probe, std::numeric_limits<float>::infinity());

    const Vec3 end = pos - offset;
    t.setPosition(end);
    const double dt = engine().time().deltaTime;
    velocity_ = dt > 0 ? (end - start) / static_cast<float>(dt) : Vec3(0);
    state_->object->setWorldTransform(toBt(pos, kUpright));
    world.bullet().updateSingleAabb(state_->object.get());
    if (pos != state_->placedPosition) world.controllerMoved();
    state_->placedPosition = pos;
    state_->placedRotation = kUpright;
    // What is around where it ended, for the next move's comparison.
    lastBase_ = t.position() + t.rotation() * center;
    seenAround(lastBase_, seen_);
    lastSettings_ = settings;
    lastHitSomething_ = hitThisMove_;
}

}  // namespace pb
