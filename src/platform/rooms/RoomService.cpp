/*
 * Joins the engine to a rooms::Client: game calls go down to the client, and what it received
 * comes back as listener callbacks that send named messages, build and destroy objects, run calls
 * and read streams. The engine's network hook runs step, which pumps the client, delivers while
 * the queue is on, then sends this client's streams. These paths share two maps: views_ finds a
 * view by id, and creations_ finds a created root by its first view id. assignViews fills both for
 * local and remote creations alike, and onDestroyed clears a creation from both.
 */
#include "platform/rooms/RoomService.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/scene/SceneManager.h"
#include "platform/rooms/NetworkStream.h"
#include "platform/rooms/NetworkView.h"

#include <algorithm>
#include <charconv>
#include <functional>

namespace pb {

namespace {

// Stands in when rooms.port is not set or lies outside 0 to 65535.
constexpr uint16_t kDefaultPort = 7797;

// "host:port"; false when it is not one.
bool parseAddress(const std::string& s, std::string& host, uint16_t& port) {
    // The last colon splits the text, so a host may hold colons itself: "::1:7797" gives host
    // "::1" and port 7797.
    const size_t colon = s.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    unsigned value = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data() + colon + 1, end, value);
    // The number must reach the end of the text: "host:77x" stops at the x and fails, as do
    // "host:" with no digits, port 0 and port 65536. The outputs are written only after this test.
    if (ec != std::errc() || p != end || value == 0 || value > 65535) return false;
    host = s.substr(0, colon);
    port = static_cast<uint16_t>(value);
    return true;
}

// The object's views and its descendants', in hierarchy order: every client numbers a created
// prefab's views the same way.
void collectViews(GameObject& g, std::vector<NetworkView*>& out) {
    // An object's own views come before those of its children. assignViews pairs the list with the
    // ids by position, so a change of order here must reach every client at once.
    for (NetworkView* v : g.getComponents<NetworkView>()) out.push_back(v);
    for (Transform* child : g.transform().children()) collectViews(child->gameObject(), out);
}

}  // namespace

const char* connectionStateName(ConnectionState s) {
    switch (s) {
        case ConnectionState::Idle: return "Idle";
        case ConnectionState::Connecting: return "Connecting";
        case ConnectionState::Initialising: return "Initialising";
        case ConnectionState::Connected: return "Connected";
        case ConnectionState::Disconnecting: return "Disconnecting";
    }
    return "?";
}

Value toEngineValue(const rooms::Value& v) {
    return std::visit(
        [](const auto& x) -> Value {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return Value();
            else if constexpr (std::is_same_v<T, rooms::Vec3>) return Value(Vec3(x.x, x.y, x.z));
            else if constexpr (std::is_same_v<T, rooms::Quat>) return Value(ValueArray{x.x, x.y, x.z, x.w});
            else if constexpr (std::is_same_v<T, rooms::Player>) return Value(x.actor);
            else return Value(x);
        },
        v);
}

Value toEngineArgument(const rooms::Values& args) {
    if (args.empty()) return Value();
    if (args.size() == 1) return toEngineValue(args[0]);
    // Two arguments 5 and "a" become one array [5, "a"], because a message to an object carries a
    // single value.
    ValueArray all;
    for (const rooms::Value& a : args) all.push_back(toEngineValue(a));
    return Value(std::move(all));
}

std::optional<rooms::Value> toWireValue(const Value& v) {
    std::optional<rooms::Value> out;
    // A none value yields a filled optional holding a default wire value, which is different from
    // nullopt, the answer for a type that is not handled below.
    if (v.isNone()) out.emplace();
    else if (const bool* b = v.getIf<bool>()) out.emplace(*b);
    else if (const int32_t* n = v.getIf<int32_t>()) out.emplace(*n);
    else if (const float* f = v.getIf<float>()) out.emplace(*f);
    else if (const std::string* s = v.getIf<std::string>()) out.emplace(*s);
    else if (const Vec3* x = v.getIf<Vec3>()) out.emplace(rooms::Vec3{x->x, x->y, x->z});
    return out;
}

