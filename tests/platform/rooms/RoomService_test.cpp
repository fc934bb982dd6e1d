/*
 * Runs one or more complete game engines against a local room server and checks RoomService from
 * connecting through rooms, network objects, calls by name and rejoining to scene synchronisation.
 * The fixture starts the server, game() adds an engine with a NoticeLog listening in it, and
 * connect() and enter() take that game into the lobby or a room. Most requests only start
 * something: the result shows after frames have run, so a test steps all its games together with
 * until() and then reads the notices or the service's state. Actor numbers follow the order of
 * entry, so the order of the enter() calls matters.
 */
#include "platform/rooms/RoomService.h"
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/scene/SceneManager.h"
#include "platform/rooms/NetworkProbe.h"
#include "platform/rooms/NetworkView.h"
#include "support/RoomTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace pb {

// Hears every notification the service sends as a message, in order.
class NoticeLog : public Component {
    PB_COMPONENT(NoticeLog)
public:
    // One entry for each notice, its name followed by any arguments, separated by spaces. Entries
    // are only ever appended, so a notice heard early in a test still counts later.
    std::vector<std::string> heard;
    static void reflect(TypeBuilder<NoticeLog>& t) {
        // These notices carry no argument and are recorded by name alone. The lambda keeps its own
        // std::string copy, since the loop variable is gone by the time the operation runs.
        for (const char* n : {notice::kConnected, notice::kRoomListUpdated, notice::kCreatedRoom, notice::kJoinedRoom,
                              notice::kLeftRoom, notice::kRoomPropertiesChanged})
            t.op(n, [n = std::string(n)](NoticeLog& self) { self.heard.push_back(n); });
        // These carry one number, which becomes part of the entry: a player joining as actor 2 is
        // recorded as the notice's name followed by " 2".
        for (const char* n :
             {notice::kPlayerJoined, notice::kPlayerLeft, notice::kMasterSwitched, notice::kPlayerPropertiesChanged,
              notice::kConnectionFailed, notice::kPlayerInactive, notice::kPlayerActive})
            t.op(n,
                 [n = std::string(n)](NoticeLog& self, int v) { self.heard.push_back(n + " " + std::to_string(v)); });
        t.op(notice::kDisconnected,
             [](NoticeLog& self, const std::string& why) { self.heard.push_back("disconnected " + why); });
        t.op(notice::kLevelLoadFailed,
             [](NoticeLog& self, const std::string& scene) { self.heard.push_back("level failed " + scene); });
        // A failure brings a code and a text in one array, so creating a room whose name exists is
        // recorded as the notice's name followed by " 4 name taken".
        for (const char* n : {notice::kCreateRoomFailed, notice::kJoinRoomFailed, notice::kJoinRandomFailed})
            t.op(n, [n = std::string(n)](NoticeLog& self, const ValueArray& cause) {
                self.heard.push_back(n + " " + cause.at(0).toString() + " " + cause.at(1).toString());
            });
        // A call by name with two arguments arrives as one array.
        t.op("pair", [](NoticeLog& self, const ValueArray& a) {
             self.heard.push_back("pair " + a.at(0).toString() + " " + a.at(1).toString());
         }).networkCallable();
    }
    // Compares whole entries, so the argument has to be given along with the name, and says
    // nothing about order or how often the notice came.
    bool saw(const std::string& e) const { return std::find(heard.begin(), heard.end(), e) != heard.end(); }
};
PB_REGISTER(NoticeLog);

// Operations of the kind every object has, never meant for another player.
class LocalControls : public Component {
    PB_COMPONENT(LocalControls)
public:
    // Counts the operation that is not marked network-callable. It has to stay 0 when the call
    // comes from another player, while waves shows that calls do reach this component.
    int quits = 0;
    int waves = 0;
    static void reflect(TypeBuilder<LocalControls>& t) {
        t.op("quit", [](LocalControls& self) { ++self.quits; });
        t.op("wave", [](LocalControls& self) { ++self.waves; }).networkCallable();
    }
};
PB_REGISTER(LocalControls);

