/*
 * Keeps one camera look-up per frame; finding none also counts as that frame's answer, so a scene
 * without a camera is not searched again and again.
 */
#include "online/FrameCamera.h"

#include "engine/render/Camera.h"

namespace pb {

Camera* FrameCamera::current() {
    const uint64_t frame = engine_.time().frameCount;
    Camera* cam = camera_.get();
    const bool gone = found_ && (!cam || !cam->enabled());
    if (!known_ || frame != frame_ || gone) {
        cam = Camera::current(engine_);
        camera_ = Ref<Camera>(cam);
        found_ = cam != nullptr;
        frame_ = frame;
        known_ = true;
    }
    return cam;
}

}  // namespace pb
