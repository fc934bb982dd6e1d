#include "front/SceneView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBoom.h"
#include "engine/render/Light.h"
#include "engine/render/Quality.h"
#include "front/Meshes.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace pb::front {

namespace {

// Without any light in the scene the shapes would show as flat silhouettes; a soft light from
// above keeps them readable.
constexpr Vec3 kFallbackLightDirection{-0.35f, -0.85f, 0.4f};
constexpr float kFallbackLightIntensity = 0.75f;

Vec3 rgb(const Color& c, float scale = 1) { return Vec3(c.r, c.g, c.b) * scale; }

Batch& batchFor(SceneView& out, PrimitiveShape shape, int detail, const std::string& texture) {
    for (Batch& b : out.batches)
        if (b.shape == shape && b.detail == detail && b.texture == texture) return b;
    Batch& b = out.batches.emplace_back();
    b.shape = shape;
    b.detail = detail;
    b.texture = texture;
    return b;
}

constexpr float kFinestAbove = 0.05f;  // of the screen's half height

// Each shape's bounding sphere about its origin, before scaling, from the meshes the renderer draws.
float boundingRadius(PrimitiveShape shape) {
    static const auto radii = [] {
        std::array<float, static_cast<size_t>(PrimitiveShape::Plane) + 1> r{};
        for (size_t s = 0; s < r.size(); ++s)
            for (const MeshVertex& v : buildPrimitive(static_cast<PrimitiveShape>(s)).vertices)
                r[s] = std::max(r[s], glm::length(v.position));
        return r;
    }();
    return radii[static_cast<size_t>(shape)];
}

// Each shape's box about its origin, before scaling: the largest coordinate on each axis.
Vec3 halfExtent(PrimitiveShape shape) {
    static const auto extents = [] {
        std::array<Vec3, static_cast<size_t>(PrimitiveShape::Plane) + 1> e{};
        for (size_t s = 0; s < e.size(); ++s)
            for (const MeshVertex& v : buildPrimitive(static_cast<PrimitiveShape>(s)).vertices)
                e[s] = glm::max(e[s], glm::abs(v.position));
        return e;
    }();
    return extents[static_cast<size_t>(shape)];
}

// Whether the segment comes within the sphere round the shape's box (under `model`, which scales
// no direction by more than its longest column): the cheap test before segmentCrossesShape.
bool segmentNearShape(const glm::mat4& model, PrimitiveShape shape, const Vec3& from, const Vec3& to) {
    const float stretch = std::max({glm::dot(Vec3(model[0]), Vec3(model[0])), glm::dot(Vec3(model[1]), Vec3(model[1])),
                                    glm::dot(Vec3(model[2]), Vec3(model[2]))});
    const Vec3 half = glm::max(halfExtent(shape), Vec3(1e-3f));
    const float reach = glm::dot(half, half) * stretch * 1.0001f + 1e-6f;  // squared, with a rounding margin
    const Vec3 centre(model[3]), d = to - from;
    const float length2 = glm::dot(d, d);
    const float t = length2 > 0 ? std::clamp(glm::dot(centre - from, d) / length2, 0.0f, 1.0f) : 0.0f;
    const Vec3 nearest = from + d * t;
    return glm::dot(centre - nearest, centre - nearest) <= reach;
}

// The light's box: `distance` of the view ahead of the camera, from far enough up the light's way
// that whatever stands between the sun and that stretch still casts into it.
glm::mat4 shadowBox(const SceneView& v, float distance) {
    float radius = distance * 0.5f;
    Vec3 centre = v.cameraPosition + v.cameraForward * radius;
    Vec3 up = std::abs(v.lightDirection.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    float back = radius + 50;
    glm::mat4 lightView = glm::lookAt(centre - v.lightDirection * back, centre, up);
    return glm::ortho(-radius, radius, -radius, radius, 0.1f, back + radius + 50) * lightView;
}

}  // namespace

size_t SceneView::instanceCount() const {
    size_t n = 0;
    for (const Batch& b : batches) n += b.instances.size();
    return n;
}

size_t SceneView::casterCount() const {
    size_t n = 0;
    for (const Batch& b : batches) n += b.casters.size();
    return n;
}

int detailFor(float radius, float distance, float tanHalfFov, float lodBias) {
    if (distance <= radius || tanHalfFov <= 0) return 0;  // the camera is inside or at it
    const float share = radius / (distance * tanHalfFov);
    return share * lodBias >= kFinestAbove ? 0 : kDetailLevels - 1;
}

ClipPlanes::ClipPlanes(const glm::mat4& m) {
    // The clip volume's planes are the sums and differences of the matrix's last row with the
    // others (glm indexes columns first).
    int n = 0;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            glm::vec4 p;
            for (int k = 0; k < 4; ++k) p[k] = m[k][3] + sign * m[k][axis];
            float length = glm::length(Vec3(p));
            planes[n++] = length > 0 ? p / length : glm::vec4(0, 0, 0, 1);  // a degenerate plane keeps all
        }
}

bool ClipPlanes::reaches(const Vec3& c, float radius) const {
    for (const glm::vec4& p : planes)
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius) return false;
    return true;
}

