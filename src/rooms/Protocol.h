#pragma once
// The room protocol's messages: a msgpack array whose first element is the type tag and whose
// other elements are the type's fields in a fixed order. Decoding is strict: a wrong count, a
// wrong field type, an unknown tag or anything past a limit fails with the reason.
#include "rooms/Wire.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

namespace pb::rooms {

// ENet channels: operations, events and calls are reliable and ordered; streams unreliable.
inline constexpr uint8_t kReliableChannel = 0;
inline constexpr uint8_t kStreamChannel = 1;
inline constexpr size_t kChannelCount = 2;

// The type tags; each type's fields are those of its payload type in `msg` below.
enum class MsgType : uint8_t {
    // client to server
    Hello = 1,
    SetNick,
    Create,
    Join,
    JoinRandom,
    Leave,
    SetRoomProps,
    SetPlayerProps,
    Call,
    Instantiate,
    Destroy,
    Stream,
    Ping,
    SetLevel,
    Rejoin,
    // server to client
    Welcome = 64,
    Refused,
    Lobby,
    Joined,
    ActorJoined,
    ActorLeft,
    MasterChanged,
    RoomProps,
    PlayerProps,
    CallEvent,
    Created,
    Destroyed,
    StreamEvent,
    Pong,
    Level,
    Left,
    NickChanged,
    Goodbye,
    ActorActive,
    LobbyChanges,
    Redirect,
};
const char* typeName(MsgType t);
bool fromClient(MsgType t);  // a type a client may send

// Every message has its own payload type below, with the fields in wire order. Each type lists
// its fields once, in `fields()`: the name a decoding error uses and the member; the encoder and
// the decoder walk that list, so a type and its bytes cannot drift apart.
template <class M, class T>
struct Field {
    const char* name;
    T M::*member;
};
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <class M, class T>
Field(const char*, T M::*) -> Field<M, T>;

namespace msg {

// ---- client to server ----
struct Hello {
    static constexpr MsgType kType = MsgType::Hello;
    std::string version;
    std::string nickname;
    static constexpr auto fields() {
        return std::tuple{Field{"version", &Hello::version}, Field{"name", &Hello::nickname}};
    }
};
struct SetNick {
    static constexpr MsgType kType = MsgType::SetNick;
    std::string nickname;
    static constexpr auto fields() { return std::tuple{Field{"name", &SetNick::nickname}}; }
};
struct Create {
    static constexpr MsgType kType = MsgType::Create;
    std::string room;
    RoomOptions options;
    Table props;
    static constexpr auto fields() {
        return std::tuple{Field{"name", &Create::room}, Field{"options", &Create::options},
                          Field{"props", &Create::props}};
    }
};
struct Join {
    static constexpr MsgType kType = MsgType::Join;
    std::string room;
    static constexpr auto fields() { return std::tuple{Field{"name", &Join::room}}; }
};
struct JoinRandom {
    static constexpr MsgType kType = MsgType::JoinRandom;
    static constexpr auto fields() { return std::tuple{}; }
};
struct Leave {
    static constexpr MsgType kType = MsgType::Leave;
    static constexpr auto fields() { return std::tuple{}; }
};
struct SetRoomProps {
    static constexpr MsgType kType = MsgType::SetRoomProps;
    Table props;
    static constexpr auto fields() { return std::tuple{Field{"props", &SetRoomProps::props}}; }
};
struct SetPlayerProps {
    static constexpr MsgType kType = MsgType::SetPlayerProps;
    int32_t actor = 0;
    Table props;
    static constexpr auto fields() {
        return std::tuple{Field{"actor", &SetPlayerProps::actor}, Field{"props", &SetPlayerProps::props}};
    }
};
struct Call {
    static constexpr MsgType kType = MsgType::Call;
    int32_t viewId = 0;
    std::string name;
    Target target = Target::All;
    Values args;
    static constexpr auto fields() {
        return std::tuple{Field{"view id", &Call::viewId}, Field{"name", &Call::name}, Field{"target", &Call::target},
                          Field{"values", &Call::args}};
    }
};
struct Instantiate {
    static constexpr MsgType kType = MsgType::Instantiate;
    std::string prefab;
    Vec3 pos;
    Quat rot;
    int32_t group = 0;
    std::vector<int32_t> viewIds;
    static constexpr auto fields() {
        return std::tuple{Field{"name", &Instantiate::prefab}, Field{"position", &Instantiate::pos},
                          Field{"rotation", &Instantiate::rot}, Field{"group", &Instantiate::group},
                          Field{"view ids", &Instantiate::viewIds}};
    }
};
struct Destroy {
    static constexpr MsgType kType = MsgType::Destroy;
    int32_t viewId = 0;  // the object's first view
    static constexpr auto fields() { return std::tuple{Field{"view id", &Destroy::viewId}}; }
};
struct Stream {
    static constexpr MsgType kType = MsgType::Stream;
    int32_t viewId = 0;
    Values values;
    static constexpr auto fields() {
        return std::tuple{Field{"view id", &Stream::viewId}, Field{"values", &Stream::values}};
    }
};
struct Ping {
    static constexpr MsgType kType = MsgType::Ping;
    double clientTime = 0;
    static constexpr auto fields() { return std::tuple{Field{"time", &Ping::clientTime}}; }
};
struct SetLevel {
    static constexpr MsgType kType = MsgType::SetLevel;
    std::string level;
    static constexpr auto fields() { return std::tuple{Field{"name", &SetLevel::level}}; }
};
struct Rejoin {
    static constexpr MsgType kType = MsgType::Rejoin;
    std::string room;
    int32_t actor = 0;
    Secret secret{};
    static constexpr auto fields() {
        return std::tuple{Field{"name", &Rejoin::room}, Field{"actor", &Rejoin::actor},
                          Field{"secret", &Rejoin::secret}};
    }
};

// ---- server to client ----
struct Welcome {
    static constexpr MsgType kType = MsgType::Welcome;
    double serverTime = 0;
    static constexpr auto fields() { return std::tuple{Field{"time", &Welcome::serverTime}}; }
};
struct Refused {
    static constexpr MsgType kType = MsgType::Refused;
    int32_t op = 0;  // the type refused, as sent
    Code code = Code::Ok;
    std::string text;
    static constexpr auto fields() {
        return std::tuple{Field{"op", &Refused::op}, Field{"code", &Refused::code}, Field{"text", &Refused::text}};
    }
};
struct Lobby {
    static constexpr MsgType kType = MsgType::Lobby;
    std::vector<RoomListing> rooms;  // the visible ones
    int32_t playersOnline = 0;
    int32_t roomCount = 0;  // all of them, hidden ones too
    static constexpr auto fields() {
        return std::tuple{Field{"rooms", &Lobby::rooms}, Field{"count", &Lobby::playersOnline},
                          Field{"count", &Lobby::roomCount}};
    }
};
// What changed in the room list since the last Lobby or LobbyChanges: the names in `removed`
// leave the list first, then each entry of `rooms` replaces the entry of its name, or is added at
// the end when the list has none.
struct LobbyChanges {
    static constexpr MsgType kType = MsgType::LobbyChanges;
    std::vector<std::string> removed;
    std::vector<RoomListing> rooms;  // added or changed
    int32_t playersOnline = 0;
    int32_t roomCount = 0;
    static constexpr auto fields() {
        return std::tuple{Field{"names", &LobbyChanges::removed}, Field{"rooms", &LobbyChanges::rooms},
                          Field{"count", &LobbyChanges::playersOnline}, Field{"count", &LobbyChanges::roomCount}};
    }
};
struct Joined {
    static constexpr MsgType kType = MsgType::Joined;
    std::string room;
    int32_t actor = 0;  // yours
    bool created = false;
    RoomOptions options;
    Table props;
    std::vector<ActorInfo> actors;
    int32_t master = 0;
    std::string level;
    Secret secret{};
    static constexpr auto fields() {
        return std::tuple{
            Field{"name", &Joined::room},       Field{"actor", &Joined::actor}, Field{"flag", &Joined::created},
            Field{"options", &Joined::options}, Field{"props", &Joined::props}, Field{"actors", &Joined::actors},
            Field{"master", &Joined::master},   Field{"text", &Joined::level},  Field{"secret", &Joined::secret}};
    }
};
struct ActorJoined {
    static constexpr MsgType kType = MsgType::ActorJoined;
    std::vector<ActorInfo> actors;  // one
    static constexpr auto fields() { return std::tuple{Field{"actors", &ActorJoined::actors}}; }
};
struct ActorLeft {
    static constexpr MsgType kType = MsgType::ActorLeft;
    int32_t actor = 0;
    int32_t master = 0;
    static constexpr auto fields() {
        return std::tuple{Field{"actor", &ActorLeft::actor}, Field{"master", &ActorLeft::master}};
    }
};
struct MasterChanged {
    static constexpr MsgType kType = MsgType::MasterChanged;
    int32_t master = 0;
    static constexpr auto fields() { return std::tuple{Field{"master", &MasterChanged::master}}; }
};
struct RoomProps {
    static constexpr MsgType kType = MsgType::RoomProps;
    int32_t sender = 0;
    Table props;
    static constexpr auto fields() {
        return std::tuple{Field{"actor", &RoomProps::sender}, Field{"props", &RoomProps::props}};
    }
};
struct PlayerProps {
    static constexpr MsgType kType = MsgType::PlayerProps;
    int32_t actor = 0;
    Table props;
    static constexpr auto fields() {
        return std::tuple{Field{"actor", &PlayerProps::actor}, Field{"props", &PlayerProps::props}};
    }
};
struct CallEvent {
    static constexpr MsgType kType = MsgType::CallEvent;
    int32_t sender = 0;
    int32_t viewId = 0;
    std::string name;
    Values args;
    static constexpr auto fields() {
        return std::tuple{Field{"actor", &CallEvent::sender}, Field{"view id", &CallEvent::viewId},
                          Field{"name", &CallEvent::name}, Field{"values", &CallEvent::args}};
    }
};
struct Created {
    static constexpr MsgType kType = MsgType::Created;
    int32_t owner = 0;
    std::string prefab;
    Vec3 pos;
    Quat rot;
    int32_t group = 0;
    std::vector<int32_t> viewIds;
    static constexpr auto fields() {
        return std::tuple{Field{"actor", &Created::owner},  Field{"name", &Created::prefab},
                          Field{"position", &Created::pos}, Field{"rotation", &Created::rot},
                          Field{"group", &Created::group},  Field{"view ids", &Created::viewIds}};
    }
};
struct Destroyed {
    static constexpr MsgType kType = MsgType::Destroyed;
    int32_t by = 0;
    int32_t viewId = 0;
    static constexpr auto fields() {
        return std::tuple{Field{"actor", &Destroyed::by}, Field{"view id", &Destroyed::viewId}};
    }
};
struct StreamEvent {
    static constexpr MsgType kType = MsgType::StreamEvent;
    int32_t sender = 0;
    int32_t viewId = 0;
    Values values;
    static constexpr auto fields() {
        return std::tuple{Field{"actor", &StreamEvent::sender}, Field{"view id", &StreamEvent::viewId},
                          Field{"values", &StreamEvent::values}};
    }
};
struct Pong {
    static constexpr MsgType kType = MsgType::Pong;
    double clientTime = 0;  // the ping's, echoed
    double serverTime = 0;
    static constexpr auto fields() {
        return std::tuple{Field{"time", &Pong::clientTime}, Field{"time", &Pong::serverTime}};
    }
};
struct Level {
    static constexpr MsgType kType = MsgType::Level;
    std::string level;
    static constexpr auto fields() { return std::tuple{Field{"name", &Level::level}}; }
};
struct Left {
    static constexpr MsgType kType = MsgType::Left;
    static constexpr auto fields() { return std::tuple{}; }
};
struct NickChanged {
    static constexpr MsgType kType = MsgType::NickChanged;
    int32_t actor = 0;
    std::string nickname;
    static constexpr auto fields() {
        return std::tuple{Field{"actor", &NickChanged::actor}, Field{"name", &NickChanged::nickname}};
    }
};
struct Goodbye {  // the server is ending the connection
    static constexpr MsgType kType = MsgType::Goodbye;
    Code code = Code::Ok;
    std::string text;
    static constexpr auto fields() { return std::tuple{Field{"code", &Goodbye::code}, Field{"text", &Goodbye::text}}; }
};
struct ActorActive {
    static constexpr MsgType kType = MsgType::ActorActive;
    int32_t actor = 0;
    bool active = false;
    int32_t master = 0;
    static constexpr auto fields() {
        return std::tuple{Field{"actor", &ActorActive::actor}, Field{"flag", &ActorActive::active},
                          Field{"master", &ActorActive::master}};
    }
};

// The operation goes to another server of the same directory: the client connects there, says
// hello and sends it again (a join-random as a join of the room named here), by itself.
struct Redirect {
    static constexpr MsgType kType = MsgType::Redirect;
    int32_t op = 0;       // the type redirected: Create, Join or JoinRandom
    std::string address;  // "host:port" of the server to go to
    std::string room;     // the room to join there (a create's own name for a create)
    static constexpr auto fields() {
        return std::tuple{Field{"op", &Redirect::op}, Field{"address", &Redirect::address},
                          Field{"name", &Redirect::room}};
    }
};

}  // namespace msg

// One message of any type. The alternatives follow MsgType's order.
using Message =
    std::variant<msg::Hello, msg::SetNick, msg::Create, msg::Join, msg::JoinRandom, msg::Leave, msg::SetRoomProps,
                 msg::SetPlayerProps, msg::Call, msg::Instantiate, msg::Destroy, msg::Stream, msg::Ping, msg::SetLevel,
                 msg::Rejoin, msg::Welcome, msg::Refused, msg::Lobby, msg::Joined, msg::ActorJoined, msg::ActorLeft,
                 msg::MasterChanged, msg::RoomProps, msg::PlayerProps, msg::CallEvent, msg::Created, msg::Destroyed,
                 msg::StreamEvent, msg::Pong, msg::Level, msg::Left, msg::NickChanged, msg::Goodbye, msg::ActorActive,
                 msg::LobbyChanges, msg::Redirect>;

MsgType typeOf(const Message& m);
// Whether a payload type is one a client sends (else the server sends it).
template <class M>
inline constexpr bool kFromClient = static_cast<int>(M::kType) <= static_cast<int>(MsgType::Rejoin);

// Bounds a decoder enforces. The server reads clients with the defaults; clients read the server
// with wider ones (a room list or a join snapshot is bigger than anything a client sends).
struct Limits {
    size_t maxMessageBytes = 4096;
    size_t maxString = 512;  // any string value or text
    size_t maxKey = 64;      // a property key
    size_t maxTable = 64;    // entries of one property table
    size_t maxArgs = 32;     // call arguments, stream values
    size_t maxViewIds = 32;  // views of one created object
    size_t maxLobbyKeys = 16;
    size_t maxActors = 1;        // actor entries in one message
    size_t maxRooms = 0;         // room-list entries in one message
    static Limits fromServer();  // what a client accepts
};

using Bytes = std::vector<uint8_t>;

// The prefabs a game creates over the network, and how many objects one actor may have created
// at once: the server refuses other creations, and the game refuses to build them.
inline const std::vector<std::string> kDefaultNetworkPrefabs{"Player", "CatMeal", "netprobe"};
inline constexpr int kMaxObjectsPerActor = 50;

// Names as the server keeps them, in characters: longer ones are cut.
inline constexpr size_t kMaxRoomName = 64;
inline constexpr size_t kMaxNickname = 32;

Bytes encode(const Message& m);
// False with the reason in `error` when the bytes are not one well-formed message within `limits`.
bool decode(const uint8_t* data, size_t size, const Limits& limits, Message& out, std::string& error);
inline bool decode(const Bytes& b, const Limits& limits, Message& out, std::string& error) {
    return decode(b.data(), b.size(), limits, out, error);
}

// Names as the server keeps them: control characters removed, cut to `maxChars` characters
// (UTF-8 sequences kept whole), surrounding spaces trimmed.
std::string cleanName(std::string_view raw, size_t maxChars);

}  // namespace pb::rooms
