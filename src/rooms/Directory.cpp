/*
 * Shares the names of this server's rooms, and a summary of its state, with other servers through
 * Redis. A background thread started by start() runs loop(), which calls refresh() once per
 * interval: it writes this server's entry and room set, reads the other servers' entries and swaps
 * in a new view when they changed. Callers on other threads hand over data with publish() and
 * release() and read the latest view(), all under mutex_, which is not held during network work.
 * claim() is the exception: it asks Redis on the caller's thread, over a connection of its own.
 * Without hiredis the address and entry code still works, but start() fails and claim() answers
 * Unreachable.
 */
#include "rooms/Directory.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <msgpack.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>

#ifdef PAWBROOK_HAVE_HIREDIS
#include <hiredis/hiredis.h>
#endif

namespace pb::rooms {

namespace {
// The Lua scripts below spell this prefix, "servers" and "rooms:" out again as literals, so a
// change here must be made there too, or the scripts and the plain commands would use different
// keys.
const std::string kPrefix = "pawbrook:dir:";
const std::string kServers = kPrefix + "servers";
[[maybe_unused]] std::string serverKey(const std::string& id) { return kPrefix + "server:" + id; }
[[maybe_unused]] std::string roomsKey(const std::string& id) { return kPrefix + "rooms:" + id; }

// Text from the directory, for a log line: printable ASCII only.
[[maybe_unused]] std::string printable(const std::string& s) {
    // The cut to 80 bytes comes before the escaping, so the result can reach 320 characters. The
    // single quote is escaped because the log lines put such text between single quotes; a newline
    // becomes \x0a and cannot start a line of its own.
    std::string out;
    for (const char c : s.substr(0, 80)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u >= 0x20 && u < 0x7f && c != '\'') ? std::string(1, c) : fmt::format("\\x{:02x}", u);
    }
    return out;
}

// Claims a room key unless another live server's set holds it. ARGV: room key, own id, expiry.
// While the directory settles after it lost what it held (see below), nothing is claimed: a
// server that has not registered again yet would not be asked about the names it holds.
const char* const kClaimScript = R"(
local prefix = 'pawbrook:dir:'
if redis.call('EXISTS', prefix .. 'settling') == 1 then return '!settling' end
for _, s in ipairs(redis.call('SMEMBERS', prefix .. 'servers')) do
  if s ~= ARGV[2] and redis.call('SISMEMBER', prefix .. 'rooms:' .. s, ARGV[1]) == 1 then return s end
end
redis.call('SADD', prefix .. 'rooms:' .. ARGV[2], ARGV[1])
redis.call('PEXPIRE', prefix .. 'rooms:' .. ARGV[2], ARGV[3])
return ''
)";

// A server's room names, in one step, so that no claim comes between a rewrite's removal and
// its additions. ARGV: own id, expiry, "1" to replace the whole set, "1" when this server was
// registered before (Redis came back), then room keys. A key this server's set lacks is added
// only when no other live server holds it; those are returned. A directory that has lost its data
// (no "epoch") while a server was registered settles for one expiry: every live server
// refreshes within it, so a claim after it sees every name held.
const char* const kRegisterScript = R"(
local prefix = 'pawbrook:dir:'
local id, ttl = ARGV[1], ARGV[2]
local mine = prefix .. 'rooms:' .. id
if ARGV[4] == '1' and redis.call('EXISTS', prefix .. 'epoch') == 0 then
  redis.call('SET', prefix .. 'settling', '1', 'PX', ttl)
end
redis.call('SET', prefix .. 'epoch', '1')
if ARGV[3] == '1' then redis.call('DEL', mine) end
local servers = redis.call('SMEMBERS', prefix .. 'servers')
local clashes = {}
for i = 5, #ARGV do
  local k = ARGV[i]
  if redis.call('SISMEMBER', mine, k) == 0 then
    local held = false
    for _, s in ipairs(servers) do
      if s ~= id and redis.call('SISMEMBER', prefix .. 'rooms:' .. s, k) == 1 then
        held = true
        break
      end
    end
    if held then table.insert(clashes, k) else redis.call('SADD', mine, k) end
  end
