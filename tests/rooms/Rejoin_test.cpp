// A player whose connection is lost stays in its room, inactive, for the room's player
// time-to-live: it keeps its slot and what it made, and may take its actor back with its secret.
#include "rooms/RoomsKit.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace pb::rooms;
using pbtest::RoomsKit;
using pbtest::TestClient;

RoomOptions withTtl(int ttlMs, int maxPlayers = 5) { return {maxPlayers, ttlMs, true, true, true, {"MapName"}}; }

class PlayerTtl : public pbtest::RoomsTest {
protected:
    PlayerTtl() : RoomsTest(config()) {}
    // A lost peer is noticed within half a second rather than ENet's 5 to 30.
    static ServerConfig config() {
        ServerConfig c = RoomsKit::defaults();
        c.peerTimeoutMs = 500;
        return c;
    }
    // Ends `c`'s connection (an ENet disconnect, which the server sees at once) and waits until
    // the client knows it is gone.
    void disconnect(TestClient& c) {
        c.client.disconnect();
        ASSERT_TRUE(kit.until([&] { return c.client.state() == ClientState::Disconnected; }));
    }
    // Whether `c` sees `actor` as active; nullopt when it does not know the actor.
    static std::optional<bool> active(const TestClient& c, int32_t actor) {
        const RoomActor* a = c.client.actor(actor);
        return a ? std::optional<bool>(a->active) : std::nullopt;
    }
    void rejoin(TestClient& c) {
        c.rec.take();
        ASSERT_TRUE(c.client.rejoin());
        ASSERT_TRUE(kit.until([&] { return c.client.inRoom(); }));
    }
};

TEST_F(PlayerTtl, ALostPlayerStaysInactiveWithWhatItMade) {
    TestClient& a = kit.connect("A");
    create(a, "r", withTtl(5000));
    TestClient& b = kit.connect("B");
    join(b, "r");
    ASSERT_TRUE(b.client.setPlayerProps(2, {{"Kills", int32_t{3}}}));
    ASSERT_TRUE(b.client.instantiate("CatMeal", {}, {}, 0, {2001}));
    ASSERT_TRUE(b.client.call(2001, "eat", Target::AllBuffered, {int32_t{1}}));
    ASSERT_TRUE(b.client.stream(2001, {Vec3{1, 2, 3}}));
    ASSERT_TRUE(sees(a, "stream 2 2001 [(1,2,3)]"));
    a.rec.take();

    b.client.dropConnection();  // no word to the server: it notices by the timeout
    ASSERT_TRUE(sees(a, "actor inactive 2"));
    EXPECT_FALSE(a.rec.saw("actor left 2"));
    EXPECT_FALSE(a.rec.saw("destroyed 2 2001"));
    ASSERT_NE(a.client.actor(2), nullptr);
    EXPECT_EQ(active(a, 2), false);
    EXPECT_EQ(active(a, 1), true);
    EXPECT_EQ(a.client.actor(2)->props, (Table{{"Kills", int32_t{3}}}));
    EXPECT_TRUE(kit.logged("actor 2 inactive for 5000 ms"));

    // A joiner sees the inactive actor and everything it left behind.
    TestClient& c = kit.connect("C");
    join(c, "r");
    kit.settle();
    EXPECT_EQ(c.client.localActor(), 3);
    ASSERT_NE(c.client.actor(2), nullptr);
    EXPECT_EQ(active(c, 2), false);
    EXPECT_EQ(c.client.actor(2)->nickname, "B");
    EXPECT_EQ(c.rec.take(), (std::vector<std::string>{"joined", "created 2 CatMeal 2001", "call 2 2001 eat [1]",
                                                      "stream 2 2001 [(1,2,3)]"}));
    EXPECT_TRUE(a.rec.saw("actor joined 3"));
}

TEST_F(PlayerTtl, WhenTheTimeToLiveRunsOutTheActorLeavesAsOnALeave) {
    TestClient& a = kit.connect("A");
    create(a, "r", withTtl(200));
    TestClient& b = kit.connect("B");
    join(b, "r");
    ASSERT_TRUE(b.client.instantiate("CatMeal", {}, {}, 0, {2001}));
    ASSERT_TRUE(b.client.call(2001, "eat", Target::AllBuffered, {}));
    ASSERT_TRUE(b.client.call(0, "hello", Target::AllBuffered, {}));
    ASSERT_TRUE(sees(a, "call 2 0 hello []"));
    a.rec.take();
    disconnect(b);
    ASSERT_TRUE(sees(a, "actor left 2"));
    EXPECT_EQ(a.rec.take(), (std::vector<std::string>{"actor inactive 2", "destroyed 2 2001", "actor left 2"}));
    EXPECT_EQ(a.client.actor(2), nullptr);
    EXPECT_TRUE(kit.logged("actor 2 (B) of room 'r' timed out"));
    // Nothing of B's is replayed any more.
    TestClient& c = kit.connect("C");
    join(c, "r");
    kit.settle();
    EXPECT_EQ(c.rec.take(), (std::vector<std::string>{"joined"}));
    EXPECT_EQ(c.client.actors().size(), 2u);
}

