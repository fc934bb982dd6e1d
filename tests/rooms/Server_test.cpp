/*
 * Checks the room server's rules from the client side: clients act, rounds of the kit carry the
 * messages, and each client's Recorder turns what it is told into lines that are compared with
 * exact text. Apart from the thread and port tests at the end of their groups, server and clients
 * run in the test's own thread, so nothing moves unless a wait or a round is running. Actor
 * numbers follow the order of entry into a room, so the order of create and join calls fixes the
 * numbers in the expected lines. To show that something was not sent, a test lets extra rounds
 * pass or waits for a related event before it looks.
 */
#include "rooms/RoomsKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace pb::rooms;
using pbtest::RoomsKit;
using pbtest::TestClient;

// The fields are set by position. The 5 is the player limit that the lobby test reads back, and
// "MapName" is the one property key that lobby listings show.
RoomOptions gameOptions() { return {5, 5000, true, true, true, {"MapName"}}; }

// The using declaration is needed because the two-argument create would otherwise hide the base's
// version, which takes options and properties.
class RoomServer : public pbtest::RoomsTest {
protected:
    using RoomsTest::create;
    // `c` creates `room` with the game's options and is in it.
    void create(TestClient& c, const std::string& room) { RoomsTest::create(c, room, gameOptions()); }
};

TEST_F(RoomServer, LobbyListsRoomsWithTheirVisibleProperties) {
    TestClient& a = kit.connect("A");
    TestClient& b = kit.connect("B");
    TestClient& other = kit.connect("old", "0.8");
    create(a, "house", gameOptions(), {{"MapName", std::string("market")}, {"RoundDuration", int32_t{600}}});
    RoomOptions hidden = gameOptions();
    hidden.visible = false;
    TestClient& c = kit.connect("C");
    create(c, "secret", hidden);
    // roomCount includes the hidden room while roomList leaves it out. Waiting for 2 proves that
    // "secret" has been counted, so its absence from the list below is not just a matter of
    // timing.
    ASSERT_TRUE(kit.until([&] { return b.client.roomCount() == 2; }));
    ASSERT_EQ(b.client.roomList().size(), 1u);
    const RoomListing& r = b.client.roomList()[0];
    EXPECT_EQ(r.name, "house");
    EXPECT_EQ(r.players, 1);
    EXPECT_EQ(r.maxPlayers, 5);
    EXPECT_EQ(r.props, (Table{{"MapName", std::string("market")}}));  // only the lobby-visible key
    EXPECT_EQ(b.client.playersOnline(), 3);  // A, B, C: the other version's player is not counted
    // Another game version sees none of it.
    kit.settle();
    EXPECT_TRUE(other.client.roomList().empty());
    // The one player counted is this client itself, the only one on version 0.8.
    EXPECT_EQ(other.client.playersOnline(), 1);
}

TEST_F(RoomServer, JoinRefusalsCarryCodeAndCause) {
    TestClient& a = kit.connect("A");
    // With two seats, A and B fill the room, so C's attempt is refused as full.
    RoomOptions two = gameOptions();
    two.maxPlayers = 2;
    create(a, "small", two);
    TestClient& b = kit.connect("B");
    join(b, "small");
    TestClient& c = kit.connect("C");
    TestClient& d = kit.connect("D");
    RoomOptions shut = gameOptions();
    shut.open = false;
    create(d, "shut", shut);
    TestClient& old = kit.connect("E", "0.8");

    // The number in each line is the refusal code: 1 full, 2 closed, 3 unknown, 4 name taken, 5
    // none found. joinRandom finds nothing because "small" is full and "shut" is closed. The 0.8
    // client gets "unknown" for "small", not "full", because rooms of another version do not exist
    // for it.
    struct Case {
        TestClient* who;
        std::function<bool(Client&)> op;
        std::string refusal;
    } cases[] = {
        {&c, [](Client& x) { return x.joinRoom("nowhere"); }, "refused Join 3 unknown"},
        {&c, [](Client& x) { return x.joinRoom("small"); }, "refused Join 1 full"},
        {&c, [](Client& x) { return x.joinRoom("shut"); }, "refused Join 2 closed"},
        {&c, [](Client& x) { return x.createRoom("small", gameOptions()); }, "refused Create 4 name taken"},
        {&c, [](Client& x) { return x.joinRandom(); }, "refused JoinRandom 5 none found"},
        {&old, [](Client& x) { return x.joinRoom("small"); }, "refused Join 3 unknown"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.refusal);
        // Clears what this client heard before, so that the line awaited below can only come from
        // this attempt.
        k.who->rec.take();
        ASSERT_TRUE(k.op(k.who->client));
        EXPECT_TRUE(sees(*k.who, k.refusal));
        EXPECT_EQ(k.who->client.state(), ClientState::InLobby);  // free to try again
    }
    EXPECT_TRUE(kit.logged("refused Join from peer"));
}

