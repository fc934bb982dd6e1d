#pragma once
// Makes the game's window. The front end is a library of its own that only a windowed run loads:
// linked into the binary when it is (tests, benchmarks), else libpawbrook-front.so beside the
// executable or in <exe dir>/../lib/pawbrook.
#include "front/GameWindow.h"

#include <memory>
#include <string>
#include <vector>

namespace pb::app {

// The module's file name and the folders searched for it, in order.
inline constexpr const char* kFrontModule = "libpawbrook-front.so";
std::vector<std::string> frontModuleCandidates(const std::string& exeDir);

// Null with the reason when the front end cannot be loaded.
std::unique_ptr<front::GameWindow> makeGameWindow(Engine& engine, std::string& error);

}  // namespace pb::app
