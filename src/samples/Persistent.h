#pragma once
// A debugging component: keeps its object across scene switches and counts them.
#include "engine/core/Component.h"

namespace pb {

class Persistent : public Component {
    PB_COMPONENT(Persistent)
public:
    int loads = 0;

    static void reflect(TypeBuilder<Persistent>& t);

    void awake() override;
    void onSceneLoaded(const Scene& scene) override;
};

}  // namespace pb
