// The recording GUI backend: one pass of 200 calls, of the mix a room HUD makes (rectangle
// calls, areas and rows of layout labels, buttons and spaces), begun and ended as a frame does.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gui/GuiRecorder.h"

#include <benchmark/benchmark.h>

using namespace pb;

static void BM_GuiRecordedPass200Calls(benchmark::State& state) {
    Log::instance().setEcho(false);
    Engine engine;
    GuiRecorder& gui = engine.module<GuiRecorder>();
    const std::string names[4] = {"DOG 1234", "Player 998", "Rex", "A rather long nickname"};
    size_t calls = 0;
    for (auto _ : state) {
        gui.beginPass();
        gui.button({20, 5, 150, 35}, "PAUSE");
        gui.label({20, 90, 190, 20}, "FIND DOG FOOD AND FUN");
        gui.setColor({1, 1, 1, 0.7f});
        gui.box({550, 5, 100, 30}, "10:00");
        gui.beginArea({1010, 0, 270, 500});
        GuiStyle row = gui.style("box");
        // 21 rows of 9 calls, then 5 more: 200 calls.
        for (int i = 0; i < 21; ++i) {
            gui.beginHorizontal(&row);
            gui.layoutLabel(names[i % 4], {.width = 150});
            gui.layoutLabel("SCORE: 12", {.width = 115});
            gui.flexibleSpace();
            gui.layoutLabel("PING: 40");
            gui.space(5);
            benchmark::DoNotOptimize(gui.layoutButton("JOIN", {.width = 150}));
            gui.setColor({1, 1, 0, 1});
            gui.endHorizontal();
        }
        gui.endArea();
        gui.textField("myRoom 12", {.width = 200});
        gui.label({440, 260, 400, 30}, "Loading...");
        gui.setDepth(2);
        gui.box({440, 260, 400, 30}, "");
        gui.endPass();
        calls = gui.lastPass().commands.size();
    }
    // Colour, depth and style calls are calls too: 200 in all, 176 of them drawn.
    if (calls != 176) state.SkipWithError("unexpected draw list");
    state.counters["calls"] = 200;
}
BENCHMARK(BM_GuiRecordedPass200Calls)->Unit(benchmark::kMicrosecond);
