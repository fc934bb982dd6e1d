/*
 * Registers the overlay component and reflects its text and dim fields.
 */
#include "engine/ui/UIOverlay.h"

namespace pb {

PB_REGISTER(UIOverlay);

void UIOverlay::reflect(TypeBuilder<UIOverlay>& t) { t.field("text", &UIOverlay::text).field("dim", &UIOverlay::dim); }

}  // namespace pb
