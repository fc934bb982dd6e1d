// The server under clients written to harm it: each test is a small hostile client of its own
// over the real protocol, beside real clients that must still be served.
#include "rooms/RoomsKit.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <thread>

namespace pbtest {

namespace {

using namespace pb::rooms;

// One ENet connection from a chosen loopback address that says only what the test makes it say.
class RawPeer {
public:
    RawPeer(const char* from, uint16_t port, uint16_t localPort = 0) {
        ENetAddress local{};
        enet_address_set_host_ip(&local, from);
        local.port = localPort;
        host_ = enet_host_create(&local, 1, kChannelCount, 0, 0);
        ENetAddress server{};
        enet_address_set_host_ip(&server, "127.0.0.1");
        server.port = port;
        if (host_) peer_ = enet_host_connect(host_, &server, kChannelCount, 0);
    }
    ~RawPeer() {
        if (host_) enet_host_destroy(host_);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    void pump() {
        if (!host_) return;
        ENetEvent e;
        while (enet_host_service(host_, &e, 0) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) up = true;
            if (e.type == ENET_EVENT_TYPE_DISCONNECT) down = true;
            if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                bytesIn += e.packet->dataLength;
                Message m;
                std::string error;
                if (decode(e.packet->data, e.packet->dataLength, Limits::fromServer(), m, error))
                    received.push_back(std::move(m));
                enet_packet_destroy(e.packet);
            }
        }
    }
    void send(const Message& m) {
        const Bytes b = encode(m);
        enet_peer_send(peer_, kReliableChannel, enet_packet_create(b.data(), b.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host_);
    }
    bool ok() const { return host_ && peer_; }
    uint16_t localPort() const { return host_ ? host_->address.port : 0; }
    // Gone without a word, as a crashed process goes.
    void vanish() {
        if (host_) enet_host_destroy(host_);
        host_ = nullptr;
        peer_ = nullptr;
    }

    bool up = false;
    bool down = false;
    std::vector<Message> received;
    size_t bytesIn = 0;  // message bytes received

private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
};

using RawPeers = std::vector<std::unique_ptr<RawPeer>>;

void pumpAll(RawPeers& peers) {
    for (auto& p : peers) p->pump();
}

// Pumps the kit and `peer` until `done` holds.
bool until(RoomsKit& kit, RawPeer& peer, const std::function<bool()>& done) {
    return kit.until([&] {
        peer.pump();
        return done();
    });
}

// `peer` says hello, creates `room` with a long player time-to-live, and waits to be in it.
bool greetAndCreate(RoomsKit& kit, RawPeer& peer, const std::string& room) {
    if (!until(kit, peer, [&] { return peer.up; })) return false;
    peer.send(msg::Hello{"1.0", "squatter"});
    if (!until(kit, peer, [&] { return !peer.received.empty(); })) return false;
    RoomOptions o;
    o.playerTtlMs = 300000;
    peer.send(msg::Create{room, o, {}});
    return until(kit, peer, [&] {
        return std::any_of(peer.received.begin(), peer.received.end(), [](const Message& m) {
            return std::holds_alternative<msg::Joined>(m) || std::holds_alternative<msg::Refused>(m);
        });
    });
}

bool refused(const RawPeer& peer, const std::string& text) {
    return std::any_of(peer.received.begin(), peer.received.end(), [&](const Message& m) {
        const auto* r = std::get_if<msg::Refused>(&m);
        return r && r->text == text;
    });
}

ServerConfig silentConfig() {
    ServerConfig c = RoomsKit::defaults();
    c.helloTimeoutMs = 300;
    c.maxPeersPerAddress = 3;
    return c;
}

class SilentPeers : public RoomsTest {
protected:
    SilentPeers() : RoomsTest(silentConfig()) {}
};

}  // namespace

// Connections that never say hello take no more than their address's share of the slots, are
// counted apart from players, and are dropped at the hello deadline.
TEST_F(SilentPeers, AreCappedPerAddressAndDroppedAtTheHelloDeadline) {
    RawPeers silent;
    for (int i = 0; i < 3; ++i) silent.push_back(std::make_unique<RawPeer>("127.0.0.2", kit.server().port()));
    ASSERT_TRUE(silent[0]->ok());
    ASSERT_TRUE(kit.until([&] {
        pumpAll(silent);
        return kit.server().stats().silent == 3;
    }));
    // One more from the same address is not answered while the three hold their slots ...
    silent.push_back(std::make_unique<RawPeer>("127.0.0.2", kit.server().port()));
    for (int i = 0; i < 40 && kit.server().stats().silent == 3; ++i) {
        kit.settle(1);
        pumpAll(silent);
    }
    EXPECT_FALSE(silent.back()->up);
    EXPECT_EQ(kit.server().stats().silent, 3);
    // ... while a player from another address is served.
    TestClient& player = kit.connect("player");
    EXPECT_TRUE(player.client.connected());
    EXPECT_EQ(kit.server().stats().peers, 4);
    EXPECT_EQ(kit.server().stats().silent, 3);

    // At the deadline the silent ones go, and their address may connect again.
    ASSERT_TRUE(kit.until([&] {
        pumpAll(silent);
        return kit.logged("no hello within 300 ms") && silent.back()->up;
    }));
    EXPECT_TRUE(player.client.connected());
    RawPeer greeting("127.0.0.2", kit.server().port());
    ASSERT_TRUE(kit.until([&] {
        greeting.pump();
        return greeting.up;
    }));
    greeting.send(msg::Hello{"1.0", "late but polite"});
    ASSERT_TRUE(kit.until([&] {
        greeting.pump();
        return !greeting.received.empty();
    }));
    EXPECT_TRUE(std::holds_alternative<msg::Welcome>(greeting.received.front()));
}

}  // namespace pbtest

