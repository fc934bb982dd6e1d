#pragma once
// An engine on the game's data with a level's scene loaded for single play, as the menu's level
// buttons start it.
#include "engine/core/Engine.h"

#include <memory>
#include <string>

namespace pbtest {

// Null when the catalogue or the scene does not load.
std::unique_ptr<pb::Engine> singlePlayLevel(const std::string& scene);

}  // namespace pbtest
