/*
 * Draws one frame of the gathered scene with OpenGL 3.3: instanced batches of primitive meshes,
 * flat-shaded, with an optional shadow map and optional multisampling. A frame uploads the
 * instances of all batches into one buffer, renders the casters into the shadow map, draws the
 * camera's instances and resolves the multisampled target into the window. The passes share that
 * buffer and its order, so each finds a batch's slice by adding up the counts before it. GL
 * objects live in Gpu, apart from the asset textures, which are cached by name and limit; both
 * need a current GL context from construction to destruction.
 */
#include "front/SceneRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Quality.h"
#include "engine/render/RenderAssets.h"
#include "front/Meshes.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace pb::front {

namespace {

// One entry per quality level, lowest first; qualityLook uses level - 1 as the index. The first
// entry turns both shadows and multisampling off, since a map size of 0 skips the shadow pass and
// 0 samples leaves no multisampled target.
constexpr std::array<QualityLook, 5> kLooks{{{0, 0}, {512, 0}, {1024, 2}, {2048, 4}, {4096, 4}}};
// Counts the shapes from the last enumerator, so Plane has to stay last and the values have to run
// from 0 without gaps; the mesh arrays below are sized by it.
constexpr int kShapeCount = static_cast<int>(PrimitiveShape::Plane) + 1;

// A mat4 attribute fills four locations, so iModel takes 3 to 6 and iColor comes at 7. These
// numbers have to agree with the attribute setup in Gpu.
const char* kSceneVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
out vec4 vLight;
void main() {
    vec4 world = iModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vUv = aUv;
    vColor = iColor;
    vLight = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

// Flat shading: the face normal comes from the screen-space slopes of the world position, so
// every triangle is lit evenly whatever the transform's scale.
const char* kSceneFragment = R"(#version 330 core
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
in vec4 vLight;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform bool uShadows;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec4 uPointPosition[4];
uniform vec3 uPointColor[4];
out vec4 fragColor;
float lit(vec3 n) {
    if (!uShadows) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float slope = 1.0 - max(dot(n, -uLightDirection), 0.0);
    float bias = 0.0015 + 0.004 * slope;
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float sum = 0.0;
    for (int x = -1; x <= 1; x += 2)
        for (int y = -1; y <= 1; y += 2)
            sum += texture(uShadowMap, vec3(p.xy + vec2(x, y) * 0.5 * texel, p.z - bias));
    return sum * 0.25;
}
void main() {
    vec3 n = normalize(cross(dFdy(vWorld), dFdx(vWorld)));
    vec4 albedo = texture(uTexture, vUv) * vColor;
    vec3 light = uAmbient + uLightColor * max(dot(n, -uLightDirection), 0.0) * lit(n);
    for (int i = 0; i < uPointCount; ++i) {
        vec3 to = uPointPosition[i].xyz - vWorld;
        float d = length(to);
        float fade = clamp(1.0 - d / uPointPosition[i].w, 0.0, 1.0);
        light += uPointColor[i] * max(dot(n, to / max(d, 1e-4)), 0.0) * fade * fade;
    }
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
)";

// Uses the scene shader's locations for position and model matrix, so both passes can draw from
// the same vertex arrays.
const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 iModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * iModel * vec4(aPosition, 1.0); }
)";

// No colour output: the depth test writes the map by itself.
const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        logf("renderer: shader does not compile: {}", log);
    }
    return s;
}

GLuint link(const char* vertex, const char* fragment) {
    GLuint p = glCreateProgram();
    GLuint v = compile(GL_VERTEX_SHADER, vertex), f = compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        logf("renderer: shader does not link: {}", log);
    }
    return p;
}

// Layout of one instance in the buffer: 16 column-major matrix floats, then the colour, 80 bytes
// in all. pointInstanceAttributes depends on this order.
struct GpuInstance {
    float model[16];
    float color[4];
};

}  // namespace

QualityLook qualityLook(int level) {
    level = std::clamp(level, Quality::kLowest, Quality::kHighest);
    return kLooks[static_cast<size_t>(level - 1)];
}

