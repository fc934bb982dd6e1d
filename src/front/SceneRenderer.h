#pragma once
// Draws a SceneView with OpenGL 3.3 (and base instances where the driver has them): flat-shaded
// primitives, one instanced call per batch, the directional light's shadow map, and anti-aliasing
// through a multisampled target. The quality level picks the shadow distance, the shadow map's
// size, the texture size limit, the samples and (through the gathered view) how soon round shapes
// go coarse.
// Needs the window's GL context current for its whole life.
#include "front/SceneView.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace pb {
class Engine;
class RenderAssets;
}

namespace pb::front {

struct QualityLook {
    int shadowMapSize;  // 0: no shadows
    int samples;        // multisampling; 0 or 1: none
};
QualityLook qualityLook(int level);  // 1..5

struct DrawStats {
    int drawCalls = 0;
    size_t instances = 0;
};

class SceneRenderer {
public:
    explicit SceneRenderer(Engine& engine);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Gathers and draws the scene into the window's framebuffer at this size.
    DrawStats draw(int width, int height);
    // Draws what was gathered; for the benchmark of the submission alone.
    DrawStats submit(const SceneView& view, int width, int height);
    const SceneView& lastView() const { return view_; }

private:
    struct Gpu;
    unsigned textureFor(const std::string& name, int limit);
    // The steps of a submission, in order.
    void clearFrame(const SceneView& view, int samples, int width, int height);
    void drawShadows(const SceneView& view, int mapSize, int width, int height, DrawStats& stats);
    void setSceneUniforms(const SceneView& view, bool shadows);
    void drawInstances(const SceneView& view, int textureLimit, DrawStats& stats);
    void present(int width, int height);

    Engine& engine_;
    SceneView view_;
    std::unique_ptr<Gpu> gpu_;
    std::map<std::pair<std::string, int>, unsigned> textures_;
};

}  // namespace pb::front
