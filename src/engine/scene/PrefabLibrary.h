#pragma once
// Parsed prefabs by name, read from one folder (<folder>/NAME.json) on first use and kept.
// Thread-safe: an asynchronous scene load expands prefabs off the main thread while the game
// instantiates others. Failures are not kept, so a fixed file is read again.
#include "engine/scene/SceneDesc.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

// While prefab files are being read: the prefabs being expanded around a request, outermost first
// (naming one of them again is a cycle and is refused), and the level at which the requested
// prefab's root sits in the whole tree (1 for a root), so that the nesting limit holds across files.
struct PrefabChain {
    std::vector<std::string> names;
    int depth = 1;
    bool tooDeep = false;  // the limit was met inside: the error line is final, passed on unchanged
};

class PrefabLibrary {
public:
    explicit PrefabLibrary(std::string folder);

    const std::string& folder() const { return folder_; }
    std::string fileOf(std::string_view name) const;  // "<folder>/NAME.json"

    // Errors: "no such file data/prefabs/crat.json", or the prefab file's own error, which names it.
    std::shared_ptr<const PrefabDesc> get(std::string_view name, std::string& error);
    std::shared_ptr<const PrefabDesc> get(std::string_view name, PrefabChain& chain, std::string& error);

    // Forgets what was read, so that changed files are read again.
    void clear();

private:
    std::string folder_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const PrefabDesc>, std::less<>> cache_;
};

}  // namespace pb
