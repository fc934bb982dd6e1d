#include "rooms/Client.h"

#include <enet/enet.h>
#include <fmt/format.h>

#include <algorithm>

namespace pb::rooms {

namespace {
constexpr double kPingInterval = 1.0;  // seconds between clock samples once settled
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

Client::~Client() {
    if (peer_) enet_peer_disconnect_now(peer_, 0);
    close();
}

void Client::close() {
    if (host_) enet_host_destroy(host_);
    host_ = nullptr;
    peer_ = nullptr;
}

double Client::localTime() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch_).count();
}

bool Client::connect(const std::string& host, uint16_t port, std::string version, std::string nickname) {
    if (peer_) return false;
    close();
    if (enet_initialize() != 0) return false;
    ENetAddress address{};
    if (enet_address_set_host(&address, host.c_str()) != 0) return false;
    address.port = port;
    host_ = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    if (!host_) return false;
    peer_ = enet_host_connect(host_, &address, kChannelCount, 0);
    if (!peer_) {
        close();
        return false;
    }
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
    nickname_ = std::move(nickname);
    address_ = fmt::format("{}:{}", host, port);
    serverHost_ = host;
    serverPort_ = port;
    rejoinOnWelcome_ = false;
    state_ = ClientState::Connecting;
    lastCode_ = Code::Ok;
    lastReason_.clear();
    clockKnown_ = false;
    bestRtt_ = 1e9;
    pingsSent_ = 0;
    return true;
}

void Client::disconnect() {
    if (!peer_) return;
    if (state_ == ClientState::Connecting) return dropConnection();
    enet_peer_disconnect(peer_, 0);
    state_ = ClientState::Disconnecting;
}

void Client::dropConnection() {
    if (!peer_) return;
    enet_peer_reset(peer_);
    peer_ = nullptr;
    inbox_.push_back({Inbound::Disconnected, {}, 0});
    state_ = ClientState::Disconnecting;
}

bool Client::connected() const {
    return state_ == ClientState::InLobby || state_ == ClientState::Joining || state_ == ClientState::InRoom ||
           state_ == ClientState::Leaving;
}

int Client::socketHandle() const { return host_ ? static_cast<int>(host_->socket) : -1; }

void Client::pump() {
    if (!host_) return;
    ENetEvent e;
    while (host_ && enet_host_service(host_, &e, 0) > 0) {
        switch (e.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                if (state_ == ClientState::Connecting) state_ = ClientState::Initialising;
                enet_peer_timeout(peer_, 0, 0, 0);  // ENet's defaults once connected
                // Never thin out streams on a wobbling round trip (ENet's throttle drops them).
                enet_peer_throttle_configure(peer_, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                             ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
                Message h;
                h.type = MsgType::Hello;
                h.version = version_;
                h.name = nickname_;
                sendMessage(h);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                Inbound in{Inbound::Msg, {}, 0};
                std::string error;
                const bool ok = decode(e.packet->data, e.packet->dataLength, limits_, in.msg, error);
                enet_packet_destroy(e.packet);
                if (!ok) {
                    lastReason_ = "bad message from the server: " + error;
                    enet_peer_disconnect(peer_, 0);
                    break;
                }
                if (in.msg.type == MsgType::Pong) {  // the clock runs whether deliveries wait or not
                    const double t = localTime();
                    const double rtt = t - in.msg.time;
                    bestRtt_ += 0.0005 * kPingInterval;  // older samples slowly lose to fresh ones
                    if (rtt >= 0 && rtt <= bestRtt_) {
                        bestRtt_ = rtt;
                        clockOffset_ = in.msg.time2 + rtt / 2 - t;
                        clockKnown_ = true;
                    }
                    break;
                }
                if (in.msg.type == MsgType::Welcome && !clockKnown_) clockOffset_ = in.msg.time - localTime();
                // At once, not when deliveries resume: the time-to-live does not wait for the game.
                if (in.msg.type == MsgType::Welcome && rejoinOnWelcome_ && !sendRejoin()) rejoinOnWelcome_ = false;
                if (in.msg.type == MsgType::Goodbye) {
                    lastCode_ = in.msg.code;
                    lastReason_ = in.msg.text;
                }
                inbox_.push_back(std::move(in));
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                const bool never = state_ == ClientState::Connecting;
                inbox_.push_back({never ? Inbound::ConnectFailed : Inbound::Disconnected, {}, e.data});
                peer_ = nullptr;
                state_ = never ? ClientState::Disconnected : ClientState::Disconnecting;
                break;
            }
            default: break;
        }
    }
    if (peer_ && connected()) {
        const double t = localTime();
        const double interval = pingsSent_ < kQuickPings ? kPingInterval / 4 : kPingInterval;
        if (t - lastPing_ >= interval) {
            Message p;
            p.type = MsgType::Ping;
            p.time = t;
            sendMessage(p, false);
            lastPing_ = t;
            ++pingsSent_;
        }
    }
    if (host_) enet_host_flush(host_);
    if (!peer_ && host_) close();
}