namespace pbtest {

namespace {

ServerConfig smallStateConfig() {
    ServerConfig c = RoomsKit::defaults();
    c.maxBufferedBytes = 16 * 1024;
    return c;
}

class RoomState : public RoomsTest {
protected:
    RoomState() : RoomsTest(smallStateConfig()) {}
};

}  // namespace

// A master streams large states through every scene view: the states kept for joiners stay
// within the room's byte limit, and the updates are still relayed.
TEST_F(RoomState, StreamStatesCountInTheByteLimit) {
    TestClient& master = kit.connect("master");
    TestClient& guest = kit.connect("guest");
    create(master, "r", {});
    join(guest, "r");
    const Values big{std::string(400, 's'), std::string(400, 't')};
    for (int view = 1; view < 200; ++view) {
        ASSERT_TRUE(master.client.stream(view, big));
        if (view % 20 == 0) kit.settle(4);  // within the rate limit
    }
    ASSERT_TRUE(kit.until([&] { return kit.logged("stream state over 16384 bytes"); }));
    EXPECT_LE(kit.server().stats().stateBytes, 16u * 1024);
    EXPECT_GT(kit.server().stats().stateBytes, 8u * 1024);
    // Past the limit, updates still go to the others.
    guest.rec.take();
    ASSERT_TRUE(master.client.stream(199, {int32_t{7}}));
    EXPECT_TRUE(sees(guest, "stream 1 199 [7]"));
}

// A packet far over the message limit never reaches the server whole: it is not assembled and
// handed to the decoder (which would say "message of ... bytes"), and the others are still served.
TEST_F(RoomState, AHugePacketIsNotAssembled) {
    TestClient& player = kit.connect("player");
    RawPeer hostile("127.0.0.2", kit.server().port());
    ASSERT_TRUE(kit.until([&] {
        hostile.pump();
        return hostile.up;
    }));
    hostile.send(msg::Hello{"1.0", "hostile"});
    ASSERT_TRUE(kit.until([&] {
        hostile.pump();
        return !hostile.received.empty();
    }));
    msg::Call huge{1001, "x", Target::All, {}};
    huge.args.push_back(std::string(2 << 20, 'h'));
    hostile.send(huge);
    for (int i = 0; i < 400; ++i) {
        kit.settle(1);
        hostile.pump();
    }
    EXPECT_FALSE(kit.logged("message of ")) << "the whole packet was assembled";
    create(player, "after", {});
    EXPECT_TRUE(player.client.inRoom());
}

}  // namespace pbtest

