#include "rooms/Protocol.h"

#include <msgpack.hpp>

#include <fmt/format.h>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <stdexcept>

namespace pb::rooms {

namespace {

// The fields of each message, in wire order.
enum class F : uint8_t {
    Version,
    Name,
    Text,
    Actor,
    Master,
    ViewId,
    Group,
    Op,
    Code,
    Target,
    Flag,
    Time,
    Time2,
    Count,
    Count2,
    Pos,
    Rot,
    Options,
    Props,
    Args,
    ViewIds,
    Actors,
    Rooms,
    Secret
};

struct Schema {
    MsgType type;
    const char* name;
    std::initializer_list<F> fields;
};

const Schema kSchemas[] = {
    {MsgType::Hello, "Hello", {F::Version, F::Name}},
    {MsgType::SetNick, "SetNick", {F::Name}},
    {MsgType::Create, "Create", {F::Name, F::Options, F::Props}},
    {MsgType::Join, "Join", {F::Name}},
    {MsgType::JoinRandom, "JoinRandom", {}},
    {MsgType::Leave, "Leave", {}},
    {MsgType::SetRoomProps, "SetRoomProps", {F::Props}},
    {MsgType::SetPlayerProps, "SetPlayerProps", {F::Actor, F::Props}},
    {MsgType::Call, "Call", {F::ViewId, F::Name, F::Target, F::Args}},
    {MsgType::Instantiate, "Instantiate", {F::Name, F::Pos, F::Rot, F::Group, F::ViewIds}},
    {MsgType::Destroy, "Destroy", {F::ViewId}},
    {MsgType::Stream, "Stream", {F::ViewId, F::Args}},
    {MsgType::Ping, "Ping", {F::Time}},
    {MsgType::SetLevel, "SetLevel", {F::Name}},
    {MsgType::Rejoin, "Rejoin", {F::Name, F::Actor, F::Secret}},
    {MsgType::Welcome, "Welcome", {F::Time}},
    {MsgType::Refused, "Refused", {F::Op, F::Code, F::Text}},
    {MsgType::Lobby, "Lobby", {F::Rooms, F::Count, F::Count2}},
    {MsgType::Joined,
     "Joined",
     {F::Name, F::Actor, F::Flag, F::Options, F::Props, F::Actors, F::Master, F::Text, F::Secret}},
    {MsgType::ActorJoined, "ActorJoined", {F::Actors}},
    {MsgType::ActorLeft, "ActorLeft", {F::Actor, F::Master}},
    {MsgType::MasterChanged, "MasterChanged", {F::Master}},
    {MsgType::RoomProps, "RoomProps", {F::Actor, F::Props}},
    {MsgType::PlayerProps, "PlayerProps", {F::Actor, F::Props}},
    {MsgType::CallEvent, "CallEvent", {F::Actor, F::ViewId, F::Name, F::Args}},
    {MsgType::Created, "Created", {F::Actor, F::Name, F::Pos, F::Rot, F::Group, F::ViewIds}},
    {MsgType::Destroyed, "Destroyed", {F::Actor, F::ViewId}},
    {MsgType::StreamEvent, "StreamEvent", {F::Actor, F::ViewId, F::Args}},
    {MsgType::Pong, "Pong", {F::Time, F::Time2}},
    {MsgType::Level, "Level", {F::Name}},
    {MsgType::Left, "Left", {}},
    {MsgType::NickChanged, "NickChanged", {F::Actor, F::Name}},
    {MsgType::Goodbye, "Goodbye", {F::Code, F::Text}},
    {MsgType::ActorActive, "ActorActive", {F::Actor, F::Flag, F::Master}},
};

const Schema* schemaOf(int tag) {
    for (const Schema& s : kSchemas)
        if (static_cast<int>(s.type) == tag) return &s;
    return nullptr;
}

// Extension types of the typed values.
constexpr int8_t kExtVec3 = 1, kExtQuat = 2, kExtPlayer = 3;

using Packer = msgpack::packer<msgpack::sbuffer>;

// The packer writes a float that holds a whole number as an int; a typed value must keep its
// type, so floats are written by hand: the msgpack header, then the big-endian bits.
void packFloat32(msgpack::sbuffer& buf, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    char raw[5] = {static_cast<char>(0xca)};
    for (int i = 0; i < 4; ++i) raw[1 + i] = static_cast<char>(bits >> (24 - 8 * i));
    buf.write(raw, 5);
}
void packFloat64(msgpack::sbuffer& buf, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    char raw[9] = {static_cast<char>(0xcb)};
    for (int i = 0; i < 8; ++i) raw[1 + i] = static_cast<char>(bits >> (56 - 8 * i));
    buf.write(raw, 9);
}

void packFloats(Packer& p, int8_t ext, std::initializer_list<float> fs) {
    char raw[16];
    size_t n = 0;
    for (float f : fs) {
        std::memcpy(raw + n, &f, 4);  // little-endian hosts only, as ENet's peers here are
        n += 4;
    }
    p.pack_ext(n, ext);
    p.pack_ext_body(raw, n);
}

void packValue(msgpack::sbuffer& buf, Packer& p, const Value& v) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) p.pack_nil();
            else if constexpr (std::is_same_v<T, bool>) x ? p.pack_true() : p.pack_false();
            else if constexpr (std::is_same_v<T, int32_t>) p.pack_int32(x);
            else if constexpr (std::is_same_v<T, float>) packFloat32(buf, x);
            else if constexpr (std::is_same_v<T, double>) packFloat64(buf, x);
            else if constexpr (std::is_same_v<T, std::string>) p.pack(x);
            else if constexpr (std::is_same_v<T, Vec3>) packFloats(p, kExtVec3, {x.x, x.y, x.z});
            else if constexpr (std::is_same_v<T, Quat>) packFloats(p, kExtQuat, {x.x, x.y, x.z, x.w});
            else if constexpr (std::is_same_v<T, Player>) {
                char raw[4];
                std::memcpy(raw, &x.actor, 4);
                p.pack_ext(4, kExtPlayer);
                p.pack_ext_body(raw, 4);
            }
        },
        v);
}

