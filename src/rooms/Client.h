#pragma once
// The client side of the room protocol: one ENet connection to a server. pump() does the
// network work (it may run every frame whatever the game is doing); what arrived waits in an
// inbox until deliver() applies it to the client's view of the room and tells the listener, so
// that a game can hold deliveries while it switches scenes. Not thread-safe: one thread uses it.
#include "rooms/Protocol.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace pb::rooms {

enum class ClientState {
    Created,       // never asked to connect
    Connecting,    // the transport is connecting
    Initialising,  // connected, waiting for the server's welcome
    InLobby,       // welcomed; not in a room
    Joining,       // a create or join is under way
    InRoom,
    Leaving,
    Disconnecting,
    Disconnected,  // after a connection ended or failed
};
const char* stateName(ClientState s);

struct RoomActor {
    int32_t actor = 0;
    std::string nickname;
    Table props;
    bool active = true;  // false while its player's connection is lost and its time-to-live runs
};

// What the client keeps of the last room it was given, to take its actor back after a lost
// connection. Kept across disconnects; dropped on a Leave or when the server refuses it for good.
struct RejoinTicket {
    std::string room;
    int32_t actor = 0;
    Secret secret{};
};

// Notifications, in the order they arrived. The client's state already shows each change when
// its notification runs.
class ClientListener {
public:
    virtual ~ClientListener() = default;
    // Checked before each message: while true, the rest waits in the inbox (a listener that
    // pauses in the middle of a delivery keeps what follows for later).
    virtual bool holding() const { return false; }
    virtual void onConnected() {}              // welcomed by the server
    virtual void onConnectFailed(int code) {}  // the transport never connected
    virtual void onDisconnected(Code code, const std::string& reason) {}
    virtual void onLobby() {}  // the room list or counts changed (the list is whole again each time)
    virtual void onJoined(bool created) {}
    virtual void onRefused(MsgType op, Code code, const std::string& text) {}
    virtual void onLeft() {}
    virtual void onActorJoined(int32_t actor) {}
    virtual void onActorLeft(int32_t actor) {}
    virtual void onActorActive(int32_t actor, bool active) {}  // lost (false) or back (true)
    virtual void onMasterChanged(int32_t master) {}
    virtual void onRoomProps(int32_t sender, const Table& changed) {}
    virtual void onPlayerProps(int32_t actor, const Table& changed) {}
    virtual void onCall(int32_t sender, int32_t viewId, const std::string& name, const Values& args) {}
    virtual void onCreated(int32_t owner, const msg::Created& created) {}
    virtual void onDestroyed(int32_t by, int32_t viewId) {}
    virtual void onStream(int32_t sender, int32_t viewId, const Values& values) {}
    virtual void onLevel(const std::string& level) {}
};

class Client {
public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Starts connecting; false when the address does not resolve or the transport cannot start.
    bool connect(const std::string& host, uint16_t port, std::string version, std::string nickname);
    // How long a connect may go unanswered before onConnectFailed, from the next connect on. A server
    // that does not answer is reported within a few seconds by default, not ENet's thirty.
    void setConnectTimeout(uint32_t ms) { connectTimeoutMs_ = ms; }
    // The local IPv4 address the transport sends from, from the next connect on; empty (the
    // default): the system's choice. For tools that stand in for clients of many addresses.
    void setSourceAddress(std::string ip) { sourceAddress_ = std::move(ip); }
    void disconnect();
    // Ends the transport at once without a word to the server, as a lost network does: the server
    // notices only by its timeout. For tests and tools.
    void dropConnection();
    // Network work: receives into the inbox, keeps the clock, sends what is queued. Never waits.
    void pump();
    // The transport's socket, or -1 before connecting: for callers that wait on many clients at once.
    int socketHandle() const;
    // Applies what arrived and tells `listener`; returns how many messages were handled.
    int deliver(ClientListener& listener);
    size_t pending() const { return inbox_.size(); }

    // ---- operations (ignored unless the state allows them; each returns whether it was sent) ----
    // Nicknames and room names are cut as the server would cut them. A message the server would
    // refuse as malformed under its default limits (a string over 512 bytes, a table over 64
    // entries, more than 4096 bytes) is not sent: false, and lastReason() says why.
    bool setNickname(const std::string& nickname);
    bool createRoom(const std::string& name, const RoomOptions& options, const Table& props = {});
    bool joinRoom(const std::string& name);
    bool joinRandom();
    bool leaveRoom();
    // Takes the last room's actor back (same number, its properties and objects) within the
    // room's player time-to-live. Disconnected: connects again to the same address with the same
    // version and nickname and rejoins once welcomed (onConnected, then onJoined or onRefused).
    // In the lobby: rejoins over this connection. False without a ticket or in any other state.
    bool rejoin();
    bool setRoomProps(const Table& props);
    bool setPlayerProps(int32_t actor, const Table& props);  // the server allows only the own actor
    bool call(int32_t viewId, const std::string& name, Target target, const Values& args);
    bool instantiate(const std::string& prefab, Vec3 pos, Quat rot, int32_t group, const std::vector<int32_t>& viewIds);
    bool destroy(int32_t firstViewId);
    bool stream(int32_t viewId, const Values& values);
    bool setLevel(const std::string& level);
    // Join, create, join-random, rejoin and leave wait this long for the server's answer; then
    // the operation is refused with Code::TimedOut and the connection ends. Default 10 s.
    void setOperationTimeout(double seconds) { opTimeout_ = seconds; }
    // Sends any message as it is, for tests of the server's rules.
    bool sendRaw(const Bytes& bytes, bool reliable = true);

