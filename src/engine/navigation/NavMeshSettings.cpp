/*
 * Ties a navigation mesh to a scene: the component carries the bake settings, bakes when it starts
 * and drops the mesh when it is destroyed.
 */
#include "engine/navigation/NavMeshSettings.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"

namespace pb {

PB_REGISTER(NavMeshSettings);

void NavMeshSettings::reflect(TypeBuilder<NavMeshSettings>& t) {
    t.field("agentRadius", &NavMeshSettings::agentRadius)
        .field("agentHeight", &NavMeshSettings::agentHeight)
        .field("agentClimb", &NavMeshSettings::agentClimb)
        .field("agentSlope", &NavMeshSettings::agentSlope)
        .field("cellSize", &NavMeshSettings::cellSize)
        .field("cellHeight", &NavMeshSettings::cellHeight);
}

std::string NavMeshSettings::validateLoaded() const {
    std::string negative = firstNegative({{"agentRadius", agentRadius},
                                          {"agentHeight", agentHeight},
                                          {"agentClimb", agentClimb},
                                          {"agentSlope", agentSlope}});
    if (!negative.empty()) return negative;
    // Agent sizes may be zero, but cell sizes may not, since the bake divides by them.
    if (cellSize <= 0 || cellHeight <= 0) return "cellSize and cellHeight must be above zero";
    if (agentSlope >= 90) return "agentSlope must be below 90 degrees";
    return {};
}

NavBakeSettings NavMeshSettings::bakeSettings() const {
    // Filled by position, so the order must match the fields of NavBakeSettings.
    return NavBakeSettings{agentRadius, agentHeight, agentClimb, agentSlope, cellSize, cellHeight};
}

void NavMeshSettings::start() {
    engine().module<NavMesh>().bake(bakeSettings());
    // Records that a bake was requested, whether or not it succeeded.
    baked_ = true;
}

void NavMeshSettings::onDestroy() {
    // A component that never started must not drop a mesh it did not ask for.
    if (!baked_) return;
    if (NavMesh* nav = engine().findModule<NavMesh>()) nav->clear();
}

}  // namespace pb
