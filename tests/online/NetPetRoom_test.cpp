// Two games in one room on a server in this process, each with its own pet made over the
// network: each sees the other's pet move where its owner moved it, and the second, sending a
// score call that names the first player and a damage call on the first player's pet, changes
// neither the first player's "Kills" nor its pet's health.
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"
#include "menu/mainmenu.h"
#include "online/PlayerDamage.h"
#include "online/prenosinfa.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomService.h"
#include "support/RoomTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace pbtest {

using namespace pb;

namespace {

struct Game {
    std::unique_ptr<Engine> engine;
    RoomService& rooms() { return engine->module<RoomService>(); }
    GameObject* own = nullptr;
};

int killsOf(const RoomPlayer& p) {
    auto it = p.props.find("Kills");
    const int32_t* k = it == p.props.end() ? nullptr : std::get_if<int32_t>(&it->second);
    return k ? *k : 0;
}

// The copy in `g` of the pet owned by `actor`.
NetworkView* petOf(Game& g, int actor) {
    for (GameObject* body : g.engine->findAllWithTag("Player")) {
        GameObject& o = body->transform().root()->gameObject();
        if (auto* v = o.getComponent<NetworkView>(); v && v->ownerActor == actor && o.getComponent<PlayerDamage>())
            return v;
    }
    return nullptr;
}

// The pet body's own view under a player object's view: score and board calls go to it.
NetworkView& bodyView(NetworkView& v) {
    return *v.gameObject()->transform().find("PetCarrier/Pet")->gameObject().getComponent<NetworkView>();
}

GameObject& carrier(NetworkView& v) { return v.gameObject()->transform().find("PetCarrier")->gameObject(); }

}  // namespace

class NetPetRoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        rooms::ServerConfig c = testServerConfig();
        std::string error;
        ASSERT_TRUE(server.start(c, error, [](const std::string&) {})) << error;
    }
    void TearDown() override {
        games.clear();
        server.stop();
    }
    Game& join(const std::string& nick, bool create) {
        auto g = std::make_unique<Game>();
        g->engine = std::make_unique<Engine>(EngineConfig{PAWBROOK_DATA, 1, true});
        g->engine->scenes().loadCatalogue();
        g->engine->settings().set("rooms.server", "127.0.0.1:" + std::to_string(server.port()));
        g->engine->prefs().setInt("single", 0);
        games.push_back(std::move(g));
        Game& game = *games.back();
        game.rooms().setNickname(nick);
        EXPECT_TRUE(game.rooms().connect("0.9"));
        EXPECT_TRUE(until([&] { return game.rooms().connected(); }));
        if (create)
            game.rooms().createRoom("pets", mainmenu::roomOptions(), mainmenu::roomProperties(*game.engine, "dum1"));
        else game.rooms().joinRoom("pets");
        EXPECT_TRUE(until([&] { return game.rooms().inRoom(); }));
        // A floor for the pets to stand on.
        GameObject* floor = game.engine->createObject("floor");
        floor->setTag("podlaha");
        floor->transform().setPosition(Vec3(0, -0.5f, 0));
        floor->addComponent<BoxCollider>()->size = Vec3(100, 1, 100);
        game.own = game.rooms().instantiate("Player", Vec3(0), Quat(1, 0, 0, 0));
        return game;
    }
    bool until(const std::function<bool()>& done, int frames = 1200) {
        for (int i = 0; i < frames; ++i) {
            for (auto& g : games) g->engine->frame(1.0 / 60);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return false;
    }
    void seconds(double s) {
        until([] { return false; }, static_cast<int>(s * 60));
    }
    rooms::ServerThread server;
    std::vector<std::unique_ptr<Game>> games;
};

TEST_F(NetPetRoomTest, EachSeesTheOtherMoveAndNoneChangesTheOthersScoreOrHealth) {
    QuietLog quiet;
    Game& a = join("Ann", true);
    Game& b = join("Bob", false);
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

// Whose copy a pet is becomes known only after the network-created object has woken: the
// joiner's own pet must not be drawn towards a stream (it stays where its owner puts it), and
// the master's copy of the joiner's pet must follow the stream.
TEST_F(NetPetRoomTest, OnlyOtherPlayersCopiesAreDrawnFromTheStream) {
    QuietLog quiet;
    Game& a = join("Ann", true);
    Game& b = join("Bob", false);
    const int actorB = b.rooms().localActor();
    ASSERT_TRUE(until([&] { return petOf(a, actorB) && petOf(b, actorB); }));
    NetworkView& bobsOwn = *petOf(b, actorB);
    const Vec3 there(4, 0, -3);
    carrier(bobsOwn).transform().setPosition(there);
    seconds(1);
    EXPECT_LT(glm::distance(carrier(bobsOwn).transform().position(), there), 0.05f)
        << "Bob's own pet was pulled away from where he put it";
    EXPECT_LT(glm::distance(carrier(*petOf(a, actorB)).transform().position(), there), 0.2f)
        << "the master's copy of Bob's pet did not follow";
}

}  // namespace pbtest
