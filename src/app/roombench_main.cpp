// pawbrook-roombench: a load tool for the room server. N simulated clients in R rooms over the
// real protocol: each sends a 5-value state stream at H Hz, a call every few seconds and a
// property write every 5 s. It reports relayed messages per second, relay latency (sender to
// receiver, one clock in one process), drops, and the server's CPU and memory when it runs the
// server itself (in a child process, so the figures are the server's alone). --echo runs a bare
// ENet echo server and clients with the same traffic instead; --compare runs both, one after the
// other, and prints the relay's cost per message over the echo's. --servers spreads the clients
// over several running servers of one directory: room r lives on server r mod N and its other
// members connect to the next server, so that each of them joins by name through a redirect; the
// same run measures one server alone with an N-th of the load first. The last line is always
//   clients=… rooms=… relayed/s=… p50_ms=… p99_ms=… drops=…
#include "rooms/Client.h"
#include "rooms/Server.h"

#include <enet/enet.h>
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace pb::rooms;
using Clock = std::chrono::steady_clock;

const Clock::time_point kEpoch = Clock::now();
double now() { return std::chrono::duration<double>(Clock::now() - kEpoch).count(); }

struct Options {
    std::string server;
    std::vector<std::string> servers;  // HOST:PORT of several servers sharing a directory
    std::string tag = "bench";         // room names are "TAG R"
    int clients = 1000;
    int rooms = 200;
    double hz = 10;
    double seconds = 10;
    int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 4, 2, 8);
    bool echo = false;
    bool compare = false;
    std::string attack;                 // silent, squat or lobby: hostile clients instead of the measured run
    double tick = ServerConfig{}.tick;  // the child server's
    std::vector<std::string> sources;   // local addresses the clients send from, in turn; empty: any
    size_t sourceBase = 0;              // this process's first client among all of them
    int procs = 1;                      // processes the simulated clients are spread over
    int serverCpu = -1;                 // the child server's CPU; -1: not pinned
    std::vector<int> clientCpus;        // the load tool's CPUs, one per client process in turn
    const std::string& source(size_t i) const {
        static const std::string any;
        return sources.empty() ? any : sources[(sourceBase + i) % sources.size()];
    }
};

// Keeps the calling process (and the threads it starts after) on `cpus`.
void pinTo(const std::vector<int>& cpus) {
    if (cpus.empty()) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int c : cpus) CPU_SET(c, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) fmt::print(stderr, "roombench: cannot pin to the CPUs asked\n");
}

// "127.0.0.2-127.0.0.200": every IPv4 address from the first to the last; one address alone too.
bool parseSources(const std::string& text, std::vector<std::string>& out) {
    const size_t dash = text.find('-');
    in_addr lo{}, hi{};
    if (inet_pton(AF_INET, text.substr(0, dash).c_str(), &lo) != 1) return false;
    hi = lo;
    if (dash != std::string::npos && inet_pton(AF_INET, text.substr(dash + 1).c_str(), &hi) != 1) return false;
    const uint32_t a = ntohl(lo.s_addr), b = ntohl(hi.s_addr);
    if (b < a || b - a >= 65536) return false;
    out.clear();
    for (uint32_t ip = a;; ++ip) {
        in_addr x{htonl(ip)};
        char buf[INET_ADDRSTRLEN];
        out.emplace_back(inet_ntop(AF_INET, &x, buf, sizeof buf));
        if (ip == b) break;
    }
    return true;
}

// A client transport sending from `source` (any address when empty).
ENetHost* clientHost(const std::string& source) {
    ENetAddress local{};
    if (!source.empty() && enet_address_set_host_ip(&local, source.c_str()) != 0) return nullptr;
    return enet_host_create(source.empty() ? nullptr : &local, 1, kChannelCount, 0, 0);
}

// ---- the server under test, in a child process ----------------------------------------------------

std::atomic<bool> childStop{false};
extern "C" void onChildStop(int) { childStop = true; }

struct Child {
    pid_t pid = -1;
    uint16_t port = 0;
};

// Forks a child that serves (the room server, or the echo) on a free loopback port and reports
// the port through a pipe. Called before any thread starts.
Child startChild(bool echo, int maxPeers, double maxRate, double tick, int cpu) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    Child c;
    c.pid = fork();
    if (c.pid == 0) {
        close(fds[0]);
        if (cpu >= 0) pinTo({cpu});
        std::signal(SIGTERM, onChildStop);
        uint16_t port = 0;
        if (!echo) {
            ServerConfig config;
            config.host = "127.0.0.1";
            config.port = 0;
            config.maxPeers = maxPeers;
            config.maxPeersPerAddress = maxPeers;  // every simulated client comes from this machine
            config.maxRoomsPerAddress = config.maxRooms;
            config.networkPrefabs.push_back("BenchPet");
            config.maxRate = maxRate;
            config.rateBurst = maxRate * 2;
            config.statsInterval = 0;
            config.tick = tick;
            Server server(config, [](const std::string&) {});
            std::string error;
            if (server.start(error)) port = server.port();
            if (write(fds[1], &port, sizeof port) != sizeof port) _exit(1);
            close(fds[1]);
            if (port) server.run(childStop);
            _exit(port ? 0 : 1);
        }
        enet_initialize();
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = 0;
        ENetHost* host = enet_host_create(&address, static_cast<size_t>(maxPeers), kChannelCount, 0, 0);
        if (host) port = host->address.port;
        if (write(fds[1], &port, sizeof port) != sizeof port) _exit(1);
        close(fds[1]);
        if (!host) _exit(1);
        while (!childStop) {
            ENetEvent e;
            int got = enet_host_service(host, &e, 5);
            while (got > 0) {
                if (e.type == ENET_EVENT_TYPE_CONNECT)  // as the room server does: no throttling of streams
                    enet_peer_throttle_configure(e.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                                 ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
                if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                    // Back to the sender as it came: one message in, one out.
                    ENetPacket* back = enet_packet_create(e.packet->data, e.packet->dataLength,
                                                          e.packet->flags & ENET_PACKET_FLAG_RELIABLE);
                    enet_peer_send(e.peer, e.channelID, back);
                    enet_packet_destroy(e.packet);
                }
                got = enet_host_check_events(host, &e);
            }
            enet_host_flush(host);
        }
        enet_host_destroy(host);
        _exit(0);
    }
    close(fds[1]);
    if (read(fds[0], &c.port, sizeof c.port) != sizeof c.port) c.port = 0;
    close(fds[0]);
    return c;
}

