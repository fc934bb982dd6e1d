// pawbrook-rooms: the room server in the foreground. Logs plain lines to standard error, a stats
// line every --stats-interval seconds and on SIGUSR1, and stops on SIGTERM or SIGINT after
// telling its clients.
#include "rooms/Server.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {
// The handlers below do nothing but store to one of these flags, because hardly anything else may
// be done inside a signal handler; a lock-free atomic store is allowed there. The flags live at
// namespace scope because a handler receives only the signal number, and they stay valid for as
// long as the server runs.
std::atomic<bool> stopRequested{false};
std::atomic<bool> statsRequested{false};
std::atomic<bool> drainRequested{false};
extern "C" void onStop(int) { stopRequested = true; }
extern "C" void onStats(int) { statsRequested = true; }
extern "C" void onDrain(int) { drainRequested = true; }

// The directory's password: from PAWBROOK_REDIS_PASSWORD, or the first line of the file named by
// --redis-password-file; never from the command line, where every user of the machine sees it.
bool readPassword(const std::string& file, std::string& password, std::string& error) {
    // A named file wins over the environment: once --redis-password-file is given,
    // PAWBROOK_REDIS_PASSWORD is not consulted, even if the file turns out to be empty.
    if (!file.empty()) {
        std::ifstream in(file);
        if (!in) {
            error = "--redis-password-file: cannot read " + file;
            return false;
        }
        // An empty file is not an error: the password is then empty and the function still returns
        // true. Only a file that cannot be opened fails.
        std::getline(in, password);
        // getline removes the newline but not a carriage return, so a file saved with CRLF endings
        // would yield "abc\r" for "abc" and the login would be tried with the wrong password.
        if (!password.empty() && password.back() == '\r') password.pop_back();
        return true;
    }
    // An unset variable is no failure either; the password keeps the value the caller passed in.
    if (const char* env = std::getenv("PAWBROOK_REDIS_PASSWORD")) password = env;
    return true;
}
}  // namespace