namespace {

// One player's whole game. The engine owns the object that notices points to, so the pointer is
// good only as long as the engine lives.
struct Game {
    std::unique_ptr<Engine> engine;
    NoticeLog* notices = nullptr;
    RoomService& rooms() { return engine->module<RoomService>(); }
};

class RoomServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        rooms::ServerConfig c = pbtest::testServerConfig();
        // A server wider than the games: what a game refuses to build is the games' own rule.
        c.networkPrefabs.push_back("ball");
        // Well above the 50 objects per actor at which a game refuses, so the game's own limit is
        // reached first.
        c.maxObjectsPerActor = 100;
        std::string error;
        ASSERT_TRUE(server.start(c, error, [](const std::string&) {})) << error;
        address = "127.0.0.1:" + std::to_string(server.port());
    }
    void TearDown() override {
        // The engines go first, while the server is still running, so their services shut down
        // before the other end of their connections does.
        games.clear();
        server.stop();
    }

    // An empty argument selects the fixture's server; other text goes into the setting as it is,
    // which lets a test pass "embedded" or a malformed address. The returned reference survives
    // later calls, because the vector holds pointers and only those move when it grows.
    Game& game(const std::string& server = "") {
        auto g = std::make_unique<Game>();
        g->engine = std::make_unique<Engine>(EngineConfig{PAWBROOK_DATA, 1, true});
        g->engine->scenes().loadCatalogue();
        g->engine->settings().set("rooms.server", server.empty() ? address : server);
        g->notices = g->engine->createObject("Network")->addComponent<NoticeLog>();
        games.push_back(std::move(g));
        return *games.back();
    }
    // Frames of every game until `done` holds; false when it never did within the bound.
    bool until(const std::function<bool()>& done, int frames = 3000) {
        // The condition is tested after the frames, so every game runs at least one frame even if
        // it held already. The default of 3000 rounds with a sleep of 500 microseconds allows at
        // least 1.5 seconds of real time.
        for (int i = 0; i < frames; ++i) {
            for (auto& g : games) g->engine->frame(1.0 / 60);
            if (done()) return true;
            // Engine time advances by a fixed 1/60 however fast the loop runs; the sleep gives the
            // network and the server real time to answer.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }
    // Runs a fixed number of frames without a condition, for checking that something does not
    // happen or that it is done by the next frame.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            for (auto& g : games) g->engine->frame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    // `g` connected and in the lobby.
    void connect(Game& g, const std::string& nick) {
        g.rooms().setNickname(nick);
        ASSERT_TRUE(g.rooms().connect("0.9"));
        // Waits for the room list as well as the connection, since the two are separate notices
        // and the callers go on to create, join or list rooms.
        ASSERT_TRUE(until([&] { return g.rooms().connected() && g.notices->saw(notice::kRoomListUpdated); }));
    }
    // Joins an existing room or creates it with the map "yard". A failed ASSERT returns from this
    // helper only, so the calling test continues with its next statement.
    void enter(Game& g, const std::string& nick, const std::string& room, bool create) {
        connect(g, nick);
        rooms::RoomOptions o{5, 5000, true, true, true, {"MapName"}};
        // MapName is set here and also named in the options above; another client in the lobby
        // later finds exactly this property in its room list.
        ASSERT_TRUE(create ? g.rooms().createRoom(room, o, {{"MapName", std::string("yard")}})
                           : g.rooms().joinRoom(room));
        ASSERT_TRUE(until([&] { return g.rooms().inRoom(); }));
    }
    // Gives null while the engine has no probe, which the tests use to wait for a copy to appear.
    // It is called where at most one probe is expected, since it does not say which of several it
    // returns.
    static NetworkProbe* probeIn(Engine& e) { return e.findObjectOfType<NetworkProbe>(); }

    pbtest::QuietLog quiet;
    rooms::ServerThread server;
    std::string address;
    std::vector<std::unique_ptr<Game>> games;
};

TEST_F(RoomServiceTest, ConnectionStatesFromFreshToIdle) {
    Game& a = game();
    EXPECT_TRUE(a.rooms().freshlyCreated());
    EXPECT_EQ(a.rooms().connectionState(), ConnectionState::Idle);
    EXPECT_FALSE(a.rooms().connected());
    ASSERT_TRUE(a.rooms().connect("0.9"));
    EXPECT_FALSE(a.rooms().freshlyCreated());
    EXPECT_TRUE(a.rooms().connecting());
    EXPECT_EQ(a.rooms().connectionState(), ConnectionState::Connecting);
    EXPECT_FALSE(a.rooms().connect("0.9"));  // one connection at a time
    ASSERT_TRUE(until([&] { return a.rooms().connected(); }));
    EXPECT_EQ(a.rooms().connectionState(), ConnectionState::Connected);
    EXPECT_TRUE(a.notices->saw(notice::kConnected));
    EXPECT_EQ(a.rooms().serverAddress(), address);
    a.rooms().disconnect();
    // disconnect() only begins the closing: the state is Disconnecting until later frames bring it
    // to Idle.
    EXPECT_EQ(a.rooms().connectionState(), ConnectionState::Disconnecting);
    ASSERT_TRUE(until([&] { return a.rooms().connectionState() == ConnectionState::Idle; }));
    // Idle again, but no longer fresh: this flag is what tells a service that has never connected
    // from one whose connection has ended.
    EXPECT_FALSE(a.rooms().freshlyCreated());
    EXPECT_TRUE(a.notices->saw("disconnected "));
}

TEST_F(RoomServiceTest, ABadServerSettingRefusesToConnect) {
    // In order: no port, an empty port, port zero, a port above 65535, an empty host, and
    // characters after the digits.
    for (const char* bad : {"nohost", "host:", "host:0", "host:70000", ":7797", "host:12x"}) {
        Game& g = game(bad);
        EXPECT_FALSE(g.rooms().connect("0.9")) << bad;
        // A refused setting leaves the service as it was, whereas an accepted connect() clears
        // this flag at once.
        EXPECT_TRUE(g.rooms().freshlyCreated()) << bad;
    }
}

TEST_F(RoomServiceTest, NothingListeningIsAConnectionFailure) {
    const std::string taken = address;
    server.stop();  // the port is free now, and nobody answers there
    Game& a = game(taken);
    a.engine->settings().set("rooms.connectTimeout", "0.1");  // ENet still retries once or twice
    ASSERT_TRUE(a.rooms().connect("0.9"));
    // The bound is raised to 20000 rounds, at least 10 seconds, because the failure is reported
    // only once the connection attempt has given up.
    ASSERT_TRUE(until([&] { return !a.notices->heard.empty(); }, 20000));
    // Only the start of the entry is compared, which leaves the number after it open. Being the
    // first entry, it also shows that no connected notice came before the failure.
    EXPECT_EQ(a.notices->heard[0].rfind(notice::kConnectionFailed, 0), 0u);
    EXPECT_EQ(a.rooms().connectionState(), ConnectionState::Idle);
}

TEST_F(RoomServiceTest, EmbeddedHostsAServerWhenNoneHoldsThePort) {
    const uint16_t port = server.port();
    // Stopping the fixture's server frees a port number, read beforehand, that both games are then
    // told to use.
    server.stop();
    Game& a = game("embedded");
    a.engine->settings().set("rooms.port", std::to_string(port));
    Game& b = game("embedded");
    b.engine->settings().set("rooms.port", std::to_string(port));
    // A has to be connected before B starts, because whichever game finds the port free becomes
    // the host.
    connect(a, "A");
    EXPECT_TRUE(a.rooms().hostingServer());
    EXPECT_EQ(a.rooms().hostedPort(), port);
    connect(b, "B");
    EXPECT_FALSE(b.rooms().hostingServer());  // A's server holds the port: B joins it
    EXPECT_EQ(b.rooms().playersOnline(), 2);
}

// Port 0: each game hosts a server of its own on a free port, even with another game's
// server already up, so side-by-side runs never meet.
TEST_F(RoomServiceTest, EmbeddedOnPortZeroHostsAPrivateServer) {
    Game& a = game("embedded");
    a.engine->settings().set("rooms.port", "0");
    Game& b = game("embedded");
    b.engine->settings().set("rooms.port", "0");
    connect(a, "A");
    connect(b, "B");
    ASSERT_TRUE(a.rooms().hostingServer());
    ASSERT_TRUE(b.rooms().hostingServer());
    // The port reported is the one actually in use, not the 0 from the setting.
    EXPECT_NE(a.rooms().hostedPort(), 0);
    EXPECT_NE(a.rooms().hostedPort(), b.rooms().hostedPort());
    // Each server counts a single player although both games are connected; on a shared server the
    // count would be 2, as in the test before.
    EXPECT_EQ(a.rooms().playersOnline(), 1);
    EXPECT_EQ(b.rooms().playersOnline(), 1);
}

TEST_F(RoomServiceTest, RoomNotificationsReachObjectsAsMessages) {
    Game& a = game();
    Game& b = game();
    enter(a, "A", "house", true);
    EXPECT_TRUE(a.notices->saw(notice::kCreatedRoom));
    EXPECT_TRUE(a.notices->saw(notice::kJoinedRoom));
    EXPECT_TRUE(a.rooms().isMasterClient());
    connect(b, "B");
    ASSERT_TRUE(until([&] { return b.rooms().roomList().size() == 1; }));
    EXPECT_EQ(b.rooms().roomList()[0].props, (rooms::Table{{"MapName", std::string("yard")}}));
    // The request is accepted locally although the name is in use; the refusal comes back later as
    // a notice. B stays in the lobby after this and the next failure, so it can still join
    // "house".
    ASSERT_TRUE(b.rooms().createRoom("house", {}));
    ASSERT_TRUE(until([&] { return b.notices->saw(std::string(notice::kCreateRoomFailed) + " 4 name taken"); }));
    ASSERT_TRUE(b.rooms().joinRoom("elsewhere"));
    ASSERT_TRUE(until([&] { return b.notices->saw(std::string(notice::kJoinRoomFailed) + " 3 unknown"); }));
    ASSERT_TRUE(b.rooms().joinRoom("house"));
    ASSERT_TRUE(until([&] { return a.notices->saw(std::string(notice::kPlayerJoined) + " 2"); }));
    EXPECT_TRUE(b.notices->saw(notice::kJoinedRoom));
    // The creator gets both the created and the joined notice, a player who joins gets only the
    // joined one.
    EXPECT_FALSE(b.notices->saw(notice::kCreatedRoom));
    EXPECT_EQ(b.rooms().players().size(), 2u);
    EXPECT_EQ(b.rooms().player(1).nickname, "A");
    EXPECT_TRUE(b.rooms().player(1).isMaster);
    EXPECT_TRUE(b.rooms().localPlayer().isLocal);

    ASSERT_TRUE(b.rooms().setLocalPlayerProperties({{"Kills", int32_t{4}}}));
    ASSERT_TRUE(until([&] { return a.notices->saw(std::string(notice::kPlayerPropertiesChanged) + " 2"); }));
    EXPECT_EQ(a.rooms().player(2).props, (rooms::Table{{"Kills", int32_t{4}}}));
    ASSERT_TRUE(a.rooms().setRoomProperties({{"RefTime", 2.5f}}));
    ASSERT_TRUE(until([&] { return b.notices->saw(notice::kRoomPropertiesChanged); }));
    EXPECT_EQ(b.rooms().roomProperties().at("RefTime"), rooms::Value(2.5f));

    ASSERT_TRUE(a.rooms().leaveRoom());
    ASSERT_TRUE(until([&] { return b.notices->saw(std::string(notice::kMasterSwitched) + " 2"); }));
    // Checked without waiting again, so the notice of A's leaving must have come no later than the
    // switch of master.
    EXPECT_TRUE(b.notices->saw(std::string(notice::kPlayerLeft) + " 1"));
    EXPECT_TRUE(b.rooms().isMasterClient());
    ASSERT_TRUE(until([&] { return a.notices->saw(notice::kLeftRoom); }));
}

// A call names any operation; only those marked network-callable run, the rest are refused with a
// log line, also when another component of the object has a callable one of the same name.
TEST_F(RoomServiceTest, OnlyNetworkCallableOperationsRunByACall) {
    Game& a = game();
    Game& b = game();
    enter(a, "A", "house", true);
    enter(b, "B", "house", false);
    GameObject* mine = a.rooms().instantiate("netprobe", Vec3(0), Quat(1, 0, 0, 0));
    ASSERT_NE(mine, nullptr);
    // Added to A's original only. B's copy has no such component, so the counts below can only
    // come from calls that travelled from B to A.
    LocalControls* controls = mine->addComponent<LocalControls>();
    ASSERT_TRUE(until([&] { return probeIn(*b.engine) != nullptr; }));
    NetworkView* copyView = probeIn(*b.engine)->gameObject()->getComponent<NetworkView>();
    NetworkProbe* original = mine->getComponent<NetworkProbe>();

    // True means only that the call was sent; the receiving game decides whether it runs. This one
    // goes first, so once the two later calls have run, a quits count of 0 means it was refused
    // and is not merely late.
    ASSERT_TRUE(copyView->rpc("quit", rooms::Target::All, {}));
    ASSERT_TRUE(copyView->rpc("wave", rooms::Target::All, {}));
    ASSERT_TRUE(copyView->rpc("hit", rooms::Target::All, {int32_t{1}}));
    ASSERT_TRUE(until([&] { return controls->waves == 1 && original->hits == 1; }));
    EXPECT_EQ(controls->quits, 0);
    EXPECT_TRUE(
        Log::instance().contains("refused call quit from actor 2 for view 1001: LocalControls.quit is not "
                                 "network-callable"));
}

// A client of its own creates what no game would: the game builds only network prefabs, and no
// more of them per player than it would create itself.
TEST_F(RoomServiceTest, BuildsOnlyWhatItWouldCreateItself) {
    Game& b = game();
    enter(b, "B", "house", true);
    rooms::Client hostile;
    rooms::ClientListener ignore;
    // The bare client belongs to no engine, so frames do not drive it: each round has to pump its
    // connection and hand its deliveries to a listener by hand before the condition is tested.
    auto both = [&](const std::function<bool()>& done) {
        return until([&] {
            hostile.pump();
            hostile.deliver(ignore);
            return done();
        });
    };
    ASSERT_TRUE(hostile.connect("127.0.0.1", server.port(), "0.9", "H"));
    ASSERT_TRUE(both([&] { return hostile.connected(); }));
    ASSERT_TRUE(hostile.joinRoom("house"));
    ASSERT_TRUE(both([&] { return hostile.inRoom(); }));
    ASSERT_TRUE(hostile.instantiate("ball", {}, {}, 0, {hostile.allocateViewId()}));
    // The bound is inclusive, so one object more than the limit is requested: of 51, the first 50
    // are built and the last is refused. Each needs two view ids, one for the probe's root and one
    // for its child. The refused ball does not use up a place.
    for (int i = 0; i <= rooms::kMaxObjectsPerActor; ++i)
        ASSERT_TRUE(hostile.instantiate("netprobe", {}, {}, 0, {hostile.allocateViewId(), hostile.allocateViewId()}));
    ASSERT_TRUE(both(
        [&] { return Log::instance().contains("refused network object netprobe from actor 2: it has 50 objects"); }));
    EXPECT_TRUE(Log::instance().contains("refused network object ball from actor 2: not a network prefab"));
    EXPECT_EQ(b.engine->findObjectsOfType(typeOf<NetworkProbe>()).size(), size_t(rooms::kMaxObjectsPerActor));
    EXPECT_EQ(b.rooms().instantiate("ball", Vec3(0), Quat(1, 0, 0, 0)), nullptr) << "nor does it create one itself";
}

// A synchronised load naming a scene this game lacks leaves the queue running and says so; a
// connection that ends while the queue is held is still reported.
TEST_F(RoomServiceTest, AFailedSyncedLoadOrAnEndedConnectionNeverFreezesTheGuest) {
    Game& a = game();
    Game& b = game();
    enter(a, "A", "house", true);
    b.rooms().setAutomaticallySyncScene(true);
    enter(b, "B", "house", false);
    a.rooms().loadLevel("no_such_scene");  // a master whose catalogue differs
    ASSERT_TRUE(until([&] { return b.notices->saw("level failed no_such_scene"); }));
    // An ordinary property change serves as the probe: it can reach B only if the failed load did
    // not leave its message queue paused.
    ASSERT_TRUE(a.rooms().setRoomProperties({{"Round", int32_t{2}}}));
    EXPECT_TRUE(until([&] { return b.notices->saw(notice::kRoomPropertiesChanged); })) << "the queue stayed held";

    b.rooms().setMessageQueueRunning(false);  // as during a scene switch
    server.stop();
    EXPECT_TRUE(until([&] {
        // Only the beginning is compared, because the reason for the ending is part of the entry
        // and is not fixed here.
        return std::any_of(b.notices->heard.begin(), b.notices->heard.end(),
                           [](const std::string& e) { return e.starts_with("disconnected"); });
    }));
    EXPECT_EQ(b.rooms().connectionState(), ConnectionState::Idle);
}

TEST_F(RoomServiceTest, NetworkCreationCallsAndStreams) {
    Game& a = game();
    Game& b = game();
    enter(a, "A", "house", true);
    enter(b, "B", "house", false);
    GameObject* mine = a.rooms().instantiate("netprobe", Vec3(1, 2, 3), Quat(1, 0, 0, 0));
    ASSERT_NE(mine, nullptr);
    NetworkView* view = mine->getComponent<NetworkView>();
    // View ids are the actor number times 1000 plus a count from 1, given to the root and then to
    // its child: actor 1 gets 1001 and 1002 here, and actor 2 starts at 2001.
    EXPECT_EQ(view->viewId, 1001);
    EXPECT_EQ(mine->transform().children()[0]->gameObject().getComponent<NetworkView>()->viewId, 1002);
    EXPECT_TRUE(view->isMine());

    ASSERT_TRUE(until([&] { return probeIn(*b.engine) != nullptr; }));
    NetworkProbe* copy = probeIn(*b.engine);
    NetworkView* copyView = copy->gameObject()->getComponent<NetworkView>();
    // The copy carries the same id as the original, which is how calls and streams find their
    // counterpart in another game.
    EXPECT_EQ(copyView->viewId, 1001);
    EXPECT_EQ(copyView->ownerActor, 1);
    EXPECT_FALSE(copyView->isMine());
    EXPECT_EQ(copyView->ownerNickname(), "A");
    EXPECT_EQ(b.rooms().view(1002)->gameObject()->name(), "Body");

    // A call by name reaches the components of the view's object on every client, with the sender.
    ASSERT_TRUE(copyView->rpc("hit", rooms::Target::All, {int32_t{5}}));
    NetworkProbe* original = mine->getComponent<NetworkProbe>();
    ASSERT_TRUE(until([&] { return original->hits == 1 && copy->hits == 1; }));
    EXPECT_EQ(original->total, 5);
    EXPECT_EQ(original->lastSender, 2);
    ASSERT_TRUE(view->rpc("say", rooms::Target::Others, {std::string("woof")}));
    ASSERT_TRUE(until([&] { return copy->words == "woof"; }));
    // Target::Others leaves out the caller, so the original's words stay empty although the copy
    // has received them.
    EXPECT_EQ(original->words, "");

    // The stream carries the owner's state to the copy.
    mine->transform().setPosition(Vec3(4, 5, 6));
    original->number = 9;
    ASSERT_TRUE(until([&] { return copy->number == 9; }));
    // Checked without a further wait: position and number were changed between the same two
    // frames, so the position must have arrived by the time the number has.
    EXPECT_EQ(copy->transform().position(), Vec3(4, 5, 6));
    EXPECT_GT(copy->updates, 0);
    EXPECT_EQ(original->updates, 0);  // the owner writes, never reads

    // Only the owner (or the master) destroys; the owner leaving takes its objects along.
    EXPECT_FALSE(b.rooms().destroy(copy->gameObject()));
    GameObject* bs = b.rooms().instantiate("netprobe", Vec3(0), Quat(1, 0, 0, 0));
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs->getComponent<NetworkView>()->viewId, 2001);
    // A now holds its own probe and the copy of B's; after B leaves, the count falls back to A's
    // own.
    ASSERT_TRUE(until([&] { return a.engine->findObjectsOfType(typeOf<NetworkProbe>()).size() == 2; }));
    ASSERT_TRUE(b.rooms().leaveRoom());
    ASSERT_TRUE(until([&] { return a.engine->findObjectsOfType(typeOf<NetworkProbe>()).size() == 1; }));
    // Leaving takes the room's objects away on the leaver's side too.
    ASSERT_TRUE(until([&] { return b.engine->findObjectsOfType(typeOf<NetworkProbe>()).empty(); }));
    // The lookup by id must forget the removed object too, or it would hand out a pointer to
    // something that no longer exists.
    EXPECT_EQ(b.rooms().view(1001), nullptr);
}