end
redis.call('PEXPIRE', mine, ttl)
redis.call('SADD', prefix .. 'servers', id)
return clashes
)";
}  // namespace

// ---- addresses ----
std::optional<Cidr> Cidr::parse(const std::string& text) {
    const size_t slash = text.find('/');
    // Without a slash the position is npos, so substr takes the whole text and the 32 bits set
    // below make it a single address.
    const std::string ip = text.substr(0, slash);
    in_addr a{};
    if (inet_pton(AF_INET, ip.c_str(), &a) != 1) return std::nullopt;
    Cidr c;
    c.bits = 32;
    if (slash != std::string::npos) {
        const std::string b = text.substr(slash + 1);
        // At most two digits get through, so stoi can neither throw nor overflow; "33" to "99" are
        // refused by the range check after it.
        if (b.empty() || b.size() > 2 || b.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        c.bits = std::stoi(b);
        if (c.bits > 32) return std::nullopt;
    }
    // Shifting a 32-bit value by 32 is undefined, so /0 gets its mask separately. For /24 the
    // shift is 8 and the mask 0xffffff00.
    const uint32_t mask = c.bits == 0 ? 0 : ~uint32_t{0} << (32 - c.bits);
    c.network = ntohl(a.s_addr) & mask;
    return c;
}

// Takes the address in host byte order, as parseAddress() returns it. Relies on bits being 0 to 32
// and on network having no bits outside the mask.
bool Cidr::contains(uint32_t address) const {
    const uint32_t mask = bits == 0 ? 0 : ~uint32_t{0} << (32 - bits);
    return (address & mask) == network;
}

// Accepts a dotted IPv4 address and a port, no host names. ip (host byte order) and port are
// written only on success, so a caller's values survive a false.
bool parseAddress(const std::string& text, uint32_t& ip, uint16_t& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    in_addr a{};
    if (inet_pton(AF_INET, text.substr(0, colon).c_str(), &a) != 1) return false;
    const std::string p = text.substr(colon + 1);
    // Five digits keep stoi within int; "70000" passes this test and is refused by the range
    // below.
    if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
    const int n = std::stoi(p);
    if (n < 1 || n > 65535) return false;
    ip = ntohl(a.s_addr);
    port = static_cast<uint16_t>(n);
    return true;
}

// The networks allowed when the configuration names none. Loopback goes in first, so the list is
// not empty even when the interfaces cannot be read.
std::vector<Cidr> localNetworks() {
    std::vector<Cidr> out{*Cidr::parse("127.0.0.0/8")};
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface may come without an address, so the pointer is tested before its family is
        // read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_netmask) continue;
        const uint32_t addr = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        const uint32_t mask = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr);
        Cidr c;
        c.bits = __builtin_popcount(mask);
        c.network = addr & mask;
        out.push_back(c);
    }
    freeifaddrs(list);
    return out;
}

std::optional<RedisUrl> RedisUrl::parse(const std::string& text) {
    const std::string scheme = "redis://";
    if (text.rfind(scheme, 0) != 0) return std::nullopt;
    std::string rest = text.substr(scheme.size());
    RedisUrl u;
    if (const size_t slash = rest.find('/'); slash != std::string::npos) {
        const std::string db = rest.substr(slash + 1);
        if (db.empty() || db.size() > 4 || db.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        u.db = std::stoi(db);
        rest = rest.substr(0, slash);
    }
    if (rest.find('@') != std::string::npos) return std::nullopt;  // no password in the address
    const size_t colon = rest.rfind(':');
    u.host = rest.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string p = rest.substr(colon + 1);
        if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        const int n = std::stoi(p);
        if (n < 1 || n > 65535) return std::nullopt;
        u.port = static_cast<uint16_t>(n);
    }
    if (u.host.empty()) return std::nullopt;
    return u;
}