// Back within the time-to-live, over a new connection the client makes itself or over one it
// has made already.
TEST_F(PlayerTtl, ARejoinGivesTheActorBackWithTheRoomAsItIsNow) {
    struct Case {
        const char* how;
        bool reconnectFirst;
    } cases[] = {{"reconnecting", false}, {"from the lobby", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.how);
        const std::string room = std::string("r ") + k.how;
        TestClient& a = kit.connect("A");
        create(a, room, withTtl(5000));
        TestClient& b = kit.connect("B");
        join(b, room);
        ASSERT_TRUE(b.client.setPlayerProps(2, {{"Kills", int32_t{3}}}));
        ASSERT_TRUE(b.client.instantiate("CatMeal", {}, {}, 0, {b.client.allocateViewId()}));
        ASSERT_TRUE(b.client.call(2001, "eat", Target::AllBuffered, {}));
        ASSERT_TRUE(b.client.stream(2001, {int32_t{7}}));
        ASSERT_TRUE(sees(a, "stream 2 2001 [7]"));
        ASSERT_TRUE(b.client.rejoinTicket().has_value());
        const RejoinTicket before = *b.client.rejoinTicket();
        EXPECT_EQ(before.room, room);
        EXPECT_EQ(before.actor, 2);
        EXPECT_NE(before.secret, Secret{});

        disconnect(b);
        ASSERT_TRUE(sees(a, "actor inactive 2"));
        ASSERT_TRUE(a.client.setRoomProps({{"Round", int32_t{2}}}));     // the room moves on meanwhile
        ASSERT_TRUE(a.client.call(1001, "whileAway", Target::All, {}));  // not kept for B
        ASSERT_TRUE(sees(a, "call 1 1001 whileAway []"));
        a.rec.take();

        if (k.reconnectFirst) {
            ASSERT_TRUE(b.client.connect("127.0.0.1", kit.server().port(), "1.0", "B"));
            ASSERT_TRUE(kit.until([&] { return b.client.state() == ClientState::InLobby; }));
        }
        rejoin(b);
        kit.settle();
        EXPECT_EQ(b.client.localActor(), 2);
        EXPECT_EQ(b.client.roomName(), room);
        EXPECT_EQ(b.client.roomProps(), (Table{{"Round", int32_t{2}}}));
        ASSERT_NE(b.client.actor(2), nullptr);
        EXPECT_EQ(b.client.actor(2)->props, (Table{{"Kills", int32_t{3}}}));
        EXPECT_EQ(active(b, 2), true);
        EXPECT_FALSE(b.client.isMaster());
        const auto events = b.rec.take();
        const std::vector<std::string> replay{"joined", "created 2 CatMeal 2001", "call 2 2001 eat []",
                                              "stream 2 2001 [7]"};
        ASSERT_GE(events.size(), replay.size());
        EXPECT_EQ(std::vector<std::string>(events.end() - replay.size(), events.end()), replay);  // after the lobby's
        EXPECT_TRUE(a.rec.saw("actor active 2"));
        EXPECT_EQ(active(a, 2), true);
        EXPECT_FALSE(a.rec.saw("actor joined 2"));
        // Each entry gets a new secret; new views go past those the actor has.
        EXPECT_NE(b.client.rejoinTicket()->secret, before.secret);
        EXPECT_EQ(b.client.allocateViewId(), 2002);
        ASSERT_TRUE(b.client.stream(2001, {int32_t{8}}));
        EXPECT_TRUE(sees(a, "stream 2 2001 [8]"));
        EXPECT_TRUE(kit.logged(fmt::format("rejoined room '{}' as actor 2", room)));
        ASSERT_TRUE(a.client.leaveRoom());
        ASSERT_TRUE(b.client.leaveRoom());
        ASSERT_TRUE(kit.until([&] { return b.client.state() == ClientState::InLobby; }));
        EXPECT_FALSE(b.client.rejoinTicket().has_value());  // a Leave ends the actor for good
    }
}

