#include "rooms/Server.h"

#include <enet/enet.h>
#include <enet/time.h>
#include <fmt/format.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace pb::rooms {

LogSink stderrSink() {
    return [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

namespace {
constexpr size_t kMaxOpName = 64;
constexpr size_t kMaxOutgoingPacket = ENET_HOST_DEFAULT_MAXIMUM_PACKET_SIZE;

// Text a client chose, for a log line: in double quotes, with quotes, backslashes and control
// characters escaped, so that it cannot end the line or pass for another.
std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') out += {'\\', c};
        else if (u < 0x20 || u == 0x7f) out += fmt::format("\\x{:02x}", u);
        else out += c;
    }
    return out + '"';
}

bool isMasterOnly(const std::vector<std::string>& keys, const std::string& k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
}

Secret newSecret() {
    Secret s{};
    size_t got = 0;
    while (got < s.size()) {
        const ssize_t n = getrandom(s.data() + got, s.size() - got, 0);
        if (n > 0) got += static_cast<size_t>(n);
        else if (errno != EINTR) break;
    }
    if (got < s.size()) {
        std::random_device device;
        for (uint8_t& b : s) b = static_cast<uint8_t>(device());
    }
    return s;
}

// Looks at every byte whatever the first difference, so the time taken tells nothing.
bool sameSecret(const Secret& a, const Secret& b) {
    uint8_t diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff = static_cast<uint8_t>(diff | (a[i] ^ b[i]));
    return diff == 0;
}
}  // namespace

struct Server::Peer {
    ENetPeer* peer = nullptr;
    uint32_t id = 0;
    bool hello = false;
    bool kicked = false;
    std::string version;
    std::string nickname;
    Room* room = nullptr;
    int32_t actor = 0;
    double tokens = 0;
    double lastRefill = 0;
    double connectedAt = 0;
    std::string address;   // the IP address it connects from
    double lastHeard = 0;  // server time of its last message
    bool listed = false;   // has the lobby's whole list, so is sent what changes in it
    std::string label() const {
        return nickname.empty() ? fmt::format("peer {}", id) : fmt::format("peer {} ({})", id, nickname);
    }
};

struct Server::Room {
    // An actor; while its player's time-to-live runs after a lost connection it has no peer.
    struct Member {
        Peer* peer = nullptr;
        Table props;
        std::string nickname;
        Secret secret{};
        double expires = 0;  // server time at which an inactive actor leaves
        bool active() const { return peer != nullptr; }
    };
    struct Buffered {
        bool creation;  // a created object, else a buffered call
        int32_t sender;
        int32_t viewId;  // the object's first view, or the call's view
        Bytes bytes;     // the event as sent to joiners
    };
    struct Object {
        int32_t owner;
        std::vector<int32_t> viewIds;
    };
    std::string name;
    std::string version;
    RoomOptions options;
    Table props;
    std::map<int32_t, Member> members;  // by actor number: the lowest active one present is the master
    int32_t nextActor = 1;
    int32_t master = 0;
    std::deque<Buffered> buffered;
    size_t bufferedBytes = 0;
    std::map<int32_t, Object> objects;  // by first view id
    std::unordered_set<int32_t> viewsInUse;
    std::unordered_map<int32_t, Bytes> lastStream;  // by view id
    size_t streamBytes = 0;                         // what lastStream holds, counted in the buffer limit
    bool streamStateCut = false;                    // said once in the log
    std::string level;
    std::string creatorAddress;  // where the creating connection came from
    uint64_t order = 0;          // creation order, for the lobby list
    std::set<int32_t> expired;   // actors whose time-to-live ran out, to say so to a late rejoin
};

// A version's lobby as its clients were last told it.
struct LobbyView {
    std::map<uint64_t, RoomListing> rooms;  // the visible ones, by creation order
    int online = 0;
    int roomCount = 0;
    ENetPacket* snapshot = nullptr;  // the whole of it as one message, once someone needed it
};

struct Server::Impl {
    Server& self;
    ENetHost* host = nullptr;
    LogSink log;
    std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
    std::map<std::string, std::unique_ptr<Room>> rooms;  // by version + '\n' + name
    // Inactive actors by the server time they leave at: room key, actor.
    std::multimap<double, std::pair<std::string, int32_t>> expiries;
    uint32_t nextPeerId = 1;
    uint64_t nextRoomOrder = 1;
    int peerCount = 0;
    int greeted = 0;  // peers that said hello
    double lastSilentSweep = 0;
    double lastFlush = -1e9;
    bool lobbyDirty = true;
    std::map<std::string, LobbyView> lobbies;  // by version
    double lastListMs = 0;                     // the time the last whole list took to build and encode
    size_t lastListRooms = 0;                  // and the rooms it held
    std::map<std::string, int> online;         // greeted connections by version, kicked ones not
    double lastLobby = -1e9;
    double lastStats = 0;
    uint64_t statsIn = 0, statsOut = 0;
    ServerStats stats;
    uint64_t randomState = 0x9e3779b97f4a7c15ull;
    // The directory shared with other servers (none by default), and what it said last.
    std::unique_ptr<Directory> dir;
    std::shared_ptr<const DirectoryView> dirView = std::make_shared<DirectoryView>();
    uint64_t dirGeneration = 0;
    double lastPublish = -1e9;
    std::map<std::string, uint64_t> remoteOrder;  // other servers' rooms by key: their place after ours
    uint64_t nextRemoteOrder = uint64_t{1} << 62;
    std::mutex dirLogMutex;
    std::vector<std::string> dirLog;  // the directory thread's lines, logged from the server's
    bool draining = false;
    uint64_t statsRedirects = 0, statsCommands = 0;

