// A level started straight from the command line or a script is played alone unless the game is
// in a room; and the window hands the game no time while a full-screen ad covers it.
#include "app/DirectStart.h"
#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Overlays.h"
#include "menu/mainmenu.h"
#include "platform/rooms/RoomService.h"
#include "support/RoomTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace pbtest {

using namespace pb;

namespace {

// The catalogue has to be loaded before a test uses a scene, because both buildIndexOf and the
// direct start look scenes up in it.
std::unique_ptr<Engine> game() {
    auto e = std::make_unique<Engine>(EngineConfig{PAWBROOK_DATA, 1, true});
    e->scenes().loadCatalogue();
    return e;
}

TEST(DirectStart, ALevelIsPlayedAloneWhateverWasSaved) {
    auto e = game();
    // The cases hold plain char pointers, so the index needs a named string that outlives the
    // table. With it the level is also given as its build number, which has to work like its name.
    const std::string dum1Index = std::to_string(e->scenes().buildIndexOf("dum1"));
    const struct {
        const char* scene;
        bool savedBefore;  // single saved as 0 first; else the key is missing
        int single;        // -1: the key stays missing
    } cases[] = {
        {"dum1", true, 1}, {"dum1", false, 1},  {"Vanoce_level", true, 1},  {dum1Index.c_str(), true, 1},
        {"menu", true, 0}, {"menu", false, -1}, {"no such scene", true, 0},
    };
    // Each case starts from emptied prefs, as a "single" left by the case before would hide a call
    // that wrote nothing. The menu and an unknown scene must leave the key as it was: 0 stays 0
    // and a missing key stays missing.
    for (const auto& c : cases) {
        e->prefs().deleteAll();
        if (c.savedBefore) e->prefs().setInt("single", 0);
        app::prepareDirectStart(*e, c.scene);
        if (c.single < 0) EXPECT_FALSE(e->prefs().hasKey("single")) << c.scene;
        else EXPECT_EQ(e->prefs().getInt("single"), c.single) << c.scene << " saved before: " << c.savedBefore;
    }
}

TEST(DirectStart, InARoomTheLevelStaysOnline) {
    rooms::ServerThread server;
    std::string error;
    ASSERT_TRUE(server.start(testServerConfig(), error, [](const std::string&) {})) << error;
    auto e = game();
    e->settings().set("rooms.server", "127.0.0.1:" + std::to_string(server.port()));
    RoomService& rooms = e->module<RoomService>();
    // Runs frames until the condition holds, or gives up after 3000. The sleep gives the server
    // real time to answer: at half a millisecond a frame the limit is at least 1.5 seconds. The
    // last call of done() also counts a condition met by the final frame.
    auto until = [&](auto done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            e->frame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return done();
    };
    e->prefs().setInt("single", 0);
    app::prepareDirectStart(*e, "dum1");
    EXPECT_EQ(e->prefs().getInt("single"), 1) << "connected to nothing yet";
    // The call above left 1 behind. Without this reset the next check would pass even if
    // prepareDirectStart did nothing.
    e->prefs().setInt("single", 0);
    ASSERT_TRUE(rooms.connect(mainmenu::kGameVersion));
    ASSERT_TRUE(until([&] { return rooms.connected(); }));
    app::prepareDirectStart(*e, "dum1");
    EXPECT_EQ(e->prefs().getInt("single"), 1) << "connected but in no room";
    e->prefs().setInt("single", 0);
    rooms.createRoom("direct", mainmenu::roomOptions(), mainmenu::roomProperties(*e, "dum1"));
    ASSERT_TRUE(until([&] { return rooms.inRoom(); }));
    app::prepareDirectStart(*e, "dum1");
    EXPECT_EQ(e->prefs().getInt("single"), 0);
    // The client leaves first, then the engine goes, and the server stops last. The rooms
    // reference comes from the engine, so it must not be used after the reset.
    rooms.disconnect();
    e.reset();
    server.stop();
}

TEST(WindowFrameTime, TheGameStandsWhileAFullScreenAdIsUp) {
    auto e = game();
    auto run = [&](double seconds) {
        // windowFrameTime is asked again for each frame, so opening or closing the panel takes
        // effect on the next one. Frames are 0.1 long: run(0.6) makes 6 of them.
        for (int i = 0; i < static_cast<int>(seconds * 10); ++i) e->frame(app::windowFrameTime(*e, 0.1));
    };
    // This has to come before the first module<Overlays>() call in the test, to cover an engine
    // where no overlay was requested.
    EXPECT_DOUBLE_EQ(app::windowFrameTime(*e, 0.1), 0.1) << "no overlay made yet";
    run(0.5);
    Overlays& overlays = e->module<Overlays>();
    overlays.panel = OverlayPanel{};
    EXPECT_EQ(app::windowFrameTime(*e, 0.1), 0);
    const double before = e->time().time, realBefore = e->time().unscaledTime;
    run(5);
    // Exact equality is meant: fifty frames of length zero must add nothing to either clock. The
    // later check needs a tolerance because it sums steps of 0.1.
    EXPECT_EQ(e->time().time, before);
    EXPECT_EQ(e->time().unscaledTime, realBefore);
    overlays.panel.reset();
    run(0.6);
    EXPECT_NEAR(e->time().time, before + 0.6, 1e-9) << "the game goes on once the ad is closed";
}

}  // namespace

}  // namespace pbtest
