/*
 * Keeps one client's connection to a room server over ENet, from the handshake through lobby and
 * room to the disconnect. pump() does the network work: it deals with clock samples, redirects and
 * the sending of a rejoin at once, and queues other messages in inbox_. deliver() later takes that
 * queue in order, brings the room tables up to date and tells the listener. Requests that change
 * the room send a message and then call begin(), which sets the waiting state and the deadline
 * that pump() checks. The caller has to keep calling both, and nothing here takes a lock, so all
 * calls belong on one thread.
 */
#include "rooms/Client.h"

#include <enet/enet.h>
#include <fmt/format.h>

#include <algorithm>

namespace pb::rooms {

namespace {
constexpr double kPingInterval = 1.0;  // seconds between clock samples once settled
// With the interval of 1 s the first five pings are 0.25 s apart and later ones 1 s, so the clock
// offset settles soon after the welcome.
constexpr int kQuickPings = 5;         // sent at a quarter of the interval after connecting
}  // namespace

const char* stateName(ClientState s) {
    switch (s) {
        case ClientState::Created: return "Created";
        case ClientState::Connecting: return "Connecting";
        case ClientState::Initialising: return "Initialising";
        case ClientState::InLobby: return "InLobby";
        case ClientState::Joining: return "Joining";
        case ClientState::InRoom: return "InRoom";
        case ClientState::Leaving: return "Leaving";
        case ClientState::Disconnecting: return "Disconnecting";
        case ClientState::Disconnected: return "Disconnected";
    }
    return "?";
}

Client::Client() = default;

// The farewell has to go out before close(), because the peer lives inside the host that close()
// destroys. It is sent once, without waiting for an answer.
Client::~Client() {
    if (peer_) enet_peer_disconnect_now(peer_, 0);
    close();
}

// May be called at any time, also twice. Both pointers are cleared together since destroying the
// host frees its peer.
void Client::close() {
    if (host_) enet_host_destroy(host_);
    host_ = nullptr;
    peer_ = nullptr;
}

// Seconds on the steady clock since epoch_, so a change of the system's time disturbs neither
// deadlines nor clock samples.
double Client::localTime() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch_).count();
}

// Binds to a local address only when sourceAddress_ is set, and port 0 then lets the system choose
// a free port. Without one, ENet gets no address and makes a host that only calls out. There is
// room for one peer.
bool Client::openHost() {
    ENetAddress local{};
    local.host = ENET_HOST_ANY;
    if (!sourceAddress_.empty() && enet_address_set_host_ip(&local, sourceAddress_.c_str()) != 0) return false;
    local.port = 0;
    host_ = enet_host_create(sourceAddress_.empty() ? nullptr : &local, 1, kChannelCount, 0, 0);
    return host_ != nullptr;
}

// True means only that the attempt has begun; pump() finds out how it ends. A live peer makes it
// fail, while a host left over from a dropped connection is closed first. ticket_ is not cleared
// with the rest, as rejoin() connects through here and needs it afterwards.
bool Client::connect(const std::string& host, uint16_t port, std::string version, std::string nickname) {
    if (peer_) return false;
    close();
    if (enet_initialize() != 0) return false;
    ENetAddress address{};
    if (enet_address_set_host(&address, host.c_str()) != 0) return false;
    address.port = port;
    if (!openHost()) return false;
    peer_ = enet_host_connect(host_, &address, kChannelCount, 0);
    if (!peer_) {
        close();
        return false;
    }
    // The 0 keeps ENet's default retry limit; the other two are the least and greatest wait. A
    // connectTimeoutMs_ of 5000 gives up somewhere between 5 and 10 s.
    enet_peer_timeout(peer_, 0, connectTimeoutMs_, connectTimeoutMs_ * 2);
    // What is still held, and the room it describes, belong to the last connection.
    inbox_.clear();
    roomName_.clear();
    actors_.clear();
    roomProps_.clear();
    roomList_.clear();
    level_.clear();
    localActor_ = master_ = 0;
    version_ = std::move(version);
    nickname_ = cleanName(nickname, kMaxNickname);
    address_ = fmt::format("{}:{}", host, port);
    serverHost_ = host;
    serverPort_ = port;
    rejoinOnWelcome_ = false;
    state_ = ClientState::Connecting;
    lastCode_ = Code::Ok;
    lastReason_.clear();
    clockKnown_ = false;
    // Larger than any real round trip, so the first pong is taken whatever its delay.
    bestRtt_ = 1e9;
    pingsSent_ = 0;
    return true;
}

