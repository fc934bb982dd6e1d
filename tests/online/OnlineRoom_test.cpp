// The lobby panel and the room manager against a server in this process: what the panel draws
// for the service's room list, the error text's life, the room manager's round clock when the
// round's start arrives late, the HUD in the player's language, and leaving for the menu.
#include "QuietLog.h"
#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/gui/GuiRecorder.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"
#include "menu/mainmenu.h"
#include "online/RoomMultiplayerMenu.h"
#include "online/WhoKilledWho.h"
#include "online/WorkerMenu.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomService.h"
#include "support/AppRecordingAds.h"
#include "support/RoomTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace pbtest {

using namespace pb;

namespace {

// One player's side: an engine with its own preferences and room service, so several players can
// share the test's process.
struct Game {
    std::unique_ptr<Engine> engine;
    RoomService& rooms() { return engine->module<RoomService>(); }
    // The text of the last GUI pass drawn, so a change shows here only after another frame. The
    // cast is unchecked and relies on the engine's Gui being a GuiRecorder.
    std::string gui() { return static_cast<GuiRecorder&>(Gui::of(*engine)).lastPass().text(); }
};

// Runs a real server on the loopback address and drives every player from the test's own thread.
// Nothing moves between the games and the server unless until, or a helper built on it, is
// running.
class OnlineRoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        rooms::ServerConfig c = testServerConfig();
        c.maxRoomsPerAddress = 100;
        std::string error;
        ASSERT_TRUE(server.start(c, error, [](const std::string&) {})) << error;
        address = "127.0.0.1:" + std::to_string(server.port());
    }
    // The games and clients go while the server still runs. The test that stops the server itself
    // makes this its second stop.
    void TearDown() override {
        games.clear();
        others.clear();
        server.stop();
    }
    // The list holds pointers to the games, so a returned reference stays good when later games
    // are added.
    Game& game() {
        auto g = std::make_unique<Game>();
        g->engine = std::make_unique<Engine>(EngineConfig{PAWBROOK_DATA, 1, true});
        g->engine->scenes().loadCatalogue();
        // Must be set before the game connects, or it would not look for this test's server.
        g->engine->settings().set("rooms.server", address);
        games.push_back(std::move(g));
        return *games.back();
    }
    // A bare client that makes a room, for the lobby's list.
    void roomFromAnotherPlayer(const std::string& name, const std::string& map) {
        auto c = std::make_unique<rooms::Client>();
        ASSERT_TRUE(c->connect("127.0.0.1", server.port(), mainmenu::kGameVersion, "other"));
        // Taken before the move below, which empties c. The client has to be in others before the
        // first wait, because until pumps the clients it finds there and this one would otherwise
        // not connect.
        rooms::Client& cl = *c;
        others.push_back(std::move(c));
        ASSERT_TRUE(until([&] { return cl.connected(); }));
        ASSERT_TRUE(cl.createRoom(name, mainmenu::roomOptions(), {{"MapName", map}}));
        ASSERT_TRUE(until([&] { return cl.inRoom(); }));
    }
    // Steps all the games and clients, not g alone, so the players stay in step with each other.
    void frames(Game& g, int n) {
        (void)g;
        until([] { return false; }, n);
    }
    // One round steps every game by 1/60 s, passes on the bare clients' messages, asks done, and
    // then sleeps half a millisecond to let the server's thread work. Game time therefore can run
    // far ahead of the real clock: 3000 frames are 50 s of game time. A done that stays false
    // makes it run exactly the given number of frames.
    bool until(const std::function<bool()>& done, int frames = 3000) {
        rooms::ClientListener quietListener;
        for (int i = 0; i < frames; ++i) {
            for (auto& g : games) g->engine->frame(1.0 / 60);
            for (auto& c : others) {
                c->pump();
                c->deliver(quietListener);
            }
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }
    // Seconds of game time, not of the clock on the wall: one second is 60 frames, which sleep for
    // about 30 ms in all.
    void seconds(double s) {
        until([] { return false; }, static_cast<int>(s * 60 + 0.5));
    }
    // `g` online, the master of a new room on dum1, with a room manager started in it.
    RoomMultiplayerMenu* hostRoom(Game& g, const std::string& name) {
        g.engine->prefs().setInt("single", 0);
        g.rooms().setNickname("H");
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and this
        // method returns a pointer. Callers must check for null, the answer when the room was not
        // entered.
        EXPECT_TRUE(g.rooms().connect("0.9"));
        EXPECT_TRUE(until([&] { return g.rooms().connected(); }));
        g.rooms().createRoom(name, mainmenu::roomOptions(), mainmenu::roomProperties(*g.engine, "dum1"));
        if (!until([&] { return g.rooms().inRoom(); })) return nullptr;
        return roomObject(g);
    }
    // The room manager's object as a level has it: a scene view, the manager, the notice feed.
    static RoomMultiplayerMenu* roomObject(Game& g) {
        GameObject* o = g.engine->createObject("Room");
        o->setActive(false);  // woken once the view has its id
        // Every game that builds this object gives its view the same id, which is how the room
        // managers of different games are matched over the network.
        o->addComponent<NetworkView>()->viewId = 1;
        RoomMultiplayerMenu* m = o->addComponent<RoomMultiplayerMenu>();
        o->addComponent<WhoKilledWho>();
        o->setActive(true);
        return m;
    }
    // A lobby panel, open as the menu opens it, connected.
    WorkerMenu& openLobby(Game& g) {
        GameObject* o = g.engine->createObject("Menu");
        WorkerMenu* w = o->addComponent<WorkerMenu>();
        w->openedFromMenu();
        w->showPanel();
        // The equality binds tighter than the "and": connected, and the room list is non-empty
        // exactly when other clients exist. With several rooms this can pass after the first has
        // arrived, so a test that needs them all waits for the count itself.
        EXPECT_TRUE(until([&] { return g.rooms().connected() && !g.rooms().roomList().empty() == !others.empty(); }));
        return *w;
    }

    pbtest::QuietLog quiet;
    // Declared before the games and clients, so it is destroyed after them.
    rooms::ServerThread server;
    std::string address;
    std::vector<std::unique_ptr<Game>> games;
    std::vector<std::unique_ptr<rooms::Client>> others;
};

