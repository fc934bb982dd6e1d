#include "level/kockaskript.h"

namespace pb {

void kockaskript::reflectScratch(TypeBuilder<kockaskript>&) {}

}  // namespace pb
