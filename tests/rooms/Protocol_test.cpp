#include "rooms/Protocol.h"

#include <gtest/gtest.h>

#include <msgpack.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <tuple>
#include <variant>

namespace {

using namespace pb::rooms;

Bytes packed(const std::function<void(msgpack::packer<msgpack::sbuffer>&)>& f) {
    msgpack::sbuffer buf;
    msgpack::packer<msgpack::sbuffer> p(buf);
    f(p);
    return Bytes(buf.data(), buf.data() + buf.size());
}

// A value for every field type, so that each payload can be filled through its field list.
void fill(std::string& s) { s = "dum1MP 42"; }
void fill(int32_t& i) { i = 3001; }
void fill(bool& b) { b = true; }
void fill(double& d) { d = 99.25; }
void fill(Code& c) { c = Code::Full; }
void fill(Target& t) { t = Target::AllBuffered; }
void fill(Vec3& v) { v = {1, 2, 3}; }
void fill(Quat& q) { q = {0, 0.7071f, 0, 0.7071f}; }
void fill(RoomOptions& o) { o = {5, 5000, true, false, true, {"MapName"}}; }
void fill(Table& t) { t = {{"MapName", std::string("market")}, {"RoundDuration", int32_t{600}}, {"RefTime", 1.5f}}; }
void fill(Values& vs) {
    // Whole-numbered floats stay floats, not ints.
    vs = {int32_t{5},       Player{2},       true, 0.25f, 2.5, 3.0f, 4.0, std::string("s"), Vec3{1, 0, 0},
          Quat{0, 0, 0, 1}, std::monostate{}};
}
void fill(std::vector<int32_t>& ids) { ids = {3001, 3002}; }
void fill(std::vector<std::string>& names) { names = {"dum1MP 7", "market"}; }
void fill(std::vector<ActorInfo>& actors) {
    actors = {{1, "DOG 1", {{"Kills", int32_t{4}}}, true}, {3, "DOG 3", {}, false}};
}
void fill(std::vector<RoomListing>& rooms) { rooms = {{"a", {{"MapName", std::string("dum2")}}, 2, 5, true}}; }
void fill(Secret& s) {
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint8_t>(0xa0 + i);
}

template <class M>
M full() {
    M m;
    std::apply([&](const auto&... f) { (fill(m.*(f.member)), ...); }, M::fields());
    return m;
}

template <class F, size_t... I>
void forEachType(F&& f, std::index_sequence<I...>) {
    (f(std::variant_alternative_t<I, Message>{}), ...);
}
template <class F>
void forEachType(F&& f) {
    forEachType(f, std::make_index_sequence<std::variant_size_v<Message>>{});
}

// Each type keeps exactly the fields it carries through a round trip.
TEST(RoomProtocol, EveryTypeRoundTrips) {
    forEachType([](auto blank) {
        using M = decltype(blank);
        SCOPED_TRACE(typeName(M::kType));
        const Message in = full<M>();
        Message out;
        std::string error;
        ASSERT_TRUE(decode(encode(in), Limits::fromServer(), out, error)) << error;
        EXPECT_TRUE(std::holds_alternative<M>(out));
        EXPECT_EQ(typeOf(out), M::kType);
        // Re-encoding what was decoded gives the same bytes: nothing carried was lost or altered.
        EXPECT_EQ(encode(out), encode(in));
    });
}

TEST(RoomProtocol, EveryTagNamesOneType) {
    std::set<int> tags;
    forEachType([&](auto blank) {
        using M = decltype(blank);
        EXPECT_TRUE(tags.insert(static_cast<int>(M::kType)).second) << typeName(M::kType);
        EXPECT_EQ(fromClient(M::kType), kFromClient<M>) << typeName(M::kType);
    });
    EXPECT_STREQ(typeName(MsgType::Rejoin), "Rejoin");
    EXPECT_STREQ(typeName(MsgType::ActorActive), "ActorActive");
    EXPECT_STREQ(typeName(static_cast<MsgType>(63)), "?");
}

TEST(RoomProtocol, ValuesKeepTheirTypes) {
    const msg::Call in = full<msg::Call>();
    Message out;
    std::string error;
    ASSERT_TRUE(decode(encode(in), Limits{}, out, error)) << error;
    const auto* call = std::get_if<msg::Call>(&out);
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(call->args.size(), in.args.size());
    for (size_t i = 0; i < in.args.size(); ++i) {
        EXPECT_EQ(call->args[i].index(), in.args[i].index()) << i;
        EXPECT_EQ(call->args[i], in.args[i]) << i;
    }
    EXPECT_EQ(call->target, Target::AllBuffered);
    EXPECT_EQ(call->name, "dum1MP 42");
    EXPECT_EQ(call->viewId, 3001);
}

struct BadCase {
    const char* what;
    Bytes bytes;
    const char* reason;  // a part of the error text
};

TEST(RoomProtocol, MalformedInputIsRefusedWithAReason) {
    using P = msgpack::packer<msgpack::sbuffer>;
    Bytes good = encode(full<msg::Join>());
    Bytes trailing = good;
    trailing.push_back(0xc0);
    Bytes huge(5000, 0x90);
    const BadCase cases[] = {
        {"empty input", {}, "not msgpack"},
        {"not an array", packed([](P& p) { p.pack(7); }), "expected an array"},
        {"empty array", packed([](P& p) { p.pack_array(0); }), "empty"},
        {"unknown type", packed([](P& p) {
             p.pack_array(1);
             p.pack(200);
         }),
         "unknown message type 200"},
        {"too few fields", packed([](P& p) {
             p.pack_array(1);
             p.pack(int(MsgType::Join));
         }),
         "0 fields, expected 1"},
        {"too many fields", packed([](P& p) {
             p.pack_array(3);
             p.pack(int(MsgType::Join));
             p.pack("a");
             p.pack("b");
         }),
         "2 fields"},
        {"wrong field type", packed([](P& p) {
             p.pack_array(2);
             p.pack(int(MsgType::Join));
             p.pack(5);
         }),
         "name: expected a string"},
        {"int out of range", packed([](P& p) {
             p.pack_array(2);
             p.pack(int(MsgType::Destroy));
             p.pack(int64_t{1} << 40);
         }),
         "32-bit int"},
        {"bad target", packed([](P& p) {
             p.pack_array(5);
             p.pack(int(MsgType::Call));
             p.pack(1);
             p.pack("f");
             p.pack(9);
             p.pack_array(0);
         }),
         "target"},
        {"not finite", packed([](P& p) {
             p.pack_array(2);
             p.pack(int(MsgType::Ping));
             p.pack(std::nan(""));
         }),
         "finite"},
        {"bytes after", trailing, "bytes after"},
        {"too big", huge, "at most 4096"},
        {"string too long", packed([](P& p) {
             p.pack_array(2);
             p.pack(int(MsgType::Join));
             p.pack(std::string(600, 'x'));
         }),
         "not msgpack"},
        {"table too big", packed([](P& p) {
             p.pack_array(2);
             p.pack(int(MsgType::SetRoomProps));
             p.pack_map(65);
             for (int i = 0; i < 65; ++i) {
                 p.pack("k" + std::to_string(i));
                 p.pack(i);
             }
         }),
         "not msgpack"},
        {"empty key", packed([](P& p) {
             p.pack_array(2);
             p.pack(int(MsgType::SetRoomProps));
             p.pack_map(1);
             p.pack("");
             p.pack(1);
         }),
         "empty"},
        {"unsupported value", packed([](P& p) {
             p.pack_array(2);
             p.pack(int(MsgType::SetRoomProps));
             p.pack_map(1);
             p.pack("k");
             p.pack_array(0);
         }),
         "expected nil, bool"},
        {"short vector", packed([](P& p) {
             p.pack_array(3);
             p.pack(int(MsgType::Stream));
             p.pack(1001);
             p.pack_array(1);
             p.pack_ext(8, 1);
             p.pack_ext_body("\0\0\0\0\0\0\0\0", 8);
         }),
         "expected a vector"},
        {"short secret", packed([](P& p) {
             p.pack_array(4);
             p.pack(int(MsgType::Rejoin));
             p.pack("r");
             p.pack(2);
             p.pack_bin(15);
             p.pack_bin_body("012345678901234", 15);
         }),
         "secret: expected 16 bytes"},
        {"secret as text", packed([](P& p) {
             p.pack_array(4);
             p.pack(int(MsgType::Rejoin));
             p.pack("r");
             p.pack(2);
             p.pack(std::string(16, 's'));
         }),
         "secret: expected 16 bytes"},
        {"long secret", packed([](P& p) {
             p.pack_array(4);
             p.pack(int(MsgType::Rejoin));
             p.pack("r");
             p.pack(2);
             p.pack_bin(17);
             p.pack_bin_body("01234567890123456", 17);
         }),
         "not msgpack"},
        {"too deep", packed([](P& p) {
             p.pack_array(2);
             p.pack(int(MsgType::Stream));
             for (int i = 0; i < 10; ++i) p.pack_array(1);
             p.pack(1);
         }),
         "not msgpack"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        Message out;
        std::string error;
        EXPECT_FALSE(decode(c.bytes, Limits{}, out, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// The fuzzer's seeds are messages of today's format, so that it starts from inputs that decode;
// each encodes back to its own bytes, so the format on the wire is the one they were written in.
TEST(RoomProtocol, FuzzSeedsDecodeAndEncodeToTheirOwnBytes) {
    const std::filesystem::path dir = std::filesystem::path(PAWBROOK_DATA) / ".." / "fuzz" / "corpus" / "rooms";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        Message m;
        std::string error;
        EXPECT_TRUE(decode(bytes, Limits::fromServer(), m, error)) << error;
        EXPECT_EQ(encode(m), bytes);
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}

TEST(RoomProtocol, CleanNameDropsControlsAndCutsWholeCharacters) {
    struct Case {
        const char* in;
        size_t max;
        const char* out;
    } cases[] = {
        {"myRoom 42", 64, "myRoom 42"},
        {"a\tb\nc\x7f"
         "d",
         64, "abcd"},
        {"  padded  ", 64, "padded"},
        {"abcdef", 3, "abc"},
        {"\xd0\x94\xd0\x9e\xd0\x9c", 2, "\xd0\x94\xd0\x9e"},  // two Cyrillic letters, not three and a half
        {"x\xc2\x85y", 64, "xy"},                             // a C1 control
        {"bad\xff\xfe"
         "byte",
         64, "badbyte"},
        {"cut\xd0", 64, "cut"},
        {"\x01\x02", 64, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(cleanName(c.in, c.max), c.out) << c.in;
}

}  // namespace
