#include "level/props/HideAfterActive.h"

namespace pb {

PB_REGISTER(HideAfterActive);

void HideAfterActive::reflect(TypeBuilder<HideAfterActive>& t) { t.op("hide", &HideAfterActive::hide); }

void HideAfterActive::onEnable() { invoke("hide", kShown); }

// Timers outlive deactivation: without this, an object shown again soon after being hidden
// would go after less than four seconds.
void HideAfterActive::onDisable() { cancelInvoke("hide"); }

void HideAfterActive::hide() { gameObject()->setActive(false); }

}  // namespace pb
