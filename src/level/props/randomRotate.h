#pragma once
// Turns its object a little every frame.
#include "engine/core/Component.h"

namespace pb {

class randomRotate : public Component {
    PB_COMPONENT(randomRotate)
public:
    float x = 0.1f, y = 0.1f, z = 0.1f;  // degrees per frame

    static void reflect(TypeBuilder<randomRotate>& t);
    void update() override;
};

}  // namespace pb