TEST_F(RoomServer, JoinRandomFindsAnOpenRoomWithSpace) {
    TestClient& a = kit.connect("A");
    create(a, "one");
    TestClient& b = kit.connect("B");
    ASSERT_TRUE(b.client.joinRandom());
    ASSERT_TRUE(kit.until([&] { return b.client.inRoom(); }));
    EXPECT_EQ(b.client.roomName(), "one");
    EXPECT_EQ(b.client.localActor(), 2);
    EXPECT_EQ(b.client.actors().size(), 2u);
    // Waiting for this event also runs the rounds that bring B into A's own view of the room,
    // which the next line reads.
    EXPECT_TRUE(sees(a, "actor joined 2"));
    EXPECT_EQ(a.client.actor(2)->nickname, "B");
}

TEST_F(RoomServer, MasterPassesToTheLowestActorLeft) {
    TestClient& a = kit.connect("A");
    create(a, "r");
    TestClient& b = kit.connect("B");
    join(b, "r");
    TestClient& c = kit.connect("C");
    join(c, "r");
    EXPECT_TRUE(a.client.isMaster());
    EXPECT_FALSE(b.client.isMaster());
    // Drops the events of joining, so that the lines awaited below come from A's departure.
    b.rec.take();
    c.rec.take();
    ASSERT_TRUE(a.client.leaveRoom());
    ASSERT_TRUE(sees(a, "left"));
    for (TestClient* x : {&b, &c}) {
        EXPECT_TRUE(sees(*x, "actor left 1"));
        EXPECT_TRUE(sees(*x, "master 2"));
        // Actors 2 and 3 remain after actor 1 leaves, and the lower number becomes master.
        EXPECT_EQ(x->client.master(), 2);
    }
    EXPECT_TRUE(b.client.isMaster());
    // The leaver is back in the lobby and can join again, as a new actor.
    join(a, "r");
    // Numbers are not handed out again: 1 has left, 2 and 3 are in use, so A returns as 4. Coming
    // back does not give it the master role, which stays with 2.
    EXPECT_EQ(a.client.localActor(), 4);
    EXPECT_EQ(a.client.master(), 2);
}

TEST_F(RoomServer, PropertiesReachEveryoneAndLateJoiners) {
    TestClient& a = kit.connect("A");
    create(a, "r", gameOptions(), {{"RoundDuration", int32_t{600}}});
    TestClient& b = kit.connect("B");
    join(b, "r");
    ASSERT_TRUE(a.client.setRoomProps({{"RefTime", 12.5f}, {"Team1Score", int32_t{0}}}));
    ASSERT_TRUE(b.client.setPlayerProps(2, {{"Kills", int32_t{3}}, {"TeamName", std::string("TEAM A")}}));
    for (TestClient* x : {&a, &b}) {
        EXPECT_TRUE(sees(*x, "room props 1 {RefTime=12.5,Team1Score=0}"));
        EXPECT_TRUE(sees(*x, "player props 2 {Kills=3,TeamName=\"TEAM A\"}"));
    }
    ASSERT_TRUE(b.client.setPlayerProps(2, {{"TeamName", std::monostate{}}}));  // nil removes
    // Those already in the room are told of the removal as a nil value. A later joiner gets the
    // table without the key, as the last check shows.
    ASSERT_TRUE(sees(a, "player props 2 {TeamName=nil}"));
    TestClient& c = kit.connect("C");
    join(c, "r");
    // These are read straight after join, which waits only for inRoom, so the room's and the
    // players' properties must be in place by the time a client counts as in the room.
    EXPECT_EQ(c.client.roomProps(),
              (Table{{"RoundDuration", int32_t{600}}, {"RefTime", 12.5f}, {"Team1Score", int32_t{0}}}));
    EXPECT_EQ(c.client.actor(2)->props, (Table{{"Kills", int32_t{3}}}));
}

