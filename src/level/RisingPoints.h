#pragma once
// Points rising from where they were earned: a "+N" label that drifts up the screen from the
// screen point of the place, fades and goes. The pet starts one for every reward it earns.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace pb {

class Camera;

class RisingPoints : public Component {
    PB_COMPONENT(RisingPoints)
public:
    float riseSpeed = 80;  // reference pixels per second of game time
    float life = 1.5f;     // seconds until it is gone

    static void reflect(TypeBuilder<RisingPoints>& t);
    void update() override;

    // A "+points" label where `world` appears through `camera`, under `parent` (the level's
    // interface root, or none); null when the place is not in front of the camera.
    static GameObject* spawn(Engine& engine, const Camera& camera, const Vec3& world, int points, GameObject* parent);

private:
    float age_ = 0;
};

}  // namespace pb