TEST_F(OnlineRoomTest, LobbyConnectsWithTheOneVersionAndListsTheRooms) {
    Game& g = game();
    WorkerMenu& w = openLobby(g);
    ASSERT_TRUE(g.rooms().connected());
    EXPECT_EQ(g.rooms().client().version(), "0.9") << "the panel's own reconnection uses the menu's version";
    EXPECT_NE(g.gui().find("NO ROOMS CREATED..."), std::string::npos);
    EXPECT_NE(g.gui().find("CREATE HOUSE"), std::string::npos);
    // Made after the panel has drawn its empty list, so the open panel has to take up the change.
    roomFromAnotherPlayer("Yard", "dum3");
    ASSERT_TRUE(until([&] { return w.allRooms.size() == 1; }));
    // The list is filled now, but the text is that of the last pass, so the panel needs a frame to
    // draw the new row.
    frames(g, 2);
    const std::string gui = g.gui();
    EXPECT_EQ(gui.find("NO ROOMS CREATED..."), std::string::npos);
    EXPECT_NE(gui.find("\"Yard\""), std::string::npos);
    EXPECT_NE(gui.find("\"dum3\""), std::string::npos);
    // One player inside, out of the five places the room has.
    EXPECT_NE(gui.find("\"1/5\""), std::string::npos);
}

TEST_F(OnlineRoomTest, MoreThanTwentyRoomsHideCreateButJoiningStays) {
    Game& g = game();
    // 21 is the first count over the limit of twenty. The clients stay in others and keep their
    // rooms open during the test.
    for (int i = 0; i < 21; ++i) roomFromAnotherPlayer("room " + std::to_string(i), "dum1");
    WorkerMenu& w = openLobby(g);
    // Waits for the service's count and for the panel's own list, as either may still be behind.
    ASSERT_TRUE(until([&] { return g.rooms().roomCount() == 21 && w.allRooms.size() == 21; }));
    frames(g, 2);
    EXPECT_EQ(g.gui().find("CREATE HOUSE"), std::string::npos);
    EXPECT_NE(g.gui().find("button \"JOIN\""), std::string::npos);
    EXPECT_NE(g.gui().find("JOIN RANDOM"), std::string::npos);
}

TEST_F(OnlineRoomTest, ErrorTextGoesAfterFourSeconds) {
    Game& g = game();
    WorkerMenu& w = openLobby(g);
    // Called as the service would after a failed join: a code and a message, of which the message
    // reaches the text.
    w.onJoinRandomFailed({int32_t{5}, std::string("none found")});
    frames(g, 1);
    EXPECT_NE(g.gui().find("Error: Can't join random room (none found)."), std::string::npos);
    // The checks after 3.5 s and 4.5 s stand on either side of the text's four seconds.
    seconds(3.5);
    EXPECT_EQ(w.ErrorDialog(), "Error: Can't join random room (none found).");
    seconds(1);
    EXPECT_EQ(w.ErrorDialog(), "");
    EXPECT_EQ(g.gui().find("Error:"), std::string::npos);
    w.onJoinRoomFailed({int32_t{1}, std::string("full")});
    // No frame is needed in between, as ErrorDialog gives the new text straight after the failure.
    EXPECT_EQ(w.ErrorDialog(), "Error: Can't join room (full or unknown room name). full");
}

