/*
 * Keeps pending loads in an engine module whose end-of-frame hook drops each one that is done,
 * logging its line unless it failed.
 */
#include "shell/LoadWatch.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <utility>
#include <vector>

namespace pb {

namespace {

struct LoadWatches : EngineModule {
    explicit LoadWatches(Engine& engine) {
        // The hook captures this, so the module must not move while the hook can run.
        engine.hooks().endOfFrame.push_back([this] {
            std::erase_if(watches, [](const std::pair<AsyncOperationPtr, std::string>& w) {
                if (!w.first->isDone) return false;
                if (!w.first->failed) logLine(w.second);
                return true;
            });
        });
    }
    std::vector<std::pair<AsyncOperationPtr, std::string>> watches;
};

}  // namespace

void logWhenDone(Engine& engine, AsyncOperationPtr op, std::string line) {
    // Null operations are turned away here because the hook dereferences the stored ones
    // unchecked.
    if (op) engine.module<LoadWatches>().watches.emplace_back(std::move(op), std::move(line));
}

}  // namespace pb