    explicit Impl(Server& s) : self(s) {}
    const ServerConfig& cfg() const { return self.config_; }
    double now() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch).count(); }

    // ---- sending ----
    // What ENet still holds for the peer to send, in bytes, counted up to `limit`.
    static size_t unsent(const ENetPeer& peer, size_t limit) {
        size_t n = 0;
        for (const ENetListNode* i = peer.outgoingCommands.sentinel.next;
             i != &peer.outgoingCommands.sentinel && n <= limit; i = i->next) {
            const auto* c = reinterpret_cast<const ENetOutgoingCommand*>(i);
            if (c->packet) n += c->fragmentLength;
        }
        return n;
    }
    // A client that does not take what it is sent is not given more without end.
    bool keepsUp(Peer& p, size_t more) {
        if (unsent(*p.peer, cfg().maxUnsentBytes) + more <= cfg().maxUnsentBytes) return true;
        kick(p, Code::TooMany, fmt::format("cannot keep up: over {} bytes unsent", cfg().maxUnsentBytes));
        return false;
    }

    void sendPacket(Peer& p, ENetPacket* packet, uint8_t channel) {
        // ENet has one packet limit for both ways; what the server sends (a room snapshot, the
        // lobby list) may be bigger than what it takes from a client.
        const size_t incoming = host->maximumPacketSize;
        host->maximumPacketSize = kMaxOutgoingPacket;
        if (enet_peer_send(p.peer, channel, packet) == 0) ++stats.messagesOut;
        host->maximumPacketSize = incoming;
    }
    ENetPacket* packetOf(const Bytes& b, bool reliable) {
        return enet_packet_create(b.data(), b.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    }
    void send(Peer& p, const Message& m, bool reliable = true) {
        ENetPacket* packet = packetOf(encode(m), reliable);
        sendPacket(p, packet, reliable ? kReliableChannel : kStreamChannel);
        if (packet->referenceCount == 0) enet_packet_destroy(packet);
    }
    // One packet shared by every active receiver; returns how many it went to.
    int sendToRoom(Room& r, const Bytes& b, int32_t except, bool reliable = true) {
        ENetPacket* packet = packetOf(b, reliable);
        int receivers = 0;
        for (auto& [actor, m] : r.members)
            if (actor != except && m.active()) {
                sendPacket(*m.peer, packet, reliable ? kReliableChannel : kStreamChannel);
                ++receivers;
            }
        if (packet->referenceCount == 0) enet_packet_destroy(packet);
        return receivers;
    }
    // Stream updates go out at the end of the tick, all at once: ENet puts the commands queued
    // for one peer before a flush in one datagram, so a client gets one datagram per tick with
    // every update due to it. Reliable messages keep their order among themselves and go at once.
    struct Due {
        ENetPeer* peer;
        uint32_t id;  // the connection it was meant for, should the slot be reused meanwhile
        const Room* room;
        ENetPacket* packet;
    };
    std::vector<Due> due;
    std::vector<ENetPacket*> held;  // one reference each until sent
    int relayAtTickEnd(Room& r, const Bytes& b, int32_t except) {
        ENetPacket* packet = packetOf(b, false);
        ++packet->referenceCount;
        held.push_back(packet);
        int receivers = 0;
        for (auto& [actor, m] : r.members)
            if (actor != except && m.active()) {
                due.push_back({m.peer->peer, m.peer->id, &r, packet});
                ++receivers;
            }
        return receivers;
    }
    void sendDue() {
        for (const Due& d : due) {
            auto* p = static_cast<Peer*>(d.peer->data);
            if (p && p->id == d.id && p->room == d.room && !p->kicked) sendPacket(*p, d.packet, kStreamChannel);
        }
        due.clear();
        for (ENetPacket* packet : held)
            if (--packet->referenceCount == 0) enet_packet_destroy(packet);
        held.clear();
    }

    // ENet walks its peer table on every pass that sends; only the part the load needs is walked.
    // A new connection takes the lowest free slot of that part, so it grows well ahead of the
    // connections, and shrinks when its upper part has long been free.
    size_t slots = 0;  // the table as allocated
    double lastFit = -1e9;
    void fitPeerTable(bool force = false) {
        const double t = now();
        if (!force && t - lastFit < 0.01) return;
        lastFit = t;
        size_t used = 0, top = 0;
        for (size_t i = 0; i < host->peerCount; ++i)
            if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED) {
                ++used;
                top = i + 1;
            }
        const size_t want = std::min(slots, std::max<size_t>(used + used / 2 + 64, 256));
        if (want > host->peerCount) host->peerCount = want;
        else if (want * 2 < host->peerCount) host->peerCount = std::max(want, top);
    }

    void refuse(Peer& p, MsgType op, Code code, const std::string& why) {
        ++stats.refusals;
        log(fmt::format("refused {} from {}: {}", typeName(op), p.label(), why));
        send(p, msg::Refused{static_cast<int32_t>(op), code, why});
    }
    void kick(Peer& p, Code code, const std::string& why) {
        if (p.kicked) return;
        ++stats.kicks;
        log(fmt::format("disconnecting {}: {}", p.label(), why));
        if (p.hello && !p.kicked) --online[p.version];
        p.kicked = true;
        send(p, msg::Goodbye{code, why});
        leaveRoom(p, false);
        enet_peer_disconnect_later(p.peer, static_cast<uint32_t>(code));
    }

    // ---- rooms ----
    static std::string key(const std::string& version, const std::string& name) { return version + '\n' + name; }
    int capacity(const Room& r) const {
        return r.options.maxPlayers > 0 ? std::min(r.options.maxPlayers, cfg().maxPlayersPerRoom)
                                        : cfg().maxPlayersPerRoom;
    }

    static int32_t lowestActive(const Room& r) {
        for (const auto& [actor, m] : r.members)
            if (m.active()) return actor;
        return 0;
    }

    // The room as a joiner gets it: `Joined` with a fresh rejoin secret, then what came before.
    void sendRoom(Peer& p, Room& r, bool created) {
        Room::Member& self = r.members[p.actor];
        self.secret = newSecret();
        msg::Joined j{r.name, p.actor, created, r.options, r.props, {}, r.master, r.level, self.secret};
        for (auto& [a, m] : r.members) j.actors.push_back({a, m.nickname, m.props, m.active()});
        send(p, std::move(j));
        // What came before: created objects and buffered calls in the order sent, then the last
        // state of every stream.
        for (const Room::Buffered& b : r.buffered) {
            ENetPacket* packet = packetOf(b.bytes, true);
            sendPacket(p, packet, kReliableChannel);
            if (packet->referenceCount == 0) enet_packet_destroy(packet);
        }
        for (const auto& [view, bytes] : r.lastStream) {
            ENetPacket* packet = packetOf(bytes, true);
            sendPacket(p, packet, kReliableChannel);
            if (packet->referenceCount == 0) enet_packet_destroy(packet);
        }
    }

    void enterRoom(Peer& p, Room& r, bool created) {
        const int32_t actor = r.nextActor++;
        p.room = &r;
        p.actor = actor;
        p.listed = false;
        Room::Member& m = r.members[actor];
        m.peer = &p;
        m.nickname = p.nickname;
        if (r.master == 0) r.master = actor;
        sendRoom(p, r, created);
        sendToRoom(r, encode(msg::ActorJoined{{{actor, p.nickname, {}}}}), actor);
        log(fmt::format("{} {} room '{}' as actor {}", p.label(), created ? "created" : "joined", r.name, actor));
        lobbyDirty = true;
    }

    static void recount(Room& r) {
        r.bufferedBytes = 0;
        for (const Room::Buffered& b : r.buffered) r.bufferedBytes += b.bytes.size();
        r.streamBytes = 0;
        for (const auto& [view, b] : r.lastStream) r.streamBytes += b.size();
    }
    // Buffered calls, created objects and the last stream states share one byte limit.
    bool bufferFull(const Room& r, size_t more) const {
        return static_cast<int>(r.buffered.size()) >= cfg().maxBuffered ||
               r.bufferedBytes + r.streamBytes + more > cfg().maxBufferedBytes;
    }
    // Keeps a view's last state for joiners while the room's state stays within the limit;
    // beyond it the update is only relayed.
    void keepStream(Room& r, int32_t view, Bytes b) {
        auto it = r.lastStream.find(view);
        const size_t old = it == r.lastStream.end() ? 0 : it->second.size();
        if (r.bufferedBytes + r.streamBytes - old + b.size() > cfg().maxBufferedBytes) {
            if (!r.streamStateCut)
                log(fmt::format("room '{}': stream state over {} bytes, later views' states not kept for joiners",
                                r.name, cfg().maxBufferedBytes));
            r.streamStateCut = true;
            return;
        }
        r.streamBytes = r.streamBytes - old + b.size();
        r.lastStream[view] = std::move(b);
    }
    void buffer(Room& r, Room::Buffered b) {
        r.bufferedBytes += b.bytes.size();
        r.buffered.push_back(std::move(b));
    }

    void removeObject(Room& r, int32_t firstView) {
        auto it = r.objects.find(firstView);
        if (it == r.objects.end()) return;
        const std::vector<int32_t>& views = it->second.viewIds;
        std::erase_if(r.buffered, [&](const Room::Buffered& b) {
            return (b.creation && b.viewId == firstView) ||
                   (!b.creation && std::find(views.begin(), views.end(), b.viewId) != views.end());
        });
        recount(r);
        for (int32_t v : views) {
            r.viewsInUse.erase(v);
            r.lastStream.erase(v);
        }
        r.objects.erase(it);
        recount(r);
    }

    void leaveRoom(Peer& p, bool tell) {
        Room* r = p.room;
        if (!r) return;
        const int32_t actor = p.actor;
        p.room = nullptr;
        p.actor = 0;
        log(fmt::format("{} left room '{}'", p.label(), r->name));
        removeActor(*r, actor);
        if (tell) {
            send(p, msg::Left{});
            sendSnapshot(p);  // back in the lobby: the list as its clients know it, then what changes
        }
    }

    // The actor goes for good: its objects and buffered calls with it (clean-up on), the master
    // to the lowest active actor, the room when it was the last.
    void removeActor(Room& r, int32_t actor) {
        r.members.erase(actor);
        lobbyDirty = true;
        if (r.members.empty()) {
            log(fmt::format("room '{}' closed", r.name));
            if (dir) dir->release(key(r.version, r.name));
            rooms.erase(key(r.version, r.name));
            return;
        }
        if (r.options.cleanupOnLeave) {
            std::vector<int32_t> owned;
            for (auto& [id, o] : r.objects)
                if (o.owner == actor) owned.push_back(id);
            for (int32_t id : owned) {
                removeObject(r, id);
                sendToRoom(r, encode(msg::Destroyed{actor, id}), 0);
            }
            std::erase_if(r.buffered, [&](const Room::Buffered& b) { return !b.creation && b.sender == actor; });
            recount(r);
        }
        for (auto it = r.lastStream.begin(); it != r.lastStream.end();)
            it = it->first / kViewsPerActor == actor ? r.lastStream.erase(it) : std::next(it);
        recount(r);
        if (r.master == actor) r.master = lowestActive(r);
        sendToRoom(r, encode(msg::ActorLeft{actor, r.master}), 0);
    }

    // A lost connection in a room with a time-to-live: the actor stays, inactive, with all it has.
    void goInactive(Peer& p) {
        Room& r = *p.room;
        const int32_t actor = p.actor;
        p.room = nullptr;
        p.actor = 0;
        Room::Member& m = r.members[actor];
        m.peer = nullptr;
        m.expires = now() + r.options.playerTtlMs / 1000.0;
        expiries.emplace(m.expires, std::make_pair(key(r.version, r.name), actor));
        if (r.master == actor) r.master = lowestActive(r);
        log(fmt::format("{} lost in room '{}': actor {} inactive for {} ms", p.label(), r.name, actor,
                        r.options.playerTtlMs));
        sendToRoom(r, encode(msg::ActorActive{actor, false, r.master}), 0);
        lobbyDirty = true;
    }

    void rejoin(Peer& p, Room& r, int32_t actor) {
        Room::Member& m = r.members[actor];
        m.peer = &p;
        m.expires = 0;
        p.nickname = m.nickname;  // the actor's, as the room knows it
        p.room = &r;
        p.actor = actor;
        p.listed = false;
        if (r.master == 0) r.master = actor;
        sendRoom(p, r, false);
        sendToRoom(r, encode(msg::ActorActive{actor, true, r.master}), actor);
        log(fmt::format("{} rejoined room '{}' as actor {}", p.label(), r.name, actor));
        lobbyDirty = true;
    }

    // Inactive actors whose time-to-live has run out leave as a Leave would make them.
    void expire() {
        if (expiries.empty()) return;
        const double t = now();
        while (!expiries.empty() && expiries.begin()->first <= t) {
            const double deadline = expiries.begin()->first;
            const auto [roomKey, actor] = expiries.begin()->second;
            expiries.erase(expiries.begin());
            auto room = rooms.find(roomKey);
            if (room == rooms.end()) continue;
            Room& r = *room->second;
            auto m = r.members.find(actor);
            if (m == r.members.end() || m->second.active() || m->second.expires != deadline) continue;  // back, or gone
            log(fmt::format("actor {} ({}) of room '{}' timed out", actor, m->second.nickname, r.name));
            r.expired.insert(actor);
            removeActor(r, actor);
        }
    }

    // ---- the lobby ----
    // A room as the lobby shows it: its lobby-visible properties, in the order its options give
    // them, up to the byte cap.
    RoomListing listing(const Room& r) const {
        RoomListing l{r.name, {}, static_cast<int32_t>(r.members.size()), capacity(r), r.options.open};
        size_t bytes = 0;
        for (const std::string& k : r.options.lobbyKeys)
            if (auto it = r.props.find(k); it != r.props.end()) {
                const auto* text = std::get_if<std::string>(&it->second);
                bytes += k.size() + (text ? text->size() : 16);
                if (bytes > cfg().maxLobbyBytes) break;
                l.props.emplace(k, it->second);
            }
        return l;
    }
    // Every version's lobby as it stands: its visible rooms by creation order and its counts.
    std::map<std::string, LobbyView> currentLobbies() const {
        std::map<std::string, LobbyView> out;
        for (size_t i = 0; i < host->peerCount; ++i) {
            const auto* p = static_cast<const Peer*>(host->peers[i].data);
            if (p && p->hello && !p->kicked) ++out[p->version].online;
        }
        for (const auto& [k, r] : rooms) {
            LobbyView& v = out[r->version];
            ++v.roomCount;
            if (r->options.visible) v.rooms.emplace(r->order, listing(*r));
        }
        addRemote(out);
        return out;
    }

    // The whole list as lobby clients of `version` were last told it, one packet for all who
    // need it until the list changes again.
    ENetPacket* snapshotPacket(const std::string& version) {
        LobbyView& v = lobbies[version];
        if (!v.snapshot) {
            const auto t0 = std::chrono::steady_clock::now();
            msg::Lobby m;
            for (const auto& [order, l] : v.rooms) m.rooms.push_back(l);
            m.playersOnline = v.online;
            m.roomCount = v.roomCount;
            v.snapshot = packetOf(encode(m), true);
            ++v.snapshot->referenceCount;  // held here too, so that ENet does not free it when sent
            lastListMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            lastListRooms = m.rooms.size();
        }
        return v.snapshot;
    }
    static void dropSnapshot(LobbyView& v) {
        if (v.snapshot && --v.snapshot->referenceCount == 0) enet_packet_destroy(v.snapshot);
        v.snapshot = nullptr;
    }
    // A client coming to the lobby gets the whole list once; what changes after it comes as changes.
    // Its counts as they are now follow, when they differ: the newcomer counts itself.
    void sendSnapshot(Peer& p) {
        ENetPacket* packet = snapshotPacket(p.version);
        if (!keepsUp(p, packet->dataLength)) return;
        sendPacket(p, packet, kReliableChannel);
        p.listed = true;
        const LobbyView& told = lobbies[p.version];
        int roomCount = 0, players = online[p.version];
        for (const auto& [k, r] : rooms) roomCount += r->version == p.version ? 1 : 0;
        remoteCounts(p.version, players, roomCount);
        if (players != told.online || roomCount != told.roomCount)
            send(p, msg::LobbyChanges{{}, {}, players, roomCount});
    }

    // What changed in each version's lobby since it was last told, one shared packet per version
    // for its lobby clients: rooms gone, rooms added or changed, the counts.
    void publishLobbies() {
        std::map<std::string, LobbyView> fresh = currentLobbies();
        for (auto& [version, v] : lobbies) fresh.try_emplace(version);
        std::map<std::string, std::vector<Peer*>> listeners;
        for (size_t i = 0; i < host->peerCount; ++i) {
            auto* p = static_cast<Peer*>(host->peers[i].data);
            if (p && p->listed && !p->room && !p->kicked) listeners[p->version].push_back(p);
        }
        for (auto& [version, now] : fresh) {
            LobbyView& told = lobbies[version];
            msg::LobbyChanges m{{}, {}, now.online, now.roomCount};
            for (const auto& [order, l] : told.rooms)
                if (!now.rooms.count(order)) m.removed.push_back(l.name);
            for (const auto& [order, l] : now.rooms) {
                auto was = told.rooms.find(order);
                if (was == told.rooms.end() || !(was->second == l)) m.rooms.push_back(l);
            }
            if (m.removed.empty() && m.rooms.empty() && now.online == told.online && now.roomCount == told.roomCount)
                continue;
            dropSnapshot(told);
            told.rooms = std::move(now.rooms);
            told.online = now.online;
            told.roomCount = now.roomCount;
            auto to = listeners.find(version);
            if (to == listeners.end()) continue;
            ENetPacket* packet = packetOf(encode(m), true);
            for (Peer* p : to->second)
                if (keepsUp(*p, packet->dataLength)) sendPacket(*p, packet, kReliableChannel);
            if (packet->referenceCount == 0) enet_packet_destroy(packet);
        }
        for (auto it = lobbies.begin(); it != lobbies.end();) {
            const LobbyView& v = it->second;
            const bool empty = v.rooms.empty() && v.online == 0 && v.roomCount == 0 && !v.snapshot;
            it = empty ? lobbies.erase(it) : std::next(it);
        }
    }

    // ---- the directory ----
    // The room of that name another server of the directory holds, with that server.
    const DirectoryEntry* remoteRoom(const std::string& version, const std::string& name,
                                     const RoomListing** room = nullptr) const {
        for (const DirectoryEntry& e : dirView->others) {
            auto l = e.lobbies.find(version);
            if (l == e.lobbies.end()) continue;
            for (const RoomListing& r : l->second.rooms)
                if (r.name == name) {
                    if (room) *room = &r;
                    return &e;
                }
        }
        return nullptr;
    }
    std::vector<std::pair<const DirectoryEntry*, const RoomListing*>> remoteOpenRooms(
        const std::string& version) const {
        std::vector<std::pair<const DirectoryEntry*, const RoomListing*>> out;
        for (const DirectoryEntry& e : dirView->others) {
            auto l = e.lobbies.find(version);
            if (l == e.lobbies.end()) continue;
            auto hidden = e.hidden.find(version);
            for (const RoomListing& r : l->second.rooms)
                if (r.open && r.players < r.maxPlayers && (hidden == e.hidden.end() || !hidden->second.count(r.name)) &&
                    !findRoom(version, r.name))
                    out.emplace_back(&e, &r);
        }
        return out;
    }
    Room* findRoom(const std::string& version, const std::string& name) const {
        auto it = rooms.find(key(version, name));
        return it == rooms.end() ? nullptr : it->second.get();
    }
    void redirect(Peer& p, MsgType op, const std::string& address, const std::string& room) {
        ++stats.redirects;
        log(fmt::format("{} sent to {} for {} '{}'", p.label(), address, typeName(op), room));
        send(p, msg::Redirect{static_cast<int32_t>(op), address, room});
    }
    // A join of a room another server holds goes there; false when none holds it.
    bool redirectJoin(Peer& p, MsgType op, const std::string& name) {
        const RoomListing* room = nullptr;
        const DirectoryEntry* e = remoteRoom(p.version, name, &room);
        if (!e) return false;
        if (!room->open) refuse(p, op, Code::Closed, "closed");
        else if (room->players >= room->maxPlayers) refuse(p, op, Code::Full, "full");
        else redirect(p, op, e->address, name);
        return true;
    }
    // A create this server does not take goes to the least-loaded server with room for it.
    bool redirectCreate(Peer& p, const std::string& name) {
        const DirectoryEntry* best = nullptr;
        for (const DirectoryEntry& e : dirView->others) {
            if (e.draining || e.roomsInUse >= e.maxRooms) continue;
            if (!best || e.players < best->players || (e.players == best->players && e.roomsInUse < best->roomsInUse))
                best = &e;
        }
        if (!best) return false;
        redirect(p, MsgType::Create, best->address, name);
        return true;
    }
    // Other servers' players and rooms in a version's counts.
    void remoteCounts(const std::string& version, int& players, int& roomCount) const {
        for (const DirectoryEntry& e : dirView->others)
            if (auto l = e.lobbies.find(version); l != e.lobbies.end()) {
                players += l->second.playersOnline;
                roomCount += l->second.roomCount;
            }
    }
    // Other servers' visible rooms join each lobby after ours, in the order they were first seen.
    void addRemote(std::map<std::string, LobbyView>& out) const {
        for (const DirectoryEntry& e : dirView->others)
            for (const auto& [version, lobby] : e.lobbies) {
                LobbyView& v = out[version];
                v.online += lobby.playersOnline;
                v.roomCount += lobby.roomCount;
                auto hidden = e.hidden.find(version);
                for (const RoomListing& r : lobby.rooms) {
                    if (hidden != e.hidden.end() && hidden->second.count(r.name)) continue;
                    if (rooms.count(key(version, r.name))) continue;  // ours wins a clash
                    auto order = remoteOrder.find(key(version, r.name));
                    if (order != remoteOrder.end()) v.rooms.emplace(order->second, r);
                }
            }
    }
    void serviceDirectory() {
        {
            std::lock_guard lock(dirLogMutex);
            for (const std::string& line : dirLog) log(line);
            dirLog.clear();
        }
        const double t = now();
        if (t - lastPublish >= 0.1) {
            lastPublish = t;
            DirectoryEntry e;
            e.draining = draining;
            e.players = peerCount;
            e.roomsInUse = roomsInUse();
            e.maxRooms = cfg().maxRooms;
            std::set<std::string> keys;
            std::vector<const Room*> ordered;
            for (const auto& [k, r] : rooms) ordered.push_back(r.get());
            std::sort(ordered.begin(), ordered.end(), [](const Room* a, const Room* b) { return a->order < b->order; });
            for (const Room* r : ordered) {
                msg::Lobby& l = e.lobbies[r->version];
                l.rooms.push_back(listing(*r));
                ++l.roomCount;
                if (!r->options.visible) e.hidden[r->version].insert(r->name);
                keys.insert(key(r->version, r->name));
            }
            for (const auto& [version, n] : online)
                if (n > 0) e.lobbies[version].playersOnline = n;
            dir->publish(std::move(e), std::move(keys));
        }
        auto v = dir->view();
        if (v->generation == dirGeneration) return;
        dirGeneration = v->generation;
        dirView = std::move(v);
        std::set<std::string> seen;
        for (const DirectoryEntry& e : dirView->others)
            for (const auto& [version, lobby] : e.lobbies)
                for (const RoomListing& r : lobby.rooms) {
                    const std::string k = key(version, r.name);
                    seen.insert(k);
                    if (!remoteOrder.count(k)) remoteOrder[k] = nextRemoteOrder++;
                }
        std::erase_if(remoteOrder, [&](const auto& kv) { return !seen.count(kv.first); });
        lobbyDirty = true;
    }

    // ---- a peer's messages ----
    bool withinRate(Peer& p) {
        const double t = now();
        p.tokens = std::min(cfg().rateBurst, p.tokens + (t - p.lastRefill) * cfg().maxRate);
        p.lastRefill = t;
        if (p.tokens < 1) return false;
        p.tokens -= 1;
        return true;
    }

    void receive(Peer& p, const ENetPacket& packet) {
        ++stats.messagesIn;
        p.lastHeard = now();
        if (p.kicked) return;
        if (!withinRate(p))
            return kick(p, Code::RateLimit, fmt::format("more than {} messages per second", cfg().maxRate));
        Message m;
        std::string error;
        if (!decode(packet.data, packet.dataLength, cfg().limits, m, error)) return kick(p, Code::Malformed, error);
        const MsgType type = typeOf(m);
        if (!fromClient(type))
            return kick(p, Code::Malformed, fmt::format("{} is not a client message", typeName(type)));
        if (!p.hello && type != MsgType::Hello) return kick(p, Code::Malformed, "Hello must come first");
        std::visit([&](auto& payload) { dispatch(p, payload); }, m);
    }

    // Each client message has its handler below: on(peer, payload) for those that need no room,
    // on(peer, room, payload) for those that act on the sender's room.
    template <class M>
    void dispatch(Peer& p, M& m) {
        if constexpr (kFromClient<M>) {
            if constexpr (requires { on(p, m); }) {
                on(p, m);
            } else {
                if (!p.room) return refuse(p, M::kType, Code::NotInRoom, "not in a room");
                on(p, *p.room, m);
            }
        }
    }

    void on(Peer& p, msg::Hello& m) {
        if (p.hello) return refuse(p, m.kType, Code::NotAllowed, "already greeted");
        p.version = m.version;
        p.nickname = cleanName(m.nickname, kMaxNickname);
        p.hello = true;
        ++greeted;
        ++online[p.version];
        send(p, msg::Welcome{now()});
        log(fmt::format("{} says hello, version {}", p.label(), quoted(p.version)));
        sendSnapshot(p);  // the newcomer's list at once; the others' counts in time
        lobbyDirty = true;
    }

    void on(Peer& p, msg::SetNick& m) {
        p.nickname = cleanName(m.nickname, kMaxNickname);
        if (!p.room) return;
        p.room->members[p.actor].nickname = p.nickname;
        sendToRoom(*p.room, encode(msg::NickChanged{p.actor, p.nickname}), 0);
    }

    void on(Peer& p, msg::Create& m) {
        if (p.room) return refuse(p, m.kType, Code::NotAllowed, "already in a room");
        std::string name = cleanName(m.room, kMaxRoomName);
        if (name.empty()) name = fmt::format("room {}", nextRoomOrder);
        if (findRoom(p.version, name) || remoteRoom(p.version, name))
            return refuse(p, m.kType, Code::NameTaken, "name taken");
        if (draining || roomsInUse() >= cfg().maxRooms) {
            if (redirectCreate(p, cleanName(m.room, kMaxRoomName))) return;
            return refuse(p, m.kType, Code::TooMany, draining ? "server draining" : "too many rooms");
        }
        if (roomsFrom(p.address) >= cfg().maxRoomsPerAddress)
            return refuse(p, m.kType, Code::TooMany, "too many rooms from this address");
        if (dir) switch (dir->claim(key(p.version, name))) {
                case Directory::Claim::Taken: return refuse(p, m.kType, Code::NameTaken, "name taken");
                case Directory::Claim::Settling:
                    return refuse(p, m.kType, Code::TooMany, "directory settling, try again");
                default: break;
            }
        auto r = std::make_unique<Room>();
        r->name = name;
        r->version = p.version;
        r->options = m.options;
        if (r->options.maxPlayers <= 0 || r->options.maxPlayers > cfg().maxPlayersPerRoom)
            r->options.maxPlayers = cfg().maxPlayersPerRoom;
        r->options.playerTtlMs = std::clamp(r->options.playerTtlMs, 0, std::max(cfg().maxPlayerTtlMs, 0));
        for (auto& [k, v] : m.props)
            if (!std::holds_alternative<std::monostate>(v)) r->props.emplace(k, v);
        r->order = nextRoomOrder++;
        r->creatorAddress = p.address;
        Room& ref = *r;
        rooms.emplace(key(p.version, name), std::move(r));
        enterRoom(p, ref, true);
    }

    // Whether anything came from the peer within `ms`: a message, or an acknowledgement of what
    // the server sent (ENet pings a peer it has not heard from, so a live one answers).
    bool heardWithin(const Peer& p, int ms) const {
        const enet_uint32 t = enet_time_get();
        const bool acked = ENET_TIME_DIFFERENCE(t, p.peer->lastReceiveTime) <= static_cast<enet_uint32>(ms);
        return acked || (now() - p.lastHeard) * 1000 <= ms;
    }
    // Only rooms with a player connected and heard from lately hold a place of the room limit: a
    // creator that went away without a word, or whose players are all lost while their
    // time-to-live runs, does not keep others from playing. Nothing is closed for it.
    bool holdsPlace(const Room& r) const {
        for (const auto& [actor, m] : r.members)
            if (m.active() && heardWithin(*m.peer, cfg().quietRoomMs)) return true;
        return false;
    }
    int roomsInUse() const {
        int n = 0;
        for (const auto& [k, r] : rooms) n += holdsPlace(*r) ? 1 : 0;
        return n;
    }
    int roomsFrom(const std::string& address) const {
        int n = 0;
        for (const auto& [k, r] : rooms) n += r->creatorAddress == address ? 1 : 0;
        return n;
    }

    void on(Peer& p, msg::Join& m) {
        if (p.room) return refuse(p, m.kType, Code::NotAllowed, "already in a room");
        Room* r = findRoom(p.version, cleanName(m.room, kMaxRoomName));
        if (!r && redirectJoin(p, m.kType, cleanName(m.room, kMaxRoomName))) return;
        if (!r) return refuse(p, m.kType, Code::Unknown, "unknown");
        if (!r->options.open) return refuse(p, m.kType, Code::Closed, "closed");
        if (static_cast<int>(r->members.size()) >= capacity(*r)) return refuse(p, m.kType, Code::Full, "full");
        enterRoom(p, *r, false);
    }

    void on(Peer& p, msg::JoinRandom& m) {
        if (p.room) return refuse(p, m.kType, Code::NotAllowed, "already in a room");
        std::vector<Room*> open;
        for (auto& [k, r] : rooms)
            if (r->version == p.version && r->options.open && r->options.visible &&
                static_cast<int>(r->members.size()) < capacity(*r))
                open.push_back(r.get());
        // Rooms of the other servers of the directory take their chance beside ours.
        std::vector<std::pair<const DirectoryEntry*, const RoomListing*>> remote = remoteOpenRooms(p.version);
        if (open.empty() && remote.empty()) return refuse(p, m.kType, Code::NoneFound, "none found");
        randomState ^= randomState << 13;
        randomState ^= randomState >> 7;
        randomState ^= randomState << 17;
        const size_t pick = randomState % (open.size() + remote.size());
        if (pick >= open.size()) {
            const auto& [server, room] = remote[pick - open.size()];
            return redirect(p, m.kType, server->address, room->name);
        }
        enterRoom(p, *open[pick], false);
    }

    void on(Peer& p, msg::Rejoin& m) {
        if (p.room) return refuse(p, m.kType, Code::NotAllowed, "already in a room");
        Room* r = findRoom(p.version, cleanName(m.room, kMaxRoomName));
        if (!r) return refuse(p, m.kType, Code::Unknown, "unknown");
        if (r->expired.count(m.actor)) return refuse(p, m.kType, Code::Expired, "expired");
        auto it = r->members.find(m.actor);
        if (it == r->members.end()) return refuse(p, m.kType, Code::Unknown, "unknown");
        // The secret first: without it nobody learns whether the actor is still connected.
        if (!sameSecret(it->second.secret, m.secret)) return refuse(p, m.kType, Code::NotAllowed, "wrong secret");
        if (it->second.active()) return refuse(p, m.kType, Code::StillActive, "actor still active");
        rejoin(p, *r, m.actor);
    }

    void on(Peer& p, Room&, msg::Leave&) { leaveRoom(p, true); }

    void on(Peer& p, Room& r, msg::SetRoomProps& m) {
        for (auto& [k, v] : m.props)
            if (p.actor != r.master && isMasterOnly(cfg().masterOnlyKeys, k))
                return refuse(p, m.kType, Code::NotAllowed, fmt::format("only the master writes '{}'", k));
        if (!merge(r.props, m.props)) return refuse(p, m.kType, Code::TooMany, "too many room properties");
        sendToRoom(r, encode(msg::RoomProps{p.actor, std::move(m.props)}), 0);
        lobbyDirty = true;
    }

    void on(Peer& p, Room& r, msg::SetPlayerProps& m) {
        if (m.actor != p.actor)
            return refuse(p, m.kType, Code::NotAllowed,
                          fmt::format("actor {} writes only its own properties, not actor {}'s", p.actor, m.actor));
        if (!merge(r.members[p.actor].props, m.props))
            return refuse(p, m.kType, Code::TooMany, "too many player properties");
        sendToRoom(r, encode(msg::PlayerProps{p.actor, std::move(m.props)}), 0);
    }

    void on(Peer& p, Room& r, msg::Call& m) {
        if (m.name.empty() || m.name.size() > kMaxOpName) return refuse(p, m.kType, Code::BadValue, "bad call name");
        Bytes b = encode(msg::CallEvent{p.actor, m.viewId, std::move(m.name), std::move(m.args)});
        if (m.target == Target::Master) {
            auto master = r.members.find(r.master);
            if (master == r.members.end() || !master->second.active()) return;
            ENetPacket* packet = packetOf(b, true);
            sendPacket(*master->second.peer, packet, kReliableChannel);
            if (packet->referenceCount == 0) enet_packet_destroy(packet);
            return;
        }
        if (m.target == Target::AllBuffered) {
            if (bufferFull(r, b.size())) return refuse(p, m.kType, Code::TooMany, "too many buffered calls");
            buffer(r, {false, p.actor, m.viewId, b});
        }
        sendToRoom(r, b, m.target == Target::Others ? p.actor : 0);
    }

    void on(Peer& p, Room& r, msg::Instantiate& m) {
        if (m.prefab.empty() || m.prefab.size() > kMaxOpName)
            return refuse(p, m.kType, Code::BadValue, "bad prefab name");
        if (m.viewIds.empty()) return refuse(p, m.kType, Code::BadValue, "no view ids");
        for (const int32_t v : m.viewIds) {
            if (v / kViewsPerActor != p.actor || v % kViewsPerActor == 0)
                return refuse(p, m.kType, Code::NotAllowed, fmt::format("view id {} is not actor {}'s", v, p.actor));
            if (r.viewsInUse.count(v) || std::count(m.viewIds.begin(), m.viewIds.end(), v) > 1)
                return refuse(p, m.kType, Code::BadValue, fmt::format("view id {} in use", v));
        }
        const auto& allowed = cfg().networkPrefabs;
        if (std::find(allowed.begin(), allowed.end(), m.prefab) == allowed.end())
            return refuse(p, m.kType, Code::NotAllowed, fmt::format("prefab '{}' is not network-creatable", m.prefab));
        const auto owned =
            std::count_if(r.objects.begin(), r.objects.end(), [&](const auto& o) { return o.second.owner == p.actor; });
        if (owned >= cfg().maxObjectsPerActor)
            return refuse(p, m.kType, Code::TooMany,
                          fmt::format("actor {} has {} objects, the most it may", p.actor, owned));
        Bytes b = encode(msg::Created{p.actor, std::move(m.prefab), m.pos, m.rot, m.group, m.viewIds});
        if (bufferFull(r, b.size())) return refuse(p, m.kType, Code::TooMany, "too many objects");
        r.objects[m.viewIds[0]] = Room::Object{p.actor, m.viewIds};
        r.viewsInUse.insert(m.viewIds.begin(), m.viewIds.end());
        buffer(r, {true, p.actor, m.viewIds[0], b});
        sendToRoom(r, b, p.actor);
    }

    void on(Peer& p, Room& r, msg::Destroy& m) {
        auto it = r.objects.find(m.viewId);
        if (it == r.objects.end()) return refuse(p, m.kType, Code::Unknown, fmt::format("no object {}", m.viewId));
        if (it->second.owner != p.actor && p.actor != r.master)
            return refuse(p, m.kType, Code::NotAllowed,
                          fmt::format("object {} belongs to actor {}", m.viewId, it->second.owner));
        removeObject(r, m.viewId);
        sendToRoom(r, encode(msg::Destroyed{p.actor, m.viewId}), p.actor);
    }

    void on(Peer& p, Room& r, msg::Stream& m) {
        const bool own = m.viewId / kViewsPerActor == p.actor;
        const bool scene = m.viewId > 0 && m.viewId < kViewsPerActor && p.actor == r.master;
        if (!own && !scene)
            return refuse(p, m.kType, Code::NotAllowed, fmt::format("view {} is not actor {}'s", m.viewId, p.actor));
        // Only views that exist: each keeps its last state for joiners.
        if (own && !r.viewsInUse.count(m.viewId))
            return refuse(p, m.kType, Code::Unknown, fmt::format("no view {}", m.viewId));
        Bytes b = encode(msg::StreamEvent{p.actor, m.viewId, std::move(m.values)});
        stats.streamsRelayed += relayAtTickEnd(r, b, p.actor);
        keepStream(r, m.viewId, std::move(b));
    }

    // The shared clock runs in the lobby too.
    void on(Peer& p, msg::Ping& m) { send(p, msg::Pong{m.clientTime, now()}, false); }

    void on(Peer& p, Room& r, msg::SetLevel& m) {
        if (p.actor != r.master) return refuse(p, m.kType, Code::NotAllowed, "only the master sets the level");
        r.level = cleanName(m.level, kMaxOpName);
        sendToRoom(r, encode(msg::Level{r.level}), p.actor);
    }

    // Writes the entries into `into` (nil removes a key); false, changing nothing, when the
    // result would hold more than the table limit.
    bool merge(Table& into, const Table& entries) {
        size_t size = into.size();
        for (auto& [k, v] : entries) {
            const bool has = into.count(k) > 0;
            if (std::holds_alternative<std::monostate>(v)) size -= has ? 1 : 0;
            else size += has ? 0 : 1;
        }
        if (size > cfg().limits.maxTable) return false;
        for (auto& [k, v] : entries) {
            if (std::holds_alternative<std::monostate>(v)) into.erase(k);
            else into[k] = v;
        }
        return true;
    }

    void forget(ENetPeer* peer) {
        auto* p = static_cast<Peer*>(peer->data);
        if (!p) return;
        if (p->hello) --greeted;
        if (p->hello && !p->kicked) --online[p->version];
        delete p;
        peer->data = nullptr;
        --peerCount;
    }

    // The allocator keeps what it got back for later: after a crowd has gone (abandoned rooms run
    // out, an attack stops) the process would stay at its peak size. Whenever what is in use has
    // fallen by a megabyte from its high mark since the last look, the free pages go back to the
    // system (a crowd leaving over half a minute frees its pages a few at a time).
    double lastTrimCheck = 0;
    size_t heapHigh = 0;
    void returnFreedMemory() {
        const double t = now();
        if (t - lastTrimCheck < 5) return;
        lastTrimCheck = t;
        const struct mallinfo2 mi = mallinfo2();
        const size_t inUse = mi.uordblks + mi.hblkhd;
        heapHigh = std::max(heapHigh, inUse);
        if (heapHigh - inUse < (size_t{1} << 20)) return;
        malloc_trim(0);
        heapHigh = inUse;
    }

    // Connections that never said hello hold a slot each: past the deadline they go at once,
    // without the wait for an acknowledgement a silent client would never send.
    //
    // A connection unheard for the peer timeout goes too. ENet checks its timeout only when a
    // resend of something unacknowledged falls due, and its resends back off by doubling from
    // the round trip it measured: a peer that died after answering slowly (an attacker under
    // load, a client on a bad link) would otherwise stay for twice the timeout or much longer.
    // A live client is heard well within it, since the server pings one it has not heard from.
    void dropSilent() {
        const double t = now();
        if (t - lastSilentSweep < 0.1) return;
        lastSilentSweep = t;
        const double limit = cfg().helloTimeoutMs / 1000.0;
        const int timeout = cfg().peerTimeoutMs;
        if (peerCount == greeted && timeout <= 0) return;
        for (size_t i = 0; i < host->peerCount; ++i) {
            ENetPeer* peer = &host->peers[i];
            auto* p = static_cast<Peer*>(peer->data);
            if (!p) continue;
            if (!p->hello && t - p->connectedAt >= limit) {
                ++stats.kicks;
                log(fmt::format("dropping {}: no hello within {} ms", p->label(), cfg().helloTimeoutMs));
            } else if (timeout > 0 && !heardWithin(*p, timeout)) {
                // As ENet's own timeout would have it: the player may come back within its time-to-live.
                lost(*p);
                log(fmt::format("{} lost: nothing heard for {} ms", p->label(), timeout));
            } else {
                continue;
            }
            forget(peer);
            enet_peer_reset(peer);
        }
    }

    // A client that reconnects from the same address and port (its old connection dropped
    // abruptly) replaces the old peer: left in place, the old one's traffic could pass for the
    // new one's under ENet's short session ids.
    void replaceOlder(ENetPeer* fresh) {
        for (size_t i = 0; i < host->peerCount; ++i) {
            ENetPeer* old = &host->peers[i];
            auto* p = static_cast<Peer*>(old->data);
            if (old == fresh || !p || old->address.host != fresh->address.host ||
                old->address.port != fresh->address.port)
                continue;
            log(fmt::format("{} replaced by a new connection from the same address and port", p->label()));
            lost(*p);
            forget(old);
            enet_peer_reset(old);
        }
    }
    // A connection gone without a Leave: its player waits out the room's time-to-live, or leaves.
    void lost(Peer& p) {
        if (p.room && p.room->options.playerTtlMs > 0) goInactive(p);
        else leaveRoom(p, false);
        lobbyDirty = true;
    }

    void event(ENetEvent& e) {
        switch (e.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                // Streams are sent only as often as the game means to: ENet's throttle would drop
                // unreliable packets whenever the round trip wobbles.
                enet_peer_throttle_configure(e.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                             ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
                // A lost peer shows only once a reliable packet goes unanswered, and a live one
                // must be heard within the quiet time: ping often enough for both.
                uint32_t ping = static_cast<uint32_t>(std::max(cfg().quietRoomMs / 3, 1));
                if (cfg().peerTimeoutMs > 0) {
                    const auto t = static_cast<uint32_t>(cfg().peerTimeoutMs);
                    enet_peer_timeout(e.peer, 0, t, t);
                    ping = std::min(ping, t / 2);
                }
                enet_peer_ping_interval(e.peer, std::clamp<uint32_t>(ping, 1, ENET_PEER_PING_INTERVAL));
                replaceOlder(e.peer);
                auto* p = new Peer;
                p->peer = e.peer;
                p->id = nextPeerId++;
                p->tokens = cfg().rateBurst;
                p->lastRefill = now();
                p->connectedAt = p->lastRefill;
                p->lastHeard = p->lastRefill;
                e.peer->data = p;
                ++peerCount;
                char ip[64] = "?";
                enet_address_get_host_ip(&e.peer->address, ip, sizeof ip);
                p->address = ip;
                log(fmt::format("peer {} connected from {}:{}", p->id, ip, e.peer->address.port));
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                if (auto* p = static_cast<Peer*>(e.peer->data)) receive(*p, *e.packet);
                enet_packet_destroy(e.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                if (auto* p = static_cast<Peer*>(e.peer->data)) {
                    // A kicked peer has left already; a lost one may come back within the time-to-live.
                    lost(*p);
                    log(fmt::format("{} disconnected", p->label()));
                    forget(e.peer);
                }
                break;
            }
            default: break;
        }
    }
};

