#pragma once
// A debugging component for the sandbox: walks its object's character controller forward at
// `speed` times the stick's "Vertical" axis, with gravity.
#include "engine/core/Component.h"

namespace pb {

class CharacterController;

class SandboxMover : public Component {
    PB_COMPONENT(SandboxMover)
public:
    float speed = 2;  // metres per second at full deflection
    float gravity = -9.81f;

    static void reflect(TypeBuilder<SandboxMover>& t);

    void update() override;

private:
    float fallSpeed_ = 0;
};

}  // namespace pb
