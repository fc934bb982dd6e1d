#pragma once
// Shows the objects of the play mode: [0] and [1] in single play, [2] in an online room.
#include "engine/core/Component.h"

#include <vector>

namespace pb {

class typhry : public Component {
    PB_COMPONENT(typhry)
public:
    std::vector<Ref<GameObject>> obj;  // three objects

    static void reflect(TypeBuilder<typhry>& t);
    void awake() override;
};

}  // namespace pb
