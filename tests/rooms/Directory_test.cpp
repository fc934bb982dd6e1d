// Room servers sharing a directory in a real Redis: one lobby across them, joins by name and at
// random that follow a redirect, unique names, a dead server dropping out, Redis going away and
// coming back with nobody dropped, a poisoned entry ignored, a drain. The Redis tests skip when
// redis-server is not installed (scripts/bootstrap installs it).
#include "rooms/Directory.h"
#include "rooms/ChildProcess.h"
#include "rooms/RoomsKit.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#ifdef PAWBROOK_HAVE_HIREDIS
#include <hiredis/hiredis.h>
#endif

namespace pbtest {
namespace {

using namespace pb::rooms;

// ---- addresses and entries, no Redis needed ----
struct CidrCase {
    // Becomes the last part of the test's name through the lambda below, so it must be unique in
    // its table and hold only letters, digits and underscores.
    const char* name;
    const char* cidr;
    const char* address;  // nullptr: the network itself does not parse
    // Not read when address is null, since the test returns before it.
    bool inside;
};
class CidrTest : public ::testing::TestWithParam<CidrCase> {};
TEST_P(CidrTest, Contains) {
    const CidrCase& c = GetParam();
    auto cidr = Cidr::parse(c.cidr);
    // A refused network has nothing to be asked about, so the case ends here.
    if (!c.address) {
        EXPECT_FALSE(cidr.has_value());
        return;
    }
    ASSERT_TRUE(cidr.has_value());
    uint32_t ip = 0;
    uint16_t port = 0;
    // parseAddress() insists on a port, so the table's addresses have one, though contains() is
    // given the ip alone.
    ASSERT_TRUE(parseAddress(c.address, ip, port));
    EXPECT_EQ(cidr->contains(ip), c.inside);
}
INSTANTIATE_TEST_SUITE_P(Directory, CidrTest,
                         ::testing::Values(CidrCase{"loopback", "127.0.0.0/8", "127.5.6.7:1", true},
                                           CidrCase{"outside_loopback", "127.0.0.0/8", "128.0.0.1:1", false},
                                           CidrCase{"host_only", "10.1.2.3", "10.1.2.3:7797", true},
                                           CidrCase{"host_only_neighbour", "10.1.2.3", "10.1.2.4:7797", false},
                                           CidrCase{"everything", "0.0.0.0/0", "203.0.113.5:9", true},
                                           CidrCase{"edge_of_24", "192.168.1.0/24", "192.168.1.255:9", true},
                                           CidrCase{"past_24", "192.168.1.0/24", "192.168.2.0:9", false},
                                           CidrCase{"bits_over_32", "10.0.0.0/33", nullptr, false},
                                           CidrCase{"not_an_address", "example.com/8", nullptr, false},
                                           CidrCase{"empty_bits", "10.0.0.0/", nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AddressCase {
    const char* name;
    const char* text;
    bool ok;
};
class AddressTest : public ::testing::TestWithParam<AddressCase> {};
// Checks acceptance alone; the parsed ip and port are not compared.
TEST_P(AddressTest, Parses) {
    uint32_t ip = 0;
    uint16_t port = 0;
    EXPECT_EQ(parseAddress(GetParam().text, ip, port), GetParam().ok);
}
// A port is required and must lie between 1 and 65535. Host names are refused, and so is a sign
// before the port, which strtol and its like would let through.
INSTANTIATE_TEST_SUITE_P(Directory, AddressTest,
                         ::testing::Values(AddressCase{"plain", "127.0.0.1:7797", true},
                                           AddressCase{"no_port", "127.0.0.1", false},
                                           AddressCase{"port_zero", "127.0.0.1:0", false},
                                           AddressCase{"port_too_big", "127.0.0.1:65536", false},
                                           AddressCase{"name_not_address", "evil.example:7797", false},
                                           AddressCase{"signed_port", "127.0.0.1:+80", false},
                                           AddressCase{"empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The host, port and db are compared when ok is true, so refused cases fill them with
// placeholders.
struct UrlCase {
    const char* name;
    const char* text;
    bool ok;
    const char* host;
    int port;
    int db;
};
class RedisUrlTest : public ::testing::TestWithParam<UrlCase> {};
TEST_P(RedisUrlTest, Parses) {
    const UrlCase& c = GetParam();
    auto u = RedisUrl::parse(c.text);
    ASSERT_EQ(u.has_value(), c.ok);
    // The assertion above has already shown that a refusal was expected, and there is no value to
    // read.
    if (!u) return;
    EXPECT_EQ(u->host, c.host);
    EXPECT_EQ(u->port, c.port);
    EXPECT_EQ(u->db, c.db);
}
// A missing port becomes 6379 and a missing database 0. The host may be a name here, unlike in
// parseAddress(). A URL that carries a password is refused outright.
INSTANTIATE_TEST_SUITE_P(Directory, RedisUrlTest,
                         ::testing::Values(UrlCase{"host_port", "redis://10.0.0.2:6380", true, "10.0.0.2", 6380, 0},
                                           UrlCase{"with_db", "redis://127.0.0.1:6379/3", true, "127.0.0.1", 6379, 3},
                                           UrlCase{"default_port", "redis://db.local", true, "db.local", 6379, 0},
                                           UrlCase{"password_in_url", "redis://:secret@127.0.0.1:6379", false, "", 0,
                                                   0},
                                           UrlCase{"other_scheme", "http://127.0.0.1:6379", false, "", 0, 0},
                                           UrlCase{"bad_db", "redis://127.0.0.1:6379/x", false, "", 0, 0},
                                           UrlCase{"no_host", "redis://:6379", false, "", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A valid entry that the tests bend into invalid ones. Its hidden set may name just rooms listed
// under the same version, so "secret" is in both. The version "1.0" is also the one the clients
// below connect with, so an accepted copy of this entry would show in their lobby.
DirectoryEntry sampleEntry() {
    DirectoryEntry e;
    e.address = "127.0.0.1:7001";
    e.players = 7;
    e.roomsInUse = 2;
    e.maxRooms = 100;
    msg::Lobby l;
    l.rooms.push_back(RoomListing{"house", {{"level", std::string("dum1")}}, 3, 4, true});
    l.rooms.push_back(RoomListing{"secret", {}, 1, 4, true});
    l.playersOnline = 7;
    l.roomCount = 2;
    e.lobbies["1.0"] = l;
    e.hidden["1.0"] = {"secret"};
    return e;
}

TEST(DirectoryEntry, RoundTripsAndRefusesWhatIsNotAnEntry) {
    const DirectoryEntry e = sampleEntry();
    const Bytes b = encodeEntry(e);
    DirectoryEntry back;
    std::string error;
    ASSERT_TRUE(decodeEntry(std::string(b.begin(), b.end()), back, error)) << error;
    EXPECT_EQ(back.address, e.address);
    EXPECT_EQ(back.players, 7);
    EXPECT_EQ(back.roomsInUse, 2);
    ASSERT_EQ(back.lobbies.at("1.0").rooms.size(), 2u);
    EXPECT_EQ(back.lobbies.at("1.0").rooms[0], e.lobbies.at("1.0").rooms[0]);
    EXPECT_EQ(back.hidden.at("1.0"), std::set<std::string>{"secret"});

    // encodeEntry() writes this without complaint, so it is decodeEntry() that has to notice the
    // hidden room missing from the list.
    DirectoryEntry hiddenUnlisted = e;
    hiddenUnlisted.hidden["1.0"].insert("nowhere");
    const Bytes bad = encodeEntry(hiddenUnlisted);
    const std::string cases[] = {
        "",                                     // nothing
        "\x93\x01\x02\x03",                     // an array of the wrong size
        std::string(b.begin(), b.end()) + "x",  // bytes after it
        std::string(b.begin(), b.end() - 3),    // cut short
        std::string(bad.begin(), bad.end()),    // a hidden room it does not list
    };
    for (const std::string& c : cases) {
        DirectoryEntry out;
        EXPECT_FALSE(decodeEntry(c, out, error)) << "accepted " << c.size() << " bytes";
    }
}

// ---- with a real Redis ----
std::string findRedisServer() {
    // Without a PATH the two usual system folders are searched.
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/usr/sbin";
    size_t start = 0;
    // The <= lets a PATH that ends in a colon reach its empty last piece. There substr() at the
    // very end gives an empty string, which is skipped, and the missing colon ends the loop.
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = dir + "/redis-server";
        // Empty pieces are passed over, so "/redis-server" in the root folder is not tried for
        // them.
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // The empty result makes SetUp() skip the test.
    return "";
}

// Binding to port 0 makes the system pick a free port, which getsockname() then reads back. The
// socket is closed again so that redis-server can bind the same number.
uint16_t freeTcpPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// A completed connection is enough for a yes, and no Redis command is sent. On loopback a port
// nobody listens on refuses at once, so start() can poll with this.
bool tcpAnswers(uint16_t port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// A redis-server of the test's own on a loopback port, without persistence, working in a temporary
// folder that goes with it.
class RedisProcess {
public:
    // mkdtemp() writes the chosen name over the X's in place, so the pattern has to be a writable
    // string. If it fails, dir_ stays empty, start() returns false and the destructor has no
    // folder to remove.
    RedisProcess(std::string exe, uint16_t port) : exe_(std::move(exe)), port_(port) {
        std::string pattern = (std::filesystem::temp_directory_path() / "pawbrook-redis-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
    }
    // May be called again after stop(). The port stays the same, so servers that hold the old URL
    // can find Redis again, and as nothing is saved it comes back empty.
    bool start() {
        if (dir_.empty()) return false;
        // With --daemonize no, redis-server stays the direct child, so the signal from stop()
        // reaches it and waitExit() can wait for it.
        proc_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{exe_, "--port", std::to_string(port_), "--bind", "127.0.0.1", "--dir", dir_,
                                     "--save", "", "--appendonly", "no", "--daemonize", "no", "--logfile", ""});
        // Tries 400 times with 10 ms between, so it gives up after about 4 seconds.
        for (int i = 0; i < 400; ++i) {
            if (tcpAnswers(port_)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Does nothing when no process is held, so the destructor can call it after a test already
    // has.
    void stop() {
        if (!proc_) return;
        proc_->signal(SIGKILL);
        // Waits for the process to be gone, so that a following start() does not meet the old one
        // on its port.
        proc_->waitExit(5000);
        proc_.reset();
    }
    // The process goes first because it works in the folder. The error_code form of remove_all()
    // reports trouble without throwing, which matters in a destructor.
    ~RedisProcess() {
        stop();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    uint16_t port() const { return port_; }

private:
    std::string exe_;
    std::string dir_;
    uint16_t port_;
    std::unique_ptr<ChildProcess> proc_;
};

// The refresh and expiry times are short so that tests see changes and expiries quickly. maxRooms
// lets a test make a server that fills up at once.
ServerConfig directoryConfig(uint16_t redisPort, int maxRooms = 1000) {
    ServerConfig c = RoomsKit::defaults();
    c.maxRooms = maxRooms;
    c.directory.url = fmt::format("redis://127.0.0.1:{}", redisPort);
    c.directory.refreshInterval = 0.1;
    c.directory.ttlMs = 1000;
    return c;
}

// Three servers on one Redis, and clients, all driven from the test's thread.
class DirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef PAWBROOK_HAVE_HIREDIS
        // A skip returns from SetUp() at once, and the test body is then not run.
        GTEST_SKIP() << "built without hiredis: no directory";
#endif
        const std::string exe = findRedisServer();
        if (exe.empty()) GTEST_SKIP() << "redis-server is not installed (scripts/bootstrap installs it)";
        redis = std::make_unique<RedisProcess>(exe, freeTcpPort());
        ASSERT_TRUE(redis->start()) << "redis-server did not start";
        // Servers 0, 1 and 2 are the A, B and C of the tests' comments. C may hold a single room,
        // so one create fills it.
        for (int i = 0; i < 3; ++i) addServer(directoryConfig(redis->port(), i == 2 ? 1 : 1000));
        // Everyone knows everyone before a test starts.
        ASSERT_TRUE(until([&] { return logsAll("directory: registered as"); }));
        // The condition never holds, so this simply runs rounds for 300 ms, and the false it
        // returns is ignored.
        until([] { return false; }, 300);  // and has read the others' entries
    }
    // Also runs after a skip, when both containers are empty. Clients go before the servers they
    // are connected to, and Redis lasts until the fixture itself is destroyed.
    void TearDown() override {
        clients.clear();
        for (auto& s : servers) s.server->shutdown(0);
        servers.clear();
    }

    struct Node {
        std::unique_ptr<Server> server;
        std::vector<std::string> log;
        bool logged(const std::string& part) const {
            for (auto& l : log)
                if (l.find(part) != std::string::npos) return true;
            return false;
        }
    };
    // Returns a reference into the deque, which stays valid when more servers are added at the
    // end. Used by SetUp() and by the test that needs a fourth server.
    Node& addServer(ServerConfig c) {
        servers.emplace_back();
        Node& n = servers.back();
        // The index is captured after emplace_back(), so it is this node's own; the fourth server
        // gets 3. The callback finds its log through that index.
        n.server = std::make_unique<Server>(
            std::move(c), [this, i = servers.size() - 1](const std::string& l) { servers[i].log.push_back(l); });
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        std::string error;
        EXPECT_TRUE(n.server->start(error)) << error;
        return n;
    }
    // Looks through each whole log since the server's start, so once a phrase has appeared
    // everywhere this stays true, even if the state it tells of has passed.
    bool logsAll(const std::string& part) {
        for (auto& s : servers)
            if (!s.logged(part)) return false;
        return true;
    }
    // Clients are held by pointer, so the returned reference stays good while the vector grows. It
    // waits for the first lobby, so tests can ask for rooms right away.
    TestClient& connect(size_t server, const std::string& nick) {
        clients.push_back(std::make_unique<TestClient>());
        TestClient& c = *clients.back();
        c.client.connect("127.0.0.1", servers[server].server->port(), "1.0", nick);
        EXPECT_TRUE(until([&] { return c.client.connected() && c.rec.saw("lobby"); }));
        // Drops the events of connecting, so that what a test reads later comes from its own
        // steps.
        c.rec.take();
        return c;
    }
    // One step of the whole setup on the test's thread. The fixture's servers and clients move
    // forward only through this, so any wait for them has to go through until().
    void round() {
        for (auto& s : servers) s.server->service(0);
        for (auto& c : clients) {
            c->client.pump();
            c->client.deliver(c->rec);
        }
    }
    // Rounds until `done`, for at most `ms` milliseconds.
    bool until(const std::function<bool()>& done, int ms = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            round();
            // Asked after each round, so a condition may also act, such as sending a create again.
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }
    static bool lists(const Client& c, const std::string& room) {
        for (const RoomListing& r : c.roomList())
            if (r.name == room) return true;
        return false;
    }
    // Returns once the client is in its room, which may be on another server if the create was
    // redirected.
    void create(TestClient& c, const std::string& room, RoomOptions o = {}) {
        ASSERT_TRUE(c.client.createRoom(room, o));
        ASSERT_TRUE(until([&] { return c.client.inRoom(); })) << c.client.lastReason();
    }
    // Written the way Client::address() gives it, so that the two can be compared directly.
    std::string portOf(size_t server) const { return fmt::format("127.0.0.1:{}", servers[server].server->port()); }
    // Counts exact matches, so "joined created" does not count as "joined".
    int count(const std::vector<std::string>& events, const std::string& e) {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }

    // Declared before the servers and clients and therefore destroyed after them.
    std::unique_ptr<RedisProcess> redis;
    // A deque and not a vector, so that the Node references handed out by addServer() survive
    // later additions.
    std::deque<Node> servers;
    std::vector<std::unique_ptr<TestClient>> clients;
};

TEST_F(DirectoryTest, OneLobbyAndJoinsByNameAndAtRandomAcrossServers) {
    TestClient& host = connect(1, "host");
    create(host, "garden", RoomOptions{4, 0, true, true, true, {}});
    TestClient& guest = connect(0, "guest");
    ASSERT_TRUE(until([&] { return lists(guest.client, "garden"); })) << "server A never listed B's room";
    EXPECT_EQ(guest.client.roomCount(), 1);
    EXPECT_EQ(guest.client.playersOnline(), 2);  // the host on B, the guest on A

    ASSERT_TRUE(guest.client.joinRoom("garden"));
    ASSERT_TRUE(until([&] { return guest.client.inRoom(); })) << guest.client.lastReason();
    EXPECT_EQ(guest.client.roomName(), "garden");
    // The guest connected to A, so B's address here shows that the redirect was followed.
    EXPECT_EQ(guest.client.address(), portOf(1));
    EXPECT_EQ(guest.client.actors().size(), 2u);
    const auto seen = guest.rec.take();
    EXPECT_EQ(count(seen, "joined"), 1);
    // connect() already took the guest's first "connected", so one found here could only come from
    // the redirect.
    EXPECT_EQ(count(seen, "connected"), 0) << "the game saw the second connection";
    // rfind() from position 0 matches at the start alone, which catches "disconnected" with any
    // reason after it.
    for (const std::string& e : seen) EXPECT_EQ(e.rfind("disconnected", 0), std::string::npos) << e;
    EXPECT_TRUE(until([&] { return host.rec.saw("actor joined 2"); }));
    EXPECT_TRUE(servers[0].logged("sent to " + portOf(1) + " for Join 'garden'"));

    // Random joins must cross servers too. "garden" on B is the only room, so the rover on C has
    // to end up there.
    TestClient& rover = connect(2, "rover");
    ASSERT_TRUE(until([&] { return lists(rover.client, "garden"); }));
    ASSERT_TRUE(rover.client.joinRandom());
    ASSERT_TRUE(until([&] { return rover.client.inRoom(); })) << rover.client.lastReason();
    EXPECT_EQ(rover.client.roomName(), "garden");
    EXPECT_EQ(rover.client.address(), portOf(1));
    EXPECT_EQ(count(rover.rec.take(), "joined"), 1);
}

TEST_F(DirectoryTest, ANameHeldOnOneServerIsTakenOnEveryOther) {
    TestClient& a = connect(0, "a");
    TestClient& b = connect(1, "b");
    create(a, "twin");
    // At once, before B's view of the directory can show it: the claim decides.
    ASSERT_TRUE(b.client.createRoom("twin", {}));
    // The create was sent without waiting for B's lobby to list the room, so the refusal has to
    // come from the claim in Redis.
    ASSERT_TRUE(until([&] { return !b.client.inRoom() && b.rec.saw("refused Create 4 name taken"); }));
    // Once the room closes, the name is free again everywhere.
    ASSERT_TRUE(a.client.leaveRoom());
    ASSERT_TRUE(until([&] { return a.rec.saw("left"); }));
    bool created = false;
    ASSERT_TRUE(until(
        [&] {
            // The name may take a moment to come free, so the create is sent again each time a
            // refusal has put the client back in the lobby.
            if (b.client.state() == ClientState::InLobby && !created) b.client.createRoom("twin", {});
            created = b.client.inRoom();
            return created;
        },
        5000));
}

// Redis comes back empty. A server that refreshes slowly has not registered its rooms again when a
// quicker one is back: a create there of a name the slow one holds must not go through in the
// meantime; it is put off until every live server has had its turn, then refused as taken.
TEST_F(DirectoryTest, ANameIsNotClaimedWhileItsHolderHasNotRegisteredAgain) {
    ServerConfig slowConfig = directoryConfig(redis->port());
    // Six times the interval of the other servers, to widen the gap between their return and this
    // one's. The expiry is doubled too.
    slowConfig.directory.refreshInterval = 0.6;
    slowConfig.directory.ttlMs = 2000;
    Node& slow = addServer(slowConfig);
    ASSERT_TRUE(until([&] { return slow.logged("directory: registered as"); }));
    // The slow server was added after the three from SetUp(), so its index is 3.
    TestClient& holder = connect(3, "holder");
    create(holder, "porch");
    TestClient& rival = connect(1, "rival");
    ASSERT_TRUE(until([&] { return lists(rival.client, "porch"); }));

    redis->stop();
    ASSERT_TRUE(until([&] { return logsAll("unreachable"); }));
    ASSERT_TRUE(redis->start());
    // Waits for the rival's server alone. Waiting for all of them would let the slow one register
    // first and close the gap this test is about.
    ASSERT_TRUE(until([&] { return servers[1].logged("reachable again"); }));
    rival.rec.take();
    bool settling = false;
    ASSERT_TRUE(until(
        [&] {
            if (rival.client.state() == ClientState::InLobby) rival.client.createRoom("porch", {});
            // Remembers that the put-off answer came at least once, since the final refusal alone
            // would not show that the server went through that phase.
            settling = settling || rival.rec.saw("refused Create 9 directory settling, try again");
            // Stops on either outcome, and the checks below tell which one it was. A put-off
            // create does not stop it and is tried again.
            return rival.client.inRoom() || rival.rec.saw("refused Create 4 name taken");
        },
        6000));
    EXPECT_FALSE(rival.client.inRoom()) << "a second room 'porch' was made while its holder was re-registering";
    EXPECT_TRUE(rival.rec.saw("refused Create 4 name taken"));
    EXPECT_TRUE(settling);
    EXPECT_TRUE(holder.client.inRoom());
}

TEST_F(DirectoryTest, ACreateOnAFullServerGoesToTheLeastLoaded) {
    TestClient& first = connect(2, "first");  // server C takes one room
    create(first, "one");
    // The loads are now one player on A, none on B and two on C once "second" joins, so B must be
    // chosen.
    connect(0, "busy");  // A has a player more than B
    TestClient& second = connect(2, "second");
    // C has heard A's load: its lobby counts A's player beside its own two.
    ASSERT_TRUE(until([&] { return second.client.playersOnline() == 3; }));
    ASSERT_TRUE(second.client.createRoom("two", RoomOptions{3, 0, true, true, true, {}}));
    ASSERT_TRUE(until([&] { return second.client.inRoom(); })) << second.client.lastReason();
    EXPECT_EQ(second.client.address(), portOf(1));
    // The options have to travel with the redirect, or the room on B would not have the limit of 3
    // asked for here.
    EXPECT_EQ(second.client.roomOptions().maxPlayers, 3);
    // Shows that the client made the room on B and did not merely join one there.
    EXPECT_EQ(count(second.rec.take(), "joined created"), 1);
}

#ifdef PAWBROOK_HAVE_HIREDIS
// Writes straight into the directory, as a stranger with access to Redis could.
void poison(uint16_t port, const std::string& id, const std::string& value) {
    redisContext* c = redisConnect("127.0.0.1", port);
    ASSERT_TRUE(c && !c->err);
    // The entry is stored under a key of its own, and the id also has to go into the set of
    // servers below.
    const std::string key = "pawbrook:dir:server:" + id;
    const char* set[] = {"SET", key.c_str(), value.data()};
    // Lengths are passed explicitly because an encoded entry may contain zero bytes, which would
    // end a C string early.
    const size_t setLens[] = {3, key.size(), value.size()};
    freeReplyObject(redisCommandArgv(c, 3, set, setLens));
    const char* add[] = {"SADD", "pawbrook:dir:servers", id.c_str()};
    // 4 and 20 are the lengths of "SADD" and "pawbrook:dir:servers"; change them along with the
    // strings.
    const size_t addLens[] = {4, 20, id.size()};
    freeReplyObject(redisCommandArgv(c, 3, add, addLens));
    redisFree(c);
}

TEST_F(DirectoryTest, APoisonedEntryIsIgnored) {
    DirectoryEntry stranger = sampleEntry();
    // This entry is well formed, but its address lies outside the loopback network on which the
    // test's servers run.
    stranger.address = "203.0.113.5:7797";
    stranger.lobbies["1.0"].rooms[0].name = "trap";
    stranger.hidden.clear();
    const Bytes b = encodeEntry(stranger);
    poison(redis->port(), stranger.address, std::string(b.begin(), b.end()));
    poison(redis->port(), "127.0.0.1:9", "not an entry at all");
    DirectoryEntry liar = sampleEntry();  // says it is somebody else
    liar.address = "127.0.0.1:10";
    liar.lobbies["1.0"].rooms[0].name = "lure";
    const Bytes l = encodeEntry(liar);
    poison(redis->port(), "127.0.0.1:11", std::string(l.begin(), l.end()));

    TestClient& c = connect(0, "c");
    // The log lines prove that A has read all three entries. Without this wait the rooms could be
    // missing from the lobby merely because nothing had been read yet.
    ASSERT_TRUE(until([&] {
        return servers[0].logged("ignoring the entry of server '203.0.113.5:7797'") &&
               servers[0].logged("ignoring the entry of server '127.0.0.1:9'") &&
               servers[0].logged("ignoring the entry of server '127.0.0.1:11'");
    }));
    round();
    EXPECT_FALSE(lists(c.client, "trap"));
    EXPECT_FALSE(lists(c.client, "lure"));
    // A true result here means just that the request went out; the answer arrives as an event.
    ASSERT_TRUE(c.client.joinRoom("trap"));
    EXPECT_TRUE(until([&] { return c.rec.saw("refused Join 3 unknown"); }));
    // The client is still on A, so it was not redirected to the stranger's address.
    EXPECT_EQ(c.client.address(), portOf(0));
    // No real room exists in this test, so a random join has to find none and must not pick one
    // from the planted entries.
    ASSERT_TRUE(c.client.joinRandom());
    EXPECT_TRUE(until([&] { return c.rec.saw("refused JoinRandom 5 none found"); }));
}
#endif

TEST_F(DirectoryTest, RedisGoingAwayDropsNobodyAndTheServersRegisterAgain) {
    TestClient& host = connect(1, "host");
    create(host, "porch");
    TestClient& guest = connect(0, "guest");
    ASSERT_TRUE(until([&] { return lists(guest.client, "porch"); }));
    ASSERT_TRUE(guest.client.joinRoom("porch"));
    ASSERT_TRUE(until([&] { return guest.client.inRoom(); }));
    TestClient& local = connect(0, "local");
    create(local, "kitchen");
    TestClient& watcher = connect(0, "watcher");
    // The watcher on A must see one room from B and one of A's own, because the two are treated
    // differently when Redis goes.
    ASSERT_TRUE(until([&] { return lists(watcher.client, "porch") && lists(watcher.client, "kitchen"); }));

    redis->stop();
    ASSERT_TRUE(until([&] { return logsAll("unreachable"); }));
    ASSERT_TRUE(until([&] { return !lists(watcher.client, "porch"); })) << "the lobby kept a room it cannot vouch for";
    // A holds this room itself and needs no directory to list it.
    EXPECT_TRUE(lists(watcher.client, "kitchen"));
    // The rooms go on: a call still goes round.
    ASSERT_TRUE(host.client.call(1, "ping", Target::Others, {int32_t{5}}));
    EXPECT_TRUE(until([&] { return guest.rec.saw("call 1 1 ping [5]"); }));
    // A create goes on locally.
    TestClient& late = connect(2, "late");
    create(late, "attic");

    ASSERT_TRUE(redis->start());
    ASSERT_TRUE(until([&] { return logsAll("reachable again"); }));
    // "attic" was made while Redis was away, so its appearance shows that rooms from the outage
    // are registered too.
    EXPECT_TRUE(until([&] { return lists(watcher.client, "porch") && lists(watcher.client, "attic"); }));
    for (auto* c : {&host, &guest, &local, &late, &watcher})
        for (const std::string& e : c->rec.events) EXPECT_EQ(e.rfind("disconnected", 0), std::string::npos) << e;
    EXPECT_TRUE(host.client.inRoom() && guest.client.inRoom() && local.client.inRoom() && late.client.inRoom());
    // The servers try Redis again and again while it is gone, and each must log the loss a single
    // time.
    for (auto& s : servers) {
        int lines = 0;
        for (auto& l : s.log) lines += l.find("unreachable") != std::string::npos ? 1 : 0;
        EXPECT_EQ(lines, 1) << "one line when Redis goes, not one per try";
    }
}

// The real server process, for a death and a drain.
class RoomsProcess {
public:
    // Port 0 lets the system choose, and waitPort() reads the choice from the output. Extra
    // arguments go after the fixed ones.
    RoomsProcess(uint16_t redisPort, std::vector<std::string> extra = {}) {
        std::vector<std::string> argv{PAWBROOK_ROOMS_EXE,
                                      "--host",
                                      "127.0.0.1",
                                      "--port",
                                      "0",
                                      "--directory",
                                      fmt::format("redis://127.0.0.1:{}", redisPort)};
        argv.insert(argv.end(), extra.begin(), extra.end());
        proc = std::make_unique<ChildProcess>(argv);
    }
    // Waits for both the listening line and the registration, so the process is in the directory
    // when this returns. It gives up after about 10 seconds with 0, which the callers check.
    uint16_t waitPort() {
        const std::string listening = "listening on 127.0.0.1:";
        for (int i = 0; i < 1000; ++i) {
            const std::string out = proc->output();
            const size_t at = out.find(listening);
            if (at != std::string::npos && out.find("directory: registered") != std::string::npos)
                return static_cast<uint16_t>(std::atoi(out.c_str() + at + listening.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }
    std::unique_ptr<ChildProcess> proc;
};

TEST_F(DirectoryTest, AKilledServerLeavesTheDirectoryWithItsRooms) {
    RoomsProcess doomed(redis->port());
    const uint16_t port = doomed.waitPort();
    ASSERT_NE(port, 0) << doomed.proc->output();
    // connect() takes the index of a server in this process, so a client of the separate process
    // has to be set up by hand.
    clients.push_back(std::make_unique<TestClient>());
    TestClient& host = *clients.back();
    host.client.connect("127.0.0.1", port, "1.0", "host");
    ASSERT_TRUE(until([&] { return host.client.connected(); }));
    create(host, "doomed room");
    TestClient& watcher = connect(0, "watcher");
    ASSERT_TRUE(until([&] { return lists(watcher.client, "doomed room"); }));

    doomed.proc->signal(SIGKILL);
    // SIGKILL is 9, so the expected status is 137. The process gets no chance to unregister, which
    // leaves the expiry as the way out of the directory.
    ASSERT_EQ(doomed.proc->waitExit(2000), 128 + SIGKILL);
    // Its registration runs out with the default expiry (2 s), within 3 s of its death.
    EXPECT_TRUE(until([&] { return !lists(watcher.client, "doomed room"); }, 3000));
    EXPECT_EQ(watcher.client.roomCount(), 0);
}

TEST_F(DirectoryTest, ADrainingServerSendsCreatesElsewhereAndStopsWhenEmpty) {
    RoomsProcess draining(redis->port());
    const uint16_t port = draining.waitPort();
    ASSERT_NE(port, 0) << draining.proc->output();
    clients.push_back(std::make_unique<TestClient>());
    TestClient& stayer = *clients.back();
    stayer.client.connect("127.0.0.1", port, "1.0", "stayer");
    ASSERT_TRUE(until([&] { return stayer.client.connected(); }));
    // This room keeps the draining server running until the stayer leaves it.
    create(stayer, "last room");
    clients.push_back(std::make_unique<TestClient>());
    TestClient& newcomer = *clients.back();
    newcomer.client.connect("127.0.0.1", port, "1.0", "newcomer");
    ASSERT_TRUE(until([&] { return newcomer.client.connected(); }));

    draining.proc->signal(SIGUSR2);
    // The create must not be sent before the server has acted on the signal, or it could still be
    // accepted there.
    ASSERT_TRUE(until([&] { return draining.proc->output().find("draining") != std::string::npos; }));
    ASSERT_TRUE(newcomer.client.createRoom("fresh", {}));
    ASSERT_TRUE(until([&] { return newcomer.client.inRoom(); })) << newcomer.client.lastReason();
    EXPECT_NE(newcomer.client.address(), fmt::format("127.0.0.1:{}", port));
    // The running room keeps going until its last player leaves; then the server ends.
    EXPECT_EQ(draining.proc->waitExit(200), -1);
    // The newcomer was sent away, but the player already in a room is left alone.
    EXPECT_TRUE(stayer.client.inRoom());
    ASSERT_TRUE(stayer.client.leaveRoom());
    int status = -1;
    // Rounds have to go on while waiting, because the stayer's leave is sent by them. waitExit(1)
    // gives each round about 1 ms, and until() stops at the first real status, which matters
    // because a process can be waited for just once.
    EXPECT_TRUE(until([&] { return (status = draining.proc->waitExit(1)) != -1; })) << draining.proc->output();
    EXPECT_EQ(status, 0) << draining.proc->output();
    // waitExit() reads the remaining output when it sees the exit, so the last lines are there to
    // be searched.
    EXPECT_NE(draining.proc->output().find("drained"), std::string::npos);
}

}  // namespace
}  // namespace pbtest
