// A five-player room on one server in this process: the room manager's CPU per frame in one of
// the games (the ranking of the five, the clock, the properties; and with its HUD pass), and the
// server's messages per second for the room while the five games play.
#include "RoomGames.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/gui/GuiRecorder.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"
#include "menu/mainmenu.h"
#include "online/RoomMultiplayerMenu.h"
#include "online/WhoKilledWho.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomService.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace pb;

namespace {

constexpr int kPlayers = 5;

struct FiveGames : bench::RoomGames {
    std::vector<RoomMultiplayerMenu*> managers;

    bool start() {
        if (!meet(kPlayers, "bench")) return false;
        // Each game's room manager, as a level's: the notice feed and a scene view beside it.
        for (auto& g : games) {
            GameObject* room = g->createObject("Room");
            room->setActive(false);  // woken once the view has its id
            room->setTag("Room");
            room->addComponent<NetworkView>()->viewId = 1;
            managers.push_back(room->addComponent<RoomMultiplayerMenu>());
            room->addComponent<WhoKilledWho>();
            room->setActive(true);
        }
        return until([&] {
            for (RoomMultiplayerMenu* m : managers)
                if (!m->kocka || !m->refTimeKnown || m->allPlayers.size() != kPlayers) return false;
            return true;
        });
    }
};

FiveGames& room() {
    static FiveGames* games = [] {
        auto* g = new FiveGames;
        if (!g->start()) g->error = g->error.empty() ? "the five games did not meet" : g->error;
        return g;
    }();
    return *games;
}

}  // namespace

// The manager's own work of one frame: a physics step (ranking, clock, team scores) and an update.
static void BM_RoomManagerFrame(benchmark::State& state) {
    FiveGames& g = room();
    if (!g.error.empty()) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    RoomMultiplayerMenu& m = *g.managers[0];
    for (auto _ : state) {
        m.fixedUpdate();
        m.update();
        benchmark::DoNotOptimize(m.leadingPlayer.data());
    }
    state.counters["players"] = static_cast<double>(m.allPlayers.size());
}
BENCHMARK(BM_RoomManagerFrame)->Unit(benchmark::kMicrosecond);

// The same with the HUD's GUI pass into the recording backend.
static void BM_RoomManagerFrameWithHud(benchmark::State& state) {
    FiveGames& g = room();
    if (!g.error.empty()) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    RoomMultiplayerMenu& m = *g.managers[0];
    GuiRecorder& gui = g.games[0]->module<GuiRecorder>();
    for (auto _ : state) {
        m.fixedUpdate();
        m.update();
        gui.beginPass();
        m.onGUI();
        gui.endPass();
        benchmark::DoNotOptimize(gui.lastPass().commands.size());
    }
}
BENCHMARK(BM_RoomManagerFrameWithHud)->Unit(benchmark::kMicrosecond);

// The server's messages for the one room while five games play 60 frames a second for 5 s.
static void BM_ServerMessagesPerSecondFiveGames(benchmark::State& state) {
    FiveGames& g = room();
    if (!g.error.empty()) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    double in = 0, out = 0, seconds = 0;
    for (auto _ : state) {
        const rooms::ServerStats before = g.server->stats();
        const auto t0 = std::chrono::steady_clock::now();
        g.frames(300, true);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const rooms::ServerStats after = g.server->stats();
        in += static_cast<double>(after.messagesIn - before.messagesIn);
        out += static_cast<double>(after.messagesOut - before.messagesOut);
    }
    state.counters["in_per_s"] = in / seconds;
    state.counters["out_per_s"] = out / seconds;
    state.counters["in_per_s_per_client"] = in / seconds / kPlayers;
}
BENCHMARK(BM_ServerMessagesPerSecondFiveGames)->Unit(benchmark::kMillisecond)->Iterations(1);
