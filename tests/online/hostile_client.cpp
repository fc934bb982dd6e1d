// A hostile player for the five-game room test: it speaks the room protocol through the client
// library, joins the room once the given number of players are in it, and waits until each of
// them has set its player property "Done" (its own score settled). Then, for every pet in the
// room, it sends score calls that name the pet's owner, damage calls naming the owner and
// naming itself, and a direct write of the owner's "Kills"; at last it sets its own "Attacked"
// so that the games know every forged message went out before it (one ordered channel).
//
// Usage: pb_hostile_client PORT ROOM PLAYERS VERSION
// Exit 0 when every forgery was sent, 1 when the room, its players or their pets never showed.
#include "rooms/Client.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace pb::rooms;
using Clock = std::chrono::steady_clock;

struct Pet {
    int32_t owner = 0;
    std::vector<int32_t> views;  // the player object's own view first, then its pet body's
};

class Watcher : public ClientListener {
public:
    std::map<int32_t, Pet> pets;  // by owner
    int refusals = 0;
    void onCreated(int32_t owner, const msg::Created& c) override {
        if (c.prefab == "Player") pets[owner] = Pet{owner, c.viewIds};
    }
    void onDestroyed(int32_t, int32_t viewId) override {
        for (auto it = pets.begin(); it != pets.end(); ++it)
            if (!it->second.views.empty() && it->second.views.front() == viewId) {
                pets.erase(it);
                return;
            }
    }
    void onRefused(MsgType op, Code, const std::string& text) override {
        ++refusals;
        std::printf("hostile: the server refused %s: %s\n", typeName(op), text.c_str());
    }
};

bool until(Client& c, Watcher& w, double seconds, const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        c.pump();
        c.deliver(w);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool flagged(const RoomActor& a, const char* key) {
    auto it = a.props.find(key);
    return it != a.props.end() && std::get_if<bool>(&it->second) && std::get<bool>(it->second);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s PORT ROOM PLAYERS VERSION\n", argv[0]);
        return 2;
    }
    const auto port = static_cast<uint16_t>(std::atoi(argv[1]));
    const std::string room = argv[2];
    const size_t players = static_cast<size_t>(std::atoi(argv[3]));
    Client client;
    Watcher w;
    if (!client.connect("127.0.0.1", port, argv[4], "Mallory") ||
        !until(client, w, 60, [&] { return client.connected(); })) {
        std::printf("hostile: could not connect\n");
        return 1;
    }
    // Joins last, so that the games' actors are numbered as they would be without it.
    const bool full = until(client, w, 120, [&] {
        for (const RoomListing& l : client.roomList())
            if (l.name == room && static_cast<size_t>(l.players) >= players) return true;
        return false;
    });
    if (!full || !client.joinRoom(room) || !until(client, w, 30, [&] { return client.inRoom(); })) {
        std::printf("hostile: the room %s with %zu players never showed\n", room.c_str(), players);
        return 1;
    }
    const int32_t me = client.localActor();
    std::printf("hostile: joined %s as actor %d\n", room.c_str(), me);
    const bool ready = until(client, w, 120, [&] {
        size_t done = 0;
        for (const auto& [n, a] : client.actors())
            if (n != me && flagged(a, "Done") && w.pets.count(n) && w.pets[n].views.size() >= 2) ++done;
        return done >= players;
    });
    if (!ready) {
        std::printf("hostile: the players' pets or their Done flags never showed (%zu pets)\n", w.pets.size());
        return 1;
    }
    int sent = 0, asked = 0;
    auto send = [&](bool ok) {
        ++asked;
        sent += ok ? 1 : 0;
    };
    for (const auto& [owner, pet] : w.pets) {
        const int32_t root = pet.views[0], body = pet.views[1];
        // Score calls naming the pet's owner, to every copy and buffered for later joiners, on
        // the body (where the score call lives) and on the player object.
        for (int32_t view : {body, root}) {
            send(client.call(view, "doSkore", Target::All, {int32_t{500}, Player{owner}}));
            send(client.call(view, "doSkore", Target::AllBuffered, {int32_t{700}, Player{owner}}));
        }
        // Damage enough to kill, naming the owner and naming the hostile player as the killer.
        send(client.call(root, "DoDamage", Target::All, {2000.f, Player{owner}}));
        send(client.call(root, "DoDamage", Target::All, {2000.f, Player{me}}));
        send(client.call(root, "DoDamage", Target::AllBuffered, {2000.f, Player{owner}}));
        // And the owner's score written straight: the server allows only one's own properties.
        send(client.setPlayerProps(owner, {{"Kills", int32_t{999}}}));
    }
    send(client.setPlayerProps(me, {{"Attacked", true}}));
    std::printf("hostile: sent %d of %d forged messages to %zu pets\n", sent, asked, w.pets.size());
    // Stays until the round is over (the games leave), so that its buffered calls stay too.
    until(client, w, 120, [&] { return client.actors().size() <= 1; });
    std::printf("hostile: %d refusals from the server\n", w.refusals);
    client.disconnect();
    until(client, w, 2, [&] { return client.state() == ClientState::Disconnected; });
    return sent == asked ? 0 : 1;
}