TEST_F(RoomServer, CallsGoToTheirTargetsStampedWithTheSender) {
    TestClient& a = kit.connect("A");
    create(a, "r");
    TestClient& b = kit.connect("B");
    join(b, "r");
    TestClient& c = kit.connect("C");
    join(c, "r");
    // B sends as actor 2 and A is the master. All and AllBuffered come back to the sender, Others
    // skips it, and Master reaches A alone.
    struct Case {
        Target target;
        bool a, b, c;  // who hears B's call
    } cases[] = {
        {Target::All, true, true, true},
        {Target::Others, true, false, true},
        {Target::AllBuffered, true, true, true},
        {Target::Master, true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.target));
        a.rec.take(), b.rec.take(), c.rec.take();
        // The target's number in the name gives each case its own line, so a late call from one
        // case cannot pass for another's.
        const std::string name = "op" + std::to_string(static_cast<int>(k.target));
        ASSERT_TRUE(b.client.call(2001, name, k.target, {int32_t{7}, Player{2}}));
        const std::string heard = "call 2 2001 " + name + " [7,#2]";
        // Some of the checks expect silence, so a fixed number of rounds runs instead of a wait
        // for one event.
        kit.settle();
        EXPECT_EQ(a.rec.saw(heard), k.a);
        EXPECT_EQ(b.rec.saw(heard), k.b);
        EXPECT_EQ(c.rec.saw(heard), k.c);
    }
}

TEST_F(RoomServer, BufferedCallsAndObjectsReplayInOrderAndGoWithTheirSender) {
    TestClient& a = kit.connect("A");
    create(a, "r");
    TestClient& b = kit.connect("B");
    join(b, "r");
    // One object can carry several view ids. The Recorder prints only the first, so this one
    // appears as "created 1 Player 1001".
    ASSERT_TRUE(a.client.instantiate("Player", {1, 0, 0}, {}, 0, {1001, 1002}));
    ASSERT_TRUE(b.client.call(1001, "first", Target::AllBuffered, {}));
    ASSERT_TRUE(a.client.call(1001, "second", Target::AllBuffered, {int32_t{2}}));
    ASSERT_TRUE(b.client.call(1001, "notKept", Target::All, {}));
    ASSERT_TRUE(b.client.instantiate("CatMeal", {}, {}, 0, {2001}));
    ASSERT_TRUE(b.client.call(2001, "third", Target::AllBuffered, {}));
    // "third" is the last call B sends, so seeing it shows that B's earlier messages have been
    // handled before C joins.
    ASSERT_TRUE(sees(a, "call 2 2001 third []"));

    TestClient& c = kit.connect("C");
    join(c, "r");
    kit.settle();
    // The replay follows "joined" and mixes objects and calls from both senders in one sequence,
    // rather than objects first and calls after. "notKept" is missing because Target::All is
    // relayed but not stored.
    EXPECT_EQ(c.rec.take(),
              (std::vector<std::string>{"joined", "created 1 Player 1001", "call 2 1001 first []",
                                        "call 1 1001 second [2]", "created 2 CatMeal 2001", "call 2 2001 third []"}));
    // B leaves: its object goes for everyone, and its buffered calls are not replayed any more.
    ASSERT_TRUE(b.client.leaveRoom());
    EXPECT_TRUE(sees(c, "destroyed 2 2001"));
    EXPECT_TRUE(sees(a, "destroyed 2 2001"));
    TestClient& d = kit.connect("D");
    join(d, "r");
    kit.settle();
    // Of the five replayed entries only A's two remain. "first" goes although it was aimed at A's
    // object 1001, because buffered calls leave with their sender, not just with the object they
    // address.
    EXPECT_EQ(d.rec.take(), (std::vector<std::string>{"joined", "created 1 Player 1001", "call 1 1001 second [2]"}));
}

