#include "menu/mainmenu.h"
#include "QuietLog.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Quality.h"
#include "engine/scene/SceneManager.h"
#include "level/kockaskript.h"
#include "platform/device/Services.h"
#include "platform/device/TestDevice.h"
#include "platform/device/TestServices.h"
#include "shell/MusicPlayer.h"
#include "support/AppRecordingAds.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace pb;
using pbtest::AppRecordingAds;

namespace {

// The shipped menu scene, with test doubles for the device and its services.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::instance().clearHistory();
        EngineConfig c;
        c.dataDir = PAWBROOK_DATA;
        e = std::make_unique<Engine>(c);
        ASSERT_TRUE(e->scenes().loadCatalogue());
        std::string error;
        ASSERT_TRUE(e->settings().loadFile(std::string(PAWBROOK_DATA) + "/settings.toml", error)) << error;
        dev = static_cast<TestDevice*>(&installDevice(*e, std::make_unique<TestDevice>()));
        notes = static_cast<TestNotifications*>(
            &installService<LocalNotifications>(*e, std::make_unique<TestNotifications>()));
        popup = static_cast<TestRatePopup*>(&installService<RatePopup>(*e, std::make_unique<TestRatePopup>()));
        bridge = static_cast<TestPhoneBridge*>(&installService<PhoneBridge>(*e, std::make_unique<TestPhoneBridge>()));
        sheet = static_cast<TestShareSheet*>(&installService<ShareSheet>(*e, std::make_unique<TestShareSheet>()));
    }

    // Loads the menu and runs its first frame (its start).
    void openMenu(bool withAds = true) {
        if (withAds && !ads) ads = AppRecordingAds::install(*e);
        ASSERT_TRUE(e->scenes().loadSceneNow("menu"));
        frames(1);
        m = e->findObjectOfType<mainmenu>();
        ASSERT_NE(m, nullptr);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e->frame(1.0 / 60);
    }
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    PrefStore& prefs() { return e->prefs(); }
    // By path from a root, inactive objects included.
    GameObject* at(const std::string& path) {
        size_t slash = path.find('/', 1);
        for (GameObject* r : e->roots())
            if (r->name() == path.substr(1, slash - 1))
                return slash == std::string::npos ? r : r->child(path.substr(slash + 1));
        return nullptr;
    }
    bool active(const std::string& path) {
        GameObject* o = at(path);
        return o && o->activeInHierarchy();
    }
    bool shown(const std::string& path) {
        GameObject* o = at(path);
        return o && o->activeSelf();
    }
    bool tl(int i) { return m->tlacitka[static_cast<size_t>(i)]->activeSelf(); }
    std::string label(const std::string& path) {
        GameObject* o = at(path);
        return o ? o->getComponent<UILabel>()->text : "(none)";
    }
    int activeCount(const Objects& list) {
        int n = 0;
        for (auto& o : list) n += o && o->activeSelf();
        return n;
    }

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
    EXPECT_EQ(activeCount(m->klobouky) + activeCount(m->brejle) + activeCount(m->flags) + activeCount(m->collars) +
                  activeCount(m->pendants),
              4)
        << "only the empty 'none' items of hats, glasses, flags and collars";
    EXPECT_EQ(m->kocka->instanceMaterial().mainTexture, "pet_coat_0");
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"LoadInterstitialAd", "ShowSmallBanner"}));
    EXPECT_EQ(label("/UI Root/Coins"), "0");
    EXPECT_EQ(prefs().getInt("ram"), 2048) << "GetMemory ran before the quality slider";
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
    prefs().setInt("cepice", 3);
    prefs().setInt("cepice3", 1);
    prefs().setInt("level2", 3);
    openMenu();
    EXPECT_EQ(prefs().getInt("coins"), 900);
    EXPECT_EQ(prefs().getInt("cepice"), 3);
    EXPECT_EQ(prefs().getInt("level2"), 3);
    EXPECT_EQ(prefs().getInt("ad"), 1);
    EXPECT_EQ(prefs().getInt("language"), 7);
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
        prefs().deleteAll();
        dev->languageFact = {c.system, "xx"};
        openMenu();
        const bool applied = c.language != 0;
        EXPECT_EQ(prefs().getInt("language"), c.language) << c.system;
        EXPECT_EQ(prefs().getInt("languageOkno"), applied ? 0 : 1) << c.system;
        EXPECT_EQ(label("/UI Root/CoinsPanel/" + std::string(c.list)), c.coins) << c.system;
        EXPECT_TRUE(shown("/UI Root/LevelsButton/" + std::string(c.list))) << c.system;
        if (applied) {
            EXPECT_FALSE(shown("/UI Root/LevelsButton/ENG")) << c.system;
        }
    }
}

