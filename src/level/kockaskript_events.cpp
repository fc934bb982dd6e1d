// The pet's quest events: contacts with the level's objects, and the event methods that the props
// call, turned into quest steps, score, coins, sounds and action buttons.
//
// What the level names, as the pet matches it (exact, case-sensitive; "prefix" matches the start
// of the object's name):
//
//   contact    match                                    effect
//   trigger    tag "podlaha"                            a floor: trampoline mode off, landing pose
//   trigger    name "kolotoc_karusol"                   carousel scoring volume: +2..14 for 180 s
//   trigger    name "Pisk1", "Pisk2"                    squeaky toy: +7..19
//   trigger    name "mesh_cooler_01"                    water cooler offered (single play)
//   trigger    tag "Skluzavka"                          a slide
//   trigger    name prefix "PREF_office_printer_02"     printer scratch offered (single play)
//   trigger    name "araneae_tenebrae"                  spider bite (single play): PavoukLife.Damage
//   trigger    tag "karusel"                            the carousel
//   trigger    tag "meal"                               food counted once; marks its Destructible
//   trigger    tag "chicken"                            secret food: hidden, counted
//   trigger    name prefix "carpet"                     carpet scratch offered (single play)
//   trigger    tag "Pokladna"                           cash register offered (single play)
//   trigger    name prefix "GIANT"                      a mouse: hidden, counted, no clamp
//   trigger    name prefix "arm", "couch", "chair",     armchair scratch offered (every mode)
//              "PREF_chair_03"
//   trigger    name prefix "M_"                         a person: its audio source, 5 s cooldown
//   trigger    tag "Balonek", name "Balonek"            balloon pops (balonekBum two levels up)
//   trigger    tag "Balonek", name "Provazek"           balloon string: it flies away
//   trigger    tag "Kolotoc"                            a carousel ride counted
//   trigger    tag "Trampolina" (name "Arch27_066_21"   bounce mode 4 s; the named one counts once
//              counts)
//   trigger    tag "skate1", "skate2", "skate3"         a skateboard
//   collision  tag "ObjectZem"                          knocked down: sound, +7..19 market / +10..34
//   collision  tag "trashCan"                           trash cans, while the quest is open
//   collision  tag "tyce"                               poles, while the quest is open
//
// Props call: odmena, odmenaTV, odmenaVanoce, Food, cedulee, pridatVazy, rozbitMonitor,
// zapalitSklad, BallSlide, BallFontana.
#include "level/kockaskript.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "level/RisingPoints.h"
#include "level/props/Destructible.h"
#include "level/props/balonekBum.h"
#include "shell/SavedState.h"

#include <algorithm>

