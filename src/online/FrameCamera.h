#pragma once
// The current camera (Camera::current), looked up once a frame. The networked pet's components
// want it every frame on every copy of every pet, and the look-up goes through every component
// of the game; so the first asker of a frame looks, and the others of that frame take its answer.
// A camera destroyed or switched off since is looked up again.
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

#include <cstdint>

namespace pb {

class Camera;

class FrameCamera : public EngineModule {
public:
    explicit FrameCamera(Engine& engine) : engine_(engine) {}
    static Camera* of(Engine& engine) { return engine.module<FrameCamera>().current(); }
    Camera* current();

private:
    Engine& engine_;
    Ref<Camera> camera_;
    uint64_t frame_ = 0;
    bool known_ = false;  // looked up at least once
    bool found_ = false;  // the last look-up found a camera
};

}  // namespace pb