// Once connected this only asks: the state stays Disconnecting until pump() sees ENet's disconnect
// event and deliver() passes it on. An attempt still connecting has nobody to say goodbye to and
// is dropped on the spot.
void Client::disconnect() {
    if (!peer_) return;
    if (state_ == ClientState::Connecting) return dropConnection();
    enet_peer_disconnect(peer_, 0);
    state_ = ClientState::Disconnecting;
}

// A reset tells the server nothing and raises no ENet event, so the Disconnected entry is queued
// by hand for the listener. The host stays until the next pump() closes it.
void Client::dropConnection() {
    if (!peer_) return;
    enet_peer_reset(peer_);
    peer_ = nullptr;
    inbox_.push_back({Inbound::Disconnected, {}, 0});
    state_ = ClientState::Disconnecting;
}

double Client::silentFor() const { return connected() ? localTime() - lastHeard_ : 0; }

// Initialising does not count: until the welcome is delivered there are no pings, and silentFor()
// stays 0.
bool Client::connected() const {
    return state_ == ClientState::InLobby || state_ == ClientState::Joining || state_ == ClientState::InRoom ||
           state_ == ClientState::Leaving;
}

int Client::socketHandle() const { return host_ ? static_cast<int>(host_->socket) : -1; }

// One round of network work: read the waiting events, check the operation's deadline, ping if due,
// then send what is queued. It never calls the listener.
void Client::pump() {
    if (!host_) return;
    // Time between pumps longer than a ping's period is the caller's stall, not the server's silence.
    const double now = localTime();
    // For example, last heard at 9.8, last pump at 10.0 and now 13.0: lastHeard_ moves on 3 s to
    // 12.8, so the silence still reads 0.2 s and not 3.2 s.
    if (now - lastPump_ > 0.5) lastHeard_ += now - lastPump_;
    lastPump_ = now;
    ENetEvent e;
    // host_ is read anew on each turn, since follow() may replace it in the middle of the loop.
    while (host_ && enet_host_service(host_, &e, 0) > 0) {
        switch (e.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                // This must come before the Hello, as sendMessage() refuses while Connecting.
                // After a redirect the state is Joining and stays so, which keeps the operation's
                // deadline running.
                if (state_ == ClientState::Connecting) state_ = ClientState::Initialising;
                lastHeard_ = localTime();
                enet_peer_timeout(peer_, 0, 0, 0);  // ENet's defaults once connected
                // Never thin out streams on a wobbling round trip (ENet's throttle drops them).
                enet_peer_throttle_configure(peer_, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                             ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
                sendMessage(msg::Hello{version_, nickname_});
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                lastHeard_ = localTime();
                Inbound in{Inbound::Msg, {}, 0};
                std::string error;
                const bool ok = decode(e.packet->data, e.packet->dataLength, limits_, in.msg, error);
                // Freed before the result is looked at, so a message that fails to decode releases
                // its packet too.
                enet_packet_destroy(e.packet);
                if (!ok) {
                    lastReason_ = "bad message from the server: " + error;
                    enet_peer_disconnect(peer_, 0);
                    break;
                }
                // The clock runs whether deliveries wait or not.
                if (const auto* pong = std::get_if<msg::Pong>(&in.msg)) {
                    // Sampled on arrival: waiting in the inbox would be counted as travel time and
                    // spoil the round trip.
                    sampleClock(*pong);
                    break;
                }
                if (const auto* redirect = std::get_if<msg::Redirect>(&in.msg)) {
                    if (!follow(*redirect)) {
                        const std::string why =
                            fmt::format("{} sent to {}: not followed", typeName(static_cast<MsgType>(redirect->op)),
                                        redirect->address);
                        // To the listener this looks like a refusal by the server, and delivering
                        // it takes the client from Joining back to InLobby.
                        inbox_.push_back({Inbound::Msg, msg::Refused{redirect->op, Code::Unknown, why}, 0});
                    }
                    break;
                }
                if (const auto* welcome = std::get_if<msg::Welcome>(&in.msg)) {
                    // A rough first offset that ignores the travel time. clockKnown_ stays false,
                    // and the first good pong replaces it.
                    if (!clockKnown_) clockOffset_ = welcome->serverTime - localTime();
                    // This welcome is not queued, so the listener gets no second onConnected() in
                    // the middle of its create or join.
                    if (afterWelcome_) {  // the server an operation was sent on to: only its answer counts
                        sendMessage(*afterWelcome_);
                        afterWelcome_.reset();
                        break;
                    }
                    // At once, not when deliveries resume: the time-to-live does not wait for the game.
                    if (rejoinOnWelcome_ && !sendRejoin()) rejoinOnWelcome_ = false;
                }
                if (const auto* bye = std::get_if<msg::Goodbye>(&in.msg)) {
                    // bye points into in.msg, so the code and text have to be copied out before in
                    // is moved into the inbox.
                    lastCode_ = bye->code;
                    lastReason_ = bye->text;
                    // The server is going: the connection ends here, not when its last packet
                    // is acknowledged, which a server that stops at once never waits for.
                    inbox_.push_back(std::move(in));
                    enet_peer_disconnect_now(peer_, 0);
                    peer_ = nullptr;
                    // Disconnecting at once raises no ENet event, so the entry is queued here,
                    // behind the goodbye.
                    inbox_.push_back({Inbound::Disconnected, {}, 0});
                    state_ = ClientState::Disconnecting;
                    break;
                }
                inbox_.push_back(std::move(in));
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                // The server of a redirect was lost before its welcome. The refusal goes in ahead
                // of the disconnect, so the listener learns that its operation failed before it
                // learns that the connection is gone.
                if (afterWelcome_) {
                    afterWelcome_.reset();
                    inbox_.push_back(
                        {Inbound::Msg,
                         msg::Refused{static_cast<int32_t>(pendingOp_), Code::Unknown,
                                      fmt::format("the server it was sent to ({}) did not answer", address_)},
                         0});
                }
                // Only a first connection that never opened counts as ConnectFailed. A failed
                // redirect is in Joining and ends as a disconnect.
                const bool never = state_ == ClientState::Connecting;
                inbox_.push_back({never ? Inbound::ConnectFailed : Inbound::Disconnected, {}, e.data});
                peer_ = nullptr;
                state_ = never ? ClientState::Disconnected : ClientState::Disconnecting;
                break;
            }
            default: break;
        }
    }
    if ((state_ == ClientState::Joining || state_ == ClientState::Leaving) && localTime() > opDeadline_) timeOut();
    if (peer_ && connected()) {
        const double t = localTime();
        const double interval = pingsSent_ < kQuickPings ? kPingInterval / 4 : kPingInterval;
        if (t - lastPing_ >= interval) {
            // Sent unreliably: a ping that was resent would carry its old time and make the round
            // trip look longer than it is.
            sendMessage(msg::Ping{t}, false);
            lastPing_ = t;
            ++pingsSent_;
        }
    }
    if (host_) enet_host_flush(host_);
    // The cases above that end a connection only clear peer_, because the loop is still using the
    // host. It can be destroyed here, after the last flush.
    if (!peer_ && host_) close();
}

