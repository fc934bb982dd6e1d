// mainmenu: the way into online play. The lobby panel (WorkerMenu, on this object) draws the
// lobby; the menu opens and closes it, runs its countdown, and has its own create and join
// buttons.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/prefs/PrefStore.h"
#include "menu/mainmenu.h"
#include "platform/rooms/RoomService.h"
#include "shell/MusicPlayer.h"

#include <algorithm>

namespace pb {

namespace {

// The text is taken from the second element. A shorter array, or a second element that gives no
// text, yields an empty string, so callers can append the result unchecked.
std::string causeText(const ValueArray& cause) {
    return cause.size() > 1 ? cause[1].toStringValue().value_or("") : std::string();
}

}  // namespace

// Of the three properties that roomProperties writes, MapName is the one named here for the lobby.
rooms::RoomOptions mainmenu::roomOptions() {
    rooms::RoomOptions o;
    o.maxPlayers = 5;
    o.playerTtlMs = 5000;
    o.visible = true;
    o.open = true;
    o.cleanupOnLeave = true;
    o.lobbyKeys = {"MapName"};
    return o;
}

// The duration is clamped to 1..3600, so a setting of 0 becomes 1 and 7200 becomes 3600. It is
// stored as int32_t and the mode as std::string, because a reader using std::get_if finds a value
// only under its exact type.
rooms::Table mainmenu::roomProperties(Engine& engine, const std::string& map) {
    rooms::Table props;
    props["MapName"] = map;
    // A shorter round is for tests of whole rounds; players always get 600 s.
    props["RoundDuration"] =
        static_cast<int32_t>(std::clamp(engine.settings().getInt("online.roundDuration", 600), 1, 3600));
    props["GameMode"] = std::string("DM");
    return props;
}

// Opens the lobby and starts a 30-second timer that ends in play3, which closes it again. The
// menu's own groups are hidden before showPanel is sent, so the panel does not come up over them.
void mainmenu::play2() {
    if (MusicPlayer::_instance) MusicPlayer::_instance->reklama();
    particles(false);
    odpocet = true;
    invoke("play3", 30);
    gameObject()->sendMessage("openedFromMenu");
    RoomService& rooms = engine().module<RoomService>();
    rooms.setAutomaticallySyncScene(true);
    rooms.setMessageQueueRunning(true);
    // A connection is started only for a fresh service, so coming back to the lobby does not start
    // a second one over the first.
    if (rooms.freshlyCreated()) rooms.connect(kGameVersion);
    if (rooms.nickname().empty()) rooms.setNickname("DOG " + std::to_string(engine().random().range(1, 9998)));
    applyScreen("play2");
    if (main_menus) main_menus->setActive(false);
    setActive(okno, {0, 1}, false);
    qualitySliderObject(false);
    gameObject()->sendMessage("showPanel");
    loadInterstitial();
}

// Undoes play2, either when the timer runs out or when called earlier. Cancelling the pending call
// keeps an early close from being followed by a second one, which could shut a lobby opened again
// in the meantime.
void mainmenu::play3() {
    particles(true);
    cas2 = 30;
    odpocet = false;
    cancelInvoke("play3");
    RoomService& rooms = engine().module<RoomService>();
    // A room can be left only over an established connection, so that branch leaves first and then
    // disconnects.
    if (rooms.connected()) {
        rooms.leaveRoom();
        rooms.disconnect();
    } else if (rooms.connecting()) {
        rooms.disconnect();  // a connection still under way would otherwise go on after the lobby closed
    }
    gameObject()->sendMessage("closedByMenu");
    applyScreen("play3");
    setOne(okno, 0, true);
    setOne(okno, 1, false);
    qualitySliderObject(true);
    showMainMenu();
    loadInterstitial();
}

// Removes spaces anywhere in the name, so "My Dog" becomes "MyDog". Input of spaces alone counts
// as empty and with a draw of 321 becomes "Player 321". The number is passed in, which keeps the
// result dependent on the arguments alone.
std::string mainmenu::cleanNickname(std::string_view typed, int draw) {
    std::string name(typed);
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    if (name.empty()) name = "Player " + std::to_string(draw);
    return name;
}

// A missing input field is treated like an empty one and leads to a generated name.
std::string mainmenu::CheckPlayerNameAndRoom() {
    const std::string typed = !inputLabely.empty() && inputLabely[0] ? inputLabely[0]->text : std::string();
    return cleanNickname(typed, engine().random().range(111, 998));
}

// Creates a room only while connected; otherwise the press has no effect beyond loading an ad. The
// nickname is set before the room is requested, so it is already in place when the room comes up.
void mainmenu::playMP() {
    RoomService& rooms = engine().module<RoomService>();
    if (rooms.connected()) {
        const std::string nickname = CheckPlayerNameAndRoom();
        const size_t map =
            static_cast<size_t>(std::clamp(indexCheckboxu, 0, static_cast<int>(poleNAzvuLevelu.size()) - 1));
        const rooms::Table props =
            roomProperties(engine(), poleNAzvuLevelu.empty() ? std::string() : poleNAzvuLevelu[map]);
        rooms.setNickname(nickname);
        rooms.createRoom("dum1MP" + std::to_string(engine().random().range(0, 9998)), roomOptions(), props);
    }
    loadInterstitial();
}

// Asks for any room, without a map or mode filter. When none is found, onJoinRandomFailed sets the
// message.
void mainmenu::playMP2() {
    RoomService& rooms = engine().module<RoomService>();
    if (rooms.connected()) rooms.joinRandomRoom();
    loadInterstitial();
}

void mainmenu::onCreatedRoom() { logLine("mainmenu: room created"); }

void mainmenu::onJoinedRoom() { logLine("mainmenu: room joined"); }

// The dialog gets a fixed text and the service's own cause goes to the log; onJoinRoomFailed shows
// the cause in the dialog as well.
void mainmenu::onCreateRoomFailed(const ValueArray& cause) {
    errorDialog = "Error: Can't create room (room name maybe already used).";
    logf("mainmenu: create room failed: {}", causeText(cause));
}

void mainmenu::onJoinRoomFailed(const ValueArray& cause) {
    errorDialog = "Error: Can't join room (full or unknown room name). " + causeText(cause);
    logf("mainmenu: join room failed: {}", causeText(cause));
}

void mainmenu::onJoinRandomFailed(const ValueArray& cause) {
    errorDialog = "Error: Can't join random room (none found).";
    logf("mainmenu: join random room failed: {}", causeText(cause));
}

void mainmenu::onDisconnectedFromServer(const std::string& reason) {
    logf("mainmenu: disconnected from the room server{}{}", reason.empty() ? "" : ": ", reason);
}

}  // namespace pb