Server::Server(ServerConfig config, LogSink log) : impl_(std::make_unique<Impl>(*this)), config_(std::move(config)) {
    impl_->log = std::move(log);
}

Server::~Server() {
    if (impl_->host) shutdown(0);
}

bool Server::start(std::string& error) {
    if (enet_initialize() != 0) {
        error = "ENet could not start";
        return false;
    }
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, config_.host.c_str()) != 0) {
        error = fmt::format("bad listen address '{}'", config_.host);
        return false;
    }
    address.port = config_.port;
    impl_->host = enet_host_create(&address, static_cast<size_t>(config_.maxPeers), kChannelCount, 0, 0);
    if (!impl_->host) {
        error = fmt::format("cannot listen on {}:{} (in use?)", config_.host, config_.port);
        return false;
    }
    impl_->host->duplicatePeers = static_cast<size_t>(std::max(config_.maxPeersPerAddress, 1));
    impl_->slots = impl_->host->peerCount;
    impl_->fitPeerTable(true);
    // Room for a burst of datagrams (many clients connecting at once, a tick's updates) beside
    // ENet's 256 KiB; the system caps what it grants.
    enet_socket_set_option(impl_->host->socket, ENET_SOCKOPT_RCVBUF, 4 << 20);
    enet_socket_set_option(impl_->host->socket, ENET_SOCKOPT_SNDBUF, 4 << 20);
    // A client's message is at most the message limit. A packet a little over it still arrives,
    // so that its sender is told why it goes; a far bigger one is refused by ENet at its first
    // fragment, before the whole of it is allocated.
    impl_->host->maximumPacketSize = std::max<size_t>(config_.limits.maxMessageBytes * 4, 16 * 1024);
    impl_->host->maximumWaitingData = impl_->host->maximumPacketSize * 4;
    port_ = impl_->host->address.port;
    impl_->log(fmt::format("listening on {}:{}", config_.host, port_));
    if (!config_.directory.url.empty()) {
        DirectoryConfig dc = config_.directory;
        if (dc.publicAddress.empty())
            dc.publicAddress = fmt::format("{}:{}", config_.host == "0.0.0.0" ? "127.0.0.1" : config_.host, port_);
        Impl& s = *impl_;
        s.dir = std::make_unique<Directory>(dc, [&s](const std::string& line) {
            std::lock_guard lock(s.dirLogMutex);
            s.dirLog.push_back(line);
        });
        if (!s.dir->start(error)) {
            s.dir.reset();
            s.host->peerCount = s.slots;
            enet_host_destroy(s.host);
            s.host = nullptr;
            return false;
        }
    }
    return true;
}