void packTable(msgpack::sbuffer& buf, Packer& p, const Table& t) {
    p.pack_map(static_cast<uint32_t>(t.size()));
    for (const auto& [k, v] : t) {
        p.pack(k);
        packValue(buf, p, v);
    }
}

void packValues(msgpack::sbuffer& buf, Packer& p, const Values& vs) {
    p.pack_array(static_cast<uint32_t>(vs.size()));
    for (const Value& v : vs) packValue(buf, p, v);
}

void packOptions(Packer& p, const RoomOptions& o) {
    p.pack_array(6);
    p.pack_int32(o.maxPlayers);
    p.pack_int32(o.playerTtlMs);
    p.pack(o.visible);
    p.pack(o.open);
    p.pack(o.cleanupOnLeave);
    p.pack(o.lobbyKeys);
}

void packField(msgpack::sbuffer& buf, Packer& p, const Message& m, F f) {
    switch (f) {
        case F::Version: p.pack(m.version); break;
        case F::Name: p.pack(m.name); break;
        case F::Text: p.pack(m.text); break;
        case F::Actor: p.pack_int32(m.actor); break;
        case F::Master: p.pack_int32(m.master); break;
        case F::ViewId: p.pack_int32(m.viewId); break;
        case F::Group: p.pack_int32(m.group); break;
        case F::Op: p.pack_int32(m.op); break;
        case F::Code: p.pack_int32(static_cast<int32_t>(m.code)); break;
        case F::Target: p.pack_uint8(static_cast<uint8_t>(m.target)); break;
        case F::Flag: p.pack(m.flag); break;
        case F::Time: packFloat64(buf, m.time); break;
        case F::Time2: packFloat64(buf, m.time2); break;
        case F::Count: p.pack_int32(m.count); break;
        case F::Count2: p.pack_int32(m.count2); break;
        case F::Pos: packFloats(p, kExtVec3, {m.pos.x, m.pos.y, m.pos.z}); break;
        case F::Rot: packFloats(p, kExtQuat, {m.rot.x, m.rot.y, m.rot.z, m.rot.w}); break;
        case F::Options: packOptions(p, m.options); break;
        case F::Props: packTable(buf, p, m.props); break;
        case F::Args: packValues(buf, p, m.args); break;
        case F::ViewIds: p.pack(m.viewIds); break;
        case F::Actors:
            p.pack_array(static_cast<uint32_t>(m.actors.size()));
            for (const ActorInfo& a : m.actors) {
                p.pack_array(4);
                p.pack_int32(a.actor);
                p.pack(a.nickname);
                packTable(buf, p, a.props);
                p.pack(a.active);
            }
            break;
        case F::Rooms:
            p.pack_array(static_cast<uint32_t>(m.rooms.size()));
            for (const RoomListing& r : m.rooms) {
                p.pack_array(5);
                p.pack(r.name);
                packTable(buf, p, r.props);
                p.pack_int32(r.players);
                p.pack_int32(r.maxPlayers);
                p.pack(r.open);
            }
            break;
        case F::Secret:
            p.pack_bin(static_cast<uint32_t>(m.secret.size()));
            p.pack_bin_body(reinterpret_cast<const char*>(m.secret.data()), static_cast<uint32_t>(m.secret.size()));
            break;
    }
}