TEST_F(OnlineRoomTest, AJoinerBeforeTheRoundStartKeepsItsClockStoppedUntilItArrives) {
    // The master's game has not started its room manager: the room has no start yet.
    Game& master = game();
    master.rooms().setNickname("M");
    ASSERT_TRUE(master.rooms().connect("0.9"));
    ASSERT_TRUE(until([&] { return master.rooms().connected(); }));
    master.rooms().createRoom("early", mainmenu::roomOptions(), mainmenu::roomProperties(*master.engine, "dum1"));
    ASSERT_TRUE(until([&] { return master.rooms().inRoom(); }));

    Game& joiner = game();
    joiner.engine->prefs().setInt("single", 0);
    joiner.rooms().setNickname("J");
    ASSERT_TRUE(joiner.rooms().connect("0.9"));
    ASSERT_TRUE(until([&] { return joiner.rooms().connected(); }));
    joiner.rooms().joinRoom("early");
    ASSERT_TRUE(until([&] { return joiner.rooms().inRoom(); }));
    // The server has been up a while; with 0 for the start this round would be over at once.
    seconds(1);
    // Added once the joiner is in the room but before any "RefTime" has been set, which is the
    // state this test is about.
    RoomMultiplayerMenu* room = joiner.engine->createObject("Room")->addComponent<RoomMultiplayerMenu>();
    seconds(2);
    EXPECT_FALSE(room->refTimeKnown);
    EXPECT_FALSE(room->roundEnded);
    EXPECT_EQ(room->currentRoundTime, 600) << "the clock waits for the round's start";
    EXPECT_TRUE(room->joined);
    EXPECT_TRUE(room->kocka) << "the pet is spawned over the network";

    // The master's room manager starts the round now.
    const double start = master.rooms().time();
    // Stands in for the master's room manager by setting the property it would set. The time
    // travels as a float, hence the small tolerance when it is compared with the double.
    master.rooms().setRoomProperties({{"RefTime", static_cast<float>(start)}});
    ASSERT_TRUE(until([&] { return room->refTimeKnown; }));
    EXPECT_NEAR(room->referenceTime, start, 1e-3);
    seconds(0.5);
    EXPECT_FALSE(room->roundEnded);
    // The round lasts 600 s from the start on the server's clock, so the time left is start - now
    // + 600. The tolerance covers the time between the last frame's update and this reading.
    EXPECT_NEAR(room->currentRoundTime, start - joiner.rooms().time() + 600, 0.1);
    EXPECT_EQ(room->leadingPlayer, "M") << "equal scores keep the service's order";
}

TEST_F(OnlineRoomTest, HudCaptionsAndButtonFontInThePlayersLanguage) {
    const struct {
        int language;
        const char* pause;
        const char* goal;
        const char* font;
    } cases[] = {{0, "PAUSE", "FIND DOG FOOD AND FUN", "regular"},
                 {1, "ПАУЗЫ", "найти развлечения и еду", "cyrillic"},
                 {7, "PAUSE", "Finden Spab und Essen", "regular"},
                 {8, "JEDA", "Cari kegembiraan dan makanan", "regular"}};
    Game& g = game();
    RoomMultiplayerMenu* room = nullptr;
    ASSERT_NO_FATAL_FAILURE(room = hostRoom(g, "hud"));
    // hostRoom gives null when it did not get into the room, and the code below uses the pointer
    // at once.
    ASSERT_NE(room, nullptr);
    frames(g, 2);
    EXPECT_TRUE(room->refTimeKnown) << "the master starts the round";
    // The language changes while the room is on screen and one frame must be enough, so the
    // captions cannot be fixed when the room manager starts.
    for (const auto& c : cases) {
        g.engine->prefs().setInt("language", c.language);
        frames(g, 1);
        const std::string gui = g.gui();
        EXPECT_NE(gui.find(std::string("button \"") + c.pause + "\" width=150 height=35 style=button font=" + c.font),
                  std::string::npos)
            << c.language << "\n"
            << gui;
        EXPECT_NE(gui.find(std::string("label \"") + c.goal + "\""), std::string::npos) << c.language;
    }
    // The few frames drawn so far take a fraction of a second off the 600 s, which must not yet
    // show as 9:59.
    EXPECT_NE(g.gui().find("box \"10:00\""), std::string::npos);
}

