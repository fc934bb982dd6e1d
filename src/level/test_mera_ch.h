#pragma once
// A desktop camera test rig, worked with a mouse: the right button held turns the rig "CameraP"
// about the vertical, the wheel zooms the drawing camera's field of view (never below 10
// degrees), and the middle button puts position, turn and zoom back as they were at start.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace pb {

class test_mera_ch : public Component {
    PB_COMPONENT(test_mera_ch)
public:
    Ref<GameObject> cameraParent;      // the object named "CameraP"
    Vec3 defaultPosition{0};           // the drawing camera's, at start
    Quat defaultRotation{1, 0, 0, 0};  // the rig's, at start
    float defaultZoom = 60;            // the drawing camera's field of view, at start

    // Mouse motion in the rig's units: a reference pixel of drag, or a wheel notch, is 0.1.
    static constexpr float kMouseAxis = 0.1f;
    static constexpr float kTurnRate = 10;  // degrees a unit of horizontal motion
    static constexpr float kZoomRate = 20;  // degrees of field of view a unit of wheel
    static constexpr float kMinZoom = 10;

    static void reflect(TypeBuilder<test_mera_ch>& t);
    void start() override;
    void update() override;
};

}  // namespace pb
