#include "samples/SandboxMover.h"

#include "engine/core/Engine.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/Joystick.h"

namespace pb {

PB_REGISTER(SandboxMover);

void SandboxMover::reflect(TypeBuilder<SandboxMover>& t) {
    t.field("speed", &SandboxMover::speed).field("gravity", &SandboxMover::gravity);
}

void SandboxMover::update() {
    auto* controller = gameObject()->getComponent<CharacterController>();
    if (!controller) return;
    const float dt = static_cast<float>(engine().time().deltaTime);
    // Standing keeps a small downward pull so that the controller stays in touch with the floor.
    fallSpeed_ = controller->isGrounded() ? -1.0f : fallSpeed_ + gravity * dt;
    Vec3 walk = transform().forward() * (speed * Joystick::axis(engine(), "Vertical"));
    controller->move((walk + Vec3(0, fallSpeed_, 0)) * dt);
}

}  // namespace pb