TEST_F(PlayerTtl, RejoinRefusalsCarryCodeAndCause) {
    TestClient& a = kit.connect("A");
    create(a, "r", withTtl(5000));
    TestClient& b = kit.connect("B");
    join(b, "r");
    TestClient& c = kit.connect("C");
    join(c, "r");
    TestClient& d = kit.connect("D");
    create(d, "short", withTtl(200));
    TestClient& e = kit.connect("E");
    join(e, "short");
    const RejoinTicket lost = *b.client.rejoinTicket();
    const RejoinTicket here = *c.client.rejoinTicket();
    const RejoinTicket gone = *e.client.rejoinTicket();
    disconnect(b);
    ASSERT_TRUE(sees(a, "actor inactive 2"));
    disconnect(e);
    ASSERT_TRUE(sees(d, "actor left 2"));

    TestClient& p = kit.connect("P");
    TestClient& old = kit.connect("P", "0.8");
    RejoinTicket wrong = lost;
    wrong.secret[15] ^= 1;
    struct Case {
        TestClient* who;
        std::string room;
        int32_t actor;
        Secret secret;
        std::string refusal;
    } cases[] = {
        {&p, "r", 2, wrong.secret, "refused Rejoin 7 wrong secret"},
        {&p, "r", 2, Secret{}, "refused Rejoin 7 wrong secret"},
        {&p, "short", 2, gone.secret, "refused Rejoin 14 expired"},
        {&p, "r", 3, here.secret, "refused Rejoin 15 actor still active"},
        {&p, "nowhere", 2, lost.secret, "refused Rejoin 3 unknown"},
        {&p, "r", 9, lost.secret, "refused Rejoin 3 unknown"},
        {&old, "r", 2, lost.secret, "refused Rejoin 3 unknown"},  // another game version's lobby
        {&a, "r", 2, lost.secret, "refused Rejoin 7 already in a room"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.refusal + " for room " + k.room);
        k.who->rec.take();
        ASSERT_TRUE(k.who->client.sendRaw(encode(msg::Rejoin{k.room, k.actor, k.secret})));
        EXPECT_TRUE(sees(*k.who, k.refusal));
        EXPECT_FALSE(k.who->rec.saw("joined"));
    }
    EXPECT_FALSE(p.client.inRoom());
    EXPECT_TRUE(a.client.inRoom());
    EXPECT_TRUE(a.client.rejoinTicket().has_value());  // its own room's, untouched by the stray refusal
    EXPECT_TRUE(kit.logged("refused Rejoin from peer"));
    // The wrong guesses spoiled nothing: the owner of the ticket still gets its actor back.
    rejoin(b);
    EXPECT_EQ(b.client.localActor(), 2);
    EXPECT_TRUE(sees(c, "actor active 2"));
}

TEST_F(PlayerTtl, ARefusedRejoinLeavesTheClientInTheLobby) {
    TestClient& a = kit.connect("A");
    create(a, "r", withTtl(200));
    TestClient& b = kit.connect("B");
    join(b, "r");
    disconnect(b);
    ASSERT_TRUE(sees(a, "actor left 2"));
    ASSERT_TRUE(b.client.rejoin());
    ASSERT_TRUE(sees(b, "refused Rejoin 14 expired"));
    EXPECT_EQ(b.client.state(), ClientState::InLobby);
    EXPECT_FALSE(b.client.rejoinTicket().has_value());
    EXPECT_FALSE(b.client.rejoin());
    join(b, "r");  // as a new actor
    EXPECT_EQ(b.client.localActor(), 3);
}

TEST_F(PlayerTtl, TheMasterPassesToTheLowestActiveActorAndStaysThere) {
    TestClient& a = kit.connect("A");
    create(a, "r", withTtl(5000));
    TestClient& b = kit.connect("B");
    join(b, "r");
    TestClient& c = kit.connect("C");
    join(c, "r");
    b.rec.take();
    c.rec.take();
    disconnect(a);
    for (TestClient* x : {&b, &c}) {
        EXPECT_TRUE(sees(*x, "actor inactive 1"));
        EXPECT_TRUE(sees(*x, "master 2"));
    }
    EXPECT_TRUE(b.client.isMaster());
    // Calls for the master go to the new one.
    ASSERT_TRUE(c.client.call(3001, "toMaster", Target::Master, {}));
    EXPECT_TRUE(sees(b, "call 3 3001 toMaster []"));
    disconnect(b);
    EXPECT_TRUE(sees(c, "master 3"));
    EXPECT_TRUE(c.client.isMaster());
    // An actor coming back does not take the master back.
    rejoin(b);
    EXPECT_EQ(b.client.master(), 3);
    EXPECT_FALSE(b.client.isMaster());
    EXPECT_TRUE(sees(c, "actor active 2"));
    EXPECT_EQ(c.client.master(), 3);
    // When the master goes, the lowest active actor takes over, not the inactive one below it.
    b.rec.take();
    ASSERT_TRUE(c.client.leaveRoom());
    EXPECT_TRUE(sees(b, "actor left 3"));
    EXPECT_TRUE(sees(b, "master 2"));
    EXPECT_TRUE(b.client.isMaster());
    EXPECT_EQ(active(b, 1), false);
}