// The small banner is the ad manager's and stays across the top centre; the clock and the leader
// are drawn below it while it shows there, and in their own place otherwise.
TEST_F(OnlineRoomTest, TheClockAndTheLeaderStayClearOfTheTopBanner) {
    Game& g = game();
    // Put in place before the room manager exists, so the manager meets this one from its first
    // frame.
    AppRecordingAds* ads = AppRecordingAds::install(*g.engine);
    RoomMultiplayerMenu* room = nullptr;
    ASSERT_NO_FATAL_FAILURE(room = hostRoom(g, "banner"));
    ASSERT_NE(room, nullptr);
    // The banner's height moves both boxes down by the same amount and leaves their x alone: with
    // 50 the clock goes from 5 to 55 and the leader from 35 to 85. "H" is the nickname from
    // hostRoom.
    const struct {
        float banner;
        const char* clock;
        const char* leader;
    } cases[] = {{0, "box \"10:00\" at 550,5,100,30", "box \"LEADING PLAYER:H\" at 490,35,220,30"},
                 {50, "box \"10:00\" at 550,55,100,30", "box \"LEADING PLAYER:H\" at 490,85,220,30"}};
    for (const auto& c : cases) {
        // Changed while the room is open, so the layout has to follow the banner's height as it is
        // now.
        ads->topBanner = c.banner;
        frames(g, 2);
        const std::string gui = g.gui();
        EXPECT_NE(gui.find(c.clock), std::string::npos) << c.banner << "\n" << gui;
        EXPECT_NE(gui.find(c.leader), std::string::npos) << c.banner << "\n" << gui;
    }
}

TEST_F(OnlineRoomTest, AServerThatGoesIsShownAndTheGameIsBackInTheMenuWithinFiveSeconds) {
    Game& g = game();
    RoomMultiplayerMenu* room = nullptr;
    ASSERT_NO_FATAL_FAILURE(room = hostRoom(g, "gone"));
    ASSERT_NE(room, nullptr);
    frames(g, 2);
    // Set before the server goes, so that the failure text is made in this language.
    g.engine->prefs().setInt("language", 1);
    server.stop();
    // Five seconds of game time at most, from the server's going to the menu.
    ASSERT_TRUE(until([&] { return room->fadeDir == 1; }, 300));
    EXPECT_EQ(room->failureText, "СОЕДИНЕНИЕ С СЕРВЕРОМ ПОТЕРЯНО");
    EXPECT_FALSE(g.rooms().connected());
    // The failure text is set by now; this frame draws it into the pass that gui reads.
    frames(g, 1);
    EXPECT_NE(g.gui().find("СОЕДИНЕНИЕ С СЕРВЕРОМ ПОТЕРЯНО"), std::string::npos) << g.gui();
    EXPECT_TRUE(until([&] { return g.engine->scenes().activeScene().name == "menu"; }, 300));
}

TEST_F(OnlineRoomTest, APlayerWhoLeavesMakesOneLeftNoticeForEverybody) {
    auto withFeed = [](Game& g) { return roomObject(g)->gameObject()->getComponent<WhoKilledWho>(); };
    Game& a = game();
    RoomMultiplayerMenu* roomA = nullptr;
    // The master has to be in first, since the other two join its room by name.
    ASSERT_NO_FATAL_FAILURE(roomA = hostRoom(a, "feed"));
    ASSERT_NE(roomA, nullptr);
    WhoKilledWho* feedA = roomA->gameObject()->getComponent<WhoKilledWho>();
    Game& b = game();
    Game& c = game();
    for (Game* g : {&b, &c}) {
        g->engine->prefs().setInt("single", 0);
        g->rooms().setNickname(g == &b ? "Bo" : "Cy");
        ASSERT_TRUE(g->rooms().connect("0.9"));
        ASSERT_TRUE(until([&] { return g->rooms().connected(); }));
        g->rooms().joinRoom("feed");
        ASSERT_TRUE(until([&] { return g->rooms().inRoom(); }));
    }
    // The feeds are built once both players are in the room, the order roomObject's other callers
    // keep too.
    WhoKilledWho* feedB = withFeed(b);
    WhoKilledWho* feedC = withFeed(c);
    ASSERT_TRUE(until([&] { return roomA->allPlayers.size() == 3; }));
    seconds(0.5);
    b.rooms().leaveRoom();
    // Counts the lines that say "Bo" left, so that other notices in the feed do not disturb the
    // result.
    auto lefts = [](const WhoKilledWho& f) {
        int n = 0;
        for (const auto& l : f.whoKillWho) n += l.middleText == "left" && l.killer == "Bo";
        return n;
    };
    ASSERT_TRUE(until([&] { return lefts(*feedA) == 1 && lefts(*feedC) == 1; }));
    // The wait above ends as soon as each feed has one line. A second notice, sent by another
    // player for the same leaving, would turn up in this half second.
    seconds(0.5);
    EXPECT_EQ(lefts(*feedA), 1);
    EXPECT_EQ(lefts(*feedC), 1) << "the master's notice alone";
    EXPECT_TRUE(feedB->whoKillWho.empty()) << "the leaver's own feed is cleared";
}

}  // namespace

}  // namespace pbtest
