/*
 * Runs a scene load as a coroutine, started by the component's start when a scene name is set, or
 * on demand by the load operation. The routine waits out the delay, then either loads directly or
 * polls an asynchronous operation once a frame.
 */
#include "samples/SceneLoader.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"

namespace pb {

PB_REGISTER(SceneLoader);

void SceneLoader::reflect(TypeBuilder<SceneLoader>& t) {
    t.field("scene", &SceneLoader::scene)
        .field("async", &SceneLoader::async)
        .field("delay", &SceneLoader::delay)
        .field("progress", &SceneLoader::progress)
        .op("load", &SceneLoader::load);
}

void SceneLoader::start() {
    if (!scene.empty()) load();
}

void SceneLoader::load() { startRoutine(run()); }

Routine SceneLoader::run() {
    if (delay > 0) co_await waitSeconds(delay);
    logf("loading {}", scene);
    if (!async) {
        engine().scenes().loadScene(scene);
        co_return;
    }
    AsyncOperationPtr op = engine().scenes().loadSceneAsync(scene);
    while (!op->isDone) {
        progress = op->progress;
        logf("load progress {:.2f}", progress);
        co_await nextFrame();
    }
    // The loop exits without copying the value that came with completion, so it is read once more.
    progress = op->progress;
}

}  // namespace pb
