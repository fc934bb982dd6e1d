/*
 * Joins a configured prefix and a package identifier with no separator, so the prefix must supply
 * its own.
 */
#include "shell/StoreLinks.h"

#include "engine/core/Engine.h"
#include "engine/core/Settings.h"

namespace pb {

std::string storePage(Engine& engine, std::string_view packageId) {
    return engine.settings().getString("links.store_prefix") + std::string(packageId);
}

std::string appStorePage(Engine& engine) { return storePage(engine, engine.settings().getString("app.package")); }

}  // namespace pb
