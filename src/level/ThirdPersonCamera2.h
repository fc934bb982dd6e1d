#pragma once
// A follow camera: after every frame's updates it eases towards a point `distanceUp` above and
// `distanceAway` behind the pet, and looks at the pet. The distances are level data.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace pb {

class ThirdPersonCamera2 : public Component {
    PB_COMPONENT(ThirdPersonCamera2)
public:
    float distanceAway = 0;
    float distanceUp = 0;
    float smooth = 0;
    Ref<GameObject> follow;  // the pet, found by its tag at start
    Vec3 targetPosition{0};
    Ref<GameObject> hovercraft;  // read by nothing

    static void reflect(TypeBuilder<ThirdPersonCamera2>& t);
    void start() override;
    void lateUpdate() override;
};

}  // namespace pb
