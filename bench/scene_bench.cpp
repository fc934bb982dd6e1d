// Loading a 2,000-object scene file: read, parse, check, build, wake, and switch.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/PrefabLibrary.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace pb;
namespace fs = std::filesystem;

namespace {

// Writes the scene files into a temporary directory and returns its path; the caller removes it.
// The process id in the name keeps two processes running at once from overwriting each other's
// files.
fs::path writeBigScene(int objects) {
    fs::path dir = fs::temp_directory_path() / ("pb_bench_scene_" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    // A temporary stream closes at the end of its statement, so this file is complete at once;
    // `out` is flushed when the function returns, before a caller reads it.
    std::ofstream(dir / "scenes/catalogue.json") << R"({"scenes": ["big", "empty"]})";
    std::ofstream(dir / "scenes/empty.json") << R"({"objects": []})";
    std::ofstream out(dir / "scenes/big.json");
    // Groups of ten: a parent with nine children, each with a probe and a few fields.
    out << "{\"objects\": [\n";
    // The division drops a remainder: 2000 gives 200 groups of 1 + 9 objects, exactly 2000, while
    // 2005 would give the same.
    for (int g = 0; g < objects / 10; ++g) {
        // The comma goes before each group but the first, since JSON allows none after the last.
        out << (g ? ",\n" : "") << "{\"name\": \"Group " << g
            << "\", \"tag\": \"Group\", \"transform\": {\"position\": [" << g
            << ", 0, 0]}, \"components\": [{\"type\": \"Probe\", \"count\": " << g << "}], \"children\": [";
        for (int c = 0; c < 9; ++c) {
            out << (c ? ", " : "") << "{\"name\": \"Item " << c << "\", \"transform\": {\"position\": [0, " << c
                << ", 0], \"rotation\": [0, " << c * 10
                << ", 0]}, \"components\": [{\"type\": \"Probe\", \"text\": \"item\", "
                << "\"value\": 0.5, \"offset\": [1, 2, 3], \"labels\": [\"a\", \"b\"], \"target\": \"@/Group " << g
                << "\"}]}";
        }
        out << "]}";
    }
    out << "\n]}\n";
    return dir;
}

}  // namespace

static void BM_LoadSceneFile2000Objects(benchmark::State& state) {
    Log::instance().setEcho(false);
    fs::path dir = writeBigScene(2000);
    EngineConfig config;
    config.dataDir = dir.string();
    Engine engine(config);
    engine.scenes().loadCatalogue();
    for (auto _ : state) {
        if (!engine.scenes().loadSceneNow("big")) state.SkipWithError("load failed");
        // The count must be read while "big" is still loaded. Going back to "empty" untimed means
        // the next timed load does not also replace 2000 objects.
        state.PauseTiming();
        if (engine.objectCount() != 2000) state.SkipWithError("wrong object count");
        engine.scenes().loadSceneNow("empty");
        state.ResumeTiming();
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_LoadSceneFile2000Objects)->Unit(benchmark::kMillisecond);

// The part of a load that runs off the main thread: read, parse and check, nothing built.
static void BM_ParseSceneFile2000Objects(benchmark::State& state) {
    Log::instance().setEcho(false);
    fs::path dir = writeBigScene(2000);
    PrefabLibrary prefabs((dir / "prefabs").string());
    for (auto _ : state) {
        std::string error;
        // The result goes out of scope within the iteration, so releasing it counts in the time as
        // well.
        auto desc = parseSceneFile((dir / "scenes/big.json").string(), prefabs, error);
        if (!desc || desc->objectCount != 2000) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(desc);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_ParseSceneFile2000Objects)->Unit(benchmark::kMillisecond);
