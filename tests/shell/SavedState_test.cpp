/*
 * Checks the rules for the player's stored values against a bare PrefStore, with no engine. The
 * first-run setup works in blocks that run only while their marker key is missing, so the tests
 * prepare stores with different markers and look at which keys get written or left alone. Further
 * tests cover key names, the ad counter, the coin balance and level numbers. A table of cases then
 * drives applyLevelKeys through storing stars and opening the next house.
 */
#include "shell/SavedState.h"

#include "engine/prefs/PrefStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pb {
namespace {

// Keys the first run writes that no block should touch again; a store's values copied for
// before/after comparisons.
std::vector<std::pair<std::string, std::string>> snapshot(const PrefStore& s) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& k : s.keys()) {
        // The letter in front records the type, so the integer 1 and the string "1" give different
        // entries and a key that changes type shows up as a change.
        switch (s.typeOf(k)) {
            case PrefStore::Type::Int: out.emplace_back(k, "i" + std::to_string(s.getInt(k))); break;
            case PrefStore::Type::Float: out.emplace_back(k, "f" + std::to_string(s.getFloat(k))); break;
            case PrefStore::Type::String: out.emplace_back(k, "s" + s.getString(k)); break;
            case PrefStore::Type::None: break;
        }
    }
    return out;
}

TEST(SavedState, IndexedKeysArePrefixAndPlainDecimal) {
    EXPECT_EQ(indexed("cepice", 5), "cepice5");
    EXPECT_EQ(indexed("brejle", 0), "brejle0");
    EXPECT_EQ(indexed("vypnout", 12), "vypnout12");
    EXPECT_EQ(levelKey(19), "level19");
    EXPECT_EQ(coatOwnedKey(8), "8");
}

TEST(SavedState, FreshStoreGetsEveryFirstRunValue) {
    PrefStore s;
    initialiseSavedState(s);

    struct IntKey {
        std::string key;
        int value;
    };
    std::vector<IntKey> ints = {{"ad", 0},     {"skin", 0},    {"showToast", 0}, {"remindValue", 0},
                                {"poutac", 0}, {"cepice", 0},  {"language", 0},  {"languageOkno", 1},
                                {"single", 0}, {"domecek", 0}, {"brejle", 0},    {"flags", 0},
                                {"collar", 0}, {"pendant", 0}, {"dataOkno", 0},  {"level1", 0}};
    // Levels 2 to 7 start at 4, the mark of a locked house, which applyLevelKeys later turns into
    // 0; level 1 and levels 8 to 19 start at 0.
    for (int n = 2; n <= 7; ++n) ints.push_back({levelKey(n), 4});
    for (int n = 8; n <= 19; ++n) ints.push_back({levelKey(n), 0});
    for (int c = 2; c <= 8; ++c) ints.push_back({coatOwnedKey(c), 0});
    // The numbered cepice keys begin at 2, since cepice1 must stay absent; the other accessory
    // lists below begin at 0.
    for (int i = 2; i <= 17; ++i) ints.push_back({indexed("cepice", i), 0});
    for (int i = 0; i <= 34; ++i) ints.push_back({indexed("brejle", i), 0});
    for (int i = 0; i <= 27; ++i) ints.push_back({indexed("flags", i), 0});
    for (int i = 0; i <= 26; ++i) ints.push_back({indexed("collar", i), 0});
    for (int i = 0; i <= 16; ++i) ints.push_back({indexed("pendant", i), 0});
    for (int i = 0; i <= 4; ++i) ints.push_back({indexed("domecek", i), 0});
    for (const IntKey& k : ints) {
        SCOPED_TRACE(k.key);
        ASSERT_EQ(s.typeOf(k.key), PrefStore::Type::Int);
        EXPECT_EQ(s.getInt(k.key), k.value);
    }
    EXPECT_EQ(s.typeOf("SetSound"), PrefStore::Type::Float);
    EXPECT_FLOAT_EQ(s.getFloat("SetSound"), 1.0f);
    EXPECT_FLOAT_EQ(s.getFloat("SetMusic"), 0.8f);
    EXPECT_EQ(s.typeOf("SetQualityLevel"), PrefStore::Type::Float);
    EXPECT_FLOAT_EQ(s.getFloat("SetQualityLevel"), 0.0f);

    // Written by nobody at first run.
    for (std::string_view absent :
         {"coins", "cepice1", "0", "1", "typKocky", "clothes", "RemoveAds", "PlayerName", "playerName", "FirstStart1"})
        EXPECT_FALSE(s.hasKey(absent)) << absent;
    // The table holds 169 different integer keys, and SetSound, SetMusic and SetQualityLevel are
    // the three floats, so a fresh store has 172 keys. An unexpected extra key breaks this sum
    // even if it is not in the list of absent ones.
    EXPECT_EQ(s.keys().size(), ints.size() + 3);
}

