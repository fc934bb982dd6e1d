/*
 * Turns, zooms and resets a camera by mouse. start() records the rig's rotation and the current
 * camera's position and field of view; update() reads the input each frame and restores those
 * values while the middle button is held. Without an object named "CameraP", the component's own
 * transform serves as the rig.
 */
#include "level/test_mera_ch.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

#include <algorithm>

namespace pb {

PB_REGISTER(test_mera_ch);

namespace {

constexpr int kRightButton = 1, kMiddleButton = 2;

}  // namespace

void test_mera_ch::reflect(TypeBuilder<test_mera_ch>& t) {
    t.field("cameraParent", &test_mera_ch::cameraParent)
        .field("defaultPosition", &test_mera_ch::defaultPosition)
        .field("defaultZoom", &test_mera_ch::defaultZoom);
}

void test_mera_ch::start() {
    cameraParent = engine().find("CameraP");
    const Transform& rig = cameraParent ? cameraParent->transform() : transform();
    defaultRotation = rig.rotation();
    // With no current camera at start, the fields keep the values they already had, by default the
    // origin and 60 degrees.
    if (Camera* cam = Camera::current(engine())) {
        defaultPosition = cam->transform().position();
        defaultZoom = cam->fieldOfView;
    }
}

void test_mera_ch::update() {
    Transform& rig = cameraParent ? cameraParent->transform() : transform();
    const Input& input = engine().module<Input>();
    Camera* cam = Camera::current(engine());
    if (input.pointerHeld(kRightButton)) {
        const Vec2 motion = input.pointerDelta() * kMouseAxis;
        // A drag of 10 reference pixels is 1 unit, which turns the rig 10 degrees.
        rig.rotate(Vec3(0, motion.x * kTurnRate, 0));  // only the yaw turns
    }
    // One wheel notch changes the field of view by 0.1 * 20 = 2 degrees, so 60 becomes 62 or 58,
    // and 11 stops at 10 on the way down.
    if (cam) cam->fieldOfView = std::max(kMinZoom, cam->fieldOfView + input.scroll().y * kMouseAxis * kZoomRate);
    // Comes last so that the reset wins over a turn or zoom made in the same frame.
    if (input.pointerHeld(kMiddleButton)) {
        rig.setRotation(defaultRotation);
        if (cam) {
            cam->transform().setPosition(defaultPosition);
            cam->fieldOfView = defaultZoom;
        }
    }
}

}  // namespace pb
