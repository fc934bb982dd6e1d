#pragma once
// Online food: removed from the room 50 s after it appears. Only an online room has such food.
#include "engine/core/Component.h"

namespace pb {

class destroy : public Component {
    PB_COMPONENT(destroy)
public:
    static void reflect(TypeBuilder<destroy>&) {}
    // The removal asks the room manager, which owns the room's food; it is not built yet, so
    // this component does nothing so far.
};

}  // namespace pb
