/*
 * Runs the shipped menu scene in a real engine, with recording doubles in place of the device, its
 * services and the ads. SetUp builds the engine, openMenu loads the scene and runs its first
 * frame, and a test then calls the menu's operations or clicks its buttons, lets frames pass and
 * reads the saved values, the active objects and what the doubles recorded. The saved values live
 * in the engine, so a second openMenu in the same test acts as the next start of the game on the
 * same store. Values a start must find are therefore written before openMenu, and the menu pointer
 * is fetched again after it.
 */
#include "menu/mainmenu.h"
#include "QuietLog.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/gui/GuiRecorder.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Quality.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UIButton.h"
#include "level/kockaskript.h"
#include "platform/ads/AdSimulation.h"
#include "platform/device/Services.h"
#include "platform/device/TestDevice.h"
#include "platform/device/TestServices.h"
#include "shell/LevelCatalogue.h"
#include "shell/MusicPlayer.h"
#include "support/AppRecordingAds.h"

#include "online/WorkerMenu.h"
#include "platform/rooms/RoomService.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <vector>

using namespace pb;
using pbtest::AppRecordingAds;

namespace {

// The shipped menu scene, with test doubles for the device and its services.
class MenuTest : public ::testing::Test {
protected:
    // Prepares the engine but loads no scene, so a test can still fill the store or change the
    // device before the menu's first start.
    void SetUp() override {
        // The log is one object for the whole process, so lines of earlier tests would otherwise
        // satisfy a later check.
        Log::instance().clearHistory();
        EngineConfig c;
        c.dataDir = PAWBROOK_DATA;
        e = std::make_unique<Engine>(c);
        ASSERT_TRUE(e->scenes().loadCatalogue());
        std::string error;
        ASSERT_TRUE(e->settings().loadFile(std::string(PAWBROOK_DATA) + "/settings.toml", error)) << error;
        // Ownership moves into the engine. The reference that comes back is cast to the double's
        // own type, so the test can read its records; the pointer is good only as long as the
        // engine keeps the device. The services below work the same way.
        dev = static_cast<TestDevice*>(&installDevice(*e, std::make_unique<TestDevice>()));
        notes = static_cast<TestNotifications*>(
            &installService<LocalNotifications>(*e, std::make_unique<TestNotifications>()));
        popup = static_cast<TestRatePopup*>(&installService<RatePopup>(*e, std::make_unique<TestRatePopup>()));
        bridge = static_cast<TestPhoneBridge*>(&installService<PhoneBridge>(*e, std::make_unique<TestPhoneBridge>()));
        sheet = static_cast<TestShareSheet*>(&installService<ShareSheet>(*e, std::make_unique<TestShareSheet>()));
    }

    // Loads the menu and runs its first frame (its start).
    void openMenu(bool withAds = true) {
        // At most one facade per test: it stays for later openMenu calls and its record goes on
        // growing, so tests clear the calls before the part they compare. With withAds false and
        // none installed before, the menu runs without ads.
        if (withAds && !ads) ads = AppRecordingAds::install(*e);
        ASSERT_TRUE(e->scenes().loadSceneNow("menu"));
        frames(1);
        m = e->findObjectOfType<mainmenu>();
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_NE(m, nullptr);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e->frame(1.0 / 60);
    }
    // Rounds to whole frames: 0.25 gives 15, 5.1 gives 306, and 0 gives none at all, so a check
    // after a zero wait sees what the press did at once.
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    PrefStore& prefs() { return e->prefs(); }
    // By path from a root, inactive objects included.
    GameObject* at(const std::string& path) {
        // The search starts behind the leading slash. For "/UI Root/PlayButton" it finds position
        // 8, so the root is "UI Root" and the rest, "PlayButton", is looked up below it. Without a
        // second slash the whole remainder is the root's name and the root itself is returned.
        size_t slash = path.find('/', 1);
        for (GameObject* r : e->roots())
            if (r->name() == path.substr(1, slash - 1))
                return slash == std::string::npos ? r : r->child(path.substr(slash + 1));
        return nullptr;
    }
    // True only when the object and all its parents are on, which means it can be seen. A path
    // that names nothing reads as false.
    bool active(const std::string& path) {
        GameObject* o = at(path);
        return o && o->activeInHierarchy();
    }
    // Looks at the object's own switch only, so it tells which caption set is chosen even while a
    // parent is hidden.
    bool shown(const std::string& path) {
        GameObject* o = at(path);
        return o && o->activeSelf();
    }
    // The position is not checked; it must lie inside the menu's list.
    bool tl(int i) { return m->tlacitka[static_cast<size_t>(i)]->activeSelf(); }
    // A button's click when `what` is its path, else the menu's operation of that name; "" does nothing.
    ::testing::AssertionResult press(const std::string& what) {
        if (what.empty()) return ::testing::AssertionSuccess();
        if (!what.starts_with("/")) {
            // call finds an operation by its name and returns false when there is none, so a
            // misspelt name in a table fails the test instead of doing nothing.
            if (m->call(what)) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "the menu has no operation " << what;
        }
        GameObject* b = at(what);
        if (!b) return ::testing::AssertionFailure() << "no object " << what;
        // The object must carry a button. A click that the button refuses is reported as a
        // failure, apart from a path that leads nowhere.
        if (!b->getComponent<UIButton>()->click()) return ::testing::AssertionFailure() << what << " did not click";
        return ::testing::AssertionSuccess();
    }
    // The placeholder tells a missing object from a label with empty text. An object that exists
    // must have a label.
    std::string label(const std::string& path) {
        GameObject* o = at(path);
        return o ? o->getComponent<UILabel>()->text : "(none)";
    }
    // Counts by each item's own switch, whatever its parents show, and passes over empty
    // references.
    int activeCount(const Objects& list) {
        int n = 0;
        for (auto& o : list) n += o && o->activeSelf();
        return n;
    }

    // Members are destroyed in reverse order, so this one goes last, after the engine has shut
    // down. The plain pointers below own nothing.
    pbtest::QuietLog quiet_;
    std::unique_ptr<Engine> e;
    TestDevice* dev = nullptr;
    TestNotifications* notes = nullptr;
    TestRatePopup* popup = nullptr;
    TestPhoneBridge* bridge = nullptr;
    TestShareSheet* sheet = nullptr;
    AppRecordingAds* ads = nullptr;
    mainmenu* m = nullptr;
};

TEST_F(MenuTest, FreshInstallStartsWithDefaultsConsentAndAds) {
    openMenu();
    EXPECT_EQ(prefs().getInt("coins"), 0);
    EXPECT_EQ(prefs().getInt("language"), 0);
    EXPECT_EQ(prefs().getInt("languageOkno"), 1) << "an English device applies no language";
    EXPECT_EQ(prefs().getInt("dataOkno"), 1);
    EXPECT_FLOAT_EQ(prefs().getFloat("SetMusic"), 0.8f);
    EXPECT_TRUE(active("/UI Root/DataWindow")) << "the consent window opens on the first start";
    EXPECT_EQ(m->index, 0);
    // One item each from the first four lists and none from the pendants, since a pendant needs a
    // collar.
    EXPECT_EQ(activeCount(m->klobouky) + activeCount(m->brejle) + activeCount(m->flags) + activeCount(m->collars) +
                  activeCount(m->pendants),
              4)
        << "only the empty 'none' items of hats, glasses, flags and collars";
    EXPECT_EQ(m->kocka->instanceMaterial().mainTexture, "pet_coat_0");
    // The exact record of the first start, order included: the interstitial is requested before
    // the small banner is shown.
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"LoadInterstitialAd", "ShowSmallBanner"}));
    EXPECT_EQ(label("/UI Root/CoinDisplay/ENG"), "COINS: 0");
    EXPECT_EQ(prefs().getInt("ram"), 2048) << "GetMemory ran before the quality slider";
    // Follows from the memory value above: 2048 is over 600, and in that range the quality
    // slider's handler sets the limit to 0.
    EXPECT_EQ(e->module<Quality>().textureLimit(), 0);

    // The second start leaves the consent window closed.
    openMenu();
    EXPECT_FALSE(active("/UI Root/DataWindow"));
}