int Client::deliver(ClientListener& listener) {
    int n = 0;
    // A listener may act (and queue more) while it is told; only what is here now runs.
    for (size_t count = inbox_.size(); count > 0 && !inbox_.empty() && !listener.holding(); --count, ++n) {
        Inbound in = std::move(inbox_.front());
        inbox_.pop_front();
        apply(in, listener);
    }
    return n;
}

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
        if (lastCode_ == Code::Ok && in.data != 0) lastCode_ = static_cast<Code>(in.data);
        return l.onDisconnected(lastCode_, lastReason_);
    }
    Message& m = in.msg;
    switch (m.type) {
        case MsgType::Welcome:
            if (state_ == ClientState::Initialising)
                state_ = rejoinOnWelcome_ ? ClientState::Joining : ClientState::InLobby;
            rejoinOnWelcome_ = false;
            return l.onConnected();
        case MsgType::Lobby:
            roomList_ = std::move(m.rooms);
            playersOnline_ = m.count;
            roomCount_ = m.count2;
            return l.onLobby();
        case MsgType::Refused:
            if (state_ == ClientState::Joining) state_ = ClientState::InLobby;
            // Only an actor whose lost connection the server has not noticed yet may be taken back
            // later; a client in a room keeps the ticket of the room it is in.
            if (static_cast<MsgType>(m.op) == MsgType::Rejoin && m.code != Code::StillActive &&
                state_ != ClientState::InRoom)
                ticket_.reset();
            return l.onRefused(static_cast<MsgType>(m.op), m.code, m.text);
        case MsgType::Joined:
            state_ = ClientState::InRoom;
            roomName_ = m.name;
            roomOptions_ = m.options;
            roomProps_ = std::move(m.props);
            actors_.clear();
            for (ActorInfo& a : m.actors)
                actors_[a.actor] = {a.actor, std::move(a.nickname), std::move(a.props), a.active};
            localActor_ = m.actor;
            master_ = m.master;
            level_ = m.text;
            nextView_ = 1;
            ticket_ = RejoinTicket{roomName_, localActor_, m.secret};
            return l.onJoined(m.flag);
        case MsgType::Left:
            state_ = ClientState::InLobby;
            ticket_.reset();
            roomName_.clear();
            actors_.clear();
            roomProps_.clear();
            localActor_ = master_ = 0;
            level_.clear();
            return l.onLeft();
        case MsgType::ActorJoined:
            for (ActorInfo& a : m.actors) {
                actors_[a.actor] = {a.actor, a.nickname, a.props, a.active};
                l.onActorJoined(a.actor);
            }
            return;
        case MsgType::ActorActive: {
            if (auto it = actors_.find(m.actor); it != actors_.end()) it->second.active = m.flag;
            const bool newMaster = m.master != master_;
            master_ = m.master;
            l.onActorActive(m.actor, m.flag);
            if (newMaster) l.onMasterChanged(master_);
            return;
        }
        case MsgType::ActorLeft: {
            actors_.erase(m.actor);
            const bool newMaster = m.master != master_;
            master_ = m.master;
            l.onActorLeft(m.actor);
            if (newMaster) l.onMasterChanged(master_);
            return;
        }
        case MsgType::MasterChanged: master_ = m.master; return l.onMasterChanged(master_);
        case MsgType::RoomProps:
            for (auto& [k, v] : m.props) {
                if (std::holds_alternative<std::monostate>(v)) roomProps_.erase(k);
                else roomProps_[k] = v;
            }
            return l.onRoomProps(m.actor, m.props);
        case MsgType::PlayerProps: {
            auto it = actors_.find(m.actor);
            if (it != actors_.end())
                for (auto& [k, v] : m.props) {
                    if (std::holds_alternative<std::monostate>(v)) it->second.props.erase(k);
                    else it->second.props[k] = v;
                }
            return l.onPlayerProps(m.actor, m.props);
        }
        case MsgType::NickChanged:
            if (auto it = actors_.find(m.actor); it != actors_.end()) it->second.nickname = m.name;
            return;
        case MsgType::CallEvent: return l.onCall(m.actor, m.viewId, m.name, m.args);
        case MsgType::Created:
            // A rejoined actor's own objects come back in the replay: new views go past theirs.
            if (m.actor == localActor_)
                for (int32_t v : m.viewIds)
                    if (v / kViewsPerActor == localActor_) nextView_ = std::max(nextView_, v % kViewsPerActor + 1);
            return l.onCreated(m.actor, m);
        case MsgType::Destroyed: return l.onDestroyed(m.actor, m.viewId);
        case MsgType::StreamEvent: return l.onStream(m.actor, m.viewId, m.args);
        case MsgType::Level: level_ = m.name; return l.onLevel(level_);
        case MsgType::Goodbye: return;  // the disconnect that follows tells
        default: return;
    }
}

