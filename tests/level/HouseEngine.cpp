/*
 * Builds an engine on the game's data, stores the single-play preference, and only then loads the
 * catalogue and the scene, giving null if either fails.
 */
#include "HouseEngine.h"

#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"

namespace pbtest {

std::unique_ptr<pb::Engine> singlePlayLevel(const std::string& scene) {
    pb::EngineConfig config;
    config.dataDir = PAWBROOK_DATA;
    auto engine = std::make_unique<pb::Engine>(config);
    engine->prefs().setInt("single", 1);
    if (!engine->scenes().loadCatalogue() || !engine->scenes().loadSceneNow(scene)) return nullptr;
    return engine;
}

}  // namespace pbtest
