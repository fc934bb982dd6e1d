#pragma once
// A television that swaps its intact model for the broken one when it is knocked down.
#include "engine/core/Component.h"

#include <vector>

namespace pb {

class rozbitaTV : public Component {
    PB_COMPONENT(rozbitaTV)
public:
    std::vector<Ref<GameObject>> Objekty;  // [0] the intact set, [1] the broken set

    static void reflect(TypeBuilder<rozbitaTV>& t);
    void rozbitaTVevent();
};

}  // namespace pb
