#pragma once
// A log line once an asynchronous load is done. The loader's own object goes with the scene it
// replaces, in the switch that completes the load, so the engine's end of frame writes it.
#include "engine/core/AsyncOperation.h"

#include <string>

namespace pb {

class Engine;

// Writes `line` at the end of the frame in which `op` is done, unless the load failed.
void logWhenDone(Engine& engine, AsyncOperationPtr op, std::string line);

}  // namespace pb
