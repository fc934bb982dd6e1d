#pragma once
// The engine's clocks. Game time is scaled by timeScale; with timeScale 0 no game time passes.

#include <cstdint>

namespace pb {

struct Time {
    double time = 0;               // game time since launch
    double deltaTime = 0;          // game time of this frame (fixedDeltaTime inside fixed steps)
    double unscaledTime = 0;
    double unscaledDeltaTime = 0;
    double fixedTime = 0;          // game time of the last fixed step
    double fixedDeltaTime = 0.02;
    double timeScale = 1;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};

}  // namespace pb