double Server::now() const { return impl_->now(); }

void Server::service(int timeoutMs) {
    Impl& s = *impl_;
    if (!s.host) return;
    ENetEvent e;
    uint32_t received = s.host->totalReceivedPackets;
    int got = enet_host_service(s.host, &e, static_cast<uint32_t>(std::max(timeoutMs, 0)));
    if (got > 0 && config_.tick > 0) {
        // Under load the server sends once a tick: what arrives meanwhile waits in the socket and
        // is taken in with one receive. Each receive and each send walks every peer.
        const double wait = s.lastFlush + config_.tick - s.now();
        if (wait > 0) {
            s.event(e);
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            received = s.host->totalReceivedPackets;
            got = enet_host_service(s.host, &e, 0);
        }
    }
    // A receive takes up to 256 datagrams, but stops early at a new connection (ENet hands that
    // event over at once) and a send pass at a timed-out one: receive again after those, and
    // while receives come back full, within the budget.
    const double budget = s.now() + std::max(config_.tick, 0.001) * 4;
    while (got > 0) {
        bool cut = false;
        while (got > 0) {
            cut = cut || e.type == ENET_EVENT_TYPE_CONNECT || e.type == ENET_EVENT_TYPE_DISCONNECT;
            s.event(e);
            got = enet_host_check_events(s.host, &e);
        }
        const bool full = s.host->totalReceivedPackets - received >= 256;
        if ((cut || full) && s.now() < budget) {
            received = s.host->totalReceivedPackets;
            got = enet_host_service(s.host, &e, 0);
        }
    }
    s.expire();
    s.dropSilent();
    s.returnFreedMemory();
    if (s.dir) s.serviceDirectory();
    const double t = s.now();
    if (s.lobbyDirty && t - s.lastLobby >= config_.lobbyInterval) {
        s.publishLobbies();
        s.lobbyDirty = false;
        s.lastLobby = t;
    }
    s.sendDue();
    s.fitPeerTable();
    enet_host_flush(s.host);
    s.lastFlush = s.now();
    if (config_.statsInterval > 0 && t - s.lastStats >= config_.statsInterval) s.log(statsLine());
}

