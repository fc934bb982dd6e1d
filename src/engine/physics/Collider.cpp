/*
 * Moves a collider into and out of the PhysicsWorld as its component is enabled and disabled, and
 * answers queries from the `state_` it shares with that world.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/PhysicsWorld.h"

namespace pb {

PB_REGISTER(Collider);

// Serials start at 1 and rise with each collider made; contact pairs are ordered by them, so a
// pair has one key whichever collider Bullet names first.
uint64_t nextPhysicsSerial() {
    static uint64_t next = 1;
    return next++;
}

void Collider::reflect(TypeBuilder<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
}

std::string firstNegative(std::initializer_list<std::pair<const char*, float>> fields) {
    for (const auto& [field, v] : fields)
        if (v < 0) return std::string(field) + " must not be negative";
    return {};
}

Collider::Collider() : state_(std::make_unique<ColliderState>()) { state_->serial = nextPhysicsSerial(); }

Collider::~Collider() = default;

Rigidbody* Collider::attachedRigidbody() const { return state_->world ? state_->owner : nullptr; }

bool Collider::inWorld() const { return state_->world != nullptr; }

void Collider::onEnable() { engine().module<PhysicsWorld>().addCollider(*this); }

void Collider::onDisable() {
    if (state_->world) state_->world->removeCollider(*this);
}

}  // namespace pb
