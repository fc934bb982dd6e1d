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

void kockaskript::start() { controllerStart(); }

void kockaskript::update() { controllerUpdate(); }

}  // namespace pb
