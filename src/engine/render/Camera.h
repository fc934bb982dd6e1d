#pragma once
// A view into the scene. Of the enabled cameras, the one of the highest depth draws (the first
// of them in creation order on a tie); headless runs keep the data and draw nothing.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <optional>

namespace pb {

class Camera : public Component {
    PB_COMPONENT(Camera)
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    float depth = 0;
    Color clearColor{0.19f, 0.30f, 0.47f, 1};

    static void reflect(TypeBuilder<Camera>& t);
    std::string validateLoaded() const override;

    // The camera that draws now, or null.
    static Camera* current(Engine& engine);
    // Where a world point appears on the 1280 x 720 reference screen (pixels, y down from the top
    // left), through this camera's perspective; none for a point not in front of the near plane.
    std::optional<Vec2> worldToScreen(const Vec3& world) const;
};

}  // namespace pb