// ---- decoding -------------------------------------------------------------------------------

struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Reader {
public:
    explicit Reader(const Limits& l) : limits_(l) {}

    const msgpack::object_array& array(const msgpack::object& o, size_t max, const char* what) const {
        if (o.type != msgpack::type::ARRAY) fail(what, "an array");
        if (o.via.array.size > max)
            throw DecodeError(fmt::format("{}: {} entries, at most {}", what, o.via.array.size, max));
        return o.via.array;
    }
    std::string str(const msgpack::object& o, size_t max, const char* what) const {
        if (o.type != msgpack::type::STR) fail(what, "a string");
        if (o.via.str.size > max) throw DecodeError(fmt::format("{}: {} bytes, at most {}", what, o.via.str.size, max));
        return std::string(o.via.str.ptr, o.via.str.size);
    }
    int32_t i32(const msgpack::object& o, const char* what) const {
        if (o.type == msgpack::type::POSITIVE_INTEGER) {
            if (o.via.u64 > static_cast<uint64_t>(INT32_MAX)) fail(what, "a 32-bit int");
            return static_cast<int32_t>(o.via.u64);
        }
        if (o.type == msgpack::type::NEGATIVE_INTEGER) {
            if (o.via.i64 < INT32_MIN) fail(what, "a 32-bit int");
            return static_cast<int32_t>(o.via.i64);
        }
        fail(what, "an int");
    }
    bool boolean(const msgpack::object& o, const char* what) const {
        if (o.type != msgpack::type::BOOLEAN) fail(what, "a bool");
        return o.via.boolean;
    }
    double f64(const msgpack::object& o, const char* what) const {
        if (o.type != msgpack::type::FLOAT64 && o.type != msgpack::type::FLOAT32) fail(what, "a float");
        if (!std::isfinite(o.via.f64)) fail(what, "a finite float");
        return o.via.f64;
    }
    void floats(const msgpack::object& o, int8_t ext, float* out, size_t n, const char* what) const {
        if (o.type != msgpack::type::EXT || o.via.ext.type() != ext || o.via.ext.size != n * 4)
            fail(what, n == 3 ? "a vector" : "a quaternion");
        std::memcpy(out, o.via.ext.data(), n * 4);
        for (size_t i = 0; i < n; ++i)
            if (!std::isfinite(out[i])) fail(what, "finite numbers");
    }
    Value value(const msgpack::object& o) const {
        switch (o.type) {
            case msgpack::type::NIL: return std::monostate{};
            case msgpack::type::BOOLEAN: return o.via.boolean;
            case msgpack::type::POSITIVE_INTEGER:
            case msgpack::type::NEGATIVE_INTEGER: return i32(o, "value");
            case msgpack::type::FLOAT32: {
                double d = f64(o, "value");
                return static_cast<float>(d);
            }
            case msgpack::type::FLOAT64: return f64(o, "value");
            case msgpack::type::STR: return str(o, limits_.maxString, "value");
            case msgpack::type::EXT:
                if (o.via.ext.type() == kExtVec3) {
                    Vec3 v;
                    floats(o, kExtVec3, &v.x, 3, "value");
                    return v;
                }
                if (o.via.ext.type() == kExtQuat) {
                    Quat q;
                    floats(o, kExtQuat, &q.x, 4, "value");
                    return q;
                }
                if (o.via.ext.type() == kExtPlayer && o.via.ext.size == 4) {
                    Player p;
                    std::memcpy(&p.actor, o.via.ext.data(), 4);
                    return p;
                }
                break;
            default: break;
        }
        fail("value", "nil, bool, int, float, string, vector, quaternion or player");
    }
    Table table(const msgpack::object& o) const {
        if (o.type != msgpack::type::MAP) fail("table", "a map");
        if (o.via.map.size > limits_.maxTable)
            throw DecodeError(fmt::format("table: {} entries, at most {}", o.via.map.size, limits_.maxTable));
        Table t;
        for (uint32_t i = 0; i < o.via.map.size; ++i) {
            std::string key = str(o.via.map.ptr[i].key, limits_.maxKey, "table key");
            if (key.empty()) throw DecodeError("table key: empty");
            if (!t.emplace(std::move(key), value(o.via.map.ptr[i].val)).second) throw DecodeError("table: a key twice");
        }
        return t;
    }
    Values values(const msgpack::object& o) const {
        const auto& a = array(o, limits_.maxArgs, "values");
        Values out;
        out.reserve(a.size);
        for (uint32_t i = 0; i < a.size; ++i) out.push_back(value(a.ptr[i]));
        return out;
    }

    void field(const msgpack::object& o, F f, Message& m) const {
        switch (f) {
            case F::Version: m.version = str(o, limits_.maxString, "version"); break;
            case F::Name: m.name = str(o, limits_.maxString, "name"); break;
            case F::Text: m.text = str(o, limits_.maxString, "text"); break;
            case F::Actor: m.actor = i32(o, "actor"); break;
            case F::Master: m.master = i32(o, "master"); break;
            case F::ViewId: m.viewId = i32(o, "view id"); break;
            case F::Group: m.group = i32(o, "group"); break;
            case F::Op: m.op = i32(o, "op"); break;
            case F::Code: m.code = static_cast<Code>(i32(o, "code")); break;
            case F::Target: {
                int32_t t = i32(o, "target");
                if (t < 0 || t >= kTargetCount) fail("target", "0..3");
                m.target = static_cast<Target>(t);
                break;
            }
            case F::Flag: m.flag = boolean(o, "flag"); break;
            case F::Time: m.time = f64(o, "time"); break;
            case F::Time2: m.time2 = f64(o, "time"); break;
            case F::Count: m.count = i32(o, "count"); break;
            case F::Count2: m.count2 = i32(o, "count"); break;
            case F::Pos: floats(o, kExtVec3, &m.pos.x, 3, "position"); break;
            case F::Rot: floats(o, kExtQuat, &m.rot.x, 4, "rotation"); break;
            case F::Options: {
                const auto& a = array(o, 6, "options");
                if (a.size != 6) fail("options", "6 entries");
                m.options.maxPlayers = i32(a.ptr[0], "max players");
                m.options.playerTtlMs = i32(a.ptr[1], "player time-to-live");
                m.options.visible = boolean(a.ptr[2], "visible");
                m.options.open = boolean(a.ptr[3], "open");
                m.options.cleanupOnLeave = boolean(a.ptr[4], "clean-up on leave");
                const auto& keys = array(a.ptr[5], limits_.maxLobbyKeys, "lobby keys");
                m.options.lobbyKeys.clear();
                for (uint32_t i = 0; i < keys.size; ++i)
                    m.options.lobbyKeys.push_back(str(keys.ptr[i], limits_.maxKey, "lobby key"));
                break;
            }
            case F::Props: m.props = table(o); break;
            case F::Args: m.args = values(o); break;
            case F::ViewIds: {
                const auto& a = array(o, limits_.maxViewIds, "view ids");
                m.viewIds.clear();
                for (uint32_t i = 0; i < a.size; ++i) m.viewIds.push_back(i32(a.ptr[i], "view id"));
                break;
            }
            case F::Actors: {
                const auto& a = array(o, limits_.maxActors, "actors");
                m.actors.clear();
                for (uint32_t i = 0; i < a.size; ++i) {
                    const auto& e = array(a.ptr[i], 4, "actor");
                    if (e.size != 4) fail("actor", "4 entries");
                    m.actors.push_back({i32(e.ptr[0], "actor"), str(e.ptr[1], limits_.maxString, "nickname"),
                                        table(e.ptr[2]), boolean(e.ptr[3], "active")});
                }
                break;
            }
            case F::Rooms: {
                const auto& a = array(o, limits_.maxRooms, "rooms");
                m.rooms.clear();
                for (uint32_t i = 0; i < a.size; ++i) {
                    const auto& e = array(a.ptr[i], 5, "room");
                    if (e.size != 5) fail("room", "5 entries");
                    m.rooms.push_back({str(e.ptr[0], limits_.maxString, "room name"), table(e.ptr[1]),
                                       i32(e.ptr[2], "players"), i32(e.ptr[3], "max players"),
                                       boolean(e.ptr[4], "open")});
                }
                break;
            }
            case F::Secret:
                if (o.type != msgpack::type::BIN || o.via.bin.size != m.secret.size()) fail("secret", "16 bytes");
                std::memcpy(m.secret.data(), o.via.bin.ptr, m.secret.size());
                break;
        }
    }

private:
    [[noreturn]] static void fail(const char* what, const char* expected) {
        throw DecodeError(fmt::format("{}: expected {}", what, expected));
    }
    const Limits& limits_;
};

}  // namespace

