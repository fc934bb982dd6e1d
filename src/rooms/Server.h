#pragma once
// The room server: lobbies per game version, rooms, actors, properties, calls by name, network
// creation, streams, the shared clock and level synchronisation, over ENet. It enforces the
// access rules and limits and logs every refusal. A player whose connection is lost stays in its
// room, inactive, for the room's player time-to-live and may rejoin with its secret. Single-threaded: service() does
// all the work; ServerThread runs it beside a game or a tool.
#include "rooms/Directory.h"
#include "rooms/Protocol.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace pb::rooms {

using LogSink = std::function<void(const std::string&)>;
LogSink stderrSink();

struct ServerConfig {
    std::string host = "0.0.0.0";  // the address to listen on
    uint16_t port = 7797;          // 0: any free port (port() tells which)
    int maxRooms = 1000;           // rooms with a player connected and heard from (see quietRoomMs)
    int maxRoomsPerAddress = 16;   // rooms at once created from one IP address
    int maxPlayersPerRoom = 16;
    int maxPeers = 4000;
    int maxPeersPerAddress = 32;  // connections from one IP address; more are not answered
    int helloTimeoutMs = 5000;    // a connection that has not said hello by then is dropped
    // A room none of whose players has been heard from for this long (its creator gone without a
    // word, not yet timed out) holds no place of the room limit; nor does one whose players are
    // all lost. A connected client is heard at least twice a second (its acknowledgements).
    int quietRoomMs = 3000;
    Limits limits;                                                     // on everything a client sends
    double maxRate = 400;                                              // messages per second per peer, sustained
    double rateBurst = 800;                                            // and in one burst
    std::vector<std::string> networkPrefabs = kDefaultNetworkPrefabs;  // the only ones a client may create
    int maxObjectsPerActor = kMaxObjectsPerActor;                      // created objects one actor has at once
    int maxBuffered = 2000;                                            // buffered calls and created objects per room
    size_t maxBufferedBytes = 1 << 20;                   // and the bytes they and the last stream states take
    std::vector<std::string> masterOnlyKeys{"RefTime"};  // room properties only the master writes
    int maxPlayerTtlMs = 300000;                         // caps a room's player time-to-live
    int peerTimeoutMs = 10000;    // a silent connection counts as lost after this; 0: ENet's own (5 to 30 s)
    double lobbyInterval = 0.25;  // seconds between room-list updates to the lobby
    double tick = 0.001;  // under load, seconds between sends (what arrives meanwhile goes out together); 0: none
    size_t maxLobbyBytes = 1024;       // lobby-visible property bytes of one room in the list; later keys are left out
    size_t maxUnsentBytes = 4u << 20;  // reliable data queued for one client; beyond it the client is disconnected
    double statsInterval = 60;         // seconds between stats lines; 0: none
    DirectoryConfig directory;         // a room directory shared with other servers; no url: none
};

struct ServerStats {
    int peers = 0;          // connections, greeted or not
    int silent = 0;         // of those, the ones that have not said hello yet
    size_t stateBytes = 0;  // the rooms' buffered calls, created objects and last stream states
    int rooms = 0;
    uint64_t messagesIn = 0;
    uint64_t messagesOut = 0;  // packets sent, one per receiving peer
    uint64_t streamsRelayed = 0;
    uint64_t refusals = 0;
    uint64_t kicks = 0;
    uint64_t redirects = 0;  // operations sent on to another server of the directory
};

// The process's memory: what the allocator has handed out and not had back, and what is resident.
struct MemoryUse {
    long heapKb = 0;
    long rssKb = 0;
};
MemoryUse memoryUse();

class Server {
public:
    explicit Server(ServerConfig config, LogSink log = stderrSink());
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the port. False with the reason when it cannot (the port is taken).
    bool start(std::string& error);
    uint16_t port() const { return port_; }
    const ServerConfig& config() const { return config_; }

    // Handles what arrived, waiting up to `timeoutMs` for the first event, and sends what is due.
    void service(int timeoutMs);
    // Services until `stop` is set, then shuts down. `statsRequest`, when set, prints a stats line.
    // `drainRequest`, when set, starts a drain.
    void run(const std::atomic<bool>& stop, std::atomic<bool>* statsRequest = nullptr,
             std::atomic<bool>* drainRequest = nullptr);
    // Tells every client the server is going, gives them up to `graceMs` to go, and closes.
    void shutdown(int graceMs = 500);
    // Takes no new rooms from now on (creates go to another server of the directory, or are
    // refused); run() returns once the last room has closed.
    void drain();
    bool draining() const;

    double now() const;  // the shared clock: seconds since start
    ServerStats stats() const;
    // The lobby of `version` as it stands now (its clients are told within the lobby interval).
    msg::Lobby lobby(const std::string& version) const;
    // "stats peers=3 silent=0 rooms=1 in/s=12.0 out/s=30.5 actors=3 inactive=0 heap_kb=900 rss_kb=6100":
    // rates over the time since the last line, counts and memory as they stand.
    std::string statsLine();

private:
    struct Peer;
    struct Room;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    ServerConfig config_;
    uint16_t port_ = 0;
};

// A server on its own thread, for a game that hosts in-process and for the tools.
class ServerThread {
public:
    ServerThread() = default;
    ~ServerThread() { stop(); }
    bool start(ServerConfig config, std::string& error, LogSink log = stderrSink());
    void stop();
    bool running() const { return server_ != nullptr; }
    uint16_t port() const { return server_ ? server_->port() : 0; }
    Server* server() { return server_.get(); }
    // CPU seconds the server thread has used (0 when not running).
    double cpuSeconds() const;

private:
    std::unique_ptr<Server> server_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

}  // namespace pb::rooms
