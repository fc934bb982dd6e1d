#pragma once
// Starts the connectivity-logging SDK when its scene starts, if the player agreed to it.
#include "engine/core/Component.h"

namespace pb {

class MainScript : public Component {
    PB_COMPONENT(MainScript)
public:
    static void reflect(TypeBuilder<MainScript>& t);
    void start() override;
};

}  // namespace pb