void Server::run(const std::atomic<bool>& stop, std::atomic<bool>* statsRequest, std::atomic<bool>* drainRequest) {
    while (!stop.load(std::memory_order_relaxed)) {
        service(5);
        if (statsRequest && statsRequest->exchange(false)) impl_->log(statsLine());
        if (drainRequest && drainRequest->exchange(false)) drain();
        if (impl_->draining && impl_->rooms.empty()) {
            impl_->log("drained: the last room has closed");
            break;
        }
    }
    shutdown();
}

void Server::drain() {
    if (impl_->draining) return;
    impl_->draining = true;
    impl_->lastPublish = -1e9;  // the others hear it at the next refresh
    impl_->log(fmt::format("draining: no new rooms; stopping when the last of {} rooms closes", impl_->rooms.size()));
}

bool Server::draining() const { return impl_->draining; }

void Server::shutdown(int graceMs) {
    Impl& s = *impl_;
    if (!s.host) return;
    for (size_t i = 0; i < s.host->peerCount; ++i)
        if (auto* p = static_cast<Peer*>(s.host->peers[i].data)) s.kick(*p, Code::ShuttingDown, "server shutting down");
    const double until = s.now() + graceMs / 1000.0;
    while (s.peerCount > 0 && s.now() < until) {
        ENetEvent e;
        if (enet_host_service(s.host, &e, 10) > 0) s.event(e);
    }
    for (size_t i = 0; i < s.host->peerCount; ++i) {
        delete static_cast<Peer*>(s.host->peers[i].data);
        s.host->peers[i].data = nullptr;
    }
    for (auto& [version, v] : s.lobbies) Impl::dropSnapshot(v);
    s.lobbies.clear();
    s.sendDue();
    s.host->peerCount = s.slots;  // ENet resets and frees the whole table
    enet_host_destroy(s.host);
    s.host = nullptr;
    s.rooms.clear();
    s.expiries.clear();
    if (s.dir) {
        s.dir->stop();
        s.dir.reset();
        std::lock_guard lock(s.dirLogMutex);
        for (const std::string& line : s.dirLog) s.log(line);
        s.dirLog.clear();
    }
    s.log("stopped");
}

