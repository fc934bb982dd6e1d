// The real pawbrook-rooms binary on a free loopback port: clients meet through it, it prints
// stats on request, and SIGTERM stops it cleanly after telling its clients.
#include "rooms/ChildProcess.h"
#include "rooms/RoomsKit.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace pb::rooms;

// The room server started with `args`.
class ServerProcess : public pbtest::ChildProcess {
public:
    explicit ServerProcess(std::vector<std::string> args) : ChildProcess(withServer(std::move(args))) {}
    // Ten seconds bound the wait for exit, so a server that never stops fails the test instead of
    // hanging it.
    int waitExit() { return ChildProcess::waitExit(10000); }

private:
    // Puts the binary's path ahead of the flags, so a test lists only its flags. It is static
    // because it runs while the base class is still being constructed.
    static std::vector<std::string> withServer(std::vector<std::string> args) {
        args.insert(args.begin(), PAWBROOK_ROOMS_EXE);
        return args;
    }
};

// The server runs in its own process, so each round pumps and delivers only the clients given. A
// client left out of `cs` makes no progress during the wait. 4000 rounds with a 500 microsecond
// sleep give at least two seconds.
bool until(std::vector<pbtest::TestClient*> cs, const std::function<bool()>& done) {
    for (int i = 0; i < 4000; ++i) {
        for (auto* c : cs) {
            c->client.pump();
            c->client.deliver(c->rec);
        }
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

TEST(RoomServerProcess, ServesClientsReportsStatsAndStopsOnSigterm) {
    ServerProcess server(
        {"--host", "127.0.0.1", "--port", "0", "--stats-interval", "0", "--max-players-per-room", "3"});
    ASSERT_TRUE(server.started());
    const std::string listening = "listening on 127.0.0.1:";
    // Port 0 lets the system pick a free port, so the printed line is the only way to learn it.
    // The loop allows about ten seconds (2000 times 5 ms).
    for (int i = 0; i < 2000 && server.output().find(listening) == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string out = server.output();
    const size_t at = out.find(listening);
    ASSERT_NE(at, std::string::npos) << out;
    // atoi stops at the first character that is not a digit, so text after the port does no harm.
    // With no digit it gives 0, which the next check catches.
    const int port = std::atoi(out.c_str() + at + listening.size());
    ASSERT_GT(port, 0) << out;

    pbtest::TestClient a, b;
    a.client.connect("127.0.0.1", static_cast<uint16_t>(port), "0.9", "A");
    b.client.connect("127.0.0.1", static_cast<uint16_t>(port), "0.9", "B");
    ASSERT_TRUE(until({&a, &b}, [&] { return a.client.connected() && b.client.connected(); }));
    ASSERT_TRUE(a.client.createRoom("house", {9, 0, true, true, true, {}}));
    ASSERT_TRUE(until({&a, &b}, [&] { return a.client.inRoom() && b.client.roomCount() == 1; }));
    EXPECT_EQ(a.client.roomOptions().maxPlayers, 3);  // capped by --max-players-per-room
    ASSERT_TRUE(b.client.joinRoom("house"));
    ASSERT_TRUE(until({&a, &b}, [&] { return b.client.inRoom(); }));
    ASSERT_TRUE(b.client.call(1001, "doSkore", Target::All, {int32_t{3}, Player{2}}));
    ASSERT_TRUE(until({&a, &b}, [&] { return a.rec.saw("call 2 1001 doSkore [3,#2]"); }));

    server.signal(SIGUSR1);
    // The match stops at "in/s=" because the rates after it vary from run to run.
    ASSERT_TRUE(until({&a, &b}, [&] {
        return server.output().find("stats peers=2 silent=0 rooms=1 in/s=") != std::string::npos;
    })) << server.output();

    server.signal(SIGTERM);
    // The clients hear of the shutdown only while they are pumped, so this wait comes before
    // waitExit, which does not pump them.
    ASSERT_TRUE(until({&a, &b}, [&] {
        return a.client.state() == ClientState::Disconnected && b.client.state() == ClientState::Disconnected;
    }));
    EXPECT_TRUE(a.rec.saw("disconnected 13 server shutting down"));
    EXPECT_EQ(server.waitExit(), 0);
    EXPECT_NE(server.output().find("\nstopped\n"), std::string::npos) << server.output();
}

TEST(RoomServerProcess, RefusesAPortInUse) {
    pbtest::RoomsKit holder;
    ASSERT_TRUE(holder.started);
    // `holder` stays alive to the end of the test and so keeps the port bound while the second
    // server tries it.
    ServerProcess second({"--host", "127.0.0.1", "--port", std::to_string(holder.server().port())});
    EXPECT_EQ(second.waitExit(), 1);
    EXPECT_NE(second.output().find("cannot listen"), std::string::npos) << second.output();
}

}  // namespace
