// Five games in a room on one server in this process, each with its own pet made over the
// network, so that every game holds its own pet and four remote ones. In the first game: the
// networked pet components' CPU of one frame at 60 frames a second (the online half's hunger on
// the own pet and the smoothing of the four remote copies, the health's update on all five, the
// name tags' GUI pass, and a sixth of the streams sent ten times a second: the own pet's written,
// the four others' read, and the frame's one look-up of the camera), and the bytes a pet sends a
// second at the default rate.
#include "RoomGames.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/gui/GuiRecorder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "menu/mainmenu.h"
#include "online/DrawPlayerName.h"
#include "online/PlayerDamage.h"
#include "online/prenosinfa.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomService.h"
#include "rooms/Protocol.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace pb;
using pb::bench::petOf;

namespace {

constexpr int kGames = 5;

// A pet's two views: the player object's (cosmetics, animation flags, board) and its body's
// (coat, hat, transform).
struct PetViews {
    NetworkView* root = nullptr;
    NetworkView* body = nullptr;
};

PetViews viewsOf(NetworkView& root) {
    return {&root, root.gameObject()->transform().find("PetCarrier/Pet")->gameObject().getComponent<NetworkView>()};
}

rooms::Values written(NetworkView& v) {
    NetworkStream s = NetworkStream::writer();
    for (auto& c : v.observed)
        if (auto* o = dynamic_cast<NetworkObserved*>(c.get())) o->onSerializeNetworkView(s);
    return s.values();
}

void read(NetworkView& v, const rooms::Values& values) {
    NetworkStream s = NetworkStream::reader(values);
    for (auto& c : v.observed)
        if (auto* o = dynamic_cast<NetworkObserved*>(c.get())) o->onSerializeNetworkView(s);
}

struct PetRoom : bench::RoomGames {
    std::vector<int> actors;

    bool start() {
        if (!meet(kGames, "pets")) return false;
        for (int i = 0; i < kGames; ++i) {
            Engine& e = *games[i];
            GameObject* floor = e.createObject("floor");
            floor->setTag("podlaha");
            floor->transform().setPosition(Vec3(0, -0.5f, 0));
            floor->addComponent<BoxCollider>()->size = Vec3(100, 1, 100);
            e.module<RoomService>().instantiate("Player", Vec3(static_cast<float>(i), 0, 0), Quat(1, 0, 0, 0));
            actors.push_back(e.module<RoomService>().localActor());
        }
        return until([&] {
            for (auto& g : games)
                for (int a : actors)
                    if (!petOf(*g, a)) return false;
            return true;
        });
    }
};

PetRoom& room() {
    static PetRoom* r = [] {
        auto* p = new PetRoom;
        if (!p->start()) p->error = p->error.empty() ? "the five games and their pets did not meet" : p->error;
        return p;
    }();
    return *r;
}

}  // namespace

// One frame of the networked pet components in a game holding its own pet and four remote ones.
static void BM_NetPetComponentsFrame(benchmark::State& state) {
    PetRoom& r = room();
    if (!r.error.empty()) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    Engine& game = *r.games[0];
    struct Copy {
        PetViews views;
        prenosinfa* half;
        PlayerDamage* health;
        DrawPlayerName* tag;
        bool own;
        rooms::Values rootStream, bodyStream;  // what its owner's game writes
    };
    std::vector<Copy> copies;
    for (int i = 0; i < kGames; ++i) {
        NetworkView& root = *petOf(game, r.actors[i]);
        PetViews v = viewsOf(root);
        Copy c{v,
               v.body->gameObject()->getComponent<prenosinfa>(),
               root.gameObject()->getComponent<PlayerDamage>(),
               root.gameObject()->getComponent<DrawPlayerName>(),
               i == 0,
               {},
               {}};
        if (i != 0) {
            PetViews owners = viewsOf(*petOf(*r.games[i], r.actors[i]));
            c.rootStream = written(*owners.root);
            c.bodyStream = written(*owners.body);
        }
        copies.push_back(std::move(c));
    }
    GuiRecorder& gui = game.module<GuiRecorder>();
    const float dt = 1.0f / 60;
    int frame = 0;
    for (auto _ : state) {
        // The components share one camera look-up a frame; the loop runs within one engine frame,
        // so that look-up is made here once an iteration, as a new frame would.
        benchmark::DoNotOptimize(Camera::current(game));
        for (Copy& c : copies) {
            if (c.own) c.half->update();
            else c.half->smoothStep(dt);
            c.health->update();
        }
        gui.beginPass();
        for (Copy& c : copies) c.tag->onGUI();
        gui.endPass();
        // The streams go out and come in every sixth frame at ten a second.
        if (++frame % 6 == 0)
            for (Copy& c : copies) {
                if (c.own) {
                    benchmark::DoNotOptimize(written(*c.views.root));
                    benchmark::DoNotOptimize(written(*c.views.body));
                } else {
                    read(*c.views.root, c.rootStream);
                    read(*c.views.body, c.bodyStream);
                }
            }
        benchmark::DoNotOptimize(gui.lastPass().commands.size());
    }
    state.counters["remote_pets"] = static_cast<double>(copies.size() - 1);
}
BENCHMARK(BM_NetPetComponentsFrame)->Unit(benchmark::kMicrosecond);

// What one pet sends a second at the default rate: its two views' stream messages as the room
// protocol encodes them, and with the transport's headers on each as if each went in a datagram
// of its own (ENet's 12 bytes for an unreliable send, UDP's 8, IPv4's 20).
static void BM_NetPetBytesPerSecond(benchmark::State& state) {
    PetRoom& r = room();
    if (!r.error.empty()) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    RoomService& rooms = r.games[0]->module<RoomService>();
    PetViews own = viewsOf(*petOf(*r.games[0], r.actors[0]));
    size_t payload = 0, messages = 0;
    for (auto _ : state) {
        payload = messages = 0;
        for (NetworkView* v : {own.root, own.body}) {
            const rooms::Bytes b = rooms::encode(rooms::msg::Stream{v->viewId, written(*v)});
            payload += b.size();
            ++messages;
            benchmark::DoNotOptimize(b.data());
        }
    }
    constexpr double kHeaders = 12 + 8 + 20;
    const double rate = rooms.sendRate();
    state.counters["sends_per_s"] = rate;
    state.counters["payload_B_per_s"] = static_cast<double>(payload) * rate;
    state.counters["wire_B_per_s"] = (static_cast<double>(payload) + kHeaders * static_cast<double>(messages)) * rate;
}
BENCHMARK(BM_NetPetBytesPerSecond)->Unit(benchmark::kMicrosecond);