TEST_F(PlayerTtl, ARoomOfInactiveActorsIsKeptUntilTheLastTimeToLiveRunsOut) {
    TestClient& watcher = kit.connect("W");
    TestClient& a = kit.connect("A");
    create(a, "r", withTtl(1000));
    TestClient& b = kit.connect("B");
    join(b, "r");
    ASSERT_TRUE(b.client.instantiate("CatMeal", {}, {}, 0, {2001}));
    ASSERT_TRUE(sees(a, "created 2 CatMeal 2001"));
    disconnect(b);
    disconnect(a);
    kit.settle();
    EXPECT_EQ(watcher.client.roomCount(), 1);
    ASSERT_EQ(watcher.client.roomList().size(), 1u);
    EXPECT_EQ(watcher.client.roomList()[0].players, 2);
    // The first back is the master: nobody active was left to hand it to.
    rejoin(a);
    EXPECT_TRUE(a.client.isMaster());
    EXPECT_EQ(active(a, 2), false);
    EXPECT_TRUE(sees(a, "created 2 CatMeal 2001"));
    EXPECT_TRUE(sees(a, "actor left 2", 20000));
    EXPECT_TRUE(a.rec.saw("destroyed 2 2001"));
    disconnect(a);
    EXPECT_TRUE(kit.until([&] { return watcher.client.roomCount() == 0; }, 20000));
    EXPECT_TRUE(kit.logged("room 'r' closed"));
}

// Who leaves at once, as before: a deliberate Leave, a room without a time-to-live, a peer the
// server disconnects for breaking the rules.
TEST_F(PlayerTtl, SomeGoAtOnce) {
    struct Case {
        const char* what;
        int ttlMs;
        std::function<void(TestClient&)> go;
    } cases[] = {
        {"leave", 5000, [](TestClient& x) { x.client.leaveRoom(); }},
        {"no time-to-live", 0, [](TestClient& x) { x.client.disconnect(); }},
        {"no time-to-live, lost", 0, [](TestClient& x) { x.client.dropConnection(); }},
        {"kicked", 5000, [](TestClient& x) { x.client.sendRaw({0xc1}); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string room = std::string("r ") + k.what;
        TestClient& a = kit.connect("A");
        create(a, room, withTtl(k.ttlMs));
        TestClient& b = kit.connect("B");
        join(b, room);
        ASSERT_TRUE(b.client.instantiate("CatMeal", {}, {}, 0, {2001}));
        ASSERT_TRUE(sees(a, "created 2 CatMeal 2001"));
        a.rec.take();
        k.go(b);
        ASSERT_TRUE(sees(a, "actor left 2"));
        EXPECT_EQ(a.rec.take(), (std::vector<std::string>{"destroyed 2 2001", "actor left 2"}));
        ASSERT_TRUE(a.client.leaveRoom());
        ASSERT_TRUE(sees(a, "left"));
    }
}

TEST_F(PlayerTtl, AnInactiveActorKeepsItsSlotInAFullRoom) {
    TestClient& a = kit.connect("A");
    create(a, "pair", withTtl(5000, 2));
    TestClient& b = kit.connect("B");
    join(b, "pair");
    TestClient& c = kit.connect("C");
    disconnect(b);
    ASSERT_TRUE(sees(a, "actor inactive 2"));
    kit.settle();
    ASSERT_EQ(c.client.roomList().size(), 1u);
    EXPECT_EQ(c.client.roomList()[0].players, 2);
    ASSERT_TRUE(c.client.joinRoom("pair"));
    EXPECT_TRUE(sees(c, "refused Join 1 full"));
    ASSERT_TRUE(c.client.joinRandom());
    EXPECT_TRUE(sees(c, "refused JoinRandom 5 none found"));
    rejoin(b);  // its own slot: no room needed
    EXPECT_EQ(b.client.localActor(), 2);
}

TEST(PlayerTtlLimit, TheServerCapsARoomsTimeToLive) {
    ServerConfig config = RoomsKit::defaults();
    config.maxPlayerTtlMs = 1000;
    RoomsKit kit(config);
    ASSERT_TRUE(kit.started);
    TestClient& a = kit.connect("A");
    ASSERT_TRUE(a.client.createRoom("r", withTtl(60000)));
    ASSERT_TRUE(kit.until([&] { return a.client.inRoom(); }));
    EXPECT_EQ(a.client.roomOptions().playerTtlMs, 1000);
}

}  // namespace
