/*
 * Rewards the pet held in `kocka` when a "Player" collider touches the coin, then hides `telo`.
 * `sebrana` blocks further rewards until vratit clears it; with `respawn` at 0 no timer starts and
 * the coin stays taken.
 */
#include "level/props/Mince.h"

#include "engine/core/Engine.h"
#include "level/kockaskript.h"
#include "level/props/PropSupport.h"

namespace pb {

PB_REGISTER(Mince);

void Mince::reflect(TypeBuilder<Mince>& t) {
    t.field("kocka", &Mince::kocka)
        .field("telo", &Mince::telo)
        .field("respawn", &Mince::respawn)
        .field("sebrana", &Mince::sebrana)
        .op("vratit", &Mince::vratit);
}

void Mince::start() {
    if (!kocka) kocka = playerPet(engine());
}

void Mince::onTriggerEnter(Collider& other) {
    if (sebrana || !other.gameObject()->compareTag("Player") || !kocka) return;
    sebrana = true;
    kocka->odmenaVanoce();
    showObject(telo.get(), false);
    if (respawn > 0) invoke("vratit", respawn);
}

void Mince::vratit() {
    sebrana = false;
    showObject(telo.get(), true);
}

}  // namespace pb
