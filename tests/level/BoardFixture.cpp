/*
 * Builds a playable level around the pet and lets a test feed it contacts by hand. makeLevel()
 * creates the interface objects, keeps plain pointers to them in the fixture's lists and hands the
 * same objects to the pet as Refs, so a test can look at exactly what the pet changes. After that,
 * enter(), leave() and hit() call the pet's contact handlers directly, without waiting for
 * physics, and RecordingAds keeps a list of ad calls to compare with.
 */
#include "level/BoardFixture.h"

#include "ads/LoadingAds.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/prefs/PrefStore.h"

#include <algorithm>

using namespace pb;

namespace pbtest {

PB_REGISTER(RecordingAds);

// Counts exact matches of the whole string, so a banner call must be asked for together with its
// position.
int RecordingAds::count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

void RecordingAds::ShowMediumBanner(AdPosition pos) {
    calls.push_back(pos == AdPosition::BottomLeft ? "ShowMediumBanner BottomLeft" : "ShowMediumBanner elsewhere");
}

namespace {

// The label is returned inactive, so one found active later was switched on after it was made.
UILabel* makeLabel(Engine& e, GameObject* parent, const std::string& name, const std::string& text = "") {
    GameObject* g = e.createObject(name, parent);
    auto* l = g->addComponent<UILabel>();
    l->text = text;
    g->setActive(false);
    return l;
}

GameObject* makeHidden(Engine& e, GameObject* parent, const std::string& name) {
    GameObject* g = e.createObject(name, parent);
    g->setActive(false);
    return g;
}

// Keeps the order, so an index means the same object in the fixture's list and in the pet's.
template <typename T>
std::vector<Ref<T>> refs(const std::vector<T*>& list) {
    return {list.begin(), list.end()};
}

}  // namespace

// The order matters: makePet() comes before anything here uses engine or pet, and the language is
// stored and the lists are filled before the closing frame runs.
void BoardTest::makeLevel(const std::string& level, const LevelOptions& options) {
    makePet(level, options.single);
    Engine& e = *engine;
    e.prefs().setInt("language", options.language);

    GameObject* ui = e.createObject("Level UI");
    for (int i = 0; i < 6; ++i) questy.push_back(makeLabel(e, ui, "Q" + std::to_string(i)));
    for (int i = 0; i < 29; ++i)
        questyRU.push_back(makeLabel(e, ui, "RU" + std::to_string(i), "ru" + std::to_string(i)));
    // The order must match the pet's label lists assigned below: fixed[0] is ENG and fixed[9] is
    // FRA. The RU names here repeat those of questyRU, so tell these labels apart by list, not by
    // name.
    static const char* kLangs[] = {"ENG", "RU", "BRA", "ESP", "TUR", "POL", "ITA", "GER", "IND", "FRA"};
    for (int l = 0; l < 10; ++l)
        for (int i = 0; i < 13; ++i) fixed[l].push_back(makeLabel(e, ui, std::string(kLangs[l]) + std::to_string(i)));
    score = e.createObject("Score", ui)->addComponent<UILabel>();
    for (int i = 0; i < 4; ++i) middleGUI.push_back(makeHidden(e, ui, "Middle" + std::to_string(i)));
    for (int i = 0; i < 4; ++i) {
        ovladani.push_back(e.createObject("Control" + std::to_string(i), ui));
        if (i == 0 || i == 3) ovladani.back()->setActive(false);
    }
    // The pet gets these by index: 0 is the hidden menu, 1 the visible button.
    pauseObj.push_back(makeHidden(e, ui, "Pause menu"));
    pauseObj.push_back(e.createObject("Pause button", ui));
    for (int i = 0; i < 3; ++i)
        hvezdy.push_back(e.createObject("Star" + std::to_string(i), ui)->addComponent<UISprite>());
    noStar = makeHidden(e, ui, "No stars");
    controls = e.createObject("Controls", ui);

    if (options.withAds) {
        GameObject* manager = e.createObject("Ads");
        ads = manager->addComponent<RecordingAds>();
        GameObject* overlay = e.createObject("Loading", manager);
        overlay->setActive(false);  // before its component, which starts the sequence when enabled
        // Setting the handler after adding the component is in time only because the overlay is
        // inactive and its sequence has not begun.
        overlay->addComponent<LoadingAds>()->handler = Ref<Handler>(ads);
        ads->Loading = Ref<GameObject>(overlay);
    }

    body->addComponent<AudioSource>();
    pet->questy = refs(questy);
    pet->questyRU = refs(questyRU);
    pet->labelyENG = refs(fixed[0]);
    pet->labelyRU = refs(fixed[1]);
    pet->labelyBRA = refs(fixed[2]);
    pet->labelyESP = refs(fixed[3]);
    pet->labelyTUR = refs(fixed[4]);
    pet->labelyPOL = refs(fixed[5]);
    pet->labelyITA = refs(fixed[6]);
    pet->labelyGER = refs(fixed[7]);
    pet->labelyIND = refs(fixed[8]);
    pet->labelyFRA = refs(fixed[9]);
    pet->scoreLabel = Ref<UILabel>(score);
    pet->middleGUI = refs(middleGUI);
    pet->ovladani = refs(ovladani);
    pet->pauseObj = refs(pauseObj);
    pet->hvezdy = refs(hvezdy);
    pet->label = Ref<GameObject>(noStar);
    pet->controls = Ref<GameObject>(controls);
    pet->klipy = {"tick", "scratch", "double", "tap", "till", "secret"};
    // The caller's hook sees the level fully wired and can still change it before the frame below.
    if (options.before) options.before(e);
    frames(1);
}

GameObject* BoardTest::thing(const std::string& name, const std::string& tag, GameObject* parent) {
    GameObject* g = engine->createObject(name, parent);
    g->setTag(tag);
    g->transform().setPosition(Vec3(50, 0, 50));  // out of the pet's way: contacts are delivered by hand
    g->addComponent<BoxCollider>()->isTrigger = true;
    return g;
}

// The object must have a collider, since the result is dereferenced unchecked; thing() adds one.
void BoardTest::enter(GameObject* obj) { pet->onTriggerEnter(*obj->getComponent<Collider>()); }

void BoardTest::leave(GameObject* obj) { pet->onTriggerExit(*obj->getComponent<Collider>()); }

// Fills in only the object and its collider; the rest of the Collision keeps its defaults, so this
// suits handlers that ask what was hit, not where or how hard.
void BoardTest::hit(GameObject* obj) {
    Collision c;
    c.gameObject = obj;
    c.collider = obj->getComponent<Collider>();
    pet->onCollisionEnter(c);
}

// Reads the stored preference, not the score label.
int BoardTest::coins() const { return engine->prefs().getInt("coins"); }

}  // namespace pbtest
