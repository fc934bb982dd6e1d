/*
 * Turns argv into a LaunchConfig, lists the bindable operations and locates the data and
 * executable folders. parseCommandLine() lets the option parser fill flags and texts, then
 * converts the numbers itself, then refuses options that contradict each other. The first failure
 * writes its reason and returns, so a later check can rely on the earlier ones having passed. The
 * folder lookups use error codes, so a path that cannot be examined leads to the next choice
 * instead of an exception.
 */
#include "app/CommandLine.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/scenario/ScriptValue.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>

namespace fs = std::filesystem;

namespace pb::app {

// Flags and texts are bound straight to `config`, so a failed call can leave it partly filled; use
// it only after nullopt.
std::optional<int> parseCommandLine(int argc, const char* const* argv, LaunchConfig& config, std::ostream& out,
                                    std::ostream& err) {
    CLI::App app("Pawbrook", "pawbrook");
    // Numbers arrive here as text and are converted below. Whether one was given is told by its
    // option's count(), not by the text, so that an explicit '' is reported and not mistaken for
    // an absent option.
    std::string frames, seconds, dt, seed;
    app.add_flag("--headless", config.headless, "Run without a window, stepping time by --dt");
    auto* sceneOpt =
        app.add_option("--scene", config.scene, "Start in this scene (name or build index) instead of build index 0");
    auto* framesOpt = app.add_option("--frames", frames, "Stop after this many frames");
    auto* secondsOpt = app.add_option("--seconds", seconds, "Stop after this many game seconds");
    auto* dtOpt = app.add_option("--dt", dt, "Headless frame step in seconds (default 1/60, at most 1)");
    auto* seedOpt = app.add_option("--seed", seed, "Random seed (default: from the clock, logged as 'seed N')");
    auto* prefsOpt = app.add_option("--prefs", config.prefsPath, "Saved-state file (default: the user's data folder)");
    auto* logOpt = app.add_option("--log", config.logPath, "Also write the log to this file");
    auto* dataOpt = app.add_option("--data", config.dataDir, "Data folder (default: found beside the executable)");
    // A vector option would otherwise go on taking the arguments after its first value; this way
    // each --set takes exactly one.
    app.add_option("--set", config.settings, "Override a setting, key=value (repeatable)")->allow_extra_args(false);
    auto* scriptOpt = app.add_option("--script", config.script, "Play this scenario script, then exit");
    auto* windowOpt =
        app.add_flag("--window", config.scriptInWindow, "Play the --script in the window, drawing every frame");
    app.add_flag("--fullscreen", config.fullscreen, "Open the window full screen (F11 toggles)");
    app.add_flag("--list-levels", config.listLevels,
                 "Print the levels the scene catalogue holds, one a line, and exit");
    app.add_flag("--autoplay", config.autoplay,
                 "The playtest bot plays the --scene level; exit 0 when the level ends, 1 when it does not");
    auto* pictureOpt = app.add_option("--autoplay-svg", config.autoplayPicture,
                                      "With --autoplay: write the path walked over the level plan to this SVG file");
    std::vector<std::string> shot;
    bool listOperations = false;
    app.add_flag("--list-operations", listOperations,
                 "Print every operation a button can bind (Type.operation, one a line), then exit");
    // expected(2) makes the parser demand both values, which is why shot.at(0) and shot.at(1)
    // exist whenever the option was counted.
    auto* shotOpt = app.add_option("--screenshot-at", shot, "Save a PNG of the window after SECONDS, then exit")
                        ->expected(2)
                        ->type_name("SECONDS PATH");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        err << "pawbrook: " << e.what() << "\nRun 'pawbrook --help' for the options.\n";
        return kExitBadUsage;
    }