TEST_F(MenuTest, AnOldStoreKeepsWhatItHas) {
    // Written by an older version: the first two blocks' markers are there, the rest are not.
    prefs().setInt("ad", 1);
    prefs().setInt("language", 7);
    prefs().setInt("coins", 900);
    // The bare key holds the number of the worn hat; the key with a number behind it says whether
    // that hat is owned.
    prefs().setInt("cepice", 3);
    prefs().setInt("cepice3", 1);
    prefs().setInt("level2", 3);
    openMenu();
    EXPECT_EQ(prefs().getInt("coins"), 900);
    EXPECT_EQ(prefs().getInt("cepice"), 3);
    EXPECT_EQ(prefs().getInt("level2"), 3);
    EXPECT_EQ(prefs().getInt("ad"), 1);
    EXPECT_EQ(prefs().getInt("language"), 7);
    // Each block is checked on its own, so a store that has some of them gets only the others and
    // keeps its coins, hat and stars.
    EXPECT_TRUE(prefs().hasKey("brejle0")) << "the missing blocks are written";
    EXPECT_TRUE(prefs().hasKey("level19"));
    EXPECT_EQ(prefs().getInt("dataOkno"), 1);
    EXPECT_TRUE(m->klobouky[3]->activeSelf()) << "the worn hat shows";
}

TEST_F(MenuTest, AMissingMusicPlayerDoesNotStopTheStart) {
    openMenu();
    ASSERT_NE(MusicPlayer::_instance, nullptr);
    e->destroy(MusicPlayer::_instance->gameObject());
    frames(1);
    for (GameObject* o : e->allObjects())
        if (o->getComponent<MusicPlayer>()) e->destroy(o);
    // A menu file without its music player: start the controller again by hand.
    Log::instance().clearHistory();
    // The static pointer outlives the object it named, so it is emptied by hand before the start
    // runs again.
    MusicPlayer::_instance = nullptr;
    m->start();
    EXPECT_TRUE(Log::instance().contains("mainmenu: no music player; the music volume is not set"));
    EXPECT_EQ(prefs().getInt("dataOkno"), 1) << "the start went on past the volume step";
}

TEST_F(MenuTest, LanguageFromTheDevice) {
    const struct {
        const char* system;
        int language;
        const char* list;
        const char* coins;
    } cases[] = {
        {"German", 7, "GER", "MUNZEN: 0"},     {"French", 9, "FRA", "PIECES DE MONNAIE: 0"},
        {"Portuguese", 2, "BRA", "MOEDAS: 0"}, {"Indonesian", 8, "IND", "KOIN: 0"},
        {"English", 0, "ENG", "COINS: 0"},     {"Japanese", 0, "ENG", "COINS: 0"},
    };
    for (const auto& c : cases) {
        // Empties the store so that every row is a first start; a language saved by the row before
        // would otherwise win over the device's.
        prefs().deleteAll();
        // The second value is the same in every row, so the language must come from the first.
        dev->languageFact = {c.system, "xx"};
        openMenu();
        // Language 0 stands both for English and for a system language without captions, as the
        // Japanese row shows. In both cases nothing counts as applied and languageOkno stays 1; an
        // applied language leaves it 0.
        const bool applied = c.language != 0;
        EXPECT_EQ(prefs().getInt("language"), c.language) << c.system;
        EXPECT_EQ(prefs().getInt("languageOkno"), applied ? 0 : 1) << c.system;
        EXPECT_EQ(label("/UI Root/CoinDisplay/" + std::string(c.list)), c.coins) << c.system;
        EXPECT_TRUE(shown("/UI Root/PlayButton/" + std::string(c.list))) << c.system;
        if (applied) {
            EXPECT_FALSE(shown("/UI Root/PlayButton/ENG")) << c.system;
        }
    }
}

// The language chosen at an earlier start is the menu's at the next one, as it is the levels' and
// the rooms'; a store that never applied one keeps the scene's own captions.
TEST_F(MenuTest, TheSavedLanguageIsShownAgainAtTheNextStart) {
    const struct {
        int language;
        int languageOkno;  // -1: missing, as an older store has it
        const char* list;
        const char* coinsPath;
        const char* coins;
    } cases[] = {
        {1, 0, "RU", "/UI Root/CoinDisplay/RU/ProRu", "55"},
        {7, -1, "GER", "/UI Root/CoinDisplay/GER", "MUNZEN: 55"},
        {0, 0, "ENG", "/UI Root/CoinDisplay/ENG", "COINS: 55"},
    };
    for (const auto& c : cases) {
        prefs().deleteAll();
        prefs().setInt("language", c.language);
        prefs().setInt("coins", 55);
        // A negative value in the table leaves the key unwritten, which is different from writing
        // 0 and is how the German row gets its older store.
        if (c.languageOkno >= 0) prefs().setInt("languageOkno", c.languageOkno);
        openMenu();
        EXPECT_EQ(prefs().getInt("language"), c.language);
        EXPECT_TRUE(shown("/UI Root/PlayButton/" + std::string(c.list))) << c.list;
        // Exactly one of the three sets may be on; the row's own set is skipped here, as it was
        // checked above.
        for (const char* other : {"ENG", "RU", "GER"})
            if (std::string(other) != c.list) {
                EXPECT_FALSE(shown("/UI Root/PlayButton/" + std::string(other))) << c.list;
            }
        // Russian keeps its number in a label of its own below the caption, so its path is one
        // level deeper and its text has no word in it.
        EXPECT_EQ(label(c.coinsPath), c.coins) << c.list;
        EXPECT_FALSE(tl(7)) << "the language panel stays closed";
    }
}

TEST_F(MenuTest, LanguageButtonsSwitchTheCaptionSets) {
    openMenu();
    // Written straight to the store: the label picks the balance up when a language button applies
    // its captions.
    prefs().setInt("coins", 1234);
    m->showLanguages();
    EXPECT_TRUE(tl(7));
    EXPECT_FALSE(tl(2));
    ASSERT_TRUE(m->call("Ru"));
    EXPECT_EQ(prefs().getInt("language"), 1);
    EXPECT_FALSE(tl(7)) << "choosing closes the panel";
    // These belong to the main screen, which opening the language panel had put away in part, as
    // element 2 shows above.
    for (int i : {2, 8, 11, 14, 18, 24, 25}) EXPECT_TRUE(tl(i)) << i;
    EXPECT_TRUE(shown("/UI Root/PlayButton/RU"));
    EXPECT_FALSE(shown("/UI Root/PlayButton/ENG"));
    EXPECT_EQ(label("/UI Root/CoinDisplay/RU/ProRu"), "1234") << "the Russian number stands alone";
    EXPECT_EQ(label("/UI Root/PlayButton/RU"), "ИГРАТЬ");
    ASSERT_TRUE(m->call("ITA"));
    EXPECT_EQ(label("/UI Root/CoinDisplay/ITA"), "MONETE: 1234");
    EXPECT_FALSE(shown("/UI Root/PlayButton/RU"));
    // The operation reads the saved number, so a value without a caption set has to be stored
    // first. All sets are then off, with no fallback to English.
    prefs().setInt("language", 12);
    m->nastavitJazyk();
    EXPECT_FALSE(shown("/UI Root/PlayButton/ITA")) << "an unknown language shows no caption set";
    EXPECT_FALSE(shown("/UI Root/PlayButton/ENG"));
}

