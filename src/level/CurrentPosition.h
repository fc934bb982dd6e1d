#pragma once
// Keeps a walker at its place: while its agent is "Idle" it stands at its parent's origin with
// the navigation agent off; in any other state the navigation agent walks it. After 15 s of
// seeking it is put back at its place (and walks off again on the next tick).
#include "engine/core/Component.h"
#include "engine/navigation/NavMeshAgent.h"
#include "platform/ai/AiAgent.h"

namespace pb {

class CurrentPosition : public Component {
    PB_COMPONENT(CurrentPosition)
public:
    static constexpr double kTick = 0.2, kSeekLimit = 15;

    Ref<AiAgent> fsm;         // own
    Ref<NavMeshAgent> pohyb;  // own

    static void reflect(TypeBuilder<CurrentPosition>& t);
    void start() override;

    void UpdateInvoke();   // every 0.2 s
    void UpdateInvoke2();  // 15 s after a tick that saw "Seek"
    void CurrentPos();     // a place trigger met the walker

private:
    bool inState(std::string_view name) const { return fsm && fsm->currentStateName() == name; }
    void backToPlace();
    void setWalking(bool on);
};

}  // namespace pb
