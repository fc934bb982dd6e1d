#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>

namespace fs = std::filesystem;

namespace pb::app {

std::optional<int> parseCommandLine(int argc, const char* const* argv, LaunchConfig& config, std::ostream& out,
                                    std::ostream& err) {
    CLI::App app("Pawbrook", "pawbrook");
    int64_t frames = 0;
    double seconds = 0;
    std::string seed;  // read as text: the option parser would wrap a negative number
    app.add_flag("--headless", config.headless, "Run without a window, stepping time by --dt");
    app.add_option("--scene", config.scene, "Start in this scene (name or build index) instead of build index 0");
    auto* framesOpt = app.add_option("--frames", frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
    auto* secondsOpt = app.add_option("--seconds", seconds, "Stop after this many game seconds")
                           ->check(CLI::NonNegativeNumber);
    app.add_option("--dt", config.dt, "Headless frame step in seconds (default 1/60)");
    auto* seedOpt = app.add_option("--seed", seed, "Random seed (default: from the clock, logged as 'seed N')");
    app.add_option("--prefs", config.prefsPath, "Saved-state file (default: the user's data folder)");
    app.add_option("--log", config.logPath, "Also write the log to this file");
    app.add_option("--data", config.dataDir, "Data folder (default: found beside the executable)");
    app.add_option("--set", config.settings, "Override a setting, key=value (repeatable)")->allow_extra_args(false);
    app.add_option("--script", config.script, "Play this scenario script, then exit");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        err << "pawbrook: " << e.what() << "\nRun 'pawbrook --help' for the options.\n";
        return kExitBadUsage;
    }

    auto bad = [&](const std::string& why) {
        err << "pawbrook: " << why << "\n";
        return kExitBadUsage;
    };
    if (framesOpt->count()) config.frames = frames;
    if (secondsOpt->count()) config.seconds = seconds;
    if (seedOpt->count()) {
        uint64_t n = 0;
        auto [end, ec] = std::from_chars(seed.data(), seed.data() + seed.size(), n);
        if (ec != std::errc() || end != seed.data() + seed.size() || seed.empty())
            return bad("--seed must be a whole number from 0, got '" + seed + "'");
        config.seed = n;
    }
    if (!std::isfinite(config.dt) || config.dt <= 0) return bad("--dt must be a positive number of seconds");
    if (config.seconds && !std::isfinite(*config.seconds)) return bad("--seconds must be a finite number");
    if (!config.script.empty() && (config.frames || config.seconds))
        return bad("--script decides how long the run lasts; drop --frames and --seconds");
    for (const std::string& s : config.settings)
        if (s.find('=') == std::string::npos || s.front() == '=') return bad("--set needs key=value, got '" + s + "'");
    return std::nullopt;
}

std::string findDataDir(const std::string& exeDir, const std::string& builtIn) {
    if (const char* env = std::getenv("PAWBROOK_DATA"); env && *env) return env;
    std::error_code ec;
    if (!exeDir.empty()) {
        fs::path installed = fs::path(exeDir) / ".." / "share" / "pawbrook" / "data";
        if (fs::is_directory(installed, ec)) return installed.lexically_normal().string();
    }
    if (!builtIn.empty() && fs::is_directory(builtIn, ec)) return builtIn;
    return "data";
}

std::string executableDir(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0 && *argv0) exe = fs::absolute(argv0, ec);
    if (ec || exe.empty()) return "";
    return exe.parent_path().string();
}

}  // namespace pb::app