TEST_F(MenuTest, ReminderDueIn48HoursInThePlayersLanguage) {
    openMenu();
    const struct {
        int language;
        const char* text;
    } cases[] = {
        {0, "Please come and play with puppy"},
        {1, "Пожалуйста, приходите и играть с щенком"},
        {2, "Por favor, venir a jugar con el perro"},
        {3, "Por favor, venha e jogar com cao"},
        {7, "Bitte kommen und mit dem Hund spielen"},
        {9, "S'il vous plait venir jouer avec un chien"},
        {12, nullptr},
    };
    for (const auto& c : cases) {
        // A leftover reminder that the cancel must remove. Without it, the empty list expected for
        // language 12 would prove nothing.
        notes->list.push_back({99, "old", "old", 5, "", ""});
        prefs().setInt("language", c.language);
        const int cancels = notes->cancels;
        m->scheduleReminder();
        // The cancel comes even when the language has no text and no new reminder follows, so an
        // old one cannot stay behind.
        EXPECT_EQ(notes->cancels, cancels + 1) << "every start cancels first";
        if (!c.text) {
            EXPECT_TRUE(notes->list.empty()) << c.language;
            continue;
        }
        // One entry means that the leftover is gone and exactly one new reminder was added; the
        // later reads of entry 0 depend on it.
        ASSERT_EQ(notes->list.size(), 1u) << c.language;
        const LocalNotification& n = notes->list[0];
        EXPECT_EQ(n.text, c.text);
        EXPECT_EQ(n.title, "Pawbrook");
        // The time is in seconds from now: 48 * 3600 = 172800.
        EXPECT_DOUBLE_EQ(n.due, 172800) << "48 hours";
        EXPECT_EQ(n.sound, "pes");
        EXPECT_EQ(n.icon, "pes64");
    }
}

TEST_F(MenuTest, ShopBuysWithEnoughCoinsOnlyAtEachCataloguesPrice) {
    openMenu();
    const struct {
        const char* open;  // "" for coats, opened by choose
        const char* right;
        const char* buy;
        int price;
        std::string key;  // the ownership key of the item one step right of the worn one
    } cases[] = {
        {"choose", "right", "buy", 2000, "1"},  // coat 1 is free: nothing to buy
        {"choose", "right", "buy", 2000, "2"},
        {"choose2", "right2", "buyHat", 500, "cepice1"},
        {"choose3", "right4", "buyBrejle", 500, "brejle1"},
        {"choose4", "right5", "buyFlags", 500, "flags1"},
        {"choose5", "right6", "buyCollar", 500, "collar1"},
    };
    // Rows build on each other. Opening a category keeps its browsing position, so the first coat
    // row steps from 0 to 1 and the second from 1 to 2.
    for (const auto& c : cases) {
        ASSERT_TRUE(m->call(c.open));
        ASSERT_TRUE(m->call(c.right));
        // The free coat has no purchase to check; its row is there for the step to coat 1.
        if (c.key == "1") continue;
        // One coin short, 1999 for a coat and 499 for the others: the purchase must change neither
        // the coins nor the ownership.
        prefs().setInt("coins", c.price - 1);
        ASSERT_TRUE(m->call(c.buy));
        EXPECT_EQ(prefs().getInt("coins"), c.price - 1) << c.buy;
        EXPECT_EQ(prefs().getInt(c.key), 0) << c.buy;
        // Seven coins over the price, so 7 must remain. That also shows the price was taken once
        // and that the rest was not cleared.
        prefs().setInt("coins", c.price + 7);
        ASSERT_TRUE(m->call(c.buy));
        EXPECT_EQ(prefs().getInt("coins"), 7) << c.buy;
        EXPECT_EQ(prefs().getInt(c.key), 1) << c.buy;
        // Buying again with only 7 coins left must not take the ownership away.
        ASSERT_TRUE(m->call(c.buy));
        EXPECT_EQ(prefs().getInt(c.key), 1) << "ownership only grows";
    }
    // Pendants hang on a collar: their arrows do nothing without one.
    m->index6 = 0;
    // Set by hand to item 0, which is no collar, because the loop above left a bought collar on.
    ASSERT_TRUE(m->call("choose6"));
    EXPECT_FALSE(m->tlacitkaBuy[12]->activeSelf()) << "no pendant choose button without a collar";
    ASSERT_TRUE(m->call("right7"));
    EXPECT_EQ(m->index7, 0);
    // The same arrow moves as soon as a collar is chosen, so the collar was what held it.
    m->index6 = 1;
    ASSERT_TRUE(m->call("right7"));
    EXPECT_EQ(m->index7, 1);
    prefs().setInt("coins", 499);
    ASSERT_TRUE(m->call("buyPendant"));
    EXPECT_EQ(prefs().getInt("pendant1"), 0);
    prefs().setInt("coins", 500);
    ASSERT_TRUE(m->call("buyPendant"));
    EXPECT_EQ(prefs().getInt("pendant1"), 1);
    EXPECT_EQ(prefs().getInt("coins"), 0);
    // Houses cost 5000, house 0 included.
    prefs().setInt("coins", 5000);
    // House 4 is the last one, so a step right wraps to 0. That house is then bought like any
    // other.
    m->index3 = 4;
    ASSERT_TRUE(m->call("right3"));
    EXPECT_EQ(m->index3, 0);
    ASSERT_TRUE(m->call("buyHouse"));
    EXPECT_EQ(prefs().getInt("domecek0"), 1);
    EXPECT_EQ(prefs().getInt("coins"), 0);
}

TEST_F(MenuTest, BrowsingWrapsAndShowsTheRightShopButton) {
    openMenu();
    ASSERT_TRUE(m->call("choose2"));
    EXPECT_TRUE(m->tlacitkaBuy[2]->activeSelf()) << "the hat choose button";
    // The last of 18 hats, 0 to 17. One step right must wrap to 0, and one step left from there
    // must lead back to 17.
    m->index2 = 17;
    ASSERT_TRUE(m->call("right2"));
    EXPECT_EQ(m->index2, 0);
    EXPECT_TRUE(m->klobouky[0]->activeSelf());
    // Shop buttons come in pairs, Choose at an even position and Buy right behind it: 0 and 1 for
    // coats, 2 and 3 for hats. Only one of a pair is on, depending on whether the item shown is
    // free or owned.
    EXPECT_TRUE(m->tlacitkaBuy[2]->activeSelf()) << "hat 0 is free";
    EXPECT_FALSE(m->tlacitkaBuy[3]->activeSelf());
    ASSERT_TRUE(m->call("left2"));
    EXPECT_EQ(m->index2, 17);
    EXPECT_TRUE(m->klobouky[17]->activeSelf());
    EXPECT_FALSE(m->klobouky[0]->activeSelf());
    EXPECT_FALSE(m->tlacitkaBuy[2]->activeSelf()) << "hat 17 is not owned";
    EXPECT_TRUE(m->tlacitkaBuy[3]->activeSelf());

    ASSERT_TRUE(m->call("choose"));
    // The last of nine coats, 0 to 8, so the step right wraps to the first.
    m->index = 8;
    ASSERT_TRUE(m->call("right"));
    EXPECT_EQ(m->index, 0);
    EXPECT_EQ(m->kocka->instanceMaterial().mainTexture, "pet_coat_0");
    EXPECT_TRUE(m->tlacitkaBuy[0]->activeSelf());
    ASSERT_TRUE(m->call("right"));
    EXPECT_TRUE(m->tlacitkaBuy[0]->activeSelf()) << "coat 1 is free";
}

TEST_F(MenuTest, WearingAndTheSavedLookAtTheNextStart) {
    openMenu();
    // Enough for hat 2 at 500 coins, which two steps right from hat 0 reach.
    prefs().setInt("coins", 1000);
    ASSERT_TRUE(m->call("choose2"));
    ASSERT_TRUE(m->call("right2"));
    ASSERT_TRUE(m->call("right2"));
    ASSERT_TRUE(m->call("buyHat"));
    // Confirming glasses after browsing to an owned hat wears the hat as well.
    ASSERT_TRUE(m->call("choose3"));
    ASSERT_TRUE(m->call("chooseGlasses"));
    // The worn keys are written for the browsed items of other categories too, not just for the
    // one confirmed.
    EXPECT_EQ(prefs().getInt("cepice"), 2);
    EXPECT_EQ(prefs().getInt("brejle"), 0);
    EXPECT_TRUE(m->tlacitka[25]->activeSelf());
    EXPECT_EQ(m->kockaAnimator->currentState(), "B_cry");

    // A store can hold a pendant without a collar. The next start must leave the pendant off even
    // though its own number is valid.
    prefs().setInt("collar", 0);
    prefs().setInt("pendant", 5);
    openMenu();
    EXPECT_TRUE(m->klobouky[2]->activeSelf()) << "the worn hat at the next start";
    EXPECT_FALSE(m->pendants[5]->activeSelf()) << "no pendant without a collar";
}