RoomService::RoomService(Engine& engine) : engine_(engine) {
    sendRate_ = engine_.settings().getFloat("rooms.sendRate", 10);
    // Written as a negated test so that NaN is caught along with zero and negatives; sendStreams
    // divides by this rate.
    if (!(sendRate_ > 0)) sendRate_ = 10;
    // "rooms.networkPrefabs": names separated by commas.
    std::string list;
    for (const std::string& p : rooms::kDefaultNetworkPrefabs) list += (list.empty() ? "" : ",") + p;
    list = engine_.settings().getString("rooms.networkPrefabs", list);
    // For "a,,b" the starts are 0, 2 and 3: "a" is added, the empty name at 2 is skipped, "b" is
    // added, and b becomes 5, past the size of 4. Spaces are kept as part of a name.
    for (size_t b = 0; b <= list.size();) {
        const size_t e = std::min(list.find(',', b), list.size());
        if (e > b) networkPrefabs_.push_back(list.substr(b, e - b));
        b = e + 1;
    }
    // The hook captures the bare pointer, so the service must live for as long as the engine runs
    // its network hooks.
    engine_.hooks().network.push_back([this] { step(); });
}

RoomService::~RoomService() {
    // The client gets one more pump after the disconnect. Nothing is delivered, so no notification
    // reaches game objects while the service goes away.
    client_.disconnect();
    client_.pump();
}

// ---- connection ---------------------------------------------------------------------------------

bool RoomService::connect(const std::string& gameVersion) {
    if (connecting() || connected()) return false;
    const std::string setting = engine_.settings().getString("rooms.server", "embedded");
    std::string host;
    uint16_t port = 0;
    if (setting == "embedded") {
        host = "127.0.0.1";
        // Port 0 asks for a server of this game's own on a free port, shared with nobody.
        const int p = engine_.settings().getInt("rooms.port", kDefaultPort);
        const bool privatePort = p == 0;
        // A setting such as 70000 or -1 falls back to the default port. Zero does so too for a
        // moment, and the next line restores it as the request for a free port.
        port = p > 0 && p <= 65535 ? static_cast<uint16_t>(p) : kDefaultPort;
        if (privatePort) port = 0;
        // A server started by an earlier connect is kept and used again.
        if (!embedded_.running()) {
            // A free port means nobody serves there: host the room server ourselves.
            rooms::ServerConfig config;
            config.host = "127.0.0.1";
            config.port = port;
            std::string error;
            // With a fixed port a failed start does not end the connect: the port may be held by a
            // server already running, and the client then tries that one.
            if (embedded_.start(config, error, [](const std::string& line) { logLine("rooms: " + line); }))
                logf("room server started inside the game on port {}", embedded_.port());
        }
        if (privatePort) {
            // On a private port there is no other server to fall back on, so a failed start ends
            // here.
            if (!embedded_.running()) {
                logLine("cannot start the game's own room server");
                return false;
            }
            // The configuration asked for port 0, so the real number is known only from the
            // running server.
            port = embedded_.port();
        }
    } else if (!parseAddress(setting, host, port)) {
        logf("rooms.server is '{}': expected \"embedded\" or host:port", setting);
        return false;
    }
    // Seconds are held between 0.05 and 30 and passed on as milliseconds: 2 becomes 2000, 0.01
    // becomes 50 and 100 becomes 30000.
    const double timeout = std::clamp(engine_.settings().getFloat("rooms.connectTimeout", 2), 0.05, 30.0);
    client_.setConnectTimeout(static_cast<uint32_t>(timeout * 1000));
    if (!client_.connect(host, port, gameVersion, nickname_)) {
        logf("cannot connect to the room server at {}:{}", host, port);
        return false;
    }
    // True means that the attempt has begun; its outcome arrives later through onConnected or
    // onConnectFailed.
    return true;
}

