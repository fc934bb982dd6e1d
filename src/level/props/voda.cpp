/*
 * Hands each entering collider to catchBall() with BallFontana as the counter; the pet set in the
 * level stays in use if start() finds none.
 */
#include "level/props/voda.h"

#include "engine/core/Engine.h"
#include "level/kockaskript.h"
#include "level/props/PropSupport.h"

namespace pb {

PB_REGISTER(voda);

void voda::reflect(TypeBuilder<voda>& t) { t.field("skript", &voda::skript); }

void voda::start() {
    if (kockaskript* pet = playerPet(engine())) skript = pet;
}

void voda::onTriggerEnter(Collider& other) { catchBall(engine(), other, skript.get(), &kockaskript::BallFontana); }

}  // namespace pb
