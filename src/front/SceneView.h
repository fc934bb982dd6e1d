#pragma once
// What one frame of the scene looks like, gathered from the engine without touching the GPU: the
// drawing camera's matrices, the lights, and every visible MeshRenderer as an instance (its world
// matrix and colour) in a batch per shape and main texture. The renderer uploads each batch once
// and draws it with one instanced call.
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"

#include <glm/mat4x4.hpp>

#include <string>
#include <vector>

namespace pb::front {

struct Instance {
    glm::mat4 model;
    Color color;
};

struct Batch {
    PrimitiveShape shape = PrimitiveShape::Box;
    std::string texture;  // "" for plain white
    std::vector<Instance> instances;
};

struct PointLightView {
    Vec3 position{0};
    float range = 10;
    Vec3 color{1};  // colour x intensity
};

struct SceneView {
    static constexpr int kMaxPointLights = 4;

    bool hasCamera = false;
    Color clearColor{0.1f, 0.1f, 0.12f, 1};
    glm::mat4 view{1}, projection{1};
    Vec3 cameraPosition{0}, cameraForward{0, 0, 1};
    float nearClip = 0.3f, farClip = 1000;

    // The directional light that shades (and casts the shadow map when `shadows`).
    Vec3 lightDirection{0, -1, 0};  // the way the light travels
    Vec3 lightColor{1};             // colour x intensity
    bool shadows = false;
    Vec3 ambient{0.35f};
    std::vector<PointLightView> pointLights;

    std::vector<Batch> batches;  // in first-seen order; empty batches are kept for reuse
    size_t instanceCount() const;
};

// The camera's view matrix: the engine's world (Y up, forward +Z, right +X) seen as OpenGL's
// eye space (forward -Z), without mirroring.
glm::mat4 viewMatrix(const Vec3& position, const Quat& rotation);
glm::mat4 modelMatrix(const Transform& t);

// Refills `out` for a `width` x `height` view. Reuses its batches' storage from frame to frame.
void gatherScene(Engine& engine, int width, int height, SceneView& out);

}  // namespace pb::front
