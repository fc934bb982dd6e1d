#include "level/kockaskript.h"

namespace pb {

void kockaskript::reflectBoard(TypeBuilder<kockaskript>&) {}

}  // namespace pb