bool Client::sendMessage(const Message& m, bool reliable) {
    if (!peer_ || state_ == ClientState::Connecting || state_ == ClientState::Disconnecting) return false;
    Bytes b = encode(m);
    ENetPacket* p = enet_packet_create(b.data(), b.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (enet_peer_send(peer_, reliable ? kReliableChannel : kStreamChannel, p) != 0) {
        enet_packet_destroy(p);
        return false;
    }
    return true;
}

bool Client::sendRaw(const Bytes& bytes, bool reliable) {
    if (!peer_ || state_ == ClientState::Connecting) return false;
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (enet_peer_send(peer_, reliable ? kReliableChannel : kStreamChannel, p) != 0) {
        enet_packet_destroy(p);
        return false;
    }
    return true;
}

bool Client::setNickname(const std::string& nickname) {
    nickname_ = nickname;
    if (!connected()) return false;
    Message m;
    m.type = MsgType::SetNick;
    m.name = nickname;
    return sendMessage(m);
}

bool Client::createRoom(const std::string& name, const RoomOptions& options, const Table& props) {
    if (state_ != ClientState::InLobby) return false;
    Message m;
    m.type = MsgType::Create;
    m.name = name;
    m.options = options;
    m.props = props;
    if (!sendMessage(m)) return false;
    state_ = ClientState::Joining;
    return true;
}

bool Client::joinRoom(const std::string& name) {
    if (state_ != ClientState::InLobby) return false;
    Message m;
    m.type = MsgType::Join;
    m.name = name;
    if (!sendMessage(m)) return false;
    state_ = ClientState::Joining;
    return true;
}

bool Client::joinRandom() {
    if (state_ != ClientState::InLobby) return false;
    Message m;
    m.type = MsgType::JoinRandom;
    if (!sendMessage(m)) return false;
    state_ = ClientState::Joining;
    return true;
}

bool Client::sendRejoin() {
    if (!ticket_) return false;
    Message m;
    m.type = MsgType::Rejoin;
    m.name = ticket_->room;
    m.actor = ticket_->actor;
    m.secret = ticket_->secret;
    return sendMessage(m);
}

bool Client::rejoin() {
    if (!ticket_) return false;
    if (state_ == ClientState::InLobby) {
        if (!sendRejoin()) return false;
        state_ = ClientState::Joining;
        return true;
    }
    if (state_ != ClientState::Disconnected || peer_) return false;
    const std::string host = serverHost_;
    if (!connect(host, serverPort_, version_, nickname_)) return false;
    rejoinOnWelcome_ = true;
    return true;
}

bool Client::leaveRoom() {
    if (state_ != ClientState::InRoom) return false;
    Message m;
    m.type = MsgType::Leave;
    if (!sendMessage(m)) return false;
    state_ = ClientState::Leaving;
    return true;
}

bool Client::setRoomProps(const Table& props) {
    if (!inRoom()) return false;
    Message m;
    m.type = MsgType::SetRoomProps;
    m.props = props;
    return sendMessage(m);
}

bool Client::setPlayerProps(int32_t actor, const Table& props) {
    if (!inRoom()) return false;
    Message m;
    m.type = MsgType::SetPlayerProps;
    m.actor = actor;
    m.props = props;
    return sendMessage(m);
}

bool Client::call(int32_t viewId, const std::string& name, Target target, const Values& args) {
    if (!inRoom()) return false;
    Message m;
    m.type = MsgType::Call;
    m.viewId = viewId;
    m.name = name;
    m.target = target;
    m.args = args;
    return sendMessage(m);
}

bool Client::instantiate(const std::string& prefab, Vec3 pos, Quat rot, int32_t group,
                         const std::vector<int32_t>& viewIds) {
    if (!inRoom()) return false;
    Message m;
    m.type = MsgType::Instantiate;
    m.name = prefab;
    m.pos = pos;
    m.rot = rot;
    m.group = group;
    m.viewIds = viewIds;
    return sendMessage(m);
}

bool Client::destroy(int32_t firstViewId) {
    if (!inRoom()) return false;
    Message m;
    m.type = MsgType::Destroy;
    m.viewId = firstViewId;
    return sendMessage(m);
}

bool Client::stream(int32_t viewId, const Values& values) {
    if (!inRoom()) return false;
    Message m;
    m.type = MsgType::Stream;
    m.viewId = viewId;
    m.args = values;
    return sendMessage(m, false);
}

bool Client::setLevel(const std::string& level) {
    if (!inRoom()) return false;
    Message m;
    m.type = MsgType::SetLevel;
    m.name = level;
    if (!sendMessage(m)) return false;
    level_ = level;
    return true;
}

const RoomActor* Client::actor(int32_t n) const {
    auto it = actors_.find(n);
    return it == actors_.end() ? nullptr : &it->second;
}

double Client::serverTime() const { return localTime() + clockOffset_; }

int Client::roundTripMs() const { return peer_ ? static_cast<int>(peer_->roundTripTime) : 0; }

int32_t Client::allocateViewId() {
    if (!inRoom() || nextView_ >= kViewsPerActor) return 0;
    return localActor_ * kViewsPerActor + nextView_++;
}

}  // namespace pb::rooms