    // ---- what the client knows ----
    ClientState state() const { return state_; }
    bool connected() const;  // welcomed and not going
    bool inRoom() const { return state_ == ClientState::InRoom; }
    // The connection is over (lost, refused or ended by either side); only its notification waits.
    bool transportEnded() const {
        return !peer_ && state_ != ClientState::Created && (state_ != ClientState::Disconnected || !inbox_.empty());
    }
    const std::string& version() const { return version_; }
    const std::string& nickname() const { return nickname_; }
    const std::string& address() const { return address_; }  // "host:port"
    const std::vector<RoomListing>& roomList() const { return roomList_; }
    int playersOnline() const { return playersOnline_; }
    int roomCount() const { return roomCount_; }
    const std::string& roomName() const { return roomName_; }
    const RoomOptions& roomOptions() const { return roomOptions_; }
    const Table& roomProps() const { return roomProps_; }
    const std::map<int32_t, RoomActor>& actors() const { return actors_; }
    const RoomActor* actor(int32_t n) const;
    int32_t localActor() const { return localActor_; }
    int32_t master() const { return master_; }
    bool isMaster() const { return localActor_ != 0 && localActor_ == master_; }
    const std::string& level() const { return level_; }
    const std::optional<RejoinTicket>& rejoinTicket() const { return ticket_; }
    Code lastCode() const { return lastCode_; }
    const std::string& lastReason() const { return lastReason_; }

    // The shared clock: the server's time in seconds, estimated from the best round trip.
    double serverTime() const;
    int roundTripMs() const;
    // Seconds since anything last arrived from the server while connected (0 when not connected).
    // The server answers pings every second, so a long silence means it has gone, well before the
    // transport's own timeout says so. Time the caller spent without pumping does not count.
    double silentFor() const;
    // A new view id in the local actor's block; 0 outside a room or when the block is used up.
    int32_t allocateViewId();

private:
    uint32_t connectTimeoutMs_ = 2000;
    std::string sourceAddress_;
    bool openHost();  // the transport, bound to the source address when one is set
    struct Inbound {
        enum Kind { Connected, ConnectFailed, Disconnected, Msg } kind;
        Message msg;
        uint32_t data = 0;
    };
    bool sendMessage(const Message& m, bool reliable = true);
    bool sendRejoin();
    void apply(Inbound& in, ClientListener& l);
    // One handler per message the server sends.
    void on(msg::Welcome& m, ClientListener& l);
    void on(msg::Refused& m, ClientListener& l);
    void on(msg::Lobby& m, ClientListener& l);
    void on(msg::Joined& m, ClientListener& l);
    void on(msg::ActorJoined& m, ClientListener& l);
    void on(msg::ActorLeft& m, ClientListener& l);
    void on(msg::MasterChanged& m, ClientListener& l);
    void on(msg::RoomProps& m, ClientListener& l);
    void on(msg::PlayerProps& m, ClientListener& l);
    void on(msg::CallEvent& m, ClientListener& l);
    void on(msg::Created& m, ClientListener& l);
    void on(msg::Destroyed& m, ClientListener& l);
    void on(msg::StreamEvent& m, ClientListener& l);
    void on(msg::Pong& m, ClientListener& l);
    void on(msg::Level& m, ClientListener& l);
    void on(msg::Left& m, ClientListener& l);
    void on(msg::NickChanged& m, ClientListener& l);
    void on(msg::Goodbye& m, ClientListener& l);
    void on(msg::ActorActive& m, ClientListener& l);
    void on(msg::LobbyChanges& m, ClientListener& l);
    void on(msg::Redirect& m, ClientListener& l);
    // A create, join or join-random another server of the directory takes: the client moves its
    // connection there and sends the operation again, so that the game sees one answer.
    bool follow(const msg::Redirect& m);
    void sampleClock(const msg::Pong& m);
    void begin(MsgType op, ClientState s);  // an operation sent, its answer due by the deadline
    void timeOut();
    void close();
    double localTime() const;

    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    ClientState state_ = ClientState::Created;
    std::deque<Inbound> inbox_;
    Limits limits_ = Limits::fromServer();
    std::string version_, nickname_, address_;
    std::string serverHost_;  // where the last connect went, for a rejoin
    uint16_t serverPort_ = 0;
    std::optional<RejoinTicket> ticket_;
    bool rejoinOnWelcome_ = false;
    std::optional<Message> afterWelcome_;  // the redirected operation, for the next server's welcome
    msg::Create lastCreate_;               // to create it elsewhere when redirected
    int redirects_ = 0;                    // followed for the current operation
    MsgType pendingOp_ = MsgType::Join;
    double opTimeout_ = 10;
    double opDeadline_ = 0;
    std::vector<RoomListing> roomList_;
    int playersOnline_ = 0, roomCount_ = 0;
    std::string roomName_;
    RoomOptions roomOptions_;
    Table roomProps_;
    std::map<int32_t, RoomActor> actors_;
    int32_t localActor_ = 0, master_ = 0;
    std::string level_;
    Code lastCode_ = Code::Ok;
    std::string lastReason_;
    int32_t nextView_ = 1;
    // Clock: offset of the server's clock from ours, from the sample with the shortest round trip.
    std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
    double clockOffset_ = 0;
    double bestRtt_ = 1e9;
    double lastPing_ = -1e9;
    int pingsSent_ = 0;
    bool clockKnown_ = false;
    double lastHeard_ = 0;
    double lastPump_ = 0;
};

}  // namespace pb::rooms
