/*
 * Chooses the camera that draws and projects world points through a camera's perspective. The
 * projection relies on the ranges validateLoaded() accepts: a positive near plane keeps the divide
 * by depth away from zero, and a field of view inside 0 to 180 keeps the tangent positive.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/gui/Rect.h"

#include <fmt/format.h>
#include <cmath>

namespace pb {

PB_REGISTER(Camera);

void Camera::reflect(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("near", &Camera::nearClip)
        .field("far", &Camera::farClip)
        .field("depth", &Camera::depth)
        .field("clearColor", &Camera::clearColor);
}

std::string Camera::validateLoaded() const {
    // Negated so that NaN, which fails every comparison, is rejected too.
    if (!(fieldOfView > 0 && fieldOfView < 180))
        return fmt::format("Camera: fieldOfView must be between 0 and 180 degrees, not {}", fieldOfView);
    if (!(nearClip > 0) || !(farClip > nearClip) || !std::isfinite(farClip))
        return fmt::format("Camera: need 0 < near < far, not near {} and far {}", nearClip, farClip);
    return {};
}

Camera* Camera::current(Engine& engine) {
    Camera* best = nullptr;
    for (Component* c : engine.findObjectsOfType(typeOf<Camera>())) {
        auto* cam = static_cast<Camera*>(c);
        if (!cam->enabled()) continue;
        if (!best || cam->depth > best->depth) best = cam;
    }
    return best;
}

std::optional<Vec2> Camera::worldToScreen(const Vec3& world) const {
    // Into the camera's own frame: it looks along +z with +x to the right and +y up.
    const Vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
    // Points behind the camera would otherwise divide by a negative depth and appear mirrored; the
    // far plane and screen edges are not tested.
    if (local.z < nearClip) return std::nullopt;
    const float f = 1.0f / std::tan(glm::radians(fieldOfView) / 2);
    const float aspect = kReferenceWidth / kReferenceHeight;
    const float x = local.x / local.z * f / aspect, y = local.y / local.z * f;
    // Straight ahead, x = y = 0 gives the screen's centre, (640, 360).
    return Vec2((x + 1) / 2 * kReferenceWidth, (1 - y) / 2 * kReferenceHeight);
}

}  // namespace pb
