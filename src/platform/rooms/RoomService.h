#pragma once
// The room service as the game sees it: one per engine. It connects with a game-version
// string to the server the setting `rooms.server` names ("embedded", the default, or
// host:port), keeps the lobby, the room, its players and properties, and brings what arrives
// to the game in the frame's network step, while the message queue is on. Notifications go out
// as messages by name to every active object (a component that registers the operation hears
// it); calls by name go to the components of the view's object; network-created prefabs and
// streams go through the views. "embedded" connects to 127.0.0.1 on `rooms.port` (7797) and
// starts a server inside the game on that port when none holds it; `rooms.port` 0 starts one
// of the game's own on a free port.
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "rooms/Client.h"
#include "rooms/Server.h"

#include <map>
#include <string>
#include <vector>

namespace pb {

class NetworkView;

// The connection as the game tests it.
enum class ConnectionState { Idle, Connecting, Initialising, Connected, Disconnecting };
const char* connectionStateName(ConnectionState s);

struct RoomPlayer {
    int actor = 0;  // 0: none
    std::string nickname;
    rooms::Table props;
    bool isLocal = false;
    bool isMaster = false;
    bool isActive = true;  // false while its connection is lost and it may still come back
    bool operator==(const RoomPlayer& o) const { return actor == o.actor; }
};

// Names of the notifications, sent as messages to every active object.
namespace notice {
inline constexpr const char* kConnected = "onConnectedToServer";
inline constexpr const char* kConnectionFailed = "onConnectionFailed";    // int: the status code
inline constexpr const char* kDisconnected = "onDisconnectedFromServer";  // string: the reason
inline constexpr const char* kRoomListUpdated = "onRoomListUpdated";
inline constexpr const char* kCreatedRoom = "onCreatedRoom";
inline constexpr const char* kJoinedRoom = "onJoinedRoom";
inline constexpr const char* kCreateRoomFailed = "onCreateRoomFailed";  // array: code, cause
inline constexpr const char* kJoinRoomFailed = "onJoinRoomFailed";      // array: code, cause
inline constexpr const char* kJoinRandomFailed = "onJoinRandomFailed";  // array: code, cause
inline constexpr const char* kRefused = "onOperationRefused";           // array: operation, code, cause
inline constexpr const char* kLeftRoom = "onLeftRoom";
inline constexpr const char* kPlayerJoined = "onPlayerJoined";            // int: the actor
inline constexpr const char* kPlayerLeft = "onPlayerLeft";                // int: the actor
inline constexpr const char* kPlayerInactive = "onPlayerInactive";        // int: the actor whose connection was lost
inline constexpr const char* kPlayerActive = "onPlayerActive";            // int: the actor back again
inline constexpr const char* kMasterSwitched = "onMasterClientSwitched";  // int: the new master
inline constexpr const char* kRoomPropertiesChanged = "onRoomPropertiesChanged";
inline constexpr const char* kPlayerPropertiesChanged = "onPlayerPropertiesChanged";  // int: the actor
inline constexpr const char* kLevelLoadFailed = "onLevelLoadFailed";  // string: the scene a synchronised load named
}  // namespace notice

class RoomService : public EngineModule, private rooms::ClientListener {
public:
    explicit RoomService(Engine& engine);
    ~RoomService() override;

    // ---- connection ----
    // Connects with `gameVersion` to the configured server; false (and a log line) when the
    // setting is bad or a connection is already under way.
    bool connect(const std::string& gameVersion);
    void disconnect();
    bool connected() const { return client_.connected(); }
    bool connecting() const;
    ConnectionState connectionState() const;
    rooms::ClientState detailedState() const { return client_.state(); }
    // True until the first connect: the connection is still in its freshly created state.
    bool freshlyCreated() const { return client_.state() == rooms::ClientState::Created; }
    std::string serverAddress() const;
    bool hostingServer() const { return embedded_.running(); }
    uint16_t hostedPort() const { return embedded_.port(); }

    const std::string& nickname() const { return nickname_; }
    void setNickname(const std::string& n);

    // ---- lobby ----
    const std::vector<rooms::RoomListing>& roomList() const { return client_.roomList(); }
    int playersOnline() const { return client_.playersOnline(); }
    int roomCount() const { return client_.roomCount(); }
    bool createRoom(const std::string& name, const rooms::RoomOptions& options, const rooms::Table& props = {});
    bool joinRoom(const std::string& name);
    bool joinRandomRoom();
    bool leaveRoom();
    // Takes the local player's actor back in the last room after a lost connection, within the
    // room's player time-to-live (see rooms::Client::rejoin); kJoinedRoom or kRefused tells.
    bool rejoinRoom();