ServerStats Server::stats() const {
    ServerStats st = impl_->stats;
    st.peers = impl_->peerCount;
    st.silent = impl_->peerCount - impl_->greeted;
    for (const auto& [k, r] : impl_->rooms) st.stateBytes += r->bufferedBytes + r->streamBytes;
    st.rooms = static_cast<int>(impl_->rooms.size());
    return st;
}

msg::Lobby Server::lobby(const std::string& version) const {
    msg::Lobby m;
    if (!impl_->host) return m;
    auto all = impl_->currentLobbies();
    auto it = all.find(version);
    if (it == all.end()) return m;
    for (auto& [order, l] : it->second.rooms) m.rooms.push_back(std::move(l));
    m.playersOnline = it->second.online;
    m.roomCount = it->second.roomCount;
    return m;
}

MemoryUse memoryUse() {
    MemoryUse m;
    const struct mallinfo2 mi = mallinfo2();
    m.heapKb = static_cast<long>((mi.uordblks + mi.hblkhd) / 1024);
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        long pages = 0, resident = 0;
        if (std::fscanf(f, "%ld %ld", &pages, &resident) == 2) m.rssKb = resident * (sysconf(_SC_PAGESIZE) / 1024);
        std::fclose(f);
    }
    return m;
}

std::string Server::statsLine() {
    Impl& s = *impl_;
    const double t = s.now();
    const double span = std::max(t - s.lastStats, 1e-9);
    int actors = 0, inactive = 0;
    for (const auto& [k, r] : s.rooms)
        for (const auto& [a, m] : r->members) ++(m.active() ? actors : inactive);
    const MemoryUse mem = memoryUse();
    const std::string line = fmt::format(
        "stats peers={} silent={} rooms={} in/s={:.1f} out/s={:.1f} actors={} inactive={} heap_kb={} rss_kb={} "
        "list_ms={:.2f} list_rooms={}",
        s.peerCount, s.peerCount - s.greeted, s.rooms.size(), (s.stats.messagesIn - s.statsIn) / span,
        (s.stats.messagesOut - s.statsOut) / span, actors, inactive, mem.heapKb, mem.rssKb, s.lastListMs,
        s.lastListRooms);
    std::string dirPart;
    if (s.dir) {
        const DirectoryStats d = s.dir->stats();
        dirPart = fmt::format(" directory={} dir_rtt_ms={:.2f} redis_cmds/s={:.1f} redirects/min={:.1f}",
                              d.reachable ? "up" : "down", d.rttMs, (d.commands - s.statsCommands) / span,
                              (s.stats.redirects - s.statsRedirects) * 60 / span);
        s.statsCommands = d.commands;
        s.statsRedirects = s.stats.redirects;
    }
    s.lastStats = t;
    s.statsIn = s.stats.messagesIn;
    s.statsOut = s.stats.messagesOut;
    return line + dirPart;
}

bool ServerThread::start(ServerConfig config, std::string& error, LogSink log) {
    stop();
    auto server = std::make_unique<Server>(std::move(config), std::move(log));
    if (!server->start(error)) return false;
    server_ = std::move(server);
    stop_ = false;
    thread_ = std::thread([this] { server_->run(stop_); });
    return true;
}

void ServerThread::stop() {
    if (!server_) return;
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

double ServerThread::cpuSeconds() const {
    if (!server_ || !thread_.joinable()) return 0;
    clockid_t id;
    timespec ts{};
    if (pthread_getcpuclockid(const_cast<std::thread&>(thread_).native_handle(), &id) != 0 ||
        clock_gettime(id, &ts) != 0)
        return 0;
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

}  // namespace pb::rooms
