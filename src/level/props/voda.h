#pragma once
// The ball pool: a ball landing in it counts for the ball-pool quest.
#include "engine/core/Component.h"

namespace pb {

class kockaskript;

class voda : public Component {
    PB_COMPONENT(voda)
public:
    Ref<kockaskript> skript;  // the pet

    static void reflect(TypeBuilder<voda>& t);
    void start() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace pb