    // ---- switches ----
    bool automaticallySyncScene() const { return autoSync_; }
    void setAutomaticallySyncScene(bool on) { autoSync_ = on; }
    bool messageQueueRunning() const { return queueOn_; }
    void setMessageQueueRunning(bool on) { queueOn_ = on; }
    // The master records the level in the room; every client then pauses its queue and loads it.
    void loadLevel(const std::string& scene);

    // ---- the room ----
    bool inRoom() const { return client_.inRoom(); }
    const std::string& roomName() const { return client_.roomName(); }
    const rooms::RoomOptions& roomOptions() const { return client_.roomOptions(); }
    const rooms::Table& roomProperties() const { return client_.roomProps(); }
    bool setRoomProperties(const rooms::Table& props);
    RoomPlayer localPlayer() const;
    int localActor() const { return client_.localActor(); }
    std::vector<RoomPlayer> players() const;  // in actor order
    RoomPlayer player(int actor) const;       // actor 0 when absent
    std::string nicknameOf(int actor) const;
    bool setLocalPlayerProperties(const rooms::Table& props);
    bool isMasterClient() const { return client_.isMaster(); }
    double time() const { return client_.serverTime(); }  // the shared clock, in seconds
    int roundTripMs() const { return client_.roundTripMs(); }

    // ---- objects ----
    // Instantiates <data>/prefabs/NAME.json here and on every other client in the room; the
    // local copy's views are owned by this client. Null (and a log line) outside a room.
    GameObject* instantiate(const std::string& prefab, Vec3 position, Quat rotation, int group = 0);
    // Destroys a network-created object everywhere: the owner's or the master's to do.
    bool destroy(GameObject* object);
    bool rpc(NetworkView& view, const std::string& name, rooms::Target target, const rooms::Values& args);
    // The actor that sent the call being delivered (0 outside a call).
    int callSender() const { return callSender_; }
    NetworkView* view(int viewId) const;
    double sendRate() const { return sendRate_; }  // stream updates per second

    // ---- for NetworkView ----
    void registerView(NetworkView& v, int id);
    void unregisterView(NetworkView& v);

    // The frame's network step: pump always, deliver while the queue is on, then send streams.
    void step();
    rooms::Client& client() { return client_; }

private:
    void notify(const char* name, const Value& arg = {});
    void loadSynced(const std::string& scene);
    void sendStreams();
    void assignViews(GameObject& root, const std::vector<int32_t>& ids, int owner, const std::string& prefab);

    // Network-created objects go when the room does.
    void dropCreations();

    // rooms::ClientListener
    bool holding() const override { return !queueOn_; }
    void onConnected() override;
    void onConnectFailed(int code) override;
    void onDisconnected(rooms::Code code, const std::string& reason) override;
    void onLobby() override;
    void onJoined(bool created) override;
    void onRefused(rooms::MsgType op, rooms::Code code, const std::string& text) override;
    void onLeft() override;
    void onActorJoined(int32_t actor) override;
    void onActorLeft(int32_t actor) override;
    void onActorActive(int32_t actor, bool active) override;
    void onMasterChanged(int32_t master) override;
    void onRoomProps(int32_t sender, const rooms::Table& changed) override;
    void onPlayerProps(int32_t actor, const rooms::Table& changed) override;
    void onCall(int32_t sender, int32_t viewId, const std::string& name, const rooms::Values& args) override;
    void onCreated(int32_t owner, const rooms::msg::Created& created) override;
    void onDestroyed(int32_t by, int32_t viewId) override;
    void onStream(int32_t sender, int32_t viewId, const rooms::Values& values) override;
    void onLevel(const std::string& level) override;

    Engine& engine_;
    rooms::Client client_;
    rooms::ServerThread embedded_;
    std::string nickname_;
    bool autoSync_ = false;
    bool queueOn_ = true;
    int callSender_ = 0;
    double sendRate_ = 10;
    std::vector<std::string> networkPrefabs_;  // what may be created over the network, both ways
    bool networkCreatable(const std::string& prefab) const;
    int creationsOf(int32_t actor) const;
    double lastSend_ = -1e9;
    std::map<int, Ref<NetworkView>> views_;
    std::map<int, Ref<GameObject>> creations_;  // network-created roots by first view id
};

// Conversions between the wire's values and the engine's: a player becomes its actor number
// (an int), a double a float, a quaternion an array of x, y, z, w.
Value toEngineValue(const rooms::Value& v);
// Several call arguments: none, the one value, or an array of them all.
Value toEngineArgument(const rooms::Values& args);
// Bool, int, float, string and vectors; nullopt for anything else.
std::optional<rooms::Value> toWireValue(const Value& v);

}  // namespace pb