// Callers send first and call this only on success, so a request that could not go out leaves the
// state as it was. A new operation also gets a fresh count of redirects.
void Client::begin(MsgType op, ClientState s) {
    state_ = s;
    redirects_ = 0;
    pendingOp_ = op;
    opDeadline_ = localTime() + opTimeout_;
}

// An operation the server never answered: its refusal, then the end of the connection, so that
// no late answer can contradict the failure.
void Client::timeOut() {
    // Kept for onDisconnected(), which reports this code and text when the queued disconnect is
    // delivered.
    lastCode_ = Code::TimedOut;
    lastReason_ = fmt::format("{} had no answer within {} s", typeName(pendingOp_), opTimeout_);
    inbox_.push_back({Inbound::Msg, msg::Refused{static_cast<int32_t>(pendingOp_), Code::TimedOut, lastReason_}, 0});
    enet_peer_disconnect_now(peer_, 0);
    peer_ = nullptr;
    inbox_.push_back({Inbound::Disconnected, {}, 0});
    state_ = ClientState::Disconnecting;
}

// Returns how many entries were applied. With three queued, a callback that adds a fourth leaves
// it for the next call. The emptiness check is needed as well, since a callback may call
// connect(), which clears the inbox, and holding() can stop the run between two entries.
int Client::deliver(ClientListener& listener) {
    int n = 0;
    // A listener may act (and queue more) while it is told; only what is here now runs.
    for (size_t count = inbox_.size(); count > 0 && !inbox_.empty() && !listener.holding(); --count, ++n) {
        // Taken out of the queue before it is applied, so a callback may change the inbox freely.
        Inbound in = std::move(inbox_.front());
        inbox_.pop_front();
        apply(in, listener);
    }
    return n;
}