struct SceneRenderer::Gpu {
    GLuint scene = 0, shadow = 0;
    // One mesh per shape and detail level, at [shape * kDetailLevels + detail].
    static constexpr int kMeshCount = kShapeCount * kDetailLevels;
    GLuint vao[kMeshCount] = {}, vbo[kMeshCount] = {}, ibo[kMeshCount] = {};
    GLsizei indexCount[kMeshCount] = {};
    GLuint instances = 0;
    GLsizeiptr instanceCapacity = 0;
    // With base instances (GL 4.2, or the extension) every vertex array points at the instance
    // buffer's start once, and each draw names its first instance; without, each draw re-points
    // the instance attributes at its slice.
    bool baseInstance = false;
    std::vector<GpuInstance> staging;

    GLuint shadowFbo = 0, shadowMap = 0;
    int shadowSize = 0;
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    int msWidth = 0, msHeight = 0, msSamples = 0;
    GLuint white = 0;

    // Uniform locations.
    GLint sViewProjection, sLightViewProjection, sTexture, sShadowMap, sShadows, sLightDirection, sLightColor, sAmbient,
        sPointCount, sPointPosition, sPointColor;
    GLint hLightViewProjection;

    Gpu() {
        scene = link(kSceneVertex, kSceneFragment);
        shadow = link(kShadowVertex, kShadowFragment);
        sViewProjection = glGetUniformLocation(scene, "uViewProjection");
        sLightViewProjection = glGetUniformLocation(scene, "uLightViewProjection");
        sTexture = glGetUniformLocation(scene, "uTexture");
        sShadowMap = glGetUniformLocation(scene, "uShadowMap");
        sShadows = glGetUniformLocation(scene, "uShadows");
        sLightDirection = glGetUniformLocation(scene, "uLightDirection");
        sLightColor = glGetUniformLocation(scene, "uLightColor");
        sAmbient = glGetUniformLocation(scene, "uAmbient");
        sPointCount = glGetUniformLocation(scene, "uPointCount");
        sPointPosition = glGetUniformLocation(scene, "uPointPosition");
        sPointColor = glGetUniformLocation(scene, "uPointColor");
        hLightViewProjection = glGetUniformLocation(shadow, "uLightViewProjection");

        baseInstance = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance");
        glGenBuffers(1, &instances);
        glGenVertexArrays(kMeshCount, vao);
        glGenBuffers(kMeshCount, vbo);
        glGenBuffers(kMeshCount, ibo);
        for (int s = 0; s < kMeshCount; ++s) {
            // Undoes the index made by mesh(): with two detail levels, slot 5 is shape 2 at detail
            // 1.
            MeshData mesh = buildPrimitive(static_cast<PrimitiveShape>(s / kDetailLevels), s % kDetailLevels);
            indexCount[s] = static_cast<GLsizei>(mesh.indices.size());
            glBindVertexArray(vao[s]);
            glBindBuffer(GL_ARRAY_BUFFER, vbo[s]);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                         mesh.vertices.data(), GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo[s]);  // part of the vertex array's state
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint16_t)),
                         mesh.indices.data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, position)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
            glBindBuffer(GL_ARRAY_BUFFER, instances);
            for (int i = 0; i < 5; ++i) {
                glEnableVertexAttribArray(3 + i);
                glVertexAttribDivisor(3 + i, 1);
            }
            // These pointers stay valid when upload reallocates the store, since the vertex array
            // refers to the buffer object, not its memory.
            if (baseInstance) pointInstanceAttributes(0);
        }
        glBindVertexArray(0);

        // A one-texel white texture lets untextured batches use the same shader: white times the
        // instance colour is the colour itself.
        const unsigned char px[4] = {255, 255, 255, 255};
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        // The default minifying filter needs mipmaps, and without them this texture would be
        // incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    ~Gpu() {
        glDeleteProgram(scene);
        glDeleteProgram(shadow);
        glDeleteVertexArrays(kMeshCount, vao);
        glDeleteBuffers(kMeshCount, vbo);
        glDeleteBuffers(kMeshCount, ibo);
        glDeleteBuffers(1, &instances);
        glDeleteTextures(1, &white);
        setShadowSize(0);
        setMultisample(0, 0, 0);
    }

    // Rebuilds the depth target only when the size changes; 0 just frees it. A rebuild leaves
    // framebuffer 0 bound, so callers bind their target afterwards.
    void setShadowSize(int size) {
        if (size == shadowSize) return;
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowMap) glDeleteTextures(1, &shadowMap);
        shadowFbo = shadowMap = 0;
        shadowSize = size;
        if (size <= 0) return;
        glGenTextures(1, &shadowMap);
        glBindTexture(GL_TEXTURE_2D, shadowMap);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A sampler2DShadow needs the compare mode; LEQUAL gives 1 where the fragment is no
        // farther from the light than the stored depth.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
        // There is no colour attachment, so both colour buffers are switched off; this is state of
        // the bound framebuffer.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // A multisampled target of the window's size, resolved into the window after drawing.
    void setMultisample(int width, int height, int samples) {
        if (samples == msSamples && width == msWidth && height == msHeight) return;
        if (msFbo) glDeleteFramebuffers(1, &msFbo);
        if (msColor) glDeleteRenderbuffers(1, &msColor);
        if (msDepth) glDeleteRenderbuffers(1, &msDepth);
        msFbo = msColor = msDepth = 0;
        msWidth = width;
        msHeight = height;
        msSamples = samples;
        if (samples <= 1 || width <= 0 || height <= 0) return;
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        // A request for 4 samples on a driver with a limit of 2 allocates 2, while msSamples keeps
        // 4 so the comparison above still matches next frame.
        int n = std::min(samples, static_cast<int>(most));
        glGenRenderbuffers(1, &msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, width, height);
        glGenRenderbuffers(1, &msDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH_COMPONENT24, width, height);
        glGenFramebuffers(1, &msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
        // On failure msFbo goes back to 0, which makes the frame draw straight into the window;
        // the renderbuffers stay until the next change of size or samples.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            logf("renderer: no multisampled target ({} samples); drawing without anti-aliasing", n);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &msFbo);
            msFbo = 0;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // One buffer: every batch's instances for the camera, batch after batch, then every batch's
    // shadow casters.
    void upload(const SceneView& view) {
        // With batches of 3 and 2 instances and 1 and 2 casters, the camera slices start at 0 and
        // 3 and the caster slices at 5 and 6. Both draw loops count on this order.
        staging.clear();
        auto put = [this](const Instance& i) {
            GpuInstance& g = staging.emplace_back();
            std::copy_n(glm::value_ptr(i.model), 16, g.model);
            g.color[0] = i.color.r;
            g.color[1] = i.color.g;
            g.color[2] = i.color.b;
            g.color[3] = i.color.a;
        };
        for (const Batch& b : view.batches)
            for (const Instance& i : b.instances) put(i);
        for (const Batch& b : view.batches)
            for (const Instance& i : b.casters) put(i);
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        auto bytes = static_cast<GLsizeiptr>(staging.size() * sizeof(GpuInstance));
        // A fresh store each frame (orphaning) keeps the driver from waiting on last frame's draws.
        if (bytes > instanceCapacity) instanceCapacity = std::max<GLsizeiptr>(bytes, instanceCapacity * 2);
        // The capacity at least doubles when it grows: from 8000 bytes, a need of 8080 (101
        // instances) gives 16000.
        glBufferData(GL_ARRAY_BUFFER, instanceCapacity, nullptr, GL_STREAM_DRAW);
        if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, staging.data());
    }

    // The detail has to stay below kDetailLevels, or the index lands on another shape's mesh.
    static int mesh(const Batch& b) { return static_cast<int>(b.shape) * kDetailLevels + b.detail; }

    // The bound vertex array's instance attributes, from instance `first` of the instance buffer.
    void pointInstanceAttributes(size_t first) {
        // glVertexAttribPointer records the buffer bound at the time of the call, and that binding
        // isn't part of the vertex array.
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        auto base = static_cast<uintptr_t>(first * sizeof(GpuInstance));
        for (int i = 0; i < 4; ++i)
            glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(GpuInstance),
                                  reinterpret_cast<void*>(base + sizeof(float) * 4 * i));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(GpuInstance),
                              reinterpret_cast<void*>(base + offsetof(GpuInstance, color)));
    }

    // Must come before drawBatch with the same first instance: without base instances this is
    // where the slice is chosen, and drawBatch ignores the number.
    void bindBatch(const Batch& b, size_t firstInstance) {
        glBindVertexArray(vao[mesh(b)]);
        if (!baseInstance) pointInstanceAttributes(firstInstance);
    }

    void drawBatch(const Batch& b, size_t firstInstance, size_t count) {
        if (baseInstance)
            glDrawElementsInstancedBaseInstance(GL_TRIANGLES, indexCount[mesh(b)], GL_UNSIGNED_SHORT, nullptr,
                                                static_cast<GLsizei>(count), static_cast<GLuint>(firstInstance));
        else
            glDrawElementsInstanced(GL_TRIANGLES, indexCount[mesh(b)], GL_UNSIGNED_SHORT, nullptr,
                                    static_cast<GLsizei>(count));
    }
};

