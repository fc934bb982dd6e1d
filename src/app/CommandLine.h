#pragma once
// The executable's options, read into a LaunchConfig.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace pb::app {

enum ExitCode : int {
    kExitOk = 0,
    kExitCheckFailed = 1,  // a scenario check failed
    kExitBadUsage = 2,     // bad arguments, missing data, or a script that does not parse
};

struct LaunchConfig {
    bool headless = false;
    std::string scene;  // empty: build index 0
    std::optional<int64_t> frames;
    std::optional<double> seconds;  // game seconds
    double dt = 1.0 / 60.0;         // the headless frame step
    std::optional<uint64_t> seed;   // none: from the clock
    std::string prefsPath;          // empty: PrefStore::defaultPath()
    std::string logPath;
    std::string dataDir;                // empty: findDataDir()
    std::vector<std::string> settings;  // --set key=value, in the order given
    std::string script;
    bool scriptInWindow = false;  // --window: the script plays in the window, drawn frame by frame
    bool fullscreen = false;
    std::optional<double> screenshotAt;  // seconds of the window's run
    std::string screenshotPath;
    bool listLevels = false;      // print the catalogue's level scenes and exit
    bool autoplay = false;        // the playtest bot plays the level
    std::string autoplayPicture;  // where to write the bot's path over the level plan (SVG)
};

// Reads argv into `config`. Returns nullopt when the game should run, otherwise the exit code:
// kExitOk after --help (written to `out`), kExitBadUsage with the reason written to `err`.
std::optional<int> parseCommandLine(int argc, const char* const* argv, LaunchConfig& config, std::ostream& out,
                                    std::ostream& err);

// Every operation of the registry as "Type.operation" lines, sorted; a type lists its bases'
// operations too, since a binding names the type it finds on its target.
std::string operationList();

// The data folder when --data is not given: $PAWBROOK_DATA, else <exe dir>/../share/pawbrook/data,
// else `builtIn` (the source tree's data when built from source), else ./data. A candidate counts
// when it is a folder; $PAWBROOK_DATA counts whenever it is set, so that a wrong value is reported.
std::string findDataDir(const std::string& exeDir, const std::string& builtIn);

// The folder holding the running executable, or "" when it cannot be told.
std::string executableDir(const char* argv0);

}  // namespace pb::app
