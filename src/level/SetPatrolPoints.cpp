/*
 * Passes a patrol object's transform to the agent's patrol state once, on awake; without an agent
 * or a patrol state it does nothing.
 */
#include "level/SetPatrolPoints.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "platform/ai/AiAgent.h"

namespace pb {

PB_REGISTER(SetPatrolPoints);

void SetPatrolPoints::reflect(TypeBuilder<SetPatrolPoints>& t) {
    t.field("patrolPoints", &SetPatrolPoints::patrolPoints);
}

void SetPatrolPoints::awake() {
    auto* agent = gameObject()->getComponent<AiAgent>();
    if (!agent || !agent->patrolState()) return;
    // An unset patrol object is passed on as null, not skipped.
    agent->patrolState()->setPatrolPoints(patrolPoints ? &patrolPoints->transform() : nullptr);
}

}  // namespace pb
