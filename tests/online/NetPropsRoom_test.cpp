// The level props in a room of games on a server in this process. A prop's reward reaches the
// score of the pet's owner only: the owner's game turns it into a change of its "Kills", and the
// same event met by the other game's copy of that pet changes nobody's score. Boards ridden and
// left are seen in their last state by players who join later, and online food goes from every
// game when its owner's timer runs out.
#include "QuietLog.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "level/kockaskript.h"
#include "level/props/Destructible.h"
#include "level/props/Spadnutinazem.h"
#include "level/props/balonekBum.h"
#include "level/props/destroy.h"
#include "online/RoomMultiplayerMenu.h"
#include "shell/SavedState.h"
#include "support/RoomGames.h"

#include <glm/geometric.hpp>

namespace pbtest {

using namespace pb;

namespace {

kockaskript& petOn(NetworkView& v) { return *bodyView(v).gameObject()->getComponent<kockaskript>(); }

// The room manager the props ask for the local pet, holding the game's own pet as a spawned one
// would be held. It stays switched off: the test's games have no match to run.
void roomManagerFor(RoomGame& g, NetworkView& own) {
    GameObject* room = g.engine->createObject("Room");
    room->setTag("Room");
    auto* manager = room->addComponent<RoomMultiplayerMenu>();
    manager->setEnabled(false);
    manager->kocka = Ref<GameObject>(&carrier(own));
}

// A hit on `prop` by `by` at 5 m/s, as the physics reports it.
void hit(Component& prop, GameObject& by) {
    Collision c;
    c.gameObject = &by;
    c.collider = by.getComponent<Collider>();
    c.relativeVelocity = Vec3(0, -5, 0);
    prop.onCollisionEnter(c);
}

GameObject* ball(Engine& e) {
    GameObject* b = e.createObject("ball");
    b->setTag("Ball");
    b->addComponent<BoxCollider>()->size = Vec3(0.2f);
    return b;
}

}  // namespace

class NetPropsRoomTest : public RoomGamesTest {
protected:
    // Ann makes the room, Bob joins; each holds the other's pet.
    void SetUp() override {
        RoomGamesTest::SetUp();
        ann = &join("Ann", true);
        bob = &join("Bob", false);
        actorA = ann->rooms().localActor();
        actorB = bob->rooms().localActor();
        ASSERT_TRUE(until([&] { return petOf(*ann, actorB) && petOf(*bob, actorA); }));
    }
    int annsKills() { return killsOf(ann->rooms().localPlayer()); }
    int bobsKills() { return killsOf(bob->rooms().localPlayer()); }
    // Ann's score after the event, once it has settled: the change must have come within two
    // seconds, and no second change after it.
    int changeOfAnnsScore(const std::function<void()>& event) {
        const int before = annsKills();
        event();
        until([&] { return annsKills() != before; }, 120);
        seconds(1);
        return annsKills() - before;
    }
    RoomGame* ann = nullptr;
    RoomGame* bob = nullptr;
    int actorA = 0, actorB = 0;
};

// Each prop event, once met by Ann's own pet in her game (her score rises by one reward in the
// prop's range), and once met by Bob's copy of her pet in his game (nobody's score changes).
TEST_F(NetPropsRoomTest, PropRewardsCountOnlyForThePetsOwnerInTheOwnersGame) {
    QuietLog quiet;
    for (RoomGame* g : {ann, bob}) roomManagerFor(*g, *petOf(*g, g->rooms().localActor()));

    struct Event {
        const char* name;
        int lo, hi;
        bool coins;  // the pet controller credits its running score to the owner's coins too
        // Makes the prop in `g` and lets `pet` (a copy of Ann's pet there) meet it.
        std::function<void(RoomGame& g, kockaskript& pet)> happen;
    };
    const Event events[] = {
        {"a vase broken by the pet", 10, 34, false,
         [&](RoomGame& g, kockaskript& pet) {
             GameObject* vase = g.engine->createObject("vase");
             vase->transform().setPosition(Vec3(-10, 0.15f, 10));  // clear of the pets
             vase->addComponent<BoxCollider>()->size = Vec3(0.3f);
             vase->addComponent<Rigidbody>();
             auto* d = vase->addComponent<Destructible>();
             d->Vaza = true;
             seconds(1.1);  // past the second in which a breakable looks for its pet
             hit(*d, *pet.gameObject());
             EXPECT_TRUE(d->frac) << "it broke";
         }},
        {"a television knocked over by the pet", 25, 249, false,
         [&](RoomGame& g, kockaskript& pet) {
             GameObject* tv = g.engine->createObject("tv");
             tv->transform().setPosition(Vec3(10, 0.25f, -10));
             tv->addComponent<BoxCollider>()->size = Vec3(0.5f);
             tv->addComponent<Rigidbody>();
             auto* s = tv->addComponent<Spadnutinazem>();
             s->tv = true;
             hit(*s, *pet.gameObject());
         }},
        {"a balloon popped by the pet", 10, 34, true,
         [&](RoomGame& g, kockaskript& pet) {
             GameObject* holder = g.engine->createObject("balloon");
             holder->setTag("Balonek");
             auto* bum = holder->addComponent<balonekBum>();
             GameObject* body = g.engine->createObject("body");
             body->transform().setParent(&holder->transform());
             bum->skryt = Ref<GameObject>(body);
             GameObject* skin = g.engine->createObject("Balonek");
             skin->setTag("Balonek");
             skin->transform().setParent(&body->transform());
             auto* zone = skin->addComponent<BoxCollider>();
             zone->isTrigger = true;
             pet.onTriggerEnter(*zone);
             EXPECT_FALSE(body->activeSelf()) << "it popped";
         }},
    };
    auto coins = [](RoomGame& g) { return g.engine->prefs().getInt(keys::coins); };
    for (const Event& e : events) {
        SCOPED_TRACE(e.name);
        const int annsCoins = coins(*ann);
        const int byOwner = changeOfAnnsScore([&] { e.happen(*ann, petOn(*petOf(*ann, actorA))); });
        EXPECT_GE(byOwner, e.lo);
        EXPECT_LE(byOwner, e.hi);
        EXPECT_EQ(coins(*ann) > annsCoins, e.coins) << "Ann's coins";
        const int bobBefore = bobsKills(), bobsCoins = coins(*bob);
        const int byCopy = changeOfAnnsScore([&] { e.happen(*bob, petOn(*petOf(*bob, actorA))); });
        EXPECT_EQ(byCopy, 0) << "Bob's copy of Ann's pet does not change her score";
        EXPECT_EQ(bobsKills(), bobBefore) << "nor his";
        EXPECT_EQ(coins(*bob), bobsCoins) << "nor are Ann's pet's earnings Bob's coins";
    }
}

// A falling prop hit by something other than a pet rewards the local player's pet, which it asks
// the room manager for once the room has spawned it.
TEST_F(NetPropsRoomTest, AFallingPropFindsTheLocalPetThroughTheRoomManager) {
    QuietLog quiet;
    GameObject* ornament = ann->engine->createObject("ornament");
    ornament->transform().setPosition(Vec3(10, 0.15f, 10));  // on the floor, away from the pets
    ornament->addComponent<BoxCollider>()->size = Vec3(0.3f);
    ornament->addComponent<Rigidbody>();
    auto* fall = ornament->addComponent<Spadnutinazem>();
    seconds(5);
    EXPECT_FALSE(fall->kocka) << "no room manager, no pet";
    EXPECT_TRUE(fall->isInvoking("najitHrace")) << "it keeps looking";

    roomManagerFor(*ann, *petOf(*ann, actorA));
    ASSERT_TRUE(until([&] { return static_cast<bool>(fall->kocka); }, 60 * 4)) << "found within one 0..3 s period";
    EXPECT_EQ(fall->kocka.get(), &petOn(*petOf(*ann, actorA)));
    EXPECT_FALSE(fall->isInvoking("najitHrace")) << "and stops looking";

    const int change = changeOfAnnsScore([&] { hit(*fall, *ball(*ann->engine)); });
    EXPECT_GE(change, 10);
    EXPECT_LE(change, 34);
}

// Ann rides the level's board, leaves it, and rides it again; a player who joins after each step
// sees her pet and the board as they are in her game: on the board (the level's board hidden), or
// beside it (the board shown where and as she left it).
TEST_F(NetPropsRoomTest, ALateJoinerSeesEveryBoardInItsLastState) {
    QuietLog quiet;
    const Vec3 boardAt(5, 0, 5);
    auto board = [&](RoomGame& g) {
        GameObject* b = g.engine->findWithTag("skate1");
        if (b) return b;
        b = g.engine->createObject("board");
        b->setTag("skate1");
        b->transform().setPosition(boardAt);
        return b;
    };
    board(*ann);
    board(*bob);
    kockaskript& annsPet = petOn(*petOf(*ann, actorA));
    GameObject& annsCarrier = carrier(*petOf(*ann, actorA));
    annsPet.skateOffer(*board(*ann));

    struct Step {
        const char* what;
        bool mount;
        Vec3 at;  // where Ann's pet stands when she presses the button
        float yaw;
        const char* joiner;
    };
    const Step steps[] = {
        {"after a mount", true, Vec3(5, 0, 5), 0, "Cid"},
        {"after a dismount", false, Vec3(3, 0, 7), 90, "Dee"},
        {"after mounting again", true, Vec3(3, 0, 7), 90, "Eve"},
    };
    Vec3 leftAt = boardAt;
    float leftYaw = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        annsCarrier.transform().setPosition(s.at);
        annsCarrier.transform().setEulerAngles(Vec3(0, s.yaw, 0));
        if (s.mount) annsPet.nasednoutNaSkate();
        else annsPet.sesednoutZeSkate();
        ASSERT_TRUE(until([&] { return annsPet.naSkatu == s.mount; }, 120)) << "Ann's own game follows her button";
        if (!s.mount) {
            leftAt = s.at;
            leftYaw = s.yaw;
        }
        seconds(0.7);  // her left board's place travels in her stream

        RoomGame& late = join(s.joiner, false);
        board(late);
        ASSERT_TRUE(until([&] { return petOf(late, actorA) != nullptr; }));
        seconds(1.5);  // the replayed calls wait for the board's name, then settle
        kockaskript& copy = petOn(*petOf(late, actorA));
        GameObject* levelBoard = copy.skateObjekty.size() > 1 ? copy.skateObjekty[1].get() : nullptr;
        EXPECT_EQ(copy.naSkatu, s.mount);
        ASSERT_FALSE(copy.skateObjekty.empty());
        ASSERT_TRUE(copy.skateObjekty[0]);
        EXPECT_EQ(copy.skateObjekty[0]->activeSelf(), s.mount) << "the board under the pet";
        if (s.mount) {
            ASSERT_TRUE(levelBoard) << "the copy took the level's board";
            EXPECT_FALSE(levelBoard->activeSelf()) << "which is under the pet now";
        } else {
            ASSERT_TRUE(levelBoard) << "the copy found the level's board";
            EXPECT_TRUE(levelBoard->activeSelf());
            EXPECT_LT(glm::distance(levelBoard->transform().position(), leftAt), 0.01f)
                << "where Ann left it, not where her pet's copy stands";
            EXPECT_NEAR(levelBoard->transform().eulerAngles().y, leftYaw, 0.5f);
        }
        // Those in the room all along agree.
        EXPECT_EQ(petOn(*petOf(*bob, actorA)).naSkatu, s.mount) << "Bob";
    }
}

