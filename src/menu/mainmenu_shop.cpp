// mainmenu: the cosmetics shop's seven catalogues, browsed, bought and worn by one mechanism.
#include "menu/mainmenu.h"

#include "ads/Handler.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "shell/SavedState.h"

#include <array>

namespace pb {

namespace {

using C = mainmenu::Catalogue;
using P = C::Pose;

// The row order matters: the accessors below pick coats, houses, collars and pendants by position.
// In each row the two equal numbers are the first of a pair of shop buttons and the first of a
// pair of arrows, so hats use buttons 2 and 3 and arrows 2 and 3. Coats have no object list and
// houses no worn key, and code that walks the table has to allow for both.
const std::array<C, 7> kCatalogues{{
    {"coats", 9, 2, "", "skin", 2000, 0, 0, &mainmenu::index, nullptr, "", "right", "left", "buy", "chooseCat", "A_cry",
     P::RandomRestart},
    {"hats", 18, 1, "cepice", "cepice", 500, 2, 2, &mainmenu::index2, &mainmenu::klobouky, "choose2", "right2", "left2",
     "buyHat", "chooseHat", "A_cry", P::RandomRestart},
    {"pet houses", 5, 0, "domecek", "", 5000, 4, 4, &mainmenu::index3, &mainmenu::kociciDomecky, "", "right3", "left3",
     "buyHouse", "", "", P::HouseView},
    {"glasses", 34, 1, "brejle", "brejle", 500, 6, 6, &mainmenu::index4, &mainmenu::brejle, "choose3", "right4",
     "left4", "buyBrejle", "chooseGlasses", "B_cry", P::Idle2ZoomIn},
    {"flags", 28, 1, "flags", "flags", 500, 8, 8, &mainmenu::index5, &mainmenu::flags, "choose4", "right5", "left5",
     "buyFlags", "chooseFlag", "A_cry", P::Idle1ZoomOut},
    {"collars", 26, 1, "collar", "collar", 500, 10, 10, &mainmenu::index6, &mainmenu::collars, "choose5", "right6",
     "left6", "buyCollar", "chooseCollar", "B_cry", P::Idle2ZoomIn},
    {"pendants", 17, 1, "pendant", "pendant", 500, 12, 12, &mainmenu::index7, &mainmenu::pendants, "choose6", "right7",
     "left7", "buyPendant", "choosePendant", "B_cry", P::Idle2ZoomIn},
}};

const C& coats() { return kCatalogues[0]; }
const C& houses() { return kCatalogues[2]; }
const C& collarsCatalogue() { return kCatalogues[5]; }
const C& pendantsCatalogue() { return kCatalogues[6]; }

// The key is the prefix followed by the item number, such as "cepice5" for hat 5. The coats'
// prefix is empty, so coat 3 is saved under plain "3".
std::string ownKey(const C& c, int item) { return std::string(c.ownPrefix) + std::to_string(item); }

bool inRange(const C& c, int item) { return item >= 0 && item < c.count; }

}  // namespace

// Hands out the table itself. Pass its elements on by reference and never as copies, because the
// shop methods recognise coats, collars and pendants by address.
std::span<const mainmenu::Catalogue> mainmenu::catalogues() { return kCatalogues; }

// Items below freeBelow need no saved purchase: coats 0 and 1 and hat 0 are owned from the start,
// while house 0 has to be bought. A number outside the catalogue is never owned.
bool mainmenu::owned(const Catalogue& c, int item) const {
    if (!inRange(c, item)) return false;
    return item < c.freeBelow || engine().prefs().getInt(ownKey(c, item)) != 0;
}

// An out-of-range value is logged and read as item 0, but the saved value itself is not corrected.
int mainmenu::wornItem(const Catalogue& c) const {
    int item = engine().prefs().getInt(c.wornKey);
    if (inRange(c, item)) return item;
    logf("mainmenu: saved {} {} is outside the {} (0..{}); not worn", c.wornKey, item, c.name, c.count - 1);
    return 0;
}

// Shows the choose button (or owned marker) for a free or bought item, else the buy button.
static void shopPair(mainmenu& m, const mainmenu::Catalogue& c, bool isOwned) {
    // Exactly one of the two buttons is on: for hats, button 2 when the item is owned and button 3
    // when it is not.
    mainmenu::setOne(m.tlacitkaBuy, c.choosePair, isOwned);
    mainmenu::setOne(m.tlacitkaBuy, c.choosePair + 1, !isOwned);
}

// Needs a catalogue with an object list, which the coats row lacks. The pose is set first; then
// all items, arrows and shop buttons are switched off before this category's own are switched on,
// so nothing from the category opened before remains.
void mainmenu::openCategory(const Catalogue& c) {
    switch (c.pose) {
        case Catalogue::Pose::RandomRestart:
            // The old timer is cancelled before a new one starts; otherwise each opening would add
            // another series of random animations.
            cancelInvoke("nahodnaAnimace");
            invokeRepeating("nahodnaAnimace", 1, 8);
            zoomOut();
            break;
        case Catalogue::Pose::Idle1ZoomOut:
            cancelInvoke("nahodnaAnimace");
            poses("menu_idle1");
            zoomOut();
            break;
        case Catalogue::Pose::Idle2ZoomIn:
            cancelInvoke("nahodnaAnimace");
            zoomIn();
            poses("menu_idle2");
            break;
        case Catalogue::Pose::HouseView: break;
    }
    const Objects& items = this->*c.items;
    const int current = this->*c.browsing;
    setAll(items, false);
    if (&c != &pendantsCatalogue() || index6 != 0) setOne(items, current, true);
    applyScreen("category");
    qualitySliderObject(false);
    setAll(tlacitkaSipky, false);
    setActive(tlacitkaSipky, {c.arrowPair, c.arrowPair + 1}, true);
    setAll(tlacitkaBuy, false);
    // Choose for what is owned, Buy for what is not; pendants need a collar to hang on.
    if (&c != &pendantsCatalogue() || index6 != 0) shopPair(*this, c, owned(c, current));
    // Collar 0 counts as no collar, so the pendant is hidden with it.
    if (&c == &collarsCatalogue() && index6 == 0) setOne(pendants, index7, false);
}

// Steps through the catalogue in a ring. The count is added before the remainder is taken because
// % of a negative number is negative in C++: with 18 hats, one step back from 0 gives (0 - 1 + 18)
// % 18 = 17. A browsing index out of range starts again from 0.
void mainmenu::browse(const Catalogue& c, int step) {
    if (&c == &pendantsCatalogue() && index6 == 0) return;  // a pendant hangs on a collar
    // This is a reference, so the assignment below moves the menu's own browsing index.
    int& current = this->*c.browsing;
    if (c.items) setOne(this->*c.items, current, false);
    current = ((inRange(c, current) ? current : 0) + step + c.count) % c.count;
    shopPair(*this, c, owned(c, current));
    if (c.items) setOne(this->*c.items, current, true);
    else showCoat(current);
    // The pendant appears or disappears along with the collar being browsed.
    if (&c == &collarsCatalogue()) setOne(pendants, index7, index6 != 0);
}

// Having exactly the price is enough: 500 coins buy a 500-coin hat. With fewer, a sound plays and
// nothing is saved.
void mainmenu::buyItem(const Catalogue& c) {
    PrefStore& prefs = engine().prefs();
    const int item = this->*c.browsing;
    if (!inRange(c, item)) {
        logf("mainmenu: cannot buy {} {}: outside the catalogue", c.name, item);
        return;
    }
    const int coins = prefs.getInt("coins");
    if (coins < c.price) {
        playClip(2);
        return;
    }
    prefs.setInt(ownKey(c, item), 1);
    addCoins(prefs, -c.price);
    // Must follow addCoins, since the caption is built from the saved total.
    nastavCoiny();
    shopPair(*this, c, true);
    playClip(0);
    showGain("-" + std::to_string(c.price));
}

// Wears the browsed item and returns to the main menu. owned also rejects numbers outside the
// catalogue, so a bad index is never saved as worn.
void mainmenu::confirm(const Catalogue& c) {
    const int item = this->*c.browsing;
    if (!owned(c, item)) {  // only what is free or bought is worn
        logf("mainmenu: {} {} is not owned; not worn", c.name, item);
        playClip(2);
        return;
    }
    if (kockaAnimator && !c.reaction.empty()) kockaAnimator->play(c.reaction);
    PrefStore& prefs = engine().prefs();
    const bool isCoat = &c == &coats();
    if (isCoat && inRange(c, item)) prefs.setInt("skin", item);
    returnToMainMenu();
    if (!isCoat && inRange(c, item)) prefs.setInt(c.wornKey, item);
    // Comes after the worn key is written, so the look is rebuilt with the new choice in place.
    reapplyAppearance();
    if (isCoat) loadInterstitial();
}

// Saves the browsed item of each category as worn if its purchase flag is 1, then rebuilds the
// look. Hat 5 on show with "cepice5" at 1 sets "cepice" to 5. A free item normally has no such
// flag, so its worn key is left to confirm.
void mainmenu::reapplyAppearance() {
    PrefStore& prefs = engine().prefs();
    if (inRange(coats(), index) && prefs.getInt(ownKey(coats(), index)) == 1) prefs.setInt("skin", index);
    for (const Catalogue& c : kCatalogues) {
        // Coats are left out here because their index was dealt with above; houses have no worn
        // key to write.
        if (!c.items || c.wornKey.empty()) continue;
        const int browsed = this->*c.browsing;
        if (inRange(c, browsed) && prefs.getInt(ownKey(c, browsed)) == 1) prefs.setInt(c.wornKey, browsed);
    }
    showWornLook();
    applyScreen("appearance");
}

// Starts the camera flight to the house; houseViewOpened shows the buttons five seconds later. The
// layout is captured before anything is hidden, since houseViewClosed restores the screen from it.
void mainmenu::Kocicidum() {
    if (isInvoking("houseViewOpened") || isInvoking("houseViewClosed")) return;  // a flight is under way
    beforeHouseView_ = captureLayout();
    particles(false);
    setAll(tlacitka, false);
    // The view shows the house alone: no screen group stays under it.
    for (const Ref<GameObject>* g : {&main_menus, &DogSelection, &sceneSelection})
        if (*g) (*g)->setActive(false);
    setAll(okno, false);
    setAll(tlacitkaBuy, false);
    setAll(tlacitkaSipky, false);
    if (AnimaceNaKamere) AnimaceNaKamere->play("AniamceKameryVMenu");
    invoke("houseViewOpened", 5);
}

void mainmenu::houseViewOpened() {
    setAll(tlacitkaSipky, false);
    setAll(tlacitkaBuy, false);
    qualitySliderObject(false);
    shopPair(*this, houses(), engine().prefs().getInt("domecek0") == 1);
    setActive(tlacitkaSipky, {houses().arrowPair, houses().arrowPair + 1}, true);
    applyScreen("houseView");
    setOne(kociciDomecky, index3, true);  // the view opens on the browsed house
}

// Starts the flight back. houseViewClosed is scheduled whether or not the clip exists, so the menu
// returns even without an animation.
void mainmenu::Kocicidumzpatky() {
    if (isInvoking("houseViewOpened") || isInvoking("houseViewClosed")) return;
    setAll(tlacitka, false);
    setAll(tlacitkaBuy, false);
    setAll(tlacitkaSipky, false);
    // Backwards from its end; play() would start it over from the beginning.
    if (AnimationClip* clip = AnimaceNaKamere ? AnimaceNaKamere->find("AniamceKameryVMenu") : nullptr) {
        clip->speed = -1;
        clip->time = clip->length;
        clip->enabled = true;
    }
    invoke("houseViewClosed", 5);
}

void mainmenu::houseViewClosed() {
    particles(true);
    if (AnimaceNaKamere) {
        AnimaceNaKamere->stop();
        if (AnimationClip* clip = AnimaceNaKamere->find("AniamceKameryVMenu")) {
            // The way back left the speed at -1; resetting speed and time lets the next opening
            // run forwards from the start.
            clip->speed = 1;
            clip->time = 0;
        }
    }
    // Back to the screen the view was opened from, exactly as it stood.
    setActive(tlacitkaBuy, {houses().choosePair, houses().choosePair + 1}, false);
    setActive(tlacitkaSipky, {houses().arrowPair, houses().arrowPair + 1}, false);
    // Restoring comes after the house buttons are hidden, so any of them that were on in the
    // captured layout come back.
    restoreLayout(beforeHouseView_);
    beforeHouseView_.clear();
}

}  // namespace pb