    // Answered before the checks below, so the list is printed even beside a value they would
    // refuse, such as --seed abc.
    if (listOperations) {
        out << operationList();
        return kExitOk;
    }
    auto bad = [&](const std::string& why) {
        err << "pawbrook: " << why << "\n";
        return kExitBadUsage;
    };
    // An empty value would quietly mean the default (the user's own saved state, say).
    const std::pair<CLI::Option*, const std::string*> texts[] = {
        {sceneOpt, &config.scene},  {prefsOpt, &config.prefsPath}, {logOpt, &config.logPath},
        {dataOpt, &config.dataDir}, {scriptOpt, &config.script},   {pictureOpt, &config.autoplayPicture}};
    for (auto [opt, value] : texts)
        if (opt->count() && value->empty()) return bad(opt->get_name() + " needs a value, got ''");
    if (framesOpt->count()) {
        // Read as text: the option parser's messages print its range limits in full (a 300-digit
        // number) and would take "-1" for an option.
        auto n = scenario::parseInteger(frames);
        if (!n || *n < 0) return bad("--frames must be a whole number from 0, got '" + frames + "'");
        config.frames = *n;
    }
    if (secondsOpt->count()) {
        auto s = scenario::parseNumber(seconds);
        if (!s || *s < 0) return bad("--seconds must be a finite number from 0, got '" + seconds + "'");
        config.seconds = *s;
    }
    if (dtOpt->count()) {
        // The limit comes from a default Time, while the help text above spells it out as 1; a
        // change to one needs the other changed too. A step of 0 is refused because game time
        // would stand still and --seconds would never be reached.
        const double most = Time{}.maximumDeltaTime;
        auto step = scenario::parseNumber(dt);
        if (!step || *step <= 0 || *step > most)
            return bad(fmt::format("--dt must be a number of seconds above 0 and at most {}, got '{}'", most, dt));
        config.dt = *step;
    }
    if (seedOpt->count()) {
        uint64_t n = 0;
        // For an unsigned type std::from_chars refuses a sign and reports overflow through ec. It
        // stops quietly at the first other character, so "12x" reads as 12 and only the comparison
        // of `end` with the text's end catches it.
        auto [end, ec] = std::from_chars(seed.data(), seed.data() + seed.size(), n);
        if (ec != std::errc() || end != seed.data() + seed.size() || seed.empty())
            return bad("--seed must be a whole number from 0, got '" + seed + "'");
        config.seed = n;
    }
    if (shotOpt->count()) {
        auto at = scenario::parseNumber(shot.at(0));
        if (!at || *at < 0) return bad("--screenshot-at needs SECONDS from 0 and a PATH, got '" + shot.at(0) + "'");
        if (shot.at(1).empty()) return bad("--screenshot-at needs a PATH, got ''");
        if (config.headless) return bad("--screenshot-at needs the window; drop --headless");
        config.screenshotAt = *at;
        config.screenshotPath = shot.at(1);
    }
    // The optionals are tested for being set, not for their value, so --frames 0 conflicts with a
    // script as well.
    if (!config.script.empty() && (config.frames || config.seconds))
        return bad("--script decides how long the run lasts; drop --frames and --seconds");
    // From here on an empty text means the option was not given, because the table above has
    // already refused empty values.
    if (config.autoplay && config.scene.empty()) return bad("--autoplay needs the level to play: --scene NAME");
    if (config.autoplay && !config.script.empty()) return bad("--autoplay and --script both drive the game; pick one");
    if (!config.autoplayPicture.empty() && !config.autoplay) return bad("--autoplay-svg needs --autoplay");
    if (windowOpt->count() && config.script.empty()) return bad("--window plays a --script; give one");
    if (windowOpt->count() && config.headless) return bad("--window and --headless exclude each other");
    if (config.screenshotAt && !config.script.empty())
        return bad("a --script takes its screenshots with its own screenshot command; drop --screenshot-at");
    // "key=" passes and sets an empty value; only a missing '=' or an empty key is refused. The
    // find() comes first so that front() is not called on an empty string.
    for (const std::string& s : config.settings)
        if (s.find('=') == std::string::npos || s.front() == '=') return bad("--set needs key=value, got '" + s + "'");
    return std::nullopt;
}

std::string operationList() {
    std::set<std::string> lines;
    // Each type's base chain is walked, but the line carries the starting type's name, so an
    // inherited operation appears under the derived type. The set sorts the lines and merges an
    // operation declared by both a type and its base.
    for (const TypeInfo* type : Registry::instance().all())
        for (const TypeInfo* t = type; t; t = t->base)
            for (const OpInfo& op : t->ops) lines.insert(type->name + "." + op.name);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::string findDataDir(const std::string& exeDir, const std::string& builtIn) {
    // A variable that is set but empty is passed over, as if it were unset.
    if (const char* env = std::getenv("PAWBROOK_DATA"); env && *env) return env;
    std::error_code ec;
    if (!exeDir.empty()) {
        fs::path installed = fs::path(exeDir) / ".." / "share" / "pawbrook" / "data";
        // Normalising only rewrites the text: with the executable in /opt/game/bin the result is
        // /opt/game/share/pawbrook/data.
        if (fs::is_directory(installed, ec)) return installed.lexically_normal().string();
    }
    if (!builtIn.empty() && fs::is_directory(builtIn, ec)) return builtIn;
    return "data";
}

std::string executableDir(const char* argv0) {
    std::error_code ec;
    // On Linux this link names the running binary itself, so starting the game through a symbolic
    // link still gives the real folder.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // A successful fs::absolute() clears `ec`, which the next test depends on. Without an argv0
    // the earlier error stays and the result is "".
    if (ec && argv0 && *argv0) exe = fs::absolute(argv0, ec);
    if (ec || exe.empty()) return "";
    return exe.parent_path().string();
}

}  // namespace pb::app
