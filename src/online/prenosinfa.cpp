/*
 * Keeps a pet's hunger and score on its owner's copy and draws the streamed body on the other
 * copies. Food drops once a second in hungerTick(); at zero konec is set and zrani() starts a
 * break, during which Cekani() refills the food step by step and finally clears konec. Touches and
 * rewards end in prenos(), which sends doSkore to all clients, though only the owner's copy
 * changes "Kills", adding or subtracting by konec. Received samples go from
 * onSerializeNetworkView() into path_, which smoothStep() reads each frame on copies that aren't
 * the owner's.
 */
#include "online/prenosinfa.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Renderer.h"
#include "level/kockaskript.h"
#include "online/RoomMultiplayerMenu.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomService.h"
#include "shell/SavedState.h"

#include <algorithm>
#include <cmath>

namespace pb {

PB_REGISTER(prenosinfa);

namespace {

struct LanguageTexts {
    const char* hungry;
    const char* food;
    const char* wait;
};

// Rows are in language-index order, so a new language goes at the end together with a larger
// kLanguages. A row left out would still compile and leave null pointers for the labels.
constexpr LanguageTexts kTexts[prenosinfa::kLanguages] = {
    {"Your puppy is hungry. Wait until your puppy is fed.", "", "Wait:"},
    {"Ваш щенок голоден. Подождите, пока ваш щенок не подается.", "питание", "Подождите:"},
    {"Seu cachorro está com fome. Espere até o seu cachorro é alimentado.", "comida", "Esperar:"},
    {"Su cachorro tiene hambre. Espere hasta que se alimenta a su cachorro.", "comida", "Espere:"},
    {"Köpek yavrusu acıkmış. Yavru beslenir kadar bekleyin.", "gıda", "Bekleyin:"},
    {"Twój pies jest głodny. Poczekaj, aż Twój szczeniak jest podawany.", "zywnosc", "Czekac:"},
    {"Il cucciolo ha fame. Attendere fino a quando il cucciolo è alimentato.", "cibo", "Aspetta:"},
    {"Ihr Welpe ist hungrig. Warten Sie, bis Ihr Welpe gespeist wird.", "Lebensmittel", "Warten:"},
    {"anak anjing anda lapar. Tunggu sampai anjing Anda makan.", "makanan", "Tunggu:"},
    {"Votre chiot a faim. Attendez jusqu'à ce que votre chiot est alimenté.", "aliment", "Attendre:"},
};

// The index comes from a stored preference, so it is checked before it is used: -1 or 10 reads row
// 0.
const LanguageTexts& texts(int language) {
    return kTexts[language >= 0 && language < prenosinfa::kLanguages ? language : 0];
}

// Indexed by cooldown slot; entry 0 is a filler because slot 0 means "no cooldown". takeSlot()
// uses its slot as an index here, so slots handed to it must be 1 to 5, and each name must match
// an op registered in reflect().
const char* const kFreeSlotOps[] = {
    "", "odmenaZapnuta1", "odmenaZapnuta2", "odmenaZapnuta3", "odmenaZapnuta4", "odmenaZapnuta5"};

int rewardRoll(Engine& e) { return e.random().range(10, 34); }

// A player who has not scored yet has no "Kills" entry and counts as 0, as does a value of another
// type. doSkore() therefore writes the property as int32_t.
int killsOf(const RoomPlayer& p) {
    auto it = p.props.find("Kills");
    if (it == p.props.end()) return 0;
    if (const int32_t* k = std::get_if<int32_t>(&it->second)) return *k;
    return 0;
}

}  // namespace

void prenosinfa::reflect(TypeBuilder<prenosinfa>& t) {
    // The op names are the strings that invoke(), invokeRepeating() and rpc() pass, so renaming
    // one here means renaming it at those calls too. networkCallable() follows just the three ops
    // that are sent through rpc().
    t.field("kocka", &prenosinfa::kocka)
        .field("player", &prenosinfa::player)
        .field("skinn", &prenosinfa::skinn)
        .field("hat", &prenosinfa::hat)
        .field("skinnn", &prenosinfa::skinnn)
        .field("hatt", &prenosinfa::hatt)
        .field("position", &prenosinfa::position)
        .field("smoothing", &prenosinfa::smoothing)
        .field("jidlo", &prenosinfa::jidlo)
        .field("konec", &prenosinfa::konec)
        .field("zere", &prenosinfa::zere)
        .field("naSkatu", &prenosinfa::naSkatu)
        .field("Wait", &prenosinfa::Wait)
        .field("jazyk", &prenosinfa::jazyk)
        .field("casLabel", &prenosinfa::casLabel)
        .field("foodSlider", &prenosinfa::foodSlider)
        .field("spawnjidlo", &prenosinfa::spawnjidlo)
        .field("joystick", &prenosinfa::joystick)
        .field("joystick2", &prenosinfa::joystick2)
        .field("skateIcon", &prenosinfa::skateIcon)
        .field("GUIzrani", &prenosinfa::GUIzrani)
        .field("miska", &prenosinfa::miska)
        .field("zraniZvuk", &prenosinfa::zraniZvuk)
        .field("ChramstZvuk", &prenosinfa::ChramstZvuk)
        .field("ruskyFont", &prenosinfa::ruskyFont)
        .op("prenos", &prenosinfa::prenos)
        .op("odmena", &prenosinfa::odmena)
        .op("odmenaTV", &prenosinfa::odmenaTV)
        .op("Skate", &prenosinfa::Skate)
        .op("SkateZesednout", &prenosinfa::SkateZesednout)
        .op("odmenaZapnuta1", &prenosinfa::odmenaZapnuta1)
        .op("odmenaZapnuta2", &prenosinfa::odmenaZapnuta2)
        .op("odmenaZapnuta3", &prenosinfa::odmenaZapnuta3)
        .op("odmenaZapnuta4", &prenosinfa::odmenaZapnuta4)
        .op("odmenaZapnuta5", &prenosinfa::odmenaZapnuta5)
        .op("zrani", &prenosinfa::zrani)
        .op("Cekani", &prenosinfa::Cekani)
        .op("doSkore", &prenosinfa::doSkore)
        .networkCallable()
        .op("SkateRPC", &prenosinfa::SkateRPC)
        .networkCallable()
        .op("SkateRPCZesednout", &prenosinfa::SkateRPCZesednout)
        .networkCallable();
}

// ---- rules ----

int prenosinfa::newKills(int kills, int skore, bool starved) {
    // A penalty of 400 while starved turns 1000 kills into 600, and 250 into 0 rather than -150.
    return starved ? std::max(kills - skore, 0) : kills + skore;
}

std::string prenosinfa::countdownText(const std::string& prefix, int seconds) {
    // Seconds are not padded, so 9 gives "Wait: 0:9". The text suits values below a minute;
    // Cekani() passes 10 down to 1.
    return prefix + " 0:" + std::to_string(seconds);
}

const char* prenosinfa::hungryText(int language) { return texts(language).hungry; }
const char* prenosinfa::foodWord(int language) { return texts(language).food; }
const char* prenosinfa::waitPrefix(int language) { return texts(language).wait; }

// Names must match exactly. "kolotoc" and "trampolina" share slot 4, so a reward from one blocks
// the other for 5 seconds as well. Slot 1 is missing here because the ball in onCollisionEnter()
// uses it.
prenosinfa::Cooldown prenosinfa::cooldownFor(const std::string& name) {
    if (name == "Pisk1") return {2, 10};
    if (name == "Pisk2") return {3, 10};
    if (name == "kolotoc_karusol") return {5, 2};
    if (name == "kolotoc" || name == "trampolina") return {4, 5};
    return {};
}

// ---- set-up ----

void prenosinfa::awake() {
    // Replaces whatever food value was configured on the component.
    jidlo = kStartFood;
    if (!kocka) kocka = Ref<kockaskript>(gameObject()->getComponent<kockaskript>());
    skinn = engine().prefs().getInt(keys::skin);
    hat = engine().prefs().getInt(keys::cepice);
    // The smoothing target starts as the body's own place and turn. Until a first sample arrives
    // smoothStep() moves towards these, so other values would pull a new remote copy away from
    // where it was created.
    position = body().transform().position();
    rotation = body().transform().rotation();
    startRoutine(smoothReceived());
}

void prenosinfa::start() {
    for (size_t s = 1; s <= 8 && s < odmenaVypnuta.size(); ++s) odmenaVypnuta[s] = false;
    jazyk = engine().prefs().getInt(keys::language);
    applyLanguage();
    if (!spawnjidlo) spawnjidlo = Ref<GameObject>(engine().findWithTag("Respawn"));
    // Hunger counts from now. With cas left at 0, a pet created 500 seconds into the game would
    // lose a unit of food on its first frame.
    cas = engine().time().time;
}

void prenosinfa::applyLanguage() {
    const LanguageTexts& t = texts(jazyk);
    Wait = t.wait;
    // Gives null for a label that is not in the list or not set, so a partly filled casLabel is
    // allowed.
    auto label = [&](size_t i) { return i < casLabel.size() ? casLabel[i].get() : nullptr; };
    if (UILabel* l = label(1)) l->setText(t.hungry);
    if (UILabel* l = label(2); l && jazyk > 0 && jazyk < kLanguages) l->setText(t.food);
    // Language 1 is the Cyrillic row and gets its own font; the sizes belong to labels 0, 1 and 2
    // in that order.
    if (jazyk == 1 && !ruskyFont.empty()) {
        const int sizes[] = {22, 22, 25};
        for (size_t i = 0; i < 3; ++i)
            if (UILabel* l = label(i)) {
                l->font = ruskyFont;
                l->fontSize = sizes[i];
            }
    }
}

// The view may sit on this object or on a parent of it, and the object's own one is preferred.
NetworkView* prenosinfa::view() const {
    NetworkView* v = gameObject()->getComponent<NetworkView>();
    return v ? v : gameObject()->getComponentInParent<NetworkView>();
}

bool prenosinfa::isMine() const {
    const NetworkView* v = view();
    // With no view the pet counts as the player's own, so hunger still runs without a network
    // object.
    return !v || v->isMine();
}

GameObject& prenosinfa::body() const { return player ? *player : *gameObject(); }

// ---- every frame ----

Vec3 ReceivedPath::predicted(double now) const {
    // One sample gives no velocity, so the pet stays on it until a second one arrives.
    if (!havePrev_) return last_;
    const double measured = lastT_ - prevT_;
    // With an interval of 0.1, samples arriving 0.07 or 0.13 apart both count as 0.1 apart, so
    // jitter does not change the speed. A gap of 0.5 is outside 0.05 to 0.2 and is used as
    // measured.
    const double apart = measured > 0.5 * interval && measured < 2 * interval ? interval : measured;
    // Two samples received in the same frame carry the same time; this avoids dividing by zero.
    if (apart <= 1e-6) return last_;
    // Going from x = 0 to x = 1 in 0.1 seconds, the pet is predicted at 1.5 after another 0.05
    // seconds and at 2 after 0.1. It waits there if the next sample is late instead of running on.
    const double ahead = std::clamp(now - lastT_, 0.0, apart);
    return last_ + (last_ - prev_) * static_cast<float>(ahead / apart);
}

void ReceivedPath::receive(Vec3 p, double now) {
    // The place drawn until now must be worked out before the samples are shifted below, since it
    // depends on the old pair. For the first sample it is the sample itself, which gives no
    // correction.
    const Vec3 before = haveLast_ ? predicted(now) + offset_ : p;
    if (haveLast_) {
        prev_ = last_;
        prevT_ = lastT_;
        havePrev_ = true;
    }
    last_ = p;
    lastT_ = now;
    haveLast_ = true;
    if (glm::distance(before, p) > kSnap) {
        havePrev_ = false;  // a teleport: no velocity across it
        offset_ = Vec3(0);
    } else {
        // No time has passed since the new sample, so the prediction here equals p. Drawn at x =
        // 1.2 with a sample at 1.0, the offset is 0.2 and the next drawing starts where the last
        // one ended.
        offset_ = before - predicted(now);
    }
}

Vec3 ReceivedPath::drawn(double now, float fade) {
    // Each call shrinks the stored correction, so call this once per frame; a second call would
    // fade it twice. A fade of 1 removes it at once.
    offset_ *= 1 - std::clamp(fade, 0.0f, 1.0f);
    return predicted(now) + offset_;
}

void prenosinfa::smoothStep(float dt) {
    Transform& b = body().transform();
    // The share of the remaining difference closed this frame: about 0.17 at 60 frames a second
    // with smoothing 10. The clamp keeps a long frame from overshooting, as 0.2 seconds would give
    // 2.
    const float f = std::clamp(dt * smoothing, 0.0f, 1.0f);
    // The time passed to drawn() has to be the same unscaled clock that onSerializeNetworkView()
    // stamps samples with.
    if (path_.empty()) b.setPosition(b.position() + (position - b.position()) * f);
    else b.setPosition(path_.drawn(engine().time().unscaledTime, f));
    const Quat from = b.rotation();
    // A quaternion and its negative are the same rotation. Taking the sign nearer to the current
    // one makes the blend turn the short way and keeps the sum from cancelling to zero before it
    // is normalized.
    const Quat to = glm::dot(from, rotation) < 0 ? -rotation : rotation;
    b.setRotation(glm::normalize(from * (1 - f) + to * f));
}

Routine prenosinfa::smoothReceived() {
    // A pet made over the network wakes before the room service has given its views their
    // owner, so whose copy this is can be told only from the next frame on. The owner's copy
    // leaves its body to the controller.
    co_await nextFrame();
    if (isMine()) co_return;
    // Runs on while the remote set-up keeps this component switched off.
    for (;;) {
        co_await nextFrame();
        smoothStep(static_cast<float>(engine().time().deltaTime));
    }
}

void prenosinfa::update() {
    if (!isMine()) {
        if (kocka) {
            // skinnn and hatt come off the stream, so they are checked against this client's lists
            // before they are used as indexes.
            if (skinnn >= 0 && static_cast<size_t>(skinnn) < kocka->textury.size())
                for (Renderer* r : kocka->coatTargets())
                    r->instanceMaterial().mainTexture = kocka->textury[static_cast<size_t>(skinnn)];
            if (hatt >= 0 && static_cast<size_t>(hatt) < kocka->Cepice.size() && kocka->Cepice[hatt])
                kocka->Cepice[hatt]->setActive(true);
        }
        return;
    }
    hungerTick(engine().time().time);
}

void prenosinfa::hungerTick(double now) {
    // One call takes at most one unit of food, however long the frame was, because cas jumps to
    // now below. During the break konec stops the tick.
    if (now - cas <= 1 || konec) return;
    jidlo -= 1;
    setBar();
    if (jidlo <= 0) {
        // From here until the break ends score changes are subtracted, so konec must be set before
        // zrani() sends its penalty.
        konec = true;
        jidlo = 0;
        if (naSkatu) SkateZesednout();
        invoke("zrani", 0.3);
    }
    cas = now;
}

void prenosinfa::setBar() {
    // The starting 120 seconds fill 0.4 of the bar, and 300 fill it.
    if (foodSlider) foodSlider->setValue(jidlo / kBarFull);
}

// ---- touching ----

void prenosinfa::onCollisionEnter(const Collision& c) {
    // The tag is tested first, so other collisions do not use up the slot. A ball pays at most
    // once in 10 seconds.
    if (c.gameObject && c.gameObject->tag() == "Ball" && takeSlot(1, 10)) prenos(rewardRoll(engine()));
}

void prenosinfa::onTriggerEnter(Collider& other) {
    GameObject& obj = *other.gameObject();
    const std::string& tag = obj.tag();
    if (tag == "multiItem") {
        if (AudioSource* a = gameObject()->getComponent<AudioSource>(); a && !ChramstZvuk.empty())
            a->playOneShot(ChramstZvuk);
        // Eating at 280 gives 300, not 340.
        jidlo = fed(jidlo);
        setBar();
        RoomService* rooms = engine().findModule<RoomService>();
        // The trigger can fire on several clients for one item, so only the master client or the
        // pet's owner passes it to the room's DestroyZradlo().
        if ((rooms && rooms->isMasterClient()) || isMine())
            if (GameObject* room = engine().findWithTag("Room"))
                if (auto* rmm = room->getComponent<RoomMultiplayerMenu>()) rmm->DestroyZradlo(&obj);
        // On the remaining clients, or when the room object was not found, the item is removed
        // locally here.
        if (!obj.destroyPending()) engine().destroy(&obj);
        return;
    }
    if (tag == "gnome") {
        // No cooldown slot is involved, so each new entry pays again.
        prenos(rewardRoll(engine()));
        return;
    }
    if (tag == "teleport") {
        toEatingSpot();
        return;
    }
    const Cooldown c = cooldownFor(obj.name());
    if (c.slot != 0 && takeSlot(c.slot, c.seconds)) prenos(rewardRoll(engine()));
}

bool prenosinfa::takeSlot(int s, float seconds) {
    // False means the slot is still cooling down and the caller gives no reward. The slot is
    // marked before the timer starts, and the named op clears it after the delay.
    if (static_cast<size_t>(s) >= odmenaVypnuta.size() || odmenaVypnuta[s]) return false;
    odmenaVypnuta[s] = true;
    invoke(kFreeSlotOps[s], seconds);
    return true;
}

void prenosinfa::freeSlot(int s) {
    if (static_cast<size_t>(s) < odmenaVypnuta.size()) odmenaVypnuta[s] = false;
}

void prenosinfa::toEatingSpot() {
    if (!spawnjidlo) return;
    // Shifts the pet sideways at random around the spot, so pets sent there need not land on the
    // same point.
    const int dx = engine().random().range(-2, 2);
    body().transform().setLocalPosition(spawnjidlo->transform().localPosition() + Vec3(dx, 0, 0));
}

// ---- score ----

void prenosinfa::prenos(int skore) {
    // Without a room service or a view nothing is sent, and the change is dropped rather than kept
    // for later.
    RoomService* rooms = engine().findModule<RoomService>();
    NetworkView* v = view();
    if (!rooms || !v) return;
    // doSkore() expects exactly these two arguments in this order: the amount, then the actor it
    // is for.
    v->rpc("doSkore", rooms::Target::All, {int32_t{skore}, rooms::Player{rooms->localActor()}});
}

void prenosinfa::odmena() { prenos(rewardRoll(engine())); }
void prenosinfa::odmenaTV() { prenos(engine().random().range(25, 249)); }

void prenosinfa::doSkore(const ValueArray& a) {
    RoomService* rooms = engine().findModule<RoomService>();
    if (!rooms) return;
    // A wrong argument count leaves both values empty, so a[0] and a[1] are never read from a
    // shorter list.
    const std::optional<int64_t> skore = a.size() == 2 ? a[0].toInt() : std::nullopt;
    const std::optional<int64_t> named = a.size() == 2 ? a[1].toInt() : std::nullopt;
    if (!skore || !named) {
        logf("prenosinfa: refused doSkore from actor {}: the arguments are not a score and a player",
             rooms->callSender());
        return;
    }
    // Only the owner's copy keeps the score, and only the owner changes it.
    if (!isMine() || *named != rooms->localActor()) return;
    // The actor named in the arguments is only data from the caller, so the sender stamped on the
    // call has to agree with it.
    if (rooms->callSender() != rooms->localActor()) {
        logf("prenosinfa: refused doSkore from actor {}: it names actor {}", rooms->callSender(), *named);
        return;
    }
    // konec is read when the call arrives, not when it was sent: a reward of 20 rolled just before
    // the pet starves and delivered after it is subtracted.
    const int kills = newKills(killsOf(rooms->localPlayer()), static_cast<int>(*skore), konec);
    rooms->setLocalPlayerProperties({{"Kills", int32_t{kills}}});
}

// ---- boards ----

void prenosinfa::Skate() {
    // Only the copy this is called on keeps the flag; hungerTick() uses it to dismount before the
    // break.
    naSkatu = true;
    if (NetworkView* v = view()) v->rpc("SkateRPC", rooms::Target::AllBuffered);
}

void prenosinfa::SkateZesednout() {
    naSkatu = false;
    if (NetworkView* v = view()) v->rpc("SkateRPCZesednout", rooms::Target::AllBuffered);
}

bool prenosinfa::fromOwner(const char* call) const {
    const RoomService* rooms = engine().findModule<RoomService>();
    const NetworkView* v = view();
    // A call with sender 0, or one made without a service or view, is accepted; otherwise the
    // sender must be the view's owner.
    if (!rooms || !v || rooms->callSender() == 0 || rooms->callSender() == v->ownerActor) return true;
    logf("prenosinfa: refused {} from actor {}: the pet belongs to actor {}", call, rooms->callSender(), v->ownerActor);
    return false;
}

void prenosinfa::SkateRPC() {
    if (fromOwner("SkateRPC")) gameObject()->sendMessage("nasednoutNaSkate2");
}

void prenosinfa::SkateRPCZesednout() {
    if (fromOwner("SkateRPCZesednout")) gameObject()->sendMessage("sesednoutZeSkate2");
}

// ---- the eating break ----

void prenosinfa::zrani() {
    zere = true;
    // The amount is positive; konec, set by hungerTick(), makes doSkore() take it away.
    prenos(kBreakPenalty);
    toEatingSpot();
    body().transform().setLocalEulerAngles(Vec3(0, 180, 0));
    if (kocka) kocka->transform().setLocalEulerAngles(Vec3(0, -90, 0));
    if (Animator* a = gameObject()->getComponent<Animator>()) a->play("A_eat");
    // Speeds are zeroed as well as the stick being hidden, and Cekani() puts fixed values back at
    // the end.
    if (joystick2) joystick2->verticalSpeed = joystick2->turnRate = 0;
    if (joystick) joystick->setActive(false);
    if (skateIcon) skateIcon->setActive(false);
    if (GUIzrani) GUIzrani->setActive(true);
    if (miska) miska->setActive(true);
    // The step must be reset before the repeat starts, or a second break would begin at the last
    // step and end at once.
    cekaniKrok = 0;
    invokeRepeating("Cekani", 0, 1);
}

void prenosinfa::setCountdown(int seconds) {
    if (!casLabel.empty() && casLabel[0]) casLabel[0]->setText(countdownText(Wait, seconds));
}

void prenosinfa::Cekani() {
    AudioSource* audio = gameObject()->getComponent<AudioSource>();
    const int step = cekaniKrok++;
    if (step == 0) {
        if (audio && !zraniZvuk.empty()) audio->playOneShot(zraniZvuk);
        setCountdown(10);
        return;
    }
    // Steps 1 to 9 refill the food by 20 each while the label counts down: step 4 sets 80 and
    // shows 6, step 9 sets 180 and shows 1. The pet leaves the break with 180 seconds of food.
    if (step <= 9) {
        jidlo = static_cast<float>(20 * step);
        setBar();
        setCountdown(10 - step);
        if (step == 4 && audio && !zraniZvuk.empty()) audio->playOneShot(zraniZvuk);
        return;
    }
    // Step 10 ends the break. Without the cancel this part would run again every second, forcing
    // the idle animation and the stick settings.
    cancelInvoke("Cekani");
    if (kocka) kocka->transform().setLocalEulerAngles(Vec3(0));
    if (Animator* a = gameObject()->getComponent<Animator>()) a->play("A_idle");
    if (joystick) joystick->setActive(true);
    if (joystick2) {
        joystick2->verticalSpeed = 1.3f;
        joystick2->turnRate = 90;
    }
    zere = false;
    if (GUIzrani) GUIzrani->setActive(false);
    if (miska) miska->setActive(false);
    // Hunger ticks again from here and score changes are added once more.
    konec = false;
}

// ---- the stream ----

void prenosinfa::onSerializeNetworkView(NetworkStream& s) {
    if (s.isWriting()) {
        // Values are read back below in this same order, so a change to one side needs the same
        // change on the other. The owner sends skinn and hat, which arrive as skinnn and hatt.
        s.write(skinn);
        s.write(hat);
        s.write(body().transform().position());
        s.write(body().transform().rotation());
        return;
    }
    skinnn = s.readInt();
    hatt = s.readInt();
    position = s.readVec3();
    rotation = s.readQuat();
    // The interval follows the send rate, so 10 sends a second give 0.1. It is set before
    // receive(), whose prediction uses it.
    if (const RoomService* rooms = engine().findModule<RoomService>()) path_.interval = 1.0 / rooms->sendRate();
    path_.receive(position, engine().time().unscaledTime);
}

}  // namespace pb
