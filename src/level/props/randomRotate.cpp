/*
 * Applies a fixed turn each frame, not scaled by time: 0.1 degrees at 60 frames per second makes 6
 * degrees per second.
 */
#include "level/props/randomRotate.h"

namespace pb {

PB_REGISTER(randomRotate);

void randomRotate::reflect(TypeBuilder<randomRotate>& t) {
    t.field("x", &randomRotate::x).field("y", &randomRotate::y).field("z", &randomRotate::z);
}

void randomRotate::update() { transform().rotate(Vec3(x, y, z)); }

}  // namespace pb
