#pragma once
// What the room protocol carries: typed values, property tables, room options and room-list
// entries. Plain data with no transport in it, shared by the server, the client and the tools.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace pb::rooms {

struct Vec3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    bool operator==(const Quat&) const = default;
};
// A player as a value: the actor number in the room.
struct Player {
    int32_t actor = 0;
    bool operator==(const Player&) const = default;
};

// One typed value of a property, a call argument or a stream entry.
using Value = std::variant<std::monostate, bool, int32_t, float, double, std::string, Vec3, Quat, Player>;
using Values = std::vector<Value>;
using Table = std::map<std::string, Value, std::less<>>;

// Readable form for logs and tests: 3, 0.5, true, "text", (1,2,3), (0,0,0,1), #2, nil.
std::string describe(const Value& v);

// Targets of a call by name.
enum class Target : uint8_t { All = 0, Others = 1, AllBuffered = 2, Master = 3 };
inline constexpr int kTargetCount = 4;

struct RoomOptions {
    int32_t maxPlayers = 0;      // 0: the server's limit
    int32_t playerTtlMs = 0;     // how long a dropped player stays inactive, able to rejoin; 0: it leaves at once
    bool visible = true;         // listed in the lobby
    bool open = true;            // joinable
    bool cleanupOnLeave = true;  // a leaver's objects and buffered calls go with it
    std::vector<std::string> lobbyKeys;  // room properties the lobby list shows
    bool operator==(const RoomOptions&) const = default;
};

struct RoomListing {
    std::string name;
    Table props;  // the lobby-visible ones
    int32_t players = 0;
    int32_t maxPlayers = 0;
    bool open = true;
    bool operator==(const RoomListing&) const = default;
};

struct ActorInfo {
    int32_t actor = 0;
    std::string nickname;
    Table props;
    bool active = true;  // false while a dropped player's time-to-live runs
};

// What a client shows to take its dropped actor back; random, from the system's source.
inline constexpr size_t kSecretBytes = 16;
using Secret = std::array<uint8_t, kSecretBytes>;

// Why an operation was refused, or why the server ended a connection.
enum class Code : int32_t {
    Ok = 0,
    Full = 1,
    Closed = 2,
    Unknown = 3,
    NameTaken = 4,
    NoneFound = 5,
    NotInRoom = 6,
    NotAllowed = 7,
    BadValue = 8,
    TooMany = 9,
    Malformed = 10,
    RateLimit = 11,
    ShuttingDown = 13,
    Expired = 14,
    StillActive = 15,
    TimedOut = 16,  // the client's own: no answer within the operation's deadline
};
// The cause text of a code: "full", "closed", "unknown", "name taken", "none found", ...
const char* causeText(Code c);

// View ids: each actor owns the block [actor * kViewsPerActor, (actor + 1) * kViewsPerActor);
// ids below kViewsPerActor belong to the scene and are controlled by the master.
inline constexpr int32_t kViewsPerActor = 1000;
inline constexpr int32_t kMaxActor = 2'000'000;

}  // namespace pb::rooms