TEST_F(RoomServer, DestroyingAnObjectDropsItsBufferedCalls) {
    TestClient& a = kit.connect("A");
    create(a, "r");
    TestClient& b = kit.connect("B");
    join(b, "r");
    ASSERT_TRUE(a.client.instantiate("Player", {}, {}, 0, {1001, 1002}));
    ASSERT_TRUE(a.client.instantiate("CatMeal", {}, {}, 0, {1003}));
    // View 1002 is the second id of the object created with 1001. Destroying 1001 must therefore
    // drop this call too, even though B sent it and B is still in the room.
    ASSERT_TRUE(b.client.call(1002, "onChild", Target::AllBuffered, {}));
    ASSERT_TRUE(b.client.call(1003, "onMeal", Target::AllBuffered, {}));
    ASSERT_TRUE(sees(a, "call 2 1003 onMeal []"));
    ASSERT_TRUE(a.client.destroy(1001));
    ASSERT_TRUE(sees(b, "destroyed 1 1001"));
    TestClient& c = kit.connect("C");
    join(c, "r");
    kit.settle();
    // The other object and the call on its view 1003 are untouched, so the removal is limited to
    // the views of the destroyed object.
    EXPECT_EQ(c.rec.take(), (std::vector<std::string>{"joined", "created 1 CatMeal 1003", "call 2 1003 onMeal []"}));
}

TEST(RoomServerLimits, RoomsBeyondTheLimitAreRefused) {
    ServerConfig config = RoomsKit::defaults();
    // A's room uses up the single place, so B's differently named room is refused for the limit
    // and not for its name.
    config.maxRooms = 1;
    RoomsKit kit(config);
    ASSERT_TRUE(kit.started);
    TestClient& a = kit.connect("A");
    TestClient& b = kit.connect("B");
    ASSERT_TRUE(a.client.createRoom("one", {}));
    ASSERT_TRUE(kit.until([&] { return a.client.inRoom(); }));
    ASSERT_TRUE(b.client.createRoom("two", {}));
    EXPECT_TRUE(kit.until([&] { return b.rec.saw("refused Create 9 too many rooms"); }));
}

TEST(RoomServerLimits, BufferedEntriesBeyondTheLimitsAreRefused) {
    // Each case leaves the other limit far out of reach, so that only one can be the cause. Of the
    // four calls c0 to c3, the count limit of 3 refuses c3, and the 25 byte limit refuses c2 and
    // c3.
    struct Case {
        int count;
        size_t bytes;
    } cases[] = {{3, 1 << 20}, {1000, 25}};  // three entries; or the two of about 10 bytes that fit in 25
    for (const Case& k : cases) {
        SCOPED_TRACE(k.count);
        ServerConfig config = RoomsKit::defaults();
        config.maxBuffered = k.count;
        config.maxBufferedBytes = k.bytes;
        RoomsKit kit(config);
        ASSERT_TRUE(kit.started);
        TestClient& a = kit.connect("A");
        ASSERT_TRUE(a.client.createRoom("r", {}));
        ASSERT_TRUE(kit.until([&] { return a.client.inRoom(); }));
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(a.client.call(1001, "c" + std::to_string(i), Target::AllBuffered, {}));
        ASSERT_TRUE(kit.until([&] { return a.rec.saw("refused Call 9 too many buffered calls"); }));
        // What was refused was not relayed either; the rest was.
        EXPECT_TRUE(a.rec.saw("call 1 1001 c0 []"));
        // c3 is the one to check because it is over the limit in both cases, while c0 fits in
        // both.
        EXPECT_FALSE(a.rec.saw("call 1 1001 c3 []"));
    }
}

