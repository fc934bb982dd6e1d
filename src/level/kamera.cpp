/*
 * Eases the camera along a fixed local direction towards a distance chosen each frame by a line
 * cast from the parent. Awake takes the direction from the placed offset, and start decides
 * whether update does its work at all. Trigger events lower the nearest allowed distance while the
 * camera is among shelves.
 */
#include "level/kamera.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LineCast.h"
#include "engine/render/CameraBoom.h"
#include "level/props/PropSupport.h"

#include <algorithm>

namespace pb {

PB_REGISTER(kamera);

void kamera::reflect(TypeBuilder<kamera>& t) {
    t.field("minDistance", &kamera::minDistance)
        .field("maxDistance", &kamera::maxDistance)
        .field("smooth", &kamera::smooth)
        .field("dollyDir", &kamera::dollyDir)
        .field("distance", &kamera::distance);
}

void kamera::awake() {
    const Vec3 local = transform().localPosition();
    distance = glm::length(local);
    // An offset of almost zero length has no usable direction, so the default one is kept instead
    // of dividing by it.
    if (distance > 1e-6f) dollyDir = local / distance;
}

void kamera::start() {
    market_ = levelKind(engine()) == LevelKind::Market;
    if (!market_) return;
    if (auto* boom = gameObject()->getComponent<CameraBoom>()) boom->setEnabled(false);
}

void kamera::onTriggerEnter(Collider& other) {
    if (!other.gameObject()->compareTag("regaly")) return;
    ++shelves_;
    minDistance = kShelfMinDistance;
}

void kamera::onTriggerExit(Collider& other) {
    // The zero test keeps an exit without a counted entry from taking the count below zero.
    if (!other.gameObject()->compareTag("regaly") || shelves_ == 0) return;
    // With two overlapping shelves the count goes from 2 to 1 on the first exit, and the short
    // minimum holds until the second.
    if (--shelves_ == 0) minDistance = kOpenMinDistance;
}

void kamera::update() {
    if (!market_) return;
    Transform* parent = transform().parent();
    if (!parent) return;
    const Vec3 from = parent->position();
    // Cast to the full distance, not the current one, so the camera can move back out once the way
    // is clear.
    const Vec3 desired = parent->transformPoint(dollyDir * maxDistance);
    RaycastHit hit;
    // With a maximum of 0.6, a hit at 0.3 gives 0.55 in the open and 0.35 among shelves.
    if (lineCast(engine(), from, desired, hit)) distance = std::clamp(hit.distance, minDistance, maxDistance);
    else distance = maxDistance;
    const float k = std::clamp(static_cast<float>(engine().time().deltaTime) * smooth, 0.0f, 1.0f);
    const Vec3 local = transform().localPosition();
    transform().setLocalPosition(local + (dollyDir * distance - local) * k);
}

}  // namespace pb
