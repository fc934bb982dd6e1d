#pragma once
// An in-process room server on a free loopback port and clients that record what they are told,
// all driven from the test's thread: step() services the server and pumps and delivers every
// client, until a condition holds or a bounded number of rounds has passed.
#include "rooms/Client.h"
#include "rooms/Server.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pbtest {

// Every notification as one line: "joined created", "refused Join 1 full", "call 1 7001 ping [3,#2]".
class Recorder : public pb::rooms::ClientListener {
public:
    std::vector<std::string> events;
    std::vector<std::string> take() { return std::exchange(events, {}); }
    bool saw(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
    static std::string list(const pb::rooms::Values& vs) {
        std::string s = "[";
        for (size_t i = 0; i < vs.size(); ++i) s += (i ? "," : "") + pb::rooms::describe(vs[i]);
        return s + "]";
    }
    static std::string table(const pb::rooms::Table& t) {
        std::string s = "{";
        bool first = true;
        for (auto& [k, v] : t) {
            s += (first ? "" : ",") + k + "=" + pb::rooms::describe(v);
            first = false;
        }
        return s + "}";
    }
    void onConnected() override { events.push_back("connected"); }
    void onConnectFailed(int) override { events.push_back("connect failed"); }
    void onDisconnected(pb::rooms::Code c, const std::string& why) override {
        events.push_back(fmt::format("disconnected {} {}", static_cast<int>(c), why));
    }
    void onLobby() override { events.push_back("lobby"); }
    void onJoined(bool created) override { events.push_back(created ? "joined created" : "joined"); }
    void onRefused(pb::rooms::MsgType op, pb::rooms::Code code, const std::string& text) override {
        events.push_back(fmt::format("refused {} {} {}", pb::rooms::typeName(op), static_cast<int>(code), text));
    }
    void onLeft() override { events.push_back("left"); }
    void onActorJoined(int32_t a) override { events.push_back(fmt::format("actor joined {}", a)); }
    void onActorLeft(int32_t a) override { events.push_back(fmt::format("actor left {}", a)); }
    void onActorActive(int32_t a, bool active) override {
        events.push_back(fmt::format("actor {} {}", active ? "active" : "inactive", a));
    }
    void onMasterChanged(int32_t m) override { events.push_back(fmt::format("master {}", m)); }
    void onRoomProps(int32_t s, const pb::rooms::Table& t) override {
        events.push_back(fmt::format("room props {} {}", s, table(t)));
    }
    void onPlayerProps(int32_t a, const pb::rooms::Table& t) override {
        events.push_back(fmt::format("player props {} {}", a, table(t)));
    }
    void onCall(int32_t s, int32_t v, const std::string& n, const pb::rooms::Values& a) override {
        events.push_back(fmt::format("call {} {} {} {}", s, v, n, list(a)));
    }
    void onCreated(int32_t owner, const pb::rooms::msg::Created& m) override {
        events.push_back(fmt::format("created {} {} {}", owner, m.prefab, m.viewIds.empty() ? 0 : m.viewIds[0]));
    }
    void onDestroyed(int32_t by, int32_t v) override { events.push_back(fmt::format("destroyed {} {}", by, v)); }
    void onStream(int32_t s, int32_t v, const pb::rooms::Values& a) override {
        events.push_back(fmt::format("stream {} {} {}", s, v, list(a)));
    }
    void onLevel(const std::string& l) override { events.push_back("level " + l); }
};

struct TestClient {
    pb::rooms::Client client;
    Recorder rec;
    bool deliver = true;  // off: pumped but nothing delivered (a paused queue)
};

class RoomsKit {
public:
    explicit RoomsKit(pb::rooms::ServerConfig config = defaults())
        : server_(std::move(config), [this](const std::string& l) { log.push_back(l); }) {
        std::string error;
        started = server_.start(error);
        startError = error;
    }
    static pb::rooms::ServerConfig defaults() {
        pb::rooms::ServerConfig c;
        c.host = "127.0.0.1";
        c.port = 0;
        c.lobbyInterval = 0;
        c.statsInterval = 0;
        return c;
    }

    pb::rooms::Server& server() { return server_; }

    // A client connected and welcomed (false from ok() otherwise).
    TestClient& connect(const std::string& nick, const std::string& version = "1.0") {
        clients_.push_back(std::make_unique<TestClient>());
        TestClient& c = *clients_.back();
        c.client.connect("127.0.0.1", server_.port(), version, nick);
        until([&] { return c.client.connected() && c.rec.saw("lobby"); });
        c.rec.take();
        return c;
    }
    // One round: the server, then each client.
    void round() {
        server_.service(0);
        for (auto& c : clients_) {
            c->client.pump();
            if (c->deliver) c->client.deliver(c->rec);
        }
    }
    // Rounds until `done` holds; false when it never did within the bound.
    bool until(const std::function<bool()>& done, int rounds = 3000) {
        for (int i = 0; i < rounds; ++i) {
            round();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }
    // A few rounds with nothing expected, so that anything wrongly sent would arrive.
    void settle(int rounds = 60) {
        for (int i = 0; i < rounds; ++i) {
            round();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    bool logged(const std::string& part) const {
        for (auto& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    bool started = false;
    std::string startError;
    std::vector<std::string> log;

private:
    pb::rooms::Server server_;
    std::vector<std::unique_ptr<TestClient>> clients_;
};

// A test with its own kit, and the steps most room tests take.
class RoomsTest : public ::testing::Test {
protected:
    explicit RoomsTest(pb::rooms::ServerConfig config = RoomsKit::defaults()) : kit(std::move(config)) {}
    void SetUp() override { ASSERT_TRUE(kit.started) << kit.startError; }

    // `c` creates `room` and is in it, with what it was told so far taken.
    void create(TestClient& c, const std::string& room, const pb::rooms::RoomOptions& o,
                const pb::rooms::Table& props = {}) {
        ASSERT_TRUE(c.client.createRoom(room, o, props));
        ASSERT_TRUE(kit.until([&] { return c.client.inRoom(); }));
        c.rec.take();
    }
    void join(TestClient& c, const std::string& room) {
        ASSERT_TRUE(c.client.joinRoom(room));
        ASSERT_TRUE(kit.until([&] { return c.client.inRoom(); }));
    }
    // Waits for `event` at `c`.
    bool sees(TestClient& c, const std::string& event, int rounds = 3000) {
        return kit.until([&] { return c.rec.saw(event); }, rounds);
    }

    RoomsKit kit;
};

}  // namespace pbtest
