#include "level/props/padajiciCedule.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "level/kockaskript.h"
#include "level/props/PropSupport.h"

namespace pb {

PB_REGISTER(padajiciCedule);

void padajiciCedule::reflect(TypeBuilder<padajiciCedule>& t) { t.field("kocka", &padajiciCedule::kocka); }

// A catcher whose pet the level left unset takes the player's, as the ball catchers do.
void padajiciCedule::start() {
    if (!kocka) kocka = playerPet(engine());
}

void padajiciCedule::onTriggerEnter(Collider& other) {
    if (!other.gameObject()->compareTag("cedule")) return;
    other.gameObject()->setTag("Untagged");
    if (kocka) kocka->cedulee();
}

}  // namespace pb
