/*
 * Hands each entering collider to catchBall() with BallSlide as the counter; the player's pet, if
 * found at start, replaces the one set in the level.
 */
#include "level/props/micTrigger.h"

#include "engine/core/Engine.h"
#include "level/kockaskript.h"
#include "level/props/PropSupport.h"

namespace pb {

PB_REGISTER(micTrigger);

void micTrigger::reflect(TypeBuilder<micTrigger>& t) { t.field("skript", &micTrigger::skript); }

void micTrigger::start() {
    if (kockaskript* pet = playerPet(engine())) skript = pet;
}

void micTrigger::onTriggerEnter(Collider& other) { catchBall(engine(), other, skript.get(), &kockaskript::BallSlide); }

}  // namespace pb