TEST_F(RoomServiceTest, ALostPlayerRejoinsAndGetsItsObjectsBack) {
    Game& a = game();
    Game& b = game();
    enter(a, "A", "house", true);
    enter(b, "B", "house", false);
    ASSERT_NE(b.rooms().instantiate("netprobe", Vec3(0), Quat(1, 0, 0, 0)), nullptr);
    ASSERT_TRUE(until([&] { return a.engine->findObjectsOfType(typeOf<NetworkProbe>()).size() == 1; }));
    // Drops the connection without leaving the room. The room then keeps actor 2 as an inactive
    // player and A keeps its objects, whereas leaveRoom() would take both away.
    b.rooms().disconnect();
    ASSERT_TRUE(until([&] { return a.notices->saw(std::string(notice::kPlayerInactive) + " 2"); }));
    EXPECT_FALSE(a.rooms().player(2).isActive);
    EXPECT_EQ(a.rooms().players().size(), 2u);
    ASSERT_TRUE(until([&] { return b.rooms().connectionState() == ConnectionState::Idle; }));
    EXPECT_TRUE(b.engine->findObjectsOfType(typeOf<NetworkProbe>()).empty());
    EXPECT_EQ(a.engine->findObjectsOfType(typeOf<NetworkProbe>()).size(), 1u);  // kept while B may return

    ASSERT_TRUE(b.rooms().rejoinRoom());
    ASSERT_TRUE(until([&] { return b.rooms().inRoom() && probeIn(*b.engine) != nullptr; }));
    // The rejoining player gets its old actor number back, and with it the ownership of the
    // objects that were kept for it.
    EXPECT_EQ(b.rooms().localActor(), 2);
    NetworkView* back = probeIn(*b.engine)->gameObject()->getComponent<NetworkView>();
    EXPECT_EQ(back->viewId, 2001);
    EXPECT_TRUE(back->isMine());
    ASSERT_TRUE(until([&] { return a.notices->saw(std::string(notice::kPlayerActive) + " 2"); }));
    EXPECT_TRUE(a.rooms().player(2).isActive);
    GameObject* another = b.rooms().instantiate("netprobe", Vec3(0), Quat(1, 0, 0, 0));
    ASSERT_NE(another, nullptr);
    // Counting on from 2001 and 2002 matters because those ids are in use again; starting afresh
    // would give two objects the same id.
    EXPECT_EQ(another->getComponent<NetworkView>()->viewId, 2003);  // past the two views it had
}

