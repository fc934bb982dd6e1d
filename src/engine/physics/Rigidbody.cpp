/*
 * Carries out velocity, force and sleep calls on the Bullet body while it is simulated, and on the
 * component's fields otherwise. Continuous forces only add up in the BodyState for the step,
 * whereas impulses and velocity writes reach Bullet at once and wake the body. After such a direct
 * change the public field, Bullet's velocity and the applied copy in the state agree. Enabling
 * joins the engine's PhysicsWorld; disabling leaves it.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/PhysicsWorld.h"

namespace pb {

PB_ENUM(ForceMode, {{"Force", ForceMode::Force},
                    {"Acceleration", ForceMode::Acceleration},
                    {"Impulse", ForceMode::Impulse},
                    {"VelocityChange", ForceMode::VelocityChange}});
PB_REGISTER(Rigidbody);

void Rigidbody::reflect(TypeBuilder<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("rollingFriction", &Rigidbody::rollingFriction)
        .field("sleepVelocity", &Rigidbody::sleepVelocity)
        .field("sleepAngularVelocity", &Rigidbody::sleepAngularVelocity)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("velocity", &Rigidbody::velocity)
        .field("angularVelocity", &Rigidbody::angularVelocity)
        .op("setVelocity", &Rigidbody::setVelocity)
        .op("addForce", [](Rigidbody& b, Vec3 force) { b.addForce(force); })
        .op("addImpulse", [](Rigidbody& b, Vec3 impulse) { b.addForce(impulse, ForceMode::Impulse); })
        .op("wakeUp", &Rigidbody::wakeUp)
        .op("sleep", &Rigidbody::sleep);
}

// The serial is taken here rather than on joining, so a body that leaves and returns keeps its
// place in the world's list, which is ordered by serial.
Rigidbody::Rigidbody() : state_(std::make_unique<BodyState>()) { state_->serial = nextPhysicsSerial(); }

// Defaulted here because the header only declares BodyState, and the unique_ptr needs the complete
// type to delete it.
Rigidbody::~Rigidbody() = default;

namespace {
// The Bullet body while it is simulated (not kinematic), else null.
btRigidBody* simulated(const BodyState& s) {
    if (!s.inWorld || !s.body || s.kinematic) return nullptr;
    return s.body.get();
}
}  // namespace

bool Rigidbody::inWorld() const { return state_->world != nullptr; }

void Rigidbody::setVelocity(const Vec3& v) {
    velocity = v;
    if (btRigidBody* b = simulated(*state_)) {
        b->setLinearVelocity(toBt(v));
        // Bullet does not move a sleeping body, so without this the new velocity would have no
        // effect.
        b->activate(true);
        state_->appliedVelocity = v;
    }
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
    angularVelocity = w;
    if (btRigidBody* b = simulated(*state_)) {
        b->setAngularVelocity(toBt(w));
        b->activate(true);
        state_->appliedAngularVelocity = w;
    }
}

void Rigidbody::addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    // Kinematic bodies follow their transform, so forces are dropped, not stored.
    if (isKinematic) return;
    BodyState& s = *state_;
    // A mass of zero or less counts as 1, which keeps the division by m below defined.
    const float m = mass > 0 ? mass : 1;
    const Vec3 arm = worldPoint - transform().position();
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration: {
            // An acceleration of 3 on a mass of 2 becomes a force of 6.
            Vec3 f = mode == ForceMode::Force ? force : force * m;
            s.pendingForce += f;
            // With arm (1, 0, 0) and force (0, 2, 0) the torque is (0, 0, 2).
            s.pendingTorque += glm::cross(arm, f);
            return;
        }
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            Vec3 j = mode == ForceMode::Impulse ? force : force * m;
            if (btRigidBody* b = simulated(s)) {
                // A field write not yet handed to Bullet comes first.
                b->setLinearVelocity(toBt(velocity));
                b->setAngularVelocity(toBt(angularVelocity));
                b->applyImpulse(toBt(j), toBt(arm));
                b->activate(true);
                // Reads back what Bullet made of the impulse with its own mass and inertia.
                velocity = s.appliedVelocity = fromBt(b->getLinearVelocity());
                angularVelocity = s.appliedAngularVelocity = fromBt(b->getAngularVelocity());
            } else {
                velocity += j / m;  // pushed to the body when it joins the world
            }
            return;
        }
    }
}

// Aimed at the object's own position the arm is zero, so this pushes without turning.
void Rigidbody::addForce(const Vec3& force, ForceMode mode) { addForceAtPosition(force, transform().position(), mode); }

void Rigidbody::addTorque(const Vec3& torque, ForceMode mode) {
    if (isKinematic) return;
    BodyState& s = *state_;
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        s.pendingTorque += torque;
        return;
    }
    if (btRigidBody* b = simulated(s)) {
        b->setAngularVelocity(toBt(angularVelocity));
        b->applyTorqueImpulse(toBt(torque));
        b->activate(true);
        angularVelocity = s.appliedAngularVelocity = fromBt(b->getAngularVelocity());
    }
}

Vec3 Rigidbody::pointVelocity(const Vec3& worldPoint) const {
    // Spinning at (0, 0, 2), a point 3 along x adds (0, 6, 0) to the linear velocity.
    return velocity + glm::cross(angularVelocity, worldPoint - transform().position());
}

bool Rigidbody::isSleeping() const {
    const BodyState& s = *state_;
    // A body outside the world counts as awake.
    return s.inWorld && s.body && s.body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::wakeUp() {
    // Passing true forces the activation, which Bullet would otherwise skip for a kinematic body.
    if (state_->inWorld && state_->body) state_->body->activate(true);
}

void Rigidbody::sleep() {
    if (btRigidBody* b = simulated(*state_)) {
        // Speeds are cleared first, so that the body does not resume its old motion when something
        // wakes it.
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->setActivationState(ISLAND_SLEEPING);
        velocity = angularVelocity = state_->appliedVelocity = state_->appliedAngularVelocity = Vec3(0);
    }
}

std::string Rigidbody::validateLoaded() const {
    return firstNegative({{"mass", mass},
                          {"drag", drag},
                          {"angularDrag", angularDrag},
                          {"rollingFriction", rollingFriction},
                          {"sleepVelocity", sleepVelocity},
                          {"sleepAngularVelocity", sleepAngularVelocity}});
}

void Rigidbody::onEnable() { engine().module<PhysicsWorld>().addBody(*this); }

void Rigidbody::onDisable() {
    if (state_->world) state_->world->removeBody(*this);
}

}  // namespace pb
