#pragma once
// A run of the game as the command line asked: settings, saved state, the first scene, then a
// scenario script, the headless loop or the real-time loop, and an orderly shutdown.
#include "app/CommandLine.h"

#include <iosfwd>

namespace pb::app {

// Returns the exit code. `config.dataDir` must already be resolved.
int runGame(const LaunchConfig& config, std::ostream& out, std::ostream& err);

}  // namespace pb::app