// A food item lasts 50 s; its owner's game removes it from every game then, and only the owner's
// copy keeps the timer.
TEST_F(NetPropsRoomTest, OnlineFoodGoesFromEveryGameAfterFiftySeconds) {
    QuietLog quiet;
    for (RoomGame* g : {ann, bob}) roomManagerFor(*g, *petOf(*g, g->rooms().localActor()));
    GameObject* meal = bob->rooms().instantiate("CatMeal", Vec3(2, 0, 2), Quat(1, 0, 0, 0));
    ASSERT_TRUE(meal);
    ASSERT_TRUE(until([&] { return ann->engine->findWithTag("multiItem") != nullptr; }));
    seconds(0.1);
    ASSERT_TRUE(meal->getComponent<destroy>()->isInvoking("expire")) << "the owner's copy times it";
    EXPECT_FALSE(ann->engine->findWithTag("multiItem")->getComponent<destroy>()->isInvoking("expire"))
        << "the other game's copy does not";

    seconds(48.5);
    EXPECT_TRUE(bob->engine->findWithTag("multiItem")) << "still there just before its time";
    EXPECT_TRUE(ann->engine->findWithTag("multiItem"));
    seconds(2);
    EXPECT_FALSE(bob->engine->findWithTag("multiItem")) << "gone from its owner's game";
    EXPECT_FALSE(ann->engine->findWithTag("multiItem")) << "and from the other's";
}

}  // namespace pbtest