TEST(SavedState, SecondRunWritesNothing) {
    PrefStore s;
    initialiseSavedState(s);
    // These differ from what the first run leaves (no coins, level1 0, language 0), so a second
    // run that wrote them again would show in the comparison.
    s.setInt("coins", 350);
    s.setInt("level1", 3);
    s.setInt("language", 4);
    auto before = snapshot(s);
    initialiseSavedState(s);
    EXPECT_EQ(snapshot(s), before);
}

// A store from an older version that has "ad" and "language" but none of the later markers: its
// own values stay, the missing blocks run.
TEST(SavedState, OldStoreGetsOnlyTheBlocksItLacks) {
    PrefStore s;
    // Each value differs from what a first run would leave, for example skin 3 against 0 or
    // SetSound 0.3 against 1.0, so a block that ran by mistake would be noticed.
    s.setInt("ad", 2);
    s.setInt("language", 1);
    s.setInt("coins", 900);
    s.setInt("skin", 3);
    s.setInt("3", 1);
    s.setInt("cepice", 5);
    s.setInt("cepice5", 1);
    s.setInt("level1", 3);
    s.setInt("level2", 2);
    s.setInt("level8", 1);
    s.setFloat("SetSound", 0.3f);

    initialiseSavedState(s);

    EXPECT_EQ(s.getInt("ad"), 2);
    EXPECT_EQ(s.getInt("language"), 1);
    EXPECT_EQ(s.getInt("coins"), 900);
    EXPECT_EQ(s.getInt("skin"), 3);
    EXPECT_EQ(s.getInt("3"), 1);
    EXPECT_EQ(s.getInt("cepice"), 5);
    EXPECT_EQ(s.getInt("cepice5"), 1);
    EXPECT_EQ(s.getInt("level1"), 3);
    EXPECT_EQ(s.getInt("level2"), 2);
    EXPECT_EQ(s.getInt("level8"), 1);
    EXPECT_FLOAT_EQ(s.getFloat("SetSound"), 0.3f);
    EXPECT_FALSE(s.hasKey("languageOkno"));  // block 2 did not run
    EXPECT_FALSE(s.hasKey("level3"));        // block 1 did not run
    // Blocks 3, 4 and 5 did.
    EXPECT_TRUE(s.hasKey("level9"));
    EXPECT_TRUE(s.hasKey("brejle34"));
    EXPECT_TRUE(s.hasKey("pendant16"));
    EXPECT_EQ(s.getInt("level19"), 0);
    EXPECT_TRUE(s.hasKey("dataOkno"));
}

// A block rewrites all of its keys even where present: an old store with "ad" missing loses its
// skin choice, as the first run always did.
TEST(SavedState, BlockRewritesItsKeysWhenItsMarkerIsMissing) {
    PrefStore s;
    s.setInt("skin", 4);
    s.setInt("level3", 2);
    s.setInt("language", 7);
    s.setInt("brejle", 3);
    s.setInt("level10", 2);
    s.setInt("dataOkno", 1);
    initialiseSavedState(s);
    EXPECT_EQ(s.getInt("skin"), 0);
    EXPECT_EQ(s.getInt("level3"), 4);
    EXPECT_EQ(s.getInt("language"), 7);  // its own block did not run
    EXPECT_EQ(s.getInt("brejle"), 3);
    // A fresh first run writes brejle0 and level11, so their absence shows that the blocks holding
    // them were skipped as a whole.
    EXPECT_FALSE(s.hasKey("brejle0"));
    EXPECT_EQ(s.getInt("level10"), 2);
    EXPECT_FALSE(s.hasKey("level11"));
    EXPECT_EQ(s.getInt("dataOkno"), 1);
}

TEST(SavedState, AdCounterRotatesThroughThreeValues) {
    PrefStore s;
    std::vector<int> seen;
    for (int i = 0; i < 7; ++i) seen.push_back(advanceAdCounter(s));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1, 2, 0, 1}));
    // Adding one and taking the remainder by 3 would give 10 % 3 = 1; the expected 0 shows that a
    // value outside the cycle restarts it.
    s.setInt("ad", 9);  // out of its cycle: back to 0
    EXPECT_EQ(advanceAdCounter(s), 0);
}