// ---- entries ----
Bytes encodeEntry(const DirectoryEntry& e) {
    // decodeEntry() checks for exactly these seven elements and the leading format number 1, so a
    // change of layout needs both functions and a new number. refresh() also compares these bytes
    // to see whether an entry changed.
    msgpack::sbuffer buf;
    msgpack::packer<msgpack::sbuffer> p(buf);
    p.pack_array(7);
    p.pack_uint8(1);
    p.pack(e.address);
    p.pack(e.draining);
    p.pack_int32(e.players);
    p.pack_int32(e.roomsInUse);
    p.pack_int32(e.maxRooms);
    p.pack_array(static_cast<uint32_t>(e.lobbies.size()));
    for (const auto& [version, lobby] : e.lobbies) {
        // The lobby travels as an encoded protocol message inside a binary field, so its own
        // format and limits stay with encode() and decode().
        const Bytes b = encode(lobby);
        p.pack_array(3);
        p.pack(version);
        p.pack_bin(static_cast<uint32_t>(b.size()));
        p.pack_bin_body(reinterpret_cast<const char*>(b.data()), static_cast<uint32_t>(b.size()));
        // A version without hidden rooms still writes an empty array, because the reader expects
        // three elements per lobby.
        auto hidden = e.hidden.find(version);
        const std::set<std::string> none;
        const std::set<std::string>& names = hidden == e.hidden.end() ? none : hidden->second;
        p.pack_array(static_cast<uint32_t>(names.size()));
        for (const std::string& n : names) p.pack(n);
    }
    return Bytes(reinterpret_cast<const uint8_t*>(buf.data()),
                 reinterpret_cast<const uint8_t*>(buf.data()) + buf.size());
}

// Reads what another server wrote, so each shape is checked before use. The msgpack conversions
// throw on a wrong type; the catch turns that and the explicit throws into false with a text in
// error. out is assigned only at the end, so a bad entry leaves it untouched.
bool decodeEntry(const std::string& bytes, DirectoryEntry& out, std::string& error) {
    try {
        size_t offset = 0;
        // The handle owns the memory that the objects below point into, so it has to live until
        // the last of them is read. unpack moves offset past the first object, which shows up
        // bytes left after it.
        msgpack::object_handle h = msgpack::unpack(bytes.data(), bytes.size(), offset);
        if (offset != bytes.size()) throw std::runtime_error("bytes after the entry");
        const msgpack::object& o = h.get();
        if (o.type != msgpack::type::ARRAY || o.via.array.size != 7) throw std::runtime_error("not an entry");
        const msgpack::object* f = o.via.array.ptr;
        if (f[0].as<int>() != 1) throw std::runtime_error("unknown entry format");
        DirectoryEntry e;
        e.address = f[1].as<std::string>();
        e.draining = f[2].as<bool>();
        e.players = f[3].as<int32_t>();
        e.roomsInUse = f[4].as<int32_t>();
        e.maxRooms = f[5].as<int32_t>();
        if (e.players < 0 || e.roomsInUse < 0 || e.maxRooms < 0) throw std::runtime_error("negative count");
        if (f[6].type != msgpack::type::ARRAY) throw std::runtime_error("no lobbies");
        for (uint32_t i = 0; i < f[6].via.array.size; ++i) {
            const msgpack::object& l = f[6].via.array.ptr[i];
            // The types are tested before the union members are read; via.bin or via.array of an
            // object of another type would be meaningless.
            if (l.type != msgpack::type::ARRAY || l.via.array.size != 3 ||
                l.via.array.ptr[1].type != msgpack::type::BIN || l.via.array.ptr[2].type != msgpack::type::ARRAY)
                throw std::runtime_error("bad lobby");
            const std::string version = l.via.array.ptr[0].as<std::string>();
            const msgpack::object_bin& bin = l.via.array.ptr[1].via.bin;
            Message m;
            std::string why;
            if (!decode(reinterpret_cast<const uint8_t*>(bin.ptr), bin.size, Limits::fromServer(), m, why))
                throw std::runtime_error("lobby: " + why);
            auto* lobby = std::get_if<msg::Lobby>(&m);
            if (!lobby) throw std::runtime_error("lobby of another type");
            const msgpack::object_array& names = l.via.array.ptr[2].via.array;
            for (uint32_t k = 0; k < names.size; ++k) {
                std::string n = names.ptr[k].as<std::string>();
                // A hidden name must be among the rooms of the same lobby. This has to run before
                // the lobby is moved into the entry below.
                if (std::none_of(lobby->rooms.begin(), lobby->rooms.end(),
                                 [&](const RoomListing& r) { return r.name == n; }))
                    throw std::runtime_error("a hidden room that is not listed");
                e.hidden[version].insert(std::move(n));
            }
            e.lobbies[version] = std::move(*lobby);
        }
        out = std::move(e);
        return true;
    } catch (const std::exception& x) {
        error = x.what();
        return false;
    }
}

