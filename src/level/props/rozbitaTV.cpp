/*
 * Answers the "rozbitaTVevent" operation by hiding the first entry of Objekty and showing the
 * second; a list too short for either step skips that step.
 */
#include "level/props/rozbitaTV.h"

#include "level/props/PropSupport.h"

namespace pb {

PB_REGISTER(rozbitaTV);

void rozbitaTV::reflect(TypeBuilder<rozbitaTV>& t) {
    t.field("Objekty", &rozbitaTV::Objekty).op("rozbitaTVevent", &rozbitaTV::rozbitaTVevent);
}

void rozbitaTV::rozbitaTVevent() {
    if (Objekty.size() > 0) showObject(Objekty[0].get(), false);
    if (Objekty.size() > 1) showObject(Objekty[1].get(), true);
}

}  // namespace pb