TEST_F(RoomServiceTest, TwoArgumentCallsArriveAsOneArray) {
    Game& a = game();
    Game& b = game();
    enter(a, "A", "house", true);
    enter(b, "B", "house", false);
    GameObject* g = a.rooms().instantiate("netprobe", Vec3(0), Quat(1, 0, 0, 0));
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(until([&] { return b.rooms().view(1001) != nullptr; }));
    // A call by name runs on the components of the view's own object, so the listener has to sit
    // on B's copy; the one on B's "Network" object would not hear it.
    NoticeLog* onB = b.rooms().view(1001)->gameObject()->addComponent<NoticeLog>();
    ASSERT_TRUE(g->getComponent<NetworkView>()->rpc("pair", rooms::Target::Others, {int32_t{7}, rooms::Player{2}}));
    ASSERT_TRUE(until([&] { return onB->saw("pair 7 2"); }));
}

TEST_F(RoomServiceTest, PausedQueueHoldsDeliveries) {
    Game& a = game();
    Game& b = game();
    enter(a, "A", "house", true);
    enter(b, "B", "house", false);
    b.rooms().setMessageQueueRunning(false);
    ASSERT_TRUE(a.rooms().setRoomProperties({{"Team1Score", int32_t{3}}}));
    ASSERT_NE(a.rooms().instantiate("netprobe", Vec3(0), Quat(1, 0, 0, 0)), nullptr);
    // Waits until the property change and the new object have both reached B's client. Without
    // this, the checks after the 20 frames could pass simply because nothing had arrived yet.
    ASSERT_TRUE(until([&] { return b.rooms().client().pending() >= 2; }));
    frames(20);
    EXPECT_EQ(b.rooms().roomProperties().count("Team1Score"), 0u);
    EXPECT_EQ(probeIn(*b.engine), nullptr);
    b.rooms().setMessageQueueRunning(true);
    // One frame is enough to work off everything that was held, the properties and the object
    // alike.
    frames(1);
    EXPECT_EQ(b.rooms().roomProperties().count("Team1Score"), 1u);
    EXPECT_NE(probeIn(*b.engine), nullptr);
}

