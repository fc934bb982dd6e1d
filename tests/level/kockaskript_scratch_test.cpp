/*
 * Checks scratching from the offer to the quest count. Touching a spot sets a flag and shows the
 * scratch button, skrabani starts a five-second close-up with the movement controls hidden, and
 * the finisher skrabani2 restores the view and counts the spot. The spot is recognised by its
 * object name, and in some cases by the level and the mode of play too. Nothing may be counted
 * before the finisher runs.
 */
#include "level/BoardFixture.h"

#include "engine/render/Camera.h"
#include "level/props/vodaNadrz.h"

using namespace pb;
using namespace pbtest;

namespace {

class ScratchTest : public BoardTest {
protected:
    // Fills the pet's kamery with the normal camera in slot 0 and the close-up, inactive, in slot
    // 1. It writes to the pet, so call it after makeLevel.
    void withCameras() {
        for (const char* name : {"Main camera", "Close-up camera"}) {
            cameras.push_back(engine->createObject(name));
            cameras.back()->addComponent<Camera>();
            pet->kamery.push_back(Ref<GameObject>(cameras.back()));
        }
        cameras[1]->setActive(false);
    }
    // Scratches at `spot` (entered this frame) and lets the finisher run.
    void scratchAt(GameObject* spot) {
        enter(spot);
        // A failed ASSERT returns from this helper only, not from the test that called it, so the
        // caller's later checks still run.
        ASSERT_TRUE(ovladani[0]->activeSelf()) << spot->name() << " offers no scratching";
        ASSERT_TRUE(pet->call("skrabani"));
        // 302 frames: the five seconds of scratching and two more for the finisher.
        frames(5 * 60 + 2);
    }
    std::vector<GameObject*> cameras;
};

TEST_F(ScratchTest, ScratchingSwitchesToTheCloseUpHidesTheControlsAndRenamesTheSpot) {
    makeLevel("dum1");
    withCameras();
    GameObject* carpet = thing("carpet_hall");
    enter(carpet);
    ASSERT_TRUE(pet->call("skrabani"));
    frames(1);
    EXPECT_FALSE(cameras[0]->activeSelf());
    EXPECT_TRUE(cameras[1]->activeSelf());
    EXPECT_EQ(animator->currentState(), "A_eat");
    for (int i : {0, 1, 2}) EXPECT_FALSE(ovladani[i]->activeSelf()) << i;
    EXPECT_EQ(carpet->name(), "xx");
    EXPECT_TRUE(pet->isInvoking("zrhaniZvuk"));
    EXPECT_EQ(pet->koberce, 0);  // nothing counts before the finisher

    frames(5 * 60);
    EXPECT_TRUE(cameras[0]->activeSelf());
    EXPECT_FALSE(cameras[1]->activeSelf());
    EXPECT_EQ(animator->currentState(), "A_idle");
    EXPECT_TRUE(ovladani[1]->activeSelf());
    EXPECT_TRUE(ovladani[2]->activeSelf());
    EXPECT_FALSE(ovladani[0]->activeSelf());  // offered again only by the next spot
    EXPECT_FALSE(pet->isInvoking("zrhaniZvuk"));
    EXPECT_FALSE(pet->koberec);
}

// A pause and resume while scratching leaves the movement controls to the finisher.
TEST_F(ScratchTest, ResumingAPauseDuringScratchingKeepsTheControlsHidden) {
    makeLevel("dum1");
    withCameras();
    enter(thing("carpet_hall"));
    ASSERT_TRUE(pet->call("skrabani"));
    frames(60);
    pet->call("pauza");
    frames(10);
    pet->call("pauza");
    EXPECT_FALSE(ovladani[1]->activeSelf());
    EXPECT_FALSE(ovladani[2]->activeSelf());
    EXPECT_TRUE(pauseObj[1]->activeSelf()) << "the pause button is back";
    // 60 frames before the pause and 242 after it make 302, enough for the five seconds even
    // without the 10 paused ones.
    frames(4 * 60 + 2);
    EXPECT_EQ(pet->koberce, 1);
    EXPECT_TRUE(ovladani[1]->activeSelf());
    EXPECT_TRUE(ovladani[2]->activeSelf());
}

struct SpotCase {
    const char* level;
    const char* spot;
    bool single;
    // Pointer to the member that this spot must raise, so one test body can check carpets,
    // printers and armchairs alike.
    int kockaskript::*counter;
    int row;
    std::string caption;  // of the row after one scratch; "" when it stays as it was
};

class ScratchSpotTest : public ScratchTest, public ::testing::WithParamInterface<SpotCase> {};

TEST_P(ScratchSpotTest, TheFinisherCountsTheSpotsQuestOnce) {
    const SpotCase& c = GetParam();
    makeLevel(c.level, LevelOptions{c.single});
    // Kept for the case with an empty caption, where the scratch is counted but the row's text
    // must not change.
    const std::string before = questy[static_cast<size_t>(c.row)]->text;
    scratchAt(thing(c.spot));
    EXPECT_EQ(pet->*c.counter, 1);
    EXPECT_EQ(questy[static_cast<size_t>(c.row)]->text, c.caption.empty() ? before : c.caption);
    EXPECT_TRUE(questy[static_cast<size_t>(c.row)]->isPlaying());  // the row pulses
    EXPECT_FALSE(pet->koberec || pet->kreslo || pet->kopirkaTrigger);
    // A second finisher with no spot counts nothing.
    pet->skrabani2();
    // Summing the three counters also shows that the scratch raised no counter other than the
    // expected one.
    EXPECT_EQ(pet->koberce + pet->kopirka + pet->armchair, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Spots, ScratchSpotTest,
    ::testing::Values(
        SpotCase{"dum1", "carpet_kitchen", true, &kockaskript::koberce, 0, "SCRATCH CARPETS:  1 / 3"},
        SpotCase{"dum1", "armchair_red", true, &kockaskript::armchair, 4, "SCRATCH ARMCHAIR:  1 / 4"},
        SpotCase{"dum1", "couch", true, &kockaskript::armchair, 4, "SCRATCH ARMCHAIR:  1 / 4"},
        SpotCase{"kancelare", "PREF_office_printer_02 (3)", true, &kockaskript::kopirka, 3, "DESTROY PRINTERS:  1 / 3"},
        SpotCase{"kancelare", "PREF_chair_03", true, &kockaskript::armchair, 4, "SCRATCH ARMCHAIR:  1 / 4"},
        SpotCase{"dum1", "chair_online", false, &kockaskript::armchair, 4, ""}));

TEST_F(ScratchTest, AScratchedPrinterBurnsAndIsNotOfferedAgain) {
    makeLevel("kancelare");
    GameObject* printer = thing("PREF_office_printer_02");
    GameObject* smoke = engine->createObject("smoke", printer);
    smoke->setActive(false);
    // Here the component sits on the printer itself, with the smoke as the object it switches on.
    printer->addComponent<vodaNadrz>()->partikly = Ref<GameObject>(smoke);
    scratchAt(printer);
    EXPECT_EQ(pet->kopirka, 1);
    EXPECT_TRUE(smoke->activeSelf());             // the burn effect ran
    EXPECT_EQ(printer->name(), "tiskarnaKonec");  // and the printer no longer offers scratching
    enter(printer);
    EXPECT_FALSE(pet->kopirkaTrigger);
}

TEST_F(ScratchTest, TheLastCarpetCompletesTheQuestWithThePopup) {
    makeLevel("dum1");
    // Each round needs a new carpet, because a scratched one is renamed. The third brings the
    // count to 3 / 3.
    for (int i = 0; i < 3; ++i) scratchAt(thing("carpet_" + std::to_string(i)));
    EXPECT_EQ(pet->koberce, 3);
    EXPECT_TRUE(pet->koberceDone);
    EXPECT_TRUE(middleGUI[0]->activeSelf());
    EXPECT_EQ(caption(0), "SCRATCH CARPETS:  3 / 3");
}

TEST_F(ScratchTest, OnlinePlayOffersNoCarpetSoScratchingThereCountsNothing) {
    makeLevel("dum1", LevelOptions{false});
    enter(thing("carpet_online"));
    EXPECT_FALSE(ovladani[0]->activeSelf());
    // Called directly because the button is hidden, which shows that the count depends on the
    // offer and not just on the call.
    pet->skrabani();
    frames(5 * 60 + 2);
    EXPECT_EQ(pet->koberce, 0);
}

}  // namespace
