#pragma once
// The room directory several room servers share in Redis: each server registers itself (its
// public address, load, and per game version its lobby: visible rooms, players online, room
// count) under a key that expires unless refreshed, and holds the names of its rooms in a set of
// its own with the same expiry. A server that dies drops out with its rooms when its keys expire.
// Room names are claimed in one atomic script against every live server's set, so that no two
// servers hold a room of the same name.
//
// A thread of its own refreshes the registration and reads everyone else's, so that the server's
// loop never waits on Redis except for a claim at a create (bounded by a short timeout). When
// Redis cannot be reached the view is empty: the server serves its own rooms only until it is
// back, and registers again then. Entries that do not decode, or whose address is outside the
// allowed networks, are ignored with a log line.
#include "rooms/Protocol.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace pb::rooms {

// An IPv4 network, "10.0.0.0/8"; a plain address is a /32.
struct Cidr {
    uint32_t network = 0;  // host order
    int bits = 32;
    static std::optional<Cidr> parse(const std::string& text);
    bool contains(uint32_t address) const;
};
// "a.b.c.d:port" with an IPv4 literal and a port 1..65535; false for anything else.
bool parseAddress(const std::string& text, uint32_t& ip, uint16_t& port);
// Loopback and the networks of this machine's IPv4 interfaces.
std::vector<Cidr> localNetworks();

// redis://HOST:PORT[/DB]
struct RedisUrl {
    std::string host;
    uint16_t port = 6379;
    int db = 0;
    static std::optional<RedisUrl> parse(const std::string& text);
};

struct DirectoryConfig {
    std::string url;               // redis://HOST:PORT[/DB]; empty: no directory
    std::string password;          // for AUTH; never logged
    std::string publicAddress;     // "host:port" clients are sent to; also the server's id
    std::vector<Cidr> allow;       // addresses a redirect may name; empty: localNetworks()
    double refreshInterval = 0.5;  // seconds between refreshes
    int ttlMs = 2000;              // a registration not refreshed for this long is gone
    int timeoutMs = 250;           // connect and command timeout
};

// What one server tells the others.
struct DirectoryEntry {
    std::string address;
    bool draining = false;
    int players = 0;     // connections
    int roomsInUse = 0;  // rooms holding a place of its room limit
    int maxRooms = 0;
    std::map<std::string, msg::Lobby> lobbies;            // by game version: every room, hidden ones too
    std::map<std::string, std::set<std::string>> hidden;  // by game version: the rooms the list does not show
};
Bytes encodeEntry(const DirectoryEntry& e);
bool decodeEntry(const std::string& bytes, DirectoryEntry& out, std::string& error);

// Everyone else's entries as last read.
struct DirectoryView {
    bool reachable = false;
    uint64_t generation = 0;             // grows with every read that changed something
    std::vector<DirectoryEntry> others;  // valid and allowed entries of the other servers
};

struct DirectoryStats {
    double rttMs = 0;       // the last refresh's round trip
    uint64_t commands = 0;  // Redis commands sent so far
    bool reachable = false;
};

class Directory {
public:
    using Log = std::function<void(const std::string&)>;
    Directory(DirectoryConfig config, Log log);
    ~Directory();
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    // Checks the configuration and starts the refresh thread (Redis may still be down).
    bool start(std::string& error);
    void stop();

    // The server's own entry and the keys ("version\nname") of its rooms, for the next refresh.
    void publish(DirectoryEntry entry, std::set<std::string> rooms);
    std::shared_ptr<const DirectoryView> view() const;

    enum class Claim { Ours, Taken, Unreachable, Settling };
    // Claims a room key for this server; Taken when a live server holds it; Settling for a moment
    // after Redis lost its data, while the servers register their rooms again.
    Claim claim(const std::string& roomKey);
    // Gives a closed room's name back (at the next refresh).
    void release(const std::string& roomKey);

    DirectoryStats stats() const;
    const DirectoryConfig& config() const { return config_; }
    bool allowed(const std::string& address) const;

private:
    struct Conn;
    void loop();
    bool refresh(Conn& c);
    void setView(std::shared_ptr<const DirectoryView> v);

    DirectoryConfig config_;
    RedisUrl url_;
    Log log_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    DirectoryEntry entry_;
    std::set<std::string> rooms_;
    std::vector<std::string> released_;
    bool rewriteRooms_ = true;  // the whole set again, after Redis was away
    std::shared_ptr<const DirectoryView> view_ = std::make_shared<DirectoryView>();
    std::map<std::string, std::string> lastBad_;  // server key -> why, said once
    std::unique_ptr<Conn> claimConn_;             // the server thread's own connection
    std::mutex claimMutex_;
    std::atomic<uint64_t> commands_{0};
    std::atomic<double> rttMs_{0};
    std::atomic<bool> reachable_{false};
    bool everReachable_ = false;
    bool registered_ = false;        // the refresh thread's: a registration went through
    std::set<std::string> clashes_;  // the refresh thread's: names another server holds too, said once
    bool saidDown_ = false;
};

}  // namespace pb::rooms