// Building Gpu makes GL calls at once, so the context has to be current before the constructor
// runs.
SceneRenderer::SceneRenderer(Engine& engine) : engine_(engine), gpu_(std::make_unique<Gpu>()) {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string name = renderer ? renderer : "an unknown renderer";
    logf("renderer: {}", name);
    // Shadows and multisampling cost a software rasteriser most of its frame.
    if (name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos)
        logLine("renderer: drawing in software; quality level 1 or 2 (--set quality.level=1) plays best");
}

// Runs before gpu_ is destroyed. Names without a texture share the white id, which may be deleted
// here more than once; GL ignores ids that no longer exist.
SceneRenderer::~SceneRenderer() {
    for (auto& [key, id] : textures_) glDeleteTextures(1, &id);
}

// Returns a GL texture for an asset, creating it on first use for each name and limit. Creating
// one changes the active unit's binding, a cache hit doesn't, so callers bind the result
// themselves.
unsigned SceneRenderer::textureFor(const std::string& name, int limit) {
    if (name.empty()) return gpu_->white;
    auto key = std::make_pair(name, limit);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    const Texture* t = engine_.module<RenderAssets>().texture(name);
    GLuint id = gpu_->white;
    if (t) {
        int w = t->widthAt(limit), h = t->heightAt(limit);
        // Distance between sampled texels in the full-size image: at limit 1, column 5 reads
        // source column 10. The min below keeps the last samples inside when x * step passes the
        // edge.
        int step = 1 << limit;
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Sampled from the full-size image, so a smaller limit keeps the pattern's layout.
                Color c = t->texel(std::min(x * step, t->width - 1), std::min(y * step, t->height - 1));
                unsigned char* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
                // Clamping comes before the conversion, as a value over 1 would not fit a byte:
                // 0.5 becomes 128, 1.5 becomes 255.
                const float ch[4] = {c.r, c.g, c.b, c.a};
                for (int k = 0; k < 4; ++k)
                    p[k] = static_cast<unsigned char>(std::lround(std::clamp(ch[k], 0.0f, 1.0f) * 255));
            }
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    } else {
        logf("renderer: no texture \"{}\"; drawing white", name);
    }
    // White is cached for a missing name as well, so the lookup and the log line happen once per
    // name and limit.
    textures_.emplace(key, id);
    return id;
}

