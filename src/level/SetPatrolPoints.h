#pragma once
// Gives the person's agent (on the same object) its patrol points when the person is created:
// the children of `patrolPoints`, in order.
#include "engine/core/Component.h"

namespace pb {

class SetPatrolPoints : public Component {
    PB_COMPONENT(SetPatrolPoints)
public:
    Ref<GameObject> patrolPoints;

    static void reflect(TypeBuilder<SetPatrolPoints>& t);
    void awake() override;
};

}  // namespace pb
