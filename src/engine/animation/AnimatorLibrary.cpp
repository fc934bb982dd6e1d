/*
 * Resolves an animator name to one parsed graph that all callers share as const. A hit in the
 * cache hands back the stored graph and error as a pair; a miss reads and parses the file and
 * stores whichever of the two came out, so a file is tried once per name.
 */
#include "engine/animation/AnimatorLibrary.h"

#include "engine/core/DataReader.h"

namespace pb {

std::string AnimatorLibrary::fileFor(std::string_view name) const {
    return engine_.config().dataDir + "/animators/" + std::string(name) + ".json";
}

std::shared_ptr<const AnimatorGraph> AnimatorLibrary::get(std::string_view name, std::string& error) {
    if (auto it = cache_.find(name); it != cache_.end()) {
        error = it->second.error;
        return it->second.graph;
    }
    Entry entry;
    if (!isAssetName(name)) {
        // Not cached: a hostile name should not grow the cache.
        error = "graph name \"" + std::string(name) + "\" is not a plain file name";
        return nullptr;
    }
    std::string path = fileFor(name);
    std::string text;
    auto graph = std::make_shared<AnimatorGraph>();
    graph->name = std::string(name);
    if (readTextFile(path, text, entry.error) && parseAnimatorGraph(text, path, *graph, entry.error))
        entry.graph = graph;
    error = entry.error;
    // Copied before the entry is moved into the cache, since the move leaves its pointer null.
    auto result = entry.graph;
    cache_.emplace(std::string(name), std::move(entry));
    return result;
}

}  // namespace pb
