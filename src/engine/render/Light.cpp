/*
 * Registers the light component, names the fields that scene data may set, and rejects loaded
 * values outside their range. The range checks are written as negated comparisons so that a NaN,
 * which fails every comparison, is refused too.
 */
#include "engine/render/Light.h"

#include <fmt/format.h>

namespace pb {

PB_ENUM(LightType, {{"Directional", LightType::Directional}, {"Point", LightType::Point}});
PB_REGISTER(Light);

void Light::reflect(TypeBuilder<Light>& t) {
    // "lightType": a scene file's "type" names the component.
    t.field("lightType", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("shadows", &Light::shadows);
}

std::string Light::validateLoaded() const {
    if (!(intensity >= 0)) return fmt::format("Light: intensity must not be negative, not {}", intensity);
    if (!(range > 0)) return fmt::format("Light: range must be above 0, not {}", range);
    return {};
}

}  // namespace pb