TEST(SavedState, CoinsAddAndSpendInOneStep) {
    PrefStore s;
    EXPECT_EQ(addCoins(s, 120), 120);
    EXPECT_EQ(addCoins(s, 30), 150);
    EXPECT_EQ(addCoins(s, -200), -50);  // never clamped
    EXPECT_EQ(s.getInt("coins"), -50);
}

// The digit in a scene name is not always its number: the second series adds 10, so _dum9 is 19,
// while the garden, market and offices take 8 to 10. Zero means no level number, which covers the
// Christmas level as well as the unknown dum8.
TEST(SavedState, LevelNumbersFollowTheButtonOrder) {
    struct Case {
        const char* scene;
        int number;
    } cases[] = {{"dum1", 1},   {"dum7", 7},   {"dum1MPZahrada", 8}, {"market", 9}, {"kancelare", 10},
                 {"_dum1", 11}, {"_dum9", 19}, {"Vanoce_level", 0},  {"menu", 0},   {"dum8", 0}};
    for (const Case& c : cases) EXPECT_EQ(levelNumberOfScene(c.scene), c.number) << c.scene;
}

// The level-key rule, one application: stored values before, the result after.
struct LevelCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    const char* scene;
    int stars;
    std::vector<std::pair<std::string, int>> before;
    std::vector<std::pair<std::string, int>> after;
    // Keys that must not exist afterwards, so none of them may appear in before.
    std::vector<std::string> untouched;
};

class LevelKeys : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelKeys, Apply) {
    const LevelCase& c = GetParam();
    PrefStore s;
    // The first-run setup is not called here, so before is the whole content of the store.
    for (auto& [k, v] : c.before) s.setInt(k, v);
    applyLevelKeys(s, c.scene, c.stars);
    for (auto& [k, v] : c.after) EXPECT_EQ(s.getInt(k), v) << k;
    for (auto& k : c.untouched) EXPECT_FALSE(s.hasKey(k)) << k;
}

// A stored 3 survives a replay with 0 stars, but the locked mark 4 gives way to 1 star although it
// is larger. The next house goes from 4 to 0, while one already open keeps its value, as level4
// keeps its 1 in equal_replay_stored. dum1 opens the next house even with 0 stars. House 7 opens
// nothing, so level8 is not created.
INSTANTIATE_TEST_SUITE_P(
    SavedState, LevelKeys,
    ::testing::Values(
        LevelCase{
            "house1_zero_opens_house2", "dum1", 0, {{"level1", 0}, {"level2", 4}}, {{"level1", 0}, {"level2", 0}}, {}},
        LevelCase{"house1_stars_stored", "dum1", 2, {{"level1", 1}, {"level2", 4}}, {{"level1", 2}, {"level2", 0}}, {}},
        LevelCase{
            "worse_replay_keeps_best", "dum1", 0, {{"level1", 3}, {"level2", 3}}, {{"level1", 3}, {"level2", 3}}, {}},
        LevelCase{"equal_replay_stored", "dum3", 2, {{"level3", 2}, {"level4", 1}}, {{"level3", 2}, {"level4", 1}}, {}},
        LevelCase{"house2_opens_house3", "dum2", 1, {{"level2", 0}, {"level3", 4}}, {{"level2", 1}, {"level3", 0}}, {}},
        LevelCase{"house6_opens_house7", "dum6", 1, {{"level6", 0}, {"level7", 4}}, {{"level6", 1}, {"level7", 0}}, {}},
        // A house reached through "next level" while still locked holds the first-run mark.
        LevelCase{"locked_house_stores_its_stars",
                  "dum5",
                  1,
                  {{"level5", 4}, {"level6", 4}},
                  {{"level5", 1}, {"level6", 0}},
                  {}},
        LevelCase{"locked_last_house_stores_its_stars", "dum7", 2, {{"level7", 4}}, {{"level7", 2}}, {}},
        LevelCase{"house7_opens_nothing", "dum7", 3, {{"level7", 0}}, {{"level7", 3}}, {"level8"}},
        LevelCase{"market", "market", 2, {{"level9", 1}, {"level10", 0}}, {{"level9", 2}, {"level10", 0}}, {}},
        LevelCase{"second_series_last", "_dum9", 1, {}, {{"level19", 1}}, {"level20"}},
        LevelCase{"christmas_writes_nothing", "Vanoce_level", 3, {}, {}, {"level0", "level1", "level20"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pb
