// The pet's level end and rewards: coins, stars and the level keys, the interstitial and the
// level-won panels, the double reward, the next level, the menu and the pause.
#include "level/kockaskript.h"

#include "ads/Handler.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"
#include "shell/LevelCatalogue.h"
#include "shell/SavedState.h"

#include <array>

namespace pb {

namespace {

constexpr int kRewardLabel = 12;  // element of every language's fixed labels
constexpr double kAdGateTime = 5;

// The reward word of the reward label, by language.
constexpr std::array<std::string_view, 10> kRewardWords{"REWARD: ",      "\u043d\u0430\u0433\u0440\u0430\u0434\u0430: ",
                                                        "RECOMPENSA: ",  "RECOMPENSA: ",
                                                        "ODUL: ",        "NAGRODA: ",
                                                        "RICOMPENSA: ",  "BELOHNUNG: ",
                                                        "PENGHARGAAN: ", "RECOMPENSE: "};

void show(const Ref<GameObject>& obj, bool on) {
    if (obj) obj->setActive(on);
}

}  // namespace

void kockaskript::reflectEnd(TypeBuilder<kockaskript>& t) {
    t.field("hvezdy", &kockaskript::hvezdy)
        .field("label", &kockaskript::label)
        .field("controls", &kockaskript::controls)
        .field("pauseObj", &kockaskript::pauseObj)
        .field("pauzaBool", &kockaskript::pauzaBool)
        .field("Reklama", &kockaskript::Reklama)
        .field("reklama2", &kockaskript::reklama2)
        .op("ukazKonec", &kockaskript::ukazKonec)
        .op("setPlayerprefs", &kockaskript::setPlayerprefs)
        .op("GameWon", &kockaskript::GameWon)
        .op("doubleSkore", &kockaskript::doubleSkore)
        .op("showAdReward", &kockaskript::showAdReward)
        .op("ReklamaFalse", &kockaskript::ReklamaFalse)
        .op("reklama", &kockaskript::reklama)
        .op("updateLabel", &kockaskript::updateLabel)
        .op("NextLevel", &kockaskript::NextLevel)
        .op("PlayLoading", &kockaskript::PlayLoading)
        .op("tomenu", &kockaskript::tomenu)
        .op("pauza", &kockaskript::pauza);
}

void kockaskript::ukazKonec() {
    updateLabel();
    show(controls, false);
    setShown(pauseObj, 1, false);
    setShown(ovladani, 1, false);
    setShown(ovladani, 2, false);
    if (Handler* ads = Handler::find(engine())) {
        Ref<kockaskript> self(this);
        ads->ShowInt(
            [self] {
                if (self) self->GameWon();
            },
            false, false, false);
    } else {
        GameWon();  // no ad manager to call it back: a level would end without its panels
    }
    logLine("KONEC");
    addCoins(engine().prefs(), skore);
    const int stars = skore > 400 ? 3 : skore > 300 ? 2 : skore > 200 ? 1 : 0;
    const bool firstHouse = levelFacts(sceneName()).opensNextAlways;
    if (stars > 0) setPlayerprefs(stars);
    else if (!firstHouse) show(label, true);
    if (firstHouse) setPlayerprefs(0);  // house 1 opens house 2 whatever the score
    if (animation) animation->play("A_idle");
    for (int i = 0; i < stars && static_cast<size_t>(i) < hvezdy.size(); ++i)
        if (hvezdy[static_cast<size_t>(i)]) hvezdy[static_cast<size_t>(i)]->setSprite("Star Center");
}

void kockaskript::setPlayerprefs(int c) { applyLevelKeys(engine().prefs(), sceneName(), c); }

void kockaskript::GameWon() {
    if (Handler* ads = Handler::find(engine())) ads->ShowMediumBanner(AdPosition::BottomLeft);
    setShown(middleGUI, 0, false);
    setShown(middleGUI, 1, true);
    setShown(middleGUI, 3, true);
}

void kockaskript::doubleSkore() {
    playClip(2);
    addCoins(engine().prefs(), skore);  // the score before doubling
    skore *= 2;
    setShown(middleGUI, 2, false);
    updateLabel();  // the reward label shows the doubled reward at once
}

void kockaskript::showAdReward() {
    if (Reklama) return;
    Reklama = true;
    advanceAdCounter(engine().prefs());
    updateLabel();
    invokeRepeating("updateLabel", 1, 1);
    invoke("ReklamaFalse", kAdGateTime);
}

void kockaskript::ReklamaFalse() { Reklama = false; }

void kockaskript::reklama() {
    if (!Reklama) Reklama = true;
}

void kockaskript::updateLabel() {
    if (lang < 0 || static_cast<size_t>(lang) >= kRewardWords.size()) return;
    // The language's own reward label: the level start shows only the fixed labels of `lang`.
    const std::vector<Ref<UILabel>>* shown = fixedLabels(lang);
    if (!shown || static_cast<size_t>(kRewardLabel) >= shown->size() || !(*shown)[kRewardLabel]) return;
    (*shown)[kRewardLabel]->setText(std::string(kRewardWords[static_cast<size_t>(lang)]) + std::to_string(skore));
}

void kockaskript::NextLevel() {
    const std::string_view next = nextLevelScene(sceneName());
    if (next.empty()) return;
    // The level end showed the medium banner; it would stay over the next level's controls.
    if (Handler* h = Handler::find(engine())) h->HideMediumBannerEvent();
    PlayLoading(std::string(next));
}

void kockaskript::PlayLoading(const std::string& name) { startRoutine(playLoading(name)); }

Routine kockaskript::playLoading(std::string name) {
    AsyncOperationPtr load = engine().scenes().loadSceneAsync(name);
    if (load) co_await load;
    if (!load || load->failed) {
        // The level stays: its panels stay up, and their menu button is the way on.
        logf("kockaskript: level \"{}\" could not be loaded{}{}", name, load ? ": " : "", load ? load->error : "");
        if (konec) {
            setShown(middleGUI, 1, true);
            setShown(middleGUI, 3, true);
        }
        co_return;
    }
    logLine("load done");
}

void kockaskript::tomenu() { engine().scenes().loadSceneAsync(kMenuScene); }

void kockaskript::pauza() {
    if (reklama2) {
        Reklama = true;
        reklama2 = false;
    }
    pauzaBool = !pauzaBool;
    setShown(pauseObj, 0, pauzaBool);
    setShown(pauseObj, 1, !pauzaBool);
    // A running action keeps the movement controls until its finisher brings them back.
    setShown(ovladani, 1, !pauzaBool && !actionRunning);
    setShown(ovladani, 2, !pauzaBool && !actionRunning);
    engine().setTimeScale(pauzaBool ? 0 : 1);
}

}  // namespace pb