void Client::sampleClock(const msg::Pong& m) {
    const double t = localTime();
    const double rtt = t - m.clientTime;
    // The bar rises by 0.0005 s with each pong. From a best of 0.040 s, twenty slower pongs lift
    // it to 0.050 s, and one of 0.048 s is then accepted.
    bestRtt_ += 0.0005 * kPingInterval;  // older samples slowly lose to fresh ones
    if (rtt >= 0 && rtt <= bestRtt_) {
        bestRtt_ = rtt;
        clockOffset_ = m.serverTime + rtt / 2 - t;
        clockKnown_ = true;
    }
}

// Settles how the connection ended or hands the message to its on(). The tables are changed before
// the listener is called, so it can read the new state from inside its callback.
void Client::apply(Inbound& in, ClientListener& l) {
    if (in.kind == Inbound::ConnectFailed) {
        state_ = ClientState::Disconnected;
        return l.onConnectFailed(static_cast<int>(in.data));
    }
    if (in.kind == Inbound::Disconnected) {
        state_ = ClientState::Disconnected;
        roomName_.clear();
        actors_.clear();
        roomProps_.clear();
        localActor_ = master_ = 0;
        // The number in ENet's disconnect is used only when no goodbye or timeout has already left
        // a code.
        if (lastCode_ == Code::Ok && in.data != 0) lastCode_ = static_cast<Code>(in.data);
        return l.onDisconnected(lastCode_, lastReason_);
    }
    std::visit(
        [&](auto& m) {
            // A client message from the server means nothing here; the decoder has checked the rest.
            if constexpr (!kFromClient<std::decay_t<decltype(m)>>) on(m, l);
        },
        in.msg);
}

// With a rejoin under way the state is already Joining when onConnected() runs, so a create or
// join from that callback returns false. The rejoin's deadline also starts here, not when it was
// sent.
void Client::on(msg::Welcome&, ClientListener& l) {
    if (state_ == ClientState::Initialising) {
        if (rejoinOnWelcome_) begin(MsgType::Rejoin, ClientState::Joining);
        else state_ = ClientState::InLobby;
    }
    rejoinOnWelcome_ = false;
    l.onConnected();
}

void Client::on(msg::Lobby& m, ClientListener& l) {
    roomList_ = std::move(m.rooms);
    playersOnline_ = m.playersOnline;
    roomCount_ = m.roomCount;
    l.onLobby();
}

// The server sends the whole list once and then what changed; the list here stays whole.
void Client::on(msg::LobbyChanges& m, ClientListener& l) {
    // Removals come first, so a room named in both lists ends up present with its new listing.
    for (const std::string& name : m.removed)
        std::erase_if(roomList_, [&](const RoomListing& r) { return r.name == name; });
    for (RoomListing& room : m.rooms) {
        auto it =
            std::find_if(roomList_.begin(), roomList_.end(), [&](const RoomListing& r) { return r.name == room.name; });
        if (it != roomList_.end()) *it = std::move(room);
        else roomList_.push_back(std::move(room));
    }
    playersOnline_ = m.playersOnline;
    roomCount_ = m.roomCount;
    l.onLobby();
}

void Client::on(msg::Refused& m, ClientListener& l) {
    if (state_ == ClientState::Joining) state_ = ClientState::InLobby;
    // Only an actor whose lost connection the server has not noticed yet may be taken back
    // later; a client in a room keeps the ticket of the room it is in.
    const auto op = static_cast<MsgType>(m.op);
    // TimedOut is the code timeOut() gives: the server has not judged the ticket, so it is kept
    // for another try.
    if (op == MsgType::Rejoin && m.code != Code::StillActive && m.code != Code::TimedOut &&
        state_ != ClientState::InRoom)
        ticket_.reset();
    l.onRefused(op, m.code, m.text);
}