TEST_F(MenuTest, SavedIndicesOutsideTheirCatalogueAreNotWorn) {
    // These keys make the store look already filled. They are written before the start, so the two
    // bad numbers below reach the code that puts the saved look on.
    prefs().setInt("ad", 0);  // an old store: the first-run block is skipped
    prefs().setInt("language", 0);
    prefs().setInt("brejle", 0);
    prefs().setInt("level10", 0);
    prefs().setInt("dataOkno", 1);
    // One number above the hats' range and one below zero for the coats, so both ends are covered;
    // each must fall back to item 0.
    prefs().setInt("cepice", 40);
    prefs().setInt("skin", -3);
    openMenu();
    EXPECT_EQ(m->index2, 0);
    EXPECT_EQ(m->index, 0);
    EXPECT_EQ(activeCount(m->klobouky), 1) << "only the 'none' hat";
    EXPECT_EQ(m->kocka->instanceMaterial().mainTexture, "pet_coat_0");
    EXPECT_TRUE(Log::instance().contains("mainmenu: saved cepice 40 is outside the hats (0..17); not worn"));
    // The fallback happens on screen only. Writing 0 back would lose what the player had saved.
    EXPECT_EQ(prefs().getInt("cepice"), 40) << "the store is left as it is";
}

// The stage shows the level's puppy model: each catalogue's worn item is on the puppy's own slot,
// and every fur part wears the saved coat.
TEST_F(MenuTest, ThePetIsThePuppyWearingTheSavedLook) {
    openMenu();
    struct Worn {
        const char* key;
        int item;
        // A pointer to member lets one table name five different lists of the menu; it is applied
        // to the current menu in the loop below.
        Objects mainmenu::*list;
        const char* slot;  // below the puppy
    };
    const Worn worn[] = {{"cepice", 3, &mainmenu::klobouky, "Head/Hats"},
                         {"brejle", 5, &mainmenu::brejle, "Head/Glasses"},
                         {"flags", 2, &mainmenu::flags, "Neck/Flags"},
                         {"collar", 6, &mainmenu::collars, "Neck/Collars"},
                         {"pendant", 1, &mainmenu::pendants, "Neck/Pendants"}};
    // Written after a first start, so the first-run defaults are already in place and cannot
    // replace these values.
    for (const Worn& w : worn) prefs().setInt(w.key, w.item);
    prefs().setInt("skin", 4);
    openMenu();

    GameObject* puppy = at("/Stage/Pet/Model");
    ASSERT_NE(puppy, nullptr);
    // Every pose the stage plays moves parts that the puppy has.
    const AnimatorGraph* poses = at("/Stage/Pet")->getComponent<Animator>()->graphData();
    ASSERT_NE(poses, nullptr);
    for (const AnimatorState& s : poses->layers[0].states) {
        // A state without tracks would pass the path check below without testing anything.
        EXPECT_FALSE(s.tracks.empty()) << s.name;
        for (const PoseTrack& t : s.tracks)
            EXPECT_NE(at("/Stage/Pet")->transform().find(t.path), nullptr) << s.name << ": " << t.path;
    }
    for (const Worn& w : worn) {
        const Objects& list = m->*w.list;
        GameObject* slot = at(std::string("/Stage/Pet/Model/") + w.slot);
        ASSERT_NE(slot, nullptr) << w.slot;
        // Equal counts together with the parent check below mean that the menu's list and the
        // slot's children match, with no item left out of either.
        ASSERT_EQ(list.size(), slot->transform().children().size()) << w.slot;
        for (size_t i = 0; i < list.size(); ++i) {
            ASSERT_TRUE(list[i]) << w.slot << " " << i;
            EXPECT_EQ(list[i]->parent(), slot) << w.slot << " " << i;
            // On for the worn number and off for all the others, so this checks both that the item
            // shows and that it shows alone.
            EXPECT_EQ(list[i]->activeInHierarchy(), static_cast<int>(i) == w.item) << w.slot << " " << i;
        }
    }

    // Every fur renderer of the puppy is coated, not just one of them; none of its parts is level logic.
    std::set<Renderer*> coated{m->kocka.get()};
    for (const Ref<Renderer>& r : m->coatRenderers) coated.insert(r.get());
    int fur = 0;
    // Walks the whole puppy with a list of parts still to visit, the puppy itself first; each part
    // taken off adds its children.
    std::vector<Transform*> todo{&puppy->transform()};
    while (!todo.empty()) {
        Transform* t = todo.back();
        todo.pop_back();
        for (Transform* c : t->children()) todo.push_back(c);
        EXPECT_EQ(t->gameObject().getComponent<Rigidbody>(), nullptr) << t->gameObject().name();
        EXPECT_EQ(t->gameObject().getComponent<kockaskript>(), nullptr) << t->gameObject().name();
        auto* r = t->gameObject().getComponent<MeshRenderer>();
        // Parts without a mesh or with another material, such as worn items, are not fur and need
        // no coat.
        if (!r || r->material != "pet_fur") continue;
        ++fur;
        EXPECT_TRUE(coated.count(r)) << t->gameObject().name();
        EXPECT_EQ(r->instanceMaterial().mainTexture, "pet_coat_4") << t->gameObject().name();
    }
    // Guards against a walk that finds next to nothing, in which case the checks inside the loop
    // would hardly have run.
    EXPECT_GT(fur, 10);
    // Every fur part was found in the set, so equal sizes mean that the set holds nothing else: no
    // coated renderer lies outside the puppy's fur.
    EXPECT_EQ(coated.size(), static_cast<size_t>(fur));
}

// Stars show what was earned; the first-run mark 4 of a level not opened yet reads as unplayed.
// A level whose scene is not in this build is locked: pressing it loads nothing, writes nothing
// and asks for no ad.
TEST_F(MenuTest, LevelButtonsStarsLocksAndRoutes) {
    openMenu();  // the first run writes the level keys
    prefs().setInt("level2", 2);
    prefs().setInt("level5", 3);
    // The stars are set after the first start and read at this second one.
    openMenu();
    m->play();
    m->playSceneSelection();
    frames(1);
    const struct {
        const char* button;
        int shown;
    } stars[] = {{"1", 0}, {"2", 2}, {"3", 0}, {"5", 3}, {"8", 0}};  // level 3 holds the first-run mark 4
    for (const auto& s : stars) {
        GameObject* b = at(std::string("/UI Root/LevelSelection/Page1/") + s.button);
        ASSERT_NE(b, nullptr) << s.button;
        int shown = 0;
        // Counts the stars by their own switch, so a level with 2 stars must have exactly two of
        // its three on.
        for (int i = 1; i <= 3; ++i) shown += b->child("Star" + std::to_string(i))->activeSelf();
        EXPECT_EQ(shown, s.shown) << s.button;
    }

    int missing = 0;
    for (const LevelEntry& l : levelCatalogue()) {
        // Entries with no positive number are not levels of the selection and have no lock.
        if (l.number <= 0) continue;
        // A scene that is not in the build's list has a negative index. The lock must show exactly
        // then; level 1 has lock 0, hence the number less one.
        const bool inBuild = e->scenes().buildIndexOf(l.scene) >= 0;
        ASSERT_EQ(m->zamky.size(), 19u);
        EXPECT_EQ(m->zamky[static_cast<size_t>(l.number - 1)]->activeSelf(), !inBuild) << l.scene;
        if (inBuild) continue;
        ++missing;
        ads->calls.clear();
        // A level that starts writes 1 here, so a 0 that stays proves the press stopped before
        // that.
        prefs().setInt("single", 0);
        ASSERT_TRUE(m->call(std::string(l.button)));
        seconds(0.5);
        EXPECT_EQ(prefs().getInt("single"), 0) << l.scene;
        EXPECT_TRUE(ads->calls.empty()) << l.scene << " asked for an ad";
        EXPECT_FALSE(m->loadingUI->gameObject()->activeSelf()) << l.scene;
        EXPECT_EQ(e->scenes().activeScene().name, "menu");
        EXPECT_TRUE(active("/UI Root/LevelSelection/LockedNote")) << "the level says it is locked";
        // The note is still up after half a second and gone after 2.6 in all.
        seconds(2.1);
        EXPECT_FALSE(active("/UI Root/LevelSelection/LockedNote"));
    }
    // Skipping ends the test at this point, so the check of a failed load below runs only in a
    // build that lacks a level.
    if (missing == 0) GTEST_SKIP() << "every level's scene is in this build";

    // A load that does not start leaves no slider behind.
    m->loadingUI->gameObject()->setActive(true);
    // The slider was switched on by hand just above, so finding it off proves that the failed load
    // itself put it away.
    m->PlayLoading("no_such_scene");
    frames(10);
    EXPECT_FALSE(m->loadingUI->gameObject()->activeSelf());
}

