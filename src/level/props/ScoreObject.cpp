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
void ScoreObject::onCollisionEnter(const Collision& c) {
    if (glm::length(c.relativeVelocity) <= kHitSpeed) return;
    dir = c.relativeVelocity;
    if (kockaskript* pet = playerPet(engine())) pet->odmena();
    c.gameObject->setTag("Untagged");
}

}  // namespace pb
