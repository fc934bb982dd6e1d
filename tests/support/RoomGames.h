#pragma once
// Games in one room on a loopback server in this process: each game joins with a nickname, gets a
// floor and makes its own pet over the network, and every game's frames run together.
#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"
#include "menu/mainmenu.h"
#include "online/PlayerDamage.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomService.h"
#include "support/RoomTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pbtest {

struct RoomGame {
    std::unique_ptr<pb::Engine> engine;
    pb::RoomService& rooms() { return engine->module<pb::RoomService>(); }
    pb::GameObject* own = nullptr;
};

inline int killsOf(const pb::RoomPlayer& p) {
    auto it = p.props.find("Kills");
    const int32_t* k = it == p.props.end() ? nullptr : std::get_if<int32_t>(&it->second);
    return k ? *k : 0;
}

// The copy in `g` of the pet owned by `actor`: its player object's view.
inline pb::NetworkView* petOf(RoomGame& g, int actor) {
    for (pb::GameObject* body : g.engine->findAllWithTag("Player")) {
        pb::GameObject& o = body->transform().root()->gameObject();
        if (auto* v = o.getComponent<pb::NetworkView>();
            v && v->ownerActor == actor && o.getComponent<pb::PlayerDamage>())
            return v;
    }
    return nullptr;
}

// The pet body's own view under a player object's view: score and board calls go to it.
inline pb::NetworkView& bodyView(pb::NetworkView& v) {
    return *v.gameObject()->transform().find("PetCarrier/Pet")->gameObject().getComponent<pb::NetworkView>();
}

inline pb::GameObject& carrier(pb::NetworkView& v) {
    return v.gameObject()->transform().find("PetCarrier")->gameObject();
}

class RoomGamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        pb::rooms::ServerConfig c = testServerConfig();
        std::string error;
        ASSERT_TRUE(server.start(c, error, [](const std::string&) {})) << error;
    }
    void TearDown() override {
        games.clear();
        server.stop();
    }
    // A game in the room "pets" (the first makes it); `setUp` runs on the new game before it
    // connects, for the saved state it starts with.
    RoomGame& join(const std::string& nick, bool create, const std::function<void(pb::Engine&)>& setUp = {}) {
        auto g = std::make_unique<RoomGame>();
        g->engine = std::make_unique<pb::Engine>(pb::EngineConfig{PAWBROOK_DATA, 1, true});
        g->engine->scenes().loadCatalogue();
        g->engine->settings().set("rooms.server", "127.0.0.1:" + std::to_string(server.port()));
        g->engine->prefs().setInt("single", 0);
        if (setUp) setUp(*g->engine);
        games.push_back(std::move(g));
        RoomGame& game = *games.back();
        game.rooms().setNickname(nick);
        EXPECT_TRUE(game.rooms().connect("0.9"));
        EXPECT_TRUE(until([&] { return game.rooms().connected(); }));
        if (create)
            game.rooms().createRoom("pets", pb::mainmenu::roomOptions(),
                                    pb::mainmenu::roomProperties(*game.engine, "dum1"));
        else game.rooms().joinRoom("pets");
        EXPECT_TRUE(until([&] { return game.rooms().inRoom(); }));
        // A floor for the pets to stand on.
        pb::GameObject* floor = game.engine->createObject("floor");
        floor->setTag("podlaha");
        floor->transform().setPosition(pb::Vec3(0, -0.5f, 0));
        floor->addComponent<pb::BoxCollider>()->size = pb::Vec3(100, 1, 100);
        game.own = game.rooms().instantiate("Player", pb::Vec3(0), pb::Quat(1, 0, 0, 0));
        return game;
    }
    bool until(const std::function<bool()>& done, int frames = 1200) {
        for (int i = 0; i < frames; ++i) {
            for (auto& g : games) g->engine->frame(1.0 / 60);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return false;
    }
    void seconds(double s) {
        until([] { return false; }, static_cast<int>(s * 60));
    }
    pb::rooms::ServerThread server;
    std::vector<std::unique_ptr<RoomGame>> games;
};

}  // namespace pbtest
