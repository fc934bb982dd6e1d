#include "engine/physics/CharacterController.h"

#include "engine/core/Engine.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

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
    const Component* c = tag.collider ? static_cast<const Component*>(tag.collider)
                                      : static_cast<const Component*>(tag.body);
    return c && c->transform().isChildOf(*owner);
}

bool blocks(const btCollisionObject* obj, const btCollisionObject* self, const Transform* owner) {
    if (obj == self || !obj->getUserPointer() || (obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
        return false;
    return !ownPart(*static_cast<const PhysicsTag*>(obj->getUserPointer()), owner);
}

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self = nullptr;
    const Transform* owner = nullptr;
    btVector3 direction{0, 0, 0};
    btVector3 startMin{0, 0, 0}, startMax{0, 0, 0};  // the capsule's box where the sweep begins
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
    const btCollisionObject* object = nullptr;
    int child = -1;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), self, owner)) return false;
        // Something wholly behind the start along an axis the sweep does not advance on cannot
        // be hit: the ground under a capsule moving up or across is skipped before the costly test.
        for (int i = 0; i < 3; ++i) {
            if (direction[i] >= 0 && proxy->m_aabbMax[i] <= startMin[i]) return false;
            if (direction[i] <= 0 && proxy->m_aabbMin[i] >= startMax[i]) return false;
        }
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A surface it is not moving into (touching alongside, or moving away) does not block.
        if (n.dot(direction) > -1e-4f || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        normal = n;
        point = r.m_hitPointLocal;  // world space for convex casts
        object = r.m_hitCollisionObject;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return m_closestHitFraction;
    }
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    const Transform* owner = nullptr;
    btVector3 push{0, 0, 0};
    float depth = 0;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!blocks(obj, self, owner)) return false;
        // Dynamic bodies get pushed; they never push the controller.
        auto* tag = static_cast<const PhysicsTag*>(obj->getUserPointer());
        return tag->role != PhysicsRole::Dynamic;
    }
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

}  // namespace

struct CharacterController::Sweep {
    bool hit = false;
    float fraction = 1;
    Vec3 normal{0};       // the surface's, refined by a ray where the surface is flat
    bool flatFace = false; // the ray found the same normal: a face, not an edge or corner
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

CharacterController::Sweep CharacterController::sweep(const Vec3& from, const Vec3& to) const {
    Sweep out;
    const Vec3 motion = to - from;
    const float len = glm::length(motion);
    if (len < 1e-7f) return out;
    SweepCallback cb;
    cb.self = state_->object.get();
    cb.owner = &transform();
    cb.direction = toBt(motion / len);
    auto* shape = static_cast<btConvexShape*>(state_->shape.get());
    shape->getAabb(toBt(from, kUpright), cb.startMin, cb.startMax);
    state_->world->bullet().convexSweepTest(shape, toBt(from, kUpright), toBt(to, kUpright), cb, 0);
    if (!cb.object) return out;
    out.hit = true;
    out.fraction = cb.m_closestHitFraction;
    out.normal = glm::normalize(fromBt(cb.normal));
    out.point = fromBt(cb.point);
    out.object = cb.object;
    out.child = cb.child;
    // A sweep against an edge reports the direction from the edge; a short ray at the contact
    // tells a slope's face from a step's edge.
    const btVector3 a = toBt(out.point + out.normal * 0.05f), b = toBt(out.point - out.normal * 0.05f);
    btCollisionWorld::ClosestRayResultCallback ray(a, b);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), a), btTransform(btQuaternion::getIdentity(), b),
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
    for (int i = 0; i < 3; ++i) {
        self->setWorldTransform(toBt(pos, kUpright));
        PenetrationCallback cb;
        cb.self = self;
        cb.owner = &transform();
        state_->world->bullet().contactTest(self, cb);
        if (cb.depth <= 1e-4f) return;
        pos += fromBt(cb.push) * (cb.depth + skinWidth * 0.5f);
    }
}

void CharacterController::slideHorizontally(Vec3& pos, Vec3 motion) {
    const Vec3 wanted = motion;
    const float wantedLen = glm::length(wanted);
    if (wantedLen < 1e-7f) return;
    const Vec3 pushDirection = wanted / wantedLen;
    for (int i = 0; i < kSlideIterations && glm::length(motion) > 1e-6f; ++i) {
        Sweep s;
        moveAlong(pos, motion, &s);
        if (!s.hit) return;
        noteHit(s, pushDirection);
        Vec3 n = s.normal;
        // A slope it may walk is followed up; anything else blocks like an upright wall, so that
        // neither a steep face nor the edge of a step too high is climbed.
        if (!(s.flatFace && walkable(n))) {
            n.y = 0;
            if (glm::length(n) < 1e-4f) return;
            n = glm::normalize(n);
        }
        const Vec3 rest = motion * (1 - s.fraction);
        motion = rest - glm::dot(rest, n) * n;
        if (glm::dot(motion, wanted) <= 0) return;
    }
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
    // Too steep to stand on: it slides down along the surface by what is left of the drop.
    float left = drop - (start.y - pos.y);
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

void CharacterController::move(Vec3 delta) {
    if (!state_->world) return;
    PhysicsWorld& world = *state_->world;
    world.syncIfChanged();
    if (!state_->object || !state_->shape) return;
    const double now = engine().time().time;
    std::erase_if(hits_, [&](const Hit& h) { return now - h.time > kContactHold + 1e-9; });
    lastDelta_ = delta;

    Transform& t = transform();
    const Vec3 offset = t.rotation() * center;
    const Vec3 start = t.position();
    Vec3 base = start + offset;
    // Its own moves keep a gap to everything; only a change since could have pushed into it.
    if (start != lastEnd_ || world.poseEpoch() != lastEpoch_) depenetrate(base);

    // Up (by the step offset too, when walking), across, then down again: a step low enough is
    // cleared on the way across and landed on on the way down. When the step up leads onto an
    // edge too high or a slope too steep, the move is made again without it.
    const Vec3 across(delta.x, 0, delta.z);
    const float up = std::max(delta.y, 0.0f);
    const float down = std::max(-delta.y, 0.0f);
    const float foot = base.y - std::max(height * 0.5f, radius);
    auto attempt = [&](float stepUp, Vec3& pos) {
        pos = base;
        Sweep above;
        const float risen = moveAlong(pos, Vec3(0, up + stepUp, 0), &above);
        if (above.hit) noteHit(above, Vec3(0));
        const float stepTaken = std::max(0.0f, risen - up);
        slideHorizontally(pos, across);
        const float ceiling = stepTaken > 0 ? foot + stepOffset + 1e-3f : std::numeric_limits<float>::infinity();
        return descend(pos, stepTaken + down, delta.y <= 0, ceiling);
    };
    Vec3 pos;
    const float stepUp = glm::length(across) > 1e-6f ? std::max(stepOffset, 0.0f) : 0.0f;
    if (!attempt(stepUp, pos) && stepUp > 0) attempt(0, pos);

    const Vec3 end = pos - offset;
    t.setPosition(end);
    const double dt = engine().time().deltaTime;
    velocity_ = dt > 0 ? (end - start) / static_cast<float>(dt) : Vec3(0);
    state_->object->setWorldTransform(toBt(pos, kUpright));
    world.bullet().updateSingleAabb(state_->object.get());
    state_->placedPosition = pos;
    state_->placedRotation = kUpright;
    world.notePoseChange();
    lastEnd_ = t.position();
    lastEpoch_ = world.poseEpoch();
}

}  // namespace pb
