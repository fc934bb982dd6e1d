/*
 * Applies two rises each frame, the second starting from the first's result, so under an
 * unrotated, unscaled parent they add up to 3 m/s.
 */
#include "level/props/movement.h"

#include "engine/core/Engine.h"

namespace pb {

PB_REGISTER(movement);

void movement::update() {
    const float dt = static_cast<float>(engine().time().deltaTime);
    transform().translate(Vec3(0, kWorldRise * dt, 0), true);
    transform().setLocalPosition(transform().localPosition() + Vec3(0, kLocalRise * dt, 0));
}

}  // namespace pb
