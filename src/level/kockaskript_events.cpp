// The pet's quest events: contacts with the level's objects, and the event methods that the props
// call, turned into quest steps, score, coins, sounds and action buttons.
//
// What each contact matches (the tags, names and name prefixes the level gives its objects) is
// the table of level/PetContacts; the checks below run in its order.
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
#include "level/PetContacts.h"
#include "level/RisingPoints.h"
#include "level/props/Destructible.h"
#include "level/props/balonekBum.h"
#include "shell/SavedState.h"

#include <algorithm>

namespace pb {

namespace {

// The same value as the constant of this name in the controller code, which a landing restores;
// change both together.
constexpr float kRestJumpSpeed = 6;
constexpr double kCarouselScoring = 180;  // s the carousel's scoring volume pays
constexpr double kPeopleCooldown = 5;
constexpr double kTrampolineTime = 4;

using Quest = kockaskript::Quest;

void playAudio(GameObject& obj) {
    if (auto* source = obj.getComponent<AudioSource>()) source->play();
}

}  // namespace

// The invoke calls further down name their targets by strings registered here, such as lidiZnova,
// so renaming an op means changing both places.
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

void kockaskript::creditCoins() {
    // Online, the copies of other players' pets meet contacts too; the check keeps their scores
    // out of this player's coins.
    if (isLocalPlayers()) addCoins(engine().prefs(), skore);
}

// Awards of 10 and then 20 pass 10 and then 30 to addCoins, because skore is raised before the
// coins are credited.
void kockaskript::scoreAward(int r) {
    skore += r;
    creditCoins();  // the whole running score, not r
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

// An index outside klipy is ignored, so a level with fewer clips just loses the sound.
void kockaskript::playClip(int i) {
    if (i < 0 || static_cast<size_t>(i) >= klipy.size()) return;
    if (auto* source = gameObject()->getComponent<AudioSource>()) source->playOneShot(klipy[static_cast<size_t>(i)]);
}

// ---- event methods the props call ----

void kockaskript::odmena() {
    scoreAward(market ? engine().random().range(5, 14) : engine().random().range(10, 29));
    pulseScore();
}

// Raises the score without crediting coins; the points reach the coins with the next credit, which
// passes the whole of skore.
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

// kancly turns food off here as it does for meals in enterFood, so both ways of counting food
// agree.
void kockaskript::Food() {
    if (kancly) return;
    questEvent(Quest::Food, Refresh::InSinglePlay);
}

void kockaskript::cedulee() { questEvent(Quest::Billboards, Refresh::InSinglePlay); }

void kockaskript::pridatVazy() {
    if (vases > maxVases) return;
    questEvent(Quest::Vases, Refresh::InEveryMode);
}

void kockaskript::rozbitMonitor() { questEvent(Quest::Monitors, Refresh::InEveryMode); }

void kockaskript::zapalitSklad() { questEvent(Quest::Warehouse, Refresh::InEveryMode); }

void kockaskript::BallSlide() { questEvent(Quest::BallSlides, Refresh::InEveryMode); }

void kockaskript::BallFontana() { questEvent(Quest::BallPool, Refresh::InEveryMode); }

void kockaskript::konecScoreKolotoc() { konecS = true; }
void kockaskript::lidiZnova() { cooldownNaLidi = false; }
void kockaskript::trampolineKonec() { trampoline = false; }
void kockaskript::vypniMiddleTest() { setShown(middleGUI, 0, false); }

// ---- contacts ----

bool kockaskript::enterPlaces(GameObject& obj, const std::string& name, bool single) {
    Random& random = engine().random();
    if (isContact(PetContact::Floor, obj.tag(), name)) {
        // Reaching the floor ends the bouncing at once, without waiting for the timed
        // trampolineKonec.
        trampoline = false;
        if (animation) {
            animation->setBool("JumpDown", animation->currentState(0) == "A_jump_idle");
            animation->setBool("skok", false);
        }
    }
    if (isContact(PetContact::CarouselScoring, obj.tag(), name)) {
        if (konecS) return false;
        scoreAward(random.range(2, 14));
        invoke("konecScoreKolotoc", kCarouselScoring);  // every entry schedules again; the first closes
    }
    if (isContact(PetContact::SqueakyToy, obj.tag(), name)) scoreAward(random.range(7, 19));
    // The cooler and the till share button 3, so the flag says which of them the pet is at and
    // kolidujiciObjekt holds the object itself.
    if (isContact(PetContact::WaterCooler, obj.tag(), name) && single) {
        CoolerTrigger = true;
        setShown(ovladani, 3, true);
        kolidujiciObjekt = &obj;
    }
    if (isContact(PetContact::Slide, obj.tag(), name) && !slideStart(obj)) return false;
    // Printer, carpet and armchair share button 0 in the same way, each with its own flag.
    if (isContact(PetContact::Printer, obj.tag(), name) && single) {
        kopirkaTrigger = true;
        setShown(ovladani, 0, true);
        kolidujiciObjekt = &obj;
    }
    if (isContact(PetContact::Spider, obj.tag(), name) && single) spiderBite(obj);
    if (isContact(PetContact::Carousel, obj.tag(), name)) {
        if (kolotoc) return false;
        carouselMount(obj);
    }
    return true;
}

void kockaskript::enterFood(GameObject& obj, bool single) {
    if (isContact(PetContact::Meal, obj) && !kancly) {
        // The tag is cleared before the quest is told, so touching the same meal again does not
        // count.
        obj.setTag("Untagged");
        questEvent(Quest::Food, Refresh::InSinglePlay);
        // Breaking it later must not count food again.
        if (auto* breakable = obj.getComponent<Destructible>()) breakable->ukol = true;
    }
    if (isContact(PetContact::Chicken, obj)) {
        playClip(5);
        obj.setTag("Untagged");
        obj.setActive(false);
        questEvent(Quest::SecretFood, Refresh::InSinglePlay);
    }
}

void kockaskript::enterSpots(GameObject& obj, const std::string& name, bool single) {
    if (isContact(PetContact::Carpet, obj.tag(), name) && single) {
        koberec = true;
        setShown(ovladani, 0, true);
        kolidujiciObjekt = &obj;
    }
    if (isContact(PetContact::Till, obj.tag(), name) && single) {
        pokladna = true;
        setShown(ovladani, 3, true);
        kolidujiciObjekt = &obj;
    }
    if (isContact(PetContact::Mouse, obj.tag(), name)) mouseCaught(obj);
    // Unlike the carpet and the till, the armchair offers its button online as well.
    if (isContact(PetContact::Armchair, obj.tag(), name)) {
        setShown(ovladani, 0, true);
        kolidujiciObjekt = &obj;
        kreslo = true;
    }
    // One cooldown covers all people: after one has reacted, touching another within 5 s is silent
    // too.
    if (isContact(PetContact::Person, obj.tag(), name) && !cooldownNaLidi) {
        cooldownNaLidi = true;
        invoke("lidiZnova", kPeopleCooldown);
        playAudio(obj);
    }
}

void kockaskript::enterToys(GameObject& obj) {
    if (isContact(PetContact::Balloon, obj)) balloon(obj);
    if (isContact(PetContact::Ride, obj)) {
        obj.setTag("Untagged");
        questEvent(Quest::Rides, Refresh::InEveryMode);
    }
    if (isContact(PetContact::Trampoline, obj)) trampolineEntry(obj);
    // A pet already on a board gets no offer from a SkateboardThird match; other boards are
    // offered either way.
    if (isContact(PetContact::Skateboard, obj) && !(isContact(PetContact::SkateboardThird, obj) && naSkatu))
        skateOffer(obj);
}

void kockaskript::onTriggerEnter(Collider& other) {
    GameObject& obj = *other.gameObject();
    const std::string name = obj.name();  // a copy: handlers below rename what they count
    const bool single = isSingle();

    // False drops the contact before the food, spot and toy checks. That happens when the
    // carousel's scoring has closed, when slideStart returns false or when the pet already rides
    // the carousel.
    if (!enterPlaces(obj, name, single)) return;
    enterFood(obj, single);
    enterSpots(obj, name, single);
    enterToys(obj);
}

void kockaskript::onTriggerExit(Collider& other) {
    GameObject& obj = *other.gameObject();
    const bool single = isSingle();
    // Undoes an offer made on entry: flag, button and object go together, so that a button does
    // not outlive the object it acts on.
    auto leave = [this](bool& flag, size_t button) {
        flag = false;
        setShown(ovladani, button, false);
        kolidujiciObjekt = nullptr;
    };
    if (isContact(PetContact::Carousel, obj)) carouselDismount();
    // A board hidden by the mount has not been left: the pet stands on it, and its dismount
    // button stays.
    if (isContact(PetContact::Skateboard, obj) && obj.activeInHierarchy()) {
        setShown(skateTlacitka, 0, false);
        setShown(skateTlacitka, 1, false);
    }
    // A launch already has its speed in moveDirection.y, so this lowers the next jump, not the
    // current bounce.
    if (isContact(PetContact::Trampoline, obj)) jumpSpeedNew = kRestJumpSpeed;
    if (isContact(PetContact::Carpet, obj)) leave(koberec, 0);
    // The till being raided has lost its tag: it is still the till the pet leaves.
    const bool till = isContact(PetContact::Till, obj) || (pokladna && &obj == kolidujiciObjekt.get());
    if (till && single) leave(pokladna, 3);
    if (isContact(PetContact::Printer, obj)) leave(kopirkaTrigger, 0);
    if (isContact(PetContact::WaterCooler, obj) && single) leave(CoolerTrigger, 3);
    if (isContact(PetContact::Armchair, obj)) leave(kreslo, 0);
}

// Handles solid hits, as opposed to the trigger contacts above. Things knocked down score
// directly; trash cans and poles feed their quests until these are done.
void kockaskript::onCollisionEnter(const Collision& c) {
    if (!c.gameObject) return;
    GameObject& obj = *c.gameObject;
    if (isContact(PetContact::KnockedDown, obj)) {
        pulseScore();
        playAudio(obj);
        const int r = market ? engine().random().range(7, 19) : engine().random().range(10, 34);
        skore += r;
        // Online the new total, not r, goes to the receivers on the pet's object, so skore must be
        // raised first.
        if (!isSingle()) gameObject()->sendMessage("prenos", Value(skore));
        creditCoins();
        showScore();
        showPoints(r);
        obj.setTag("Untagged");  // it scores once
    }
    if (isContact(PetContact::TrashCan, obj) && !koseDone) {
        // The tag goes even if the level lacks the quest, since knockedOnce tests for that
        // afterwards.
        obj.setTag("Untagged");
        knockedOnce(Quest::TrashCans);
    }
    if (isContact(PetContact::Pole, obj) && !tyceDone) {
        obj.setTag("Untagged");
        knockedOnce(Quest::Poles);
    }
}

// ---- contact handlers ----

void kockaskript::knockedOnce(Quest q) {
    if (!onBoard(q)) return;  // a trash can or pole in a level without that quest
    questEvent(q, Refresh::InSinglePlay);
}

void kockaskript::mouseCaught(GameObject& mouse) {
    mouse.setActive(false);
    mysi += 1;  // not clamped: a level with spare mice shows 4 / 3
    pulseRow(1);
    if (isSingle()) refreshRow(Quest::Mice);
    playClip(0);
    // Equality, not >=: with a maximum of 3 the third mouse completes the quest, and a fourth
    // makes 4 and does not complete it again.
    if (mysi == mysiMax && !mysiDone) {
        questDone(Quest::Mice);
        pulseRow(1);
    }
}

void kockaskript::spiderBite(GameObject& spider) {
    Component* life = nullptr;
    // The touched collider may sit below the object that holds PavoukLife, so the search climbs
    // through the parents. If none has it, just the sound and the completion check remain.
    for (GameObject* g = &spider; g && !life; g = g->parent()) life = g->getComponent("PavoukLife");
    if (life) {
        life->call("Damage");
        // Read after Damage, so the bite that kills already counts. A missing field or a value
        // that is not a bool means still alive.
        const FieldInfo* dead = life->typeInfo().field("deadBool");
        if (dead && dead->get(*life).toBool().value_or(false)) {
            pavouci += 1;  // not clamped
            pulseRow(1);
            if (isSingle()) refreshRow(Quest::Spiders);
        }
    }
    playClip(0);  // on every bite, killing or not
    // Later bites get here as well while the count still equals the maximum; pavouciDone is what
    // stops a second completion.
    if (pavouci == pavouciMax && !pavouciDone) {
        questDone(Quest::Spiders);
        pulseRow(1);
    }
}

// The balonekBum is looked for two levels above the touched part. Without it the string does
// nothing, while a popped body still counts and scores.
void kockaskript::balloon(GameObject& obj) {
    GameObject* parent = obj.parent();
    GameObject* holder = parent ? parent->parent() : nullptr;
    balonekBum* bum = holder ? holder->getComponent<balonekBum>() : nullptr;
    if (isContact(PetContact::BalloonString, obj)) {
        if (bum) bum->uleti();
        return;
    }
    if (!isContact(PetContact::BalloonBody, obj)) return;
    popActual += 1;
    pulseRow(1);
    if (bum) bum->vybuchh();
    // Compared before the clamp below: with popMax 5 a sixth pop makes 6, completes nothing and is
    // set back to 5 for the row.
    if (popActual == popMax && !popDone) questDone(Quest::Balloons);
    const int r = engine().random().range(10, 34);
    skore += r;
    showPoints(r);
    // Online, every receiver on the pet's object scores it too: this component's own award and
    // the network pet's.
    if (!isSingle()) gameObject()->sendMessage("odmena");
    // The coins come after the message, so they include what odmena has added to skore by then.
    creditCoins();
    showScore();
    popActual = std::min(popActual, popMax);
    refreshRow(Quest::Balloons);
}

void kockaskript::trampolineEntry(GameObject& obj) {
    // Only the quest count depends on this match; the bounce below is set up on every entry,
    // counted or not.
    if (isContact(PetContact::CountedTrampoline, obj) && !trampolineDone) {
        obj.setName("Tramp");  // each trampoline counts once
        trampolineActual += 1;
        pulseRow(4);
        if (trampolineActual == trampolineMax) questDone(Quest::Trampoline);
        refreshRow(Quest::Trampoline);
    }
    // Well above the rest speed of 6. controllerLanding copies it into moveDirection at each
    // bounce, so one entry keeps one launch speed until the pet leaves the trigger.
    jumpSpeedNew = static_cast<float>(engine().random().range(15, 24));
    // Also stops controllerMove from pressing the pet to the floor, which would cancel the bounce.
    trampoline = true;
    invoke("trampolineKonec", kTrampolineTime);
    playAudio(obj);
}

}  // namespace pb
