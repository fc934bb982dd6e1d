#pragma once
// Online food: removed from the room 50 s after it appears, by the player who put it there (the
// room manager, tagged "Room", removes it for everybody). Only an online room has such food.
#include "engine/core/Component.h"

namespace pb {

class destroy : public Component {
    PB_COMPONENT(destroy)
public:
    float lifetime = 50;

    static void reflect(TypeBuilder<destroy>& t);
    void start() override;
    void expire();
};

}  // namespace pb