void RoomService::disconnect() { client_.disconnect(); }

bool RoomService::connecting() const {
    return client_.state() == rooms::ClientState::Connecting || client_.state() == rooms::ClientState::Initialising;
}

ConnectionState RoomService::connectionState() const {
    switch (client_.state()) {
        case rooms::ClientState::Connecting: return ConnectionState::Connecting;
        case rooms::ClientState::Initialising: return ConnectionState::Initialising;
        case rooms::ClientState::Disconnecting: return ConnectionState::Disconnecting;
        case rooms::ClientState::Created:
        case rooms::ClientState::Disconnected: return ConnectionState::Idle;
        // Every state not named above counts as connected, in a room or not, so a new client state
        // that is not a connected one needs its own case.
        default: return ConnectionState::Connected;
    }
}

std::string RoomService::serverAddress() const { return client_.address(); }

void RoomService::setNickname(const std::string& n) {
    // Kept here as well as in the client: connect passes it on, and localPlayer shows it while
    // there is no actor yet.
    nickname_ = n;
    client_.setNickname(n);
}

// ---- lobby and room -------------------------------------------------------------------------------

bool RoomService::createRoom(const std::string& name, const rooms::RoomOptions& options, const rooms::Table& props) {
    return client_.createRoom(name, options, props);
}
bool RoomService::joinRoom(const std::string& name) { return client_.joinRoom(name); }
bool RoomService::joinRandomRoom() { return client_.joinRandom(); }
bool RoomService::leaveRoom() { return client_.leaveRoom(); }
bool RoomService::rejoinRoom() { return client_.rejoin(); }

void RoomService::loadLevel(const std::string& scene) {
    // The level is recorded before the local load begins. A client that is not the master, or is
    // outside a room, only loads the scene for itself.
    if (inRoom() && isMasterClient()) client_.setLevel(scene);
    loadSynced(scene);
}

void RoomService::loadSynced(const std::string& scene) {
    // Held until the new scene's components switch the queue on again, so that nothing meant
    // for the new scene lands in the old one.
    queueOn_ = false;
    // After a successful start the queue stays off. Apart from step, which switches it on when the
    // connection has ended, nothing here does so again: the new scene has to call
    // setMessageQueueRunning(true), or no messages are delivered.
    if (engine_.scenes().loadScene(scene)) return;
    // No new scene will switch the queue on: it runs on in the scene there is.
    queueOn_ = true;
    logf("synchronised load of {} failed; the room's messages keep coming in this scene", scene);
    notify(notice::kLevelLoadFailed, Value(scene));
}

bool RoomService::setRoomProperties(const rooms::Table& props) { return client_.setRoomProps(props); }

bool RoomService::setLocalPlayerProperties(const rooms::Table& props) {
    return client_.setPlayerProps(client_.localActor(), props);
}

RoomPlayer RoomService::player(int actor) const {
    const rooms::RoomActor* a = client_.actor(actor);
    if (!a) return {};
    // The values fill RoomPlayer by position, so this list must follow the order of its fields.
    return {a->actor, a->nickname, a->props, a->actor == client_.localActor(), a->actor == client_.master(), a->active};
}

RoomPlayer RoomService::localPlayer() const {
    RoomPlayer p = player(client_.localActor());
    // Outside a room there is no actor to look up, so the player returned has actor 0 but still
    // carries the chosen nickname.
    if (p.actor == 0) p.nickname = nickname_;
    p.isLocal = true;
    return p;
}

std::vector<RoomPlayer> RoomService::players() const {
    std::vector<RoomPlayer> out;
    for (const auto& [n, a] : client_.actors()) out.push_back(player(n));
    return out;
}

std::string RoomService::nicknameOf(int actor) const {
    const rooms::RoomActor* a = client_.actor(actor);
    return a ? a->nickname : std::string();
}

