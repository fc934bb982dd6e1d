#pragma once
// At start, turns its object to the Euler angles (qx, qy, 0) degrees, qx and qy being the x and y
// parts of its rotation quaternion; for the small turns it is used on, close to no rotation.
#include "engine/core/Component.h"

namespace pb {

class rotace_z : public Component {
    PB_COMPONENT(rotace_z)
public:
    static void reflect(TypeBuilder<rotace_z>&) {}
    void start() override;
};

}  // namespace pb
