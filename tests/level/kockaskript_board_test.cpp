/*
 * Checks what the pet's script puts on the quest board and on the pet itself when a level starts,
 * and how later events change it. Most tests build a level with makeLevel, which has already run
 * the script's start when it returns, and then compare label text, visibility and pulsing. Tests
 * that must plant objects or saved preferences first use makePet, fill the scene and then run a
 * frame, because the start reads them in that frame. The last part covers the load check that
 * refuses a pet without its board, and ends with the shipped prefab dressed and captioned from
 * real data.
 */
#include "level/BoardFixture.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Quality.h"
#include "engine/scene/SceneManager.h"

#include <unistd.h>
#include <fstream>

using namespace pb;
using namespace pbtest;

namespace {

// ---- captions of each board, in several languages ----

struct CaptionCase {
    const char* name;
    const char* level;
    int language;
    // Index into questy; the same row carries different quests in different levels, such as mice
    // in the house and spiders in the offices for row 1.
    int row;
    const char* caption;
    // Rows from 0 up to this number are active and the rest of the six are hidden: five in the
    // houses, six in the garden, market and offices, one at Christmas.
    int rowsShown;
};

class Captions : public BoardTest, public ::testing::WithParamInterface<CaptionCase> {};

// Reads the board straight after the start, before any quest has moved, so the counts are 0. The
// Russian labels are a separate set and have to stay hidden in these languages.
TEST_P(Captions, StartWritesPrefixCountAndMaximumOnTheShownRows) {
    const CaptionCase& c = GetParam();
    makeLevel(c.level, {.language = c.language});
    EXPECT_EQ(caption(c.row), c.caption);
    for (int p = 0; p < 6; ++p) EXPECT_EQ(questy[p]->gameObject()->activeSelf(), p < c.rowsShown) << "row " << p;
    for (UILabel* l : questyRU) EXPECT_FALSE(l->gameObject()->activeSelf());
}

// The maximum belongs to the level, not to the row: row 3 ends in 19 in the garden and in 6 in the
// market. The Christmas case asks for language 6 and still expects the English text, since that
// caption is not translated.
INSTANTIATE_TEST_SUITE_P(
    Board, Captions,
    ::testing::Values(CaptionCase{"house_english_mice", "dum1", 0, 1, "MICE CAUGHT:  0 / 3", 5},
                      CaptionCase{"house_french_vases", "dum3", 9, 2, "BASES DETRUITES:  0 / 6", 5},
                      CaptionCase{"house_polish_armchairs", "_dum4", 5, 4, "FOTEL NA ZARYSOWANIA:  0 / 4", 5},
                      CaptionCase{"garden_food_maximum", "dum1MPZahrada", 0, 3, "MESS FOOD:  0 / 19", 6},
                      CaptionCase{"garden_spanish_carousel", "dum1MPZahrada", 2, 2,
                                  "MONTAR EN \u00CBL CARRUSEL:  0 / 3", 6},
                      CaptionCase{"market_german_secret_food", "market", 7, 5, "GEHEIMNIS ESSEN:  0 / 8", 6},
                      CaptionCase{"market_trash_cans", "market", 0, 3, "KNOCK TRASHCAN:  0 / 6", 6},
                      CaptionCase{"offices_turkish_warehouse", "kancelare", 4, 5, "DEPOYU YAKMAK:  0 / 2", 6},
                      CaptionCase{"offices_indonesian_spiders", "kancelare", 8, 1, "LABA-LABA TERBUNUH:  0 / 8", 6},
                      CaptionCase{"christmas_every_language", "Vanoce_level", 6, 0, "MAKE MONEY   4:00", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// One mouse touched moves one row. The number in the object's name is not the count, so
// "GIANT_mouse_2" still gives 1 / 3, and row 0 must neither change nor pulse.
TEST_F(BoardTest, RefreshUsesTheLanguageOfTheLevelStart) {
    makeLevel("dum2", {.language = 7});
    GameObject* mouse = thing("GIANT_mouse_2");
    enter(mouse);
    EXPECT_EQ(caption(1), "MAUSE GEFANGEN:  1 / 3");
    EXPECT_TRUE(questy[1]->isPlaying());
    EXPECT_EQ(caption(0), "KRATZEN TEPPICHE:  0 / 3");
    EXPECT_FALSE(questy[0]->isPlaying());
}

// Index 12 lies past the ten languages that have fixed labels. The rows still appear, but with no
// text, and play goes on: touching a mouse raises mysi to 1 while the caption stays as it was.
TEST_F(BoardTest, UnknownLanguageShowsRowsWithoutCaptionsAndNoFixedLabels) {
    makeLevel("dum1", {.language = 12});
    for (int p = 0; p < 5; ++p) {
        EXPECT_TRUE(questy[p]->gameObject()->activeSelf());
        EXPECT_EQ(caption(p), "");
    }
    for (const auto& list : fixed)
        for (UILabel* l : list) EXPECT_FALSE(l->gameObject()->activeSelf());
    enter(thing("GIANT_a"));
    EXPECT_EQ(caption(1), "") << "a language without captions changes no text";
    EXPECT_EQ(pet->mysi, 1);
}

// Walks the ten language lists and expects the labels of list 3 to be active and those of the
// other nine to be hidden, so a list left on by mistake is caught as well.
TEST_F(BoardTest, FixedLabelsOfTheChosenLanguageOnly) {
    makeLevel("dum1", {.language = 3});
    for (int l = 0; l < 10; ++l)
        for (UILabel* label : fixed[l]) EXPECT_EQ(label->gameObject()->activeSelf(), l == 3) << "language " << l;
}

// ---- the Russian board ----

struct RussianCase {
    const char* name;
    const char* level;
    std::vector<int> shown;                           // beyond 0..4
    std::vector<std::pair<int, std::string>> counts;  // count label, its text
};

class RussianBoard : public BoardTest, public ::testing::WithParamInterface<RussianCase> {};

// The Russian board has 29 labels. Labels 0 to 4 hold counts and are shown in each of these
// levels; the others depend on the level. The script writes numbers only into count labels, while
// caption labels keep the text they came with.
TEST_P(RussianBoard, ShowsItsLabelsAndWritesTheCounts) {
    const RussianCase& c = GetParam();
    makeLevel(c.level, {.language = 1});
    for (int i = 0; i < 29; ++i) {
        const bool shown = i <= 4 || std::find(c.shown.begin(), c.shown.end(), i) != c.shown.end();
        EXPECT_EQ(questyRU[i]->gameObject()->activeSelf(), shown) << "label " << i;
    }
    for (const auto& [label, text] : c.counts) EXPECT_EQ(questyRU[label]->text, text) << "label " << label;
    for (UILabel* q : questy) EXPECT_FALSE(q->gameObject()->activeSelf());
    // The fixture's own text must survive the start, even in levels where label 5 is hidden.
    EXPECT_EQ(questyRU[5]->text, "ru5") << "captions are the labels' own";
    for (UILabel* l : fixed[1]) EXPECT_TRUE(l->gameObject()->activeSelf());
}

// A sixth quest needs a count label outside 0 to 4: label 16 in the garden and the market, label
// 22 in the offices. The house has five quests and so no such entry. Label 22 therefore changes
// role, shown beside the captions 17 to 21 in the market but holding "0 / 2" in the offices.
INSTANTIATE_TEST_SUITE_P(
    Board, RussianBoard,
    ::testing::Values(
        RussianCase{
            "house", "dum1", {5, 6, 7, 8, 9}, {{0, "0 / 3"}, {1, "0 / 3"}, {2, "0 / 6"}, {3, "0 / 7"}, {4, "0 / 4"}}},
        RussianCase{"garden",
                    "dum1MPZahrada",
                    {10, 11, 12, 13, 14, 15, 16},
                    {{0, "0 / 4"}, {1, "0 / 15"}, {2, "0 / 3"}, {3, "0 / 19"}, {4, "0 / 3"}, {16, "0 / 6"}}},
        RussianCase{"market",
                    "market",
                    {16, 17, 18, 19, 20, 21, 22},
                    {{0, "0 / 5"}, {1, "0 / 3"}, {2, "0 / 5"}, {3, "0 / 6"}, {4, "0 / 5"}, {16, "0 / 8"}}},
        RussianCase{"offices",
                    "kancelare",
                    {22, 23, 24, 25, 26, 27, 28},
                    {{0, "0 / 5"}, {1, "0 / 8"}, {2, "0 / 10"}, {3, "0 / 3"}, {4, "0 / 4"}, {22, "0 / 2"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The offices rearrange the board in code: captions 23 to 28 shrink to size 20, while count label
// 22 has size 28. Positions are compared exactly, so a moved label needs its new numbers here too.
TEST_F(BoardTest, RussianOfficesLayout) {
    makeLevel("kancelare", {.language = 1});
    for (int i = 23; i <= 28; ++i) EXPECT_EQ(questyRU[i]->fontSize, 20) << i;
    EXPECT_EQ(questyRU[22]->fontSize, 28);
    EXPECT_EQ(questyRU[0]->transform().localPosition(), Vec3(130, -70, 0));
    EXPECT_EQ(questyRU[22]->transform().localPosition(), Vec3(190, -316, 0));
}

// A quest is drawn as a pair, a count label and a caption label. For mice that is 1 and 6: both
// pulse, but just label 1 gets new text. The hidden row of the ordinary board pulses as well and
// stays without text.
TEST_F(BoardTest, RussianRefreshPulsesThePairAndWritesTheCount) {
    makeLevel("dum1", {.language = 1});
    enter(thing("GIANT_1"));
    EXPECT_EQ(questyRU[1]->text, "1 / 3");
    EXPECT_TRUE(questyRU[1]->isPlaying());
    EXPECT_TRUE(questyRU[6]->isPlaying());
    EXPECT_EQ(questyRU[6]->text, "ru6");
    EXPECT_TRUE(questy[1]->isPlaying()) << "the row pulses in every language";
    EXPECT_EQ(caption(1), "");
    pet->pridatVazy();
    EXPECT_EQ(questyRU[2]->text, "1 / 6");
    EXPECT_TRUE(questyRU[7]->isPlaying());
}

// Each quest refreshes its own pair of the Russian board, whichever row it sits on.
struct RussianPairCase {
    const char* name;
    const char* level;
    // Called by name through the pet's call, so renaming the method in the script breaks the case
    // at run time, not at compile time.
    const char* method;
    int countLabel, captionLabel;
    const char* count;
};

class RussianPairs : public BoardTest, public ::testing::WithParamInterface<RussianPairCase> {};

// Checks the pulse of each of the 29 labels, so a quest that also stirs another quest's pair
// fails, as does one that stirs half of its own.
TEST_P(RussianPairs, PulseAndCount) {
    const RussianPairCase& c = GetParam();
    makeLevel(c.level, {.language = 1});
    // Stops the case if the name is not accepted, as the label checks below would then say nothing
    // about the quest.
    ASSERT_TRUE(pet->call(c.method));
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(questyRU[i]->isPlaying(), i == c.countLabel || i == c.captionLabel) << "label " << i;
    EXPECT_EQ(questyRU[c.countLabel]->text, c.count);
}

// Captions start at 5 in the house, 10 in the garden, 17 in the market and 23 in the offices, and
// the quest's place is added: monitors are quest 2, so 23 + 2 = 25. A sixth quest counts as place
// 5: the warehouse has count 22 and caption 23 + 5 = 28, the pool has count 16 and caption 10 + 5
// = 15.
INSTANTIATE_TEST_SUITE_P(Board, RussianPairs,
                         ::testing::Values(RussianPairCase{"food", "dum1", "Food", 3, 8, "1 / 7"},
                                           RussianPairCase{"vases", "dum1", "pridatVazy", 2, 7, "1 / 6"},
                                           RussianPairCase{"billboards", "market", "cedulee", 2, 19, "1 / 5"},
                                           RussianPairCase{"monitors", "kancelare", "rozbitMonitor", 2, 25, "1 / 10"},
                                           RussianPairCase{"warehouse", "kancelare", "zapalitSklad", 22, 28, "1 / 2"},
                                           RussianPairCase{"slides", "dum1MPZahrada", "BallSlide", 0, 10, "1 / 4"},
                                           RussianPairCase{"pool", "dum1MPZahrada", "BallFontana", 16, 15, "1 / 6"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- level kinds and play modes ----

struct KindCase {
    const char* level;
    bool single;
    bool zahrada, market, kancly, vanoce;
};

class Kinds : public BoardTest, public ::testing::WithParamInterface<KindCase> {};

// The garden and Christmas flags follow the scene name in both play modes, but market and kancly
// are set in single play alone. Code that tests those two flags therefore treats an online market
// or office like a house.
TEST_P(Kinds, FromTheSceneNameAndThePlayMode) {
    const KindCase& c = GetParam();
    makeLevel(c.level, {.single = c.single});
    EXPECT_EQ(pet->zahrada, c.zahrada);
    EXPECT_EQ(pet->market, c.market);
    EXPECT_EQ(pet->kancly, c.kancly);
    EXPECT_EQ(pet->VanoceBool, c.vanoce);
    EXPECT_EQ(pet->typhry, c.single ? 1 : 0);
    if (!c.single) {
        // Online play fills no board and shows no fixed labels.
        for (UILabel* q : questy) EXPECT_FALSE(q->gameObject()->activeSelf());
        for (UILabel* l : fixed[0]) EXPECT_FALSE(l->gameObject()->activeSelf());
        EXPECT_FALSE(pet->Reklama);
    } else {
        // Reklama goes with the play mode: true in single play on each level listed, false online.
        EXPECT_TRUE(pet->Reklama);
    }
}

// No name function is given, so gtest numbers the cases. Naming them by level alone would clash,
// because several levels appear once for each play mode.
INSTANTIATE_TEST_SUITE_P(Board, Kinds,
                         ::testing::Values(KindCase{"dum1", true, false, false, false, false},
                                           KindCase{"dum1MPZahrada", true, true, false, false, false},
                                           KindCase{"dum1MPZahrada", false, true, false, false, false},
                                           KindCase{"market", true, false, true, false, false},
                                           KindCase{"market", false, false, false, false, false},
                                           KindCase{"kancelare", true, false, false, true, false},
                                           KindCase{"kancelare", false, false, false, false, false},
                                           KindCase{"Vanoce_level", true, false, false, false, true},
                                           KindCase{"Vanoce_level", false, false, false, false, true}));

// Online, kancly is false even in the offices, so the five house goals decide the end. Setting
// their flags by hand and running one frame must finish the level and log it.
TEST_F(BoardTest, OnlineMarketAndOfficesRunTheHouseCompletionTest) {
    makeLevel("kancelare", {.single = false});
    pet->vaseDone = pet->mysiDone = pet->armChairDone = pet->koberceDone = pet->foodDone = true;
    frames(1);
    EXPECT_TRUE(pet->konec);
    EXPECT_TRUE(Log::instance().contains("KONEC\n"));
}

// Uses makePet so that the interface root and the recorder are in place before the first frame.
// The root begins as a child of the pet's body and must end with no parent. The whole call list is
// compared, so a second or different ad call at the start fails too.
TEST_F(BoardTest, StartLoadsAnInterstitialAndDetachesTheInterface) {
    makePet("dum1");
    GameObject* uiRoot = engine->createObject("UI Root", body);
    pet->UIRoot = Ref<GameObject>(uiRoot);
    GameObject* manager = engine->createObject("Ads");
    ads = manager->addComponent<RecordingAds>();
    frames(1);
    EXPECT_EQ(uiRoot->parent(), nullptr);
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"LoadInterstitialAd"}));
}

class MarketQuality : public BoardTest, public ::testing::WithParamInterface<int> {};

// Level 5 is the lowest that gets shadows, at distance 20 and with a LOD bias of 1.2; level 4 is
// the nearest one without them and gets distance 0. The bias is left unchecked for the lower
// levels.
TEST_P(MarketQuality, ShadowsFollowTheDevicesQuality) {
    const int level = GetParam();
    // The hook sets the engine's quality before the pet starts, since the start reads it into
    // qualityLevel and adjusts the shadows from it.
    makeLevel("market", {.before = [level](Engine& e) { e.module<Quality>().setQualityLevel(level); }});
    const Quality& q = engine->module<Quality>();
    EXPECT_EQ(pet->qualityLevel, level);
    EXPECT_FLOAT_EQ(q.shadowDistance(), level > 4 ? 20.0f : 0.0f);
    if (level > 4) {
        EXPECT_FLOAT_EQ(q.lodBias(), 1.2f);
    }
}

INSTANTIATE_TEST_SUITE_P(Board, MarketQuality, ::testing::Values(5, 4, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

// ---- the Christmas countdown ----

TEST_F(BoardTest, ChristmasCountdownShowsMinutesAndSecondsAndEndsTheLevelOnce) {
    makeLevel("Vanoce_level");
    EXPECT_EQ(caption(0), "MAKE MONEY   4:00");
    struct Step {
        float timer;
        const char* caption;
    };
    // Fractions of a second are dropped, so 7.9 reads 0:07, and seconds are padded to two digits.
    // A timer of exactly 65 must still read 1:05 after the frame has run.
    for (const Step& s :
         {Step{239.5f, "MAKE MONEY   3:59"}, Step{65, "MAKE MONEY   1:05"}, Step{7.9f, "MAKE MONEY   0:07"}}) {
        pet->timer = s.timer;
        frames(1);
        EXPECT_EQ(caption(0), s.caption);
        // "MAKE MONEY" and its three spaces take 13 characters, so the rest is the bare clock,
        // such as "3:59". Changing the prefix means changing this number.
        EXPECT_EQ(pet->cass, std::string(s.caption).substr(13));
    }
    EXPECT_FALSE(pet->konec);
    engine->setTimeScale(0);  // paused: the clock stands
    const float before = pet->timer;
    frames(30);
    EXPECT_FLOAT_EQ(pet->timer, before);
    engine->setTimeScale(1);
    // Less than one frame of time is left, so the clock runs out early in the three frames below
    // and the others show that the ending does not repeat. The timer must stop at exactly 0 and
    // not go negative.
    pet->timer = 0.01f;
    pet->skore = 310;
    // Empties the log so that the search below sees this ending and nothing earlier.
    Log::instance().clearHistory();
    frames(3);
    EXPECT_TRUE(pet->konec);
    EXPECT_EQ(pet->timer, 0);
    EXPECT_EQ(caption(0), "MAKE MONEY   0:00");
    const std::string log = Log::instance().history();
    // First and last occurrence being the same means there is at most one. Both searches also
    // agree when the text is absent, which is why the next check is needed.
    EXPECT_EQ(log.find("KONEC\n"), log.rfind("KONEC\n")) << "the level ends once";
    EXPECT_NE(log.find("KONEC\n"), std::string::npos);
    // Stars shown for its score, none stored.
    EXPECT_EQ(hvezdy[1]->sprite, "Star Center");
    EXPECT_NE(hvezdy[2]->sprite, "Star Center");
    // Christmas shows stars but must leave the saved progress alone, so none of the keys "level1"
    // to "level19" may exist.
    for (int n = 1; n <= 19; ++n) EXPECT_FALSE(engine->prefs().hasKey("level" + std::to_string(n)));
}

// ---- dressing from saved state ----

struct DressCase {
    const char* name;
    int hat, flag, glasses, collar, pendant, skin;
    int hatWorn, flagWorn, glassesWorn, collarWorn, pendantWorn;  // -1: none
    const char* coat;
    // Whether the start logs a message about saved values; expected as soon as one saved index is
    // out of range.
    bool logged;
};

class Dressing : public BoardTest, public ::testing::WithParamInterface<DressCase> {};

// Each saved index is judged by itself: a bad one leaves its slot bare without affecting the
// others. The coat differs, as a bad skin index falls back to coat0 and not to no coat.
TEST_P(Dressing, WearsTheSavedItemsAndDistrustsIndicesOutsideTheLists) {
    const DressCase& c = GetParam();
    makePet("dum1");
    std::vector<std::vector<GameObject*>> slots(5);
    // Lengths of the hat, flag, glasses, collar and pendant lists, in that order. The slots and
    // the worn array below use the same order, and the cases take their limits from these numbers.
    const int sizes[5] = {18, 28, 34, 26, 17};
    for (int s = 0; s < 5; ++s)
        for (int i = 0; i < sizes[s]; ++i) {
            slots[s].push_back(engine->createObject("item" + std::to_string(s) + "_" + std::to_string(i), body));
            // Items start hidden, so an active one afterwards was switched on by the start.
            slots[s].back()->setActive(false);
        }
    auto toRefs = [](const std::vector<GameObject*>& v) { return std::vector<Ref<GameObject>>(v.begin(), v.end()); };
    pet->Cepice = toRefs(slots[0]);
    pet->Vlajky = toRefs(slots[1]);
    pet->brejle = toRefs(slots[2]);
    pet->obojky = toRefs(slots[3]);
    pet->privesky = toRefs(slots[4]);
    pet->textury = {"coat0", "coat1", "coat2", "coat3", "coat4", "coat5", "coat6", "coat7", "coat8"};
    auto* renderer = body->addComponent<MeshRenderer>();
    // Preferences have to be stored before the frame below, which is when the pet reads them and
    // dresses.
    PrefStore& p = engine->prefs();
    p.setInt("cepice", c.hat);
    p.setInt("flags", c.flag);
    p.setInt("brejle", c.glasses);
    p.setInt("collar", c.collar);
    p.setInt("pendant", c.pendant);
    p.setInt("skin", c.skin);
    Log::instance().clearHistory();
    frames(1);
    // An expected -1 matches no item index, so the loops then require the whole slot to be hidden.
    const int worn[5] = {c.hatWorn, c.flagWorn, c.glassesWorn, c.collarWorn, c.pendantWorn};
    for (int s = 0; s < 5; ++s)
        for (int i = 0; i < sizes[s]; ++i)
            EXPECT_EQ(slots[s][i]->activeSelf(), i == worn[s]) << "slot " << s << " item " << i;
    EXPECT_EQ(renderer->instanceMaterial().mainTexture, c.coat);
    EXPECT_EQ(Log::instance().contains("kockaskript: saved"), c.logged);
}

// With 18 hats, 17 is the last valid index and 18 the first bad one; the second and third cases
// take both sides of that edge for each list. The negative case mixes bad and good values: hat -1
// and glasses -5 are dropped while flag 3, collar 2 and pendant 1 are worn.
INSTANTIATE_TEST_SUITE_P(
    Board, Dressing,
    ::testing::Values(DressCase{"defaults", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "coat0", false},
                      DressCase{"last_of_each", 17, 27, 33, 25, 16, 8, 17, 27, 33, 25, 16, "coat8", false},
                      DressCase{"past_the_lists", 18, 28, 34, 26, 17, 9, -1, -1, -1, -1, -1, "coat0", true},
                      DressCase{"negative", -1, 3, -5, 2, 1, -2, -1, 3, -1, 2, 1, "coat0", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct OverlayCase {
    const char* name;
    int clothes;
    const char* blend1;
    const char* blend2;
};

class Overlays : public BoardTest, public ::testing::WithParamInterface<OverlayCase> {};

// With typKocky at 1 the coat comes from noveTextury, so skin 1 gives new1 and not coat1. The
// clothes value picks an outfit and the socks of the same index together.
TEST_P(Overlays, SecondPetKindWearsItsCoatsAndOverlays) {
    const OverlayCase& c = GetParam();
    makePet("dum1");
    pet->textury = {"coat0", "coat1"};
    pet->noveTextury = {"new0", "new1"};
    pet->TexturyOblecky = {"outfit0", "outfit1", "outfit2"};
    pet->TexturyPonozky = {"socks0", "socks1", "socks2"};
    auto* renderer = body->addComponent<MeshRenderer>();
    // Both overlays start with a known texture, so that one the script replaced or cleared can be
    // told from one it did not touch.
    renderer->instanceMaterial().setTexture("_BlendTex1", "old");
    renderer->instanceMaterial().setTexture("_BlendTex2", "old");
    engine->prefs().setInt("typKocky", 1);
    engine->prefs().setInt("clothes", c.clothes);
    engine->prefs().setInt("skin", 1);
    frames(1);
    const Material& m = renderer->instanceMaterial();
    EXPECT_EQ(m.mainTexture, "new1");
    EXPECT_EQ(m.getTexture("_BlendTex1"), c.blend1);
    EXPECT_EQ(m.getTexture("_BlendTex2"), c.blend2);
}

// Value 0 means no clothes: it must remove "old" without putting on outfit0 or socks0. Value 7 is
// past the three entries of each list and leaves both overlays as they were.
INSTANTIATE_TEST_SUITE_P(Board, Overlays,
                         ::testing::Values(OverlayCase{"outfit", 2, "outfit2", "socks2"},
                                           OverlayCase{"none_clears", 0, "", ""},
                                           OverlayCase{"missing_keeps", 7, "old", "old"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a scene whose pet lacks its board ----

struct MissingCase {
    const char* name;
    // Damages one part of a complete pet; the check runs again right after it.
    std::function<void(kockaskript&)> breakIt;
    const char* reason;
};

class MissingBoard : public BoardTest, public ::testing::WithParamInterface<MissingCase> {};

// The undamaged pet must pass first, so that the message afterwards can come only from the damage.
// The whole text is compared, including the field, the index and the counts.
TEST_P(MissingBoard, IsReportedPrecisely) {
    makeLevel("dum1");
    EXPECT_EQ(pet->validateLoaded(), "");
    GetParam().breakIt(*pet);
    EXPECT_EQ(pet->validateLoaded(), GetParam().reason);
}

// The fixture fills the lists to their exact minimum, so removing one entry is enough: 6 rows
// become 5 and 29 Russian labels become 28. Language lists are measured against labelyENG, so one
// label too many, 14 against 13, is also refused.
INSTANTIATE_TEST_SUITE_P(
    Board, MissingBoard,
    ::testing::Values(MissingCase{"short_board", [](kockaskript& k) { k.questy.pop_back(); },
                                  "questy: needs at least 6 labels, has 5"},
                      MissingCase{"null_row", [](kockaskript& k) { k.questy[2] = nullptr; }, "questy[2]: no label"},
                      MissingCase{"russian", [](kockaskript& k) { k.questyRU.resize(28); },
                                  "questyRU: needs at least 29 labels, has 28"},
                      MissingCase{"uneven_languages", [](kockaskript& k) { k.labelyGER.push_back(k.labelyGER[0]); },
                                  "labelyGER: 14 labels, but labelyENG has 13"},
                      MissingCase{"score", [](kockaskript& k) { k.scoreLabel = nullptr; }, "scoreLabel: no label"},
                      MissingCase{"popups", [](kockaskript& k) { k.middleGUI.resize(3); },
                                  "middleGUI: needs at least 4 objects, has 3"},
                      MissingCase{"stars", [](kockaskript& k) { k.hvezdy[1] = nullptr; }, "hvezdy[1]: no sprite"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the same check through a real scene load. The scene file gives the component no data, so
// questy is empty, the load must fail with that reason in the log, and no pet may be left in the
// engine.
TEST(BoardScene, APetWithoutItsBoardFailsTheSceneLoad) {
    pbtest::QuietLog quiet;
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("pb_board_scene_" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the engine reads it.
    std::ofstream(dir / "scenes/catalogue.json") << R"({"scenes": ["dum1"]})";
    std::ofstream(dir / "scenes/dum1.json")
        << R"({"objects": [ { "name": "Carrier", "children": [ { "name": "Pet", "tag": "Player", "components": [ { "type": "kockaskript" } ] } ] } ]})";
    {
        // The engine lives in its own block and is gone before its data directory is deleted.
        EngineConfig config;
        config.dataDir = dir.string();
        Engine e(config);
        ASSERT_TRUE(e.scenes().loadCatalogue());
        Log::instance().clearHistory();
        EXPECT_FALSE(e.scenes().loadSceneNow("dum1"));
        EXPECT_TRUE(Log::instance().contains("questy: needs at least 6 labels, has 0")) << Log::instance().history();
        EXPECT_EQ(e.find("Pet"), nullptr);
    }
    fs::remove_all(dir);
}

}  // namespace

namespace {

// The shipped level kit: the saved look and the board reach the prefab's own objects.
struct KitCase {
    const char* name;
    int language, skin, hat;
    const char* coat;
    bool hatWorn;
};

class ShippedKit : public ::testing::TestWithParam<KitCase> {};

// Goes from saved preferences to the prefab's own renderers, hats and labels, so a broken
// reference in the shipped data shows up here although the tests with built fixtures pass.
TEST_P(ShippedKit, DressesThePetAndFillsTheBoard) {
    const KitCase& c = GetParam();
    pbtest::QuietLog quiet;
    EngineConfig config;
    config.dataDir = PAWBROOK_DATA;
    Engine e(config);
    PrefStore& p = e.prefs();
    // Stored before the prefab is created and the frame runs, since the pet's start takes
    // language, coat and hat from these keys.
    p.setInt("single", 1);
    p.setInt("language", c.language);
    p.setInt("skin", c.skin);
    p.setInt("cepice", c.hat);
    Log::instance().clearHistory();
    ASSERT_NE(e.scenes().instantiate("level_kit"), nullptr) << Log::instance().history();
    auto* pet = e.findWithTag("Player")->getComponent<kockaskript>();
    e.frame(1.0 / 60);
    // Without this, an empty renderer list would let the coat loop pass with nothing checked.
    ASSERT_FALSE(pet->coatRenderers.empty());
    for (const Ref<Renderer>& r : pet->coatRenderers) EXPECT_EQ(r->instanceMaterial().mainTexture, c.coat);
    for (size_t i = 0; i < pet->Cepice.size(); ++i)
        EXPECT_EQ(pet->Cepice[i]->activeSelf(), c.hatWorn && static_cast<int>(i) == c.hat) << "hat " << i;
    if (c.language == 1) {
        EXPECT_EQ(pet->questyRU[1]->text, "0 / 3");
        EXPECT_FALSE(pet->questy[1]->gameObject()->activeSelf());
    } else {
        // Languages other than 0 and 1 are taken to be German here; a case in another language
        // needs its own expected caption.
        EXPECT_EQ(pet->questy[1]->text, c.language == 0 ? "MICE CAUGHT:  0 / 3" : "MAUSE GEFANGEN:  0 / 3");
    }
}

// Skin 3 has to reach the renderers as pet_coat_3. In the last case skin 40 falls back to
// pet_coat_0 and hat 99 leaves each hat hidden, while the German captions still appear.
INSTANTIATE_TEST_SUITE_P(Board, ShippedKit,
                         ::testing::Values(KitCase{"english", 0, 3, 2, "pet_coat_3", true},
                                           KitCase{"russian", 1, 8, 17, "pet_coat_8", true},
                                           KitCase{"german_bad_indices", 7, 40, 99, "pet_coat_0", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
