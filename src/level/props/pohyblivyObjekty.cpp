/*
 * Adds the same fixed push to its own body whenever a "Player" object hits it, whatever the
 * impact's speed or direction.
 */
#include "level/props/pohyblivyObjekty.h"

#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace pb {

PB_REGISTER(pohyblivyObjekty);

void pohyblivyObjekty::onCollisionEnter(const Collision& c) {
    if (!c.gameObject->compareTag("Player")) return;
    if (auto* rb = gameObject()->getComponent<Rigidbody>()) rb->addForce(kPush);
}

}  // namespace pb
