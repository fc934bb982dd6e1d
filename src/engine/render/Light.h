#pragma once
// A light: directional (shines along its object's forward axis) or point (from its position,
// fading to nothing at its range).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace pb {

enum class LightType { Directional, Point };

class Light : public Component {
    PB_COMPONENT(Light)
public:
    LightType type = LightType::Directional;  // the "lightType" field
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;     // point lights
    bool shadows = true;  // directional lights: casts the shadow map

    static void reflect(TypeBuilder<Light>& t);
    std::string validateLoaded() const override;
};

}  // namespace pb
