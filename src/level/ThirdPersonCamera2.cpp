/*
 * Finds its target once, at start, then closes part of the gap to a point behind and above it each
 * frame. Without a target the camera stays where it is.
 */
#include "level/ThirdPersonCamera2.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace pb {

PB_REGISTER(ThirdPersonCamera2);

void ThirdPersonCamera2::reflect(TypeBuilder<ThirdPersonCamera2>& t) {
    t.field("distanceAway", &ThirdPersonCamera2::distanceAway)
        .field("distanceUp", &ThirdPersonCamera2::distanceUp)
        .field("smooth", &ThirdPersonCamera2::smooth)
        .field("follow", &ThirdPersonCamera2::follow)
        .field("targetPosition", &ThirdPersonCamera2::targetPosition)
        .field("hovercraft", &ThirdPersonCamera2::hovercraft);
}

void ThirdPersonCamera2::start() { follow = engine().findWithTag("Player"); }

void ThirdPersonCamera2::lateUpdate() {
    if (!follow) return;
    const Transform& f = follow->transform();
    targetPosition = f.position() + kUp * distanceUp - f.forward() * distanceAway;
    // The share of the gap closed this frame: a smooth of 3 at 0.02 s gives 0.06. The limit of 1
    // keeps a long frame from overshooting.
    const float k = std::clamp(static_cast<float>(engine().time().deltaTime) * smooth, 0.0f, 1.0f);
    const Vec3 at = transform().position();
    transform().setPosition(at + (targetPosition - at) * k);
    // Aimed after the move, so the direction is taken from the new position.
    transform().lookAt(f.position());
}

}  // namespace pb