namespace pbtest {

namespace {

ServerConfig squatConfig() {
    ServerConfig c = RoomsKit::defaults();
    c.maxRooms = 3;
    c.maxRoomsPerAddress = 2;
    c.peerTimeoutMs = 200;  // abandoned connections are seen lost soon
    return c;
}

class Squatting : public RoomsTest {
protected:
    Squatting() : RoomsTest(squatConfig()) {}
};

}  // namespace

// Rooms created and abandoned with a long time-to-live: one address gets only its share, and
// rooms whose players are all lost leave the room limit to real players.
TEST_F(Squatting, AbandonedRoomsDoNotLockOutRealCreates) {
    RawPeers squatters;
    const char* from[] = {"127.0.0.2", "127.0.0.2", "127.0.0.2", "127.0.0.3"};
    for (int i = 0; i < 4; ++i) {
        squatters.push_back(std::make_unique<RawPeer>(from[i], kit.server().port()));
        ASSERT_TRUE(greetAndCreate(kit, *squatters.back(), fmt::format("squat {}", i)));
    }
    EXPECT_TRUE(refused(*squatters[2], "too many rooms from this address"));
    EXPECT_FALSE(refused(*squatters[3], "too many rooms from this address"));
    ASSERT_EQ(kit.server().stats().rooms, 3);
    TestClient& player = kit.connect("player");
    // While the squatters are there, the limit holds.
    ASSERT_TRUE(player.client.createRoom("real", {}));
    ASSERT_TRUE(sees(player, "refused Create 9 too many rooms"));

    squatters.clear();  // gone without a word
    ASSERT_TRUE(kit.until([&] {
        int lost = 0;
        for (const std::string& l : kit.log) lost += l.find("inactive for 300000 ms") != std::string::npos ? 1 : 0;
        return lost == 3;
    }));
    EXPECT_EQ(kit.server().stats().rooms, 3);  // they wait out their time-to-live ...
    player.rec.take();
    ASSERT_TRUE(player.client.createRoom("real", {}));  // ... holding no place
    EXPECT_TRUE(sees(player, "joined created"));
}

}  // namespace pbtest

namespace pbtest {

// The shared clock runs in the lobby: a ping there is answered, not refused.
TEST_F(RoomsTest, APingInTheLobbyIsAnswered) {
    RawPeer lobby("127.0.0.2", kit.server().port());
    ASSERT_TRUE(until(kit, lobby, [&] { return lobby.up; }));
    lobby.send(msg::Hello{"1.0", "lobby"});
    ASSERT_TRUE(until(kit, lobby, [&] { return !lobby.received.empty(); }));
    lobby.send(msg::Ping{1.5});
    const msg::Pong* pong = nullptr;
    ASSERT_TRUE(until(kit, lobby, [&] {
        for (const Message& m : lobby.received)
            if ((pong = std::get_if<msg::Pong>(&m))) return true;
        return refused(lobby, "not in a room");
    }));
    ASSERT_NE(pong, nullptr) << "refused";
    EXPECT_EQ(pong->clientTime, 1.5);
    EXPECT_FALSE(kit.logged("refused Ping"));
}

// A version string is the client's own text: in the log it cannot end a line or pass for another.
TEST_F(RoomsTest, AVersionCannotForgeLogLines) {
    RawPeer forger("127.0.0.2", kit.server().port());
    ASSERT_TRUE(until(kit, forger, [&] { return forger.up; }));
    forger.send(msg::Hello{"1.0'\nrefused Join from peer 1 (admin): \"x\\", "forger"});
    ASSERT_TRUE(until(kit, forger, [&] { return !forger.received.empty(); }));
    for (const std::string& line : kit.log) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_FALSE(line.starts_with("refused Join")) << line;
    }
    EXPECT_TRUE(kit.logged("says hello, version \"1.0'\\x0arefused Join from peer 1 (admin): \\\"x\\\\\""));
}

// Text over the server's limits is cut or kept back by the client, with the reason, instead of
// getting the player disconnected as malformed.
TEST_F(RoomsTest, OverlongTextIsCutOrKeptBackByTheClient) {
    TestClient& c = kit.connect(std::string(600, 'n'));
    EXPECT_EQ(c.client.nickname(), std::string(32, 'n'));
    create(c, std::string(600, 'r'), {});
    EXPECT_EQ(c.client.roomName(), std::string(64, 'r'));
    const struct {
        const char* what;
        std::function<bool(pb::rooms::Client&)> send;
        const char* why;
    } cases[] = {
        {"room property",
         [](pb::rooms::Client& x) {
             return x.setRoomProps({{"k", std::string(600, 'x')}});
         },
         "SetRoomProps not sent: not msgpack: a string over 512 bytes"},
        {"call name", [](pb::rooms::Client& x) { return x.call(1001, std::string(600, 'c'), Target::All, {}); },
         "Call not sent: not msgpack: a string over 512 bytes"},
        {"message size",
         [](pb::rooms::Client& x) { return x.call(1001, "f", Target::All, Values(20, std::string(400, 'v'))); },
         "at most 4096"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_FALSE(k.send(c.client));
        EXPECT_NE(c.client.lastReason().find(k.why), std::string::npos) << c.client.lastReason();
    }
    ASSERT_TRUE(c.client.setNickname(std::string(100, 'm')));
    EXPECT_TRUE(kit.until([&] {
        const auto* self = c.client.actor(c.client.localActor());
        return self && self->nickname == std::string(32, 'm');
    }));
    kit.settle();
    EXPECT_TRUE(c.client.inRoom());
    EXPECT_FALSE(kit.logged("disconnecting"));
}

}  // namespace pbtest

