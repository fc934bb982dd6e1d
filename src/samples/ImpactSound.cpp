/*
 * Plays a clip when a collision begins, scaled by impact speed; slow hits are dropped.
 */
#include "samples/ImpactSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collision.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace pb {

PB_REGISTER(ImpactSound);

void ImpactSound::reflect(TypeBuilder<ImpactSound>& t) {
    t.field("clip", &ImpactSound::clip)
        .field("minSpeed", &ImpactSound::minSpeed)
        .field("fullSpeed", &ImpactSound::fullSpeed);
}

void ImpactSound::onCollisionEnter(const Collision& c) {
    float speed = glm::length(c.relativeVelocity);
    if (speed < minSpeed) return;
    auto* source = gameObject()->getComponent<AudioSource>();
    if (!source) return;
    // With fullSpeed 10, speed 5 gives 0.5, and 20 is held at 1. The 1e-3 floor prevents division
    // by zero.
    source->playOneShot(clip, std::clamp(speed / std::max(fullSpeed, 1e-3f), 0.1f, 1.0f));
}

}  // namespace pb
