#pragma once
// A billboard: every frame it takes the drawing camera's rotation, turned further by
// `fixedRotation` (Euler degrees), so signs and sprites face the view.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace pb {

class Camera;

class SimpleFaceCamera : public Component {
    PB_COMPONENT(SimpleFaceCamera)
public:
    Vec3 fixedRotation{0};
    Ref<Camera> actualCamera;  // the drawing camera, found at start
    // Level data may set these; nothing reads them.
    float distance = 0;
    int frames = 0;
    int omezeni = 1;

    static void reflect(TypeBuilder<SimpleFaceCamera>& t);
    void start() override;
    void update() override;
};

}  // namespace pb
