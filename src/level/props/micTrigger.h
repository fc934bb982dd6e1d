#pragma once
// The bottom of a slide: a ball rolling in counts for the balls-from-slides quest.
#include "engine/core/Component.h"

namespace pb {

class kockaskript;

class micTrigger : public Component {
    PB_COMPONENT(micTrigger)
public:
    Ref<kockaskript> skript;  // the pet

    static void reflect(TypeBuilder<micTrigger>& t);
    void start() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace pb
