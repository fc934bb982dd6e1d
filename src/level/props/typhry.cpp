/*
 * Sets the visibility of up to three objects once, at awake, from the play mode; entries past the
 * third are left as they are.
 */
#include "level/props/typhry.h"

#include "level/props/PropSupport.h"

namespace pb {

PB_REGISTER(typhry);

void typhry::reflect(TypeBuilder<typhry>& t) { t.field("obj", &typhry::obj); }

void typhry::awake() {
    const bool single = singlePlay(engine());
    for (size_t i = 0; i < obj.size() && i < 3; ++i) showObject(obj[i].get(), (i < 2) == single);
}

}  // namespace pb