namespace pbtest {

// A member creates what the game never would, or without end: only listed prefabs, and at most
// the cap per actor.
TEST_F(RoomsTest, NetworkCreationIsListedAndCappedPerActor) {
    TestClient& a = kit.connect("a");
    create(a, "r", {});
    ASSERT_TRUE(a.client.instantiate("ball", {}, {}, 0, {a.client.allocateViewId()}));
    EXPECT_TRUE(sees(a, "refused Instantiate 7 prefab 'ball' is not network-creatable"));
    for (int i = 0; i < kMaxObjectsPerActor; ++i)
        ASSERT_TRUE(a.client.instantiate("CatMeal", {}, {}, 0, {a.client.allocateViewId()}));
    ASSERT_TRUE(a.client.instantiate("CatMeal", {}, {}, 0, {a.client.allocateViewId()}));
    EXPECT_TRUE(sees(a, "refused Instantiate 9 actor 1 has 50 objects, the most it may"));
    a.rec.take();
    TestClient& b = kit.connect("b");
    join(b, "r");
    ASSERT_TRUE(kit.until([&] {
        return std::count_if(b.rec.events.begin(), b.rec.events.end(),
                             [](const std::string& e) { return e.starts_with("created 1 CatMeal"); }) == 50;
    }));
    kit.settle();
    EXPECT_EQ(std::count_if(b.rec.events.begin(), b.rec.events.end(),
                            [](const std::string& e) { return e.starts_with("created"); }),
              50);
}

}  // namespace pbtest

namespace pbtest {

// A server that welcomes and then never answers: every operation ends with a clear failure at
// the client's deadline, and the connection with it.
TEST(ClientOperations, FailAtTheirDeadlineWhenTheServerNeverAnswers) {
    ENetAddress any{};
    enet_address_set_host_ip(&any, "127.0.0.1");
    ENetHost* mute = enet_host_create(&any, 4, kChannelCount, 0, 0);
    ASSERT_NE(mute, nullptr);
    Client c;
    Recorder rec;
    c.setOperationTimeout(0.2);
    auto until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 20000; ++i) {
            ENetEvent e;
            while (enet_host_service(mute, &e, 0) > 0)
                if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                    Message m;
                    std::string error;
                    if (decode(e.packet->data, e.packet->dataLength, Limits{}, m, error) &&
                        std::holds_alternative<msg::Hello>(m)) {
                        const Bytes b = encode(msg::Welcome{0});
                        enet_peer_send(e.peer, kReliableChannel,
                                       enet_packet_create(b.data(), b.size(), ENET_PACKET_FLAG_RELIABLE));
                    }
                    enet_packet_destroy(e.packet);
                }
            enet_host_flush(mute);
            c.pump();
            c.deliver(rec);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    };
    ASSERT_TRUE(c.connect("127.0.0.1", mute->address.port, "1.0", "waiting"));
    ASSERT_TRUE(until([&] { return c.connected(); }));
    ASSERT_TRUE(c.joinRoom("somewhere"));
    EXPECT_TRUE(until([&] { return c.state() == ClientState::Disconnected; }));
    EXPECT_TRUE(rec.saw("refused Join 16 Join had no answer within 0.2 s")) << fmt::format("{}", rec.events.size());
    EXPECT_TRUE(rec.saw("disconnected 16 Join had no answer within 0.2 s"));
    enet_host_destroy(mute);
}

// A client that vanished and comes back from the same address and port replaces its old
// connection at once, instead of sharing it with the old one until the timeout.
TEST_F(RoomsTest, ANewConnectionFromTheSameAddressAndPortReplacesTheOld) {
    TestClient& watcher = kit.connect("watcher");
    create(watcher, "r", {});
    auto first = std::make_unique<RawPeer>("127.0.0.2", kit.server().port());
    ASSERT_TRUE(until(kit, *first, [&] { return first->up; }));
    first->send(msg::Hello{"1.0", "crasher"});
    ASSERT_TRUE(until(kit, *first, [&] { return !first->received.empty(); }));
    first->send(msg::Join{"r"});
    ASSERT_TRUE(sees(watcher, "actor joined 2"));
    const uint16_t port = first->localPort();
    first->vanish();
    RawPeer again("127.0.0.2", kit.server().port(), port);
    ASSERT_TRUE(again.ok());
    ASSERT_TRUE(until(kit, again, [&] { return again.up; }));
    EXPECT_TRUE(sees(watcher, "actor left 2"));
    EXPECT_TRUE(kit.logged("(crasher) replaced by a new connection from the same address and port"));
    EXPECT_EQ(kit.server().stats().peers, 2);
}

}  // namespace pbtest

