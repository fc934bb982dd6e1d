#pragma once
// Screenshots asked for by the game. Headless nothing is drawn, so a request is only counted; a
// window front end takes the requests after drawing the frame and writes each as a PNG.
// A relative path is placed in the user's data folder (beside the saved state).
#include "engine/core/Engine.h"

#include <string>
#include <vector>

namespace pb {

class ScreenCapture : public EngineModule {
public:
    explicit ScreenCapture(Engine&) {}

    void request(const std::string& path);
    // The requests since the last call, as absolute paths, oldest first.
    std::vector<std::string> take();
    bool pending() const { return !pending_.empty(); }

    // Where a relative screenshot path goes.
    static std::string resolve(const std::string& path);

private:
    std::vector<std::string> pending_;
};

}  // namespace pb
