/*
 * Forwards the entry of a "male" collider to Currpos as a "CurrentPos" message, and does nothing
 * when that reference is empty.
 */
#include "level/CurrentPTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace pb {

PB_REGISTER(CurrentPTrigger);

void CurrentPTrigger::reflect(TypeBuilder<CurrentPTrigger>& t) { t.field("Currpos", &CurrentPTrigger::Currpos); }

void CurrentPTrigger::onTriggerEnter(Collider& other) {
    if (other.gameObject()->compareTag("male") && Currpos) Currpos->sendMessage("CurrentPos");
}

}  // namespace pb
