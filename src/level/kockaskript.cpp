#include "level/kockaskript.h"

namespace pb {

PB_REGISTER(kockaskript);

void kockaskript::reflect(TypeBuilder<kockaskript>& t) {
    reflectController(t);
    reflectScratch(t);
    reflectBoard(t);
    reflectEvents(t);
    reflectEnd(t);
}

void kockaskript::awake() { controllerAwake(); }

// The level start: the board's steps, with the controller's share at its place among them.
void kockaskript::start() { boardStart(); }

// The frame step: movement, then the level kind's work (completion test or countdown), then the
// landing, the trampoline and the carousel.
void kockaskript::update() {
    controllerMove();
    levelKindStep();
    controllerLanding();
}

}  // namespace pb
