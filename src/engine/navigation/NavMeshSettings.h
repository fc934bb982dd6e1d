#pragma once
// A scene that walks agents holds one of these: when the scene starts, the engine bakes its
// navigation mesh from the static colliders with these agent dimensions. Scenes without it get
// no mesh and pay nothing; the mesh goes with the settings' object.
#include "engine/core/Component.h"
#include "engine/navigation/NavMesh.h"

namespace pb {

class NavMeshSettings : public Component {
    PB_COMPONENT(NavMeshSettings)
public:
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float agentSlope = 45.0f;  // degrees
    float cellSize = 0.2f;
    float cellHeight = 0.1f;

    static void reflect(TypeBuilder<NavMeshSettings>& t);
    std::string validateLoaded() const override;
    void start() override;
    void onDestroy() override;

    NavBakeSettings bakeSettings() const;

private:
    bool baked_ = false;
};

}  // namespace pb