// ---- objects ---------------------------------------------------------------------------------------

void RoomService::registerView(NetworkView& v, int id) {
    // registeredId_ is the key the view was last stored under. Dropping that entry first keeps a
    // renumbered view from being found under two ids.
    if (v.registeredId_ != 0) views_.erase(v.registeredId_);
    auto it = views_.find(id);
    // The latest view to claim an id wins. The one replaced keeps its registeredId_, which is why
    // unregisterView compares pointers before it erases.
    if (it != views_.end() && it->second && it->second.get() != &v)
        logf("network view {} on {} replaces the one on {}", id, v.gameObject()->path(),
             it->second->gameObject()->path());
    v.viewId = id;
    v.registeredId_ = id;
    views_[id] = Ref<NetworkView>(&v);
}

void RoomService::unregisterView(NetworkView& v) {
    auto it = views_.find(v.registeredId_);
    // A view that was replaced under its id must not remove the entry of its successor.
    if (it != views_.end() && it->second.get() == &v) views_.erase(it);
    v.registeredId_ = 0;
}

NetworkView* RoomService::view(int viewId) const {
    auto it = views_.find(viewId);
    // Null covers both an id never registered and an entry whose reference has become empty, so
    // callers need one test.
    return it == views_.end() ? nullptr : it->second.get();
}

void RoomService::assignViews(GameObject& root, const std::vector<int32_t>& ids, int owner, const std::string& prefab) {
    std::vector<NetworkView*> found;
    collectViews(root, found);
    if (found.size() != ids.size())
        logf("network prefab {} has {} views, the creation carries {}", prefab, found.size(), ids.size());
    // On a count mismatch the shorter list decides: with three views and two ids, the third view
    // gets no id, owner or creation id from here.
    for (size_t i = 0; i < found.size() && i < ids.size(); ++i) {
        found[i]->ownerActor = owner;
        // All views of one creation share its first id, which lets onDestroyed find them even
        // after they have moved to another parent.
        found[i]->creationId_ = ids[0];
        // NetworkView::awake leaves views with id 0 unregistered, so created ones enter the map
        // here.
        registerView(*found[i], ids[i]);
    }
    if (!ids.empty()) creations_[ids[0]] = Ref<GameObject>(&root);
}

GameObject* RoomService::instantiate(const std::string& prefab, Vec3 position, Quat rotation, int group) {
    if (!inRoom()) {
        logf("network instantiation of {} outside a room", prefab);
        return nullptr;
    }
    if (!networkCreatable(prefab)) {
        logf("network instantiation of {}: not a network prefab (rooms.networkPrefabs)", prefab);
        return nullptr;
    }
    if (creationsOf(client_.localActor()) >= rooms::kMaxObjectsPerActor) {
        logf("network instantiation of {}: this player has {} objects, the most it may", prefab,
             rooms::kMaxObjectsPerActor);
        return nullptr;
    }
    // The local copy is built first because the number of ids to allocate is known only once its
    // views can be counted.
    GameObject* g = engine_.scenes().instantiate(prefab, nullptr, position, rotation);
    if (!g) return nullptr;
    std::vector<NetworkView*> found;
    collectViews(*g, found);
    std::vector<int32_t> ids;
    for (size_t i = 0; i < found.size(); ++i) ids.push_back(client_.allocateViewId());
    // An id of 0 means that the allocation failed. Without a full set of ids the object cannot be
    // announced to the others, so the local copy is destroyed again.
    if (ids.empty() || std::find(ids.begin(), ids.end(), 0) != ids.end()) {
        logf("network prefab {} has no network view, or this client's view ids are used up", prefab);
        engine_.destroy(g);
        return nullptr;
    }
    assignViews(*g, ids, client_.localActor(), prefab);
    // The ids travel in the order of collectViews, so each receiver gives the same id to the same
    // view of the prefab.
    client_.instantiate(prefab, {position.x, position.y, position.z}, {rotation.x, rotation.y, rotation.z, rotation.w},
                        group, ids);
    return g;
}

