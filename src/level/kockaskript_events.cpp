#include "level/kockaskript.h"

namespace pb {

void kockaskript::reflectEvents(TypeBuilder<kockaskript>&) {}

}  // namespace pb
