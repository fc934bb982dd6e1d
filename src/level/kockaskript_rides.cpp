// The rides and actions that the pet's contacts offer: the skateboard offer and riding, the
// carousel, the garden's slides, the office water cooler and the market till.
#include "level/kockaskript.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collision.h"
#include "engine/prefs/PrefStore.h"
#include "level/props/vodaNadrz.h"
#include "shell/LevelCatalogue.h"
#include "shell/SavedState.h"

namespace pb {

namespace {

constexpr float kOnFootSpeed = 1.2f, kBoardSpeed = 2;
constexpr float kCarouselTilt = -35;
constexpr double kCarouselOff = 0.1;
constexpr float kSlideSlope = 20, kGroundSlope = 65;
constexpr double kActionTime = 5;
constexpr double kRemoteFirst = 0.2, kRemoteEvery = 0.5;
constexpr float kSlideNear = 10;

bool isBoardTag(std::string_view tag) { return tag == "skate1" || tag == "skate2" || tag == "skate3"; }

// The slides by the name of their start volume: the headings of the carrier that start a ride,
// the ride state the carrier plays, its length, and whether a heading that does not fit stops the
// contact's other checks.
struct Slide {
    std::string_view volume;
    bool (*fits)(float heading);
    double seconds;
    bool stopsWhenOff;
};
constexpr Slide kSlides[] = {
    {"Zluta_skluzavka", [](float h) { return h <= 25 || h >= 335; }, 4, true},
    {"Modra_skluzavka", [](float h) { return h > 30 && h < 90; }, 3, false},
    {"Oranzova_skluzavka", [](float h) { return h <= 25 || h >= 335; }, 4, true},
    {"Zelena_skluzavka", [](float h) { return h <= 15 || h >= 300; }, 2, true},
};

// The carrier whose animator rides the slides: the level's, else the pet's parent.
GameObject* carrierOf(const kockaskript& k) { return k.parentObj ? k.parentObj.get() : k.gameObject()->parent(); }

// Tilts the body about x, keeping its own heading.
void tilt(GameObject& body, float degrees) {
    const float y = body.transform().localEulerAngles().y;
    body.transform().setLocalEulerAngles(Vec3(degrees, y, 0));
}

}  // namespace

void kockaskript::reflectRides(TypeBuilder<kockaskript>& t) {
    t.field("SkateName", &kockaskript::SkateName)
        .field("skateTlacitka", &kockaskript::skateTlacitka)
        .field("skateObjekty", &kockaskript::skateObjekty)
        .field("skluzavka", &kockaskript::skluzavka)
        .field("bezOdmeny", &kockaskript::bezOdmeny)
        .field("parentObj", &kockaskript::parentObj)
        .field("mic", &kockaskript::mic)
        .field("parentMic", &kockaskript::parentMic)
        .field("PoziceSkatuVector", &kockaskript::PoziceSkatuVector)
        .field("yRotaceSkate", &kockaskript::yRotaceSkate)
        .field("predniKollider", &kockaskript::predniKollider)
        .op("nasednoutNaSkate2", &kockaskript::nasednoutNaSkate2)
        .op("sesednoutZeSkate2", &kockaskript::sesednoutZeSkate2)
        .op("nasednoutNaSkateRPC", &kockaskript::nasednoutNaSkateRPC)
        .op("sesednoutZeSkateRPC", &kockaskript::sesednoutZeSkateRPC)
        .op("predniCollider", &kockaskript::predniCollider)
        .op("nasednoutNaSkate", &kockaskript::nasednoutNaSkate)
        .op("sesednoutZeSkate", &kockaskript::sesednoutZeSkate)
        .op("skluzavkaKonec", &kockaskript::skluzavkaKonec)
        .op("kolotocVypnuto", &kockaskript::kolotocVypnuto)
        .op("otevreniVody", &kockaskript::otevreniVody)
        .op("zavreniVody", &kockaskript::zavreniVody)
        .op("otevreniPokladny", &kockaskript::otevreniPokladny)
        .op("zavreniPokladny", &kockaskript::zavreniPokladny);
}

// ---- skateboards ----

void kockaskript::skateOffer(GameObject& board) {
    setShown(skateTlacitka, 0, true);
    if (skateObjekty.size() < 2) skateObjekty.resize(2);
    skateObjekty[1] = &board;
    SkateName = board.tag();
    if (!isSingle() && rootKocka) rootKocka->sendMessage("SkateName", Value(SkateName));
}

void kockaskript::nasednoutNaSkate() {
    if (!isSingle()) {
        gameObject()->sendMessage("Skate");
        return;
    }
    setForwardSpeed(kBoardSpeed);
    naSkatu = true;
    setShown(skateTlacitka, 0, false);
    setShown(skateTlacitka, 1, true);
    setShown(skateObjekty, 0, true);
    setShown(skateObjekty, 1, false);
}

void kockaskript::sesednoutZeSkate() {
    if (!isSingle()) {
        gameObject()->sendMessage("SkateZesednout");
        return;
    }
    setForwardSpeed(kOnFootSpeed);
    naSkatu = false;
    setShown(skateObjekty, 0, false);
    // The free board stays where the pet got off; the buttons are left as they are.
    if (skateObjekty.size() > 1 && skateObjekty[1]) {
        GameObject& board = *skateObjekty[1];
        board.setActive(true);
        if (GameObject* carrier = gameObject()->parent()) {
            board.transform().setPosition(carrier->transform().position());
            board.transform().setRotation(carrier->transform().rotation());
        }
    }
}

// The relayed calls arrive in the order they were made; a joiner receives the whole history at
// once. The latest call wins: a mount or dismount still waiting for its board's name gives way to
// the call after it, so that replaying mount, dismount, mount ends on the board and not beside it.
void kockaskript::nasednoutNaSkate2() {
    cancelInvoke("sesednoutZeSkateRPC");
    invokeRepeating("nasednoutNaSkateRPC", kRemoteFirst, kRemoteEvery);
}

void kockaskript::sesednoutZeSkate2() {
    cancelInvoke("nasednoutNaSkateRPC");
    // A dismount that reaches a pet just created is a replay: the board goes where its owner
    // left it, however long the board's name takes to arrive.
    skateReplay_ = SkateRPCStart;
    invokeRepeating("sesednoutZeSkateRPC", kRemoteFirst, kRemoteEvery);
}

void kockaskript::nasednoutNaSkateRPC() {
    if (naSkatu) return;
    if (!isBoardTag(SkateName)) return;  // the board's name has not arrived yet: try again
    cancelInvoke("nasednoutNaSkateRPC");
    naSkatu = true;
    setForwardSpeed(kBoardSpeed);
    setShown(skateTlacitka, 0, false);
    setShown(skateTlacitka, 1, true);
    setShown(skateObjekty, 0, true);
    if (skateObjekty.size() < 2) skateObjekty.resize(2);
    skateObjekty[1] = engine().findWithTag(SkateName);
    setShown(skateObjekty, 1, false);
}

void kockaskript::sesednoutZeSkateRPC() {
    if (isBoardTag(SkateName)) {
        cancelInvoke("sesednoutZeSkateRPC");
        // A copy that never saw the mount (a joiner) has no free board yet: it is the level's
        // board of that name.
        if (skateObjekty.size() < 2) skateObjekty.resize(2);
        if (!skateObjekty[1] || !skateObjekty[1]->compareTag(SkateName))
            if (GameObject* named = engine().findWithTag(SkateName)) skateObjekty[1] = named;
    }
    setForwardSpeed(kOnFootSpeed);
    naSkatu = false;
    setShown(skateObjekty, 0, false);
    setShown(skateObjekty, 1, true);
    GameObject* board = skateObjekty.size() > 1 ? skateObjekty[1].get() : nullptr;
    if (SkateRPCStart || skateReplay_) {
        // Buffered calls replayed to a pet just created: the board goes where it was left.
        if (board) {
            board->transform().setPosition(PoziceSkatuVector);
            board->transform().setEulerAngles(Vec3(0, yRotaceSkate, 0));
        }
        return;
    }
    GameObject* carrier = gameObject()->parent();
    if (!carrier) return;
    if (board) {
        board->transform().setPosition(carrier->transform().position());
        board->transform().setRotation(carrier->transform().rotation());
    }
    PoziceSkatuVector = carrier->transform().position();
    yRotaceSkate = carrier->transform().eulerAngles().y;
    if (rootKocka) {
        rootKocka->sendMessage("SkatePozice", Value(PoziceSkatuVector));
        rootKocka->sendMessage("SkateRotace", Value(yRotaceSkate));
    }
}

void kockaskript::predniCollider() {
    if (!predniKollider || !skluzavkaObjekt) return;
    const float d = glm::length(transform().position() - skluzavkaObjekt->transform().position());
    predniKollider->setEnabled(d > kSlideNear);
}

// ---- the carousel ----

void kockaskript::carouselMount(GameObject& carousel) {
    kolotoc = true;
    if (!kocka) return;
    // The body sits on the carousel where the carousel stands, whatever the carousel's own
    // offset from its parent.
    kocka->transform().setParent(&carousel.transform());
    kocka->transform().setLocalPosition(Vec3(0));
    tilt(*kocka, kCarouselTilt);
}

void kockaskript::carouselDismount() {
    invoke("kolotocVypnuto", kCarouselOff);
    if (!kocka) return;
    kocka->transform().setParent(!isSingle() && rootKocka ? &rootKocka->transform() : nullptr);
    tilt(*kocka, 0);
}

void kockaskript::kolotocVypnuto() {
    kolotoc = false;
    if (kocka) tilt(*kocka, 0);
}

// ---- slides ----

bool kockaskript::slideStart(GameObject& volume) {
    const std::string& name = volume.name();
    if (name == "MrtvaZona") {
        bezOdmeny = true;
        skluzavkaKonec();
        return true;
    }
    GameObject* carrier = carrierOf(*this);
    if (!carrier) return true;
    for (const Slide& s : kSlides) {
        if (s.volume != name) continue;
        if (name == "Zelena_skluzavka") logLine(name);
        if (!s.fits(carrier->transform().eulerAngles().y)) return !s.stopsWhenOff;
        if (auto* ride = carrier->getComponent<Animator>()) {
            ride->applyRootMotion = true;
            ride->play(name);
        }
        skluzavka = true;
        if (controller) controller->slopeLimit = kSlideSlope;
        invoke("skluzavkaKonec", s.seconds);
        return true;
    }
    return true;
}

void kockaskript::skluzavkaKonec() {
    if (controller) controller->slopeLimit = kGroundSlope;
    if (!bezOdmeny) {
        const int r = engine().random().range(50, 149);
        if (isSingle()) scoreAward(r);
        else gameObject()->sendMessage("prenos", Value(r));
    }
    GameObject* carrier = carrierOf(*this);
    if (auto* ride = carrier ? carrier->getComponent<Animator>() : nullptr) ride->applyRootMotion = false;
    if (mic) mic->transform().setParent(nullptr);
    skluzavka = false;
    bezOdmeny = false;
}

void kockaskript::onCollisionStay(const Collision& c) {
    if (!skluzavka || parentMic || !c.gameObject) return;
    GameObject& obj = *c.gameObject;
    if (!obj.compareTag("Ball") && !obj.compareTag("Kocka")) return;
    parentMic = true;
    mic = &obj;
    logLine(obj.name());
    GameObject* carrier = carrierOf(*this);
    if (carrier) obj.transform().setParent(&carrier->transform());
}

// ---- the water cooler and the till ----

// The action button serves the cooler and the till: each runs only at its own object.
void kockaskript::otevreniVody() {
    if (levelFacts(sceneName()).kind != LevelKind::Offices || !CoolerTrigger || actionRunning) return;
    pohyb2();
    actionStart("zavreniVody");
}

void kockaskript::otevreniPokladny() {
    if (!pokladna || actionRunning) return;
    actionStart("zavreniPokladny");
}

void kockaskript::actionStart(const char* finisher) {
    actionRunning = true;
    closeUp(true);
    if (animation) animation->play(engine().prefs().getInt(keys::typKocky) != 0 ? "HRANI" : "D_chodai");
    for (size_t i = 0; i < 4; ++i) setShown(ovladani, i, false);
    playClip(engine().random().range(3, 4));
    if (kolidujiciObjekt) kolidujiciObjekt->setTag("Untagged");
    invoke(finisher, kActionTime);
}

void kockaskript::zavreniVody() {
    // The pet left the cooler meanwhile: nothing counts, but the view and controls come back.
    if (!CoolerTrigger) return actionEnd();
    if (GameObject* cooler = kolidujiciObjekt.get())
        if (auto* water = cooler->getComponentInChildren<vodaNadrz>(true)) water->funkce();
    questStep(Quest::Water);
    pulseRow(0);
    if (isSingle()) refreshRow(Quest::Water);
    CoolerTrigger = false;
    actionEnd();
}

void kockaskript::zavreniPokladny() {
    if (!pokladna) return actionEnd();
    questStep(Quest::Money);
    pulseRow(0);
    if (isSingle()) refreshRow(Quest::Money);
    pokladna = false;
    actionEnd();
}

void kockaskript::actionEnd() {
    if (animation) animation->play("A_idle");
    closeUp(false);
    actionRunning = false;
    setShown(ovladani, 1, true);
    setShown(ovladani, 2, true);
}

}  // namespace pb