bool RoomService::destroy(GameObject* object) {
    if (!object) return false;
    NetworkView* v = object->getComponent<NetworkView>();
    // A child may carry the view instead. Whichever view is found, its creation id names the whole
    // creation, so passing a part of the object destroys all of it.
    if (!v) v = object->getComponentInChildren<NetworkView>(true);
    // Scene views have creation id 0 and end here, like objects without a view.
    if (!v || v->creationId_ == 0) {
        logf("network destroy of {}: not a network-created object", object->path());
        return false;
    }
    if (v->ownerActor != client_.localActor() && !isMasterClient()) {
        logf("network destroy of {}: it belongs to actor {}", object->path(), v->ownerActor);
        return false;
    }
    // Copied out first, since the view is on its way out once onDestroyed has run.
    const int id = v->creationId_;
    if (inRoom()) client_.destroy(id);
    // The local copy goes at once. Should a notice for the same id arrive later, it finds no entry
    // in either map and does nothing.
    onDestroyed(client_.localActor(), id);
    return true;
}

bool RoomService::rpc(NetworkView& view, const std::string& name, rooms::Target target, const rooms::Values& args) {
    if (view.viewId == 0) {
        logf("call {} on {}: the view has no id", name, view.gameObject()->path());
        return false;
    }
    return client_.call(view.viewId, name, target, args);
}

// ---- the network step -------------------------------------------------------------------------------

void RoomService::step() {
    // Pumping goes on while the queue is held, so the connection is still served during a scene
    // load.
    client_.pump();
    // A held queue would hold the news of a lost connection too: once the connection has
    // ended, nothing is meant for a next scene any more.
    if (!queueOn_ && client_.transportEnded()) {
        logf("connection ended while the message queue was held; delivering");
        queueOn_ = true;
    }
    // A callback may switch the queue off halfway, as loadSynced does from onLevel; holding() then
    // reports it to the client.
    if (queueOn_) client_.deliver(*this);
    // Sending does not depend on the queue: a held queue stops only what comes in.
    sendStreams();
}

void RoomService::sendStreams() {
    if (!inRoom()) return;
    const double t = engine_.time().unscaledTime;
    // At rate 10 the gap is 0.1 s, less a tiny margin for rounding. With 30 ms frames the send
    // falls on every fourth frame, 120 ms apart, since 90 ms is too early. The start value of
    // lastSend_ lets the first step in a room send.
    if (t - lastSend_ < 1.0 / sendRate_ - 1e-9) return;
    // Set to the present time and not advanced by one interval, so a long frame is followed by one
    // update and not by a burst.
    lastSend_ = t;
    for (auto& [id, ref] : views_) {
        NetworkView* v = ref.get();
        // The loop walks views_ itself, so a serialize method must not unregister the view being
        // written.
        if (!v || v->observed.empty() || !v->isMine() || !v->gameObject()->activeInHierarchy()) continue;
        NetworkStream s = NetworkStream::writer();
        // All observed components write into one stream, one after another. An empty reference or
        // a component that is not a NetworkObserved casts to null and is skipped; onStream does
        // the same, so both sides must list the same components.
        for (auto& c : v->observed)
            if (auto* o = dynamic_cast<NetworkObserved*>(c.get())) o->onSerializeNetworkView(s);
        if (!s.values().empty()) client_.stream(id, s.values());
    }
}

void RoomService::notify(const char* name, const Value& arg) {
    for (GameObject* g : engine_.allObjects()) engine_.sendMessage(g, name, arg);
}

void RoomService::onConnected() {
    logf("connected to the room server at {}", client_.address());
    notify(notice::kConnected);
}

void RoomService::onConnectFailed(int code) {
    logf("connection to the room server at {} failed (status {})", client_.address(), code);
    notify(notice::kConnectionFailed, Value(code));
}

