/*
 * Counts the player's colliders in the volume and switches the children's rigid bodies when the
 * count leaves zero or returns to it. Two colliders entering take it from 0 to 2 but call
 * simulate(true) once. Children are looked up on each switch, so one added later follows from the
 * next switch on.
 */
#include "level/Optimal.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace pb {

PB_REGISTER(Optimal);

void Optimal::reflect(TypeBuilder<Optimal>&) {}

void Optimal::start() {
    for (Transform* child : transform().children())
        if (!child->gameObject().getComponent<Rigidbody>())
            logf("Optimal {}: \"{}\" has no rigid body; it is left as it is", gameObject()->path(),
                 child->gameObject().name());
    // Uses the count, so an entry that came before start() is not undone.
    simulate(inside_ > 0);
}

void Optimal::simulate(bool on) {
    for (Transform* child : transform().children()) {
        auto* body = child->gameObject().getComponent<Rigidbody>();
        if (!body) continue;
        body->isKinematic = !on;
        if (on) body->wakeUp();
    }
}

void Optimal::onTriggerEnter(Collider& other) {
    if (!other.gameObject()->compareTag("Player")) return;
    if (inside_++ == 0) simulate(true);
}

void Optimal::onTriggerExit(Collider& other) {
    if (!other.gameObject()->compareTag("Player") || inside_ == 0) return;
    if (--inside_ == 0) simulate(false);
}

}  // namespace pb
