#include "shell/MainScript.h"

#include "shell/ConnectivityLogging.h"

namespace pb {

PB_REGISTER(MainScript);

void MainScript::reflect(TypeBuilder<MainScript>&) {}

void MainScript::start() { setConnectivityLogging(engine(), true); }

}  // namespace pb