// Options are bound straight to the fields of config, so the values ServerConfig starts with are
// the defaults, and capture_default_str puts them in the help text. Parsing comes first, then the
// directory settings that need more work, then start, the signal handlers and run. The exit code
// is 1 when the directory settings or the start fail, and 0 once run returns.
int main(int argc, char** argv) {
    pb::rooms::ServerConfig config;
    CLI::App app{"pawbrook-rooms: the room server"};
    app.add_option("--host", config.host, "address to listen on")->capture_default_str();
    app.add_option("--port", config.port, "UDP port (0: any free one, logged)")->capture_default_str();
    app.add_option("--max-rooms", config.maxRooms, "rooms at once")->capture_default_str()->check(CLI::PositiveNumber);
    app.add_option("--max-rooms-per-address", config.maxRoomsPerAddress, "rooms at once created from one IP address")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    // Range includes both of its ends, so 1 and 4096 are accepted, and a value outside makes the
    // parse fail instead of being clamped.
    app.add_option("--max-players-per-room", config.maxPlayersPerRoom, "the most players a room takes")
        ->capture_default_str()
        ->check(CLI::Range(1, 4096));
    app.add_option("--max-peers", config.maxPeers, "connections at once")
        ->capture_default_str()
        ->check(CLI::Range(1, 4095));
    app.add_option("--max-peers-per-address", config.maxPeersPerAddress, "connections from one IP address")
        ->capture_default_str()
        ->check(CLI::Range(1, 4095));
    app.add_option("--hello-timeout-ms", config.helloTimeoutMs,
                   "a connection that has not said hello by then is dropped")
        ->capture_default_str()
        ->check(CLI::Range(1, 600000));
    app.add_option("--quiet-room-ms", config.quietRoomMs,
                   "a room none of whose players was heard from for this long holds no place of --max-rooms")
        ->capture_default_str()
        ->check(CLI::Range(1, 600000));
    app.add_option("--max-rate", config.maxRate, "messages per second per connection, sustained")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--rate-burst", config.rateBurst, "messages in one burst")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--max-message-bytes", config.limits.maxMessageBytes, "size of one message")
        ->capture_default_str()
        ->check(CLI::Range(64, 1 << 20));
    app.add_option("--max-string", config.limits.maxString, "bytes of one string")
        ->capture_default_str()
        ->check(CLI::Range(16, 1 << 16));
    app.add_option("--max-table", config.limits.maxTable, "entries of one property table")
        ->capture_default_str()
        ->check(CLI::Range(1, 4096));
    app.add_option("--max-args", config.limits.maxArgs, "values of one call or stream update")
        ->capture_default_str()
        ->check(CLI::Range(1, 1024));
    app.add_option("--max-buffered", config.maxBuffered, "buffered calls and objects per room")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    // Both bounds are spelled as size_t because Range takes two arguments of one type. The
    // accepted span is 1024 to 1073741824 bytes.
    app.add_option("--max-buffered-bytes", config.maxBufferedBytes, "bytes of buffered calls and objects per room")
        ->capture_default_str()
        ->check(CLI::Range(size_t{1024}, size_t{1} << 30));
    app.add_option("--master-only", config.masterOnlyKeys, "room properties only the master writes")
        ->capture_default_str();
    app.add_option("--network-prefab", config.networkPrefabs, "a prefab clients may create (repeatable)")
        ->capture_default_str();
    app.add_option("--max-objects-per-actor", config.maxObjectsPerActor, "created objects one player has at once")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    // Zero passes this check, unlike the options that use PositiveNumber.
    app.add_option("--max-player-ttl-ms", config.maxPlayerTtlMs, "caps a room's player time-to-live")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--peer-timeout-ms", config.peerTimeoutMs, "a silent connection is lost after this (0: ENet's own)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--max-lobby-bytes", config.maxLobbyBytes, "lobby-visible property bytes of one room")
        ->capture_default_str()
        ->check(CLI::Range(size_t{0}, size_t{1} << 20));
    app.add_option("--max-unsent-bytes", config.maxUnsentBytes, "reliable data queued for one client")
        ->capture_default_str()
        ->check(CLI::Range(size_t{65536}, size_t{1} << 30));
    app.add_option("--tick", config.tick, "under load, seconds between sends (0: after every receive)")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 0.1));
    app.add_option("--stats-interval", config.statsInterval, "seconds between stats lines (0: none)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    // These two are kept out of config because they cannot be used as typed: the file has to be
    // read and each network has to be parsed, which happens after the command line is accepted.
    std::string passwordFile;
    std::vector<std::string> allow;
    app.add_option("--directory", config.directory.url,
                   "share a room directory with other servers in Redis: redis://HOST:PORT[/DB]");
    app.add_option("--public-address", config.directory.publicAddress,
                   "HOST:PORT other servers send clients to (default: the listening address)");
    app.add_option("--allow-redirect", allow,
                   "a network (CIDR) a redirect may name (repeatable; default: loopback and this machine's networks)");
    app.add_option("--redis-password-file", passwordFile,
                   "a file whose first line is the directory's password (else PAWBROOK_REDIS_PASSWORD)");
    // The macro returns from main by itself when parsing throws, which covers a bad value as well
    // as --help, so the code below sees only options that passed their checks.
    CLI11_PARSE(app, argc, argv);
    // The password and the redirect networks matter only to a shared directory. Without
    // --directory the password file is not opened and the --allow-redirect values are not parsed.
    if (!config.directory.url.empty()) {
        std::string error;
        if (!readPassword(passwordFile, config.directory.password, error)) {
            std::fprintf(stderr, "pawbrook-rooms: %s\n", error.c_str());
            return 1;
        }
        // One malformed network ends the program instead of being skipped, so the server does not
        // run with a shorter list than the operator wrote. With no --allow-redirect the loop adds
        // nothing.
        for (const std::string& a : allow) {
            auto cidr = pb::rooms::Cidr::parse(a);
            if (!cidr) {
                std::fprintf(stderr, "pawbrook-rooms: --allow-redirect: not a network: %s\n", a.c_str());
                return 1;
            }
            config.directory.allow.push_back(*cidr);
        }
    }

    // Every change to config has to come before this line, since the server is built from it.
    pb::rooms::Server server(config);
    std::string error;
    if (!server.start(error)) {
        std::fprintf(stderr, "pawbrook-rooms: %s\n", error.c_str());
        return 1;
    }
    // The handlers go in only after a successful start. Until then these signals keep the action
    // the process began with, which by default ends it at once.
    std::signal(SIGTERM, onStop);
    std::signal(SIGINT, onStop);
    std::signal(SIGUSR1, onStats);
    std::signal(SIGUSR2, onDrain);
    // Control stays here until the server stops. The flags are passed in so that requests noted by
    // the handlers are acted on in the server's own loop, outside signal context.
    server.run(stopRequested, &statsRequested, &drainRequested);
    return 0;
}