namespace pbtest {

namespace {

ServerConfig lobbyConfig() {
    ServerConfig c = RoomsKit::defaults();
    c.maxUnsentBytes = 64 * 1024;
    return c;
}

class LobbyBomb : public RoomsTest {
protected:
    LobbyBomb() : RoomsTest(lobbyConfig()) {}
};

}  // namespace

// Rooms full of big lobby properties, changed again and again: the list carries a bounded share
// of each room, and a lobby client that takes nothing is disconnected instead of piling up.
TEST_F(LobbyBomb, TheListIsBoundedAndAStalledClientIsLetGo) {
    RawPeer stalled("127.0.0.2", kit.server().port());
    ASSERT_TRUE(until(kit, stalled, [&] { return stalled.up; }));
    stalled.send(msg::Hello{"1.0", "stalled"});
    ASSERT_TRUE(until(kit, stalled, [&] { return !stalled.received.empty(); }));
    // From here on it never reads nor acknowledges a thing.
    TestClient& watcher = kit.connect("watcher");
    RoomOptions o;
    Table big;
    for (int k = 0; k < 16; ++k) {
        o.lobbyKeys.push_back(fmt::format("key{:02}", k));
        big[o.lobbyKeys.back()] = std::string(500, static_cast<char>('a' + k));
    }
    std::vector<TestClient*> bombers;
    for (int i = 0; i < 8; ++i) {
        bombers.push_back(&kit.connect(fmt::format("bomber {}", i)));
        create(*bombers.back(), fmt::format("bomb {}", i), o);
        for (int k = 0; k < 16; k += 4) {  // one message holds four of them
            Table part;
            for (int j = k; j < k + 4; ++j) part[o.lobbyKeys[j]] = big[o.lobbyKeys[j]];
            ASSERT_TRUE(bombers.back()->client.setRoomProps(part)) << bombers.back()->client.lastReason();
        }
    }
    // Each change costs the stalled client only the changed room's entry, so it takes a while.
    for (int round = 0; round < 400 && !kit.logged("(stalled): cannot keep up"); ++round)
        for (TestClient* b : bombers) {
            big["key00"] = std::string(500, static_cast<char>('0' + round % 64));
            ASSERT_TRUE(b->client.setRoomProps({{"key00", big["key00"]}}));
            kit.settle(2);
        }
    EXPECT_TRUE(kit.until(
        [&] { return kit.logged("disconnecting peer 1 (stalled): cannot keep up: over 65536 bytes unsent"); }));
    ASSERT_TRUE(kit.until([&] { return watcher.client.roomList().size() == 8; }));
    for (const RoomListing& l : watcher.client.roomList()) {
        size_t bytes = 0;
        for (const auto& [k, v] : l.props) bytes += k.size() + std::get<std::string>(v).size();
        EXPECT_LE(bytes, 1024u) << l.name;
        EXPECT_FALSE(l.props.empty()) << l.name;
    }
}

}  // namespace pbtest

