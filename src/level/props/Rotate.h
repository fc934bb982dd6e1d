#pragma once
// Spins its object about the vertical at 100 degrees per second.
#include "engine/core/Component.h"

namespace pb {

class Rotate : public Component {
    PB_COMPONENT(Rotate)
public:
    Vec3 angle{0};  // Euler angles, degrees

    static constexpr float kSpin = 100;  // degrees per second

    static void reflect(TypeBuilder<Rotate>& t);
    void start() override;
    void update() override;
};

}  // namespace pb
