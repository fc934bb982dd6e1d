#include "shell/MainScript.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "shell/ConnectivityLogging.h"
#include "shell/SavedState.h"

namespace pb {

PB_REGISTER(MainScript);

void MainScript::reflect(TypeBuilder<MainScript>&) {}

// Logging starts only once the player agreed in the consent window; a decline holds until the
// player changes it there.
void MainScript::start() {
    if (engine().prefs().getInt(keys::dataConsent) == keys::kConsentAgreed) setConnectivityLogging(engine(), true);
}

}  // namespace pb