// ---- the connection ----
#ifdef PAWBROOK_HAVE_HIREDIS
struct Directory::Conn {
    // Owned, and kept after a failed connect so that its error text can be read; the destructor
    // frees it in either case.
    redisContext* c = nullptr;
    ~Conn() {
        if (c) redisFree(c);
    }
    using Reply = std::unique_ptr<redisReply, void (*)(void*)>;
    // A null reply is fine here: unique_ptr does not call its deleter for null, and callers take
    // null to mean that the connection failed.
    static Reply wrap(void* r) { return Reply(static_cast<redisReply*>(r), freeReplyObject); }
    // Connects, authenticates and selects the database; the error without the password.
    bool open(const RedisUrl& url, const DirectoryConfig& cfg, std::string& error) {
        // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us. The
        // same limit is then set for each later read and write, so a silent Redis cannot block a
        // thread for good.
        const timeval tv{cfg.timeoutMs / 1000, (cfg.timeoutMs % 1000) * 1000};
        c = redisConnectWithTimeout(url.host.c_str(), url.port, tv);
        if (!c || c->err) {
            error = c ? c->errstr : "cannot allocate a connection";
            return false;
        }
        redisSetTimeout(c, tv);
        if (!cfg.password.empty()) {
            // Sent as arguments with lengths, not through a format string, so spaces or percent
            // signs in the password are taken literally.
            const char* argv[] = {"AUTH", cfg.password.c_str()};
            const size_t lens[] = {4, cfg.password.size()};
            Reply r = wrap(redisCommandArgv(c, 2, argv, lens));
            if (!r || r->type == REDIS_REPLY_ERROR) {
                // A fixed text instead of Redis's own reply, since the error ends up in the log.
                error = r ? "the password was refused" : c->errstr;
                return false;
            }
        }
        // A new Redis connection starts in database 0, so only another one needs selecting.
        if (url.db != 0) {
            Reply r = wrap(redisCommand(c, "SELECT %d", url.db));
            if (!r || r->type == REDIS_REPLY_ERROR) {
                error = r ? fmt::format("cannot select database {}", url.db) : c->errstr;
                return false;
            }
        }
        return true;
    }
    // Only queues the command in hiredis's output buffer, which copies the arguments. Lengths go
    // with them, so binary entries and names with newlines arrive whole. Each append() needs one
    // next(), or later replies would be taken for the wrong command.
    void append(const std::vector<std::string>& args) {
        std::vector<const char*> argv;
        std::vector<size_t> lens;
        for (const std::string& a : args) {
            argv.push_back(a.data());
            lens.push_back(a.size());
        }
        redisAppendCommandArgv(c, static_cast<int>(args.size()), argv.data(), lens.data());
    }
    // One reply of what was appended; null when the connection failed.
    Reply next() {
        // Sends what is queued if no reply is buffered yet, then returns the oldest outstanding
        // one. An error answered by Redis is a reply of type REDIS_REPLY_ERROR, not null, so
        // callers test for it separately.
        void* r = nullptr;
        if (redisGetReply(c, &r) != REDIS_OK) return wrap(nullptr);
        return wrap(r);
    }
    std::string error() const { return c ? c->errstr : "not connected"; }
};
#else
// An empty but complete type, which the unique_ptr to it needs in order to compile its deletion in
// builds without hiredis.
struct Directory::Conn {};
#endif