TEST_F(RoomServer, WithoutCleanUpALeaversObjectsStay) {
    TestClient& a = kit.connect("A");
    RoomOptions keep = gameOptions();
    // The only difference from the usual options. With it off, B's departure must not destroy B's
    // objects.
    keep.cleanupOnLeave = false;
    create(a, "r", keep);
    TestClient& b = kit.connect("B");
    join(b, "r");
    ASSERT_TRUE(b.client.instantiate("CatMeal", {}, {}, 0, {2001}));
    ASSERT_TRUE(sees(a, "created 2 CatMeal 2001"));
    ASSERT_TRUE(b.client.leaveRoom());
    ASSERT_TRUE(sees(a, "actor left 2"));
    EXPECT_FALSE(a.rec.saw("destroyed 2 2001"));
    TestClient& c = kit.connect("C");
    join(c, "r");
    // The object is still replayed under its creator's number 2, although that actor is no longer
    // in the room.
    EXPECT_TRUE(sees(c, "created 2 CatMeal 2001"));
}

TEST_F(RoomServer, StreamsRelayToOthersAndTheLastStateToJoiners) {
    TestClient& a = kit.connect("A");
    create(a, "r");
    TestClient& b = kit.connect("B");
    join(b, "r");
    ASSERT_TRUE(a.client.instantiate("Player", {}, {}, 0, {1001}));
    ASSERT_TRUE(a.client.stream(1001, {Vec3{1, 2, 3}, 90.0f, int32_t{1}}));
    // Seeing the first state before the second is sent shows that each one is relayed, not only
    // the latest.
    ASSERT_TRUE(sees(b, "stream 1 1001 [(1,2,3),90,1]"));
    ASSERT_TRUE(a.client.stream(1001, {Vec3{4, 5, 6}, 180.0f, int32_t{2}}));
    ASSERT_TRUE(sees(b, "stream 1 1001 [(4,5,6),180,2]"));
    EXPECT_FALSE(a.rec.saw("stream 1 1001 [(1,2,3),90,1]"));  // not echoed to the sender
    TestClient& c = kit.connect("C");
    join(c, "r");
    kit.settle();
    // C gets the object first and then one stream line. The state starting at (1,2,3) has been
    // replaced by the one starting at (4,5,6), so only the latter is passed on to joiners.
    EXPECT_EQ(c.rec.take(),
              (std::vector<std::string>{"joined", "created 1 Player 1001", "stream 1 1001 [(4,5,6),180,2]"}));
}

TEST_F(RoomServer, SharedClockAgreesAcrossClients) {
    TestClient& a = kit.connect("A");
    TestClient& b = kit.connect("B");
    // 400 rounds, each with a 500 microsecond sleep, give the clients at least 200 ms.
    kit.settle(400);  // several clock samples each
    // The three clocks are read back to back with no rounds between them, so the differences below
    // measure disagreement between the clocks rather than time passing.
    const double ta = a.client.serverTime();
    const double ts = kit.server().now();
    const double tb = b.client.serverTime();
    EXPECT_NEAR(ta, ts, 0.02);
    EXPECT_NEAR(tb, ts, 0.02);
    EXPECT_GT(ts, 0);
    EXPECT_GE(a.client.roundTripMs(), 0);
}

TEST_F(RoomServer, LevelRecordedByTheMasterReachesJoiners) {
    TestClient& a = kit.connect("A");
    create(a, "r");
    TestClient& b = kit.connect("B");
    join(b, "r");
    ASSERT_TRUE(a.client.setLevel("market"));
    EXPECT_TRUE(sees(b, "level market"));
    // The client sends the request without checking the role itself, so setLevel returns true and
    // the refusal comes from the server.
    ASSERT_TRUE(b.client.setLevel("dum2"));  // not the master's to set
    EXPECT_TRUE(sees(b, "refused SetLevel 7 only the master sets the level"));
    TestClient& c = kit.connect("C");
    join(c, "r");
    // Still "market", which also shows that B's refused attempt did not replace the recorded
    // level.
    EXPECT_EQ(c.client.level(), "market");
}

