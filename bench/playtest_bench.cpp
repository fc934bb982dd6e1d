// The playtest bot on every level of the catalogue that the shipped data holds: CPU time to play
// the level to its end, with the game time it took ("game_s", a player's yardstick: a few
// minutes) and game seconds per CPU second ("realtime"); "ended" is 1 when the level ended.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"
#include "playtest/PlaytestBot.h"
#include "shell/LevelCatalogue.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <string>

using namespace pb;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kLimit = 1200;  // game seconds

double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void playLevel(benchmark::State& state, std::string scene) {
    for (auto _ : state) {
        state.PauseTiming();
        EngineConfig config;
        config.dataDir = PB_DATA_DIR;
        config.seed = 1;
        Engine engine(config);
        Log::instance().setEcho(false);
        engine.prefs().setInt("single", 1);
        if (!engine.scenes().loadCatalogue() || !engine.scenes().loadSceneNow(scene)) {
            state.SkipWithError(("cannot load " + scene).c_str());
            break;
        }
        playtest::PlaytestBot bot(engine);
        state.ResumeTiming();
        const double cpu = cpuSeconds();
        playtest::autoplay(engine, bot, kFrame, kLimit, [&engine] {
            engine.frame(kFrame);
            return true;
        });
        const double spent = cpuSeconds() - cpu;
        state.counters["game_s"] = bot.stats().gameTime;
        state.counters["realtime"] = spent > 0 ? bot.stats().gameTime / spent : 0;
        state.counters["ended"] = bot.stats().ended ? 1 : 0;
    }
}

// One benchmark per level whose scene file is shipped; levels still to come are left out.
const bool registered = [] {
    for (const LevelEntry& level : levelCatalogue()) {
        const std::string scene(level.scene);
        if (!std::filesystem::exists(std::string(PB_DATA_DIR) + "/scenes/" + scene + ".json")) continue;
        benchmark::RegisterBenchmark(("Playtest/" + scene).c_str(), playLevel, scene)
            ->Unit(benchmark::kSecond)
            ->Iterations(1)
            ->MeasureProcessCPUTime();
    }
    return true;
}();

}  // namespace