TEST_F(RoomServiceTest, JoinersLoadTheLevelTheMasterRecorded) {
    Game& a = game();
    Game& b = game();
    enter(a, "A", "house", true);
    a.rooms().loadLevel("yard");
    // loadLevel() pauses the queue at once, while the scene itself becomes active only in the next
    // frame.
    EXPECT_FALSE(a.rooms().messageQueueRunning());
    frames(1);
    EXPECT_EQ(a.engine->scenes().activeScene().name, "yard");
    a.rooms().setMessageQueueRunning(true);  // the level's own components switch it back on
    ASSERT_NE(a.rooms().instantiate("netprobe", Vec3(0), Quat(1, 0, 0, 0)), nullptr);

    // Must be set before entering, because B learns of the level recorded in the room as it joins.
    b.rooms().setAutomaticallySyncScene(true);
    enter(b, "B", "house", false);
    frames(1);
    EXPECT_EQ(b.engine->scenes().activeScene().name, "yard");
    // Following the master's level pauses B's queue just as loadLevel() did for A, and it stays
    // paused after the scene is active until someone switches it back on.
    EXPECT_FALSE(b.rooms().messageQueueRunning());
    EXPECT_EQ(probeIn(*b.engine), nullptr);  // held until the level is up
    b.rooms().setMessageQueueRunning(true);
    ASSERT_TRUE(until([&] { return probeIn(*b.engine) != nullptr; }));
}

}  // namespace
}  // namespace pb
