/*
 * Rotates a list of promo objects on the menu scene, one at a time for six seconds each. awake
 * picks the starting entry from saved preferences, ShowAd switches it on and schedules
 * NextReklama, and NextReklama switches it off and moves to the next. A tapped entry is marked in
 * the preferences and later blanked out of the list, and once all are marked the whole object
 * hides. The position in the list links an object, its store identifier and its saved mark.
 */
#include "ads/Poutac.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"
#include "platform/device/Device.h"
#include "shell/LevelCatalogue.h"
#include "shell/StoreLinks.h"

#include <algorithm>

namespace pb {

PB_REGISTER(Poutac);

namespace {

std::string disabledKey(int i) { return "vypnout" + std::to_string(i); }

}  // namespace

void Poutac::reflect(TypeBuilder<Poutac>& t) {
    t.field("poutac", &Poutac::poutac)
        .field("ID_hry", &Poutac::ID_hry)
        .field("Index", &Poutac::Index)
        .field("Index2", &Poutac::Index2)
        .field("PocetPoutacu", &Poutac::PocetPoutacu)
        .field("PoutacIndex", &Poutac::PoutacIndex)
        .field("amazon", &Poutac::amazon)
        .field("reset", &Poutac::reset)
        .field("cislo", &Poutac::cislo)
        .op("Odkliknuto", &Poutac::Odkliknuto)
        .op("NextReklama", &Poutac::NextReklama)
        .op("invisible", &Poutac::invisible)
        .op("ShowAd", &Poutac::ShowAd)
        .op("Kontrola", &Poutac::Kontrola)
        .op("poutacRandom", &Poutac::poutacRandom);
}

bool Poutac::shown(int i) const {
    return i >= 0 && i < static_cast<int>(poutac.size()) && poutac[static_cast<size_t>(i)];
}

// Adds to cislo without clearing it, so NextReklama zeroes it before calling. An empty list counts
// as all disabled.
bool Poutac::allDisabled() {
    PrefStore& prefs = engine().prefs();
    for (int i = 0; i < PocetPoutacu; ++i)
        if (prefs.getInt(disabledKey(i)) == 1) ++cislo;
    return cislo >= PocetPoutacu;
}

// Clears the reference but keeps the slot, so later entries keep their index. Indexing is
// unchecked: PocetPoutacu must match the list's size first.
void Poutac::blankDisabled() {
    PrefStore& prefs = engine().prefs();
    for (int i = 0; i < PocetPoutacu; ++i)
        if (prefs.getInt(disabledKey(i)) == 1) poutac[static_cast<size_t>(i)] = Ref<GameObject>();
}

void Poutac::awake() {
    if (amazon) return;
    if (ID_hry.empty()) {
        // "id1, id2, id3": the store identifiers, in promo order.
        std::string ids = engine().settings().getString("promo.ids");
        // For "a, b" the first pass takes "a" and moves to 2; the second finds no comma, uses the
        // end of the string and trims " b" to "b". Blank items are dropped.
        for (size_t at = 0; at < ids.size();) {
            size_t comma = std::min(ids.find(',', at), ids.size());
            std::string id = ids.substr(at, comma - at);
            id.erase(0, id.find_first_not_of(' '));
            id.erase(id.find_last_not_of(' ') + 1);
            if (!id.empty()) ID_hry.push_back(id);
            at = comma + 1;
        }
    }
    PrefStore& prefs = engine().prefs();
    PocetPoutacu = static_cast<int>(poutac.size());
    // The first run clears the marks and counters, so it takes the branch below that starts at
    // entry 0.
    if (prefs.getInt("FirstStart1") == 0) {
        reset = true;
        prefs.setInt("FirstStart1", 1);
        prefs.deleteKey("First");
        for (int i = 0; i < PocetPoutacu; ++i) prefs.setInt(disabledKey(i), 0);
        prefs.setInt("poutac", 0);
        prefs.setInt("index", 0);
        prefs.setInt("indexNahoda", 0);
    } else {
        reset = false;
    }
    if (allDisabled()) {
        invisible();
        logLine("vypnuto");
        return;
    }
    // One second later the "poutac" preference becomes 1, which makes later starts rotate instead
    // of beginning at 0.
    invoke("poutacRandom", 1);
    PoutacIndex = prefs.getInt("poutac");
    if (PoutacIndex == 1) {
        // The visit counter goes 1, 2, 0, 1, 2 and so on, and the promo stays hidden at 2, one
        // start in three. That start leaves the saved index as it was.
        int visit = prefs.getInt("indexNahoda") + 1;
        if (visit >= 3) visit = 0;
        prefs.setInt("indexNahoda", visit);
        Index2 = visit;
        if (visit == 2) {
            invisible();
            return;
        }
        Index = prefs.getInt("index") + 1;
        if (Index == PocetPoutacu) Index = 0;
        prefs.setInt("index", Index);
    } else {
        Index = 0;
        prefs.setInt("index", 0);
    }
    blankDisabled();
    Kontrola();
    if (engine().scenes().activeScene().name == kMenuScene) ShowAd();
}

// Escape skips to the next entry by the same path as the timer.
void Poutac::update() {
    if (engine().module<Input>().pressed(Key::Escape)) NextReklama();
}

// Moves Index past blank entries in one forward pass: with 1 and 2 blank out of four, Index 1 goes
// to 2, then 3. Running off the end wraps to 0, which isn't checked in this pass, so ShowAd may
// call again.
void Poutac::Kontrola() {
    for (int i = 0; i < PocetPoutacu; ++i)
        if (!poutac[static_cast<size_t>(i)] && i == Index) Index = i + 1;
    // A saved index beyond the list (the list got shorter) starts over too.
    if (Index >= PocetPoutacu || Index < 0) Index = 0;
    engine().prefs().setInt("index", Index);
}

void Poutac::ShowAd() {
    invoke("NextReklama", 6);
    // Each pass moves past at least one blank entry; one more pass than entries ends it.
    for (int pass = 0; !shown(Index) && pass <= PocetPoutacu; ++pass) {
        Kontrola();
        invoke("NextReklama", 6);
    }
    // If the passes found no entry, nothing is switched on.
    if (shown(Index)) poutac[static_cast<size_t>(Index)]->setActive(true);
}

void Poutac::NextReklama() {
    if (amazon) return;
    // Drops the pending timer, so after an Escape the old one can't cut the next entry short.
    cancelInvoke("NextReklama");
    cislo = 0;
    PocetPoutacu = static_cast<int>(poutac.size());
    if (shown(Index)) poutac[static_cast<size_t>(Index)]->setActive(false);
    if (allDisabled()) {
        invisible();
        logLine("vypnuto");
        return;
    }
    PrefStore& prefs = engine().prefs();
    // Continues from the saved index, which Kontrola may have moved on. Outside the menu scene the
    // index still advances, but nothing is shown.
    Index = prefs.getInt("index") + 1;
    if (Index >= PocetPoutacu) Index = 0;
    prefs.setInt("index", Index);
    blankDisabled();
    Kontrola();
    if (engine().scenes().activeScene().name == kMenuScene) ShowAd();
}

void Poutac::Odkliknuto() {
    invoke("invisible", 1);
    if (Index >= 0 && Index < static_cast<int>(ID_hry.size())) {
        device(engine()).openLink(storePage(engine(), ID_hry[static_cast<size_t>(Index)]));
    }
    // The mark is set even when no identifier exists for the entry. Index 2 writes "vypnout2", and
    // blankDisabled acts on it at the next change or start.
    engine().prefs().setInt(disabledKey(Index), 1);
}

void Poutac::invisible() {
    logLine("invisible");
    cancelInvoke("NextReklama");
    gameObject()->setActive(false);
}

void Poutac::poutacRandom() { engine().prefs().setInt("poutac", 1); }

}  // namespace pb