Limits Limits::fromServer() {
    Limits l;
    l.maxMessageBytes = 4 << 20;
    l.maxTable = 4096;
    l.maxActors = 4096;
    l.maxRooms = 100000;
    l.maxString = 4096;
    return l;
}

const char* typeName(MsgType t) {
    const Schema* s = schemaOf(static_cast<int>(t));
    return s ? s->name : "?";
}

bool fromClient(MsgType t) {
    return static_cast<int>(t) >= 1 && static_cast<int>(t) <= static_cast<int>(MsgType::Rejoin);
}

Bytes encode(const Message& m) {
    const Schema* s = schemaOf(static_cast<int>(m.type));
    msgpack::sbuffer buf;
    Packer p(buf);
    p.pack_array(static_cast<uint32_t>(1 + (s ? s->fields.size() : 0)));
    p.pack_uint8(static_cast<uint8_t>(m.type));
    if (s)
        for (F f : s->fields) packField(buf, p, m, f);
    return Bytes(reinterpret_cast<const uint8_t*>(buf.data()),
                 reinterpret_cast<const uint8_t*>(buf.data()) + buf.size());
}

bool decode(const uint8_t* data, size_t size, const Limits& limits, Message& out, std::string& error) {
    if (size > limits.maxMessageBytes) {
        error = fmt::format("message of {} bytes, at most {}", size, limits.maxMessageBytes);
        return false;
    }
    try {
        // The unpacker's own limits stop a hostile size prefix before anything is allocated.
        const size_t items = std::max({limits.maxTable, limits.maxArgs, limits.maxRooms, limits.maxActors, size_t{16}});
        msgpack::unpack_limit bounds(items, limits.maxTable, limits.maxString, kSecretBytes, 64, 6);
        size_t off = 0;
        msgpack::object_handle h =
            msgpack::unpack(reinterpret_cast<const char*>(data), size, off, nullptr, nullptr, bounds);
        if (off != size) throw DecodeError("bytes after the message");
        const msgpack::object& o = h.get();
        Reader r(limits);
        const auto& a = r.array(o, 16, "message");
        if (a.size == 0) throw DecodeError("message: empty");
        const int tag = r.i32(a.ptr[0], "type");
        const Schema* s = schemaOf(tag);
        if (!s) throw DecodeError(fmt::format("unknown message type {}", tag));
        if (a.size != 1 + s->fields.size())
            throw DecodeError(fmt::format("{}: {} fields, expected {}", s->name, a.size - 1, s->fields.size()));
        Message m;
        m.type = s->type;
        size_t i = 1;
        for (F f : s->fields) r.field(a.ptr[i++], f, m);
        out = std::move(m);
        return true;
    } catch (const DecodeError& e) {
        error = e.what();
    } catch (const std::exception& e) {
        error = std::string("not msgpack: ") + e.what();
    }
    return false;
}

