/*
 * Turns a Message into msgpack bytes and back. On the wire a message is one array: the type's tag,
 * then the fields in the order its fields() lists them; encode and Reader::payload both walk that
 * same list, so its order is the wire format. Incoming bytes pass a size check, the unpacker's
 * bounds and then a Reader, which holds each part to its type and its limit in Limits. A failed
 * check throws inside decode, which turns it into false and an error text. Tags, names and
 * decoders are tied together by the index of a type in the variant.
 */
#include "rooms/Protocol.h"

#include <msgpack.hpp>

#include <fmt/format.h>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace pb::rooms {

namespace {

// The names of the types, indexed by the tag.
template <size_t... I>
constexpr std::array<std::pair<MsgType, size_t>, sizeof...(I)> tagsOf(std::index_sequence<I...>) {
    // The pack expands to one pair for each alternative of the variant, so the table follows
    // Message by itself when a type is added.
    return {std::pair{std::variant_alternative_t<I, Message>::kType, I}...};
}
constexpr auto kTags = tagsOf(std::make_index_sequence<std::variant_size_v<Message>>{});

// The variant index of a tag, or -1 for a tag no type has.
int indexOf(int tag) {
    // The tag is compared as a plain int and not cast to MsgType first, so a number off the wire
    // that fits no type, 0 or -5 as much as 70000, just finds no match.
    for (const auto& [type, index] : kTags)
        if (static_cast<int>(type) == tag) return static_cast<int>(index);
    return -1;
}

// Looked up with the result of indexOf, so the entries must stand in the order of the variant's
// alternatives, whatever numbers the tags have.
const char* const kNames[] = {
    "Hello",        "SetNick",        "Create",    "Join",          "JoinRandom",   "Leave",
    "SetRoomProps", "SetPlayerProps", "Call",      "Instantiate",   "Destroy",      "Stream",
    "Ping",         "SetLevel",       "Rejoin",    "Welcome",       "Refused",      "Lobby",
    "Joined",       "ActorJoined",    "ActorLeft", "MasterChanged", "RoomProps",    "PlayerProps",
    "CallEvent",    "Created",        "Destroyed", "StreamEvent",   "Pong",         "Level",
    "Left",         "NickChanged",    "Goodbye",   "ActorActive",   "LobbyChanges", "Redirect",
};
// Catches a name left out or one too many; two names in the wrong order still compile.
static_assert(std::size(kNames) == std::variant_size_v<Message>);

// Extension types of the typed values.
constexpr int8_t kExtVec3 = 1, kExtQuat = 2, kExtPlayer = 3;

using Packer = msgpack::packer<msgpack::sbuffer>;

// The packer writes a float that holds a whole number as an int; a typed value must keep its
// type, so floats are written by hand: the msgpack header, then the big-endian bits.
void packFloat32(msgpack::sbuffer& buf, float f) {
    // Shifting from the top byte down gives big-endian output on any host: 1.0f has the bits
    // 0x3f800000 and is written as ca 3f 80 00 00.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    char raw[5] = {static_cast<char>(0xca)};
    for (int i = 0; i < 4; ++i) raw[1 + i] = static_cast<char>(bits >> (24 - 8 * i));
    buf.write(raw, 5);
}
void packFloat64(msgpack::sbuffer& buf, double d) {
    // The same with eight bytes and shifts from 56 to 0: 1.0 becomes cb 3f f0 and six zero bytes.
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    char raw[9] = {static_cast<char>(0xcb)};
    for (int i = 0; i < 8; ++i) raw[1 + i] = static_cast<char>(bits >> (56 - 8 * i));
    buf.write(raw, 9);
}

// Writes the floats as one extension value: three make a body of 12 bytes, four one of 16, which
// is all that raw can hold. Reader::floats checks for exactly these sizes.
void packFloats(Packer& p, int8_t ext, std::initializer_list<float> fs) {
    char raw[16];
    size_t n = 0;
    for (float f : fs) {
        std::memcpy(raw + n, &f, 4);  // little-endian hosts only, as ENet's peers here are
        n += 4;
    }
    // The header announces n bytes, so the body has to follow at once with the same n.
    p.pack_ext(n, ext);
    p.pack_ext_body(raw, n);
}

// Takes the buffer as well as the packer because floats bypass the packer. Both write to the same
// sbuffer, so the bytes keep their order as long as p was built on buf.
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
                // The actor number goes out in host byte order, as the floats of a vector do, and
                // Reader::value copies it back the same way.
                char raw[4];
                std::memcpy(raw, &x.actor, 4);
                p.pack_ext(4, kExtPlayer);
                p.pack_ext_body(raw, 4);
            }
        },
        v);
}