namespace pbtest {

namespace {

// Counts the lobby messages a raw lobby client holds, of one type.
template <class M>
size_t countOf(const RawPeer& peer) {
    return static_cast<size_t>(std::count_if(peer.received.begin(), peer.received.end(),
                                             [](const Message& m) { return std::holds_alternative<M>(m); }));
}

ServerConfig manyRoomsConfig() {
    ServerConfig c = RoomsKit::defaults();
    c.maxRoomsPerAddress = 1000;  // every owner connects from here
    c.maxPeersPerAddress = 64;
    return c;
}

class LobbyCost : public RoomsTest, public ::testing::WithParamInterface<int> {
protected:
    LobbyCost() : RoomsTest(manyRoomsConfig()) {}
};

}  // namespace

// A lobby client that watches many rooms: it gets the whole list once, and then a change to one
// room costs it that room's entry, however many rooms there are.
TEST_P(LobbyCost, AChangeCostsTheChangedRoomNotTheWholeList) {
    const int rooms = GetParam();
    RoomOptions o;
    o.lobbyKeys = {"Map"};
    std::vector<TestClient*> owners;
    for (int i = 0; i < rooms; ++i) {
        owners.push_back(&kit.connect(fmt::format("owner {}", i)));
        create(*owners.back(), fmt::format("room {}", i), o, {{"Map", std::string(200, 'a')}});
    }
    RawPeer watcher("127.0.0.2", kit.server().port());
    ASSERT_TRUE(until(kit, watcher, [&] { return watcher.up; }));
    watcher.send(msg::Hello{"1.0", "watcher"});
    ASSERT_TRUE(until(kit, watcher, [&] { return countOf<msg::Lobby>(watcher) == 1; }));
    kit.settle();
    for (int k = 0; k < 40; ++k) watcher.pump();
    const auto* whole = std::get_if<msg::Lobby>(&watcher.received[1]);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(static_cast<int>(whole->rooms.size()), rooms);
    const size_t listBytes = encode(*whole).size();
    EXPECT_GT(listBytes, static_cast<size_t>(rooms) * 200);  // what every change used to cost

    const size_t before = watcher.bytesIn;
    const size_t messages = watcher.received.size();
    ASSERT_TRUE(owners[0]->client.setRoomProps({{"Map", std::string(200, 'b')}}));
    ASSERT_TRUE(until(kit, watcher, [&] { return countOf<msg::LobbyChanges>(watcher) > 0; }));
    kit.settle();
    for (int k = 0; k < 40; ++k) watcher.pump();
    ASSERT_EQ(watcher.received.size(), messages + 1);
    const auto* change = std::get_if<msg::LobbyChanges>(&watcher.received.back());
    ASSERT_NE(change, nullptr);
    EXPECT_TRUE(change->removed.empty());
    ASSERT_EQ(change->rooms.size(), 1u);
    EXPECT_EQ(change->rooms[0].name, "room 0");
    EXPECT_EQ(change->rooms[0].props.at("Map"), Value(std::string(200, 'b')));
    // The changed entry and a few bytes of framing and counts.
    EXPECT_LT(watcher.bytesIn - before, 200u + 64u);
}

INSTANTIATE_TEST_SUITE_P(Rooms, LobbyCost, ::testing::Values(2, 30),
                         [](const ::testing::TestParamInfo<int>& i) { return fmt::format("rooms{}", i.param); });

namespace {

ServerConfig churnConfig() {
    ServerConfig c = RoomsKit::defaults();
    c.lobbyInterval = 0.02;  // several changes, a room's end and a new room of its name, in one update
    return c;
}

class LobbyChurn : public RoomsTest {
protected:
    LobbyChurn() : RoomsTest(churnConfig()) {}
    // The client's list and counts as the server has them now, or what differs.
    ::testing::AssertionResult sameAsServer(const Client& c) {
        const msg::Lobby s = kit.server().lobby("1.0");
        if (c.roomList() == s.rooms && c.playersOnline() == s.playersOnline && c.roomCount() == s.roomCount)
            return ::testing::AssertionSuccess();
        std::string names;
        for (const RoomListing& l : c.roomList()) names += l.name + "(" + std::to_string(l.players) + ") ";
        names += "| server: ";
        for (const RoomListing& l : s.rooms) names += l.name + "(" + std::to_string(l.players) + ") ";
        return ::testing::AssertionFailure() << names << " online " << c.playersOnline() << "/" << s.playersOnline
                                             << " rooms " << c.roomCount() << "/" << s.roomCount;
    }
};

}  // namespace

// Rooms come, change and go at random, several at a time; a lobby client's list, kept from the
// whole list and the changes after it, is the server's list each time things settle, and so is
// that of a client that went into a room and came back.
TEST_F(LobbyChurn, AClientsListStaysTheServers) {
    TestClient& watcher = kit.connect("watcher");
    TestClient& rover = kit.connect("rover");
    std::vector<TestClient*> players;
    for (int i = 0; i < 8; ++i) players.push_back(&kit.connect(fmt::format("player {}", i)));
    std::mt19937 rng(18);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* maps[] = {"market", "dum1", "dum2", "garden"};
    int changes = 0;
    for (int step = 0; step < 120; ++step) {
        const int ops = 1 + pick(4);
        for (int k = 0; k < ops; ++k) {
            Client& c = players[static_cast<size_t>(pick(8))]->client;
            const std::string name = fmt::format("r{}", pick(6));  // few names: a name comes back
            if (c.state() == ClientState::InLobby) {
                if (pick(3) == 0 && !c.roomList().empty()) {
                    changes +=
                        c.joinRoom(c.roomList()[static_cast<size_t>(pick(static_cast<int>(c.roomList().size())))].name);
                } else {
                    RoomOptions o;
                    o.visible = pick(5) != 0;
                    o.maxPlayers = 2 + pick(3);
                    o.lobbyKeys = {"Map", "Mode"};
                    changes += c.createRoom(name, o, {{"Map", std::string(maps[pick(4)])}, {"Secret", int32_t{7}}});
                }
            } else if (c.inRoom()) {
                switch (pick(4)) {
                    case 0: changes += c.leaveRoom(); break;
                    case 1: changes += c.setRoomProps({{"Map", std::string(maps[pick(4)])}}); break;
                    case 2:
                        changes += c.setRoomProps({{"Mode", int32_t{pick(3)}}, {"Secret", int32_t{pick(9)}}});
                        break;
                    default: changes += c.setRoomProps({{"Mode", std::monostate{}}}); break;
                }
            }
        }
        if (step % 10 == 5 && rover.client.state() == ClientState::InLobby) rover.client.createRoom("", {});
        if (step % 10 == 8 && rover.client.inRoom()) rover.client.leaveRoom();
        kit.settle(4);
        if (step % 6 == 0) {
            ASSERT_TRUE(kit.until([&] { return sameAsServer(watcher.client); }, 400))
                << "step " << step << ": " << sameAsServer(watcher.client);
            if (rover.client.state() == ClientState::InLobby) {
                ASSERT_TRUE(kit.until([&] { return sameAsServer(rover.client); }, 400)) << "step " << step;
            }
        }
    }
    EXPECT_GT(changes, 100);
    EXPECT_TRUE(kit.until([&] { return sameAsServer(watcher.client); }, 400)) << sameAsServer(watcher.client);
}

namespace {

ServerConfig quietConfig() {
    ServerConfig c = RoomsKit::defaults();
    c.maxRooms = 3;
    c.maxRoomsPerAddress = 1000;  // every squatter from one address, its cap lifted
    c.maxPeersPerAddress = 1000;
    c.quietRoomMs = 300;  // the peer timeout stays at its 10 s: the vanished are still connected
    return c;
}

struct QuietCase {
    const char* name;
    bool vanish;      // the squatters go without a word after creating, or stay connected
    bool realServed;  // whether a real create gets through while they hold the limit's rooms
};

class QuietRooms : public RoomsTest, public ::testing::WithParamInterface<QuietCase> {
protected:
    QuietRooms() : RoomsTest(quietConfig()) {}
};

}  // namespace

// Squatters fill the room limit from one address and vanish: the server still holds their
// connections until they time out, yet their rooms, unheard from, hold no place, so a real
// create gets through. Squatters that are there keep their places.
TEST_P(QuietRooms, RoomsOfVanishedCreatorsHoldNoPlace) {
    const QuietCase& c = GetParam();
    RawPeers squatters;
    for (int i = 0; i < 3; ++i) {
        squatters.push_back(std::make_unique<RawPeer>("127.0.0.2", kit.server().port()));
        ASSERT_TRUE(greetAndCreate(kit, *squatters.back(), fmt::format("squat {}", i)));
        ASSERT_FALSE(refused(*squatters.back(), "too many rooms"));
    }
    if (c.vanish)
        for (auto& s : squatters) s->vanish();
    // Twice the quiet time, the live ones answering all the while.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < until) {
        kit.round();
        pumpAll(squatters);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(kit.server().stats().rooms, 3);
    ASSERT_GE(kit.server().stats().peers, 3);  // none of them seen lost yet
    EXPECT_FALSE(kit.logged("inactive for"));
    TestClient& player = kit.connect("player");
    ASSERT_TRUE(player.client.createRoom("real", {}));
    const char* expected = c.realServed ? "joined created" : "refused Create 9 too many rooms";
    EXPECT_TRUE(kit.until([&] {
        pumpAll(squatters);
        return player.rec.saw(expected);
    })) << ::testing::PrintToString(player.rec.events);
}

INSTANTIATE_TEST_SUITE_P(Rooms, QuietRooms,
                         ::testing::Values(QuietCase{"vanished", true, true}, QuietCase{"present", false, false}),
                         [](const ::testing::TestParamInfo<QuietCase>& i) { return std::string(i.param.name); });

}  // namespace pbtest

