/*
 * Sets up a pet by who owns it and streams its look and animation. awake() finds the pet's
 * kockaskript and animator; start() leaves camera and controls active only on the owner's copy,
 * switches off the game components on the others and loads the stored cosmetics.
 * onSerializeNetworkView() then sends those values with the movement state and board data, and on
 * the receiving side puts them into the animator and kockaskript.
 */
#include "online/skriptnaMP.h"

#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Renderer.h"
#include "level/kockaskript.h"
#include "online/prenosinfa.h"
#include "platform/rooms/NetworkView.h"
#include "shell/SavedState.h"

namespace pb {

PB_REGISTER(skriptnaMP);

namespace {

// An index outside the list gives null, so a value such as -1 simply selects no item.
template <typename List>
GameObject* at(const List& list, int i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)].get() : nullptr;
}

void setActive(GameObject* o, bool on) {
    if (o) o->setActive(on);
}

}  // namespace

void skriptnaMP::reflect(TypeBuilder<skriptnaMP>& t) {
    t.field("kamera", &skriptnaMP::kamera)
        .field("easy", &skriptnaMP::easy)
        .field("ngui", &skriptnaMP::ngui)
        .field("animator", &skriptnaMP::animator)
        .field("kocka", &skriptnaMP::kocka)
        .field("skinn", &skriptnaMP::skinn)
        .field("hat", &skriptnaMP::hat)
        .field("vlajky", &skriptnaMP::vlajky)
        .field("obojky", &skriptnaMP::obojky)
        .field("privesky", &skriptnaMP::privesky)
        .field("brejle", &skriptnaMP::brejle)
        .field("skateName", &skriptnaMP::skateName)
        .field("PoziceSkatuVector", &skriptnaMP::PoziceSkatuVector)
        .field("yRotaceSkate", &skriptnaMP::yRotaceSkate)
        .op("SkateName", &skriptnaMP::SkateName)
        .op("SkatePozice", &skriptnaMP::SkatePozice)
        .op("SkateRotace", &skriptnaMP::SkateRotace);
}

NetworkView* skriptnaMP::view() const { return gameObject()->getComponent<NetworkView>(); }

bool skriptnaMP::isMine() const {
    const NetworkView* v = view();
    // A pet without a view is treated as the player's own and keeps its camera and controls.
    return !v || v->isMine();
}

void skriptnaMP::awake() {
    // References already set are kept. The animator is looked up through kocka, so kocka has to be
    // found first.
    if (!kocka) kocka = Ref<kockaskript>(gameObject()->getComponentInChildren<kockaskript>());
    if (!animator && kocka) animator = Ref<Animator>(kocka->gameObject()->getComponent<Animator>());
}

void skriptnaMP::start() {
    const bool mine = isMine();
    setActive(easy.get(), mine);
    setActive(kamera.get(), mine);
    setActive(ngui.get(), mine);
    if (!mine && kocka) {
        kocka->setEnabled(false);
        // This stops the component's update(), while the smoothing routine it started in awake()
        // goes on moving the body.
        if (auto* half = kocka->gameObject()->getComponent<prenosinfa>()) half->setEnabled(false);
        kocka->gameObject()->setLayer(0);
    }
    if (const NetworkView* v = view(); v && !v->ownerNickname().empty()) gameObject()->setName(v->ownerNickname());
    PrefStore& prefs = engine().prefs();
    // These are this client's own choices on every copy, but they matter only where the stream is
    // written: received values stay in locals and do not overwrite them.
    skinn = prefs.getInt(keys::skin);
    hat = prefs.getInt(keys::cepice);
    vlajky = prefs.getInt(keys::flags);
    obojky = prefs.getInt(keys::collar);
    // The pendant sent depends on the collar as well, so obojky must be loaded before this.
    privesky = streamedPendant(obojky, prefs.getInt(keys::pendant));
    brejle = prefs.getInt(keys::brejle);
}

void skriptnaMP::applyCosmetics(kockaskript& k, int skin, int hat, int flag, int collar, int pendant, int glasses) {
    if (skin >= 0 && static_cast<size_t>(skin) < k.textury.size())
        for (Renderer* r : k.coatTargets()) r->instanceMaterial().mainTexture = k.textury[static_cast<size_t>(skin)];
    if (GameObject* h = at(k.Cepice, hat)) {
        // All hats are hidden before the chosen one is shown; the other way round it would be
        // hidden again. An index with no hat leaves the current one as it is.
        for (auto& c : k.Cepice) setActive(c.get(), false);
        h->setActive(true);
    }
    setActive(at(k.Vlajky, flag), true);
    setActive(at(k.obojky, collar), true);
    setActive(at(k.privesky, pendant), true);
    setActive(at(k.brejle, glasses), true);
}

void skriptnaMP::onSerializeNetworkView(NetworkStream& s) {
    if (s.isWriting()) {
        // A missing kocka or animator sends false instead of skipping the value, so the stream
        // keeps its twelve values in fixed order.
        s.write(kocka && kocka->movement);
        s.write(kocka && kocka->skakani);
        s.write(animator && animator->getBool("JumpDown"));
        s.write(skinn);
        s.write(hat);
        s.write(vlajky);
        s.write(obojky);
        s.write(privesky);
        s.write(brejle);
        s.write(skateName);
        s.write(PoziceSkatuVector);
        s.write(yRotaceSkate);
        return;
    }
    // Everything is read before anything is applied, so the early return below cannot leave values
    // unread.
    const bool pohyb = s.readBool();
    const bool skok = s.readBool();
    const bool jumpDown = s.readBool();
    // Separate declarations are evaluated left to right, which matches the order of writing.
    // Reading inside the argument list of applyCosmetics() would not guarantee that.
    const int skin = s.readInt(), h = s.readInt(), flag = s.readInt(), collar = s.readInt(), pendant = s.readInt(),
              glasses = s.readInt();
    const std::string board = s.readString();
    const Vec3 left = s.readVec3();
    const float yaw = s.readFloat();
    if (animator) {
        animator->setBool("pohyb", pohyb);
        animator->setBool("skok", skok);
        // Runs for each received sample with the jump flag set, not once per jump.
        if (animator->getBool("skok") && kocka) kocka->skok();
        animator->setBool("JumpDown", jumpDown);
    }
    // The animator part above works without kocka; the cosmetics and board data need it.
    if (!kocka) return;
    applyCosmetics(*kocka, skin, h, flag, collar, pendant, glasses);
    kocka->SkateName = board;
    kocka->PoziceSkatuVector = left;
    kocka->yRotaceSkate = yaw;
}

}  // namespace pb
