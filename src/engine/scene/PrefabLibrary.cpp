#include "engine/scene/PrefabLibrary.h"

#include "engine/core/DataReader.h"
#include "engine/scene/SceneFile.h"

#include <algorithm>

namespace pb {

PrefabLibrary::PrefabLibrary(std::string folder) : folder_(std::move(folder)) {}

std::string PrefabLibrary::fileOf(std::string_view name) const { return folder_ + "/" + std::string(name) + ".json"; }

std::shared_ptr<const PrefabDesc> PrefabLibrary::get(std::string_view name, std::string& error) {
    PrefabChain chain;
    return get(name, chain, error);
}

std::shared_ptr<const PrefabDesc> PrefabLibrary::get(std::string_view name, PrefabChain& chain, std::string& error) {
    if (!isAssetName(name)) {
        error = "not a prefab name (expected a file name without folders)";
        return nullptr;
    }
    {
        std::lock_guard lock(mutex_);
        if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    }
    // Only finished prefabs are cached, so one that is still being expanded is never found above.
    if (std::find(chain.names.begin(), chain.names.end(), name) != chain.names.end()) {
        std::string names;
        for (const auto& n : chain.names) names += n + " -> ";
        error = "includes itself (" + names + std::string(name) + ")";
        return nullptr;
    }
    std::string file = fileOf(name);
    std::string text;
    if (!readTextFile(file, text, error)) return nullptr;
    // Parsed without the lock: nested prefabs come back here, and other threads need not wait.
    // Two threads may parse the same file at once; the first result is kept.
    chain.names.emplace_back(name);
    auto prefab = parsePrefabText(text, file, std::string(name), *this, chain, error);
    chain.names.pop_back();
    if (!prefab) return nullptr;
    std::lock_guard lock(mutex_);
    return cache_.emplace(std::string(name), std::move(prefab)).first->second;
}

void PrefabLibrary::clear() {
    std::lock_guard lock(mutex_);
    cache_.clear();
}

}  // namespace pb