DrawStats SceneRenderer::draw(int width, int height) {
    gatherScene(engine_, width, height, view_);
    return submit(view_, width, height);
}

// Binds the frame's target, which is framebuffer 0, the window, when there is no multisampled one.
// glClear obeys the scissor test and the depth mask, so both are reset before it; state left by
// earlier drawing could otherwise limit the clear to part of the window.
void SceneRenderer::clearFrame(const SceneView& view, int samples, int width, int height) {
    Gpu& g = *gpu_;
    g.setMultisample(width, height, samples);
    glBindFramebuffer(GL_FRAMEBUFFER, g.msFbo);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(view.clearColor.r, view.clearColor.g, view.clearColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Needs upload to have run and stats.instances to hold the camera's instance count, because that
// is where the caster slices begin. Depth test and depth mask are still as clearFrame set them. At
// the end it rebinds the frame's target and viewport for the scene pass.
void SceneRenderer::drawShadows(const SceneView& view, int mapSize, int width, int height, DrawStats& stats) {
    Gpu& g = *gpu_;
    g.setShadowSize(mapSize);
    glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
    glViewport(0, 0, g.shadowSize, g.shadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both sides of a triangle are drawn into the map, so an open shape such as a plane casts a
    // shadow whichever side faces the light.
    glDisable(GL_CULL_FACE);
    glUseProgram(g.shadow);
    glUniformMatrix4fv(g.hLightViewProjection, 1, GL_FALSE, glm::value_ptr(view.lightViewProjection));
    size_t first = stats.instances;  // the casters follow the camera's instances
    for (const Batch& b : view.batches) {
        if (b.casters.empty()) continue;
        g.bindBatch(b, first);
        g.drawBatch(b, first, b.casters.size());
        ++stats.drawCalls;
        first += b.casters.size();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, g.msFbo);
    glViewport(0, 0, width, height);
}

void SceneRenderer::setSceneUniforms(const SceneView& view, bool shadows) {
    Gpu& g = *gpu_;
    // The view matrix turns Z round, which mirrors the winding: outside faces are clockwise.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glUseProgram(g.scene);
    glm::mat4 viewProjection = view.projection * view.view;
    glUniformMatrix4fv(g.sViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniformMatrix4fv(g.sLightViewProjection, 1, GL_FALSE, glm::value_ptr(view.lightViewProjection));
    // Samplers are given texture units, not texture ids: the colour texture is on unit 0, the
    // shadow map on 1.
    glUniform1i(g.sTexture, 0);
    glUniform1i(g.sShadowMap, 1);
    glUniform1i(g.sShadows, shadows ? 1 : 0);
    glUniform3fv(g.sLightDirection, 1, glm::value_ptr(view.lightDirection));
    glUniform3fv(g.sLightColor, 1, glm::value_ptr(view.lightColor));
    glUniform3fv(g.sAmbient, 1, glm::value_ptr(view.ambient));
    // Zero-filled and uploaded whole, with uPointCount telling the shader how many to read.
    // kMaxPointLights has to agree with the shader's array size of 4.
    float positions[SceneView::kMaxPointLights * 4] = {};
    float colors[SceneView::kMaxPointLights * 3] = {};
    int points = static_cast<int>(std::min<size_t>(view.pointLights.size(), SceneView::kMaxPointLights));
    for (int i = 0; i < points; ++i) {
        const PointLightView& p = view.pointLights[static_cast<size_t>(i)];
        std::copy_n(glm::value_ptr(p.position), 3, positions + 4 * i);
        // The range travels in w. The shader fades by (1 - distance / range) squared, so a light
        // of range 10 has a quarter of its strength at distance 5.
        positions[4 * i + 3] = p.range;
        std::copy_n(glm::value_ptr(p.color), 3, colors + 3 * i);
    }
    glUniform1i(g.sPointCount, points);
    glUniform4fv(g.sPointPosition, SceneView::kMaxPointLights, positions);
    glUniform3fv(g.sPointColor, SceneView::kMaxPointLights, colors);
    glActiveTexture(GL_TEXTURE1);
    // With uShadows false the shader returns before sampling the map, so unit 1 may stay empty.
    glBindTexture(GL_TEXTURE_2D, shadows ? g.shadowMap : 0);
    // Unit 0 is left active because drawInstances binds its textures without choosing a unit.
    glActiveTexture(GL_TEXTURE0);
}

void SceneRenderer::drawInstances(const SceneView& view, int textureLimit, DrawStats& stats) {
    Gpu& g = *gpu_;
    size_t first = 0;
    for (const Batch& b : view.batches) {
        if (b.instances.empty()) continue;
        glBindTexture(GL_TEXTURE_2D, textureFor(b.texture, textureLimit));
        g.bindBatch(b, first);
        g.drawBatch(b, first, b.instances.size());
        ++stats.drawCalls;
        first += b.instances.size();
    }
    glBindVertexArray(0);
    glUseProgram(0);
    // Puts back GL's defaults for culling and winding, which code drawing afterwards may rely on.
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

// Resolves the samples into the window. Source and destination rectangles are equal, as a
// multisampled blit must not scale. Without msFbo the scene is already in the window, and only the
// binding is reset.
void SceneRenderer::present(int width, int height) {
    if (gpu_->msFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu_->msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

DrawStats SceneRenderer::submit(const SceneView& view, int width, int height) {
    DrawStats stats;
    Quality& quality = engine_.module<Quality>();
    QualityLook look = qualityLook(quality.level());

    // Without a camera only the clear colour shows, under the widgets.
    clearFrame(view, view.hasCamera ? look.samples : 0, width, height);
    // Zero samples above meant the window itself was cleared, so there is nothing to resolve here.
    if (!view.hasCamera) return stats;
    gpu_->upload(view);
    // Set before drawShadows, which uses it as the index of the first caster.
    stats.instances = view.instanceCount();

    const bool shadows = view.castShadows && look.shadowMapSize > 0;
    if (shadows) drawShadows(view, look.shadowMapSize, width, height, stats);
    setSceneUniforms(view, shadows);
    drawInstances(view, quality.textureLimit(), stats);
    present(width, height);
    return stats;
}

}  // namespace pb::front