void stopChild(Child& c) {
    if (c.pid <= 0) return;
    kill(c.pid, SIGTERM);
    waitpid(c.pid, nullptr, 0);
    c.pid = -1;
}

// CPU seconds (user + system) and resident kilobytes of a process, from /proc.
double cpuOf(pid_t pid) {
    std::ifstream f(fmt::format("/proc/{}/stat", pid));
    std::string s((std::istreambuf_iterator<char>(f)), {});
    const size_t close = s.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(s.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long rssKbOf(pid_t pid) {
    std::ifstream f(fmt::format("/proc/{}/status", pid));
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// ---- simulated clients ---------------------------------------------------------------------------------

struct Tally {
    std::vector<double> latencies;  // seconds
    uint64_t received = 0;          // streams and calls heard
    uint64_t streamsHeard = 0;
    uint64_t streamsExpected = 0;       // each stream sent, times the room's other members
    std::vector<double> crossJoins;     // seconds from a join by name to its room on another server
    std::vector<double> callLatencies;  // of those, the calls' (reliable, so resent when lost)
};

struct Sim : ClientListener {
    Client client;
    int index = 0;
    int room = 0;
    double nextStream = 0, nextCall = 0, nextProp = 0, nextTry = 0;
    double joinSent = 0;       // the last join by name
    std::string firstAddress;  // the server it connected to first
    Tally* tally = nullptr;
    bool measuring = false;
    void heard(double sent) {
        if (!measuring) return;
        tally->latencies.push_back(now() - sent);
        ++tally->received;
    }
    void onStream(int32_t, int32_t, const Values& v) override {
        if (v.size() == 6)
            if (const double* t = std::get_if<double>(&v[5])) {
                heard(*t);
                if (measuring) ++tally->streamsHeard;
            }
    }
    void onCall(int32_t, int32_t, const std::string&, const Values& v) override {
        if (!v.empty())
            if (const double* t = std::get_if<double>(&v[0])) {
                heard(*t);
                if (measuring) tally->callLatencies.push_back(now() - *t);
            }
    }
};

Values state(double t, int i) {
    const float a = static_cast<float>(t + i);
    return {Vec3{std::sin(a), 0, std::cos(a)}, a * 10, int32_t{i % 4}, true, 1.5f, t};
}

std::string roomName(const Options& o, int r) { return fmt::format("{} {}", o.tag, r); }

struct Phases {
    std::atomic<int> phase{0};  // 0 join, 1 run, 2 drain, 3 stop
    std::atomic<int> joined{0};
};

// Runs the clients of [begin, end) on this thread: in `phase` order join, send for the run, drain.
// While joining it sweeps every client; once they are in their rooms it waits on their sockets
// (epoll) and pumps a client as soon as something arrives for it, and sends go out at once, so
// that the latencies measured are the server's and the network's, not the tool's sweep.
void clientThread(std::vector<Sim>& sims, size_t begin, size_t end, const Options& o, Phases& ph, Tally& tally) {
    for (size_t i = begin; i < end; ++i) sims[i].tally = &tally;
    std::vector<bool> counted(end - begin, false);
    const double period = 1.0 / o.hz;
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    bool watching = false;
    std::vector<epoll_event> ready(end - begin + 1);
    double nextSweep = 0;
    auto pumpOne = [](Sim& s) {
        s.client.pump();
        s.client.deliver(s);
    };
    while (ph.phase.load() < 3) {
        const int phase = ph.phase.load();
        if (phase == 0) {
            const double t = now();
            for (size_t i = begin; i < end; ++i) {
                Sim& s = sims[i];
                pumpOne(s);
                if (s.client.state() == ClientState::InLobby && t >= s.nextTry) {
                    s.nextTry = t + 0.2;  // a refused join is tried again, not at once
                    const std::string name = roomName(o, s.room);
                    const auto& list = s.client.roomList();
                    if (s.index < o.rooms) s.client.createRoom(name, {o.clients, 0, true, true, true, {}});
                    else if (std::any_of(list.begin(), list.end(),
                                         [&](const RoomListing& l) { return l.name == name; }) &&
                             s.client.joinRoom(name))
                        s.joinSent = t;
                }
                if (s.client.inRoom() && !counted[i - begin]) {
                    counted[i - begin] = true;
                    if (s.index >= o.rooms && s.client.address() != s.firstAddress)
                        tally.crossJoins.push_back(now() - s.joinSent);
                    // The pet whose state the stream carries.
                    s.client.instantiate("BenchPet", {}, {}, 0, {s.client.localActor() * kViewsPerActor + 1});
                    ++ph.joined;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        if (!watching && ep >= 0) {
            for (size_t i = begin; i < end; ++i) {
                epoll_event ev{};
                ev.events = EPOLLIN;
                ev.data.u64 = i;
                const int fd = sims[i].client.socketHandle();
                if (fd >= 0) epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
            }
            for (size_t i = begin; i < end; ++i) sims[i].measuring = true;  // in flight at the end still counts
            watching = true;
        }
        const int n = ep >= 0 ? epoll_wait(ep, ready.data(), static_cast<int>(ready.size()), 1) : 0;
        for (int k = 0; k < n; ++k) pumpOne(sims[ready[static_cast<size_t>(k)].data.u64]);
        double t = now();
        if (ep < 0 || t >= nextSweep) {  // ENet's own timers: acknowledgements, resends, pings
            for (size_t i = begin; i < end; ++i) pumpOne(sims[i]);
            nextSweep = t + 0.05;  // arrivals are pumped as they come; this is for timers only
            if (ep < 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (phase != 1) continue;
        for (size_t i = begin; i < end; ++i) {
            Sim& s = sims[i];
            if (!s.client.inRoom()) continue;
            const int32_t view = s.client.localActor() * kViewsPerActor + 1;
            bool sent = false;
            if (t >= s.nextStream) {
                t = now();
                s.client.stream(view, state(t, s.index));
                tally.streamsExpected += s.client.actors().size() - 1;
                s.nextStream += period;
                if (s.nextStream < t) s.nextStream = t + period;  // fell behind: no burst to catch up
                sent = true;
            }
            if (t >= s.nextCall) {
                s.client.call(view, "ping", Target::Others, {now()});
                s.nextCall = t + 3;
                sent = true;
            }
            if (t >= s.nextProp) {
                s.client.setPlayerProps(s.client.localActor(), {{"Ping", int32_t{s.client.roundTripMs()}}});
                s.nextProp = t + 5;
                sent = true;
            }
            if (sent) pumpOne(s);  // out now, not at the next sweep
        }
    }
    if (ep >= 0) ::close(ep);
}

struct Result {
    double relayedPerSecond = 0, p50 = 0, p99 = 0, max = 0;
    uint64_t received = 0, drops = 0;
    int joined = 0;
    std::vector<double> latencies;  // seconds, every one heard
    double cpuPerMessageUs = 0;     // server CPU per message it sent out
    bool haveServer = false;
    std::vector<double> crossJoins;  // milliseconds
};

double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

// The threads' tallies together: rate, latency percentiles in milliseconds, and drops, which are
// the expected stream updates that `heard` does not count.
Result summarise(const std::vector<Tally>& tallies, double seconds, uint64_t Tally::*heard) {
    Result r;
    std::vector<double> all;
    uint64_t got = 0, expected = 0;
    for (const Tally& t : tallies) {
        all.insert(all.end(), t.latencies.begin(), t.latencies.end());
        r.received += t.received;
        got += t.*heard;
        expected += t.streamsExpected;
        for (const double j : t.crossJoins) r.crossJoins.push_back(j * 1000);
    }
    r.relayedPerSecond = static_cast<double>(r.received) / seconds;
    r.p50 = percentile(all, 0.5) * 1000;
    r.p99 = percentile(all, 0.99) * 1000;
    r.max = all.empty() ? 0 : *std::max_element(all.begin(), all.end()) * 1000;
    r.drops = expected > got ? expected - got : 0;
    r.latencies = std::move(all);
    return r;
}

struct Endpoint {
    std::string host;
    uint16_t port = 0;
};

// Where a client process waits for the others: it says it is ready (everyone joined) on one pipe
// and starts sending when told on the other.
struct Sync {
    int ready = -1, go = -1;
};

// Room r's creator connects to server r mod N, its other members to the next one.
Result runRooms(const Options& o, const std::vector<Endpoint>& servers, const Child* child,
                const Sync* sync = nullptr) {
    std::vector<Sim> sims(static_cast<size_t>(o.clients));
    for (int i = 0; i < o.clients; ++i) {
        Sim& s = sims[static_cast<size_t>(i)];
        s.index = i;
        s.room = i % o.rooms;
        const Endpoint& e = servers[static_cast<size_t>(s.room + (i >= o.rooms ? 1 : 0)) % servers.size()];
        s.client.setSourceAddress(o.source(static_cast<size_t>(i)));
        s.client.connect(e.host, e.port, "roombench", fmt::format("sim {}", i));
        s.firstAddress = fmt::format("{}:{}", e.host, e.port);
    }
    const long rssBefore = child ? rssKbOf(child->pid) : 0;
    // Everyone connected and idle in the lobby, before any room exists: the memory a connection costs.
    {
        const double deadline = now() + 30;
        size_t up = 0;
        while (now() < deadline) {
            up = 0;
            for (Sim& s : sims) {
                s.client.pump();
                s.client.deliver(s);
                up += s.client.state() == ClientState::InLobby ? 1 : 0;
            }
            if (up == sims.size()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = 0; i < 200; ++i) {  // settle: acknowledgements, the first room lists
            for (Sim& s : sims) {
                s.client.pump();
                s.client.deliver(s);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (up < sims.size()) fmt::print(stderr, "roombench: only {} of {} clients connected\n", up, sims.size());
    }
    const long rssConnected = child ? rssKbOf(child->pid) : 0;
    Phases ph;
    const int threads = std::max(1, std::min(o.threads, o.clients));
    std::vector<Tally> tallies(static_cast<size_t>(threads));
    std::vector<std::thread> pool;
    const size_t per = (sims.size() + threads - 1) / threads;
    for (int t = 0; t < threads; ++t) {
        const size_t b = std::min(sims.size(), per * t), e = std::min(sims.size(), per * (t + 1));
        pool.emplace_back(clientThread, std::ref(sims), b, e, std::cref(o), std::ref(ph), std::ref(tallies[t]));
    }
    const double joinDeadline = now() + 30;
    while (ph.joined.load() < o.clients && now() < joinDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ph.joined.load() < o.clients)
        fmt::print(stderr, "roombench: only {} of {} clients joined\n", ph.joined.load(), o.clients);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // idle, everyone in a room
    const long rssIdle = child ? rssKbOf(child->pid) : 0;
    if (sync) {
        char b = 1;
        if (write(sync->ready, &b, 1) != 1 || read(sync->go, &b, 1) != 1) b = 0;
    }
    // Staggered first sends, so that the clients do not beat in step.
    const double start = now() + 0.2;
    for (Sim& s : sims) {
        const double offset = (s.index % 997) / 997.0;
        s.nextStream = start + offset / o.hz;
        s.nextCall = start + offset * 3;
        s.nextProp = start + offset * 5;
    }
    const double cpu0 = child ? cpuOf(child->pid) : 0;
    ph.phase = 1;
    std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds + 0.2));
    ph.phase = 2;  // stop sending; what is in flight still counts
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double cpu1 = child ? cpuOf(child->pid) : 0;
    ph.phase = 3;
    for (auto& t : pool) t.join();

    Result r = summarise(tallies, o.seconds, &Tally::streamsHeard);
    r.joined = ph.joined.load();
    {
        // The reliable calls apart: a call lost is resent after ENet's timeout, a stream update is not.
        std::vector<double> calls;
        for (const Tally& t : tallies) calls.insert(calls.end(), t.callLatencies.begin(), t.callLatencies.end());
        const double worst = calls.empty() ? 0 : *std::max_element(calls.begin(), calls.end()) * 1000;
        fmt::print(stderr, "roombench: {} calls heard, p99_ms={:.3f} max_ms={:.3f}; every message max_ms={:.3f}\n",
                   calls.size(), percentile(calls, 0.99) * 1000, worst,
                   r.latencies.empty() ? 0.0 : *std::max_element(r.latencies.begin(), r.latencies.end()) * 1000);
    }
    if (child) {
        r.haveServer = true;
        r.cpuPerMessageUs = r.received ? (cpu1 - cpu0) / static_cast<double>(r.received) * 1e6 : 0;
        fmt::print(
            "server: cpu={:.2f}s ({:.0f}% of one core) rss_kb: no clients {}, {} connected {}, in rooms {}; "
            "idle_kb_per_client={:.2f}\n",
            cpu1 - cpu0, (cpu1 - cpu0) / (o.seconds + 0.5) * 100, rssBefore, o.clients, rssConnected, rssIdle,
            o.clients ? static_cast<double>(rssConnected - rssBefore) / o.clients : 0.0);
    }
    for (Sim& s : sims) s.client.disconnect();
    for (int i = 0; i < 20; ++i)
        for (Sim& s : sims) s.client.pump();
    return r;
}

// The clients spread over `o.procs` processes, each with its share of the rooms and their
// members (so each latency is still measured on one clock), started together once all have
// joined. The server's CPU is taken over the same window.
bool readAll(int fd, void* to, size_t n) {
    auto* p = static_cast<char*>(to);
    while (n > 0) {
        const ssize_t got = read(fd, p, n);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}
bool writeAll(int fd, const void* from, size_t n) {
    const auto* p = static_cast<const char*>(from);
    while (n > 0) {
        const ssize_t put = write(fd, p, n);
        if (put <= 0) return false;
        p += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

Result runProcesses(const Options& o, const std::vector<Endpoint>& servers, const Child* child) {
    struct Worker {
        pid_t pid = -1;
        int ready = -1, go = -1, out = -1;
    };
    const int n = std::clamp(o.procs, 1, std::min(o.rooms, 64));
    std::vector<Worker> workers(static_cast<size_t>(n));
    int clientsBefore = 0;
    for (int w = 0; w < n; ++w) {
        // Rooms [r0, r1) and their members: room r's clients are r, r + rooms, r + 2 rooms, ...
        const int r0 = o.rooms * w / n, r1 = o.rooms * (w + 1) / n;
        int clients = 0;
        for (int i = 0; i < o.clients; ++i) clients += (i % o.rooms >= r0 && i % o.rooms < r1) ? 1 : 0;
        int ready[2], go[2], out[2];
        if (pipe(ready) != 0 || pipe(go) != 0 || pipe(out) != 0) return {};
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            close(go[1]);
            close(out[0]);
            for (int k = 0; k < w; ++k) {
                close(workers[static_cast<size_t>(k)].ready);
                close(workers[static_cast<size_t>(k)].go);
                close(workers[static_cast<size_t>(k)].out);
            }
            if (!o.clientCpus.empty()) pinTo({o.clientCpus[static_cast<size_t>(w) % o.clientCpus.size()]});
            Options sub = o;
            sub.clients = clients;
            sub.rooms = r1 - r0;
            sub.tag = fmt::format("{} w{}", o.tag, w);
            sub.sourceBase = static_cast<size_t>(clientsBefore);
            const Sync sync{ready[1], go[0]};
            Result r = runRooms(sub, servers, nullptr, &sync);
            const uint64_t head[5] = {r.received, r.drops, static_cast<uint64_t>(r.joined), r.latencies.size(),
                                      r.crossJoins.size()};
            std::vector<float> ms(r.latencies.begin(), r.latencies.end());
            ms.insert(ms.end(), r.crossJoins.begin(), r.crossJoins.end());
            const bool ok =
                writeAll(out[1], head, sizeof head) && writeAll(out[1], ms.data(), ms.size() * sizeof(float));
            _exit(ok ? 0 : 1);
        }
        close(ready[1]);
        close(go[0]);
        close(out[1]);
        workers[static_cast<size_t>(w)] = {pid, ready[0], go[1], out[0]};
        clientsBefore += clients;
    }
    for (Worker& w : workers) {
        char b = 0;
        if (read(w.ready, &b, 1) != 1) fmt::print(stderr, "roombench: a client process ended before its run\n");
    }
    const double cpu0 = child ? cpuOf(child->pid) : 0;
    for (Worker& w : workers) {
        const char b = 1;
        if (write(w.go, &b, 1) != 1) fmt::print(stderr, "roombench: a client process is gone\n");
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds + 0.5));
    const double cpu1 = child ? cpuOf(child->pid) : 0;
    const long rss = child ? rssKbOf(child->pid) : 0;
    Result all;
    std::vector<double> latencies;
    for (Worker& w : workers) {
        uint64_t head[5] = {};
        if (readAll(w.out, head, sizeof head)) {
            std::vector<float> ms(head[3] + head[4]);
            if (readAll(w.out, ms.data(), ms.size() * sizeof(float))) {
                latencies.insert(latencies.end(), ms.begin(), ms.begin() + static_cast<long>(head[3]));
                all.crossJoins.insert(all.crossJoins.end(), ms.begin() + static_cast<long>(head[3]), ms.end());
            }
            all.received += head[0];
            all.drops += head[1];
            all.joined += static_cast<int>(head[2]);
        }
        close(w.ready);
        close(w.go);
        close(w.out);
        waitpid(w.pid, nullptr, 0);
    }
    if (all.joined < o.clients) fmt::print(stderr, "roombench: only {} of {} clients joined\n", all.joined, o.clients);
    all.relayedPerSecond = static_cast<double>(all.received) / o.seconds;
    all.max = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end()) * 1000;
    all.p50 = percentile(latencies, 0.5) * 1000;
    all.p99 = percentile(latencies, 0.99) * 1000;
    if (child) {
        all.haveServer = true;
        all.cpuPerMessageUs = all.received ? (cpu1 - cpu0) / static_cast<double>(all.received) * 1e6 : 0;
        fmt::print("server: cpu={:.2f}s ({:.0f}% of one core) rss_kb at the end of the run {}; {} client processes\n",
                   cpu1 - cpu0, (cpu1 - cpu0) / (o.seconds + 0.5) * 100, rss, n);
    }
    return all;
}

// The echo: the same clients and stream traffic over bare ENet, each message coming back to its
// sender. Latency is the round trip, the same two hops as a relay.
Result runEcho(const Options& o, uint16_t port, const Child& child) {
    struct Raw {
        ENetHost* host = nullptr;
        ENetPeer* peer = nullptr;
        bool up = false;
        double next = 0;
    };
    enet_initialize();
    std::vector<Raw> raws(static_cast<size_t>(o.clients));
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    for (Raw& r : raws) {
        r.host = clientHost(o.source(static_cast<size_t>(&r - raws.data())));
        r.peer = enet_host_connect(r.host, &address, kChannelCount, 0);
    }
    const int threads = std::max(1, std::min(o.threads, o.clients));
    std::vector<Tally> tallies(static_cast<size_t>(threads));
    std::atomic<int> phase{0}, up{0};
    auto work = [&](size_t b, size_t e, Tally& tally) {
        const double period = 1.0 / o.hz;
        Limits limits = Limits::fromServer();
        while (phase.load() < 3) {
            const double t = now();
            for (size_t i = b; i < e; ++i) {
                Raw& r = raws[i];
                ENetEvent ev;
                while (enet_host_service(r.host, &ev, 0) > 0) {
                    if (ev.type == ENET_EVENT_TYPE_CONNECT && !r.up) {
                        enet_peer_throttle_configure(r.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                                     ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
                        r.up = true;
                        ++up;
                    }
                    if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                        Message m;
                        std::string error;
                        const msg::StreamEvent* s = nullptr;
                        if (phase.load() == 1 || phase.load() == 2)
                            if (decode(ev.packet->data, ev.packet->dataLength, limits, m, error) &&
                                (s = std::get_if<msg::StreamEvent>(&m)) && s->values.size() == 6)
                                if (const double* sent = std::get_if<double>(&s->values[5])) {
                                    tally.latencies.push_back(now() - *sent);
                                    ++tally.received;
                                    ++tally.streamsHeard;
                                }
                        enet_packet_destroy(ev.packet);
                    }
                }
                if (phase.load() == 1 && r.up && t >= r.next) {
                    Bytes bytes =
                        encode(msg::StreamEvent{static_cast<int32_t>(i), 1001, state(t, static_cast<int>(i))});
                    enet_peer_send(r.peer, kStreamChannel, enet_packet_create(bytes.data(), bytes.size(), 0));
                    ++tally.streamsExpected;
                    r.next = t + period;
                }
                enet_host_flush(r.host);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    std::vector<std::thread> pool;
    const size_t per = (raws.size() + threads - 1) / threads;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work, std::min(raws.size(), per * t), std::min(raws.size(), per * (t + 1)),
                          std::ref(tallies[t]));
    const double deadline = now() + 30;
    while (up.load() < o.clients && now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double start = now() + 0.2;
    for (size_t i = 0; i < raws.size(); ++i) raws[i].next = start + (i % 997) / 997.0 / o.hz;
    const double cpu0 = cpuOf(child.pid);
    phase = 1;
    std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds + 0.2));
    phase = 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double cpu1 = cpuOf(child.pid);
    phase = 3;
    for (auto& t : pool) t.join();
    Result r = summarise(tallies, o.seconds, &Tally::received);  // every echo is a stream's
    r.haveServer = true;
    r.cpuPerMessageUs = r.received ? (cpu1 - cpu0) / static_cast<double>(r.received) * 1e6 : 0;
    fmt::print("echo server: cpu={:.2f}s ({:.0f}% of one core)\n", cpu1 - cpu0,
               (cpu1 - cpu0) / (o.seconds + 0.5) * 100);
    for (Raw& raw : raws) {
        enet_peer_disconnect_now(raw.peer, 0);
        enet_host_destroy(raw.host);
    }
    return r;
}

// The floor under any relay: the CPU one bare loopback UDP send of a relayed datagram's size
// costs, sent as ENet sends (sendmsg to an address), with a thread taking them in at the other
// end. Five rounds: their median and range, in microseconds.
struct Floor {
    double median = 0, lo = 0, hi = 0;
};
double threadCpu() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}
Floor udpSendFloor(size_t bytes) {
    Floor f;
    const int rx = socket(AF_INET, SOCK_DGRAM, 0), tx = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof to;
    if (rx < 0 || tx < 0 || bind(rx, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 ||
        getsockname(rx, reinterpret_cast<sockaddr*>(&to), &len) != 0) {
        if (rx >= 0) ::close(rx);
        if (tx >= 0) ::close(tx);
        return f;
    }
    timeval tv{0, 100000};
    setsockopt(rx, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::atomic<bool> done{false};
    std::thread drain([&] {
        char buf[2048];
        while (!done.load()) (void)recv(rx, buf, sizeof buf, 0);
    });
    std::vector<char> payload(bytes, 'x');
    std::vector<double> rounds;
    for (int round = 0; round < 5; ++round) {
        constexpr int kSends = 20000;
        const double c0 = threadCpu();
        for (int i = 0; i < kSends; ++i) {
            iovec io{payload.data(), payload.size()};
            msghdr m{};
            m.msg_name = &to;
            m.msg_namelen = sizeof to;
            m.msg_iov = &io;
            m.msg_iovlen = 1;
            (void)sendmsg(tx, &m, MSG_NOSIGNAL);
        }
        rounds.push_back((threadCpu() - c0) / kSends * 1e6);
    }
    done = true;
    drain.join();
    ::close(rx);
    ::close(tx);
    std::sort(rounds.begin(), rounds.end());
    return {rounds[rounds.size() / 2], rounds.front(), rounds.back()};
}

void report(const char* mode, const Options& o, const Result& r) {
    fmt::print("{}: max_ms={:.3f}{}\n", mode, r.max,
               r.haveServer ? fmt::format(" cpu_us_per_msg={:.3f}", r.cpuPerMessageUs)
                            : std::string(" (server figures: n/a)"));
}

// ---- hostile clients, for soaks ---------------------------------------------------------------------

// Until `seconds` have passed: `silent` connections that never say hello (connecting again when
// dropped); `squat` clients that create a room with a long time-to-live and vanish, again and
// again; `lobby` clients that fill their rooms' lobby properties and rewrite them, beside lobby
// clients that never read. Prints what it did.
int runAttack(const Options& o, const std::string& host, uint16_t port) {
    ENetAddress server{};
    enet_address_set_host(&server, host.c_str());
    server.port = port;
    const double end = now() + o.seconds;
    uint64_t actions = 0;
    if (o.attack == "silent") {
        std::vector<ENetHost*> hosts;
        for (int i = 0; i < o.clients; ++i)
            if (ENetHost* h = clientHost(o.source(static_cast<size_t>(i)))) hosts.push_back(h);
        for (ENetHost* h : hosts) enet_host_connect(h, &server, kChannelCount, 0);
        while (now() < end) {
            for (ENetHost* h : hosts) {
                ENetEvent e;
                while (enet_host_service(h, &e, 0) > 0) {
                    if (e.type == ENET_EVENT_TYPE_DISCONNECT) enet_host_connect(h, &server, kChannelCount, 0);
                    if (e.type == ENET_EVENT_TYPE_CONNECT) ++actions;
                    if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (ENetHost* h : hosts) enet_host_destroy(h);
    } else if (o.attack == "squat" || o.attack == "lobby") {
        const bool lobby = o.attack == "lobby";
        std::vector<std::unique_ptr<Client>> clients(static_cast<size_t>(o.clients));
        ClientListener ignore;
        RoomOptions ro;
        ro.playerTtlMs = 300000;
        Table big;
        for (int k = 0; k < 16; ++k) {
            ro.lobbyKeys.push_back(fmt::format("key{:02}", k));
            big[ro.lobbyKeys.back()] = std::string(500, static_cast<char>('a' + k));
        }
        uint64_t n = 0;
        while (now() < end) {
            for (size_t i = 0; i < clients.size(); ++i) {
                auto& c = clients[i];
                if (!c || c->state() == ClientState::Disconnected) {
                    c = std::make_unique<Client>();
                    c->setSourceAddress(o.source(i));
                    c->connect(host, port, "soak", fmt::format("{} {}", o.attack, i));
                }
                c->pump();
                if (!lobby || i % 2 == 0) c->deliver(ignore);  // odd lobby clients never read
                if (c->state() == ClientState::InLobby && (!lobby || i % 2 == 0))
                    c->createRoom(fmt::format("{} {}", o.attack, n++), ro);
                if (c->inRoom()) {
                    ++actions;
                    if (!lobby) {
                        c->dropConnection();
                    } else {
                        Table part;
                        for (int k = 0; k < 4; ++k) part[ro.lobbyKeys[(actions + k) % 16]] = big[ro.lobbyKeys[k]];
                        c->setRoomProps(part);
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(lobby ? 50 : 5));
        }
    } else {
        fmt::print(stderr, "roombench: --attack is silent, squat or lobby\n");
        return 2;
    }
    fmt::print("attack={} clients={} actions={}\n", o.attack, o.clients, actions);
    return 0;
}

// `n` lobby clients one after another, each timed to holding the whole room list (the first list
// it is sent is whole): from its connect (the transport's handshake, the hello, the list), and from
// the server's welcome (sent just before the list).
int runLobbyProbe(const Options& o, const std::string& host, uint16_t port, int n) {
    struct Probe : ClientListener {
        double up = -1, listed = -1;
        size_t rooms = 0;
        const Client* client = nullptr;
        void onConnected() override { up = now(); }  // the welcome
        void onLobby() override {
            if (listed >= 0) return;
            listed = now();
            rooms = client->roomList().size();
        }
    };
    std::vector<double> ms, whole;
    size_t rooms = 0;
    for (int i = 0; i < n; ++i) {
        Client c;
        Probe p;
        p.client = &c;
        c.setSourceAddress(o.source(static_cast<size_t>(i)));
        const double start = now();
        if (!c.connect(host, port, "soak", fmt::format("probe {}", i))) return 1;
        const double deadline = now() + 10;
        while (p.listed < 0 && now() < deadline && c.state() != ClientState::Disconnected) {
            c.pump();
            c.deliver(p);
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        if (p.listed >= 0 && p.up >= 0) {
            ms.push_back((p.listed - p.up) * 1000);
            whole.push_back((p.listed - start) * 1000);
            rooms = p.rooms;
        }
        c.disconnect();
        for (int k = 0; k < 20; ++k) {
            c.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (ms.empty()) {
        fmt::print("lobby_probe: no client got a list\n");
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    std::sort(whole.begin(), whole.end());
    fmt::print(
        "lobby_probe clients={} rooms_listed={} welcome_to_list_ms median={:.3f} [{:.3f}-{:.3f}] "
        "connect_to_list_ms median={:.3f} [{:.3f}-{:.3f}]\n",
        ms.size(), rooms, ms[ms.size() / 2], ms.front(), ms.back(), whole[whole.size() / 2], whole.front(),
        whole.back());
    return 0;
}

bool parseEndpoint(const std::string& text, Endpoint& e) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 == text.size() ||
        text.find_first_not_of("0123456789", colon + 1) != std::string::npos || text.size() - colon > 6)
        return false;
    const int port = std::stoi(text.substr(colon + 1));
    if (port < 1 || port > 65535) return false;
    e.host = text.substr(0, colon);
    e.port = static_cast<uint16_t>(port);
    return true;
}

std::string line(const Options& o, const Result& r) {
    return fmt::format("clients={} rooms={} relayed/s={:.0f} p50_ms={:.3f} p99_ms={:.3f} drops={}", o.clients,
                       o.echo ? 0 : o.rooms, r.relayedPerSecond, r.p50, r.p99, r.drops);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{"pawbrook-roombench: load on the room server"};
    app.add_option("--server", o.server, "HOST:PORT of a running server (default: one in a child process)");
    app.add_option("--clients", o.clients, "simulated clients")->capture_default_str()->check(CLI::Range(1, 4000));
    app.add_option("--rooms", o.rooms, "rooms they share")->capture_default_str()->check(CLI::Range(1, 4000));
    app.add_option("--hz", o.hz, "stream updates per second per client")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 1000.0));
    app.add_option("--seconds", o.seconds, "length of the measured run")
        ->capture_default_str()
        ->check(CLI::Range(0.5, 3600.0));
    app.add_option("--threads", o.threads, "client threads")->capture_default_str()->check(CLI::Range(1, 64));
    app.add_flag("--echo", o.echo, "a bare ENet echo server and clients instead of the room server");
    app.add_flag("--compare", o.compare, "the room server, then the echo, and the ratio of their costs per message");
    app.add_option("--tick", o.tick, "seconds between the child server's sends under load (0: after every receive)")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 0.1));
    app.add_option("--attack", o.attack, "silent|squat|lobby: hostile clients on --server for --seconds");
    app.add_option("--servers", o.servers, "HOST:PORT,... of running servers sharing a directory")->delimiter(',');
    app.add_option("--procs", o.procs, "processes the clients are spread over, each with its share of the rooms")
        ->capture_default_str()
        ->check(CLI::Range(1, 64));
    app.add_option("--server-cpu", o.serverCpu, "the CPU the child server (and echo) runs on");
    app.add_option("--client-cpus", o.clientCpus, "CPUs of the load tool, one per client process in turn")
        ->delimiter(',');
    int lobbyProbe = 0;
    app.add_option("--lobby-probe", lobbyProbe,
                   "N lobby clients on --server, one after another: hello to holding the whole room list");
    std::string sources;
    app.add_option("--source", sources,
                   "local addresses the clients send from, in turn: IP or FIRST-LAST (loopback holds 127.0.0.0/8)");
    CLI11_PARSE(app, argc, argv);
    pinTo(o.clientCpus);
    if (!sources.empty() && !parseSources(sources, o.sources)) {
        fmt::print(stderr, "roombench: --source takes IP or FIRST-LAST, at most 65,536 addresses: {}\n", sources);
        return 2;
    }
    if (o.rooms > o.clients) o.rooms = o.clients;
    if ((o.echo || o.compare) && !o.server.empty()) {
        fmt::print(stderr, "roombench: --echo and --compare run their own servers; drop --server\n");
        return 2;
    }
    if (lobbyProbe > 0) {
        Endpoint e;
        if (!parseEndpoint(o.server, e)) {
            fmt::print(stderr, "roombench: --lobby-probe needs --server HOST:PORT\n");
            return 2;
        }
        if (enet_initialize() != 0) return 1;
        return runLobbyProbe(o, e.host, e.port, lobbyProbe);
    }
    if (!o.attack.empty()) {
        const size_t colon = o.server.rfind(':');
        if (colon == std::string::npos) {
            fmt::print(stderr, "roombench: --attack needs --server HOST:PORT\n");
            return 2;
        }
        if (enet_initialize() != 0) return 1;
        return runAttack(o, o.server.substr(0, colon), static_cast<uint16_t>(std::stoi(o.server.substr(colon + 1))));
    }
    const int maxPeers = std::min(4095, o.clients + 16);
    const double maxRate = std::max(400.0, o.hz * 4);

    // A relayed stream update as it goes out: the message, ENet's header and send command.
    const Floor floor = udpSendFloor(encode(msg::StreamEvent{1, 1001, state(1, 1)}).size() + 16);
    Result relay, echo;
    if (o.echo || o.compare) {
        Child c = startChild(true, maxPeers, maxRate, o.tick, o.serverCpu);
        if (!c.port) return 1;
        Options e = o;
        e.echo = true;
        echo = runEcho(e, c.port, c);
        stopChild(c);
        report("echo", e, echo);
        if (o.compare) fmt::print("echo line: {}\n", line(e, echo));
        if (!o.compare) {
            fmt::print("{}\n", line(e, echo));
            return 0;
        }
    }
    if (!o.servers.empty()) {
        if (o.echo || o.compare || !o.server.empty()) {
            fmt::print(stderr, "roombench: --servers goes alone, without --server, --echo or --compare\n");
            return 2;
        }
        std::vector<Endpoint> all;
        for (const std::string& text : o.servers) {
            Endpoint e;
            if (!parseEndpoint(text, e)) {
                fmt::print(stderr, "roombench: --servers takes HOST:PORT,...: {}\n", text);
                return 2;
            }
            all.push_back(e);
        }
        const int n = static_cast<int>(all.size());
        // One server with an N-th of the load, then all of them with the whole of it.
        Options one = o;
        one.clients = std::max(1, o.clients / n);
        one.rooms = std::max(1, o.rooms / n);
        one.tag = "single";
        const Result alone =
            one.procs > 1 ? runProcesses(one, {all.front()}, nullptr) : runRooms(one, {all.front()}, nullptr);
        fmt::print("one server: {}\n", line(one, alone));
        Options spread = o;
        spread.tag = "spread";
        relay = spread.procs > 1 ? runProcesses(spread, all, nullptr) : runRooms(spread, all, nullptr);
        std::vector<double> joins = relay.crossJoins;
        const double jmax = joins.empty() ? 0 : *std::max_element(joins.begin(), joins.end());
        fmt::print("servers={} cross_server_joins={} join_p50_ms={:.2f} join_p99_ms={:.2f} join_max_ms={:.2f}\n", n,
                   joins.size(), percentile(joins, 0.5), percentile(joins, 0.99), jmax);
        if (alone.p99 > 0) fmt::print("p99_over_one_server={:.2f}\n", relay.p99 / alone.p99);
    } else if (!o.server.empty()) {
        Endpoint e;
        if (!parseEndpoint(o.server, e)) {
            fmt::print(stderr, "roombench: --server is HOST:PORT\n");
            return 2;
        }
        relay = o.procs > 1 ? runProcesses(o, {e}, nullptr) : runRooms(o, {e}, nullptr);
    } else {
        Child c = startChild(false, maxPeers, maxRate, o.tick, o.serverCpu);
        if (!c.port) {
            fmt::print(stderr, "roombench: the server did not start\n");
            return 1;
        }
        const Endpoint e{"127.0.0.1", c.port};
        relay = o.procs > 1 ? runProcesses(o, {e}, &c) : runRooms(o, {e}, &c);
        stopChild(c);
    }
    report("rooms", o, relay);
    if (o.compare && echo.cpuPerMessageUs > 0)
        fmt::print("relay_cost_over_echo={:.2f}\n", relay.cpuPerMessageUs / echo.cpuPerMessageUs);
    if (relay.haveServer && floor.median > 0)
        fmt::print("relay_us_per_msg={:.3f} udp_send_us={:.3f} (range {:.3f}-{:.3f}) relay_over_udp={:.2f}\n",
                   relay.cpuPerMessageUs, floor.median, floor.lo, floor.hi, relay.cpuPerMessageUs / floor.median);
    fmt::print("{}\n", line(o, relay));
    return 0;
}
