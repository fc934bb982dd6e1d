#pragma once
// The engine's clocks. Game time is scaled by timeScale; with timeScale 0 no game time passes.

#include <cstdint>

namespace pb {

// The largest time scale the engine takes; setTimeScale clamps to 0..kMaxTimeScale.
inline constexpr double kMaxTimeScale = 100;

struct Time {
    double time = 0;       // game time since launch
    double deltaTime = 0;  // game time of this frame (fixedDeltaTime inside fixed steps)
    double unscaledTime = 0;
    double unscaledDeltaTime = 0;
    double fixedTime = 0;  // game time of the last fixed step
    double fixedDeltaTime = 0.02;
    // The most time one frame covers, scaled or not; the rest of a longer frame is dropped, so
    // that a huge step or time scale cannot run fixed steps without end.
    double maximumDeltaTime = 1.0;
    double timeScale = 1;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};

}  // namespace pb
