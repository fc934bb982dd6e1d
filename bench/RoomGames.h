// Games in one room on a room server in this process, for the online benchmarks (the server is
// served on this thread between the games' frames, so that its counters are read safely), and
// how to find a player's pet in one of them.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"
#include "menu/mainmenu.h"
#include "online/PlayerDamage.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomService.h"
#include "rooms/Server.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pb::bench {

// The player object of `actor`'s pet in game `e`: its root's view.
inline NetworkView* petOf(Engine& e, int actor) {
    for (GameObject* body : e.findAllWithTag("Player")) {
        GameObject& o = body->transform().root()->gameObject();
        if (auto* v = o.getComponent<NetworkView>(); v && v->ownerActor == actor && o.getComponent<PlayerDamage>())
            return v;
    }
    return nullptr;
}

struct RoomGames {
    std::unique_ptr<rooms::Server> server;
    std::vector<std::unique_ptr<Engine>> games;
    std::string error;

    // Frames of every game at 60 frames a second; `paced` sleeps a frame's time after each.
    void frames(int n, bool paced = false) {
        for (int i = 0; i < n; ++i) {
            server->service(0);
            for (auto& g : games) g->frame(1.0 / 60);
            server->service(0);
            if (paced) std::this_thread::sleep_for(std::chrono::microseconds(16667));
        }
    }
    // Frames until `done` holds: at most 4,000, half a millisecond apart.
    bool until(const std::function<bool()>& done) {
        for (int i = 0; i < 4000; ++i) {
            frames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }
    // A server on a free loopback port and `count` online games ("P1", ...) on it, all in the
    // room `name` on dum1 that the first one makes.
    bool meet(int count, const std::string& name) {
        Log::instance().setEcho(false);
        rooms::ServerConfig c;
        c.host = "127.0.0.1";
        c.port = 0;
        c.statsInterval = 0;
        server = std::make_unique<rooms::Server>(c, [](const std::string&) {});
        if (!server->start(error)) return false;
        for (int i = 0; i < count; ++i) {
            auto e = std::make_unique<Engine>(EngineConfig{PB_DATA_DIR, static_cast<uint64_t>(i + 1), true});
            e->scenes().loadCatalogue();
            e->settings().set("rooms.server", "127.0.0.1:" + std::to_string(server->port()));
            e->prefs().setInt("single", 0);
            RoomService& r = e->module<RoomService>();
            r.setNickname("P" + std::to_string(i + 1));
            r.connect(mainmenu::kGameVersion);
            games.push_back(std::move(e));
        }
        auto all = [&](auto test) {
            for (auto& g : games)
                if (!test(g->template module<RoomService>())) return false;
            return true;
        };
        if (!until([&] { return all([](RoomService& r) { return r.connected(); }); })) return false;
        RoomService& first = games[0]->module<RoomService>();
        first.createRoom(name, mainmenu::roomOptions(), mainmenu::roomProperties(*games[0], "dum1"));
        if (!until([&] { return first.inRoom(); })) return false;
        for (int i = 1; i < count; ++i) games[i]->module<RoomService>().joinRoom(name);
        const size_t n = static_cast<size_t>(count);
        return until([&] { return all([n](RoomService& r) { return r.inRoom() && r.players().size() == n; }); });
    }
};

}  // namespace pb::bench