namespace pbtest {

namespace {

ServerConfig crowdConfig() {
    ServerConfig c = RoomsKit::defaults();
    c.maxPeers = 1000;
    c.maxPeersPerAddress = 1000;
    return c;
}

class Crowd : public RoomsTest {
protected:
    Crowd() : RoomsTest(crowdConfig()) {}
};

}  // namespace

// The part of ENet's peer table the server walks follows the load: it starts small, and a crowd
// connecting at once past that size is still taken in whole, and a player after it too.
TEST_F(Crowd, ConnectionsPastTheFirstTableSizeAreTakenIn) {
    RawPeers crowd;
    for (int i = 0; i < 400; ++i) crowd.push_back(std::make_unique<RawPeer>("127.0.0.2", kit.server().port()));
    EXPECT_TRUE(kit.until(
        [&] {
            pumpAll(crowd);
            return kit.server().stats().peers == 400;
        },
        20000))
        << kit.server().stats().peers;
    EXPECT_TRUE(std::all_of(crowd.begin(), crowd.end(), [](const auto& p) { return p->up; }));
    TestClient& player = kit.connect("player");
    EXPECT_TRUE(player.client.connected());
    EXPECT_EQ(kit.server().stats().silent, 400);
}

}  // namespace pbtest

namespace pbtest {

namespace {

ServerConfig onePerAddressConfig() {
    ServerConfig c = RoomsKit::defaults();
    c.maxPeersPerAddress = 1;
    return c;
}

class SourceAddresses : public RoomsTest {
protected:
    SourceAddresses() : RoomsTest(onePerAddressConfig()) {}
    // Pumps `c` beside the server until `done` holds.
    bool drive(TestClient& c, const std::function<bool()>& done) {
        return kit.until([&] {
            c.client.pump();
            c.client.deliver(c.rec);
            return done();
        });
    }
};

}  // namespace

// A client told to send from a loopback address of its own is seen by the server as coming from
// there, so the per-address cap counts it apart; a second client from the same address is held.
TEST_F(SourceAddresses, ClientsSendFromTheAddressTheyAreGiven) {
    TestClient first, second, sameAsFirst;
    first.client.setSourceAddress("127.0.0.5");
    second.client.setSourceAddress("127.0.0.6");
    sameAsFirst.client.setSourceAddress("127.0.0.5");
    sameAsFirst.client.setConnectTimeout(300);
    for (TestClient* c : {&first, &second}) {
        ASSERT_TRUE(c->client.connect("127.0.0.1", kit.server().port(), "1.0", "from afar"));
        ASSERT_TRUE(drive(*c, [&] { return c->rec.saw("lobby"); }));
    }
    EXPECT_TRUE(kit.logged("connected from 127.0.0.5:"));
    EXPECT_TRUE(kit.logged("connected from 127.0.0.6:"));
    EXPECT_EQ(kit.server().stats().peers, 2);

    ASSERT_TRUE(sameAsFirst.client.connect("127.0.0.1", kit.server().port(), "1.0", "crowd"));
    ASSERT_TRUE(drive(sameAsFirst, [&] {
        first.client.pump();
        second.client.pump();
        return sameAsFirst.rec.saw("connect failed");
    }));
    EXPECT_FALSE(sameAsFirst.rec.saw("lobby"));
    EXPECT_EQ(kit.server().stats().peers, 2);

    TestClient bad;
    bad.client.setSourceAddress("not an address");
    EXPECT_FALSE(bad.client.connect("127.0.0.1", kit.server().port(), "1.0", "bad"));
}

}  // namespace pbtest

