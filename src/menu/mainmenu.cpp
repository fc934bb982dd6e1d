#include "menu/mainmenu.h"

#include "ads/Handler.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Quality.h"
#include "engine/scene/SceneManager.h"
#include "platform/device/Device.h"
#include "shell/Language.h"
#include "shell/LevelCatalogue.h"
#include "shell/MusicPlayer.h"
#include "shell/SavedState.h"

#include <array>

namespace pb {

PB_REGISTER(mainmenu);

namespace {

// Which tlacitka entries each screen change switches on and off; the rest keep their state.
struct ScreenRow {
    std::string_view op;
    std::vector<int> on, off;
};

const std::vector<ScreenRow>& screenRows() {
    static const std::vector<ScreenRow> rows = {
        {"play", {2}, {0, 1, 3, 5, 7, 26, 27, 28, 29, 30}},
        {"playSceneSelection", {2}, {0, 1, 3, 5, 7, 26, 27, 28, 29, 30}},
        {"back", {2, 5, 18, 26, 27, 28, 29, 30}, {0, 1, 3, 7}},
        {"choose", {0, 1, 3, 12, 19, 20, 21, 22}, {2, 7, 8, 11, 14, 18, 23, 25, 26, 27, 28, 29, 30}},
        {"category", {0, 1, 3}, {2, 7, 8, 26, 27, 28, 29, 30}},
        {"confirmed", {2, 5, 8, 11, 14, 18, 26, 27, 28, 29, 30}, {0, 1, 3, 7, 12, 19, 20, 21, 22}},
        {"appearance", {24, 25}, {}},
        {"optionsOpen", {23}, {2, 8}},
        {"optionsClose", {2, 8}, {23}},
        {"play2", {15, 16}, {0, 1, 2, 3, 5, 7, 8, 9, 10, 11, 14, 18, 24, 25, 26, 27, 28, 29, 30}},
        {"play3", {2, 5, 8, 10, 11, 14, 18, 24, 25, 26, 27, 28, 29, 30}, {0, 1, 3, 7, 9, 15, 16}},
        {"showLanguages", {7}, {2, 8, 11, 14, 18, 23, 24, 25}},
        {"languageApplied", {2, 8, 11, 14, 18, 24, 25}, {7}},
        {"houseView", {0, 1, 3, 6, 10, 13}, {14, 17}},
        {"houseViewLeft", {17, 18}, {7, 9, 12, 13, 15, 16, 19, 20, 21, 22, 23}},
    };
    return rows;
}

// The six menu poses; draw i of the random animation sets pose i (draw 2 also stands the pet up).
constexpr std::array<const char*, 6> kPoses{"menu_wriggle", "menu_idle1",   "menu_idle2",
                                            "menu_picks",   "menu_massage", "menu_play"};

}  // namespace

void mainmenu::reflect(TypeBuilder<mainmenu>& t) {
    t.field("kocka", &mainmenu::kocka)
        .field("coatRenderers", &mainmenu::coatRenderers)
        .field("kockaAnimator", &mainmenu::kockaAnimator)
        .field("kockaAnimPostavi", &mainmenu::kockaAnimPostavi)
        .field("textury", &mainmenu::textury)
        .field("main_menus", &mainmenu::main_menus)
        .field("DogSelection", &mainmenu::DogSelection)
        .field("sceneSelection", &mainmenu::sceneSelection)
        .field("tlacitka", &mainmenu::tlacitka)
        .field("tlacitkaBuy", &mainmenu::tlacitkaBuy)
        .field("tlacitkaSipky", &mainmenu::tlacitkaSipky)
        .field("okno", &mainmenu::okno)
        .field("partikly", &mainmenu::partikly)
        .field("klipy", &mainmenu::klipy)
        .field("Mycoins", &mainmenu::Mycoins)
        .field("labelyENG", &mainmenu::labelyENG)
        .field("labelyRU", &mainmenu::labelyRU)
        .field("labelyBRA", &mainmenu::labelyBRA)
        .field("labelyESP", &mainmenu::labelyESP)
        .field("labelyTUR", &mainmenu::labelyTUR)
        .field("labelyPOL", &mainmenu::labelyPOL)
        .field("labelyITA", &mainmenu::labelyITA)
        .field("labelyGER", &mainmenu::labelyGER)
        .field("labelyIND", &mainmenu::labelyIND)
        .field("labelyFRA", &mainmenu::labelyFRA)
        .field("labelyProRu", &mainmenu::labelyProRu)
        .field("SetQualityLevelSlider", &mainmenu::SetQualityLevelSlider)
        .field("SetSoundLevelSlider", &mainmenu::SetSoundLevelSlider)
        .field("SetMusicLevelSlider", &mainmenu::SetMusicLevelSlider)
        .field("klobouky", &mainmenu::klobouky)
        .field("brejle", &mainmenu::brejle)
        .field("flags", &mainmenu::flags)
        .field("collars", &mainmenu::collars)
        .field("pendants", &mainmenu::pendants)
        .field("kociciDomecky", &mainmenu::kociciDomecky)
        .field("AnimaceNaKamere", &mainmenu::AnimaceNaKamere)
        .field("levelyy", &mainmenu::levelyy)
        .field("zamky", &mainmenu::zamky)
        .field("lockedNote", &mainmenu::lockedNote)
        .field("gainNote", &mainmenu::gainNote)
        .field("gainText", &mainmenu::gainText)
        .field("loadingUI", &mainmenu::loadingUI)
        .field("dataOkno", &mainmenu::dataOkno)
        .field("ImageToShare", &mainmenu::ImageToShare)
        .field("amazon", &mainmenu::amazon)
        .field("poleNAzvuLevelu", &mainmenu::poleNAzvuLevelu)
        .field("index", &mainmenu::index)
        .field("index2", &mainmenu::index2)
        .field("index3", &mainmenu::index3)
        .field("index4", &mainmenu::index4)
        .field("index5", &mainmenu::index5)
        .field("index6", &mainmenu::index6)
        .field("index7", &mainmenu::index7)
        .field("zazoomovany", &mainmenu::zazoomovany)
        .field("options", &mainmenu::options)
        .field("odpocet", &mainmenu::odpocet)
        .field("cas", &mainmenu::cas)
        .field("cas2", &mainmenu::cas2)
        .field("memory", &mainmenu::memory)
        .field("Reklama", &mainmenu::Reklama)
        .field("indexLevely", &mainmenu::indexLevely)
        .field("indexCheckboxu", &mainmenu::indexCheckboxu)
        .field("inputLabely", &mainmenu::inputLabely)
        .field("errorDialog", &mainmenu::errorDialog)
        // screens
        .op("play", &mainmenu::play)
        .op("playSceneSelection", &mainmenu::playSceneSelection)
        .op("SceneBack", &mainmenu::SceneBack)
        .op("backAfterAd", &mainmenu::backAfterAd)
        .op("back", &mainmenu::back)
        .op("choose", &mainmenu::choose)
        .op("play2", &mainmenu::play2)
        .op("play3", &mainmenu::play3)
        .op("playMP", &mainmenu::playMP)
        .op("playMP2", &mainmenu::playMP2)
        .op("CheckPlayerNameAndRoom", &mainmenu::CheckPlayerNameAndRoom)
        .op("onCreatedRoom", &mainmenu::onCreatedRoom)
        .op("onJoinedRoom", &mainmenu::onJoinedRoom)
        .op("onCreateRoomFailed", &mainmenu::onCreateRoomFailed)
        .op("onJoinRoomFailed", &mainmenu::onJoinRoomFailed)
        .op("onJoinRandomFailed", &mainmenu::onJoinRandomFailed)
        .op("onDisconnectedFromServer", &mainmenu::onDisconnectedFromServer)
        .op("No", &mainmenu::No)
        .op("exit", &mainmenu::exit)
        .op("Options", &mainmenu::Options)
        .op("nahodnaAnimace", &mainmenu::nahodnaAnimace)
        .op("reklama", &mainmenu::reklama)
        .op("hideGain", &mainmenu::hideGain)
        .op("hideLockedNote", &mainmenu::hideLockedNote)
        .op("ReklamaFalse", &mainmenu::ReklamaFalse)
        // shop
        .op("Kocicidum", &mainmenu::Kocicidum)
        .op("Kocicidumzpatky", &mainmenu::Kocicidumzpatky)
        .op("houseViewOpened", &mainmenu::houseViewOpened)
        .op("houseViewClosed", &mainmenu::houseViewClosed)
        // levels
        .op("nextLevels", &mainmenu::nextLevels)
        .op("checkbox", &mainmenu::checkbox)
        .op("PlayLoading", &mainmenu::PlayLoading)
        // The after-ad callbacks of levels 1, 8 and 9, also bound to buttons.
        .op("LoadAfterAd", [](mainmenu& m) { m.loadLevelAfterAd(levelByNumber(1)->scene); })
        .op("Loadafter", [](mainmenu& m) { m.loadLevelAfterAd(levelByNumber(8)->scene); })
        .op("LoadAfter", [](mainmenu& m) { m.loadLevelAfterAd(levelByNumber(9)->scene); })
        // options
        .op("QualityLevelSlider", &mainmenu::QualityLevelSlider)
        .op("QualitySoundSlider", &mainmenu::QualitySoundSlider)
        .op("QualityMusicSlider", &mainmenu::QualityMusicSlider)
        .op("rate", &mainmenu::rate)
        .op("google", &mainmenu::google)
        .op("share", &mainmenu::share)
        .op("moregames", &mainmenu::moregames)
        .op("facebook", &mainmenu::facebook)
        .op("youtube", &mainmenu::youtube)
        .op("watchVideos", &mainmenu::watchVideos)
        .op("Reward", &mainmenu::Reward)
        .op("ReklamaRewards", &mainmenu::ReklamaRewards)
        .op("zobrazitOkno", &mainmenu::zobrazitOkno)
        .op("SbiratData", &mainmenu::SbiratData)
        .op("vypnoutSbiraniDat", &mainmenu::vypnoutSbiraniDat)
        .op("learnMore", &mainmenu::learnMore)
        // language
        .op("SetLangAuto", &mainmenu::SetLangAuto)
        .op("showLanguages", &mainmenu::showLanguages)
        .op("nastavitJazyk", &mainmenu::nastavitJazyk)
        .op("nastavCoiny", &mainmenu::nastavCoiny)
        .op("updateLabel", &mainmenu::updateLabel);

    // Each catalogue's open, browse, buy and confirm buttons.
    for (const Catalogue& c : catalogues()) {
        const Catalogue* cat = &c;
        if (!c.open.empty()) t.op(std::string(c.open), [cat](mainmenu& m) { m.openCategory(*cat); });
        t.op(std::string(c.right), [cat](mainmenu& m) { m.browse(*cat, 1); });
        t.op(std::string(c.left), [cat](mainmenu& m) { m.browse(*cat, -1); });
        t.op(std::string(c.buy), [cat](mainmenu& m) { m.buyItem(*cat); });
        if (!c.confirm.empty()) t.op(std::string(c.confirm), [cat](mainmenu& m) { m.confirm(*cat); });
    }
    // The level buttons a1 .. a19.
    for (const LevelEntry& l : levelCatalogue())
        if (l.number > 0) t.op(std::string(l.button), [n = l.number](mainmenu& m) { m.level(n); });
    // The online map choice, checkbox1 .. checkbox7.
    for (int i = 0; i < 7; ++i) t.op("checkbox" + std::to_string(i + 1), [i](mainmenu& m) { m.indexCheckboxu = i; });
    // The ten language buttons.
    for (const LanguageEntry& l : languages())
        t.op(std::string(l.button), [i = l.index](mainmenu& m) { m.chooseLanguage(i); });
}

// ---- lists ----

void mainmenu::setOne(const Objects& list, int i, bool on) {
    if (i >= 0 && i < static_cast<int>(list.size()) && list[static_cast<size_t>(i)])
        list[static_cast<size_t>(i)]->setActive(on);
}

void mainmenu::setActive(const Objects& list, std::initializer_list<int> indices, bool on) {
    for (int i : indices) setOne(list, i, on);
}

void mainmenu::setAll(const Objects& list, bool on) {
    for (const Ref<GameObject>& o : list)
        if (o) o->setActive(on);
}

void mainmenu::applyScreen(std::string_view op) {
    for (const ScreenRow& row : screenRows()) {
        if (row.op != op) continue;
        for (int i : row.off) setOne(tlacitka, i, false);
        for (int i : row.on) setOne(tlacitka, i, true);
        return;
    }
}

void mainmenu::particles(bool on) {
    if (partikly) partikly->setActive(on);
}

void mainmenu::qualitySliderObject(bool on) {
    if (SetQualityLevelSlider) SetQualityLevelSlider->gameObject()->setActive(on);
}

void mainmenu::loadInterstitial() {
    if (Handler* h = Handler::find(engine())) h->LoadInterstitialAd();
}

void mainmenu::playClip(size_t clip) {
    if (clip >= klipy.size()) return;
    if (AudioSource* source = gameObject()->getComponent<AudioSource>()) source->playOneShot(klipy[clip]);
}

void mainmenu::showCoat(int coat) {
    if (!kocka || coat < 0 || coat >= static_cast<int>(textury.size())) return;
    const std::string& texture = textury[static_cast<size_t>(coat)];
    kocka->instanceMaterial().mainTexture = texture;
    for (const Ref<Renderer>& r : coatRenderers)
        if (r) r->instanceMaterial().mainTexture = texture;
}

// ---- start and frame ----

void mainmenu::start() {
    Engine& e = engine();
    PrefStore& prefs = e.prefs();
    mainLayout_.clear();
    for (const Ref<GameObject>& o : tlacitka) mainLayout_.push_back(o && o->activeSelf());
    if (e.scenes().activeScene().name == kMenuScene) invokeRepeating("updateLabel", 0, 1);
    e.setTimeScale(1);
    e.module<Quality>().setScreenSleep(ScreenSleep::NeverSleep);
    initialiseSavedState(prefs);

    if (!MusicPlayer::_instance) logLine("mainmenu: no music player; the music volume is not set");
    if (SetQualityLevelSlider)
        SetQualityLevelSlider->value = SetQualityLevelSlider->snapped(prefs.getFloat("SetQualityLevel"));
    if (SetSoundLevelSlider) SetSoundLevelSlider->value = prefs.getFloat("SetSound");
    if (SetMusicLevelSlider) SetMusicLevelSlider->value = prefs.getFloat("SetMusic");
    QualityLevelSlider();
    QualitySoundSlider();
    QualityMusicSlider();

    index = wornItem(catalogues()[0]);
    index2 = wornItem(catalogues()[1]);
    index4 = wornItem(catalogues()[3]);
    index5 = wornItem(catalogues()[4]);
    index6 = wornItem(catalogues()[5]);
    index7 = wornItem(catalogues()[6]);
    showWornLook();
    for (const LevelEntry& l : levelCatalogue())
        if (l.number > 0) setOne(zamky, l.number - 1, !levelAvailable(l.number));

    nastavCoiny();
    invokeRepeating("nahodnaAnimace", 5, 8);
    if (kockaAnimator) kockaAnimator->play("A_idle 0");
    scheduleReminder();
    // A language applied at an earlier start is shown again: the scene's own set is English.
    if (prefs.getInt("languageOkno") == 1) SetLangAuto();
    else showCaptions();
    if (prefs.getInt("dataOkno") == 0) {
        prefs.setInt("dataOkno", 1);
        if (dataOkno) dataOkno->setActive(true);
    }
    if (Handler* h = Handler::find(e)) {
        h->LoadInterstitialAd();
        h->ShowSmallBanner();
    }
}

void mainmenu::update() {
    if (Mycoins) Mycoins->setText(std::to_string(engine().prefs().getInt("coins")));
    const float now = static_cast<float>(engine().time().unscaledTime);
    // While the player answers the consent window the lobby is not drawn, and its time to choose
    // stands: both of its clocks go on from where they stood once the window is gone.
    if (odpocet && askingConsent()) {
        if (!lobbyHeld_) cancelInvoke("play3");
        lobbyHeld_ = true;
        cas = now;
        return;
    }
    if (lobbyHeld_) {
        lobbyHeld_ = false;
        if (odpocet) invoke("play3", cas2);
    }
    if (odpocet && now - cas > 1) {
        cas = now;
        cas2 -= 1;
        if (cas2 <= 0) play3();
    }
}

// ---- pet poses ----

void mainmenu::poses(std::string_view onlyTrue) {
    if (!kockaAnimator) return;
    for (const char* p : kPoses) kockaAnimator->setBool(p, onlyTrue == p);
}

void mainmenu::nahodnaAnimace() {
    int draw = engine().random().range(0, 5);
    poses(kPoses[static_cast<size_t>(draw)]);
    if (kockaAnimPostavi) kockaAnimPostavi->setBool("postavi", draw == 2);
}

void mainmenu::zoomIn() {
    if (zazoomovany) return;
    if (kockaAnimPostavi) kockaAnimPostavi->setBool("postavi", true);
    zazoomovany = true;
}

void mainmenu::zoomOut() {
    if (!zazoomovany) return;
    if (kockaAnimPostavi) kockaAnimPostavi->setBool("postavi", false);
    zazoomovany = false;
}

// ---- screens ----

void mainmenu::play() {
    applyScreen("play");
    particles(false);
    qualitySliderObject(false);
    if (main_menus) main_menus->setActive(false);
    if (DogSelection) DogSelection->setActive(true);
    loadInterstitial();
}

void mainmenu::playSceneSelection() {
    showPetScreen();  // the wardrobe, if it was open, closes first
    applyScreen("playSceneSelection");
    // The level screen opens on its first page.
    setAll(levelyy, false);
    indexLevely = 0;
    setOne(levelyy, 0, true);
    setOne(okno, 1, true);
    particles(false);
    qualitySliderObject(false);
    if (DogSelection) DogSelection->setActive(false);
    if (sceneSelection) sceneSelection->setActive(true);
    loadInterstitial();
}

void mainmenu::SceneBack() {
    Handler* h = Handler::find(engine());
    if (!h) return;  // the switch lives in the after-ad callback
    h->ShowInt(
        [self = Ref<mainmenu>(this)] {
            if (self) self->backAfterAd();
        },
        true, false, false);
}

void mainmenu::backAfterAd() {
    showPetScreen();
    if (sceneSelection) sceneSelection->setActive(false);
    if (DogSelection) DogSelection->setActive(true);
}

void mainmenu::showPetScreen() {
    for (size_t i = 0; i < tlacitka.size() && i < mainLayout_.size(); ++i)
        if (tlacitka[i]) tlacitka[i]->setActive(mainLayout_[i]);
    applyScreen("play");
    if (main_menus) main_menus->setActive(false);
    if (DogSelection) DogSelection->setActive(true);
    setAll(tlacitkaBuy, false);
    setAll(tlacitkaSipky, false);
    particles(false);
    qualitySliderObject(false);
    showWornLook();
    zoomOut();
    if (!isInvoking("nahodnaAnimace")) invokeRepeating("nahodnaAnimace", 1, 8);
}

void mainmenu::back() {
    applyScreen("back");
    particles(true);
    qualitySliderObject(true);
    setAll(levelyy, false);
    setOne(okno, 0, true);
    setOne(okno, 1, false);
    showMainMenu();
}

void mainmenu::showMainMenu() {
    for (size_t i = 0; i < tlacitka.size() && i < mainLayout_.size(); ++i)
        if (tlacitka[i]) tlacitka[i]->setActive(mainLayout_[i]);
    if (main_menus) main_menus->setActive(true);
    if (DogSelection) DogSelection->setActive(false);
    if (sceneSelection) sceneSelection->setActive(false);
    setAll(levelyy, false);
    setAll(tlacitkaBuy, false);
    setAll(tlacitkaSipky, false);
    setOne(okno, 0, true);
    setOne(okno, 1, false);
    options = false;
    particles(true);
    qualitySliderObject(true);
    showWornLook();
    zoomOut();
    if (!isInvoking("nahodnaAnimace")) invokeRepeating("nahodnaAnimace", 1, 8);
}

void mainmenu::showWornLook() {
    for (const Catalogue& c : catalogues())
        if (c.items && !c.wornKey.empty()) setAll(this->*c.items, false);
    const int collar = wornItem(catalogues()[5]);
    setOne(klobouky, wornItem(catalogues()[1]), true);
    setOne(flags, wornItem(catalogues()[4]), true);
    setOne(brejle, wornItem(catalogues()[3]), true);
    setOne(collars, collar, true);
    if (collar != 0) setOne(pendants, wornItem(catalogues()[6]), true);
    showCoat(wornItem(catalogues()[0]));
}

mainmenu::Layout mainmenu::captureLayout() const {
    Layout l;
    auto add = [&l](const Ref<GameObject>& o) {
        if (o) l.emplace_back(o, o->activeSelf());
    };
    for (const Objects* list : {&tlacitka, &tlacitkaBuy, &tlacitkaSipky, &okno, &levelyy})
        for (const Ref<GameObject>& o : *list) add(o);
    // The shop's panels that hold the buttons.
    for (const Objects* list : {&tlacitkaBuy, &tlacitkaSipky})
        for (const Ref<GameObject>& o : *list)
            if (o && o->parent()) add(Ref<GameObject>(o->parent()));
    for (const Ref<GameObject>* o : {&main_menus, &DogSelection, &sceneSelection, &partikly}) add(*o);
    if (SetQualityLevelSlider) add(Ref<GameObject>(SetQualityLevelSlider->gameObject()));
    return l;
}

void mainmenu::restoreLayout(const Layout& layout) {
    for (const auto& [o, on] : layout)
        if (o) o->setActive(on);
}

void mainmenu::choose() {
    applyScreen("choose");
    particles(false);
    qualitySliderObject(false);
    cancelInvoke("nahodnaAnimace");
    invokeRepeating("nahodnaAnimace", 1, 8);
    showCoat(index);
    setAll(tlacitkaSipky, false);
    setAll(tlacitkaBuy, false);
    setActive(tlacitkaSipky, {0, 1}, true);
    // Choose for an owned coat, Buy for one not bought yet.
    const bool coatOwned = owned(catalogues()[0], index);
    setOne(tlacitkaBuy, 0, coatOwned);
    setOne(tlacitkaBuy, 1, !coatOwned);
    zoomOut();
    if (DogSelection) DogSelection->setActive(true);
    if (main_menus) main_menus->setActive(false);
    logLine("abc");
}

void mainmenu::returnToMainMenu() {
    applyScreen("confirmed");
    particles(true);
    qualitySliderObject(true);
    playClip(1);
    showMainMenu();
}

void mainmenu::Options() {
    options = !options;
    applyScreen(options ? "optionsOpen" : "optionsClose");
}

void mainmenu::No() { loadInterstitial(); }

void mainmenu::exit() { device(engine()).quit(); }

void mainmenu::reklama() {
    if (Reklama) return;
    Reklama = true;
    invoke("ReklamaFalse", 60);
}

}  // namespace pb
