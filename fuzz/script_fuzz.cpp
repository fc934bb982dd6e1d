// The scenario script parser on arbitrary text: every line is checked, nothing runs.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scenario/ScenarioRunner.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static pb::Engine* engine = [] {
        pb::Log::instance().setEcho(false);
        return new pb::Engine();
    }();
    std::ostringstream out, err;
    pb::scenario::ScenarioRunner runner(*engine, 1.0 / 60.0, out, err);
    bool loaded = runner.load({reinterpret_cast<const char*>(data), size}, "fuzz.scn");
    // A refused script reports at least one line.
    if (!loaded && err.str().find("ERROR fuzz.scn") == std::string::npos) __builtin_trap();
    pb::Log::instance().clearHistory();
    return 0;
}
