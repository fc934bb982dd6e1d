/*
 * Lights a list of fires in turn after the pet enters the trigger, then puts them all out
 * together. onTriggerEnter() starts the repeating zapal() once, guarded by done; zapal() moves
 * index along ohne, and at the end cancels itself and schedules vypni().
 */
#include "level/props/horeni2.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "level/kockaskript.h"
#include "level/props/PropSupport.h"

namespace pb {

PB_REGISTER(horeni2);

void horeni2::reflect(TypeBuilder<horeni2>& t) {
    t.field("ohne", &horeni2::ohne)
        .field("done", &horeni2::done)
        .field("index", &horeni2::index)
        .field("kocka", &horeni2::kocka)
        .op("zapal", &horeni2::zapal)
        .op("vypni", &horeni2::vypni);
}

void horeni2::start() {
    if (singlePlay(engine()) && !kocka) kocka = playerPet(engine());
}

void horeni2::onTriggerEnter(Collider& other) {
    if (!other.gameObject()->compareTag("Player") || done) return;
    if (kocka) kocka->zapalitSklad();
    done = true;
    invokeRepeating("zapal", kFirst, kEvery);
}

void horeni2::zapal() {
    if (index >= 0 && index < static_cast<int>(ohne.size())) showObject(ohne[index].get(), true);
    ++index;
    // Three fires light 1, 4 and 7 s after the pet enters, and vypni() runs at 37 s. An empty list
    // ends the repeat on its first call.
    if (index >= static_cast<int>(ohne.size())) {
        cancelInvoke("zapal");
        invoke("vypni", kBurn);
    }
}

void horeni2::vypni() {
    for (const Ref<GameObject>& fire : ohne) showObject(fire.get(), false);
}

}  // namespace pb