// Replaces everything known of a room. The secret goes into the ticket together with the room and
// actor number, which is all sendRejoin() needs after a lost connection.
void Client::on(msg::Joined& m, ClientListener& l) {
    state_ = ClientState::InRoom;
    roomName_ = m.room;
    roomOptions_ = m.options;
    roomProps_ = std::move(m.props);
    actors_.clear();
    for (ActorInfo& a : m.actors) actors_[a.actor] = {a.actor, std::move(a.nickname), std::move(a.props), a.active};
    localActor_ = m.actor;
    master_ = m.master;
    level_ = m.level;
    // Starts at 1, and on(msg::Created&) raises it when a rejoined actor's own objects come back.
    nextView_ = 1;
    ticket_ = RejoinTicket{roomName_, localActor_, m.secret};
    l.onJoined(m.created);
}

void Client::on(msg::Left&, ClientListener& l) {
    state_ = ClientState::InLobby;
    // Leaving on purpose gives up the place, so there is nothing left to rejoin. A lost connection
    // keeps the ticket.
    ticket_.reset();
    roomName_.clear();
    actors_.clear();
    roomProps_.clear();
    localActor_ = master_ = 0;
    level_.clear();
    l.onLeft();
}

void Client::on(msg::ActorJoined& m, ClientListener& l) {
    for (ActorInfo& a : m.actors) {
        actors_[a.actor] = {a.actor, a.nickname, a.props, a.active};
        l.onActorJoined(a.actor);
    }
}

// Both the flag and the master are set before either callback, and the actor's news comes before
// the master's. An actor not in the table is still reported.
void Client::on(msg::ActorActive& m, ClientListener& l) {
    if (auto it = actors_.find(m.actor); it != actors_.end()) it->second.active = m.active;
    const bool newMaster = m.master != master_;
    master_ = m.master;
    l.onActorActive(m.actor, m.active);
    if (newMaster) l.onMasterChanged(master_);
}

void Client::on(msg::ActorLeft& m, ClientListener& l) {
    actors_.erase(m.actor);
    const bool newMaster = m.master != master_;
    master_ = m.master;
    l.onActorLeft(m.actor);
    if (newMaster) l.onMasterChanged(master_);
}

void Client::on(msg::MasterChanged& m, ClientListener& l) {
    master_ = m.master;
    l.onMasterChanged(master_);
}

namespace {
// Writes changed entries into a table; nil removes a key.
void mergeInto(Table& into, const Table& changed) {
    // Merging {b: nil, c: 3} into {a: 1, b: 2} gives {a: 1, c: 3}. Keys that are not mentioned
    // keep their values.
    for (auto& [k, v] : changed) {
        if (std::holds_alternative<std::monostate>(v)) into.erase(k);
        else into[k] = v;
    }
}
}  // namespace

// The listener gets only the changes, nil entries included, so it can tell which keys were
// removed.
void Client::on(msg::RoomProps& m, ClientListener& l) {
    mergeInto(roomProps_, m.props);
    l.onRoomProps(m.sender, m.props);
}

void Client::on(msg::PlayerProps& m, ClientListener& l) {
    if (auto it = actors_.find(m.actor); it != actors_.end()) mergeInto(it->second.props, m.props);
    l.onPlayerProps(m.actor, m.props);
}

void Client::on(msg::NickChanged& m, ClientListener&) {
    if (auto it = actors_.find(m.actor); it != actors_.end()) it->second.nickname = m.nickname;
}

void Client::on(msg::CallEvent& m, ClientListener& l) { l.onCall(m.sender, m.viewId, m.name, m.args); }

void Client::on(msg::Created& m, ClientListener& l) {
    // A rejoined actor's own objects come back in the replay: new views go past theirs.
    if (m.owner == localActor_)
        for (int32_t v : m.viewIds)
            if (v / kViewsPerActor == localActor_) nextView_ = std::max(nextView_, v % kViewsPerActor + 1);
    l.onCreated(m.owner, m);
}

void Client::on(msg::Destroyed& m, ClientListener& l) { l.onDestroyed(m.by, m.viewId); }

void Client::on(msg::StreamEvent& m, ClientListener& l) { l.onStream(m.sender, m.viewId, m.values); }

void Client::on(msg::Level& m, ClientListener& l) {
    level_ = m.level;
    l.onLevel(level_);
}

// Taken in pump(): a redirect is followed at once.
void Client::on(msg::Redirect&, ClientListener&) {}

