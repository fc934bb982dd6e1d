#include "level/props/ScoreObject.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collision.h"
#include "level/kockaskript.h"
#include "level/props/PropSupport.h"

#include <glm/geometric.hpp>

namespace pb {

PB_REGISTER(ScoreObject);

void ScoreObject::reflect(TypeBuilder<ScoreObject>& t) { t.field("dir", &ScoreObject::dir); }

// Only a hard impact scores: a soft touch (resting on the floor when the level starts) does not.
// What knocked it loses its tag so that it scores once, unless that is the pet: the pet must stay
// "Player", or no prop, person or other score object would find it again.
void ScoreObject::onCollisionEnter(const Collision& c) {
    if (glm::length(c.relativeVelocity) <= kHitSpeed) return;
    dir = c.relativeVelocity;
    kockaskript* pet = playerPet(engine());
    if (pet) pet->odmena();
    if (!c.gameObject || c.gameObject->compareTag("Player")) return;
    if (pet && c.gameObject == pet->gameObject()->parent()) return;  // the pet's carrier
    c.gameObject->setTag("Untagged");
}

}  // namespace pb