TEST_F(MenuTest, LanguageButtonsSwitchTheCaptionSets) {
    openMenu();
    prefs().setInt("coins", 1234);
    m->showLanguages();
    EXPECT_TRUE(tl(7));
    EXPECT_FALSE(tl(2));
    ASSERT_TRUE(m->call("Ru"));
    EXPECT_EQ(prefs().getInt("language"), 1);
    EXPECT_FALSE(tl(7)) << "choosing closes the panel";
    for (int i : {2, 8, 11, 14, 18, 24, 25}) EXPECT_TRUE(tl(i)) << i;
    EXPECT_TRUE(shown("/UI Root/LevelsButton/RU"));
    EXPECT_FALSE(shown("/UI Root/LevelsButton/ENG"));
    EXPECT_EQ(label("/UI Root/CoinsPanel/ProRu"), "1234") << "the Russian number stands alone";
    EXPECT_EQ(label("/UI Root/LevelsButton/RU"), "ИГРАТЬ");
    ASSERT_TRUE(m->call("ITA"));
    EXPECT_EQ(label("/UI Root/CoinsPanel/ITA"), "MONETE: 1234");
    EXPECT_FALSE(shown("/UI Root/LevelsButton/RU"));
    prefs().setInt("language", 12);
    m->nastavitJazyk();
    EXPECT_FALSE(shown("/UI Root/LevelsButton/ITA")) << "an unknown language shows no caption set";
    EXPECT_FALSE(shown("/UI Root/LevelsButton/ENG"));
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
        notes->list.push_back({99, "old", "old", 5, "", ""});
        prefs().setInt("language", c.language);
        const int cancels = notes->cancels;
        m->scheduleReminder();
        EXPECT_EQ(notes->cancels, cancels + 1) << "every start cancels first";
        if (!c.text) {
            EXPECT_TRUE(notes->list.empty()) << c.language;
            continue;
        }
        ASSERT_EQ(notes->list.size(), 1u) << c.language;
        const LocalNotification& n = notes->list[0];
        EXPECT_EQ(n.text, c.text);
        EXPECT_EQ(n.title, "Pawbrook");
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
    for (const auto& c : cases) {
        ASSERT_TRUE(m->call(c.open));
        ASSERT_TRUE(m->call(c.right));
        if (c.key == "1") continue;
        prefs().setInt("coins", c.price - 1);
        ASSERT_TRUE(m->call(c.buy));
        EXPECT_EQ(prefs().getInt("coins"), c.price - 1) << c.buy;
        EXPECT_EQ(prefs().getInt(c.key), 0) << c.buy;
        prefs().setInt("coins", c.price + 7);
        ASSERT_TRUE(m->call(c.buy));
        EXPECT_EQ(prefs().getInt("coins"), 7) << c.buy;
        EXPECT_EQ(prefs().getInt(c.key), 1) << c.buy;
        ASSERT_TRUE(m->call(c.buy));
        EXPECT_EQ(prefs().getInt(c.key), 1) << "ownership only grows";
    }
    // Pendants hang on a collar: their arrows do nothing without one.
    m->index6 = 0;
    ASSERT_TRUE(m->call("choose6"));
    EXPECT_FALSE(m->tlacitkaBuy[12]->activeSelf()) << "no pendant choose button without a collar";
    ASSERT_TRUE(m->call("right7"));
    EXPECT_EQ(m->index7, 0);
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
    m->index2 = 17;
    ASSERT_TRUE(m->call("right2"));
    EXPECT_EQ(m->index2, 0);
    EXPECT_TRUE(m->klobouky[0]->activeSelf());
    EXPECT_TRUE(m->tlacitkaBuy[2]->activeSelf()) << "hat 0 is free";
    EXPECT_FALSE(m->tlacitkaBuy[3]->activeSelf());
    ASSERT_TRUE(m->call("left2"));
    EXPECT_EQ(m->index2, 17);
    EXPECT_TRUE(m->klobouky[17]->activeSelf());
    EXPECT_FALSE(m->klobouky[0]->activeSelf());
    EXPECT_FALSE(m->tlacitkaBuy[2]->activeSelf()) << "hat 17 is not owned";
    EXPECT_TRUE(m->tlacitkaBuy[3]->activeSelf());

    ASSERT_TRUE(m->call("choose"));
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
    prefs().setInt("coins", 1000);
    ASSERT_TRUE(m->call("choose2"));
    ASSERT_TRUE(m->call("right2"));
    ASSERT_TRUE(m->call("right2"));
    ASSERT_TRUE(m->call("buyHat"));
    // Confirming glasses after browsing to an owned hat wears the hat as well.
    ASSERT_TRUE(m->call("choose3"));
    ASSERT_TRUE(m->call("chooseGlasses"));
    EXPECT_EQ(prefs().getInt("cepice"), 2);
    EXPECT_EQ(prefs().getInt("brejle"), 0);
    EXPECT_TRUE(m->tlacitka[25]->activeSelf());
    EXPECT_EQ(m->kockaAnimator->currentState(), "B_cry");

    prefs().setInt("collar", 0);
    prefs().setInt("pendant", 5);
    openMenu();
    EXPECT_TRUE(m->klobouky[2]->activeSelf()) << "the worn hat at the next start";
    EXPECT_FALSE(m->pendants[5]->activeSelf()) << "no pendant without a collar";
}