// Moves a create or join to the server named in the redirect. Everything that can be checked is
// checked before the old connection is given up, so a malformed address costs only the operation.
bool Client::follow(const msg::Redirect& m) {
    constexpr int kMaxRedirects = 2;
    const auto op = static_cast<MsgType>(m.op);
    // Only the operation now waiting may be moved, and at most twice, so servers that send the
    // client round in a circle cannot hold it for ever.
    if (state_ != ClientState::Joining || op != pendingOp_ || redirects_ >= kMaxRedirects) return false;
    if (op != MsgType::Create && op != MsgType::Join && op != MsgType::JoinRandom) return false;
    // Split at the last colon, so colons within the host part stay with it.
    const size_t colon = m.address.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string host = m.address.substr(0, colon);
    const std::string portText = m.address.substr(colon + 1);
    // At most five digits and nothing else, so std::stoi can neither throw nor overflow; 99999
    // gets through here and fails the range check.
    if (portText.empty() || portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int port = std::stoi(portText);
    if (port < 1 || port > 65535) return false;
    ENetAddress address{};
    if (enet_address_set_host(&address, host.c_str()) != 0) return false;
    address.port = static_cast<uint16_t>(port);
    // A random join becomes a join by name, as the redirect says which room it is. A create needs
    // its options and properties again, which createRoom() kept in lastCreate_.
    Message next = msg::Join{m.room};
    if (op == MsgType::Create) next = msg::Create{m.room, lastCreate_.options, lastCreate_.props};
    // The old connection ends here; the new server's welcome sends the operation again.
    enet_peer_disconnect_now(peer_, 0);
    peer_ = nullptr;
    enet_host_destroy(host_);
    if (!openHost()) return false;
    peer_ = enet_host_connect(host_, &address, kChannelCount, 0);
    if (!peer_) return false;
    enet_peer_timeout(peer_, 0, connectTimeoutMs_, connectTimeoutMs_ * 2);
    address_ = m.address;
    serverHost_ = host;
    serverPort_ = address.port;
    afterWelcome_ = std::move(next);
    ++redirects_;
    // Each server keeps its own clock.
    clockKnown_ = false;
    bestRtt_ = 1e9;
    pingsSent_ = 0;
    // Each hop gets the full opTimeout_ again, so a redirected operation may take longer in all
    // than one that stays.
    opDeadline_ = localTime() + opTimeout_;
    return true;
}

// Taken in pump(): the clock sample never waits in the inbox.
void Client::on(msg::Pong&, ClientListener&) {}

// The disconnect that follows tells.
void Client::on(msg::Goodbye&, ClientListener&) {}

// True means queued with ENet, not received. Initialising is allowed because the Hello and an
// early rejoin are sent then.
bool Client::sendMessage(const Message& m, bool reliable) {
    if (!peer_ || state_ == ClientState::Connecting || state_ == ClientState::Disconnecting) return false;
    Bytes b = encode(m);
    // What the server would refuse (and disconnect for) is not sent: the caller learns why.
    Message check;
    std::string error;
    if (!decode(b, Limits{}, check, error)) {
        lastReason_ = fmt::format("{} not sent: {}", typeName(typeOf(m)), error);
        return false;
    }
    ENetPacket* p = enet_packet_create(b.data(), b.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet owns the packet once it is accepted; after a failure it is still ours to destroy.
    if (enet_peer_send(peer_, reliable ? kReliableChannel : kStreamChannel, p) != 0) {
        enet_packet_destroy(p);
        return false;
    }
    return true;
}

// Sends the bytes as given, without the trial decoding that sendMessage() does.
bool Client::sendRaw(const Bytes& bytes, bool reliable) {
    if (!peer_ || state_ == ClientState::Connecting) return false;
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (enet_peer_send(peer_, reliable ? kReliableChannel : kStreamChannel, p) != 0) {
        enet_packet_destroy(p);
        return false;
    }
    return true;
}

// The name is kept even when this returns false, and the next connection's Hello carries it.
bool Client::setNickname(const std::string& nickname) {
    nickname_ = cleanName(nickname, kMaxNickname);
    if (!connected()) return false;
    return sendMessage(msg::SetNick{nickname_});
}

bool Client::createRoom(const std::string& name, const RoomOptions& options, const Table& props) {
    if (state_ != ClientState::InLobby) return false;
    if (!sendMessage(msg::Create{cleanName(name, kMaxRoomName), options, props})) return false;
    // Stored only after a successful send, for follow() to repeat on another server.
    lastCreate_ = msg::Create{cleanName(name, kMaxRoomName), options, props};
    begin(MsgType::Create, ClientState::Joining);
    return true;
}

bool Client::joinRoom(const std::string& name) {
    if (state_ != ClientState::InLobby) return false;
    if (!sendMessage(msg::Join{cleanName(name, kMaxRoomName)})) return false;
    begin(MsgType::Join, ClientState::Joining);
    return true;
}

bool Client::joinRandom() {
    if (state_ != ClientState::InLobby) return false;
    if (!sendMessage(msg::JoinRandom{})) return false;
    begin(MsgType::JoinRandom, ClientState::Joining);
    return true;
}

bool Client::sendRejoin() {
    if (!ticket_) return false;
    return sendMessage(msg::Rejoin{ticket_->room, ticket_->actor, ticket_->secret});
}

// From the lobby the ticket is sent at once. After a disconnect it connects to the last server
// first, and pump() sends the ticket on the welcome. That second way opens only once the
// disconnect has been delivered.
bool Client::rejoin() {
    if (!ticket_) return false;
    if (state_ == ClientState::InLobby) {
        if (!sendRejoin()) return false;
        begin(MsgType::Rejoin, ClientState::Joining);
        return true;
    }
    if (state_ != ClientState::Disconnected || peer_) return false;
    const std::string host = serverHost_;
    if (!connect(host, serverPort_, version_, nickname_)) return false;
    // Set after connect(), which clears it.
    rejoinOnWelcome_ = true;
    return true;
}

bool Client::leaveRoom() {
    if (state_ != ClientState::InRoom) return false;
    if (!sendMessage(msg::Leave{})) return false;
    begin(MsgType::Leave, ClientState::Leaving);
    return true;
}

// Only sends: roomProps_ changes when a RoomProps message is delivered, so reading it straight
// after this gives the old values.
bool Client::setRoomProps(const Table& props) {
    if (!inRoom()) return false;
    return sendMessage(msg::SetRoomProps{props});
}

bool Client::setPlayerProps(int32_t actor, const Table& props) {
    if (!inRoom()) return false;
    return sendMessage(msg::SetPlayerProps{actor, props});
}

bool Client::call(int32_t viewId, const std::string& name, Target target, const Values& args) {
    if (!inRoom()) return false;
    return sendMessage(msg::Call{viewId, name, target, args});
}

bool Client::instantiate(const std::string& prefab, Vec3 pos, Quat rot, int32_t group,
                         const std::vector<int32_t>& viewIds) {
    if (!inRoom()) return false;
    return sendMessage(msg::Instantiate{prefab, pos, rot, group, viewIds});
}

bool Client::destroy(int32_t firstViewId) {
    if (!inRoom()) return false;
    return sendMessage(msg::Destroy{firstViewId});
}

// Sent unreliably, so a lost update is not repeated and callers must not rely on any single one
// arriving.
bool Client::stream(int32_t viewId, const Values& values) {
    if (!inRoom()) return false;
    return sendMessage(msg::Stream{viewId, values}, false);
}

bool Client::setLevel(const std::string& level) {
    if (!inRoom()) return false;
    if (!sendMessage(msg::SetLevel{level})) return false;
    // Unlike the properties, the level is taken over at once, without waiting for the server and
    // without a call to onLevel().
    level_ = level;
    return true;
}

// Null for an unknown actor. Don't keep the pointer across deliver(), which may erase the entry or
// rebuild the table.
const RoomActor* Client::actor(int32_t n) const {
    auto it = actors_.find(n);
    return it == actors_.end() ? nullptr : &it->second;
}

// May jump, also backwards, when a better clock sample changes the offset.
double Client::serverTime() const { return localTime() + clockOffset_; }

int Client::roundTripMs() const { return peer_ ? static_cast<int>(peer_->roundTripTime) : 0; }

// Returns 0 when there is no room or the range is used up. If kViewsPerActor were 1000, actor 3
// would get 3001, 3002 and so on up to 3999. Numbers are not handed back when an object is
// destroyed.
int32_t Client::allocateViewId() {
    if (!inRoom() || nextView_ >= kViewsPerActor) return 0;
    return localActor_ * kViewsPerActor + nextView_++;
}

}  // namespace pb::rooms
