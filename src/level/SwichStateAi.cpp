/*
 * Leads two entries, a trigger touched by the player and the a1 operation, into one reaction that
 * sets the agent's state.
 */
#include "level/SwichStateAi.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"

#include <string>

namespace pb {

PB_REGISTER(SwichStateAi);

void SwichStateAi::reflect(TypeBuilder<SwichStateAi>& t) {
    t.field("fsm", &SwichStateAi::fsm).op("a1", &SwichStateAi::a1);
}

void SwichStateAi::onTriggerEnter(Collider& other) {
    if (other.gameObject()->compareTag("Player")) react();
}

void SwichStateAi::a1() { react(); }

void SwichStateAi::react() {
    // Testing for Idle also keeps a second trigger from restarting a Cheer or Duck already under
    // way.
    if (!fsm || fsm->currentStateName() != "Idle") return;
    const int r = engine().random().range(0, 1);
    logLine(std::to_string(r));
    fsm->setState(r == 1 ? "Cheer" : "Duck");
}

}  // namespace pb
