#pragma once
// A place trigger: a walker (tag "male") that comes into it is sent back to its place.
#include "engine/core/Component.h"

namespace pb {

class CurrentPTrigger : public Component {
    PB_COMPONENT(CurrentPTrigger)
public:
    Ref<GameObject> Currpos;  // the walker's object, which holds its CurrentPosition

    static void reflect(TypeBuilder<CurrentPTrigger>& t);
    void onTriggerEnter(Collider& other) override;
};

}  // namespace pb
