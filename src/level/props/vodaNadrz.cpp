/*
 * Plays a timed effect for a printer or a water cooler, told apart by the object's name: funkce()
 * takes the printer path when it begins with "xx" and the tank path otherwise. Both show partikly
 * and schedule konec() to hide it, after 20 s or 7 s.
 */
#include "level/props/vodaNadrz.h"

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Renderer.h"
#include "level/props/PropSupport.h"

namespace pb {

PB_REGISTER(vodaNadrz);

void vodaNadrz::reflect(TypeBuilder<vodaNadrz>& t) {
    t.field("partikly", &vodaNadrz::partikly)
        .field("burnMat", &vodaNadrz::burnMat)
        .field("bottle", &vodaNadrz::bottle)
        .op("funkce", &vodaNadrz::funkce)
        .op("konec", &vodaNadrz::konec);
}

void vodaNadrz::funkce() {
    if (name().starts_with("xx")) {
        // A scratched printer.
        if (!burnMat.empty()) {
            // For a printer, bottle overrides which renderer gets the burnt look; unset, the
            // object's own is used.
            Renderer* target = bottle ? bottle.get() : gameObject()->getComponent<Renderer>();
            if (target) applyMaterial(*target, burnMat);
        }
        showObject(partikly.get(), true);
        gameObject()->setName("tiskarnaKonec");
        invoke("konec", kPrinterEffect);
        return;
    }
    // The water cooler's tank.
    showObject(partikly.get(), true);
    // The tank keeps its name; its box collider is switched off instead.
    if (auto* box = gameObject()->getComponent<BoxCollider>()) box->setEnabled(false);
    if (bottle && !burnMat.empty()) applyMaterial(*bottle, burnMat);
    invoke("konec", kTankEffect);
}

void vodaNadrz::konec() { showObject(partikly.get(), false); }

}  // namespace pb