void RoomService::onDisconnected(rooms::Code code, const std::string& reason) {
    logf("disconnected from the room server{}{}", reason.empty() ? "" : ": ", reason);
    // Dropped before the notice goes out, so a handler that looks up a created view by id no
    // longer finds it.
    dropCreations();
    notify(notice::kDisconnected, Value(reason));
}

void RoomService::onLobby() { notify(notice::kRoomListUpdated); }

void RoomService::onJoined(bool created) {
    notify(created ? notice::kCreatedRoom : notice::kJoinedRoom);
    // The creator hears both notices, created first; other players hear only the joined one.
    if (created) notify(notice::kJoinedRoom);
    // Someone who joins follows the room's level only when one is set and it is not the active
    // scene, so the queue is not held for a load that is not needed.
    if (autoSync_ && !created && !client_.level().empty() && client_.level() != engine_.scenes().activeScene().name)
        loadSynced(client_.level());
}

void RoomService::onRefused(rooms::MsgType op, rooms::Code code, const std::string& text) {
    logf("room server refused {}: {}", rooms::typeName(op), text);
    const Value cause(ValueArray{static_cast<int32_t>(code), text});
    switch (op) {
        case rooms::MsgType::Create: return notify(notice::kCreateRoomFailed, cause);
        case rooms::MsgType::Join: return notify(notice::kJoinRoomFailed, cause);
        case rooms::MsgType::JoinRandom: return notify(notice::kJoinRandomFailed, cause);
        // These operations share one notice, so the name of the operation goes in front of the
        // code and text.
        default:
            return notify(notice::kRefused,
                          Value(ValueArray{std::string(rooms::typeName(op)), static_cast<int32_t>(code), text}));
    }
}

void RoomService::dropCreations() {
    // The ids are copied first because onDestroyed erases from creations_, which would break a
    // loop over the map itself.
    std::vector<int> ids;
    for (auto& [id, root] : creations_) ids.push_back(id);
    for (int id : ids) onDestroyed(0, id);
}

void RoomService::onLeft() {
    dropCreations();
    notify(notice::kLeftRoom);
}

void RoomService::onActorJoined(int32_t actor) { notify(notice::kPlayerJoined, Value(actor)); }
void RoomService::onActorLeft(int32_t actor) { notify(notice::kPlayerLeft, Value(actor)); }
void RoomService::onActorActive(int32_t actor, bool active) {
    notify(active ? notice::kPlayerActive : notice::kPlayerInactive, Value(actor));
}
void RoomService::onMasterChanged(int32_t master) { notify(notice::kMasterSwitched, Value(master)); }
void RoomService::onRoomProps(int32_t, const rooms::Table&) { notify(notice::kRoomPropertiesChanged); }
void RoomService::onPlayerProps(int32_t actor, const rooms::Table&) {
    notify(notice::kPlayerPropertiesChanged, Value(actor));
}

void RoomService::onCall(int32_t sender, int32_t viewId, const std::string& name, const rooms::Values& args) {
    NetworkView* v = view(viewId);
    if (!v) {
        logf("call {} from actor {} for view {}: no such view here", name, sender, viewId);
        return;
    }
    // Only operations marked network-callable run: a call names any operation, and another player
    // must not reach one that was never meant for it.
    bool callable = false;
    for (const auto& c : v->gameObject()->components()) {
        const OpInfo* o = c->typeInfo().op(name);
        if (!o) continue;
        // One receiver that is not callable refuses the whole call, even when an earlier component
        // was callable, because the message below goes to the object and not to a chosen
        // component.
        if (!o->networkCallable) {
            logf("refused call {} from actor {} for view {}: {}.{} is not network-callable", name, sender, viewId,
                 c->typeInfo().name, name);
            return;
        }
        callable = true;
    }
    if (!callable) {
        logf("call {} from actor {} for view {}: no network-callable receiver", name, sender, viewId);
        return;
    }
    // Set only around the message, so a receiver must read callSender() during the call;
    // afterwards it is 0 again. The view is not touched after the message, as a receiver may have
    // destroyed it.
    callSender_ = sender;
    v->gameObject()->sendMessage(name, toEngineArgument(args), true);
    callSender_ = 0;
}