TEST_F(RoomServer, HeldDeliveriesArriveInOrderOnceReleased) {
    TestClient& a = kit.connect("A");
    create(a, "r");
    TestClient& b = kit.connect("B");
    join(b, "r");
    b.rec.take();
    // From here B is still pumped, so messages arrive and queue up, but its listener and its view
    // of the room stay as they were.
    b.deliver = false;
    ASSERT_TRUE(a.client.setRoomProps({{"k", int32_t{1}}}));
    ASSERT_TRUE(a.client.call(1001, "ping", Target::Others, {}));
    // Two entries are expected, the property change and the call. Both must have arrived before
    // delivery resumes, because only a single round is run then.
    ASSERT_TRUE(kit.until([&] { return b.client.pending() >= 2; }));
    EXPECT_TRUE(b.rec.events.empty());
    EXPECT_TRUE(b.client.roomProps().empty());  // the room as last delivered
    b.deliver = true;
    // One round is enough: a single deliver hands over everything that is queued, in the order it
    // arrived.
    kit.round();
    EXPECT_EQ(b.rec.take(), (std::vector<std::string>{"room props 1 {k=1}", "call 1 1001 ping []"}));
    EXPECT_EQ(b.client.roomProps(), (Table{{"k", int32_t{1}}}));
}

TEST_F(RoomServer, ReconnectingDropsWhatTheLastConnectionLeftUndelivered) {
    TestClient& a = kit.connect("A");
    create(a, "r");
    a.deliver = false;
    a.client.disconnect();
    // The disconnect has been received and waits in the queue. The state stays Disconnecting until
    // it is delivered, while connected() is already false.
    ASSERT_TRUE(kit.until([&] {
        return a.client.pending() > 0 && a.client.state() == ClientState::Disconnecting && !a.client.connected();
    }));
    kit.settle(20);  // the disconnect completes while deliveries are held
    ASSERT_TRUE(a.client.connect("127.0.0.1", kit.server().port(), "1.0", "A"));
    // These checks come before any further round, so it is connect itself that must empty the
    // queue and forget the old room.
    EXPECT_EQ(a.client.pending(), 0u);
    EXPECT_TRUE(a.client.actors().empty());
    EXPECT_EQ(a.client.roomName(), "");
    a.deliver = true;
    ASSERT_TRUE(kit.until([&] { return a.client.connected(); }));
    // The trailing space is part of the line: the Recorder writes the code, a space and then the
    // reason, which is empty here. If the old disconnect survived the reconnect, it would show up
    // in this form.
    EXPECT_FALSE(a.rec.saw("disconnected 0 "));
    // The kit cleared the events of the first connection, so this one belongs to the second.
    EXPECT_TRUE(a.rec.saw("connected"));
}

TEST(RoomServerThread, StoppingTellsClients) {
    // This server services itself on its own thread, so the test only has to pump the client and
    // needs no kit.
    ServerThread server;
    std::string error;
    ASSERT_TRUE(server.start(RoomsKit::defaults(), error, [](const std::string&) {})) << error;
    pbtest::TestClient a;
    a.client.connect("127.0.0.1", server.port(), "1.0", "A");
    // The condition is tested before each pass and once more at the end, so one that comes true in
    // the very last pass still counts.
    auto pumpUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 4000 && !done(); ++i) {
            a.client.pump();
            a.client.deliver(a.rec);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return done();
    };
    ASSERT_TRUE(pumpUntil([&] { return a.client.connected(); }));
    // stop runs on a second thread so that this one can keep pumping the client meanwhile and
    // receive the notice. The join below must come before `server` and the lambda's captures go
    // out of scope.
    std::thread stopper([&] { server.stop(); });
    EXPECT_TRUE(pumpUntil([&] { return a.client.state() == ClientState::Disconnected; }));
    stopper.join();
    EXPECT_TRUE(a.rec.saw("disconnected 13 server shutting down"));
}

// ---- access rules ----

class RoomRules : public RoomServer {
protected:
    // Leaves A in room "r" as actor 1 and master, and B as actor 2 without special rights, both
    // with empty event lists.
    void SetUp() override {
        RoomServer::SetUp();
        a = &kit.connect("A");
        create(*a, "r");
        b = &kit.connect("B");
        join(*b, "r");
        a->rec.take();
        b->rec.take();
    }
    // Both point to clients owned by the kit, which keeps each in its own allocation, so
    // connecting more clients in a test does not invalidate them.
    TestClient* a = nullptr;
    TestClient* b = nullptr;
};

