// Saved state: what the end of a busy frame costs, writes and the commit together.
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWritesPerFrame = 200;

// Committing a frame with 200 saved-state writes: 200 distinct keys, each given a new value of
// its type (a third each int, float, string), so every write is a real upsert.
void BM_CommitFrameOf200Writes(benchmark::State& state) {
    namespace fs = std::filesystem;
    std::string dir = (fs::temp_directory_path() / "pb_prefs_bench_XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("cannot make a temporary directory");
        return;
    }
    {
        pb::PrefStore store;
        if (!store.open(dir + "/prefs.sqlite")) {
            state.SkipWithError("cannot open the store");
            return;
        }
        std::vector<std::string> keys;
        for (int i = 0; i < kWritesPerFrame; ++i) keys.push_back(fmt::format("pets/{:02}/stat{}", i / 10, i % 10));
        std::string text;
        int32_t frame = 0;
        for (auto _ : state) {
            ++frame;
            for (int i = 0; i < kWritesPerFrame; ++i) {
                switch (i % 3) {
                    case 0: store.setInt(keys[i], frame * 31 + i); break;
                    case 1: store.setFloat(keys[i], static_cast<float>(frame) * 0.25f + static_cast<float>(i)); break;
                    default:
                        text.clear();
                        fmt::format_to(std::back_inserter(text), "mood {} since frame {}", i, frame);
                        store.setString(keys[i], text);
                        break;
                }
            }
            if (!store.commit()) {
                state.SkipWithError("commit failed");
                break;
            }
        }
        state.SetItemsProcessed(state.iterations() * kWritesPerFrame);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_CommitFrameOf200Writes)->Unit(benchmark::kMicrosecond);

}  // namespace
