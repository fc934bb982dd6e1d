#pragma once
// Rises steadily: 2 m/s in world space plus 1 m/s on its local position (a floating effect).
#include "engine/core/Component.h"

namespace pb {

class movement : public Component {
    PB_COMPONENT(movement)
public:
    static constexpr float kWorldRise = 2, kLocalRise = 1;  // metres per second

    static void reflect(TypeBuilder<movement>&) {}
    void update() override;
};

}  // namespace pb
