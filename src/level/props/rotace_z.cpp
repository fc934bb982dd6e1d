/*
 * A rotation quaternion's parts lie between -1 and 1, so neither angle written exceeds one degree.
 */
#include "level/props/rotace_z.h"

namespace pb {

PB_REGISTER(rotace_z);

void rotace_z::start() {
    const Quat q = transform().rotation();
    transform().setEulerAngles(Vec3(q.x, q.y, 0));
}

}  // namespace pb
