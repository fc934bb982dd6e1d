/*
 * Plays the part of the scene around the pet: it sends touches, hits and named calls to the board
 * component and checks the quest counters, captions, score, coins and offered actions that result.
 * thing() makes an object with a name and a tag, enter(), leave() and hit() deliver the contact,
 * and frames() lets timers run out. Many contacts mark their object by changing its tag or name,
 * so tests touch the same object twice to show that it counts once. Parameterised suites run one
 * body over quests, awards, offers and level kinds, and the last suite ties the done flags to the
 * end of the level.
 */
#include "level/BoardFixture.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "level/RisingPoints.h"
#include "level/props/Destructible.h"
#include "level/props/balonekBum.h"

using namespace pb;
using namespace pbtest;

namespace {

// Converts seconds to frames; waits below often add two frames so that a timer due exactly then
// has fired.
constexpr int kFramesPerSecond = 60;

// The mice counter is not clamped: the fourth mouse reads 4 / 3. Completion belongs to the third
// one only, so the banner count stays at 1 although the quest is still done on the fourth.
TEST_F(BoardTest, MicePastTheirMaximumShowTheTrueCountAndCompleteOnce) {
    makeLevel("dum1");
    const char* captions[] = {"MICE CAUGHT:  1 / 3", "MICE CAUGHT:  2 / 3", "MICE CAUGHT:  3 / 3",
                              "MICE CAUGHT:  4 / 3"};
    for (int i = 0; i < 4; ++i) {
        GameObject* mouse = thing("GIANT_mouse" + std::to_string(i));
        enter(mouse);
        EXPECT_FALSE(mouse->activeSelf()) << "a caught mouse is hidden";
        EXPECT_EQ(caption(1), captions[i]);
        EXPECT_EQ(pet->mysiDone, i >= 2);
        // No frames run inside the loop, so the popup raised by the third mouse is still up at the
        // fourth.
        EXPECT_EQ(middleGUI[0]->activeSelf(), i >= 2);
    }
    EXPECT_EQ(pet->mysi, 4);
    EXPECT_EQ(ads->count("ShowMediumBanner BottomLeft"), 1);
    EXPECT_EQ(ads->count("LoadInterstitialAd"), 2) << "one at level start, one at the quest's completion";
}

// The sixth vase reaches the maximum and raises the popup. It must be gone after 182 frames, a
// little over three seconds, without any further call.
TEST_F(BoardTest, QuestDonePopupHidesItselfAfterAWhile) {
    makeLevel("dum1");
    for (int i = 0; i < 3; ++i) pet->call("BallSlide");
    for (int i = 0; i < 6; ++i) pet->call("pridatVazy");
    EXPECT_TRUE(middleGUI[0]->activeSelf());
    frames(3 * kFramesPerSecond + 2);
    EXPECT_FALSE(middleGUI[0]->activeSelf());
}

// ---- trash cans and poles: ignored entirely once their quest is done ----

struct KnockCase {
    const char* tag;
    // A pointer to the counter member, so the same body reads kose or tyce through
    // pet->*c.counter.
    int kockaskript::*counter;
    // Also the number of objects the test knocks over to finish the quest.
    int max;
    int row;
    const char* doneCaption;
};

class Knocks : public BoardTest, public ::testing::WithParamInterface<KnockCase> {};

// Each object is hit twice, yet six cans must give 6 and not 12, because the first hit takes away
// the tag that makes it count. Once the quest is done a further object must be turned away before
// that step, so it keeps its tag.
TEST_P(Knocks, CountUntilDoneThenIgnoreTheRest) {
    const KnockCase& c = GetParam();
    makeLevel("market");
    for (int i = 0; i < c.max; ++i) {
        GameObject* obj = thing(std::string(c.tag) + std::to_string(i), c.tag);
        hit(obj);
        EXPECT_EQ(obj->tag(), "Untagged");
        hit(obj);  // counted once
    }
    EXPECT_EQ(pet->*c.counter, c.max);
    EXPECT_EQ(caption(c.row), c.doneCaption);
    EXPECT_TRUE(middleGUI[0]->activeSelf());
    // Without this wait, an old popup or pulse could not be told from one started by the late
    // object.
    frames(4 * kFramesPerSecond);  // the pulse and the popup are over
    EXPECT_FALSE(middleGUI[0]->activeSelf());
    GameObject* late = thing("late", c.tag);
    hit(late);
    EXPECT_EQ(late->tag(), c.tag) << "not untagged";
    EXPECT_FALSE(questy[c.row]->isPlaying()) << "not pulsed";
    EXPECT_FALSE(middleGUI[0]->activeSelf());
    EXPECT_EQ(pet->*c.counter, c.max);
    EXPECT_EQ(ads->count("ShowMediumBanner BottomLeft"), 1);
}

INSTANTIATE_TEST_SUITE_P(Events, Knocks,
                         ::testing::Values(KnockCase{"trashCan", &kockaskript::kose, 6, 3, "KNOCK TRASHCAN:  6 / 6"},
                                           KnockCase{"tyce", &kockaskript::tyce, 5, 4, "KNOCK POLE:  5 / 5"}));

// A trash can, a pole or a billboard in a house belongs to no quest there: the house board keeps
// its rows, in the Latin captions and on the Russian board alike.
class ForeignProps : public BoardTest, public ::testing::WithParamInterface<int> {
protected:
    // Collects the rows of both boards in a fixed order, so one comparison before and after
    // catches a write to any row, including those of the board for the other language.
    std::vector<std::string> boardTexts() const {
        std::vector<std::string> t;
        for (auto* l : questy) t.push_back(l->text);
        for (auto* l : questyRU) t.push_back(l->text);
        return t;
    }
};

TEST_P(ForeignProps, LeaveTheHouseBoardAlone) {
    makeLevel("dum1", {.language = GetParam()});
    const std::vector<std::string> before = boardTexts();
    hit(thing("bin", "trashCan"));
    hit(thing("pole", "tyce"));
    pet->call("cedulee");
    pet->call("BallFontana");
    EXPECT_EQ(boardTexts(), before);
    // One sum covers four counters: a single counted prop would make it 1.
    EXPECT_EQ(pet->kose + pet->tyce + pet->cedule + pet->ballPoolActual, 0);
    EXPECT_FALSE(middleGUI[0]->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Events, ForeignProps, ::testing::Values(0, 1),
                         [](const auto& info) { return "language_" + std::to_string(info.param); });

// ---- food: counted once through its "meal" volume, not at all in the offices ----

TEST_F(BoardTest, MealCountsOnceAndABreakageCountsItsOwn) {
    makeLevel("dum1");
    GameObject* meal = thing("food_bowl", "meal");
    enter(meal);
    enter(meal);
    EXPECT_EQ(pet->food, 1);
    EXPECT_EQ(meal->tag(), "Untagged");
    EXPECT_EQ(caption(3), "MESS FOOD:  1 / 7");
    pet->call("Food");  // another food item broken
    EXPECT_EQ(caption(3), "MESS FOOD:  2 / 7");
}

// The breakable behind a "meal" volume: counted by the volume, then broken without a second count.
TEST_F(BoardTest, FoodCountedOnceThroughItsMealAndItsBreakage) {
    makeLevel("dum1");
    // Links the breakable back to the pet, since Fracture() reports its count and its reward
    // through that reference.
    auto breakable = [this](const std::string& name, const std::string& tag) {
        GameObject* food = thing(name, tag);
        auto* d = food->addComponent<Destructible>();
        d->kocka = Ref<kockaskript>(pet);
        return d;
    };
    Destructible* bowl = breakable("food_bowl", "meal");
    enter(bowl->gameObject());
    // Touching the volume leaves this mark on the breakable behind it, and the mark is what keeps
    // Fracture() from counting the same food again.
    EXPECT_TRUE(bowl->ukol);
    EXPECT_EQ(pet->food, 1);
    const int before = pet->skore;
    bowl->Fracture();
    EXPECT_EQ(pet->food, 1) << "its meal already counted it";
    EXPECT_GT(pet->skore, before) << "breaking it still rewards";
    // Never touched as a meal, so its own breakage has to make the count: 1 becomes 2.
    Destructible* plate = breakable("food_plate", "Untagged");
    plate->Fracture();
    EXPECT_EQ(pet->food, 2);
    EXPECT_EQ(caption(3), "MESS FOOD:  2 / 7");
}

// Both ways of counting food are refused. The volume even keeps its tag, so the refusal comes
// before the object is marked.
TEST_F(BoardTest, OfficesCountNoFood) {
    makeLevel("kancelare");
    GameObject* meal = thing("food_bowl", "meal");
    enter(meal);
    pet->call("Food");
    EXPECT_EQ(pet->food, 0);
    EXPECT_EQ(meal->tag(), "meal");
}

// ---- the props' event methods, reached by name ----

struct EventCase {
    const char* name;
    const char* level;
    // False builds the level for online play, where some methods step their quest without
    // rewriting its row.
    bool single;
    const char* method;
    int row;
    const char* caption;  // after one call
};

class EventMethods : public BoardTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(EventMethods, StepTheirQuestAndRefreshTheirRow) {
    const EventCase& c = GetParam();
    makeLevel(c.level, {.single = c.single});
    // Blanking the row shows whether the method rewrites it online: after Food it must still be
    // empty, after pridatVazy it reads 1 / 6.
    if (!c.single) questy[c.row]->text = "";
    ASSERT_TRUE(pet->call(c.method));
    EXPECT_EQ(caption(c.row), c.caption);
    // The pulse is expected even where the caption was not refreshed.
    EXPECT_TRUE(questy[c.row]->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(
    Events, EventMethods,
    ::testing::Values(EventCase{"food", "dum1", true, "Food", 3, "MESS FOOD:  1 / 7"},
                      EventCase{"food_online_no_refresh", "dum1", false, "Food", 3, ""},
                      EventCase{"vases", "dum1", true, "pridatVazy", 2, "VASES DESTROID:  1 / 6"},
                      EventCase{"vases_online_refresh", "dum1", false, "pridatVazy", 2, "VASES DESTROID:  1 / 6"},
                      EventCase{"billboards", "market", true, "cedulee", 2, "KNOCK BILLBOARD:  1 / 5"},
                      EventCase{"monitors", "kancelare", true, "rozbitMonitor", 2, "DESTROY MONITORS:  1 / 10"},
                      EventCase{"warehouse", "kancelare", true, "zapalitSklad", 5, "BURN WAREHOUSE:  1 / 2"},
                      EventCase{"slides", "dum1MPZahrada", true, "BallSlide", 0, "PUSH BALLS FROM SLIDES:  1 / 4"},
                      EventCase{"pool", "dum1MPZahrada", true, "BallFontana", 5, "PUSH BALLS TO POOL:  1 / 6"}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike the mice, vases are clamped: nine calls leave the counter at 6 and the caption at 6 / 6.
TEST_F(BoardTest, VasesStopAtTheirMaximum) {
    makeLevel("dum1");
    for (int i = 0; i < 9; ++i) pet->pridatVazy();
    EXPECT_EQ(pet->vases, 6);
    EXPECT_TRUE(pet->vaseDone);
    EXPECT_EQ(caption(2), "VASES DESTROID:  6 / 6");
}

// ---- score awards credit the running score ----

enum class Via { Message, Trigger, Collision };

struct AwardCase {
    const char* name;
    const char* level;
    Via via;
    const char* what;  // the message, or the touched object's name (trigger) or tag (collision)
    // Both bounds are inclusive.
    int lo, hi;
    // False for an award that adds to the score but leaves the coins as they were.
    bool credits;
};

class Awards : public BoardTest, public ::testing::WithParamInterface<AwardCase> {};

// Coins grow by the whole score after each award, not by the points just drawn. Draws of 10 and 20
// make scores of 10 and 30, so the balance must be 40.
TEST_P(Awards, DrawInTheirRangeAndCreditTheRunningScore) {
    const AwardCase& c = GetParam();
    makeLevel(c.level);
    int expectedCoins = 0;
    std::vector<int> draws;
    for (int i = 0; i < 30; ++i) {
        const int before = pet->skore;
        switch (c.via) {
            case Via::Message: engine->sendMessage(body, c.what); break;
            // A new object for each round, as a contact may use its object up.
            case Via::Trigger: enter(thing(c.what)); break;
            case Via::Collision: hit(thing("thing", c.what)); break;
        }
        const int r = pet->skore - before;
        EXPECT_GE(r, c.lo);
        EXPECT_LE(r, c.hi);
        draws.push_back(r);
        if (c.credits) expectedCoins += pet->skore;
        EXPECT_EQ(coins(), expectedCoins);
        EXPECT_EQ(score->text, std::to_string(pet->skore));
    }
    // A constant inside the range would pass the checks above; this one demands at least two
    // different values in thirty draws.
    EXPECT_NE(*std::min_element(draws.begin(), draws.end()), *std::max_element(draws.begin(), draws.end()));
}

// The market pays less than a house for the same event: 5 to 14 against 10 to 29 for odmena, and 7
// to 19 against 10 to 34 for a knocked-down object.
INSTANTIATE_TEST_SUITE_P(
    Events, Awards,
    ::testing::Values(AwardCase{"reward_house", "dum1", Via::Message, "odmena", 10, 29, true},
                      AwardCase{"reward_market", "market", Via::Message, "odmena", 5, 14, true},
                      AwardCase{"tv", "dum1", Via::Message, "odmenaTV", 50, 149, false},
                      AwardCase{"christmas", "Vanoce_level", Via::Message, "odmenaVanoce", 5, 59, true},
                      AwardCase{"squeaky_toy", "dum1", Via::Trigger, "Pisk1", 7, 19, true},
                      AwardCase{"squeaky_toy_2", "dum1", Via::Trigger, "Pisk2", 7, 19, true},
                      AwardCase{"knocked_down_house", "dum1", Via::Collision, "ObjectZem", 10, 34, true},
                      AwardCase{"knocked_down_market", "market", Via::Collision, "ObjectZem", 7, 19, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Every reward rises on screen as "+points" from where the pet is, drifting up as it fades.
TEST_F(BoardTest, ARewardRisesFromThePetAsItsPoints) {
    makeLevel("dum1");
    GameObject* eye = engine->createObject("Camera");
    eye->transform().setPosition(Vec3(0, 0, -4));  // at the floor, so the pet is above the middle
    eye->addComponent<Camera>();
    // Searches the scene again on each call, so it returns only the labels that still exist.
    auto risen = [this] {
        std::vector<UILabel*> out;
        for (Component* c : engine->findObjectsOfType(typeOf<RisingPoints>()))
            out.push_back(c->gameObject()->getComponent<UILabel>());
        return out;
    };
    pet->odmena();
    hit(thing("book", "ObjectZem"));
    auto labels = risen();
    ASSERT_EQ(labels.size(), 2u);
    // Skips the plus sign: "+17" is read as 17.
    const int first = std::stoi(labels[0]->text.substr(1));
    const int second = std::stoi(labels[1]->text.substr(1));
    EXPECT_EQ(labels[0]->text[0], '+');
    // The sum matches only if each label carries its own points. Had the second shown the running
    // score, the first award would be counted twice.
    EXPECT_EQ(first + second, pet->skore);
    // Straight ahead of the camera, a little above the pet: the middle of the screen, above centre.
    const Vec2 start = labels[0]->rect.center();
    EXPECT_NEAR(start.x, 640, 1);
    // Screen y grows downwards, so a place above the middle has a smaller value, and rising makes
    // it smaller still.
    EXPECT_LT(start.y, 360);
    frames(kFramesPerSecond);
    EXPECT_LT(labels[0]->rect.center().y, start.y - 40) << "it rises";
    EXPECT_LT(labels[0]->color.a, 1) << "and fades";
    // By now 91 frames have passed, just over a second and a half. The pointers in labels may
    // refer to destroyed objects from here on, so only a new search is used.
    frames(kFramesPerSecond / 2);
    frames(1);
    EXPECT_TRUE(risen().empty()) << "then goes";
}

TEST_F(BoardTest, OnlineNoPointsRise) {
    makeLevel("dum1", {.single = false});
    // A camera is present, so the missing labels are due to online play and not to having no view
    // to place them in.
    engine->createObject("Camera")->addComponent<Camera>()->transform().setPosition(Vec3(0, 1.5f, -4));
    pet->odmena();
    EXPECT_TRUE(engine->findObjectsOfType(typeOf<RisingPoints>()).empty());
}

// The score runs 10, 20, 30 and is credited in full each time: 10 + 20 + 30 = 60.
TEST_F(BoardTest, ThreeAwardsOfTenCreditSixtyCoins) {
    makeLevel("dum1");
    for (int i = 0; i < 3; ++i) pet->scoreAward(10);
    EXPECT_EQ(pet->skore, 30);
    EXPECT_EQ(coins(), 60);
}

// The first hit takes the tag off, so the second finds an ordinary object and leaves the score
// alone.
TEST_F(BoardTest, AKnockedDownObjectScoresOnce) {
    makeLevel("dum1");
    GameObject* cup = thing("cup", "ObjectZem");
    hit(cup);
    const int after = pet->skore;
    EXPECT_TRUE(score->isPlaying());
    EXPECT_EQ(cup->tag(), "Untagged");
    hit(cup);
    EXPECT_EQ(pet->skore, after);
}

// The first entry starts a three-minute timer that a later entry does not push back. If the entry
// at 90 s restarted it, the volume would close at 270 s, and konecS would still be false when it
// is checked two frames after 180 s.
TEST_F(BoardTest, CarouselScoringVolumeClosesAfterThreeMinutes) {
    makeLevel("dum1MPZahrada");
    GameObject* volume = thing("kolotoc_karusol");
    enter(volume);
    const int first = pet->skore;
    EXPECT_GE(first, 2);
    EXPECT_LE(first, 14);
    frames(90 * kFramesPerSecond);
    enter(volume);  // schedules the close again; the first schedule still closes at 180 s
    EXPECT_GT(pet->skore, first);
    frames(90 * kFramesPerSecond + 2);
    EXPECT_TRUE(pet->konecS);
    const int closed = pet->skore;
    enter(volume);
    EXPECT_EQ(pet->skore, closed);
}

// ---- balloons ----

TEST_F(BoardTest, BalloonsPopUpToTheirMaximumAndScore) {
    makeLevel("dum1MPZahrada");
    std::vector<balonekBum*> bums;
    for (int i = 0; i < 16; ++i) {
        // Builds holder, body and balloon as a chain. The script sits on the holder, two levels
        // above the touched object, and skryt names what it hides on bursting.
        GameObject* holder = engine->createObject("balloon" + std::to_string(i));
        GameObject* inner = engine->createObject("body", holder);
        bums.push_back(holder->addComponent<balonekBum>());
        GameObject* balloon = thing("Balonek", "Balonek", inner);
        bums.back()->skryt = Ref<GameObject>(balloon);
        enter(balloon);
        EXPECT_FALSE(balloon->activeSelf()) << "the balloon two levels up burst";
    }
    EXPECT_EQ(pet->popActual, 15);
    EXPECT_TRUE(pet->popDone);
    EXPECT_EQ(caption(1), "POP BALLOONS:  15 / 15");
    EXPECT_EQ(ads->count("ShowMediumBanner BottomLeft"), 1);
    // Sixteen draws of 10 to 34 points each, so the total lies between 160 and 544.
    EXPECT_GE(pet->skore, 16 * 10);
    EXPECT_LE(pet->skore, 16 * 34);
    const int s = pet->skore;
    GameObject* holder = engine->createObject("loose balloon");
    auto* bum = holder->addComponent<balonekBum>();
    // It has the same tag as a balloon, so the name makes the difference: touching the string
    // releases the balloon, with no count and no points.
    enter(thing("Provazek", "Balonek", engine->createObject("body", holder)));  // its string
    EXPECT_TRUE(bum->leti) << "the balloon flies away";
    EXPECT_EQ(pet->popActual, 15);
    EXPECT_EQ(pet->skore, s);
}

// Two awards come from one touch: 10 to 34 points for the balloon and 10 to 29 from odmena. Both
// coin credits see the full score, so the balloon's points must be added before odmena runs. With
// 20 and 15 points the score is 35 and the coins 35 + 35 = 70.
TEST_F(BoardTest, OnlineBalloonAlsoRunsTheScoreRewardOfThePetsObject) {
    makeLevel("dum1MPZahrada", {.single = false});
    enter(thing("Balonek", "Balonek"));
    EXPECT_EQ(pet->popActual, 1);
    EXPECT_GE(pet->skore, 10 + 10);
    EXPECT_LE(pet->skore, 34 + 29);
    // odmena credited the score at its end, then the balloon credited it once more.
    EXPECT_EQ(coins(), 2 * pet->skore);
    EXPECT_EQ(caption(1), "POP BALLOONS:  1 / 15") << "refreshed in every play mode";
}

// ---- carousel rides, the trampoline, the floor, secret food, people ----

TEST_F(BoardTest, CarouselRideCountsOnce) {
    makeLevel("dum1MPZahrada");
    GameObject* ride = thing("ride", "Kolotoc");
    enter(ride);
    enter(ride);
    EXPECT_EQ(pet->rideActual, 1);
    EXPECT_EQ(caption(2), "RIDE ON CAROUSEL:  1 / 3");
}

// Here the new name, not the tag, marks the trampoline as counted. Touching it draws a jump speed
// from 15 to 24 and sets the bounce flag, which a timer clears after four seconds.
TEST_F(BoardTest, TrampolineCountsEachOnceAndBouncesForFourSeconds) {
    makeLevel("dum1MPZahrada");
    GameObject* tramp = thing("Arch27_066_21", "Trampolina");
    enter(tramp);
    EXPECT_EQ(tramp->name(), "Tramp");
    EXPECT_EQ(pet->trampolineActual, 1);
    EXPECT_EQ(caption(4), "JUMP ON TRAMPOLINE:  1 / 3");
    EXPECT_TRUE(pet->trampoline);
    EXPECT_GE(pet->jumpSpeedNew, 15);
    EXPECT_LE(pet->jumpSpeedNew, 24);
    enter(tramp);
    EXPECT_EQ(pet->trampolineActual, 1) << "renamed, it counts no more";
    leave(tramp);
    // Leaving restores the ordinary jump speed at once, with no frame run in between.
    EXPECT_FLOAT_EQ(pet->jumpSpeedNew, 6);
    frames(4 * kFramesPerSecond + 2);
    EXPECT_FALSE(pet->trampoline);
}

TEST_F(BoardTest, FloorEndsTheBounce) {
    makeLevel("dum1MPZahrada");
    // Set by hand, so the floor's effect is tested without a trampoline or its timer.
    pet->trampoline = true;
    enter(thing("floor", "podlaha"));
    EXPECT_FALSE(pet->trampoline);
    EXPECT_FALSE(animator->getBool("skok"));
}

// Hiding and untagging both happen on the touch itself, before any frame runs.
TEST_F(BoardTest, SecretFoodIsHiddenAndCounted) {
    makeLevel("market");
    GameObject* chicken = thing("leg", "chicken");
    enter(chicken);
    EXPECT_FALSE(chicken->activeSelf());
    EXPECT_EQ(chicken->tag(), "Untagged");
    EXPECT_EQ(caption(5), "SECRET FOOD:  1 / 8");
}

// The name alone identifies a person here, since thing() is given no tag. The flag must clear by
// itself after 302 frames, just over five seconds.
TEST_F(BoardTest, PeopleReactWithAFiveSecondCooldown) {
    makeLevel("dum1");
    enter(thing("M_grandma"));
    EXPECT_TRUE(pet->cooldownNaLidi);
    frames(5 * kFramesPerSecond + 2);
    EXPECT_FALSE(pet->cooldownNaLidi);
}

// ---- actions offered at objects ----

struct OfferCase {
    const char* name;
    const char* level;
    bool single;
    const char* object;
    const char* tag;
    // The flag that says this action is open; a member pointer lets one body check carpets,
    // chairs, printers and tills.
    bool kockaskript::*flag;
    // Index into ovladani of the button that must appear with the flag.
    int button;
    bool offered;
};

class Offers : public BoardTest, public ::testing::WithParamInterface<OfferCase> {};

// Flag, button and remembered object must change together. For a refused offer all three stay
// clear, and leaving must then also end with them clear, though there was no offer to withdraw.
TEST_P(Offers, EnterOffersAndLeaveWithdraws) {
    const OfferCase& c = GetParam();
    makeLevel(c.level, {.single = c.single});
    GameObject* obj = thing(c.object, c.tag);
    enter(obj);
    EXPECT_EQ(pet->*c.flag, c.offered);
    EXPECT_EQ(ovladani[c.button]->activeSelf(), c.offered);
    EXPECT_EQ(pet->kolidujiciObjekt.get() == obj, c.offered);
    leave(obj);
    EXPECT_FALSE(pet->*c.flag);
    EXPECT_FALSE(ovladani[c.button]->activeSelf());
    EXPECT_EQ(pet->kolidujiciObjekt.get(), nullptr);
}

// Online play still offers armchairs but refuses carpets, printers and tills. Names ending in a
// number in brackets, such as "PREF_chair_03 (1)", must be recognised too.
INSTANTIATE_TEST_SUITE_P(
    Events, Offers,
    ::testing::Values(
        OfferCase{"carpet", "dum1", true, "carpet_hall", "Untagged", &kockaskript::koberec, 0, true},
        OfferCase{"carpet_online", "dum1", false, "carpet_hall", "Untagged", &kockaskript::koberec, 0, false},
        OfferCase{"armchair", "dum1", true, "armchair_red", "Untagged", &kockaskript::kreslo, 0, true},
        OfferCase{"armchair_online", "dum1", false, "armchair_red", "Untagged", &kockaskript::kreslo, 0, true},
        OfferCase{"couch", "dum1", true, "couch_2", "Untagged", &kockaskript::kreslo, 0, true},
        OfferCase{"office_chair", "kancelare", true, "PREF_chair_03 (1)", "Untagged", &kockaskript::kreslo, 0, true},
        OfferCase{"printer", "kancelare", true, "PREF_office_printer_02 (4)", "Untagged", &kockaskript::kopirkaTrigger,
                  0, true},
        OfferCase{"printer_online", "kancelare", false, "PREF_office_printer_02", "Untagged",
                  &kockaskript::kopirkaTrigger, 0, false},
        OfferCase{"cooler", "kancelare", true, "mesh_cooler_01", "Untagged", &kockaskript::CoolerTrigger, 3, true},
        OfferCase{"till", "market", true, "till", "Pokladna", &kockaskript::pokladna, 3, true},
        OfferCase{"till_online", "market", false, "till", "Pokladna", &kockaskript::pokladna, 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the completion test of each kind ----

struct CompletionCase {
    const char* name;
    const char* level;
    // The quests a level of this kind waits for, as member pointers, because each kind has its own
    // set.
    std::vector<bool kockaskript::*> flags;
};

class Completion : public BoardTest, public ::testing::WithParamInterface<CompletionCase> {};

// Leaves out one quest per round and sets all the others, so a house takes five rounds. A flag the
// completion test forgot would end the level in the round where only that flag is clear.
TEST_P(Completion, EndsTheLevelOnceEveryQuestOfTheKindIsDone) {
    const CompletionCase& c = GetParam();
    makeLevel(c.level);
    for (size_t missing = 0; missing < c.flags.size(); ++missing) {
        // Every flag is written in each round, which also sets again the one left out the round
        // before.
        for (size_t i = 0; i < c.flags.size(); ++i) (*pet).*c.flags[i] = i != missing;
        frames(1);
        ASSERT_FALSE(pet->konec) << "quest " << missing << " still open";
    }
    for (auto f : c.flags) (*pet).*f = true;
    Log::instance().clearHistory();
    // The first frame ends the level; the second would log the message again if the end could run
    // twice.
    frames(2);
    EXPECT_TRUE(pet->konec);
    const std::string log = Log::instance().history();
    EXPECT_NE(log.find("KONEC\n"), std::string::npos);
    // The first and last positions are equal only when the message occurs exactly once.
    EXPECT_EQ(log.find("KONEC\n"), log.rfind("KONEC\n"));
}

// Kinds share some flags: mice count in houses and the market, armchairs in houses and offices,
// and food in houses and the garden. The market waits for secretFoodDone instead of foodDone, and
// the offices wait for no food at all.
INSTANTIATE_TEST_SUITE_P(
    Events, Completion,
    ::testing::Values(CompletionCase{"house",
                                     "dum4",
                                     {&kockaskript::vaseDone, &kockaskript::mysiDone, &kockaskript::armChairDone,
                                      &kockaskript::koberceDone, &kockaskript::foodDone}},
                      CompletionCase{"garden",
                                     "dum1MPZahrada",
                                     {&kockaskript::ballDone, &kockaskript::popDone, &kockaskript::trampolineDone,
                                      &kockaskript::rideDone, &kockaskript::ballPoolDone, &kockaskript::foodDone}},
                      CompletionCase{"market",
                                     "market",
                                     {&kockaskript::mysiDone, &kockaskript::pokladnyDone, &kockaskript::ceduleDone,
                                      &kockaskript::koseDone, &kockaskript::tyceDone, &kockaskript::secretFoodDone}},
                      CompletionCase{"offices",
                                     "kancelare",
                                     {&kockaskript::CoolerDone, &kockaskript::pavouciDone, &kockaskript::monitorDone,
                                      &kockaskript::kopirkaDone, &kockaskript::armChairDone, &kockaskript::skladDone}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
