#pragma once
// What one frame of the scene looks like, gathered from the engine without touching the GPU: the
// drawing camera's matrices, the lights, and every visible MeshRenderer as an instance (its world
// matrix and colour) in a batch per shape and main texture. The renderer uploads each batch once
// and draws it with one instanced call per pass. Renderers whose bounding sphere lies outside the
// camera's view are left out of the main pass, and those outside the shadow map's box out of the
// shadow pass, so a software rasteriser only works on what can show. When the drawing camera
// carries a CameraBoom, what stands between it and the boom's focus (other than the boom's target
// and its children) is cut away from the view. Round shapes that look small
// from the camera (by the quality level's detail bias) use the coarser mesh.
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
    int detail = 0;                   // the mesh's detail level (see Meshes.h)
    std::string texture;              // "" for plain white
    std::vector<Instance> instances;  // in the camera's view
    std::vector<Instance> casters;    // in the shadow map's box (only while shadows are drawn)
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
    // Where shadows fall: an orthographic box round the stretch of the view the quality level's
    // shadow distance covers. Set when `shadows` and the distance is above 0.
    bool castShadows = false;
    glm::mat4 lightViewProjection{1};
    Vec3 ambient{0.35f};
    std::vector<PointLightView> pointLights;

    std::vector<Batch> batches;  // in first-seen order; empty batches are kept for reuse
    size_t instanceCount() const;
    size_t casterCount() const;
    size_t culled = 0;  // visible renderers in neither pass
    // Renderers left out of the main pass because they stand between the camera and the point a
    // camera boom keeps in sight (or hold the camera inside them); they still cast shadows.
    size_t cutAway = 0;

    std::vector<Component*> found;  // the gather's list of renderers, kept for its storage
};

// Whether the segment from `from` to `to` passes through the box of a unit primitive of `shape`
// under the world matrix `model` (the shape's extent about its origin, before the matrix).
bool segmentCrossesShape(const glm::mat4& model, PrimitiveShape shape, const Vec3& from, const Vec3& to);

// The mesh detail for a bounding sphere of `radius` at `distance` from the camera, with `tanHalfFov`
// the tangent of half the vertical field of view: the finest once the sphere spans more than a
// twentieth of the screen's half height, times the detail bias.
int detailFor(float radius, float distance, float tanHalfFov, float lodBias);

// The six planes of a view-projection matrix's clip volume, to test bounding spheres against.
struct ClipPlanes {
    explicit ClipPlanes(const glm::mat4& viewProjection);
    // False only when the sphere is wholly outside one of the planes.
    bool reaches(const Vec3& centre, float radius) const;
    glm::vec4 planes[6];  // inside where dot(xyz, p) + w >= 0; xyz of unit length
};

// The camera's view matrix: the engine's world (Y up, forward +Z, right +X) seen as OpenGL's
// eye space (forward -Z), without mirroring.
glm::mat4 viewMatrix(const Vec3& position, const Quat& rotation);

// Refills `out` for a `width` x `height` view. Reuses its batches' storage from frame to frame.
void gatherScene(Engine& engine, int width, int height, SceneView& out);

}  // namespace pb::front
