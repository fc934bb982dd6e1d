/*
 * Drives the pet through its rides and timed actions: the carousel, skateboards in single and
 * online play, slides, the water cooler and the till. Each test builds its level first, and most
 * then make objects with thing(), start or end contact with enter() and leave(), call the pet's
 * methods directly or by name, and step frames until delayed calls have run. Mounting and
 * dismounting a board share state on the pet: SkateName, the stored board pose and the two slots
 * of skateObjekty. Parameterised suites cover orders of calls, slide headings and pairings of
 * object and action.
 */
#include "level/BoardFixture.h"

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "level/props/vodaNadrz.h"

using namespace pb;
using namespace pbtest;

namespace {

// Delays are written as multiples of this, so a wait reads as time: kFramesPerSecond / 5 is 12
// frames, or 0.2 s.
constexpr int kFramesPerSecond = 60;

// The carousel carries the body that holds the controller, with the model on it, and seats it
// where the seat stands, also when the seat is offset inside a turning platform.
TEST_F(BoardTest, CarouselCarriesTheTiltedBodyUntilThePetLeaves) {
    makeLevel("dum1MPZahrada");
    GameObject* platform = engine->createObject("platform");
    platform->transform().setPosition(Vec3(10, 0, 10));
    GameObject* carousel = thing("seat", "karusel", platform);
    // The offset puts the seat at (11, 0.5, 12) in the world, so a carrier placed at the
    // platform's origin or at the bare local offset would miss it.
    carousel->transform().setLocalPosition(Vec3(1, 0.5f, 2));
    enter(carousel);
    EXPECT_TRUE(pet->kolotoc);
    EXPECT_EQ(carrier->parent(), carousel);
    EXPECT_EQ(body->parent(), carrier) << "the model rides on its body";
    const Vec3 seat = carousel->transform().position();
    EXPECT_NEAR(glm::length(carrier->transform().position() - seat), 0, 1e-4);
    // Euler angles are compared in the 0 to 360 range here, so 325 is a tilt of -35 degrees about
    // x.
    EXPECT_NEAR(carrier->transform().localEulerAngles().x, 325, 0.01);
    enter(carousel);  // riding already: nothing changes
    EXPECT_EQ(carrier->parent(), carousel);
    leave(carousel);
    EXPECT_EQ(carrier->parent(), nullptr);
    EXPECT_EQ(body->parent(), carrier);
    EXPECT_NEAR(carrier->transform().localEulerAngles().x, 0, 0.01);
    EXPECT_TRUE(pet->kolotoc) << "cleared 0.1 s later";
    // 12 frames are 0.2 s, twice the delay after which the flag is cleared.
    frames(kFramesPerSecond / 5);
    EXPECT_FALSE(pet->kolotoc);
}

// Follows one board through offer, mount and dismount in single play. Contact records the board
// and its tag on the pet, mounting swaps the free board for the one under the pet, and dismounting
// swaps them back at the carrier's new place.
TEST_F(BoardTest, SkateboardOfferedMountedAndLeftWhereThePetGotOff) {
    makeLevel("dum1");
    GameObject* mountButton = engine->createObject("Mount");
    GameObject* dismountButton = engine->createObject("Dismount");
    mountButton->setActive(false);
    dismountButton->setActive(false);
    GameObject* underPet = engine->createObject("Board under the pet", body);
    underPet->setActive(false);
    pet->skateTlacitka = {Ref<GameObject>(mountButton), Ref<GameObject>(dismountButton)};
    // Slot 0 is the board shown under the pet while it rides, slot 1 the free board in the level.
    // Slot 1 starts null so that the check after enter() proves that the contact fills it.
    pet->skateObjekty = {Ref<GameObject>(underPet), nullptr};
    GameObject* board = thing("Skateboard", "skate2");

    enter(board);
    EXPECT_TRUE(mountButton->activeSelf());
    EXPECT_EQ(pet->SkateName, "skate2");
    EXPECT_EQ(pet->skateObjekty[1].get(), board);

    pet->call("nasednoutNaSkate");
    EXPECT_TRUE(pet->naSkatu);
    EXPECT_FLOAT_EQ(stick->verticalSpeed, 2);
    EXPECT_FALSE(mountButton->activeSelf());
    EXPECT_TRUE(dismountButton->activeSelf());
    EXPECT_TRUE(underPet->activeSelf());
    EXPECT_FALSE(board->activeSelf());

    // The carrier is moved between mount and dismount, so a board that merely reappeared where it
    // was hidden would fail the position check.
    carrier->transform().setPosition(Vec3(3, 0.3f, -4));
    pet->call("sesednoutZeSkate");
    EXPECT_FALSE(pet->naSkatu);
    EXPECT_FLOAT_EQ(stick->verticalSpeed, 1.2f);
    EXPECT_FALSE(underPet->activeSelf());
    EXPECT_TRUE(board->activeSelf());
    EXPECT_EQ(board->transform().position(), Vec3(3, 0.3f, -4));
    EXPECT_TRUE(dismountButton->activeSelf()) << "the buttons are left as they are";

    GameObject* third = thing("Skateboard 3", "skate3");
    // The flag is set by hand to imitate riding without a mount, and the mount button is hidden
    // first, so that only the new contact could show it.
    pet->naSkatu = true;
    mountButton->setActive(false);
    enter(third);
    EXPECT_FALSE(mountButton->activeSelf()) << "a third board is not offered while riding";
    // The board is visible at this point, so the end of contact counts as walking off it and
    // withdraws the dismount button even though naSkatu is set. The next test covers a board that
    // the mount has hidden.
    leave(board);
    EXPECT_FALSE(dismountButton->activeSelf());
}

// Hiding the free board at the mount takes its volume away from under the pet: the contact ends,
// but the pet has not left the board, and the dismount button must stay to get off again.
TEST_F(BoardTest, TheMountHidingTheBoardKeepsTheDismountButton) {
    makeLevel("dum1");
    GameObject* mountButton = engine->createObject("Mount");
    GameObject* dismountButton = engine->createObject("Dismount");
    dismountButton->setActive(false);
    pet->skateTlacitka = {Ref<GameObject>(mountButton), Ref<GameObject>(dismountButton)};
    GameObject* board = thing("Skateboard", "skate1");
    enter(board);
    pet->nasednoutNaSkate();
    // The step below stands for a contact that ends because the volume vanished, which makes sense
    // only if the mount really hid the board.
    ASSERT_FALSE(board->activeSelf());
    leave(board);
    EXPECT_TRUE(dismountButton->activeSelf());
    pet->sesednoutZeSkate();
    leave(board);  // walking off the board, now shown again
    EXPECT_FALSE(dismountButton->activeSelf());
    EXPECT_FALSE(mountButton->activeSelf());
}

// An online mount does not act at once: nasednoutNaSkate2 leaves nasednoutNaSkateRPC repeating
// until SkateName leads to a board, and the repetition then cancels itself. The dismount works
// through a repeating call of its own.
TEST_F(BoardTest, RemoteMountWaitsForTheBoardsNameThenDismountPlacesTheBoard) {
    makeLevel("dum1", {.single = false});
    GameObject* underPet = engine->createObject("Board under the pet", body);
    underPet->setActive(false);
    pet->skateObjekty = {Ref<GameObject>(underPet), nullptr};
    GameObject* board = thing("Skateboard", "skate1");
    pet->call("nasednoutNaSkate2");
    frames(kFramesPerSecond);  // the name has not arrived: the repetition keeps trying
    EXPECT_FALSE(pet->naSkatu);
    EXPECT_TRUE(pet->isInvoking("nasednoutNaSkateRPC"));
    pet->SkateName = "skate1";
    // 30 + 2 = 32 frames give the repeating call time to come round again after the name is set,
    // with two frames to spare.
    frames(kFramesPerSecond / 2 + 2);
    EXPECT_TRUE(pet->naSkatu);
    EXPECT_FALSE(pet->isInvoking("nasednoutNaSkateRPC"));
    EXPECT_FLOAT_EQ(stick->verticalSpeed, 2);
    EXPECT_TRUE(underPet->activeSelf());
    // No enter() came before and slot 1 began as null, so the board can only have been found
    // through the name, which matches its tag.
    EXPECT_EQ(pet->skateObjekty[1].get(), board);
    EXPECT_FALSE(board->activeSelf());

    carrier->transform().setPosition(Vec3(2, 0.3f, 5));
    // The turn gives the stored heading a value other than zero, so the yRotaceSkate check at the
    // end cannot pass on an untouched field.
    carrier->transform().setEulerAngles(Vec3(0, 90, 0));
    pet->call("sesednoutZeSkate2");
    frames(kFramesPerSecond / 2);
    EXPECT_FALSE(pet->naSkatu);
    EXPECT_FALSE(pet->isInvoking("sesednoutZeSkateRPC"));
    EXPECT_TRUE(board->activeSelf());
    // Where the carrier stood when the call ran (it settles on the floor meanwhile).
    EXPECT_NEAR(glm::length(board->transform().position() - pet->PoziceSkatuVector), 0, 1e-4);
    EXPECT_LT(glm::length(pet->PoziceSkatuVector - Vec3(2, 0.3f, 5)), 0.5f);
    EXPECT_NEAR(pet->yRotaceSkate, 90, 0.01);
}

TEST_F(BoardTest, OnlineGardenStartsWithItsFreeBoard) {
    // The board is created in the before hook so that it already exists when the pet looks for it.
    // No contact is made in this test, so slot 1 has to be filled by the level's start.
    makeLevel("dum1MPZahrada",
              {.single = false, .before = [](Engine& e) { e.createObject("Board")->setTag("skate1"); }});
    ASSERT_EQ(pet->skateObjekty.size(), 2u);
    EXPECT_EQ(pet->skateObjekty[1].get(), engine->findWithTag("skate1"));
    // Needed beside the comparison above: if no board were found, both sides would be null and
    // still equal.
    EXPECT_NE(pet->skateObjekty[1].get(), nullptr);
}

// Within 10 units of the online garden's slide the front collider is off, further away on.
TEST_F(BoardTest, FrontColliderIsOffNearTheOnlineGardensSlide) {
    // The slide as the pet finds it when it is created in the online garden.
    makeLevel("dum1MPZahrada", {.single = false, .before = [](Engine& e) {
                                    GameObject* slide = e.createObject("Slide");
                                    slide->setTag("SkluzavkaObjekt");
                                    e.findWithTag("Player")->getComponent<kockaskript>()->skluzavkaObjekt = slide;
                                }});
    ASSERT_NE(pet->skluzavkaObjekt.get(), nullptr);
    auto* front = body->addComponent<BoxCollider>();
    pet->predniKollider = Ref<Collider>(front);
    // 6 units lie inside the limit of 10, and the 14 used further down lie outside it. A full
    // second of frames follows each move, so the collider need not switch on the very next frame.
    pet->skluzavkaObjekt->transform().setPosition(carrier->transform().position() + Vec3(0, 0, 6));
    frames(kFramesPerSecond);
    EXPECT_FALSE(front->enabled());
    pet->skluzavkaObjekt->transform().setPosition(carrier->transform().position() + Vec3(0, 0, 14));
    frames(kFramesPerSecond);
    EXPECT_TRUE(front->enabled());
}

TEST_F(BoardTest, ReplayedDismountPutsTheBoardWhereItWasLeft) {
    makeLevel("dum1", {.single = false});
    GameObject* board = thing("Skateboard", "skate3");
    pet->skateObjekty = {nullptr, Ref<GameObject>(board)};
    pet->SkateName = "skate3";
    pet->SkateRPCStart = true;  // just created: buffered calls are being replayed
    // The pose is set by hand, as if it had been received. In the online dismount test above the
    // same fields end up with the carrier's own pose, while here the board must take the stored
    // values unchanged.
    pet->PoziceSkatuVector = Vec3(-3, 0, 7);
    pet->yRotaceSkate = 45;
    // Called directly instead of through sesednoutZeSkate2, so the board is placed within this
    // call and no frames need to pass.
    pet->sesednoutZeSkateRPC();
    EXPECT_EQ(board->transform().position(), Vec3(-3, 0, 7));
    EXPECT_NEAR(board->transform().eulerAngles().y, 45, 0.01);
}

// A joiner's copy receives the dismount before the board's name has come in its owner's stream,
// and after the pet's first half second: the board still goes where its owner left it, found by
// its name, since this copy never saw the mount.
TEST_F(BoardTest, ReplayedDismountWaitsForTheBoardsNameAndPlacesTheLevelsBoard) {
    makeLevel("dum1", {.single = false});
    // Left active, unlike in the mounting tests, so that the check near the end shows the dismount
    // hiding it.
    GameObject* underPet = engine->createObject("Board under the pet", body);
    pet->skateObjekty = {Ref<GameObject>(underPet), nullptr};
    GameObject* board = thing("Skateboard", "skate3");
    ASSERT_TRUE(pet->SkateRPCStart);
    pet->call("sesednoutZeSkate2");
    frames(kFramesPerSecond);
    // The start flag has to be gone before the name arrives. Otherwise the test would only repeat
    // the case above, where the flag is still set when the board is placed.
    ASSERT_FALSE(pet->SkateRPCStart);
    EXPECT_TRUE(pet->isInvoking("sesednoutZeSkateRPC")) << "still waiting for the name";
    // The name and the pose are set with no frame between them, so the repeating call cannot find
    // the board by its name while the pose is still the old one.
    pet->SkateName = "skate3";
    pet->PoziceSkatuVector = Vec3(-3, 0, 7);
    pet->yRotaceSkate = 45;
    frames(kFramesPerSecond / 2 + 2);
    EXPECT_FALSE(pet->isInvoking("sesednoutZeSkateRPC"));
    EXPECT_EQ(pet->skateObjekty[1].get(), board);
    EXPECT_TRUE(board->activeSelf());
    EXPECT_FALSE(underPet->activeSelf());
    EXPECT_LT(glm::length(board->transform().position() - Vec3(-3, 0, 7)), 1e-4f) << "not where the copy stands";
    EXPECT_NEAR(board->transform().eulerAngles().y, 45, 0.01);
}

// The relayed mounts and dismounts of a pet, replayed at once to a joiner: the last one decides.
struct ReplayCase {
    const char* calls;  // m: mount, d: dismount, in the order made
    // The expected state after the whole sequence, which follows its last letter: "mdm" ends
    // mounted, "md" does not.
    bool mounted;
};

class ReplayedBoardCalls : public BoardTest, public ::testing::WithParamInterface<ReplayCase> {};

TEST_P(ReplayedBoardCalls, EndInTheLastCallsState) {
    const ReplayCase& c = GetParam();
    makeLevel("dum1", {.single = false});
    GameObject* underPet = engine->createObject("Board under the pet", body);
    pet->skateObjekty = {Ref<GameObject>(underPet), nullptr};
    GameObject* board = thing("Skateboard", "skate1");
    pet->SkateName = "skate1";
    // No frame passes between the calls, so a mount and a dismount can both be waiting when time
    // starts to run. For "mdm" the final mount has to win over the dismount made before it.
    for (const char* k = c.calls; *k; ++k) pet->call(*k == 'm' ? "nasednoutNaSkate2" : "sesednoutZeSkate2");
    frames(kFramesPerSecond * 2);
    EXPECT_EQ(pet->naSkatu, c.mounted);
    EXPECT_EQ(underPet->activeSelf(), c.mounted);
    EXPECT_EQ(board->activeSelf(), !c.mounted);
    // Neither repetition may be left over, since one that fired later could turn the settled state
    // round again.
    EXPECT_FALSE(pet->isInvoking("nasednoutNaSkateRPC") || pet->isInvoking("sesednoutZeSkateRPC"));
}

// The call string doubles as the test's name, so each must be unique and usable in an identifier.
// "dm" covers a dismount with no mount before it.
INSTANTIATE_TEST_SUITE_P(Histories, ReplayedBoardCalls,
                         ::testing::Values(ReplayCase{"m", true}, ReplayCase{"md", false}, ReplayCase{"mdm", true},
                                           ReplayCase{"mdmd", false}, ReplayCase{"dm", true}),
                         [](const auto& info) { return std::string(info.param.calls); });

struct SlideCase {
    const char* volume;
    // Degrees about the vertical axis, given to the carrier before it enters the slide's volume.
    float heading;
    bool starts;
    // Length of the ride. It is 0 for cases that do not start, where the test returns before using
    // it.
    double seconds;
};

class Slides : public BoardTest, public ::testing::WithParamInterface<SlideCase> {};

// Rides the same slide twice in one level, because the pay depends on what went before: the first
// full ride leaves the score alone, the second adds 50 to 149. While sliding, the controller's
// slope limit drops from 65 to 20, and it must be restored at the end.
TEST_P(Slides, StartOnlyAtTheirHeadingAndPayFromTheSecondRide) {
    const SlideCase& c = GetParam();
    makeLevel("dum1MPZahrada");
    carrier->transform().setEulerAngles(Vec3(0, c.heading, 0));
    for (int ride = 0; ride < 2; ++ride) {
        const int before = pet->skore;
        enter(thing(c.volume, "Skluzavka"));
        EXPECT_EQ(pet->skluzavka, c.starts);
        if (!c.starts) return;
        EXPECT_FLOAT_EQ(cc->slopeLimit, 20);
        // A ride of 4 s becomes 240 + 2 = 242 frames, the extra two letting the scheduled end fall
        // inside the wait.
        frames(static_cast<int>(c.seconds * kFramesPerSecond) + 2);
        EXPECT_FALSE(pet->skluzavka);
        EXPECT_FLOAT_EQ(cc->slopeLimit, 65);
        if (ride == 0) {
            EXPECT_EQ(pet->skore, before) << "the first slide of a level pays nothing";
        } else {
            EXPECT_GE(pet->skore - before, 50);
            EXPECT_LE(pet->skore - before, 149);
        }
    }
}

// The first volume accepts both 10 and 340 degrees, so its range of headings runs across zero and
// a plain lower and upper bound would not describe it. The other volumes differ: 20 degrees is
// refused by two of them.
INSTANTIATE_TEST_SUITE_P(
    Rides, Slides,
    ::testing::Values(SlideCase{"Zluta_skluzavka", 10, true, 4}, SlideCase{"Zluta_skluzavka", 340, true, 4},
                      SlideCase{"Zluta_skluzavka", 100, false, 0}, SlideCase{"Modra_skluzavka", 60, true, 3},
                      SlideCase{"Modra_skluzavka", 20, false, 0}, SlideCase{"Oranzova_skluzavka", 0, true, 4},
                      SlideCase{"Zelena_skluzavka", 300, true, 2}, SlideCase{"Zelena_skluzavka", 20, false, 0}));

// The dead zone clears the sliding flag at once but does not cancel the end scheduled at the
// start. That end pays here although only one ride was begun, unlike a first ride that runs its
// full length.
TEST_F(BoardTest, DeadZoneEndsTheSlideAndTheScheduledEndStillPays) {
    makeLevel("dum1MPZahrada");
    enter(thing("Zluta_skluzavka", "Skluzavka"));
    ASSERT_TRUE(pet->skluzavka);
    frames(kFramesPerSecond);
    enter(thing("MrtvaZona", "Skluzavka"));
    EXPECT_FALSE(pet->skluzavka);
    EXPECT_EQ(pet->skore, 0);
    // With the 60 frames already run this makes 60 + 182 = 242, just past the 4 s mark.
    frames(3 * kFramesPerSecond + 2);  // the ride's own end, 4 s after its start
    EXPECT_GE(pet->skore, 50);
}

TEST_F(BoardTest, OnlyTheFirstBallOfALevelRidesDownASlide) {
    makeLevel("dum1MPZahrada");
    enter(thing("Zluta_skluzavka", "Skluzavka"));
    // Hands the pet a contact that names only the other object, so the balls need no colliders and
    // the order of contacts is exact.
    auto stay = [this](GameObject* obj) {
        Collision c;
        c.gameObject = obj;
        pet->onCollisionStay(c);
    };
    GameObject* ball = thing("ball", "Ball");
    GameObject* second = thing("ball 2", "Ball");
    stay(ball);
    stay(second);
    EXPECT_EQ(ball->parent(), carrier);
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_EQ(pet->mic.get(), ball);
    frames(4 * kFramesPerSecond + 2);
    EXPECT_EQ(ball->parent(), nullptr) << "let go at the slide's end";
    // The flag outlasts the ride although the ball is free again, in keeping with one ball ride in
    // a level.
    EXPECT_TRUE(pet->parentMic);
}

// ---- the water cooler and the till ----

struct ActionCase {
    const char* name;
    const char* level;
    const char* object;
    const char* tag;
    // The method's name, resolved through call() when the test runs.
    const char* op;
    bool leaves;  // the pet walks away before the action ends
    // Text of the first quest row after the action: the count goes to 1 if the pet stayed and
    // remains 0 if it walked away.
    const char* caption;
};

class Actions : public BoardTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(Actions, FiveSecondsAtTheObjectThenTheQuestStep) {
    const ActionCase& c = GetParam();
    makeLevel(c.level);
    GameObject* normal = engine->createObject("Main camera");
    GameObject* close = engine->createObject("Close-up");
    close->setActive(false);
    // Slot 0 is the normal camera and slot 1 the close-up. The action swaps which one is active,
    // and its end swaps them back.
    pet->kamery = {Ref<GameObject>(normal), Ref<GameObject>(close)};
    GameObject* obj = thing(c.object, c.tag);
    GameObject* particles = engine->createObject("particles");
    particles->setActive(false);
    auto* tank = engine->createObject("tank", obj)->addComponent<vodaNadrz>();
    tank->partikly = Ref<GameObject>(particles);
    enter(obj);
    ASSERT_TRUE(pet->call(c.op));
    EXPECT_TRUE(close->activeSelf());
    EXPECT_FALSE(normal->activeSelf());
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(ovladani[i]->activeSelf()) << i;
    // This tells something only in the till cases, since the cooler is untagged from the start and
    // is known by its name.
    EXPECT_EQ(obj->tag(), "Untagged");
    // Leaving does not stop the action: cameras, controls and animation are still restored at its
    // end, and only the quest step is lost.
    if (c.leaves) leave(obj);
    frames(5 * kFramesPerSecond + 2);
    EXPECT_EQ(caption(0), c.caption);
    EXPECT_TRUE(normal->activeSelf());
    EXPECT_FALSE(close->activeSelf());
    EXPECT_TRUE(ovladani[1]->activeSelf());
    EXPECT_TRUE(ovladani[2]->activeSelf());
    EXPECT_EQ(animator->currentState(0), "A_idle");
}

INSTANTIATE_TEST_SUITE_P(
    Rides, Actions,
    ::testing::Values(
        ActionCase{"water", "kancelare", "mesh_cooler_01", "Untagged", "otevreniVody", false, "OPEN WATER:  1 / 5"},
        ActionCase{"water_left", "kancelare", "mesh_cooler_01", "Untagged", "otevreniVody", true, "OPEN WATER:  0 / 5"},
        ActionCase{"till", "market", "till", "Pokladna", "otevreniPokladny", false, "GET MONEY:  1 / 5"},
        // The till loses its tag when the action starts; leaving it still withdraws it.
        ActionCase{"till_left", "market", "till", "Pokladna", "otevreniPokladny", true, "GET MONEY:  0 / 5"}),
    [](const auto& info) { return std::string(info.param.name); });

// The action button carries both actions; at each object only that object's action runs.
struct ActionButtonCase {
    const char* name;
    const char* level;
    const char* object;
    const char* tag;
    const char* op;
    bool runs;
};

class ActionButton : public BoardTest, public ::testing::WithParamInterface<ActionButtonCase> {};

TEST_P(ActionButton, RunsOnlyTheActionOfTheObjectThePetStandsAt) {
    const ActionButtonCase& c = GetParam();
    makeLevel(c.level);
    GameObject* obj = thing(c.object, c.tag);
    enter(obj);
    // call() must return true even in the cases where the action declines to run, so its result
    // says nothing about a start. actionRunning and the checks after it do.
    ASSERT_TRUE(pet->call(c.op));
    EXPECT_EQ(pet->actionRunning, c.runs);
    EXPECT_EQ(ovladani[1]->activeSelf(), !c.runs) << "the movement controls";
    EXPECT_EQ(obj->tag(), c.runs ? "Untagged" : c.tag);
    EXPECT_EQ(pet->isInvoking("zavreniPokladny") || pet->isInvoking("zavreniVody"), c.runs);
}

// Each object is tried with the till's action, and the cooler with its own as well. The bench
// shows that being in the market is not enough without standing at the till.
INSTANTIATE_TEST_SUITE_P(
    Rides, ActionButton,
    ::testing::Values(ActionButtonCase{"cooler_water", "kancelare", "mesh_cooler_01", "Untagged", "otevreniVody", true},
                      ActionButtonCase{"cooler_till", "kancelare", "mesh_cooler_01", "Untagged", "otevreniPokladny",
                                       false},
                      ActionButtonCase{"till_till", "market", "till", "Pokladna", "otevreniPokladny", true},
                      ActionButtonCase{"nowhere_till", "market", "bench", "Untagged", "otevreniPokladny", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardTest, WaterCoolerRunsItsTankAndOnlyInTheOffices) {
    makeLevel("kancelare");
    GameObject* cooler = thing("mesh_cooler_01");
    GameObject* particles = engine->createObject("particles");
    particles->setActive(false);
    // The tank sits on a child of the cooler, so the action has to look below the object that was
    // entered to start the particles.
    engine->createObject("tank", cooler)->addComponent<vodaNadrz>()->partikly = Ref<GameObject>(particles);
    enter(cooler);
    pet->otevreniVody();
    frames(5 * kFramesPerSecond + 2);
    EXPECT_TRUE(particles->activeSelf());
    EXPECT_EQ(pet->Cooler, 1);
}

TEST_F(BoardTest, WaterCoolerOutsideTheOfficesDoesNothing) {
    makeLevel("dum1");
    // Setting the trigger by hand stands for contact with a cooler, which leaves the level as the
    // reason for the refusal.
    pet->CoolerTrigger = true;
    pet->otevreniVody();
    EXPECT_TRUE(ovladani[1]->activeSelf());
    frames(5 * kFramesPerSecond + 2);
    EXPECT_EQ(pet->Cooler, 0);
}

}  // namespace
