/*
 * Polls the agent's state on a repeating tick and switches the navigation agent, or resets the
 * local position and rotation, to match. start() must find both components first; without an
 * AiAgent inState() is false for every name. The delayed call and CurrentPos() share one path
 * back.
 */
#include "level/CurrentPosition.h"

namespace pb {

PB_REGISTER(CurrentPosition);

void CurrentPosition::reflect(TypeBuilder<CurrentPosition>& t) {
    t.op("UpdateInvoke", &CurrentPosition::UpdateInvoke)
        .op("UpdateInvoke2", &CurrentPosition::UpdateInvoke2)
        .op("CurrentPos", &CurrentPosition::CurrentPos);
}

void CurrentPosition::start() {
    fsm = Ref<AiAgent>(gameObject()->getComponent<AiAgent>());
    pohyb = Ref<NavMeshAgent>(gameObject()->getComponent<NavMeshAgent>());
    setWalking(false);
    invokeRepeating("UpdateInvoke", 0, kTick);
}

void CurrentPosition::setWalking(bool on) {
    if (pohyb) pohyb->setEnabled(on);
}

void CurrentPosition::backToPlace() {
    transform().setLocalPosition(Vec3(0));
    transform().setLocalEulerAngles(Vec3(0));
    setWalking(false);
}

void CurrentPosition::UpdateInvoke() {
    if (inState("Idle")) backToPlace();
    else setWalking(true);
    // Every tick of a seek schedules one: after 15 s they arrive every tick.
    if (inState("Seek")) invoke("UpdateInvoke2", kSeekLimit);
}

void CurrentPosition::UpdateInvoke2() { CurrentPos(); }

void CurrentPosition::CurrentPos() {
    // The state is checked again here because the walker may have left "Seek" since the call was
    // scheduled.
    if (inState("Seek")) backToPlace();
}

}  // namespace pb
