// mainmenu: the level buttons, their loading routine and the level pages.
#include "menu/mainmenu.h"

#include "ads/Handler.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"
#include "shell/LevelCatalogue.h"

#include <filesystem>
#include <system_error>

namespace pb {

// A level plays when its scene is in the build's list and its file is there to read.
bool mainmenu::levelAvailable(int number) const {
    const LevelEntry* l = levelByNumber(number);
    if (!l) return false;
    const SceneManager& scenes = engine().scenes();
    std::error_code ec;
    return scenes.buildIndexOf(l->scene) >= 0 && std::filesystem::is_regular_file(scenes.sceneFile(l->scene), ec);
}

void mainmenu::hideLockedNote() {
    if (lockedNote) lockedNote->setActive(false);
}

void mainmenu::level(int number) {
    const LevelEntry* l = levelByNumber(number);
    if (!l) return;
    if (!levelAvailable(number)) {  // locked: no load, no ad, nothing written
        logf("mainmenu: level {} (\"{}\") is not in this build; it stays locked", number, l->scene);
        if (lockedNote) {
            lockedNote->setActive(true);
            cancelInvoke("hideLockedNote");
            invoke("hideLockedNote", 2);
        }
        return;
    }
    if (!l->interstitialFirst) {
        engine().prefs().setInt("single", 1);
        PlayLoading(std::string(l->scene));
        return;
    }
    Handler* h = Handler::find(engine());
    if (!h) return;  // these levels start only from the after-ad callback
    h->ShowInt(
        [self = Ref<mainmenu>(this), scene = l->scene] {
            if (self) self->loadLevelAfterAd(scene);
        },
        true, true, false);
}

void mainmenu::loadLevelAfterAd(std::string_view scene) {
    engine().prefs().setInt("single", 1);
    if (loadingUI) loadingUI->gameObject()->setActive(true);
    PlayLoading(std::string(scene));
}

void mainmenu::PlayLoading(std::string NameLevel) { startRoutine(loadingRoutine(std::move(NameLevel))); }

Routine mainmenu::loadingRoutine(std::string scene) {
    co_await waitSeconds(0.1);
    if (loadingUI) loadingUI->gameObject()->setActive(true);
    AsyncOperationPtr op = engine().scenes().loadSceneAsync(scene);
    // The slider stays only while a load runs.
    auto hideSlider = [this] {
        if (loadingUI) loadingUI->gameObject()->setActive(false);
    };
    if (!op) {
        hideSlider();
        co_return;
    }
    while (!op->isDone) {
        co_await nextFrame();
        if (loadingUI) loadingUI->value = op->progress;
    }
    if (op->failed) hideSlider();
}

void mainmenu::nextLevels() {
    setOne(levelyy, indexLevely, false);
    indexLevely = indexLevely == 0 ? 1 : 0;
    setOne(levelyy, indexLevely, true);
}

void mainmenu::checkbox(int) { indexCheckboxu = 0; }

}  // namespace pb
