#include "app/Launcher.h"

#include "app/DirectStart.h"
#include "app/FrontLoader.h"
#include "app/ScreenshotCommand.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/ScriptValue.h"
#include "engine/scene/SceneManager.h"
#include "playtest/PlaytestBot.h"
#include "playtest/PlaytestReport.h"
#include "shell/LevelCatalogue.h"
#include "shell/SavedState.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <thread>

namespace fs = std::filesystem;

namespace pb::app {

namespace {

constexpr double kMaxRealDelta = 0.1;      // a stall (debugger, suspend) must not fling the game ahead
constexpr double kRealFrame = 1.0 / 60.0;  // the pace of a window without vsync
constexpr double kAutoplayLimit = 1200;    // game seconds a bot's level may take without --seconds
constexpr double kAutoplayLinger = 3;      // real seconds a window stays on the bot's end

// Ctrl-C and SIGTERM end the loop normally, so that saved state is committed. A script ends
// between frames with the summary and a failure.
std::atomic<bool> g_stop{false};
extern "C" void onStopSignal(int) { g_stop = true; }

class StopSignals {
public:
    StopSignals() {
        g_stop = false;
        previousInt_ = std::signal(SIGINT, onStopSignal);
        previousTerm_ = std::signal(SIGTERM, onStopSignal);
    }
    ~StopSignals() {
        std::signal(SIGINT, previousInt_);
        std::signal(SIGTERM, previousTerm_);
    }

private:
    void (*previousInt_)(int);
    void (*previousTerm_)(int);
};

uint64_t clockSeed() { return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()); }

void loadSettings(Settings& settings, const LaunchConfig& c) {
    std::string why;
    for (const std::string& file : {(fs::path(c.dataDir) / "settings.toml").string(), Settings::userFile()}) {
        if (file.empty()) continue;
        if (!settings.loadFile(file, why)) logf("settings: {}; its values are ignored", why);
    }
    for (const std::string& s : c.settings) settings.setAssignment(s);
}

bool knownScene(const SceneManager& scenes, const std::string& name) {
    if (scenes.buildIndexOf(name) >= 0) return true;
    auto index = scenario::parseInteger(name);
    return index && *index >= 0 && *index < static_cast<int64_t>(scenes.catalogue().size());
}

std::string catalogueList(const SceneManager& scenes) {
    std::string out;
    for (auto& s : scenes.catalogue()) out += (out.empty() ? "" : ", ") + s;
    return out;
}

bool limitReached(const Engine& engine, const LaunchConfig& c, int64_t frames, double startTime) {
    if (c.frames && frames >= *c.frames) return true;
    return c.seconds && engine.time().time - startTime >= *c.seconds - 1e-9;
}

// With the setting `launch.report_first_frame`, the end of the first frame is logged on the
// monotonic clock, so that a tool that starts the game can tell how long start-up took.
void reportFirstFrame(Engine& engine, int64_t frames) {
    if (frames != 1 || !engine.settings().getBool("launch.report_first_frame")) return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    logf("first frame done at {:.6f} s", std::chrono::duration<double>(now).count());
}

void runHeadless(Engine& engine, const LaunchConfig& c) {
    int64_t frames = 0;
    double start = engine.time().time;
    while (!engine.quitRequested() && !g_stop && !limitReached(engine, c, frames, start)) {
        engine.frame(c.dt);
        reportFirstFrame(engine, ++frames);
    }
}

// The window's loop: real time, measured per frame and capped, paced by the display's vsync
// (or at 60 frames a second where there is none).
int runWindow(Engine& engine, front::GameWindow& window, const LaunchConfig& c, std::ostream& err,
              playtest::PlaytestBot* bot) {
    using Clock = std::chrono::steady_clock;
    int64_t frames = 0;
    double start = engine.time().time;
    double elapsed = 0;  // the frames' real time, counted on while the game's clocks stand
    std::string shotPath;
    if (c.screenshotAt) shotPath = fs::absolute(c.screenshotPath).lexically_normal().string();
    bool shotAsked = false;
    auto last = Clock::now();
    std::optional<double> botEndedAt;
    while (!engine.quitRequested() && !g_stop && !limitReached(engine, c, frames, start)) {
        if (bot && bot->finished()) {
            if (!botEndedAt) botEndedAt = engine.time().unscaledTime;
            else if (engine.time().unscaledTime - *botEndedAt >= kAutoplayLinger) break;
        }
        if (c.screenshotAt && !shotAsked && elapsed >= *c.screenshotAt - 1e-9) {
            engine.module<ScreenCapture>().request(shotPath);
            shotAsked = true;  // the next frame draws it, then the run ends
        } else if (shotAsked) {
            break;
        }
        window.pumpEvents();
        auto now = Clock::now();
        double delta = std::min(std::chrono::duration<double>(now - last).count(), kMaxRealDelta);
        last = now;
        elapsed += delta;
        delta = windowFrameTime(engine, delta);
        if (bot) bot->beforeFrame(delta);
        engine.frame(delta);
        reportFirstFrame(engine, ++frames);
        if (!window.vsync())
            std::this_thread::sleep_until(
                now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kRealFrame)));
    }
    if (shotAsked) {
        std::error_code ec;
        if (!fs::is_regular_file(shotPath, ec)) {
            err << "pawbrook: the screenshot could not be written to " << shotPath << "\n";
            return kExitBadUsage;
        }
    }
    return kExitOk;
}