TEST_F(RoomRules, BreachesAreRefusedLoggedAndNotRelayed) {
    ASSERT_TRUE(a->client.instantiate("Player", {}, {}, 0, {1001}));
    ASSERT_TRUE(sees(*b, "created 1 Player 1001"));
    // B, as actor 2, tries each breach. The third field is the line A would record if the breach
    // had been relayed, and an empty one skips that check. Ids 1005 and 2000 mark the bounds of
    // ownership: 2001 belongs to actor 2, but 2000 does not. "Twice" lists 2001 two times in one
    // request, and the repeat alone makes the id count as in use.
    struct Case {
        std::function<bool(Client&)> op;
        std::string refusal;
        std::string notSeenByA;
    } cases[] = {
        {[](Client& x) {
             return x.setPlayerProps(1, {{"Kills", int32_t{99}}});
         },
         "refused SetPlayerProps 7 actor 2 writes only its own properties, not actor 1's", "player props 1 {Kills=99}"},
        {[](Client& x) {
             return x.setRoomProps({{"RefTime", 1.0f}});
         },
         "refused SetRoomProps 7 only the master writes 'RefTime'", "room props 2 {RefTime=1}"},
        {[](Client& x) { return x.destroy(1001); }, "refused Destroy 7 object 1001 belongs to actor 1",
         "destroyed 2 1001"},
        {[](Client& x) { return x.destroy(1234); }, "refused Destroy 3 no object 1234", "destroyed 2 1234"},
        {[](Client& x) { return x.stream(1001, {int32_t{1}}); }, "refused Stream 7 view 1001 is not actor 2's",
         "stream 2 1001 [1]"},
        {[](Client& x) { return x.stream(2005, {int32_t{1}}); }, "refused Stream 3 no view 2005", "stream 2 2005 [1]"},
        {[](Client& x) { return x.instantiate("Fake", {}, {}, 0, {1005}); },
         "refused Instantiate 7 view id 1005 is not actor 2's", "created 2 Fake 1005"},
        {[](Client& x) { return x.instantiate("Fake", {}, {}, 0, {2000}); },
         "refused Instantiate 7 view id 2000 is not actor 2's", "created 2 Fake 2000"},
        {[](Client& x) {
             return x.instantiate("Twice", {}, {}, 0, {2001, 2001});
         },
         "refused Instantiate 8 view id 2001 in use", "created 2 Twice 2001"},
        {[](Client& x) { return x.call(1001, std::string(65, 'x'), Target::All, {}); }, "refused Call 8 bad call name",
         ""},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.refusal);
        // The operations return true because the client sends them as they are. The rules are
        // applied by the server.
        ASSERT_TRUE(k.op(b->client));
        EXPECT_TRUE(sees(*b, k.refusal));
        // The refusal reaches B first, and the extra rounds then give a wrongly relayed message
        // time to reach A before its absence is checked.
        kit.settle(20);
        if (!k.notSeenByA.empty()) {
            EXPECT_FALSE(a->rec.saw(k.notSeenByA));
        }
    }
    EXPECT_TRUE(kit.logged("refused SetPlayerProps from peer 2 (B)"));
    // Still connected: a refusal is not a disconnect.
    EXPECT_TRUE(b->client.inRoom());
}

TEST_F(RoomRules, TheMasterWritesMasterKeysAndCleansUp) {
    ASSERT_TRUE(b->client.instantiate("CatMeal", {}, {}, 0, {2001}));
    ASSERT_TRUE(sees(*a, "created 2 CatMeal 2001"));
    // The same request that B was refused for A's object is allowed to A for B's, because A is the
    // master. The event names the one who destroyed the object, not its owner.
    ASSERT_TRUE(a->client.destroy(2001));
    EXPECT_TRUE(sees(*b, "destroyed 1 2001"));
    ASSERT_TRUE(a->client.setRoomProps({{"RefTime", 3.0f}}));
    EXPECT_TRUE(sees(*b, "room props 1 {RefTime=3}"));
}

