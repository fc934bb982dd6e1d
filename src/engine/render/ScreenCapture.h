#pragma once
// Screenshots asked for by the game or the command line. A window front end takes the requests
// after drawing the frame and writes each as a PNG; headless nothing asks. A relative path is
// placed in the user's data folder (beside the saved state) and stays inside it.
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
