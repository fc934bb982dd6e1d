/*
 * Starts the menu load, registers a log line for its completion, and copies the operation's
 * progress to a sprite on each update.
 */
#include "shell/Loading.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"
#include "shell/LevelCatalogue.h"
#include "shell/LoadWatch.h"

namespace pb {

PB_REGISTER(Loading);

void Loading::reflect(TypeBuilder<Loading>& t) {
    t.field("nacitani", &Loading::nacitani).field("loadingUI", &Loading::loadingUI);
}

void Loading::start() {
    async = engine().scenes().loadSceneAsync(kMenuScene);
    // Passed without a move, because update goes on reading this pointer.
    logWhenDone(engine(), async, "Loading complete");
}

void Loading::update() {
    if (!async) return;
    if (loadingUI) loadingUI->setFillAmount(async->progress);
}

}  // namespace pb