TEST_F(MenuTest, SavedIndicesOutsideTheirCatalogueAreNotWorn) {
    prefs().setInt("ad", 0);  // an old store: the first-run block is skipped
    prefs().setInt("language", 0);
    prefs().setInt("brejle", 0);
    prefs().setInt("level10", 0);
    prefs().setInt("dataOkno", 1);
    prefs().setInt("cepice", 40);
    prefs().setInt("skin", -3);
    openMenu();
    EXPECT_EQ(m->index2, 0);
    EXPECT_EQ(m->index, 0);
    EXPECT_EQ(activeCount(m->klobouky), 1) << "only the 'none' hat";
    EXPECT_EQ(m->kocka->instanceMaterial().mainTexture, "pet_coat_0");
    EXPECT_TRUE(Log::instance().contains("mainmenu: saved cepice 40 is outside the hats (0..17); not worn"));
    EXPECT_EQ(prefs().getInt("cepice"), 40) << "the store is left as it is";
}

// The stage shows the level's puppy model: each catalogue's worn item is on the puppy's own slot,
// and every fur part wears the saved coat.
TEST_F(MenuTest, ThePetIsThePuppyWearingTheSavedLook) {
    openMenu();
    struct Worn {
        const char* key;
        int item;
        Objects mainmenu::*list;
        const char* slot;  // below the puppy
    };
    const Worn worn[] = {{"cepice", 3, &mainmenu::klobouky, "Head/Hats"},
                         {"brejle", 5, &mainmenu::brejle, "Head/Glasses"},
                         {"flags", 2, &mainmenu::flags, "Neck/Flags"},
                         {"collar", 6, &mainmenu::collars, "Neck/Collars"},
                         {"pendant", 1, &mainmenu::pendants, "Neck/Pendants"}};
    for (const Worn& w : worn) prefs().setInt(w.key, w.item);
    prefs().setInt("skin", 4);
    openMenu();

    GameObject* puppy = at("/Stage/Pet/Model");
    ASSERT_NE(puppy, nullptr);
    // Every pose the stage plays moves parts that the puppy has.
    const AnimatorGraph* poses = at("/Stage/Pet")->getComponent<Animator>()->graphData();
    ASSERT_NE(poses, nullptr);
    for (const AnimatorState& s : poses->layers[0].states) {
        EXPECT_FALSE(s.tracks.empty()) << s.name;
        for (const PoseTrack& t : s.tracks)
            EXPECT_NE(at("/Stage/Pet")->transform().find(t.path), nullptr) << s.name << ": " << t.path;
    }
    for (const Worn& w : worn) {
        const Objects& list = m->*w.list;
        GameObject* slot = at(std::string("/Stage/Pet/Model/") + w.slot);
        ASSERT_NE(slot, nullptr) << w.slot;
        ASSERT_EQ(list.size(), slot->transform().children().size()) << w.slot;
        for (size_t i = 0; i < list.size(); ++i) {
            ASSERT_TRUE(list[i]) << w.slot << " " << i;
            EXPECT_EQ(list[i]->parent(), slot) << w.slot << " " << i;
            EXPECT_EQ(list[i]->activeInHierarchy(), static_cast<int>(i) == w.item) << w.slot << " " << i;
        }
    }

    // Every fur renderer of the puppy is coated, not just one of them; none of its parts is level logic.
    std::set<Renderer*> coated{m->kocka.get()};
    for (const Ref<Renderer>& r : m->coatRenderers) coated.insert(r.get());
    int fur = 0;
    std::vector<Transform*> todo{&puppy->transform()};
    while (!todo.empty()) {
        Transform* t = todo.back();
        todo.pop_back();
        for (Transform* c : t->children()) todo.push_back(c);
        EXPECT_EQ(t->gameObject().getComponent<Rigidbody>(), nullptr) << t->gameObject().name();
        EXPECT_EQ(t->gameObject().getComponent<kockaskript>(), nullptr) << t->gameObject().name();
        auto* r = t->gameObject().getComponent<MeshRenderer>();
        if (!r || r->material != "pet_fur") continue;
        ++fur;
        EXPECT_TRUE(coated.count(r)) << t->gameObject().name();
        EXPECT_EQ(r->instanceMaterial().mainTexture, "pet_coat_4") << t->gameObject().name();
    }
    EXPECT_GT(fur, 10);
    EXPECT_EQ(coated.size(), static_cast<size_t>(fur));
}