bool segmentCrossesShape(const glm::mat4& model, PrimitiveShape shape, const Vec3& from, const Vec3& to) {
    // In the shape's own space the box is axis-aligned; a slab test clips the segment to it.
    const Vec3 half = glm::max(halfExtent(shape), Vec3(1e-3f));  // a plane keeps a sliver
    const glm::mat4 inv = glm::inverse(model);
    const Vec3 a(inv * glm::vec4(from, 1)), b(inv * glm::vec4(to, 1));
    const Vec3 d = b - a;
    float t0 = 0, t1 = 1;
    for (int k = 0; k < 3; ++k) {
        if (std::abs(d[k]) < 1e-9f) {
            if (a[k] < -half[k] || a[k] > half[k]) return false;
            continue;
        }
        float lo = (-half[k] - a[k]) / d[k], hi = (half[k] - a[k]) / d[k];
        if (lo > hi) std::swap(lo, hi);
        t0 = std::max(t0, lo);
        t1 = std::min(t1, hi);
        if (t0 > t1) return false;
    }
    return true;
}

glm::mat4 viewMatrix(const Vec3& position, const Quat& rotation) {
    glm::mat4 cameraToWorld = glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation);
    // The engine looks along +Z with +X to the right; OpenGL's eye looks along -Z with +X to the
    // right, so only Z turns round.
    return glm::scale(glm::mat4(1), Vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
}

namespace {

void resetView(SceneView& out) {
    for (Batch& b : out.batches) {
        b.instances.clear();
        b.casters.clear();
    }
    out.pointLights.clear();
    out.hasCamera = false;
    out.shadows = false;
    out.castShadows = false;
    out.culled = 0;
    out.cutAway = 0;
    out.clearColor = SceneView{}.clearColor;  // without a camera nothing may linger from the last one
}

// The drawing camera's view and projection; returns its boom, whose focus is kept clear.
const CameraBoom* viewFromCamera(Engine& engine, int width, int height, SceneView& out) {
    Camera* cam = Camera::current(engine);
    if (!cam) return nullptr;
    const Transform& t = cam->transform();
    const CameraBoom* boom = cam->gameObject()->getComponent<CameraBoom>();
    if (boom && (!boom->isActiveAndEnabled() || !boom->target)) boom = nullptr;
    out.hasCamera = true;
    out.clearColor = cam->clearColor;
    out.cameraPosition = t.position();
    out.cameraForward = t.forward();
    out.nearClip = cam->nearClip;
    out.farClip = cam->farClip;
    out.view = viewMatrix(out.cameraPosition, t.rotation());
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    out.projection = glm::perspective(glm::radians(cam->fieldOfView), aspect, cam->nearClip, cam->farClip);
    return boom;
}

void gatherLights(Engine& engine, SceneView& out) {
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
            out.pointLights.push_back(
                {light->transform().position(), light->range, rgb(light->color, light->intensity)});
        }
    }
    if (!haveDirectional) {
        out.lightDirection = glm::normalize(kFallbackLightDirection);
        out.lightColor = Vec3(kFallbackLightIntensity);
    }
}

// Every visible shape into its batch: drawn when the camera sees it (and it does not stand between
// the camera and its focus), cast when the shadow box holds it.
void gatherShapes(Engine& engine, const CameraBoom* boom, SceneView& out) {
    const Quality& quality = engine.module<Quality>();
    const float distance = quality.shadowDistance(), lodBias = quality.lodBias();
    const float tanHalfFov = 1 / out.projection[1][1];
    out.castShadows = out.shadows && distance > 0;
    if (out.castShadows) out.lightViewProjection = shadowBox(out, distance);
    const ClipPlanes seenPlanes(out.projection * out.view), castPlanes(out.lightViewProjection);
    const Vec3 focus = boom ? boom->focus() : Vec3(0);
    engine.findObjectsOfType(typeOf<MeshRenderer>(), out.found);
    for (Component* c : out.found) {
        auto* r = static_cast<MeshRenderer*>(c);
        if (!r->isVisible()) continue;
        const glm::mat4& model = r->worldMatrix();
        // The bounding sphere in the world: the origin moved, the radius by the largest axis scale.
        const Vec3 centre(model[3]);
        const float stretch =
            std::max({glm::dot(Vec3(model[0]), Vec3(model[0])), glm::dot(Vec3(model[1]), Vec3(model[1])),
                      glm::dot(Vec3(model[2]), Vec3(model[2]))});
        const float radius = boundingRadius(r->shape) * std::sqrt(stretch);
        bool seen = seenPlanes.reaches(centre, radius);
        if (seen && boom && segmentNearShape(model, r->shape, out.cameraPosition, focus) &&
            !r->transform().isChildOf(boom->target->transform()) &&
            segmentCrossesShape(model, r->shape, out.cameraPosition, focus)) {
            seen = false;
            ++out.cutAway;
        }
        const bool casts = out.castShadows && castPlanes.reaches(centre, radius);
        if (!seen && !casts) {
            ++out.culled;
            continue;
        }
        const Color& color = r->drawColor();
        const std::string& texture = r->drawTexture();
        const bool round = r->shape != PrimitiveShape::Box && r->shape != PrimitiveShape::Plane;
        const int detail = round ? detailFor(radius, glm::length(centre - out.cameraPosition), tanHalfFov, lodBias) : 0;
        Batch& b = batchFor(out, r->shape, detail, texture);
        const Instance instance{model, color};
        if (seen) b.instances.push_back(instance);
        if (casts) b.casters.push_back(instance);
    }
}

}  // namespace

void gatherScene(Engine& engine, int width, int height, SceneView& out) {
    resetView(out);
    const CameraBoom* boom = viewFromCamera(engine, width, height, out);
    gatherLights(engine, out);
    if (!out.hasCamera) return;  // nothing to see the shapes with
    gatherShapes(engine, boom, out);
}

}  // namespace pb::front