TEST_F(MenuTest, InterstitialFirstLevelsLoadInTheAfterAdCallback) {
    // This loop has to come first: once a facade is installed, it stays for the rest of the test.
    for (const char* button : {"a1", "a8", "a9"}) {
        openMenu(/*withAds=*/false);
        prefs().setInt("single", 0);
        ASSERT_TRUE(m->call(button));
        // Half a second, longer than the 0.35 s after which the same press has written the value
        // when ads are there.
        frames(30);
        EXPECT_EQ(prefs().getInt("single"), 0) << button << " does nothing without the ad facade";
    }
    const struct {
        const char* button;
        const char* scene;
    } cases[] = {{"a1", "dum1"}, {"a8", "dum1MPZahrada"}, {"a9", "market"}};
    for (const auto& c : cases) {
        if (e->scenes().buildIndexOf(c.scene) < 0) continue;  // locked: see above
        openMenu();
        ads->calls.clear();
        Log::instance().clearHistory();
        prefs().setInt("single", 0);
        ASSERT_TRUE(m->call(c.button));
        // 15 frames: the ad has been asked for, but nothing that belongs after it has happened
        // yet.
        seconds(0.25);
        EXPECT_EQ(prefs().getInt("single"), 0) << "nothing before the overlay's step";
        EXPECT_EQ(ads->calls, std::vector<std::string>{"ShowInterstitialAd"});
        // Six more frames, 21 in all. The saved value, the banner change and the slider belong to
        // the step after the ad, and the level's load starts from there.
        seconds(0.1);
        EXPECT_EQ(prefs().getInt("single"), 1) << c.button;
        EXPECT_EQ(ads->calls,
                  (std::vector<std::string>{"ShowInterstitialAd", "HideMediumBannerEvent", "ShowSmallBanner"}));
        EXPECT_TRUE(m->loadingUI->gameObject()->activeSelf());
        // Time for the load to finish and the scene to switch. The menu pointer is of no use after
        // that until openMenu fetches it again.
        frames(10);
        EXPECT_EQ(e->scenes().activeScene().name, c.scene);
    }
}

TEST_F(MenuTest, OptionsQualityAndTextureLimitFromMemory) {
    openMenu();
    const struct {
        float slider;
        int level;
    } quality[] = {{0, 1}, {0.25f, 2}, {0.5f, 3}, {0.75f, 4}, {1, 5}};
    for (const auto& q : quality) {
        // Sets the value without telling the menu, so the handler is called by hand on the next
        // line. The loop below uses setValue, which calls it by itself.
        m->SetQualityLevelSlider->value = q.slider;
        m->QualityLevelSlider();
        // The level is the slider times 4, plus 1: 0.75 gives 4.
        EXPECT_EQ(e->module<Quality>().level(), q.level) << q.slider;
        EXPECT_FLOAT_EQ(prefs().getFloat("SetQualityLevel"), q.slider);
    }
    // Five steps: a value between them goes to the nearest, and that is what is stored.
    const struct {
        float set, step;
        int level;
    } between[] = {{0.3f, 0.25f, 2}, {0.4f, 0.5f, 3}, {0.1f, 0.0f, 1}, {0.9f, 1.0f, 5}};
    // For example 0.3 * 4 = 1.2 goes to step 1, which is 0.25 and level 2, while 0.4 * 4 = 1.6
    // goes to step 2, which is 0.5 and level 3.
    for (const auto& b : between) {
        m->SetQualityLevelSlider->setValue(b.set);
        EXPECT_FLOAT_EQ(m->SetQualityLevelSlider->value, b.step) << b.set;
        EXPECT_EQ(e->module<Quality>().level(), b.level) << b.set;
        EXPECT_FLOAT_EQ(prefs().getFloat("SetQualityLevel"), b.step) << b.set;
    }
    // The memory rule comes after the level's own texture limit; 400 and 600 megabytes leave that.
    m->SetQualityLevelSlider->setValue(0.5f);
    // The list counts from 0 and the levels from 1, so entry 2 is level 3, the one the slider
    // value 0.5 selects.
    const int levelLimit = Quality::levels()[2].textureLimit;
    const struct {
        int ram;
        int after;
    } memory[] = {{0, 2}, {399, 2}, {400, levelLimit}, {512, 1}, {600, levelLimit}, {601, 0}};
    for (const auto& c : memory) {
        // Puts in a limit that differs from the level's own, so that where the level's limit is
        // expected, the handler must really have set it again.
        e->module<Quality>().setTextureLimit(levelLimit == 1 ? 2 : 1);
        prefs().setInt("ram", c.ram);
        m->QualityLevelSlider();
        EXPECT_EQ(e->module<Quality>().textureLimit(), c.after) << c.ram;
    }
    // A value stored off the steps by an older version is taken to the nearest at the next start.
    prefs().setFloat("SetQualityLevel", 0.3f);
    openMenu();
    EXPECT_FLOAT_EQ(m->SetQualityLevelSlider->value, 0.25f);
    EXPECT_FLOAT_EQ(prefs().getFloat("SetQualityLevel"), 0.25f);
    EXPECT_EQ(e->module<Quality>().level(), 2);
}

TEST_F(MenuTest, RatingByStoreFlavour) {
    openMenu();
    // The flag picks the way to rate: off opens the shop page as a link, on shows the popup with
    // three answers.
    m->amazon = false;
    m->rate();
    ASSERT_EQ(dev->links.size(), 1u);
    EXPECT_EQ(dev->links[0], "https://apps.example.org/details?id=org.pawbrook.game");
    EXPECT_TRUE(popup->shown.empty());
    EXPECT_EQ(prefs().getInt("showToast"), 0);

    m->amazon = true;
    const struct {
        RateResult result;
        int remindBefore;
        int toast, remind;
    } cases[] = {
        {RateResult::Rated, 0, 1, 0},
        {RateResult::Declined, 0, 1, 0},
        {RateResult::RemindLater, 0, 0, 600},
        {RateResult::RemindLater, 10, 1, 600},
    };
    for (const auto& c : cases) {
        // No answer leads to 5, so an expected 0 or 1 must have been written by the answer.
        prefs().setInt("showToast", 5);
        prefs().setInt("remindValue", c.remindBefore);
        m->rate();
        ASSERT_FALSE(popup->shown.empty());
        EXPECT_EQ(popup->shown.back().title, "Rate Us");
        EXPECT_TRUE(popup->shown.back().message.starts_with("Do you like the game?"));
        // The result is handled when the answer arrives, not when the popup opens, so nothing is
        // compared before this call.
        popup->answer(c.result);
        EXPECT_EQ(prefs().getInt("showToast"), c.toast) << rateResultName(c.result);
        EXPECT_EQ(prefs().getInt("remindValue"), c.remind) << rateResultName(c.result);
    }
}