bool RoomService::networkCreatable(const std::string& prefab) const {
    return std::find(networkPrefabs_.begin(), networkPrefabs_.end(), prefab) != networkPrefabs_.end();
}

int RoomService::creationsOf(int32_t actor) const {
    int n = 0;
    // Ids are handed out in blocks per actor, so dividing gives the owner: with blocks of 1000,
    // say, id 2003 belongs to actor 2. This counts creations and not views, since each has one
    // entry under its first id.
    for (const auto& [id, g] : creations_) n += id / rooms::kViewsPerActor == actor ? 1 : 0;
    return n;
}

// What arrives is built only as this game would build it itself: a network prefab, within the
// cap per player, whatever another client or a server with other settings sent.
void RoomService::onCreated(int32_t owner, const rooms::msg::Created& m) {
    if (!networkCreatable(m.prefab)) {
        logf("refused network object {} from actor {}: not a network prefab", m.prefab, owner);
        return;
    }
    // The same cap as in instantiate, here applied to the sender's objects.
    if (creationsOf(owner) >= rooms::kMaxObjectsPerActor) {
        logf("refused network object {} from actor {}: it has {} objects, the most it may", m.prefab, owner,
             rooms::kMaxObjectsPerActor);
        return;
    }
    GameObject* g = engine_.scenes().instantiate(m.prefab, nullptr, Vec3(m.pos.x, m.pos.y, m.pos.z),
                                                 Quat(m.rot.w, m.rot.x, m.rot.y, m.rot.z));
    if (!g) {
        logf("network prefab {} from actor {} could not be created", m.prefab, owner);
        return;
    }
    assignViews(*g, m.viewIds, owner, m.prefab);
}

void RoomService::onDestroyed(int32_t, int32_t id) {
    auto it = creations_.find(id);
    if (it != creations_.end()) {
        // The root may already be gone locally, leaving an empty reference; the entry is erased
        // either way.
        if (it->second) engine_.destroy(it->second.get());
        creations_.erase(it);
    }
    // Views of the creation that were moved out from under its root go too, and no view of it
    // takes calls or streams from now on.
    for (auto v = views_.begin(); v != views_.end();) {
        if (v->second && v->second->creationId_ == id) {
            // The loop relies on the engine not running onDestroy inside this call: unregisterView
            // would erase the very entry that v points to.
            engine_.destroy(v->second->gameObject());
            // With the id cleared, the later onDestroy finds nothing of this view to take out of
            // the map.
            v->second->registeredId_ = 0;
            v = views_.erase(v);
        } else {
            ++v;
        }
    }
}

void RoomService::onStream(int32_t, int32_t viewId, const rooms::Values& values) {
    NetworkView* v = view(viewId);
    // The controlling client's own state stands, so an update for a view it controls is ignored.
    if (!v || v->isMine()) return;
    NetworkStream s = NetworkStream::reader(values);
    for (auto& c : v->observed)
        if (auto* o = dynamic_cast<NetworkObserved*>(c.get())) o->onSerializeNetworkView(s);
    // Both sides must agree on the count as well as the types: if the owner wrote a position and a
    // number and this side read only the position, one value remains. What was read by then has
    // already been applied; this only reports it.
    if (s.misread() || s.remaining() != 0)
        logf("stream of view {} on {} did not read as it was written", viewId, v->gameObject()->path());
}

void RoomService::onLevel(const std::string& level) {
    // A level that is already the active scene is passed over, which leaves the queue running.
    if (autoSync_ && level != engine_.scenes().activeScene().name) loadSynced(level);
}

}  // namespace pb