// The bot's run: its report line on `out`, its picture when asked, exit 0 when the level ended.
int finishAutoplay(Engine& engine, playtest::PlaytestBot& bot, const LaunchConfig& c, const std::string& level,
                   std::ostream& out, std::ostream& err) {
    if (!bot.finished()) bot.stop(g_stop ? "the game was stopped" : "the run ended first");
    bot.releaseInputs();
    out << playtest::reportLine(level, bot.stats()) << "\n";
    if (!c.autoplayPicture.empty()) {
        std::ofstream svg(c.autoplayPicture, std::ios::binary);
        svg << playtest::pathPicture(engine, bot.navMesh(), bot.stats(), level);
        if (!svg) err << "pawbrook: cannot write the picture " << c.autoplayPicture << "\n";
    }
    if (bot.stats().ended) return kExitOk;
    err << "pawbrook: " << level << " did not end: " << bot.stats().reason << "\n";
    return kExitCheckFailed;
}

}  // namespace

int runGame(const LaunchConfig& c, std::ostream& out, std::ostream& err) {
    // From the start, so that a stop during loading ends the run in order too.
    StopSignals signals;
    if (!c.logPath.empty() && !Log::instance().openFile(c.logPath)) {
        err << "pawbrook: cannot open the log file " << c.logPath << "\n";
        return kExitBadUsage;
    }
    std::error_code ec;
    if (!fs::is_directory(c.dataDir, ec)) {
        err << "pawbrook: data folder not found: " << c.dataDir << " (give one with --data)\n";
        return kExitBadUsage;
    }
    const bool windowed = !c.headless && (c.script.empty() || c.scriptInWindow) && !c.listLevels;
    if (windowed && !front::displayAvailable()) {
        err << "pawbrook: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); run with --headless to play without "
               "a "
               "window\n";
        return kExitBadUsage;
    }
    uint64_t seed = c.seed ? *c.seed : clockSeed();
    logf("seed {}", seed);

    Engine engine(EngineConfig{c.dataDir, seed, c.headless});
    loadSettings(engine.settings(), c);
    SceneManager& scenes = engine.scenes();
    if (!scenes.loadCatalogue() || scenes.catalogue().empty()) {
        err << "pawbrook: no usable scene catalogue in " << (fs::path(c.dataDir) / "scenes").string() << "\n";
        return kExitBadUsage;
    }
    if (c.listLevels) {
        for (const std::string& name : scenes.catalogue())
            if (levelByScene(name)) out << name << "\n";
        return kExitOk;
    }
    std::string first = c.scene.empty() ? "0" : c.scene;
    if (!knownScene(scenes, first)) {
        err << "pawbrook: unknown scene '" << c.scene << "' (the catalogue has " << catalogueList(scenes) << ")\n";
        return kExitBadUsage;
    }

    std::unique_ptr<scenario::ScenarioRunner> runner;
    if (!c.script.empty()) {
        runner = std::make_unique<scenario::ScenarioRunner>(engine, c.dt, out, err);
        runner->setBeforeLoad([&engine](const std::string& scene) { prepareDirectStart(engine, scene); });
        addScreenshotCommand(*runner, windowed);
        if (!runner->loadFile(c.script)) return kExitBadUsage;
        runner->setStopFlag(&g_stop);
    }

    engine.prefs().open(c.prefsPath.empty() ? PrefStore::defaultPath() : c.prefsPath);
    // A level started from the command line, or loaded by a script, is played alone, as from the
    // menu's level buttons.
    if (!c.scene.empty()) prepareDirectStart(engine, c.scene);
    // Open before the first scene, so that the scene's first frame is drawn.
    std::unique_ptr<front::GameWindow> window;
    if (windowed) {
        std::string why;
        window = makeGameWindow(engine, why);
        if (!window || !window->open(c.fullscreen, why)) {
            err << "pawbrook: " << why << " (run with --headless to play without a window)\n";
            engine.shutdown();
            return kExitBadUsage;
        }
    }
    if (!scenes.loadSceneNow(first)) {
        err << "pawbrook: cannot load scene '" << first << "'\n";
        engine.shutdown();
        return kExitBadUsage;
    }

    int code = kExitOk;
    std::unique_ptr<playtest::PlaytestBot> bot;
    if (c.autoplay) bot = std::make_unique<playtest::PlaytestBot>(engine);
    if (bot && c.headless) {
        playtest::autoplay(engine, *bot, c.dt, c.seconds.value_or(kAutoplayLimit), [&] {
            engine.frame(c.dt);
            return !engine.quitRequested() && !g_stop;
        });
        code = finishAutoplay(engine, *bot, c, sceneName(scenes, first), out, err);
    } else if (runner) {
        // In a window the script's frames are drawn as they run, at the script's own pace.
        if (window) runner->setBeforeFrame([&window] { window->pumpEvents(); });
        // As after `load`: the first scene has started when the first command runs.
        runner->runFrames(1);
        code = runner->run();
    } else if (c.headless) {
        runHeadless(engine, c);
    } else {
        code = runWindow(engine, *window, c, err, bot.get());
        if (bot && code == kExitOk) code = finishAutoplay(engine, *bot, c, sceneName(scenes, first), out, err);
    }
    window.reset();
    engine.shutdown();
    return code;
}

}  // namespace pb::app