Directory::Directory(DirectoryConfig config, Log log) : config_(std::move(config)), log_(std::move(log)) {
    if (config_.allow.empty()) config_.allow = localNetworks();
}

// The thread uses this object's members, and destroying a std::thread that is still joinable ends
// the program, so it is joined first.
Directory::~Directory() { stop(); }

// An address that does not parse as IPv4 and port counts as not allowed. refresh() uses this to
// leave out other servers' entries.
bool Directory::allowed(const std::string& address) const {
    uint32_t ip = 0;
    uint16_t port = 0;
    if (!parseAddress(address, ip, port)) return false;
    for (const Cidr& c : config_.allow)
        if (c.contains(ip)) return true;
    return false;
}

// True means that the settings parsed and the thread runs, not that Redis answered: the first
// connection is made in loop(), and an unreachable Redis is only logged there.
bool Directory::start(std::string& error) {
#ifndef PAWBROOK_HAVE_HIREDIS
    error = "this pawbrook-rooms was built without Redis support (install libhiredis-dev and build again)";
    return false;
#else
    auto url = RedisUrl::parse(config_.url);
    if (!url) {
        error = "--directory: expected redis://HOST:PORT[/DB]";
        return false;
    }
    // Set before the thread starts, because loop() and claim() read it without a lock.
    url_ = *url;
    uint32_t ip = 0;
    uint16_t port = 0;
    if (!parseAddress(config_.publicAddress, ip, port)) {
        error = "--public-address: expected an IPv4 address and port, HOST:PORT";
        return false;
    }
    stop_ = false;
    thread_ = std::thread([this] { loop(); });
    return true;
#endif
}

