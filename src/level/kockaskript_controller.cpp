#include "level/kockaskript.h"

namespace pb {

void kockaskript::reflectController(TypeBuilder<kockaskript>&) {}

void kockaskript::controllerAwake() {}

void kockaskript::controllerUpdate() {}

}  // namespace pb