namespace pb {

namespace {

constexpr float kRestJumpSpeed = 6;
constexpr double kCarouselScoring = 180;  // s the carousel's scoring volume pays
constexpr double kPeopleCooldown = 5;
constexpr double kTrampolineTime = 4;

using Quest = kockaskript::Quest;

void playAudio(GameObject& obj) {
    if (auto* source = obj.getComponent<AudioSource>()) source->play();
}

}  // namespace

void kockaskript::reflectEvents(TypeBuilder<kockaskript>& t) {
    t.field("skore", &kockaskript::skore)
        .field("scoreLabel", &kockaskript::scoreLabel)
        .field("kolidujiciObjekt", &kockaskript::kolidujiciObjekt)
        .field("koberec", &kockaskript::koberec)
        .field("kreslo", &kockaskript::kreslo)
        .field("kopirkaTrigger", &kockaskript::kopirkaTrigger)
        .field("CoolerTrigger", &kockaskript::CoolerTrigger)
        .field("pokladna", &kockaskript::pokladna)
        .field("cooldownNaLidi", &kockaskript::cooldownNaLidi)
        .field("konecS", &kockaskript::konecS)
        .field("ovladani", &kockaskript::ovladani)
        .field("middleGUI", &kockaskript::middleGUI)
        .field("klipy", &kockaskript::klipy)
        .op("odmena", &kockaskript::odmena)
        .op("odmenaTV", &kockaskript::odmenaTV)
        .op("odmenaVanoce", &kockaskript::odmenaVanoce)
        .op("Food", &kockaskript::Food)
        .op("cedulee", &kockaskript::cedulee)
        .op("pridatVazy", &kockaskript::pridatVazy)
        .op("rozbitMonitor", &kockaskript::rozbitMonitor)
        .op("zapalitSklad", &kockaskript::zapalitSklad)
        .op("BallSlide", &kockaskript::BallSlide)
        .op("BallFontana", &kockaskript::BallFontana)
        .op("konecScoreKolotoc", &kockaskript::konecScoreKolotoc)
        .op("lidiZnova", &kockaskript::lidiZnova)
        .op("trampolineKonec", &kockaskript::trampolineKonec)
        .op("vypniMiddleTest", &kockaskript::vypniMiddleTest);
    reflectRides(t);
}

// ---- the common rules ----

void kockaskript::scoreAward(int r) {
    skore += r;
    addCoins(engine().prefs(), skore);  // the whole running score, not r
    showScore();
    showPoints(r);
}

void kockaskript::showPoints(int r) {
    if (!isSingle()) return;  // online, every pet's copy meets contacts; the room screen shows scores
    const Camera* camera = Camera::current(engine());
    if (!camera) return;
    // The pet is where the points were earned: at the thing it touched or knocked.
    RisingPoints::spawn(engine(), *camera, transform().position() + Vec3(0, 0.3f, 0), r, UIRoot.get());
}

void kockaskript::showScore() {
    if (scoreLabel) scoreLabel->setText(std::to_string(skore));
}

void kockaskript::pulseScore() {
    if (scoreLabel) scoreLabel->play();
}

void kockaskript::playClip(int i) {
    if (i < 0 || static_cast<size_t>(i) >= klipy.size()) return;
    if (auto* source = gameObject()->getComponent<AudioSource>()) source->playOneShot(klipy[static_cast<size_t>(i)]);
}

// ---- event methods the props call ----

void kockaskript::odmena() {
    scoreAward(market ? engine().random().range(5, 14) : engine().random().range(10, 29));
    pulseScore();
}

void kockaskript::odmenaTV() {
    const int r = engine().random().range(50, 149);
    skore += r;
    showScore();
    showPoints(r);
    pulseScore();
}

void kockaskript::odmenaVanoce() {
    scoreAward(engine().random().range(5, 59));
    pulseScore();
}

void kockaskript::Food() {
    if (kancly) return;
    questStep(Quest::Food);
    pulseRow(3);
    if (isSingle()) refreshRow(Quest::Food);
}

void kockaskript::cedulee() {
    questStep(Quest::Billboards);
    pulseRow(2);
    if (isSingle()) refreshRow(Quest::Billboards);
}

void kockaskript::pridatVazy() {
    if (vases > maxVases) return;
    questStep(Quest::Vases);
    pulseRow(2);
    refreshRow(Quest::Vases);
}

void kockaskript::rozbitMonitor() {
    questStep(Quest::Monitors);
    pulseRow(2);
    refreshRow(Quest::Monitors);
}

void kockaskript::zapalitSklad() {
    questStep(Quest::Warehouse);
    pulseRow(5);
    refreshRow(Quest::Warehouse);
}

void kockaskript::BallSlide() {
    questStep(Quest::BallSlides);
    pulseRow(0);
    refreshRow(Quest::BallSlides);
}

void kockaskript::BallFontana() {
    questStep(Quest::BallPool);
    pulseRow(5);
    refreshRow(Quest::BallPool);
}

void kockaskript::konecScoreKolotoc() { konecS = true; }
void kockaskript::lidiZnova() { cooldownNaLidi = false; }
void kockaskript::trampolineKonec() { trampoline = false; }
void kockaskript::vypniMiddleTest() { setShown(middleGUI, 0, false); }

// ---- contacts ----

bool kockaskript::enterPlaces(GameObject& obj, const std::string& name, bool single) {
    Random& random = engine().random();
    if (obj.compareTag("podlaha")) {
        trampoline = false;
        if (animation) {
            animation->setBool("JumpDown", animation->currentState(0) == "A_jump_idle");
            animation->setBool("skok", false);
        }
    }
    if (name == "kolotoc_karusol") {
        if (konecS) return false;
        scoreAward(random.range(2, 14));
        invoke("konecScoreKolotoc", kCarouselScoring);  // every entry schedules again; the first closes
    }
    if (name == "Pisk1" || name == "Pisk2") scoreAward(random.range(7, 19));
    if (name == "mesh_cooler_01" && single) {
        CoolerTrigger = true;
        setShown(ovladani, 3, true);
        kolidujiciObjekt = &obj;
    }
    if (obj.compareTag("Skluzavka") && !slideStart(obj)) return false;
    if (name.starts_with("PREF_office_printer_02") && single) {
        kopirkaTrigger = true;
        setShown(ovladani, 0, true);
        kolidujiciObjekt = &obj;
    }
    if (name == "araneae_tenebrae" && single) spiderBite(obj);
    if (obj.compareTag("karusel")) {
        if (kolotoc) return false;
        carouselMount(obj);
    }
    return true;
}

void kockaskript::enterFood(GameObject& obj, bool single) {
    if (obj.compareTag("meal") && !kancly) {
        obj.setTag("Untagged");
        questStep(Quest::Food);
        pulseRow(3);
        if (single) refreshRow(Quest::Food);
        // Breaking it later must not count food again.
        if (auto* breakable = obj.getComponent<Destructible>()) breakable->ukol = true;
    }
    if (obj.compareTag("chicken")) {
        playClip(5);
        obj.setTag("Untagged");
        obj.setActive(false);
        questStep(Quest::SecretFood);
        pulseRow(5);
        if (single) refreshRow(Quest::SecretFood);
    }
}

void kockaskript::enterSpots(GameObject& obj, const std::string& name, bool single) {
    if (name.starts_with("carpet") && single) {
        koberec = true;
        setShown(ovladani, 0, true);
        kolidujiciObjekt = &obj;
    }
    if (obj.compareTag("Pokladna") && single) {
        pokladna = true;
        setShown(ovladani, 3, true);
        kolidujiciObjekt = &obj;
    }
    if (name.starts_with("GIANT")) mouseCaught(obj);
    if (name.starts_with("arm") || name.starts_with("couch") || name.starts_with("chair") ||
        name.starts_with("PREF_chair_03")) {
        setShown(ovladani, 0, true);
        kolidujiciObjekt = &obj;
        kreslo = true;
    }
    if (name.starts_with("M_") && !cooldownNaLidi) {
        cooldownNaLidi = true;
        invoke("lidiZnova", kPeopleCooldown);
        playAudio(obj);
    }
}

void kockaskript::enterToys(GameObject& obj) {
    if (obj.compareTag("Balonek")) balloon(obj);
    if (obj.compareTag("Kolotoc")) {
        obj.setTag("Untagged");
        questStep(Quest::Rides);
        pulseRow(2);
        refreshRow(Quest::Rides);
    }
    if (obj.compareTag("Trampolina")) trampolineEntry(obj);
    if (obj.compareTag("skate1") || obj.compareTag("skate2") || (obj.compareTag("skate3") && !naSkatu)) skateOffer(obj);
}

void kockaskript::onTriggerEnter(Collider& other) {
    GameObject& obj = *other.gameObject();
    const std::string name = obj.name();  // a copy: handlers below rename what they count
    const bool single = isSingle();

    if (!enterPlaces(obj, name, single)) return;
    enterFood(obj, single);
    enterSpots(obj, name, single);
    enterToys(obj);
}

void kockaskript::onTriggerExit(Collider& other) {
    GameObject& obj = *other.gameObject();
    const std::string& name = obj.name();
    const bool single = isSingle();
    auto leave = [this](bool& flag, size_t button) {
        flag = false;
        setShown(ovladani, button, false);
        kolidujiciObjekt = nullptr;
    };
    if (obj.compareTag("karusel")) carouselDismount();
    // A board hidden by the mount has not been left: the pet stands on it, and its dismount
    // button stays.
    if ((obj.compareTag("skate1") || obj.compareTag("skate2") || obj.compareTag("skate3")) && obj.activeInHierarchy()) {
        setShown(skateTlacitka, 0, false);
        setShown(skateTlacitka, 1, false);
    }
    if (obj.compareTag("Trampolina")) jumpSpeedNew = kRestJumpSpeed;
    if (name.starts_with("carpet")) leave(koberec, 0);
    // The till being raided has lost its tag: it is still the till the pet leaves.
    const bool till = obj.compareTag("Pokladna") || (pokladna && &obj == kolidujiciObjekt.get());
    if (till && single) leave(pokladna, 3);
    if (name.starts_with("PREF_office_printer_02")) leave(kopirkaTrigger, 0);
    if (name == "mesh_cooler_01" && single) leave(CoolerTrigger, 3);
    if (name.starts_with("arm") || name.starts_with("couch") || name.starts_with("chair") ||
        name.starts_with("PREF_chair_03"))
        leave(kreslo, 0);
}

void kockaskript::onCollisionEnter(const Collision& c) {
    if (!c.gameObject) return;
    GameObject& obj = *c.gameObject;
    if (obj.compareTag("ObjectZem")) {
        pulseScore();
        playAudio(obj);
        const int r = market ? engine().random().range(7, 19) : engine().random().range(10, 34);
        skore += r;
        if (!isSingle()) gameObject()->sendMessage("prenos", Value(skore));
        addCoins(engine().prefs(), skore);
        showScore();
        showPoints(r);
        obj.setTag("Untagged");  // it scores once
    }
    if (obj.compareTag("trashCan") && !koseDone) {
        obj.setTag("Untagged");
        knockedOnce(Quest::TrashCans);
    }
    if (obj.compareTag("tyce") && !tyceDone) {
        obj.setTag("Untagged");
        knockedOnce(Quest::Poles);
    }
}

// ---- contact handlers ----

void kockaskript::knockedOnce(Quest q) {
    if (!onBoard(q)) return;  // a trash can or pole in a level without that quest
    questStep(q);
    pulseRow(row(q));
    if (isSingle()) refreshRow(q);
}

void kockaskript::mouseCaught(GameObject& mouse) {
    mouse.setActive(false);
    mysi += 1;  // not clamped: a level with spare mice shows 4 / 3
    pulseRow(1);
    if (isSingle()) refreshRow(Quest::Mice);
    playClip(0);
    if (mysi == mysiMax && !mysiDone) {
        questDone(Quest::Mice);
        pulseRow(1);
    }
}

void kockaskript::spiderBite(GameObject& spider) {
    Component* life = nullptr;
    for (GameObject* g = &spider; g && !life; g = g->parent()) life = g->getComponent("PavoukLife");
    if (life) {
        life->call("Damage");
        const FieldInfo* dead = life->typeInfo().field("deadBool");
        if (dead && dead->get(*life).toBool().value_or(false)) {
            pavouci += 1;  // not clamped
            pulseRow(1);
            if (isSingle()) refreshRow(Quest::Spiders);
        }
    }
    playClip(0);  // on every bite, killing or not
    if (pavouci == pavouciMax && !pavouciDone) {
        questDone(Quest::Spiders);
        pulseRow(1);
    }
}

void kockaskript::balloon(GameObject& obj) {
    GameObject* parent = obj.parent();
    GameObject* holder = parent ? parent->parent() : nullptr;
    balonekBum* bum = holder ? holder->getComponent<balonekBum>() : nullptr;
    if (obj.name() == "Provazek") {
        if (bum) bum->uleti();
        return;
    }
    if (obj.name() != "Balonek") return;
    popActual += 1;
    pulseRow(1);
    if (bum) bum->vybuchh();
    if (popActual == popMax && !popDone) questDone(Quest::Balloons);
    const int r = engine().random().range(10, 34);
    skore += r;
    showPoints(r);
    // Online, every receiver on the pet's object scores it too: this component's own award and
    // the network pet's.
    if (!isSingle()) gameObject()->sendMessage("odmena");
    addCoins(engine().prefs(), skore);
    showScore();
    popActual = std::min(popActual, popMax);
    refreshRow(Quest::Balloons);
}

void kockaskript::trampolineEntry(GameObject& obj) {
    if (obj.name() == "Arch27_066_21" && !trampolineDone) {
        obj.setName("Tramp");  // each trampoline counts once
        trampolineActual += 1;
        pulseRow(4);
        if (trampolineActual == trampolineMax) questDone(Quest::Trampoline);
        refreshRow(Quest::Trampoline);
    }
    jumpSpeedNew = static_cast<float>(engine().random().range(15, 24));
    trampoline = true;
    invoke("trampolineKonec", kTrampolineTime);
    playAudio(obj);
}

}  // namespace pb