// The header carries the number of pairs, so exactly one key and one value must follow for each
// entry.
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

// Reader::field for RoomOptions reads these six entries by position and refuses any other count,
// so a change here needs the same change there.
void packOptions(Packer& p, const RoomOptions& o) {
    p.pack_array(6);
    p.pack_int32(o.maxPlayers);
    p.pack_int32(o.playerTtlMs);
    p.pack(o.visible);
    p.pack(o.open);
    p.pack(o.cleanupOnLeave);
    p.pack(o.lobbyKeys);
}

// One field, by its type.
void packField(msgpack::sbuffer&, Packer& p, const std::string& s) { p.pack(s); }
void packField(msgpack::sbuffer&, Packer& p, int32_t i) { p.pack_int32(i); }
void packField(msgpack::sbuffer&, Packer& p, bool b) { p.pack(b); }
// Written by hand here too: the packer would turn 2.0 into the int 2, which Reader::f64 refuses.
void packField(msgpack::sbuffer& buf, Packer&, double d) { packFloat64(buf, d); }
// Code travels as a signed 32-bit int and is read back with i32.
void packField(msgpack::sbuffer&, Packer& p, Code c) { p.pack_int32(static_cast<int32_t>(c)); }
void packField(msgpack::sbuffer&, Packer& p, Target t) { p.pack_uint8(static_cast<uint8_t>(t)); }
void packField(msgpack::sbuffer&, Packer& p, const Vec3& v) { packFloats(p, kExtVec3, {v.x, v.y, v.z}); }
void packField(msgpack::sbuffer&, Packer& p, const Quat& q) { packFloats(p, kExtQuat, {q.x, q.y, q.z, q.w}); }
void packField(msgpack::sbuffer&, Packer& p, const RoomOptions& o) { packOptions(p, o); }
void packField(msgpack::sbuffer& buf, Packer& p, const Table& t) { packTable(buf, p, t); }
void packField(msgpack::sbuffer& buf, Packer& p, const Values& vs) { packValues(buf, p, vs); }
void packField(msgpack::sbuffer&, Packer& p, const std::vector<int32_t>& ids) { p.pack(ids); }
void packField(msgpack::sbuffer&, Packer& p, const std::vector<std::string>& names) { p.pack(names); }
// Each actor is an array of four inside the list; the reader demands the same four in the same
// order.
void packField(msgpack::sbuffer& buf, Packer& p, const std::vector<ActorInfo>& actors) {
    p.pack_array(static_cast<uint32_t>(actors.size()));
    for (const ActorInfo& a : actors) {
        p.pack_array(4);
        p.pack_int32(a.actor);
        p.pack(a.nickname);
        packTable(buf, p, a.props);
        p.pack(a.active);
    }
}
// Five entries for each room, matched by position in the reader. The table sits in the middle, so
// the packer's calls and packTable have to alternate in just this order.
void packField(msgpack::sbuffer& buf, Packer& p, const std::vector<RoomListing>& rooms) {
    p.pack_array(static_cast<uint32_t>(rooms.size()));
    for (const RoomListing& r : rooms) {
        p.pack_array(5);
        p.pack(r.name);
        packTable(buf, p, r.props);
        p.pack_int32(r.players);
        p.pack_int32(r.maxPlayers);
        p.pack(r.open);
    }
}
// Sent as msgpack's binary type and not as a string, since the bytes need not be text; the reader
// accepts only the binary type.
void packField(msgpack::sbuffer&, Packer& p, const Secret& s) {
    p.pack_bin(static_cast<uint32_t>(s.size()));
    p.pack_bin_body(reinterpret_cast<const char*>(s.data()), static_cast<uint32_t>(s.size()));
}

// ---- decoding -------------------------------------------------------------------------------

struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Takes typed C++ values out of an unpacked msgpack object. Each getter checks the msgpack type
// before it touches the matching member of the union, and throws DecodeError on a mismatch, so a
// caller needs no checks of its own. What lands in a message is a copy and outlives the unpacked
// object; only array returns a reference into it.
class Reader {
public:
    explicit Reader(const Limits& l) : limits_(l) {}

