#include "app/Launcher.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/ScriptValue.h"
#include "engine/scene/SceneManager.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <ostream>
#include <thread>

namespace fs = std::filesystem;

namespace pb::app {

namespace {

constexpr double kMaxRealDelta = 0.1;  // a stall (debugger, suspend) must not fling the game ahead
constexpr double kRealFrame = 1.0 / 60.0;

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

uint64_t clockSeed() {
    return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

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

void runHeadless(Engine& engine, const LaunchConfig& c) {
    int64_t frames = 0;
    double start = engine.time().time;
    while (!engine.quitRequested() && !g_stop && !limitReached(engine, c, frames, start)) {
        engine.frame(c.dt);
        ++frames;
    }
}

void runRealTime(Engine& engine, const LaunchConfig& c) {
    using Clock = std::chrono::steady_clock;
    logLine("no window in this build: running the game loop without one");
    int64_t frames = 0;
    double start = engine.time().time;
    auto last = Clock::now();
    while (!engine.quitRequested() && !g_stop && !limitReached(engine, c, frames, start)) {
        auto now = Clock::now();
        double delta = std::min(std::chrono::duration<double>(now - last).count(), kMaxRealDelta);
        last = now;
        engine.frame(delta);
        ++frames;
        std::this_thread::sleep_until(now + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(kRealFrame)));
    }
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
    uint64_t seed = c.seed ? *c.seed : clockSeed();
    logf("seed {}", seed);

    Engine engine(EngineConfig{c.dataDir, seed, c.headless});
    loadSettings(engine.settings(), c);
    SceneManager& scenes = engine.scenes();
    if (!scenes.loadCatalogue() || scenes.catalogue().empty()) {
        err << "pawbrook: no usable scene catalogue in " << (fs::path(c.dataDir) / "scenes").string() << "\n";
        return kExitBadUsage;
    }
    std::string first = c.scene.empty() ? "0" : c.scene;
    if (!knownScene(scenes, first)) {
        err << "pawbrook: unknown scene '" << c.scene << "' (the catalogue has " << catalogueList(scenes) << ")\n";
        return kExitBadUsage;
    }

    std::unique_ptr<scenario::ScenarioRunner> runner;
    if (!c.script.empty()) {
        runner = std::make_unique<scenario::ScenarioRunner>(engine, c.dt, out, err);
        if (!runner->loadFile(c.script)) return kExitBadUsage;
        runner->setStopFlag(&g_stop);
    }

    engine.prefs().open(c.prefsPath.empty() ? PrefStore::defaultPath() : c.prefsPath);
    if (!scenes.loadSceneNow(first)) {
        err << "pawbrook: cannot load scene '" << first << "'\n";
        engine.shutdown();
        return kExitBadUsage;
    }

    int code = kExitOk;
    if (runner) {
        // As after `load`: the first scene has started when the first command runs.
        runner->runFrames(1);
        code = runner->run();
    } else if (c.headless) {
        runHeadless(engine, c);
    } else {
        runRealTime(engine, c);
    }
    engine.shutdown();
    return code;
}

}  // namespace pb::app
