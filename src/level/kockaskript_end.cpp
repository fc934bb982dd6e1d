#include "level/kockaskript.h"

namespace pb {

void kockaskript::reflectEnd(TypeBuilder<kockaskript>&) {}

}  // namespace pb
