#include "level/kockaskript.h"

#include "engine/core/Registry.h"

namespace pb {

namespace {

constexpr double kScratchTime = 5;
constexpr double kSoundEvery = 2;

// The printer's burn effect: a level prop, found by its registered name so that the pet does
// not depend on the props' code.
void runBurnEffect(GameObject* printer) {
    const TypeInfo* type = printer ? Registry::instance().find("vodaNadrz") : nullptr;
    if (!type) return;
    if (Component* c = printer->getComponentInChildren(*type, true)) c->call("funkce");
}

}  // namespace

void kockaskript::reflectScratch(TypeBuilder<kockaskript>& t) {
    t.field("kamery", &kockaskript::kamery)
        .field("actionRunning", &kockaskript::actionRunning)
        .op("skrabani", &kockaskript::skrabani)
        .op("skrabani2", &kockaskript::skrabani2)
        .op("zrhaniZvuk", &kockaskript::zrhaniZvuk);
}

void kockaskript::closeUp(bool on) {
    // Off first, so that the two are never on together.
    setShown(kamery, on ? 0 : 1, false);
    setShown(kamery, on ? 1 : 0, true);
}

void kockaskript::skrabani() {
    actionRunning = true;
    closeUp(true);
    if (animation) animation->play("A_eat");
    for (size_t i : {0, 1, 2}) setShown(ovladani, i, false);
    zrhaniZvuk();
    invokeRepeating("zrhaniZvuk", kSoundEvery, kSoundEvery);
    // Renamed, its volume no longer offers scratching.
    if (kolidujiciObjekt) kolidujiciObjekt->setName("xx");
    invoke("skrabani2", kScratchTime);
}

void kockaskript::skrabani2() {
    const bool single = typhry == 1;  // as read at level start
    if (koberec) {
        questStep(Quest::Carpets);
        pulseRow(0);
        if (single) refreshRow(Quest::Carpets);
        koberec = false;
        cancelInvoke("zrhaniZvuk");
    }
    if (kreslo) {
        questStep(Quest::Armchairs);
        pulseRow(4);
        if (single) refreshRow(Quest::Armchairs);
        kreslo = false;
    }
    if (kopirkaTrigger) {
        runBurnEffect(kolidujiciObjekt.get());
        questStep(Quest::Printers);
        pulseRow(3);
        if (single) refreshRow(Quest::Printers);
        kopirkaTrigger = false;
    }
    if (animation) animation->play("A_idle");
    cancelInvoke("zrhaniZvuk");
    closeUp(false);
    actionRunning = false;
    for (size_t i : {1, 2}) setShown(ovladani, i, true);
}

void kockaskript::zrhaniZvuk() { playClip(1); }

}  // namespace pb