TEST_F(RoomRules, TablesOverTheLimitAreRefused) {
    Table many;
    // Keys k0 to k63 make exactly 64 entries, the most a player's table may hold.
    for (int i = 0; i < 64; ++i) many["k" + std::to_string(i)] = int32_t{i};
    ASSERT_TRUE(b->client.setPlayerProps(2, many));  // exactly the limit
    // The expected text is built with the Recorder's own formatter, so it matches whatever order
    // the table keeps its keys in.
    ASSERT_TRUE(sees(*a, "player props 2 " + pbtest::Recorder::table(many)));
    // The limit applies to the merged table: this update holds one key, but it would be the 65th.
    ASSERT_TRUE(b->client.setPlayerProps(2, {{"one more", int32_t{1}}}));
    EXPECT_TRUE(sees(*b, "refused SetPlayerProps 9 too many player properties"));
}

TEST_F(RoomRules, NamesAreCleanedAndCapped) {
    // Control characters are removed before the name is cut. Without the tab 44 characters remain,
    // and the cut at 32 leaves "Nick" and 28 of the n's. Cutting first would leave only 27.
    TestClient& c = kit.connect(std::string("Ni\tck") + std::string(40, 'n'));
    // The escape ends after 01 because 'o' is not a hex digit. Without that character 104 remain,
    // cut to 64: "Room" and 60 of the o's.
    ASSERT_TRUE(c.client.createRoom("R\x01oom" + std::string(100, 'o'), gameOptions()));
    ASSERT_TRUE(kit.until([&] { return c.client.inRoom(); }));
    EXPECT_EQ(c.client.roomName(), "Room" + std::string(60, 'o'));
    EXPECT_EQ(c.client.actor(c.client.localActor())->nickname, "Nick" + std::string(28, 'n'));
}

struct KickCase {
    const char* what;
    std::function<void(Client&)> send;
    Code code;
    const char* logged;
};

TEST_F(RoomRules, BrokenOrFloodingPeersAreDisconnectedWithAReason) {
    // Thirty strings of 200 characters make more than 6000 bytes, well over the limit of 4096.
    msg::Call big{2001, "f", Target::All, {}};
    for (int i = 0; i < 30; ++i) big.args.push_back(std::string(200, 'x'));
    const KickCase cases[] = {
        {"not msgpack",
         [](Client& x) {
             // 0xc1 is the one leading byte that MessagePack never uses, so decoding must fail at
             // the first byte.
             x.sendRaw({0xc1, 0x00});
         },
         Code::Malformed, "not msgpack"},
        {"oversized", [big](Client& x) { x.sendRaw(encode(big)); }, Code::Malformed, "at most 4096"},
        {"server message", [](Client& x) { x.sendRaw(encode(msg::Welcome{})); }, Code::Malformed,
         "Welcome is not a client message"},
        {"flood",
         [](Client& x) {
             // All 1000 calls are made without a round in between, so they reach the server as a
             // burst far above 400 per second.
             for (int i = 0; i < 1000; ++i) x.call(2001, "spam", Target::Others, {});
         },
         Code::RateLimit, "more than 400 messages per second"},
    };
    for (const KickCase& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case needs a client of its own, since the one before has been disconnected. It
        // joins the room first, so that the flood consists of calls that are otherwise allowed.
        TestClient& c = kit.connect(k.what);
        join(c, "r");
        k.send(c.client);
        ASSERT_TRUE(kit.until([&] { return c.client.state() == ClientState::Disconnected; }));
        EXPECT_EQ(c.client.lastCode(), k.code) << c.client.lastReason();
        EXPECT_TRUE(kit.logged(std::string("disconnecting peer")));
        // The log is not cleared between cases, so the general line above can be met by an earlier
        // one. The text of each case is what ties the entry to it.
        EXPECT_TRUE(kit.logged(k.logged)) << c.client.lastReason();
    }
}

TEST(RoomServerPort, ASecondServerOnATakenPortFails) {
    RoomsKit first;
    ASSERT_TRUE(first.started);
    ServerConfig c = RoomsKit::defaults();
    // Port 0 would let the system choose another free port, so the first server's actual port is
    // set here to force the clash.
    c.port = first.server().port();
    Server second(c, [](const std::string&) {});
    std::string error;
    EXPECT_FALSE(second.start(error));
    EXPECT_NE(error.find("cannot listen"), std::string::npos);
}

}  // namespace