TEST_F(MenuTest, RewardedCoinsShareAndConsent) {
    openMenu();
    // The presses take turns between two kinds of ad, so the third asks for the first kind again.
    for (int press = 0; press < 3; ++press) m->watchVideos();
    // The menu's start has made calls of its own, so only the last three are compared.
    EXPECT_EQ(std::vector<std::string>(ads->calls.end() - 3, ads->calls.end()),
              (std::vector<std::string>{"ShowRewardedVideo", "ShowRewardedInterstitialAd", "ShowRewardedVideo"}));
    // Asking for an ad pays nothing. The coins come when the recorded callback runs, which stands
    // for an ad watched to its end.
    ads->rewards[0]();
    frames(1);
    EXPECT_EQ(prefs().getInt("coins"), 200);
    EXPECT_EQ(label("/UI Root/CoinDisplay/ENG"), "COINS: 200");
    EXPECT_TRUE(active("/UI Root/Gain")) << "the reward shows what it brought";
    EXPECT_EQ(label("/UI Root/Gain/GainText"), "+200");

    m->google();
    EXPECT_EQ(dev->links.back(), "https://social.example.org/groups/pawbrook");
    EXPECT_TRUE(sheet->shared.empty()) << "the share sheet opens a second later";
    // 66 frames, just past the second that the share sheet waits.
    seconds(1.1);
    ASSERT_EQ(sheet->shared.size(), 1u);
    EXPECT_EQ(sheet->shared[0].subject, "Hello Share Intent");
    EXPECT_EQ(sheet->shared[0].text, "Check this super game  https://apps.example.org/details?id=org.pawbrook.game");

    m->vypnoutSbiraniDat();
    EXPECT_FALSE(active("/UI Root/DataWindow"));
    EXPECT_EQ(bridge->full.back().method, "stopLogging");
    EXPECT_TRUE(Log::instance().contains("Call stopLogging\n"));
    m->zobrazitOkno();
    EXPECT_TRUE(active("/UI Root/DataWindow"));
    m->SbiratData();
    EXPECT_EQ(bridge->full.back().method, "startLogging");
}

TEST_F(MenuTest, LobbyReturnsOnceAfterThirtySeconds) {
    openMenu();
    m->vypnoutSbiraniDat();  // the fresh install's consent window is answered (it holds the lobby)
    // Nobody answers at this address: the lobby keeps trying until it closes.
    e->settings().set("rooms.server", "127.0.0.1:9");
    // The lobby component is added to the menu's own object, which is why it is looked up there
    // and only after this call.
    m->play2();
    WorkerMenu* lobby = m->gameObject()->getComponent<WorkerMenu>();
    ASSERT_NE(lobby, nullptr);
    EXPECT_TRUE(lobby->show);
    EXPECT_TRUE(lobby->play2);
    EXPECT_NE(e->module<RoomService>().connectionState(), ConnectionState::Idle);
    EXPECT_TRUE(tl(15));
    EXPECT_FALSE(tl(2));
    EXPECT_TRUE(MusicPlayer::_instance->Reklama);
    ads->calls.clear();
    // One second more than the lobby's time to choose, so it must have closed by itself, with
    // nobody pressing Back.
    seconds(31);
    EXPECT_FALSE(m->odpocet);
    EXPECT_FALSE(lobby->show);
    EXPECT_FALSE(lobby->play2);
    EXPECT_EQ(e->module<RoomService>().connectionState(), ConnectionState::Idle) << "closing disconnects";
    EXPECT_FALSE(tl(15));
    EXPECT_TRUE(tl(2));
    EXPECT_EQ(ads->calls, std::vector<std::string>{"LoadInterstitialAd"}) << "returned once";
    // A second full round. A countdown still running would return again and request another
    // interstitial.
    seconds(31);
    EXPECT_EQ(ads->calls.size(), 1u);
}

// On a fresh install the consent window is open when the player may already open the lobby: the
// window stays whole on top, and the lobby's time to choose waits for the answer.
TEST_F(MenuTest, TheConsentWindowComesBeforeTheLobby) {
    openMenu();
    ASSERT_TRUE(active("/UI Root/DataWindow"));
    e->settings().set("rooms.server", "127.0.0.1:9");  // nobody answers: the panel's full-screen area
    // Looks for the lobby's full-screen area in the text of the last recorded drawing pass. The
    // component's show flag is not enough: it is on behind the window too, while nothing is drawn.
    auto panelDrawn = [&] {
        return static_cast<GuiRecorder&>(Gui::of(*e)).lastPass().text().find("beginArea at 0,0,1280,720") !=
               std::string::npos;
    };
    m->play2();
    WorkerMenu* lobby = m->gameObject()->getComponent<WorkerMenu>();
    ASSERT_NE(lobby, nullptr);
    // Longer than the whole 30 seconds, so the lobby would be closed by now if its time had been
    // running behind the window.
    seconds(40);
    EXPECT_TRUE(m->odpocet) << "the lobby is still open behind the window";
    EXPECT_TRUE(lobby->show);
    EXPECT_EQ(m->cas2, 30);
    EXPECT_FALSE(panelDrawn());
    EXPECT_TRUE(active("/UI Root/DataWindow"));

    ASSERT_TRUE(at("/UI Root/DataWindow/Agree")->getComponent<UIButton>()->click());
    // One frame, so that a new drawing pass is recorded after the click.
    frames(1);
    EXPECT_TRUE(panelDrawn()) << "the answered window lets the panel show";
    // Counted from the answer this is still under 30 seconds, so the lobby must be open although
    // more than a minute has passed since it was opened.
    seconds(28);
    EXPECT_TRUE(m->odpocet) << "a whole time to choose after the answer";
    EXPECT_TRUE(lobby->show);
    // Now 32 seconds after the answer, past the end of the countdown.
    seconds(4);
    EXPECT_FALSE(m->odpocet);
    EXPECT_FALSE(lobby->show);
}