void Directory::stop() {
    {
        // Setting the flag under the mutex keeps it from falling between the loop's test and its
        // wait, where the wake-up would be lost. The lock is given up before the join, since the
        // loop needs it to finish.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// Only stores the data; the next refresh() sends it. The address is overwritten because other
// servers ignore an entry whose address differs from the id it is stored under.
void Directory::publish(DirectoryEntry entry, std::set<std::string> rooms) {
    std::lock_guard lock(mutex_);
    entry_ = std::move(entry);
    entry_.address = config_.publicAddress;
    rooms_ = std::move(rooms);
}

// The caller shares ownership of a constant snapshot, which stays valid after setView() has put
// another in its place.
std::shared_ptr<const DirectoryView> Directory::view() const {
    std::lock_guard lock(mutex_);
    return view_;
}

void Directory::setView(std::shared_ptr<const DirectoryView> v) {
    std::lock_guard lock(mutex_);
    view_ = std::move(v);
}

void Directory::release(const std::string& roomKey) {
    std::lock_guard lock(mutex_);
    // Queued for an SREM in the next refresh(). It also leaves rooms_, or the register script of
    // that same refresh would add it again.
    released_.push_back(roomKey);
    rooms_.erase(roomKey);
}

DirectoryStats Directory::stats() const { return {rttMs_.load(), commands_.load(), reachable_.load()}; }

// Blocks the caller for up to the configured timeout per network step. It takes claimMutex_ before
// mutex_; keep that order, since nothing here takes them the other way round.
Directory::Claim Directory::claim(const std::string& roomKey) {
#ifndef PAWBROOK_HAVE_HIREDIS
    return Claim::Unreachable;
#else
    // While the loop has Redis marked as down, give up at once instead of making each caller wait
    // out a connect timeout.
    if (!reachable_) return Claim::Unreachable;
    std::lock_guard lock(claimMutex_);
    if (!claimConn_) {
        auto c = std::make_unique<Conn>();
        std::string error;
        if (!c->open(url_, config_, error)) return Claim::Unreachable;
        claimConn_ = std::move(c);
    }
    // The "0" says that no keys follow, so the script finds the room key, own id and expiry as
    // ARGV[1] to ARGV[3].
    claimConn_->append({"EVAL", kClaimScript, "0", roomKey, config_.publicAddress, std::to_string(config_.ttlMs)});
    ++commands_;
    Conn::Reply r = claimConn_->next();
    if (!r || r->type == REDIS_REPLY_ERROR) {
        // After a failed read a late answer could be taken for that of the next claim, so the
        // connection is dropped and the next claim opens another.
        claimConn_.reset();
        return Claim::Unreachable;
    }
    // Must be tested before the next line, which takes any other non-empty answer for the id of
    // the server that holds the name.
    if (r->type == REDIS_REPLY_STRING && std::string_view(r->str, r->len) == "!settling") return Claim::Settling;
    if (r->type == REDIS_REPLY_STRING && r->len > 0) return Claim::Taken;
    {
        std::lock_guard l(mutex_);
        // If the name was released and claimed again before a refresh, the queued SREM would
        // remove the new hold. Adding it to rooms_ lets the next refresh register it even if
        // publish() has not run since.
        std::erase(released_, roomKey);
        rooms_.insert(roomKey);
    }
    return Claim::Ours;
#endif
}

void Directory::loop() {
    std::unique_ptr<Conn> conn;
    std::unique_lock lock(mutex_);
    // mutex_ is held for the test of stop_ and during the wait bookkeeping, and released for the
    // whole network round, so publish() and view() do not wait for Redis.
    while (!stop_) {
        lock.unlock();
        bool ok = false;
        std::string error;
#ifdef PAWBROOK_HAVE_HIREDIS
        if (!conn) {
            conn = std::make_unique<Conn>();
            if (!conn->open(url_, config_, error)) conn.reset();
        }
        if (conn) {
            ok = refresh(*conn);
            if (!ok) {
                // The text belongs to the connection, so it is copied before the connection goes.
                error = conn->error();
                conn.reset();
            }
        }
#endif
        // reachable_ still holds the previous round's result here, so this logs only on the
        // change. If the very first attempt failed, saidDown_ picks the "again" wording, to match
        // the line logged before it.
        if (ok && !reachable_) {
            log_(everReachable_ || saidDown_
                     ? fmt::format("directory: redis at {}:{} reachable again; registered as {}", url_.host, url_.port,
                                   config_.publicAddress)
                     : fmt::format("directory: registered as {} at redis {}:{}", config_.publicAddress, url_.host,
                                   url_.port));
            everReachable_ = true;
            saidDown_ = false;
        } else if (!ok && !saidDown_) {
            log_(fmt::format("directory: redis at {}:{} unreachable ({}); serving this server's rooms only", url_.host,
                             url_.port, error.empty() ? "no answer" : error));
            saidDown_ = true;
            {
                std::lock_guard l(mutex_);
                // Redis may come back empty or with outdated names, so the next successful round
                // replaces the whole room set instead of adding to it.
                rewriteRooms_ = true;
            }
            auto empty = std::make_shared<DirectoryView>();
            // An empty view takes the other servers' rooms out of sight during the outage; the
            // raised generation shows readers that it changed.
            empty->generation = view()->generation + 1;
            setView(empty);
        }
        reachable_ = ok;
        lock.lock();
        // The predicate makes a stop end the wait at once and lets spurious wake-ups go on
        // waiting.
        wake_.wait_for(lock, std::chrono::duration<double>(config_.refreshInterval), [&] { return stop_; });
    }
    lock.unlock();
#ifdef PAWBROOK_HAVE_HIREDIS
    // A server that stops on purpose leaves the directory at once, not when its keys expire.
    if (conn && reachable_) {
        conn->append({"DEL", serverKey(config_.publicAddress), roomsKey(config_.publicAddress)});
        conn->append({"SREM", kServers, config_.publicAddress});
        commands_ += 2;
        // One read for each of the two commands; this also sends them. The results do not matter,
        // because the keys would expire anyway.
        conn->next();
        conn->next();
    }
#endif
}

// One round on the loop's thread: copy the shared data, send the writes and the member query
// together, read the replies in order, then fetch the other servers' entries. False means the
// connection failed, and loop() then discards it.
bool Directory::refresh(Conn& c) {
#ifndef PAWBROOK_HAVE_HIREDIS
    return false;
#else
    const auto t0 = std::chrono::steady_clock::now();
    DirectoryEntry entry;
    std::set<std::string> rooms;
    std::vector<std::string> released;
    bool rewrite = false;
    {
        std::lock_guard lock(mutex_);
        entry = entry_;
        entry.address = config_.publicAddress;
        rooms = rooms_;
        // Taken out under the lock, so names released during the round wait for the next one. If
        // the connection fails before the replies are in, both are put back below.
        released = std::exchange(released_, {});
        rewrite = std::exchange(rewriteRooms_, false);
    }
    const std::string& id = config_.publicAddress;
    const std::string ttl = std::to_string(config_.ttlMs);
    const Bytes blob = encodeEntry(entry);
    int sent = 0;
    // The expiry is how others notice a server that died, so ttlMs must be longer than the refresh
    // interval: at 2 s between rounds, a value of 2000 or less would let a live entry lapse.
    c.append({"SET", serverKey(id), std::string(blob.begin(), blob.end()), "PX", ttl});
    ++sent;
    // In a rewrite the script deletes the whole set first, so single removals are not needed.
    if (!rewrite && !released.empty()) {
        std::vector<std::string> args{"SREM", roomsKey(id)};
        args.insert(args.end(), released.begin(), released.end());
        c.append(args);
        ++sent;
    }
    {
        // The order is fixed by the script's ARGV numbers, with rooms from the fifth on. The last
        // flag needs an earlier successful registration, so a server's first registration in an
        // empty Redis does not make the directory settle.
        std::vector<std::string> args{
            "EVAL", kRegisterScript, "0", id, ttl, rewrite ? "1" : "0", rewrite && registered_ ? "1" : "0"};
        args.insert(args.end(), rooms.begin(), rooms.end());
        c.append(args);
        ++sent;
    }
    // The position varies: with released names the commands are SET, SREM, EVAL, SMEMBERS and this
    // is 2; without them it is 1.
    const int registerReply = sent - 1;
    c.append({"SMEMBERS", kServers});
    ++sent;
    commands_ += static_cast<uint64_t>(sent);
    std::vector<std::string> members;
    for (int i = 0; i < sent; ++i) {
        Conn::Reply r = c.next();
        if (!r) {
            std::lock_guard lock(mutex_);
            released_.insert(released_.end(), released.begin(), released.end());
            if (rewrite) rewriteRooms_ = true;
            return false;
        }
        // An error from the script does not end the round, as the connection still works; the room
        // set is replaced next time instead.
        if (i == registerReply && r->type == REDIS_REPLY_ERROR) {
            log_(fmt::format("directory: registering the rooms failed: {}", printable(std::string(r->str, r->len))));
            std::lock_guard lock(mutex_);
            rewriteRooms_ = true;
        }
        if (i == registerReply && r->type == REDIS_REPLY_ARRAY)
            for (size_t k = 0; k < r->elements; ++k)
                if (r->element[k]->type == REDIS_REPLY_STRING) {
                    const std::string room(r->element[k]->str, r->element[k]->len);
                    // insert() reports whether the name is new, so a lasting clash is logged once.
                    // The log shows the key after its first newline; without one, npos + 1 wraps
                    // to 0 and the whole key is shown.
                    if (clashes_.insert(room).second)
                        log_(
                            fmt::format("directory: room '{}' is held by another server too (both made while the "
                                        "directory was away); each keeps its own",
                                        printable(room.substr(room.find('\n') + 1))));
                }
        if (i == sent - 1 && r->type == REDIS_REPLY_ARRAY)
            for (size_t k = 0; k < r->elements; ++k)
                if (r->element[k]->type == REDIS_REPLY_STRING)
                    members.emplace_back(r->element[k]->str, r->element[k]->len);
    }
    registered_ = true;
    // A clash is forgotten once this server no longer has the room, so that a later one under the
    // same name is logged again.
    std::erase_if(clashes_, [&](const std::string& k) { return !rooms.count(k); });
    std::erase(members, id);
    // Redis returns set members in no fixed order, while the comparison at the end goes index by
    // index.
    std::sort(members.begin(), members.end());
    auto v = std::make_shared<DirectoryView>();
    v->reachable = true;
    if (!members.empty()) {
        std::vector<std::string> args{"MGET"};
        for (const std::string& m : members) args.push_back(serverKey(m));
        c.append(args);
        ++commands_;
        Conn::Reply r = c.next();
        if (!r) return false;
        std::vector<std::string> gone;
        if (r->type == REDIS_REPLY_ARRAY)
            for (size_t k = 0; k < r->elements && k < members.size(); ++k) {
                const redisReply* e = r->element[k];
                const std::string& who = members[k];
                // MGET answers in the order of the keys, with nil for a missing one. A nil here
                // means that the server's entry has expired.
                if (e->type != REDIS_REPLY_STRING) {
                    gone.push_back(who);
                    continue;
                }
                DirectoryEntry entry;
                std::string why;
                // why stays empty only if all three tests pass; the first that fails gives the
                // reason.
                if (!decodeEntry(std::string(e->str, e->len), entry, why)) {
                } else if (entry.address != who) {
                    why = fmt::format("it names address '{}'", printable(entry.address));
                } else if (!allowed(entry.address)) {
                    why = fmt::format("address {} is outside the allowed networks", printable(entry.address));
                }
                if (!why.empty()) {
                    // Logs a bad entry once per reason, not at each refresh. A good entry clears
                    // the record, so the same fault would be logged anew afterwards.
                    auto [it, fresh] = lastBad_.try_emplace(who, why);
                    if (fresh || it->second != why) {
                        it->second = why;
                        log_(fmt::format("directory: ignoring the entry of server '{}': {}", printable(who), why));
                    }
                    continue;
                }
                lastBad_.erase(who);
                v->others.push_back(std::move(entry));
            }
        if (!gone.empty()) {
            // Takes expired servers off the list so that the scripts stop asking about their
            // rooms. One that was merely slow adds itself again when it next registers.
            std::vector<std::string> args{"SREM", kServers};
            args.insert(args.end(), gone.begin(), gone.end());
            c.append(args);
            ++commands_;
            if (!c.next()) return false;
        }
    }
    // Covers the whole round, with all its exchanges and the decoding, not a single ping.
    rttMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // A new generation only when what the others say changed.
    auto old = view();
    // After an outage the old view is not marked reachable, so the first good round publishes a
    // new one even if there are no other servers.
    bool same = old->reachable && old->others.size() == v->others.size();
    for (size_t i = 0; same && i < v->others.size(); ++i)
        same = encodeEntry(old->others[i]) == encodeEntry(v->others[i]);
    if (same) return true;
    // Reading the old generation and setting the new one are separate locks; that works because
    // only the loop's thread replaces the view. Once set, it is shared with readers and must not
    // be changed.
    v->generation = old->generation + 1;
    setView(v);
    return true;
#endif
}

}  // namespace pb::rooms
