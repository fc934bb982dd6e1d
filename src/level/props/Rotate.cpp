/*
 * Keeps its own Euler angles, read once at start, advances only their y each frame and writes all
 * three back.
 */
#include "level/props/Rotate.h"

#include "engine/core/Engine.h"

namespace pb {

PB_REGISTER(Rotate);

void Rotate::reflect(TypeBuilder<Rotate>& t) { t.field("angle", &Rotate::angle); }

void Rotate::start() { angle = transform().eulerAngles(); }

void Rotate::update() {
    angle.y += kSpin * static_cast<float>(engine().time().deltaTime);
    transform().setEulerAngles(angle);
}

}  // namespace pb
