/*
 * Checks what happens when a level ends and what the player can do around that end: stars and
 * their stored keys, the coin credit, the reward label, the ad sequence, pausing and going on to
 * the next level. A test builds a scene with makeLevel, sets the score and quest flags on pet
 * directly, then runs frames so that the component notices the end by itself. Starting preferences
 * go in through the before hook. Results are read from the preferences, the GUI objects, the log
 * and the recorded ad calls.
 */
#include "level/BoardFixture.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"

#include <fstream>

using namespace pb;
using namespace pbtest;

namespace {

// Turns seconds into arguments for frames(), so it has to agree with the time step the fixture
// gives each frame.
constexpr int kFramesPerSecond = 60;

// Sets the five flags a house level waits for and no more. The end is noticed during a later
// frame, so callers run frames(1) before they look at konec or at the panels. Levels of another
// kind wait for other flags and would not end through this.
void finishHouse(kockaskript& k) { k.vaseDone = k.mysiDone = k.armChairDone = k.koberceDone = k.foodDone = true; }

// ---- stars and level keys ----

struct StarCase {
    const char* name;
    const char* level;
    int score;
    // Star keys as they stand when the level starts; after holds the same kind of pairs as they
    // must read once it has ended.
    std::vector<std::pair<std::string, int>> before;
    int stars;
    std::vector<std::pair<std::string, int>> after;
    // Not simply "zero stars": the first house ends with none and still expects this label hidden.
    bool noStarLabel;
};

class Stars : public BoardTest, public ::testing::WithParamInterface<StarCase> {};

// The score is assigned rather than earned, because awards credit coins of their own. The coin
// difference is then the level end's credit alone: 201 points on a balance of 1000 must leave
// 1201.
TEST_P(Stars, AwardedFromTheScoreAndStoredUnderTheLevelsKey) {
    const StarCase& c = GetParam();
    makeLevel(c.level, {.before = [&c](Engine& e) {
                  for (const auto& [k, v] : c.before) e.prefs().setInt(k, v);
                  e.prefs().setInt("coins", 1000);
              }});
    pet->skore = c.score;
    finishHouse(*pet);
    frames(1);
    ASSERT_TRUE(pet->konec);
    // Compares two truth values, so surplus stars fail as well as missing ones. With stars = 1,
    // index 0 must carry the sprite and indexes 1 and 2 must not.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(hvezdy[i]->sprite == "Star Center", i < c.stars) << "star " << i;
    for (const auto& [k, v] : c.after) EXPECT_EQ(engine->prefs().getInt(k), v) << k;
    EXPECT_EQ(noStar->activeSelf(), c.noStarLabel);
    EXPECT_EQ(coins(), 1000 + c.score);
}

// The star limits are exclusive: 200 gives none and 201 one, 300 still one, 400 still two and 401
// three. Earning a star turns the next level's key from 4 to 0, but a key that already holds stars
// stays as it is. The first house turns the second one's key to 0 even without a star, and a worse
// replay keeps the better result. In the second series, "_dum5" is stored under level15.
INSTANTIATE_TEST_SUITE_P(
    End, Stars,
    ::testing::Values(
        StarCase{
            "exactly_200_none", "dum2", 200, {{"level2", 0}, {"level3", 4}}, 0, {{"level2", 0}, {"level3", 4}}, true},
        StarCase{"201_one", "dum2", 201, {{"level2", 0}, {"level3", 4}}, 1, {{"level2", 1}, {"level3", 0}}, false},
        StarCase{
            "exactly_300_one", "dum2", 300, {{"level2", 0}, {"level3", 4}}, 1, {{"level2", 1}, {"level3", 0}}, false},
        StarCase{
            "exactly_400_two", "dum3", 400, {{"level3", 0}, {"level4", 4}}, 2, {{"level3", 2}, {"level4", 0}}, false},
        StarCase{"401_three", "dum6", 401, {{"level6", 1}, {"level7", 4}}, 3, {{"level6", 3}, {"level7", 0}}, false},
        StarCase{"house1_zero_opens_house2",
                 "dum1",
                 0,
                 {{"level1", 0}, {"level2", 4}},
                 0,
                 {{"level1", 0}, {"level2", 0}},
                 false},
        StarCase{"house1_worse_replay",
                 "dum1",
                 250,
                 {{"level1", 3}, {"level2", 3}},
                 1,
                 {{"level1", 3}, {"level2", 3}},
                 false},
        StarCase{"house2_keeps_house3_stars",
                 "dum2",
                 350,
                 {{"level2", 0}, {"level3", 3}},
                 2,
                 {{"level2", 2}, {"level3", 3}},
                 false},
        StarCase{"second_series", "_dum5", 500, {{"level15", 1}}, 3, {{"level15", 3}, {"level16", 0}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardTest, LevelEndHidesTheControlsAndShowsThePanelsAfterTheInterstitial) {
    makeLevel("dum1");
    pet->skore = 120;
    finishHouse(*pet);
    // Drops what the level start logged, so the message found below comes from the end itself.
    Log::instance().clearHistory();
    frames(1);
    EXPECT_TRUE(Log::instance().contains("KONEC\n"));
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_FALSE(pauseObj[1]->activeSelf());
    EXPECT_FALSE(ovladani[1]->activeSelf());
    EXPECT_FALSE(ovladani[2]->activeSelf());
    EXPECT_EQ(fixed[0][12]->text, "REWARD: 120");
    EXPECT_EQ(animator->currentState(0), "A_idle");
    EXPECT_FALSE(middleGUI[1]->activeSelf()) << "the panels wait for the ad sequence";
    // Forced on so that finding it hidden later proves the end sequence switched it off.
    middleGUI[0]->setActive(true);
    frames(kFramesPerSecond / 2);
    EXPECT_TRUE(middleGUI[1]->activeSelf());
    EXPECT_TRUE(middleGUI[3]->activeSelf());
    EXPECT_FALSE(middleGUI[0]->activeSelf());
    EXPECT_EQ(ads->count("ShowInterstitialAd"), 1);
    // Being the last recorded call, the banner must have been requested after the interstitial.
    EXPECT_EQ(ads->calls.back(), "ShowMediumBanner BottomLeft");
}

// With no ad sequence to wait for, the panels are up after the single frame that ends the level,
// and the star is stored as usual.
TEST_F(BoardTest, WithoutAnAdManagerTheLevelEndsAndItsPanelsStillShow) {
    makeLevel("dum1", {.withAds = false});
    pet->skore = 260;
    finishHouse(*pet);
    frames(1);
    EXPECT_TRUE(Log::instance().contains("KONEC\n"));
    EXPECT_EQ(engine->prefs().getInt("level1"), 1);
    EXPECT_TRUE(middleGUI[1]->activeSelf());
    EXPECT_TRUE(middleGUI[3]->activeSelf());
}

// 250 points earn one star and are credited once at the end and once more here. The doubled score
// of 500 would be worth three stars, so a stored 1 shows that doubling does not award them again.
TEST_F(BoardTest, DoubleRewardCreditsTheScoreAgainAndKeepsTheStars) {
    makeLevel("dum2", {.before = [](Engine& e) { e.prefs().setInt("level2", 0); }});
    pet->skore = 250;
    finishHouse(*pet);
    frames(1);
    const int coinsAtEnd = coins();
    middleGUI[2]->setActive(true);
    pet->call("doubleSkore");
    EXPECT_EQ(coins(), coinsAtEnd + 250);
    EXPECT_EQ(pet->skore, 500);
    EXPECT_FALSE(middleGUI[2]->activeSelf());
    EXPECT_EQ(fixed[0][12]->text, "REWARD: 500");
    EXPECT_EQ(engine->prefs().getInt("level2"), 1);
}

struct RewardWordCase {
    // Also the index of the label set in fixed. For a value past its end the test expects every
    // reward label hidden and compares no text.
    int language;
    const char* won;      // the shown reward label at the level end, score 77
    const char* doubled;  // after the double reward
};

class RewardWords : public BoardTest, public ::testing::WithParamInterface<RewardWordCase> {};

// The reward is written into the reward label of the player's language, the one the level start
// left shown; the other languages' labels stay hidden.
TEST_P(RewardWords, TheShownRewardLabelCarriesTheReward) {
    const RewardWordCase& c = GetParam();
    makeLevel("dum1", {.language = c.language});
    // A marker text: a hidden label that still reads this was written neither by the level end nor
    // by the doubling.
    for (auto& labels : fixed) labels[12]->text = "before";
    pet->skore = 77;
    finishHouse(*pet);
    frames(1);
    ASSERT_TRUE(pet->konec);
    pet->call("doubleSkore");
    const auto l = static_cast<size_t>(c.language);
    for (size_t i = 0; i < fixed.size(); ++i) {
        EXPECT_EQ(fixed[i][12]->gameObject()->activeSelf(), i == l) << "language " << i;
        if (i != l) {
            EXPECT_EQ(fixed[i][12]->text, "before") << "language " << i;
        }
    }
    if (l >= fixed.size()) return;
    EXPECT_EQ(fixed[l][12]->text, c.doubled);
    // Doubling left the score at 154, so it is put back to 77 and the label rewritten before the
    // undoubled text is compared.
    pet->skore = 77;
    pet->updateLabel();
    EXPECT_EQ(fixed[l][12]->text, c.won);
}

INSTANTIATE_TEST_SUITE_P(End, RewardWords,
                         ::testing::Values(RewardWordCase{0, "REWARD: 77", "REWARD: 154"},
                                           RewardWordCase{1, "\u043d\u0430\u0433\u0440\u0430\u0434\u0430: 77",
                                                          "\u043d\u0430\u0433\u0440\u0430\u0434\u0430: 154"},
                                           RewardWordCase{3, "RECOMPENSA: 77", "RECOMPENSA: 154"},
                                           RewardWordCase{4, "ODUL: 77", "ODUL: 154"},
                                           RewardWordCase{7, "BELOHNUNG: 77", "BELOHNUNG: 154"},
                                           RewardWordCase{8, "PENGHARGAAN: 77", "PENGHARGAAN: 154"},
                                           RewardWordCase{9, "RECOMPENSE: 77", "RECOMPENSE: 154"},
                                           RewardWordCase{10, "", ""}),
                         [](const auto& info) { return "language_" + std::to_string(info.param.language); });

// The counter wraps: from 2 an admitted call gives 0, and the next one gives 1. A call made while
// the gate is set leaves it alone, which is why the gate has to be cleared first.
TEST_F(BoardTest, AdRewardIsGatedAndAdvancesTheAdCounter) {
    makeLevel("dum1", {.before = [](Engine& e) { e.prefs().setInt("ad", 2); }});
    pet->call("showAdReward");
    EXPECT_EQ(engine->prefs().getInt("ad"), 2) << "single play starts with the gate set";
    pet->call("ReklamaFalse");
    pet->skore = 40;
    pet->call("showAdReward");
    EXPECT_EQ(engine->prefs().getInt("ad"), 0);
    EXPECT_EQ(fixed[0][12]->text, "REWARD: 40");
    pet->skore = 90;
    frames(kFramesPerSecond + 2);
    EXPECT_EQ(fixed[0][12]->text, "REWARD: 90") << "refreshed every second";
    pet->call("showAdReward");
    EXPECT_EQ(engine->prefs().getInt("ad"), 0) << "gated for 5 s";
    // Together with the 62 frames above this makes 304, just past the 300 frames of the
    // five-second gate.
    frames(4 * kFramesPerSecond + 2);
    pet->call("showAdReward");
    EXPECT_EQ(engine->prefs().getInt("ad"), 1);
}

TEST_F(BoardTest, PauseFreezesTimeAndSetsTheAdGateOnFirstUse) {
    makeLevel("dum1", {.single = false});
    EXPECT_FALSE(pet->Reklama);
    pet->call("pauza");
    EXPECT_TRUE(pet->Reklama);
    EXPECT_FALSE(pet->reklama2);
    EXPECT_TRUE(pauseObj[0]->activeSelf());
    EXPECT_FALSE(pauseObj[1]->activeSelf());
    EXPECT_FALSE(ovladani[1]->activeSelf());
    EXPECT_EQ(engine->time().timeScale, 0);
    // Clears the gate by hand, so the second call would be caught if it set it again. That call
    // also resumes the game, as pauza toggles.
    pet->call("ReklamaFalse");
    pet->call("pauza");
    EXPECT_FALSE(pet->Reklama) << "only the first pause sets the gate";
    EXPECT_FALSE(pauseObj[0]->activeSelf());
    EXPECT_TRUE(pauseObj[1]->activeSelf());
    EXPECT_TRUE(ovladani[2]->activeSelf());
    EXPECT_EQ(engine->time().timeScale, 1);
}

TEST_F(BoardTest, NextLevelLoadsTheSuccessorOfTheChain) {
    makeLevel("dum4", {.before = [this](Engine& e) {
                  // The successor must exist as a scene file and be listed in the catalogue before
                  // it can load, so both are written and the catalogue is read again.
                  std::ofstream(dir / "scenes/catalogue.json") << R"({"scenes": ["dum4", "kancelare"]})";
                  std::ofstream(dir / "scenes/kancelare.json") << R"({"objects": [ { "name": "Office" } ]})";
                  ASSERT_TRUE(e.scenes().loadCatalogue());
              }});
    ads->calls.clear();
    pet->call("NextLevel");
    EXPECT_EQ(ads->calls, std::vector<std::string>{"HideMediumBannerEvent"}) << "the level end's banner goes";
    // Loading may take several frames, so the scene is polled, with a limit of 20 that turns a
    // load that never finishes into a failure.
    for (int i = 0; i < 20 && engine->scenes().activeScene().name != "kancelare"; ++i) frames(1);
    EXPECT_EQ(engine->scenes().activeScene().name, "kancelare");
    EXPECT_NE(engine->find("Office"), nullptr);
}

TEST_F(BoardTest, ANextLevelThatCannotLoadIsLoggedAndLeavesThePanelsWithTheMenu) {
    makeLevel("dum4");  // its successor, "kancelare", is no scene here
    finishHouse(*pet);
    // Half a second lets the ad sequence finish, so the panels are up before the failed load is
    // tried.
    frames(kFramesPerSecond / 2);
    ASSERT_TRUE(middleGUI[3]->activeSelf());
    Log::instance().clearHistory();
    pet->call("NextLevel");
    frames(5);
    EXPECT_FALSE(Log::instance().contains("load done")) << Log::instance().history();
    EXPECT_TRUE(Log::instance().contains("level \"kancelare\" could not be loaded")) << Log::instance().history();
    EXPECT_EQ(engine->scenes().activeScene().name, "dum4");
    EXPECT_TRUE(middleGUI[1]->activeSelf());
    EXPECT_TRUE(middleGUI[3]->activeSelf()) << "the panel's menu button stays";
}

TEST_F(BoardTest, NextLevelOutsideTheChainDoesNothing) {
    makeLevel("hall");
    // Forgets the calls made at level start, so an empty list means NextLevel made none.
    ads->calls.clear();
    pet->call("NextLevel");
    frames(10);
    EXPECT_TRUE(ads->calls.empty()) << "nothing to go to: the banner stays with the panels";
    EXPECT_EQ(engine->scenes().activeScene().name, "hall");
}

}  // namespace
