/*
 * Turns the start and end of each contact into one log line, this object's name before the
 * other's, and offers scripts an op for lines of their own.
 */
#include "samples/ContactLog.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

#include <glm/geometric.hpp>

namespace pb {

PB_REGISTER(ContactLog);

void ContactLog::reflect(TypeBuilder<ContactLog>& t) { t.op("mark", &ContactLog::mark); }

void ContactLog::onTriggerEnter(Collider& other) { logf("contact trigger-enter {} {}", name(), other.name()); }

void ContactLog::onTriggerExit(Collider& other) { logf("contact trigger-exit {} {}", name(), other.name()); }

void ContactLog::onCollisionEnter(const Collision& c) {
    // Only the magnitude is logged, without direction: a relative velocity of (3, 0, 4) gives 5.0.
    logf("contact collision-enter {} {} {:.1f}", name(), c.gameObject->name(), glm::length(c.relativeVelocity));
}

void ContactLog::onCollisionExit(const Collision& c) {
    logf("contact collision-exit {} {}", name(), c.gameObject->name());
}

void ContactLog::mark(const std::string& text) { logf("mark {}", text); }

}  // namespace pb