std::string cleanName(std::string_view raw, size_t maxChars) {
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < raw.size() && chars < maxChars;) {
        const auto c = static_cast<unsigned char>(raw[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > raw.size()) {  // a stray or cut sequence byte
            ++i;
            continue;
        }
        bool whole = true;
        for (size_t k = 1; k < len; ++k) whole = whole && (static_cast<unsigned char>(raw[i + k]) >> 6) == 2;
        const bool control = len == 1 ? (c < 0x20 || c == 0x7f)
                                      : (len == 2 && c == 0xc2 && static_cast<unsigned char>(raw[i + 1]) < 0xa0);
        if (whole && !control) {
            out.append(raw.substr(i, len));
            ++chars;
        }
        i += whole ? len : 1;
    }
    const size_t b = out.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return out.substr(b, out.find_last_not_of(' ') - b + 1);
}

const char* causeText(Code c) {
    switch (c) {
        case Code::Ok: return "ok";
        case Code::Full: return "full";
        case Code::Closed: return "closed";
        case Code::Unknown: return "unknown";
        case Code::NameTaken: return "name taken";
        case Code::NoneFound: return "none found";
        case Code::NotInRoom: return "not in a room";
        case Code::NotAllowed: return "not allowed";
        case Code::BadValue: return "bad value";
        case Code::TooMany: return "too many";
        case Code::Malformed: return "malformed message";
        case Code::RateLimit: return "message rate over the limit";
        case Code::ShuttingDown: return "server shutting down";
        case Code::Expired: return "expired";
        case Code::StillActive: return "actor still active";
    }
    return "?";
}

std::string describe(const Value& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return "nil";
            else if constexpr (std::is_same_v<T, bool>) return x ? "true" : "false";
            else if constexpr (std::is_same_v<T, std::string>) return "\"" + x + "\"";
            else if constexpr (std::is_same_v<T, Vec3>) return fmt::format("({},{},{})", x.x, x.y, x.z);
            else if constexpr (std::is_same_v<T, Quat>) return fmt::format("({},{},{},{})", x.x, x.y, x.z, x.w);
            else if constexpr (std::is_same_v<T, Player>) return fmt::format("#{}", x.actor);
            else return fmt::format("{}", x);
        },
        v);
}

}  // namespace pb::rooms
