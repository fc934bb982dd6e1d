/*
 * Looks the camera up once, at start, and from then on copies its angles plus an offset; without a
 * camera the object keeps its rotation.
 */
#include "level/SimpleFaceCamera.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace pb {

PB_REGISTER(SimpleFaceCamera);

void SimpleFaceCamera::reflect(TypeBuilder<SimpleFaceCamera>& t) {
    t.field("fixedRotation", &SimpleFaceCamera::fixedRotation)
        .field("actualCamera", &SimpleFaceCamera::actualCamera)
        .field("distance", &SimpleFaceCamera::distance)
        .field("frames", &SimpleFaceCamera::frames)
        .field("omezeni", &SimpleFaceCamera::omezeni);
}

void SimpleFaceCamera::start() { actualCamera = Camera::current(engine()); }

void SimpleFaceCamera::update() {
    if (!actualCamera) return;
    // The offset is added angle by angle: a camera at 30 degrees in y with an offset of 180 gives
    // 210.
    transform().setEulerAngles(actualCamera->transform().eulerAngles() + fixedRotation);
}

}  // namespace pb
