#pragma once
// The room protocol's messages: a msgpack array whose first element is the type tag and whose
// other elements are the type's fields in a fixed order. Decoding is strict: a wrong count, a
// wrong field type, an unknown tag or anything past a limit fails with the reason.
#include "rooms/Wire.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pb::rooms {

// ENet channels: operations, events and calls are reliable and ordered; streams unreliable.
inline constexpr uint8_t kReliableChannel = 0;
inline constexpr uint8_t kStreamChannel = 1;
inline constexpr size_t kChannelCount = 2;

enum class MsgType : uint8_t {
    // client to server
    Hello = 1,       // version, name (nickname)
    SetNick,         // name
    Create,          // name, options, props
    Join,            // name
    JoinRandom,      //
    Leave,           //
    SetRoomProps,    // props
    SetPlayerProps,  // actor, props
    Call,            // viewId, name, target, args
    Instantiate,     // name (prefab), pos, rot, group, viewIds
    Destroy,         // viewId (the object's first view)
    Stream,          // viewId, args
    Ping,            // time (the client's clock)
    SetLevel,        // name
    Rejoin,          // name (room), actor, secret
    // server to client
    Welcome = 64,   // time (the server's clock)
    Refused,        // op, code, text
    Lobby,          // rooms, count (players online), count2 (rooms)
    Joined,         // name, actor (yours), flag (created), options, props, actors, master, text (level), secret
    ActorJoined,    // actors (one)
    ActorLeft,      // actor, master
    MasterChanged,  // master
    RoomProps,      // actor (sender), props
    PlayerProps,    // actor, props
    CallEvent,      // actor (sender), viewId, name, args
    Created,        // actor (owner), name (prefab), pos, rot, group, viewIds
    Destroyed,      // actor (by), viewId
    StreamEvent,    // actor (sender), viewId, args
    Pong,           // time (the client's, echoed), time2 (the server's)
    Level,          // name
    Left,           //
    NickChanged,    // actor, name
    Goodbye,        // code, text: the server is ending the connection
    ActorActive,    // actor, flag (active), master
};
const char* typeName(MsgType t);
bool fromClient(MsgType t);  // a type a client may send

// Every field any message has; each type uses the ones its comment lists.
struct Message {
    MsgType type = MsgType::Ping;
    std::string version;
    std::string name;
    std::string text;
    int32_t actor = 0;
    int32_t master = 0;
    int32_t viewId = 0;
    int32_t group = 0;
    int32_t op = 0;  // Refused: the type refused
    Code code = Code::Ok;
    Target target = Target::All;
    bool flag = false;
    double time = 0;
    double time2 = 0;
    int32_t count = 0;
    int32_t count2 = 0;
    Vec3 pos;
    Quat rot;
    RoomOptions options;
    Table props;
    Values args;
    std::vector<int32_t> viewIds;
    std::vector<ActorInfo> actors;
    std::vector<RoomListing> rooms;
    Secret secret{};
};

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
