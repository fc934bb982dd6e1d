/*
 * Runs a level's pause panel and the ads tied to it. paused() requests an interstitial and passes
 * newPaused() as its callback; newPaused() shows the banner and the panel and stops game time, and
 * ResumeGame() reverses this and loads another interstitial. The ways out of the level hide the
 * banner before loading a scene. Handler is looked up afresh for each call, and its steps are
 * skipped when there is none.
 */
#include "menu/Custom.h"

#include "ads/Handler.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"

namespace pb {

PB_REGISTER(Custom);

void Custom::reflect(TypeBuilder<Custom>& t) {
    t.field("pause", &Custom::pause)
        .field("bark", &Custom::bark)
        .field("audios", &Custom::audios)
        .field("gameplayBTn", &Custom::gameplayBTn)
        .op("paused", &Custom::paused)
        .op("newPaused", &Custom::newPaused)
        .op("ResumeGame", &Custom::ResumeGame)
        .op("ShowAd", &Custom::ShowAd)
        .op("QuestComAd", &Custom::QuestComAd)
        .op("LoadQuestAd", &Custom::LoadQuestAd)
        .op("back2Home", &Custom::back2Home)
        .op("restart_Scene1", &Custom::restart_Scene1)
        .op("restart_Scene2", &Custom::restart_Scene2)
        .op("Reload", &Custom::Reload)
        .op("DogBarking", &Custom::DogBarking);
}

void Custom::hideMedium() {
    if (Handler* h = Handler::find(engine())) h->HideMediumBannerEvent();
}

void Custom::paused() {
    if (Handler* h = Handler::find(engine()))
        h->ShowInt(
            [self = Ref<Custom>(this)] {
                // The component may be gone by the time the ad calls back, so the reference is
                // tested before use.
                if (self) self->newPaused();
            },
            false, false, true);
}

void Custom::newPaused() {
    if (Handler* h = Handler::find(engine())) h->ShowMediumBanner(AdPosition::BottomLeft);
    if (pause) pause->setActive(true);
    if (gameplayBTn) gameplayBTn->setActive(false);
    // A time scale of 0 halts whatever moves by scaled time; ResumeGame() and Reload() set it back
    // to 1.
    engine().setTimeScale(0);
}

void Custom::ResumeGame() {
    engine().setTimeScale(1);
    if (pause) pause->setActive(false);
    if (gameplayBTn) gameplayBTn->setActive(true);
    if (Handler* h = Handler::find(engine())) {
        h->HideMediumBannerEvent();
        h->LoadInterstitialAd();
    }
}

void Custom::ShowAd() {
    // Passes no callback, so unlike QuestComAd() this does not go on to load another interstitial.
    if (Handler* h = Handler::find(engine())) h->ShowInt(nullptr, false, false, false);
}

void Custom::QuestComAd() {
    Handler* h = Handler::find(engine());
    if (!h) return;
    h->ShowInt(
        [self = Ref<Custom>(this)] {
            if (self) self->LoadQuestAd();
        },
        false, false, false);
    // Done here and not in the callback, so hiding the banner does not depend on the callback
    // being run.
    h->HideMediumBannerEvent();
}

void Custom::LoadQuestAd() {
    if (Handler* h = Handler::find(engine())) h->LoadInterstitialAd();
}

void Custom::leaveFor(std::string_view scene) {
    hideMedium();
    engine().scenes().loadScene(scene);
}

void Custom::Reload() {
    hideMedium();
    // Going by the active scene's build index lets the same button restart whichever level it sits
    // in.
    engine().scenes().loadScene(engine().scenes().activeScene().buildIndex);
    // The panel is open with time stopped; without this the scale of 0 set by newPaused() would
    // not be undone here.
    engine().setTimeScale(1);
}

void Custom::DogBarking() {
    // Played as a one-shot, so a bark does not replace the clip assigned to the source.
    if (audios && !bark.empty()) audios->playOneShot(bark);
}

}  // namespace pb