    // Sets an upper bound only. Callers that need an exact count test the size once more
    // themselves.
    const msgpack::object_array& array(const msgpack::object& o, size_t max, const char* what) const {
        if (o.type != msgpack::type::ARRAY) fail(what, "an array");
        if (o.via.array.size > max)
            throw DecodeError(fmt::format("{}: {} entries, at most {}", what, o.via.array.size, max));
        return o.via.array;
    }
    // The limit counts bytes, not characters.
    std::string str(const msgpack::object& o, size_t max, const char* what) const {
        if (o.type != msgpack::type::STR) fail(what, "a string");
        if (o.via.str.size > max) throw DecodeError(fmt::format("{}: {} bytes, at most {}", what, o.via.str.size, max));
        return std::string(o.via.str.ptr, o.via.str.size);
    }
    int32_t i32(const msgpack::object& o, const char* what) const {
        if (o.type == msgpack::type::POSITIVE_INTEGER) {
            // Compared as unsigned 64-bit before the cast: 2147483648 is refused here instead of
            // turning into a negative number.
            if (o.via.u64 > static_cast<uint64_t>(INT32_MAX)) fail(what, "a 32-bit int");
            return static_cast<int32_t>(o.via.u64);
        }
        if (o.type == msgpack::type::NEGATIVE_INTEGER) {
            // Negative numbers sit in another member of the union, so they have their own branch
            // with only the lower bound to check.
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
        // Both widths are accepted since msgpack keeps either one as a double in via.f64. An int
        // is refused, even where its value would fit.
        if (o.type != msgpack::type::FLOAT64 && o.type != msgpack::type::FLOAT32) fail(what, "a float");
        // Refuses NaN and the infinities, so arithmetic and comparisons further on need not expect
        // them from a message.
        if (!std::isfinite(o.via.f64)) fail(what, "a finite float");
        return o.via.f64;
    }
    // Fills n floats in a row starting at out. Callers pass the address of x, so the members of
    // Vec3 and Quat must stay adjacent floats in the order x, y, z, w. When a number is not
    // finite, out is already overwritten, but the throw discards the message it belongs to.
    void floats(const msgpack::object& o, int8_t ext, float* out, size_t n, const char* what) const {
        if (o.type != msgpack::type::EXT || o.via.ext.type() != ext || o.via.ext.size != n * 4)
            fail(what, n == 3 ? "a vector" : "a quaternion");
        std::memcpy(out, o.via.ext.data(), n * 4);
        for (size_t i = 0; i < n; ++i)
            if (!std::isfinite(out[i])) fail(what, "finite numbers");
    }
    // The type of the result follows the type on the wire, so a float stays a float and a double a
    // double. Nothing here calls table or values, so a value cannot contain another container.
    Value value(const msgpack::object& o) const {
        switch (o.type) {
            case msgpack::type::NIL: return std::monostate{};
            case msgpack::type::BOOLEAN: return o.via.boolean;
            case msgpack::type::POSITIVE_INTEGER:
            case msgpack::type::NEGATIVE_INTEGER: return i32(o, "value");
            case msgpack::type::FLOAT32: {
                // The detour through double loses nothing: every finite float is exact as a double
                // and narrows back to the same float.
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
                // A player of another size than 4, like an unknown extension type, leaves the
                // switch and ends in the error below.
                if (o.via.ext.type() == kExtPlayer && o.via.ext.size == 4) {
                    Player p;
                    std::memcpy(&p.actor, o.via.ext.data(), 4);
                    return p;
                }
                break;
            default: break;
        }
        // Arrays, maps and binary data end here as well.
        fail("value", "nil, bool, int, float, string, vector, quaternion or player");
    }
    // The number of entries is checked first, then each key and value in turn; the first bad one
    // ends the whole message.
    Table table(const msgpack::object& o) const {
        if (o.type != msgpack::type::MAP) fail("table", "a map");
        if (o.via.map.size > limits_.maxTable)
            throw DecodeError(fmt::format("table: {} entries, at most {}", o.via.map.size, limits_.maxTable));
        Table t;
        for (uint32_t i = 0; i < o.via.map.size; ++i) {
            std::string key = str(o.via.map.ptr[i].key, limits_.maxKey, "table key");
            if (key.empty()) throw DecodeError("table key: empty");
            // A msgpack map may legally repeat a key. emplace does not insert the second one, and
            // that is reported instead of silently keeping one of the two.
            if (!t.emplace(std::move(key), value(o.via.map.ptr[i].val)).second) throw DecodeError("table: a key twice");
        }
        return t;
    }
    Values values(const msgpack::object& o) const {
        const auto& a = array(o, limits_.maxArgs, "values");
        Values out;
        // The size has passed the maxArgs check by now, so the reservation is bounded.
        out.reserve(a.size);
        for (uint32_t i = 0; i < a.size; ++i) out.push_back(value(a.ptr[i]));
        return out;
    }

    // One field, by its type; `what` names it in an error.
    void field(const msgpack::object& o, const char* what, std::string& out) const {
        out = str(o, limits_.maxString, what);
    }
    void field(const msgpack::object& o, const char* what, int32_t& out) const { out = i32(o, what); }
    void field(const msgpack::object& o, const char* what, bool& out) const { out = boolean(o, what); }
    void field(const msgpack::object& o, const char* what, double& out) const { out = f64(o, what); }
    void field(const msgpack::object& o, const char* what, Code& out) const { out = static_cast<Code>(i32(o, what)); }
    void field(const msgpack::object& o, const char* what, Target& out) const {
        const int32_t t = i32(o, what);
        // Checked while still a signed int, so that -1 is refused as well and no number outside
        // the range reaches the cast.
        if (t < 0 || t >= kTargetCount) fail(what, "0..3");
        out = static_cast<Target>(t);
    }
    void field(const msgpack::object& o, const char* what, Vec3& out) const { floats(o, kExtVec3, &out.x, 3, what); }
    void field(const msgpack::object& o, const char* what, Quat& out) const { floats(o, kExtQuat, &out.x, 4, what); }
    void field(const msgpack::object& o, const char*, Table& out) const { out = table(o); }
    void field(const msgpack::object& o, const char*, Values& out) const { out = values(o); }
    void field(const msgpack::object& o, const char*, RoomOptions& out) const {
        const auto& a = array(o, 6, "options");
        // array has refused more than six entries, this refuses fewer; without it the reads by
        // index below could run past the end.
        if (a.size != 6) fail("options", "6 entries");
        out.maxPlayers = i32(a.ptr[0], "max players");
        out.playerTtlMs = i32(a.ptr[1], "player time-to-live");
        out.visible = boolean(a.ptr[2], "visible");
        out.open = boolean(a.ptr[3], "open");
        out.cleanupOnLeave = boolean(a.ptr[4], "clean-up on leave");
        const auto& keys = array(a.ptr[5], limits_.maxLobbyKeys, "lobby keys");
        out.lobbyKeys.clear();
        for (uint32_t i = 0; i < keys.size; ++i) out.lobbyKeys.push_back(str(keys.ptr[i], limits_.maxKey, "lobby key"));
    }
    void field(const msgpack::object& o, const char*, std::vector<int32_t>& out) const {
        const auto& a = array(o, limits_.maxViewIds, "view ids");
        out.clear();
        for (uint32_t i = 0; i < a.size; ++i) out.push_back(i32(a.ptr[i], "view id"));
    }
    void field(const msgpack::object& o, const char*, std::vector<std::string>& out) const {
        const auto& a = array(o, limits_.maxRooms, "names");
        out.clear();
        for (uint32_t i = 0; i < a.size; ++i) out.push_back(str(a.ptr[i], limits_.maxString, "room name"));
    }
    void field(const msgpack::object& o, const char*, std::vector<ActorInfo>& out) const {
        const auto& a = array(o, limits_.maxActors, "actors");
        out.clear();
        for (uint32_t i = 0; i < a.size; ++i) {
            const auto& e = array(a.ptr[i], 4, "actor");
            if (e.size != 4) fail("actor", "4 entries");
            // Entries of a braced list are evaluated from left to right, so the error names the
            // first bad entry. The positions must match those in packField.
            out.push_back({i32(e.ptr[0], "actor"), str(e.ptr[1], limits_.maxString, "nickname"), table(e.ptr[2]),
                           boolean(e.ptr[3], "active")});
        }
    }
    void field(const msgpack::object& o, const char*, std::vector<RoomListing>& out) const {
        const auto& a = array(o, limits_.maxRooms, "rooms");
        out.clear();
        for (uint32_t i = 0; i < a.size; ++i) {
            const auto& e = array(a.ptr[i], 5, "room");
            if (e.size != 5) fail("room", "5 entries");
            out.push_back({str(e.ptr[0], limits_.maxString, "room name"), table(e.ptr[1]), i32(e.ptr[2], "players"),
                           i32(e.ptr[3], "max players"), boolean(e.ptr[4], "open")});
        }
    }
    void field(const msgpack::object& o, const char*, Secret& out) const {
        // The size must match exactly, since the copy below always fills the whole of out.
        if (o.type != msgpack::type::BIN || o.via.bin.size != out.size()) fail("secret", "16 bytes");
        std::memcpy(out.data(), o.via.bin.ptr, out.size());
    }

    // A whole payload: the fields in the order its type lists them.
    template <class M>
    Message payload(const msgpack::object_array& a) const {
        // Entry 0 of the array is the tag, so a type with two fields needs an array of three.
        // Missing and extra fields are both refused, which means that both ends must agree on the
        // list of fields. The array must not be empty, or the size - 1 in the error would wrap;
        // decode checks that first.
        constexpr auto fields = M::fields();
        constexpr size_t n = std::tuple_size_v<decltype(fields)>;
        if (a.size != 1 + n)
            throw DecodeError(fmt::format("{}: {} fields, expected {}", typeName(M::kType), a.size - 1, n));
        M m;
        size_t i = 1;
        // A fold over the comma runs from left to right, so i++ pairs each field with its own
        // entry. The type of the member picks the overload of field.
        std::apply([&](const auto&... f) { (field(a.ptr[i++], f.name, m.*(f.member)), ...); }, fields);
        return m;
    }

private:
    // Marked noreturn so that functions such as i32 and value may end in a call to it without
    // returning anything.
    [[noreturn]] static void fail(const char* what, const char* expected) {
        throw DecodeError(fmt::format("{}: expected {}", what, expected));
    }
    // Only a reference: the Limits must outlive the Reader.
    const Limits& limits_;
};

}  // namespace

// Starts from the default limits and replaces five of them; 4 << 20 is 4194304 bytes. Limits not
// named here, such as maxArgs and maxKey, keep their defaults.
Limits Limits::fromServer() {
    Limits l;
    l.maxMessageBytes = 4 << 20;
    l.maxTable = 4096;
    l.maxActors = 4096;
    l.maxRooms = 100000;
    l.maxString = 4096;
    return l;
}

// Gives "?" for a number that is no type, so it can be used in a log or error text without a
// check.
const char* typeName(MsgType t) {
    const int i = indexOf(static_cast<int>(t));
    return i < 0 ? "?" : kNames[i];
}

// Compares tag numbers, not variant indexes. It holds only while the client's types have the tags
// from 1 up to Rejoin with no other type among them.
bool fromClient(MsgType t) {
    return static_cast<int>(t) >= 1 && static_cast<int>(t) <= static_cast<int>(MsgType::Rejoin);
}

MsgType typeOf(const Message& m) {
    return std::visit([](const auto& x) { return std::decay_t<decltype(x)>::kType; }, m);
}

// Applies no limits: a message that is too large is still encoded, and it is the receiver's decode
// that refuses it.
Bytes encode(const Message& m) {
    msgpack::sbuffer buf;
    Packer p(buf);
    std::visit(
        [&](const auto& x) {
            using M = std::decay_t<decltype(x)>;
            constexpr auto fields = M::fields();
            p.pack_array(static_cast<uint32_t>(1 + std::tuple_size_v<decltype(fields)>));
            // Narrowed to one byte, so tags have to stay within 0..255.
            p.pack_uint8(static_cast<uint8_t>(M::kType));
            std::apply([&](const auto&... f) { (packField(buf, p, x.*(f.member)), ...); }, fields);
        },
        m);
    return Bytes(reinterpret_cast<const uint8_t*>(buf.data()),
                 reinterpret_cast<const uint8_t*>(buf.data()) + buf.size());
}

namespace {
// The decoder of each type, indexed as the variant is.
using PayloadReader = Message (Reader::*)(const msgpack::object_array&) const;
// Makes one pointer to Reader::payload for each alternative, in the same order as kTags, so that
// an index from indexOf picks the right decoder.
template <size_t... I>
constexpr std::array<PayloadReader, sizeof...(I)> readersOf(std::index_sequence<I...>) {
    return {&Reader::payload<std::variant_alternative_t<I, Message>>...};
}
constexpr auto kReaders = readersOf(std::make_index_sequence<std::variant_size_v<Message>>{});
}  // namespace

// On success out holds the message and error is left alone; on failure error says why and out
// keeps its old value, because it is assigned only after the whole payload has been read.
bool decode(const uint8_t* data, size_t size, const Limits& limits, Message& out, std::string& error) {
    if (size > limits.maxMessageBytes) {
        error = fmt::format("message of {} bytes, at most {}", size, limits.maxMessageBytes);
        return false;
    }
    try {
        // The unpacker's own limits stop a hostile size prefix before anything is allocated.
        const size_t items = std::max({limits.maxTable, limits.maxArgs, limits.maxRooms, limits.maxActors, size_t{16}});
        // The bounds are, in order, for arrays, maps, strings, binary data, extensions and depth.
        // A list of rooms nests four deep (message, list, room, the room's table), which fits
        // within 6.
        msgpack::unpack_limit bounds(items, limits.maxTable, limits.maxString, kSecretBytes, 64, 6);
        size_t off = 0;
        msgpack::object_handle h =
            msgpack::unpack(reinterpret_cast<const char*>(data), size, off, nullptr, nullptr, bounds);
        // unpack stops after the first complete object and sets off to its end, so anything left
        // over shows up here.
        if (off != size) throw DecodeError("bytes after the message");
        const msgpack::object& o = h.get();
        Reader r(limits);
        // At most 16 entries, which leaves a type room for the tag and 15 fields. The reference
        // points into h, which therefore has to live until the payload is read.
        const auto& a = r.array(o, 16, "message");
        if (a.size == 0) throw DecodeError("message: empty");
        const int tag = r.i32(a.ptr[0], "type");
        const int index = indexOf(tag);
        if (index < 0) throw DecodeError(fmt::format("unknown message type {}", tag));
        out = (r.*kReaders[static_cast<size_t>(index)])(a);
        return true;
    } catch (const DecodeError& e) {
        // The specific handlers come before std::exception, which is a base of them all and would
        // otherwise take every error. It is left with the unpacker's other errors, such as input
        // that ends too early.
        error = e.what();
    } catch (const msgpack::str_size_overflow&) {
        error = fmt::format("not msgpack: a string over {} bytes", limits.maxString);
    } catch (const msgpack::map_size_overflow&) {
        error = fmt::format("not msgpack: a table over {} entries", limits.maxTable);
    } catch (const msgpack::depth_size_overflow&) {
        error = "not msgpack: nested too deep";
    } catch (const std::exception& e) {
        error = std::string("not msgpack: ") + e.what();
    }
    return false;
}

// Keeps at most maxChars characters, counted as UTF-8 sequences and not as bytes; dropped ones do
// not count. Spaces are trimmed only at the end, so leading ones use up the limit: with maxChars
// 3, two spaces and "abc" give "a".
std::string cleanName(std::string_view raw, size_t maxChars) {
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < raw.size() && chars < maxChars;) {
        const auto c = static_cast<unsigned char>(raw[i]);
        // The high bits of the first byte tell the length: 0xe2 >> 4 is 14, so three bytes. A
        // continuation byte such as 0x82 fits no pattern and gets 0.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > raw.size()) {  // a stray or cut sequence byte
            ++i;
            continue;
        }
        bool whole = true;
        // Continuation bytes have 10 as their top bits. The check above has made sure that all of
        // them lie within raw.
        for (size_t k = 1; k < len; ++k) whole = whole && (static_cast<unsigned char>(raw[i + k]) >> 6) == 2;
        // Besides the ASCII controls and DEL this drops U+0080 to U+009F, which UTF-8 writes as c2
        // 80 to c2 9f.
        const bool control = len == 1 ? (c < 0x20 || c == 0x7f)
                                      : (len == 2 && c == 0xc2 && static_cast<unsigned char>(raw[i + 1]) < 0xa0);
        if (whole && !control) {
            out.append(raw.substr(i, len));
            ++chars;
        }
        // After a broken sequence only its first byte is skipped, so what follows is kept: e2 41
        // 42 loses e2 and gives "AB".
        i += whole ? len : 1;
    }
    const size_t b = out.find_first_not_of(' ');
    // Nothing left, or only spaces: the result is empty, and callers have to be ready for that.
    if (b == std::string::npos) return {};
    return out.substr(b, out.find_last_not_of(' ') - b + 1);
}

const char* causeText(Code c) {
    // Without a default, a compiler that warns about switches can point to a Code that has no text
    // yet.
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
        case Code::TimedOut: return "timed out";
    }
    // Reached by numbers outside the enum, which Reader::field lets through when it casts an int
    // to Code.
    return "?";
}

// Strings get quotes, so that the text "5" can be told from the number 5; a player shows as #5.
// The last branch takes int32_t, float and double.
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
