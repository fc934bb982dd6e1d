#include "level/props/destroy.h"

namespace pb {

PB_REGISTER(destroy);

}  // namespace pb
