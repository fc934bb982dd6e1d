#pragma once
// Makes a standing person react to the pet's approach or to a television breaking: an idle person
// cheers or ducks, at random. A person doing anything else does not react.
#include "engine/core/Component.h"
#include "platform/ai/AiAgent.h"

namespace pb {

class SwichStateAi : public Component {
    PB_COMPONENT(SwichStateAi)
public:
    Ref<AiAgent> fsm;  // the person's agent

    static void reflect(TypeBuilder<SwichStateAi>& t);
    void onTriggerEnter(Collider& other) override;
    void a1();  // a television broke nearby

private:
    void react();
};

}  // namespace pb
