// The window's drawing at 1280 x 720: whole frames of the sandbox and of a 2,000-object scene
// (frames per second, as the display server's renderer manages; under Xvfb that is Mesa's
// software rasteriser), and the CPU time of one frame's draw submission (gathering the scene and
// making its GL calls, with the GPU's work left out). Needs a display: run under xvfb-run.
//
// A software rasteriser shades and bins every vertex on the submitting thread, so under it the
// submission's CPU time is mostly the driver's drawing. Run with GALLIUM_NOOP=1 (Mesa's no-op
// driver: the GL calls are checked and taken, then nothing is drawn) for the game's and the GL
// front end's share alone, which is what a frame costs the CPU on a machine with a GPU; the
// benchmarks label themselves with the driver they ran on.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Quality.h"
#include "engine/scene/SceneManager.h"
#include "front/FrontEnd.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace pb;

namespace {

#ifndef PB_DATA_DIR
#define PB_DATA_DIR "data"
#endif

struct Window {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<front::FrontEnd> front;
    std::string error;

    Window() {
        Log::instance().setEcho(false);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        engine = std::make_unique<Engine>(EngineConfig{PB_DATA_DIR, 1, false});
        engine->scenes().loadCatalogue();
        if (!front::displayAvailable()) {
            error = "no display: run under xvfb-run";
            return;
        }
        front = std::make_unique<front::FrontEnd>(*engine);
        front::FrontEndOptions o;
        o.window.vsync = false;
        o.sound = false;
        if (!front->open(o, error)) front.reset();
    }
    ~Window() {
        front.reset();
        engine.reset();
    }
};

// 2,000 shapes of every kind in a 50 x 40 grid, under one camera and one sun.
void build2000(Engine& engine) {
    auto* cam = engine.createObject("Camera")->addComponent<Camera>();
    cam->transform().setPosition(Vec3(0, 30, -45));
    cam->transform().setEulerAngles(Vec3(35, 0, 0));
    engine.createObject("Sun")->addComponent<Light>()->transform().setEulerAngles(Vec3(50, -30, 0));
    const PrimitiveShape shapes[] = {PrimitiveShape::Box, PrimitiveShape::Sphere, PrimitiveShape::Capsule,
                                     PrimitiveShape::Cylinder, PrimitiveShape::Cone};
    const char* textures[] = {"", "checker", "stripes"};
    for (int i = 0; i < 2000; ++i) {
        auto* r = engine.createObject("Shape")->addComponent<MeshRenderer>();
        r->shape = shapes[i % 5];
        r->mainTexture = textures[i % 3];
        r->color =
            Color{0.3f + 0.7f * static_cast<float>(i % 7) / 7, 0.5f, 0.3f + 0.7f * static_cast<float>(i % 11) / 11, 1};
        r->transform().setPosition(
            Vec3(static_cast<float>(i % 50) * 1.6f - 40, 0.5f, static_cast<float>(i / 50) * 1.6f - 10));
    }
}

void labelDriver(benchmark::State& state) {
    const char* noop = std::getenv("GALLIUM_NOOP");
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    state.SetLabel(std::string(renderer ? renderer : "?") + (noop && *noop && *noop != '0' ? " (no-op driver)" : ""));
}

void frames(benchmark::State& state, Window& w) {
    for (auto _ : state) {
        w.front->pumpEvents();
        w.engine->frame(1.0 / 60.0);
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = w.front->lastStats().drawCalls;
    labelDriver(state);
}

// The argument is the quality level: 1 (no shadows, no anti-aliasing) or 4 (the default).
void BM_WindowFrameSandbox(benchmark::State& state) {
    Window w;
    if (!w.front) return state.SkipWithError(w.error.c_str());
    w.engine->module<Quality>().setQualityLevel(static_cast<int>(state.range(0)));
    w.engine->scenes().loadSceneNow("sandbox");
    frames(state, w);
}
BENCHMARK(BM_WindowFrameSandbox)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowFrame2000Objects(benchmark::State& state) {
    Window w;
    if (!w.front) return state.SkipWithError(w.error.c_str());
    w.engine->module<Quality>().setQualityLevel(static_cast<int>(state.range(0)));
    w.engine->scenes().loadSceneNow("sandbox");
    build2000(*w.engine);
    frames(state, w);
}
BENCHMARK(BM_WindowFrame2000Objects)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Whole frames of the first house at rest in the window: the CPU time of the process per frame
// (the game's frame, the scene's and the GUI's draw calls, the driver's share of them). On Mesa's
// no-op driver (GALLIUM_NOOP=1) the driver's share is only the checking of the calls, so the
// time less BM_Dum1Still's headless frame is the window's own cost.
void BM_WindowFrameDum1(benchmark::State& state) {
    Window w;
    if (!w.front) return state.SkipWithError(w.error.c_str());
    w.engine->prefs().setInt("single", 1);  // the house as the menu starts it for single play
    if (!w.engine->scenes().loadSceneNow("dum1")) return state.SkipWithError("dum1 did not load");
    for (int i = 0; i < 120; ++i) {
        w.front->pumpEvents();
        w.engine->frame(1.0 / 60.0);
    }
    glFinish();
    frames(state, w);
}
BENCHMARK(BM_WindowFrameDum1)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The game's side of the submission without any GL: reading 2,000 renderers into batches.
void BM_GatherScene2000Objects(benchmark::State& state) {
    Log::instance().setEcho(false);
    Engine engine;
    build2000(engine);
    engine.frame(1.0 / 60.0);
    front::SceneView view;
    for (auto _ : state) {
        front::gatherScene(engine, 1280, 720, view);
        benchmark::DoNotOptimize(view.batches.data());
    }
    state.counters["instances"] = static_cast<double>(view.instanceCount());
}
BENCHMARK(BM_GatherScene2000Objects)->Unit(benchmark::kMicrosecond);

// The CPU side alone: gather the 2,000 renderers and send the shadow and main passes. Mesa's
// software renderer shades vertices on the submitting thread, so under it this includes that.
void BM_DrawSubmission2000Objects(benchmark::State& state) {
    Window w;
    if (!w.front) return state.SkipWithError(w.error.c_str());
    w.engine->module<Quality>().setQualityLevel(static_cast<int>(state.range(0)));
    build2000(*w.engine);
    w.engine->frame(1.0 / 60.0);
    int width = 0, height = 0;
    w.front->window().drawableSize(width, height);
    front::SceneRenderer& r = w.front->renderer();
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.draw(width, height));
        state.PauseTiming();
        glFinish();  // the rasteriser's work is not submission
        state.ResumeTiming();
    }
    state.counters["instances"] = static_cast<double>(r.lastView().instanceCount());
    state.counters["casters"] = static_cast<double>(r.lastView().casterCount());
    labelDriver(state);
}
BENCHMARK(BM_DrawSubmission2000Objects)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