TEST_F(MenuTest, LevelButtonsStarsAndRoutes) {
    openMenu();  // the first run writes the level keys
    prefs().setInt("level2", 2);
    prefs().setInt("level5", 3);
    openMenu();
    m->playSceneSelection();
    frames(1);
    const struct {
        const char* button;
        int shown;
    } stars[] = {{"1", 0}, {"2", 2}, {"3", 3}, {"5", 3}, {"8", 0}};  // level 3 holds the first-run mark 4
    for (const auto& s : stars) {
        GameObject* b = at(std::string("/UI Root/LevelSelection/Page1/") + s.button);
        ASSERT_NE(b, nullptr) << s.button;
        int shown = 0;
        for (int i = 1; i <= 3; ++i) shown += b->child("Star" + std::to_string(i))->activeSelf();
        EXPECT_EQ(shown, s.shown) << s.button;
    }

    // A direct level marks single play and loads at once (dum2 is not in this build's catalogue:
    // the load is asked for and refused).
    ASSERT_TRUE(m->call("a2"));
    EXPECT_EQ(prefs().getInt("single"), 1);
    frames(10);
    EXPECT_TRUE(Log::instance().contains("unknown scene \"dum2\""));
}

TEST_F(MenuTest, InterstitialFirstLevelsLoadInTheAfterAdCallback) {
    for (const char* button : {"a1", "a8", "a9"}) {
        openMenu(/*withAds=*/false);
        prefs().setInt("single", 0);
        ASSERT_TRUE(m->call(button));
        frames(30);
        EXPECT_EQ(prefs().getInt("single"), 0) << button << " does nothing without the ad facade";
    }
    const struct {
        const char* button;
        const char* scene;
    } cases[] = {{"a1", "dum1"}, {"a8", "dum1MPZahrada"}, {"a9", "market"}};
    for (const auto& c : cases) {
        openMenu();
        ads->calls.clear();
        Log::instance().clearHistory();
        prefs().setInt("single", 0);
        ASSERT_TRUE(m->call(c.button));
        seconds(0.25);
        EXPECT_EQ(prefs().getInt("single"), 0) << "nothing before the overlay's step";
        EXPECT_EQ(ads->calls, std::vector<std::string>{"ShowInterstitialAd"});
        seconds(0.1);
        EXPECT_EQ(prefs().getInt("single"), 1) << c.button;
        EXPECT_EQ(ads->calls,
                  (std::vector<std::string>{"ShowInterstitialAd", "HideMediumBannerEvent", "ShowSmallBanner"}));
        EXPECT_TRUE(m->loadingUI->gameObject()->activeSelf());
        frames(10);
        // The load is asked for: a scene of this build opens, one not in it yet is refused.
        if (e->scenes().buildIndexOf(c.scene) >= 0) {
            EXPECT_EQ(e->scenes().activeScene().name, c.scene);
        } else {
            EXPECT_TRUE(Log::instance().contains("unknown scene \"" + std::string(c.scene) + "\"")) << c.scene;
        }
    }
}

