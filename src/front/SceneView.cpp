#include "front/SceneView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace pb::front {

namespace {

// Without any light in the scene the shapes would show as flat silhouettes; a soft light from
// above keeps them readable.
constexpr Vec3 kFallbackLightDirection{-0.35f, -0.85f, 0.4f};
constexpr float kFallbackLightIntensity = 0.75f;

Vec3 rgb(const Color& c, float scale = 1) { return Vec3(c.r, c.g, c.b) * scale; }

Batch& batchFor(SceneView& out, PrimitiveShape shape, const std::string& texture) {
    for (Batch& b : out.batches)
        if (b.shape == shape && b.texture == texture) return b;
    Batch& b = out.batches.emplace_back();
    b.shape = shape;
    b.texture = texture;
    return b;
}

}  // namespace

size_t SceneView::instanceCount() const {
    size_t n = 0;
    for (const Batch& b : batches) n += b.instances.size();
    return n;
}

glm::mat4 viewMatrix(const Vec3& position, const Quat& rotation) {
    glm::mat4 cameraToWorld = glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation);
    // The engine looks along +Z with +X to the right; OpenGL's eye looks along -Z with +X to the
    // right, so only Z turns round.
    return glm::scale(glm::mat4(1), Vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
}

glm::mat4 modelMatrix(const Transform& t) {
    return glm::scale(glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation()), t.lossyScale());
}

void gatherScene(Engine& engine, int width, int height, SceneView& out) {
    for (Batch& b : out.batches) b.instances.clear();
    out.pointLights.clear();
    out.hasCamera = false;
    out.shadows = false;
    out.clearColor = SceneView{}.clearColor;  // without a camera nothing may linger from the last one

    if (Camera* cam = Camera::current(engine)) {
        const Transform& t = cam->transform();
        out.hasCamera = true;
        out.clearColor = cam->clearColor;
        out.cameraPosition = t.position();
        out.cameraForward = t.forward();
        out.nearClip = cam->nearClip;
        out.farClip = cam->farClip;
        out.view = viewMatrix(out.cameraPosition, t.rotation());
        float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
        out.projection = glm::perspective(glm::radians(cam->fieldOfView), aspect, cam->nearClip, cam->farClip);
    }

    bool haveDirectional = false;
    for (Component* c : engine.findObjectsOfType(typeOf<Light>())) {
        auto* light = static_cast<Light*>(c);
        if (!light->enabled()) continue;
        if (light->type == LightType::Directional) {
            if (haveDirectional) continue;  // the first one shades; a second would need its own shadow map
            haveDirectional = true;
            out.lightDirection = glm::normalize(light->transform().forward());
            out.lightColor = rgb(light->color, light->intensity);
            out.shadows = light->shadows;
        } else if (static_cast<int>(out.pointLights.size()) < SceneView::kMaxPointLights) {
            out.pointLights.push_back({light->transform().position(), light->range, rgb(light->color, light->intensity)});
        }
    }
    if (!haveDirectional) {
        out.lightDirection = glm::normalize(kFallbackLightDirection);
        out.lightColor = Vec3(kFallbackLightIntensity);
    }

    if (!out.hasCamera) return;  // nothing to see the shapes with
    for (Component* c : engine.findObjectsOfType(typeOf<MeshRenderer>())) {
        auto* r = static_cast<MeshRenderer*>(c);
        if (!r->isVisible()) continue;
        auto material = r->sharedMaterial();
        Color color = material ? material->color : r->color;
        const std::string& texture = material ? material->mainTexture : r->mainTexture;
        batchFor(out, r->shape, texture).instances.push_back({modelMatrix(r->transform()), color});
    }
}

}  // namespace pb::front