namespace pbtest {

namespace {

ServerConfig lostPeerConfig() {
    ServerConfig c = RoomsKit::defaults();
    c.peerTimeoutMs = 500;
    return c;
}

class LostPeers : public RoomsTest {
protected:
    LostPeers() : RoomsTest(lostPeerConfig()) {}
};

double seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

// Connections that vanish after answering slowly for a while (as an overloaded attacker's do):
// the transport's resends back off from the long round trip it measured, so its own timeout
// comes late; the server still lets each go once it has gone unheard for the peer timeout.
TEST_F(LostPeers, AreDroppedAtThePeerTimeoutWhateverTheirRoundTrip) {
    RawPeers slow;
    for (int i = 0; i < 4; ++i) {
        slow.push_back(std::make_unique<RawPeer>("127.0.0.2", kit.server().port()));
        ASSERT_TRUE(greetAndCreate(kit, *slow.back(), fmt::format("slow {}", i)));
    }
    TestClient& player = kit.connect("player");
    // Answering only every 300 ms, within the timeout, so the server measures long round trips.
    const double slowUntil = seconds() + 2.5;
    double lastAnswer = 0;
    while (seconds() < slowUntil) {
        kit.round();
        if (seconds() - lastAnswer >= 0.3) {
            pumpAll(slow);
            lastAnswer = seconds();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(kit.server().stats().peers, 5) << "a slow but live peer was let go";
    for (auto& p : slow) p->vanish();
    const double gone = seconds();
    // Within the timeout after the last answer, and a sweep's slack.
    while (kit.server().stats().peers > 1 && seconds() - gone < 5) {
        kit.round();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double took = seconds() - gone;
    std::printf("lost peers dropped %.2f s after they vanished\n", took);
    EXPECT_EQ(kit.server().stats().peers, 1);
    EXPECT_LT(took, 0.5 + 0.4) << "dead connections outlived the peer timeout";
    EXPECT_TRUE(player.client.connected());
}

}  // namespace pbtest