TEST_F(MenuTest, OptionsQualityAndTextureLimitFromMemory) {
    openMenu();
    const struct {
        float slider;
        int level;
    } quality[] = {{0, 1}, {0.25f, 2}, {0.5f, 3}, {0.75f, 4}, {1, 5}};
    for (const auto& q : quality) {
        m->SetQualityLevelSlider->value = q.slider;
        m->QualityLevelSlider();
        EXPECT_EQ(e->module<Quality>().level(), q.level) << q.slider;
        EXPECT_FLOAT_EQ(prefs().getFloat("SetQualityLevel"), q.slider);
    }
    m->SetQualityLevelSlider->value = 0.3f;
    m->QualityLevelSlider();
    EXPECT_EQ(e->module<Quality>().level(), 5) << "an off-grid value leaves the level";

    const struct {
        int ram;
        int before, after;
    } memory[] = {{0, 0, 2}, {399, 0, 2}, {400, 1, 1}, {512, 0, 1}, {600, 2, 2}, {601, 2, 0}};
    for (const auto& c : memory) {
        e->module<Quality>().setTextureLimit(c.before);
        prefs().setInt("ram", c.ram);
        m->QualityLevelSlider();
        EXPECT_EQ(e->module<Quality>().textureLimit(), c.after) << c.ram;
    }
}

TEST_F(MenuTest, RatingByStoreFlavour) {
    openMenu();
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
        prefs().setInt("showToast", 5);
        prefs().setInt("remindValue", c.remindBefore);
        m->rate();
        ASSERT_FALSE(popup->shown.empty());
        EXPECT_EQ(popup->shown.back().title, "Rate Us");
        EXPECT_TRUE(popup->shown.back().message.starts_with("Do you like the game?"));
        popup->answer(c.result);
        EXPECT_EQ(prefs().getInt("showToast"), c.toast) << rateResultName(c.result);
        EXPECT_EQ(prefs().getInt("remindValue"), c.remind) << rateResultName(c.result);
    }
}

TEST_F(MenuTest, RewardedCoinsShareAndConsent) {
    openMenu();
    for (int press = 0; press < 3; ++press) m->watchVideos();
    EXPECT_EQ(std::vector<std::string>(ads->calls.end() - 3, ads->calls.end()),
              (std::vector<std::string>{"ShowRewardedVideo", "ShowRewardedInterstitialAd", "ShowRewardedVideo"}));
    ads->rewards[0]();
    frames(1);
    EXPECT_EQ(prefs().getInt("coins"), 200);
    EXPECT_EQ(label("/UI Root/Coins"), "200");

    m->google();
    EXPECT_EQ(dev->links.back(), "https://social.example.org/groups/pawbrook");
    EXPECT_TRUE(sheet->shared.empty()) << "the share sheet opens a second later";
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
    m->play2();
    EXPECT_TRUE(Log::instance().contains("online play is not available yet"));
    EXPECT_TRUE(tl(15));
    EXPECT_FALSE(tl(2));
    EXPECT_TRUE(MusicPlayer::_instance->Reklama);
    ads->calls.clear();
    seconds(31);
    EXPECT_FALSE(m->odpocet);
    EXPECT_FALSE(tl(15));
    EXPECT_TRUE(tl(2));
    EXPECT_EQ(ads->calls, std::vector<std::string>{"LoadInterstitialAd"}) << "returned once";
    seconds(31);
    EXPECT_EQ(ads->calls.size(), 1u);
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

}  // namespace
