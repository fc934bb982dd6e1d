// Two games in one room on a server in this process, each with its own pet made over the
// network: each sees the other's pet move where its owner moved it, and the second, sending a
// score call that names the first player and a damage call on the first player's pet, changes
// neither the first player's "Kills" nor its pet's health.
#include "QuietLog.h"
#include "online/PlayerDamage.h"
#include "online/prenosinfa.h"
#include "support/RoomGames.h"

#include <algorithm>
#include <cstdio>

namespace pbtest {

using namespace pb;

using NetPetRoomTest = RoomGamesTest;

TEST_F(NetPetRoomTest, EachSeesTheOtherMoveAndNoneChangesTheOthersScoreOrHealth) {
    QuietLog quiet;
    RoomGame& a = join("Ann", true);
    RoomGame& b = join("Bob", false);
    const int actorA = a.rooms().localActor(), actorB = b.rooms().localActor();
    ASSERT_TRUE(until([&] { return petOf(a, actorB) && petOf(b, actorA); })) << "each game holds the other's pet";

    // Each owner puts its pet somewhere; the other copy follows.
    NetworkView& annsOwn = *petOf(a, actorA);
    NetworkView& bobsOwn = *petOf(b, actorB);
    for (int step = 0; step < 120; ++step) {
        carrier(annsOwn).transform().setPosition(Vec3(3 + step * 0.02f, 0, 2));
        carrier(bobsOwn).transform().setPosition(Vec3(-1, 0, 6 - step * 0.02f));
        until([] { return false; }, 1);
    }
    seconds(1);
    const Vec3 annThere = carrier(annsOwn).transform().position(), bobThere = carrier(bobsOwn).transform().position();
    EXPECT_LT(glm::distance(carrier(*petOf(b, actorA)).transform().position(), annThere), 0.2f);
    EXPECT_LT(glm::distance(carrier(*petOf(a, actorB)).transform().position(), bobThere), 0.2f);
    EXPECT_GT(glm::distance(annThere, Vec3(0)), 2.f) << "the pets did move";

    // Ann walks at 3 m/s; Bob's copy keeps close to her true path, measured every frame.
    // The frames run faster than the clock here, so a busy machine delays a packet by frames now and
    // then: the typical distance is the measure, the worst only a bound against a copy left behind.
    std::vector<float> errors;
    for (int step = 0; step < 180; ++step) {
        carrier(annsOwn).transform().setPosition(Vec3(5.4f + step * 0.05f, 0, 2));
        until([] { return false; }, 1);
        const float e =
            glm::distance(carrier(*petOf(b, actorA)).transform().position(), carrier(annsOwn).transform().position());
        if (step >= 30) errors.push_back(e);
    }
    std::sort(errors.begin(), errors.end());
    const float median = errors[errors.size() / 2], worst = errors.back();
    std::printf("remote pet's distance from its owner's path while walking: median %.3f m, worst %.3f m\n", median,
                worst);
    // Plain smoothing towards the latest sample trails a walk at 3 m/s by about half a metre.
    EXPECT_LT(median, 0.3f);
    EXPECT_LT(worst, 1.0f);

    // Ann's own score change counts.
    bodyView(annsOwn).gameObject()->getComponent<prenosinfa>()->prenos(30);
    ASSERT_TRUE(until([&] { return killsOf(a.rooms().localPlayer()) == 30; }));

    // Bob, through his copies of Ann's pet and its body, names Ann in a score call and damages
    // her pet, once naming her and once himself.
    NetworkView& annOnBob = *petOf(b, actorA);
    bodyView(annOnBob).rpc("doSkore", rooms::Target::All, {int32_t{500}, rooms::Player{actorA}});
    annOnBob.rpc("DoDamage", rooms::Target::All, {2000.f, rooms::Player{actorA}});
    annOnBob.rpc("DoDamage", rooms::Target::All, {2000.f, rooms::Player{actorB}});
    seconds(1.5);
    EXPECT_EQ(killsOf(a.rooms().localPlayer()), 30) << "Bob cannot change Ann's score";
    NetworkView* annNow = petOf(a, actorA);
    ASSERT_TRUE(annNow) << "Ann's pet was removed";
    const PlayerDamage* annsHealth = annNow->gameObject()->getComponent<PlayerDamage>();
    EXPECT_EQ(annsHealth->currentHp, 100) << "nor her pet's health";
    EXPECT_FALSE(annsHealth->weKilled);
    NetworkView* annOnBobNow = petOf(b, actorA);
    ASSERT_TRUE(annOnBobNow) << "Ann's pet was removed on Bob's game";
    EXPECT_EQ(annOnBobNow->gameObject()->getComponent<PlayerDamage>()->currentHp, 100) << "on Bob's copy neither";
}

// Each owner puts its pet somewhere once and leaves it: the pet stays there in its own game,
// whether its owner made the room or joined it, and the other game's copy comes to it.
TEST_F(NetPetRoomTest, AnOwnersPetStaysWhereItsOwnerLeftItAndTheOtherCopyComesToIt) {
    QuietLog quiet;
    RoomGame& a = join("Ann", true);
    RoomGame& b = join("Bob", false);
    const int actorA = a.rooms().localActor(), actorB = b.rooms().localActor();
    ASSERT_TRUE(until([&] { return petOf(a, actorB) && petOf(b, actorA); }));
    const struct {
        const char* who;
        RoomGame& owner;
        RoomGame& other;
        int actor;
        Vec3 at;
    } cases[] = {{"the room's maker", a, b, actorA, Vec3(4, 0, -3)}, {"a joiner", b, a, actorB, Vec3(-2, 0, 5)}};
    for (const auto& c : cases) carrier(*petOf(c.owner, c.actor)).transform().setPosition(c.at);
    seconds(1.5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        const Vec3 own = carrier(*petOf(c.owner, c.actor)).transform().position();
        EXPECT_LT(glm::distance(Vec3(own.x, 0, own.z), c.at), 0.05f) << "its own game keeps it there";
        EXPECT_LT(glm::distance(carrier(*petOf(c.other, c.actor)).transform().position(), own), 0.1f)
            << "the other game's copy is there too";
    }
}

}  // namespace pbtest