TEST_F(MenuTest, ZoomByCategory) {
    openMenu();
    const struct {
        const char* open;
        bool zoomed;
    } cases[] = {{"choose3", true},  {"choose", false}, {"choose5", true},
                 {"choose2", false}, {"choose6", true}, {"choose4", false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(m->call(c.open));
        EXPECT_EQ(m->zazoomovany, c.zoomed) << c.open;
        EXPECT_EQ(m->kockaAnimPostavi->getBool("postavi"), c.zoomed) << c.open;
    }
}

// The screens of the menu: each step is a press, and afterwards exactly the named elements of
// the screen it leads to are on screen, none of another screen's.
TEST_F(MenuTest, EveryScreenChangeShowsExactlyItsScreen) {
    prefs().setInt("coins", 0);
    openMenu();
    // On a fresh store the consent window is open and holds things back, so it is answered before
    // any screen is compared.
    ASSERT_TRUE(m->call("SbiratData"));  // the consent window, answered
    // Short names for the elements that the steps speak of. The words in a step must be spelt as
    // they are here, and each element of this list is checked after every step.
    const std::vector<std::pair<std::string, std::string>> elements = {
        {"play", "/UI Root/PlayButton"},
        {"online", "/UI Root/OnlineButton"},
        {"exit", "/UI Root/ExitButton"},
        {"promo", "/UI Root/MainTitle/Promo"},
        {"coins", "/UI Root/CoinDisplay"},
        {"freecoins", "/UI Root/FreeCoinsButton"},
        {"house", "/UI Root/HouseButton"},
        {"options", "/UI Root/OptionsButton"},
        {"levelsgo", "/UI Root/PetSelection/LevelsGo"},
        {"petback", "/UI Root/PetSelection/ShopBack"},
        {"coats", "/UI Root/CoatsButton"},
        {"hats", "/UI Root/HatsButton"},
        {"shopframe", "/UI Root/ShopFrame"},
        {"hatarrow", "/UI Root/Shop/Hats/Right_klobouky"},
        {"coatarrow", "/UI Root/Shop/Coats/Right_textury"},
        {"page1", "/UI Root/LevelSelection/Page1"},
        {"page2", "/UI Root/LevelSelection/Page2"},
        {"levelsback", "/UI Root/LevelSelection/LevelsBack"},
        {"houseback", "/UI Root/HouseBack"},
        {"housearrow", "/UI Root/Shop/Houses/Right_kociciDomecky"},
        {"optionspanel", "/UI Root/OptionsPanel"},
        {"languages", "/UI Root/LanguagePanel"},
        {"lobby", "/UI Root/LobbyPanel"},
    };
    const std::string mainMenu = "play online exit promo coins freecoins house options";
    const std::string top = "coins freecoins house options";
    const struct {
        const char* press;  // an operation of the menu, or a button's path
        double wait;        // seconds to run afterwards
        std::string shown;
    } steps[] = {
        {"", 0, mainMenu},
        {"play", 0, top + " levelsgo petback"},
        {"/UI Root/PetSelection/Wardrobe", 0, "coins house levelsgo petback coats hats shopframe coatarrow"},
        {"/UI Root/HatsButton", 0, "coins house levelsgo petback coats hats shopframe hatarrow"},
        {"back", 0, mainMenu},
        // Dress, Wardrobe, Back, then Levels: the level screen opens on its first page.
        {"play", 0, top + " levelsgo petback"},
        {"/UI Root/PetSelection/Wardrobe", 0, "coins house levelsgo petback coats hats shopframe coatarrow"},
        {"/UI Root/PetSelection/ShopBack", 0, mainMenu},
        {"play", 0, top + " levelsgo petback"},
        {"playSceneSelection", 0, top + " page1 levelsback"},
        {"nextLevels", 0, top + " page2 levelsback"},
        {"SceneBack", 0.4, top + " levelsgo petback"},
        {"back", 0, mainMenu},
        {"Options", 0, "play online exit promo coins house optionspanel"},
        {"Options", 0, mainMenu},
        {"showLanguages", 0, "play online exit promo coins languages"},
        {"USA", 0, mainMenu},
        {"play2", 0, "lobby"},
        {"play3", 0, mainMenu},
        // The pet-house view from the main menu, and back to it as it was.
        {"/UI Root/HouseButton", 0, ""},
        {"", 5.1, "coins shopframe houseback housearrow"},
        {"/UI Root/HouseBack", 0, ""},
        {"", 5.1, mainMenu},
        // ... and from the wardrobe, back to the wardrobe.
        {"play", 0, top + " levelsgo petback"},
        {"/UI Root/PetSelection/Wardrobe", 0, "coins house levelsgo petback coats hats shopframe coatarrow"},
        {"/UI Root/HatsButton", 0, "coins house levelsgo petback coats hats shopframe hatarrow"},
        {"/UI Root/HouseButton", 5.1, "coins shopframe houseback housearrow"},
        {"/UI Root/HouseBack", 5.1, "coins house levelsgo petback coats hats shopframe hatarrow"},
        {"chooseHat", 0, mainMenu},
        // From the wardrobe straight to the levels: the wardrobe closes.
        {"play", 0, top + " levelsgo petback"},
        {"/UI Root/PetSelection/Wardrobe", 0, "coins house levelsgo petback coats hats shopframe coatarrow"},
        {"/UI Root/PetSelection/LevelsGo", 0, top + " page1 levelsback"},
        {"SceneBack", 0.4, top + " levelsgo petback"},
    };
    int n = 0;
    for (const auto& step : steps) {
        const std::string what = std::to_string(n++) + " " + (*step.press ? step.press : "(wait)");
        ASSERT_TRUE(press(step.press)) << what;
        seconds(step.wait);
        std::set<std::string> expected;
        std::istringstream words(step.shown);
        for (std::string w; words >> w;) expected.insert(w);
        // Checks both directions: an element is on screen if the step names it, and off if it does
        // not. An empty text therefore means that none of them may show.
        for (const auto& [name, path] : elements)
            EXPECT_EQ(active(path), expected.count(name) == 1) << "after " << what << ": " << name;
    }
}

// Leaving the wardrobe puts the saved look back: what was only browsed comes off.
TEST_F(MenuTest, LeavingTheWardrobeWearsTheSavedLookAgain) {
    openMenu();  // the first run
    // Set between two starts: the first fills the store with its defaults, the second puts hat 3
    // on.
    prefs().setInt("cepice", 3);
    prefs().setInt("cepice3", 1);
    openMenu();
    m->play();
    m->choose();
    ASSERT_TRUE(m->call("right"));
    ASSERT_TRUE(m->call("right"));  // coat 2, not bought
    ASSERT_TRUE(m->call("choose2"));
    ASSERT_TRUE(m->call("right2"));  // hat 4, not bought
    EXPECT_TRUE(m->klobouky[4]->activeSelf());
    EXPECT_EQ(m->kocka->instanceMaterial().mainTexture, "pet_coat_2");
    // Neither item was bought or confirmed, so leaving must take both off and must not touch the
    // saved number.
    m->back();
    EXPECT_FALSE(m->klobouky[4]->activeSelf());
    EXPECT_TRUE(m->klobouky[3]->activeSelf());
    EXPECT_EQ(m->kocka->instanceMaterial().mainTexture, "pet_coat_0");
    EXPECT_EQ(prefs().getInt("cepice"), 3);
    // ... and so does going on to the levels from the wardrobe.
    m->play();
    ASSERT_TRUE(m->call("choose2"));
    ASSERT_TRUE(m->call("right2"));
    // Leaving put hat 3 back on the puppy but kept the browsing position at 4, so one step right
    // shows hat 5.
    EXPECT_TRUE(m->klobouky[5]->activeSelf());
    m->playSceneSelection();
    EXPECT_FALSE(m->klobouky[5]->activeSelf());
    EXPECT_TRUE(m->klobouky[3]->activeSelf());
}

// Only what is free or bought can be worn: reopening a category shows Buy for an item not owned,
// and confirming it is refused. A purchase shows what it cost.
TEST_F(MenuTest, WhatIsNotOwnedShowsBuyAndCannotBeWorn) {
    openMenu();
    const struct {
        const char* open;
        const char* right;
        const char* other;
        const char* confirm;
        // The position of the category's Choose button; its Buy button is the next one.
        int choosePair;
        const char* wornKey;
        const char* ownKey;
        int steps;  // to the first item not owned
    } cases[] = {
        {"choose2", "right2", "choose3", "chooseHat", 2, "cepice", "cepice1", 1},
        {"choose", "right", "choose2", "chooseCat", 0, "skin", "2", 2},
        {"choose4", "right5", "choose2", "chooseFlag", 8, "flags", "flags1", 1},
    };
    for (const auto& c : cases) {
        m->play();
        ASSERT_TRUE(m->call(c.open));
        for (int i = 0; i < c.steps; ++i) ASSERT_TRUE(m->call(c.right));
        EXPECT_TRUE(m->tlacitkaBuy[static_cast<size_t>(c.choosePair + 1)]->activeSelf()) << c.open;
        // Opening another category and coming back must not offer Choose again for the item still
        // being browsed.
        ASSERT_TRUE(m->call(c.other));
        ASSERT_TRUE(m->call(c.open));
        EXPECT_FALSE(m->tlacitkaBuy[static_cast<size_t>(c.choosePair)]->activeSelf()) << c.open << ": no Choose";
        EXPECT_TRUE(m->tlacitkaBuy[static_cast<size_t>(c.choosePair + 1)]->activeSelf()) << c.open << ": Buy";
        // The operation is called directly although its button is hidden, so the refusal must come
        // from the operation itself.
        ASSERT_TRUE(m->call(c.confirm));
        EXPECT_EQ(prefs().getInt(c.wornKey), 0) << c.confirm << " wore what is not owned";
        EXPECT_EQ(prefs().getInt(c.ownKey), 0);
        m->back();
    }
    prefs().setInt("coins", 600);
    m->play();
    ASSERT_TRUE(m->call("choose2"));
    // The hats are still at number 1 from the first row, since leaving keeps the browsing
    // position; this buys that hat.
    ASSERT_TRUE(m->call("buyHat"));
    EXPECT_TRUE(active("/UI Root/Gain"));
    EXPECT_EQ(label("/UI Root/Gain/GainText"), "-500");
    // The price shown beside the balance goes away by itself within about two seconds.
    seconds(2.1);
    EXPECT_FALSE(active("/UI Root/Gain"));
}

// The exit question: EXIT asks, NO closes the question and puts the main screen back, YES quits.
TEST_F(MenuTest, ExitAsksFirstAndNoGoesBack) {
    openMenu();
    GameObject* exitButton = at("/UI Root/ExitButton");
    ASSERT_TRUE(exitButton->getComponent<UIButton>()->click());
    EXPECT_TRUE(active("/UI Root/ExitPanel/Question"));
    EXPECT_FALSE(active("/UI Root/MainTitle/Promo"));
    EXPECT_EQ(dev->quitCalls, 0);
    // Drops what the start recorded, so the one call compared below comes from the answer NO.
    ads->calls.clear();
    ASSERT_TRUE(at("/UI Root/ExitPanel/Question/NoButton")->getComponent<UIButton>()->click());
    EXPECT_FALSE(active("/UI Root/ExitPanel/Question"));
    EXPECT_TRUE(active("/UI Root/MainTitle/Promo"));
    EXPECT_EQ(ads->calls, std::vector<std::string>{"LoadInterstitialAd"});
    // The question can be asked again after a NO, and only the YES reaches the device: the count
    // was 0 after the first question and is 1 at the end.
    ASSERT_TRUE(exitButton->getComponent<UIButton>()->click());
    ASSERT_TRUE(at("/UI Root/ExitPanel/Question/YesButton")->getComponent<UIButton>()->click());
    EXPECT_EQ(dev->quitCalls, 1);
}

// Logging runs only after the player agreed; a decline holds across scene starts until the
// player changes it from the options.
TEST_F(MenuTest, ConsentIsAskedFirstAndKept) {
    // Searches everything the bridge has recorded in this test. The record is not emptied until
    // the end, so each false result covers all the starts before it as well.
    auto startedLogging = [&] {
        for (const auto& c : bridge->full)
            if (c.method == "startLogging") return true;
        return false;
    };
    openMenu();
    EXPECT_TRUE(active("/UI Root/DataWindow"));
    EXPECT_FALSE(startedLogging()) << "no logging before the window is answered";
    openMenu();
    EXPECT_FALSE(startedLogging()) << "nor at the next start without an answer";
    m->vypnoutSbiraniDat();
    // The saved answer: 2 is a decline and 1 an agreement.
    EXPECT_EQ(prefs().getInt("dataConsent"), 2);
    openMenu();
    EXPECT_FALSE(startedLogging()) << "a decline holds";
    m->Options();
    ASSERT_TRUE(at("/UI Root/OptionsPanel/DataButton")->getComponent<UIButton>()->click());
    EXPECT_TRUE(active("/UI Root/DataWindow"));
    ASSERT_TRUE(at("/UI Root/DataWindow/Agree")->getComponent<UIButton>()->click());
    EXPECT_EQ(prefs().getInt("dataConsent"), 1);
    // Emptied so that a startLogging found below can come only from the next start, not from the
    // press on Agree.
    bridge->full.clear();
    openMenu();
    EXPECT_TRUE(startedLogging()) << "an agreement starts logging at the scene's start";
}

// One coin display: in every language the balance is written once on screen.
TEST_F(MenuTest, TheBalanceShowsOnceInEveryLanguage) {
    openMenu();
    prefs().setInt("coins", 4321);
    for (const char* button : {"USA", "Ru", "BRA", "ESP", "TUR", "POL", "ITA", "GER", "IND", "FRA"}) {
        ASSERT_TRUE(m->call(button));
        frames(1);
        int shown = 0;
        for (GameObject* o : e->allObjects())
            if (auto* l = o->getComponent<UILabel>(); l && o->activeInHierarchy())
                shown += l->text.find("4321") != std::string::npos;
        EXPECT_EQ(shown, 1) << button;
    }
}

// The small banner stands at the top centre of the screen, where the menu shows it; no button of
// any screen lies under it. The whole interface is laid out on the one reference screen that every
// window shows scaled evenly, so this holds at every window shape.
TEST_F(MenuTest, NoScreenPutsAButtonUnderTheTopBanner) {
    openMenu();
    ASSERT_TRUE(m->call("SbiratData"));
    // Both this and the buttons' rectangles are measured on the same reference screen, so they can
    // be compared directly.
    const Rect banner = bannerRect(BannerSize::AnchoredAdaptive, AdPosition::Top);
    const auto overlaps = [](const Rect& a, const Rect& b) {
        // Strict comparisons: rectangles that only touch do not overlap. A button that begins at
        // 90 under a banner that ends at 90 gives 90 < 90, which is false.
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    const struct {
        const char* press;  // an operation of the menu, or a button's path
        double wait;
        std::vector<std::string> expected;  // buttons this screen shows, so the check has something to look at
    } screens[] = {
        {"",
         0,
         {"FreeCoinsButton", "OptionsButton", "LanguageButton", "RateButton", "MoreGamesButton", "VideoButton",
          "HouseButton", "PlayButton"}},
        {"play", 0, {"FreeCoinsButton", "OptionsButton", "HouseButton", "LevelsGo"}},
        {"/UI Root/PetSelection/Wardrobe", 0, {"HouseButton", "CoatsButton"}},
        {"/UI Root/HatsButton", 0, {"HouseButton", "Right_klobouky"}},
        {"back", 0, {"PlayButton"}},
        {"play", 0, {"LevelsGo"}},
        {"playSceneSelection", 0, {"FreeCoinsButton", "1", "LevelsBack"}},
        {"nextLevels", 0, {"11", "LevelsBack"}},
        {"SceneBack", 0.4, {"LevelsGo"}},
        {"back", 0, {"PlayButton"}},
        {"Options", 0, {"CloseOptions", "HouseButton"}},
        {"Options", 0, {"OptionsButton"}},
        {"showLanguages", 0, {"LangRu"}},
        {"USA", 0, {"LanguageButton"}},
        {"play2", 0, {"LobbyBack"}},
        {"play3", 0, {"PlayButton"}},
        {"/UI Root/HouseButton", 5.1, {"HouseBack"}},
    };
    int n = 0;
    for (const auto& screen : screens) {
        const std::string what = std::to_string(n++) + " " + (*screen.press ? screen.press : "(start)");
        ASSERT_TRUE(press(screen.press)) << what;
        seconds(screen.wait);
        std::set<std::string> seen;
        for (GameObject* o : e->allObjects()) {
            auto* b = o->getComponent<UIButton>();
            // Every visible button is measured, including those the table does not name.
            if (!b || !o->activeInHierarchy()) continue;
            seen.insert(o->name());
            const Rect r = b->screenRect();
            EXPECT_FALSE(overlaps(r, banner)) << "after " << what << ": " << o->path() << " at " << r.x << "," << r.y
                                              << " " << r.width << "x" << r.height;
        }
        // Without this, a screen that failed to open would pass, having no button to overlap the
        // banner.
        for (const std::string& name : screen.expected) EXPECT_EQ(seen.count(name), 1u) << what << ": " << name;
    }
}

}  // namespace
