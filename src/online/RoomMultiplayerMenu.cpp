/*
 * Runs one player's side of an online round, from joining the match to loading the menu. The state
 * shared between clients lives in room and player properties: start reads the round length there,
 * the master writes the reference time and the others take it, and fixedUpdate counts down from it
 * against the service's clock. awake has to run before start, since it decides whether the
 * component takes part at all. Leaving goes through the service: a disconnect or a lost room comes
 * back as a callback, and both callbacks end in leaveForMenu, which starts the menu load once.
 */
#include "online/RoomMultiplayerMenu.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gui/Gui.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"
#include "level/kockaskript.h"
#include "platform/rooms/NetworkView.h"

#include <fmt/format.h>
#include <cmath>

namespace pb {

PB_REGISTER(RoomMultiplayerMenu);

namespace {

// A connection that has heard nothing for this long counts as lost: the server answers the
// client's pings every second.
constexpr double kSilenceLimit = 3.0;

// The position in the list is the stored language number. The tables here and in awake share one
// language order, so a new language has to take the same position in all of them.
const Captions kConnectionLost{"CONNECTION TO THE SERVER LOST",    "СОЕДИНЕНИЕ С СЕРВЕРОМ ПОТЕРЯНО",
                               "CONEXION CON EL SERVIDOR PERDIDA", "CONEXAO COM O SERVIDOR PERDIDA",
                               "SUNUCU BAGLANTISI KOPTU",          "UTRACONO POLACZENIE Z SERWEREM",
                               "CONNESSIONE AL SERVER PERSA",      "VERBINDUNG ZUM SERVER VERLOREN",
                               "KONEKSI KE SERVER TERPUTUS",       "CONNEXION AU SERVEUR PERDUE"};
const Captions kRoomClosed{
    "THE ROOM HAS CLOSED", "КОМНАТА ЗАКРЫТА",        "LA SALA SE HA CERRADO",    "A SALA FOI FECHADA",
    "ODA KAPANDI",         "POKOJ ZOSTAL ZAMKNIETY", "LA STANZA E STATA CHIUSA", "DER RAUM WURDE GESCHLOSSEN",
    "RUANG TELAH DITUTUP", "LA SALLE A ETE FERMEE"};

// The static empty string gives an out-of-range number something to refer to: language -1, or 10
// with ten captions, yields an empty text instead of a read past the end.
const std::string& at(const Captions& c, int language) {
    static const std::string none;
    return language >= 0 && language < static_cast<int>(c.size()) ? c[static_cast<size_t>(language)] : none;
}

// Null means the key is missing. The pointer leads into the table itself, so use it before the
// table changes, and test the type of the value as well, since a property can hold several.
const rooms::Value* find(const rooms::Table& t, const char* key) {
    auto it = t.find(key);
    return it == t.end() ? nullptr : &it->second;
}

}  // namespace

void RoomMultiplayerMenu::Team::reflect(StructBuilder<Team>& s) {
    s.member("teamName", &Team::teamName).member("spawnPoints", &Team::spawnPoints);
}

// start passes endDelay and zradlo as strings to invoke and invokeRepeating, and leaveForMenu
// cancels zradlo by the same string, so an operation renamed here has to be renamed there too.
void RoomMultiplayerMenu::reflect(TypeBuilder<RoomMultiplayerMenu>& t) {
    t.field("playerPrefab", &RoomMultiplayerMenu::playerPrefab)
        .field("foodPrefab", &RoomMultiplayerMenu::foodPrefab)
        .field("roomCamera", &RoomMultiplayerMenu::roomCamera)
        .field("team_1", &RoomMultiplayerMenu::team_1)
        .field("team_2", &RoomMultiplayerMenu::team_2)
        .field("team_1_Color", &RoomMultiplayerMenu::team_1_Color)
        .field("team_2_Color", &RoomMultiplayerMenu::team_2_Color)
        .field("bodyNaZradlo", &RoomMultiplayerMenu::bodyNaZradlo)
        .field("petGravity", &RoomMultiplayerMenu::petGravity)
        .field("guiSkin", &RoomMultiplayerMenu::guiSkin)
        .field("ruskyFont", &RoomMultiplayerMenu::ruskyFont)
        .field("CartoonFont", &RoomMultiplayerMenu::CartoonFont)
        .field("blackScreen", &RoomMultiplayerMenu::blackScreen)
        .field("Player", &RoomMultiplayerMenu::Player)
        .field("kocka", &RoomMultiplayerMenu::kocka)
        .field("enableHelper", &RoomMultiplayerMenu::enableHelper)
        .field("zradloGameobject", &RoomMultiplayerMenu::zradloGameobject)
        .field("allSpawnPoints", &RoomMultiplayerMenu::allSpawnPoints)
        .field("roundDuration", &RoomMultiplayerMenu::roundDuration)
        .field("referenceTime", &RoomMultiplayerMenu::referenceTime)
        .field("currentRoundTime", &RoomMultiplayerMenu::currentRoundTime)
        .field("gameMode", &RoomMultiplayerMenu::gameMode)
        .field("roundEnded", &RoomMultiplayerMenu::roundEnded)
        .field("delayAction", &RoomMultiplayerMenu::delayAction)
        .field("team1Score", &RoomMultiplayerMenu::team1Score)
        .field("team2Score", &RoomMultiplayerMenu::team2Score)
        .field("leadingPlayer", &RoomMultiplayerMenu::leadingPlayer)
        .field("finalText", &RoomMultiplayerMenu::finalText)
        .field("updateRate", &RoomMultiplayerMenu::updateRate)
        .field("nextUpdateTime", &RoomMultiplayerMenu::nextUpdateTime)
        .field("isPaused", &RoomMultiplayerMenu::isPaused)
        .field("joined", &RoomMultiplayerMenu::joined)
        .field("playerList", &RoomMultiplayerMenu::playerList)
        .field("fadeDir", &RoomMultiplayerMenu::fadeDir)
        .field("fadeValue", &RoomMultiplayerMenu::fadeValue)
        .field("scroll3", &RoomMultiplayerMenu::scroll3)
        .field("refTimeKnown", &RoomMultiplayerMenu::refTimeKnown)
        .field("failureText", &RoomMultiplayerMenu::failureText)
        .field("polePrekladu1", &RoomMultiplayerMenu::polePrekladu1)
        .field("polePrekladu2", &RoomMultiplayerMenu::polePrekladu2)
        .field("polePrekladu3", &RoomMultiplayerMenu::polePrekladu3)
        .field("polePrekladu4", &RoomMultiplayerMenu::polePrekladu4)
        .field("polePrekladu5", &RoomMultiplayerMenu::polePrekladu5)
        .field("polePrekladu6", &RoomMultiplayerMenu::polePrekladu6)
        .field("polePrekladu7", &RoomMultiplayerMenu::polePrekladu7)
        .op("pausezovat", &RoomMultiplayerMenu::pausezovat)
        .op("DestroyZradlo", &RoomMultiplayerMenu::DestroyZradlo)
        .op("zradlo", &RoomMultiplayerMenu::zradlo)
        .op("JoinMatch", &RoomMultiplayerMenu::JoinMatch)
        .op("LeaveRoom", &RoomMultiplayerMenu::LeaveRoom)
        .op("endDelay", &RoomMultiplayerMenu::endDelay)
        .op("onDisconnectedFromServer", &RoomMultiplayerMenu::onDisconnectedFromServer)
        .op("onLeftRoom", &RoomMultiplayerMenu::onLeftRoom)
        .op("onRoomPropertiesChanged", &RoomMultiplayerMenu::onRoomPropertiesChanged);
}

RoomService& RoomMultiplayerMenu::rooms() const { return engine().module<RoomService>(); }

// Read from the preferences at each call rather than kept, so a text made after a language change
// uses the new one.
int RoomMultiplayerMenu::language() const { return engine().prefs().getInt("language"); }

// ---- rules ----

int RoomMultiplayerMenu::compareScore(const RoomPlayer& a, const RoomPlayer& b) {
    // Positive when b has more kills and so belongs in front: 3 against 5 gives 2. A missing
    // score, or one that is not an int32_t, makes the pair equal.
    const rooms::Value* ka = find(a.props, "Kills");
    const rooms::Value* kb = find(b.props, "Kills");
    const int32_t* ia = ka ? std::get_if<int32_t>(ka) : nullptr;
    const int32_t* ib = kb ? std::get_if<int32_t>(kb) : nullptr;
    if (!ia || !ib) return 0;
    return *ib - *ia;
}

void RoomMultiplayerMenu::rankPlayers(std::vector<RoomPlayer>& players) {
    // Insertion: a player moves up only past one that scores less, so equal ones (and those
    // without a score, which compare equal to everybody) keep the service's order.
    for (size_t i = 1; i < players.size(); ++i)
        for (size_t j = i; j > 0 && compareScore(players[j - 1], players[j]) > 0; --j)
            std::swap(players[j - 1], players[j]);
}

std::string RoomMultiplayerMenu::clockText(float remainingSeconds) {
    const double s = std::ceil(static_cast<double>(remainingSeconds));
    const int minutes = static_cast<int>(std::floor(std::fmod(s / 60, 60)));
    const int seconds = static_cast<int>(std::floor(std::fmod(s, 60)));
    return fmt::format("{:02}:{:02}", minutes, seconds);
}

// Seconds between two pieces from one client. Since each client runs its own timer, four players
// in the market add about four pieces every 7 seconds.
float RoomMultiplayerMenu::foodInterval(std::string_view scene) {
    return scene == "market" || scene == "dum1MPZahrada" ? 7.f : 25.f;
}

std::string RoomMultiplayerMenu::connectionLostText(int language) { return at(kConnectionLost, language); }
std::string RoomMultiplayerMenu::roomClosedText(int language) { return at(kRoomClosed, language); }

// ---- start ----

void RoomMultiplayerMenu::awake() {
    Gui::of(engine());
    polePrekladu1 = {"PAUSE", "ПАУЗЫ", "PAUSA", "PAUSA", "DURMA", "PAUZA", "PAUSA", "PAUSE", "JEDA", "PAUSE"};
    polePrekladu2 = {"LEADING PLAYER:",  "Ведущий игрок:", "Actor principal:", "Protagonista:",    "LIDER BIR OYUNCU",
                     "WIODACYM GRACZEM", "PROTAGONISTA",   "FUHRENDER PLAYER", "PEMAIN TERKEMUKA", "LEADER JOUEUR"};
    polePrekladu3 = {"LEAVE ROOM",   "ПОКИНУТЬ КОМНАТУ:", "Dejarlo",     "Deixe espaco",       "IZIN ODASI",
                     "POKOJ URLOPU", "LASCIARE SPAZIO",   "LASSEN RAUM", "MENINGGALKAN RUANG", "SALLE DE CONGE"};
    polePrekladu4 = {"PLAYER LIST",   "список игроков:", "Jugadores",       "Jugadores",     "OYUNCU LISTESI",
                     "LISTA GRACZEM", "CALCIATORI",      "SPIELER ANSEHEN", "DAFTAR PEMAIN", "LISTE DES JOUEURS"};
    polePrekladu5 = {"FIND DOG FOOD AND FUN",        "найти развлечения и еду",
                     "Encontrar comida y diversión", "Encontrar comida e diversão",
                     "Eglenceli ve yiyecek bulmak",  "Znalezc zabawy i jedzenia",
                     "Trovare divertimento e cibo",  "Finden Spab und Essen",
                     "Cari kegembiraan dan makanan", "Trouver du plaisir et de la nourriture"};
    polePrekladu6 = {"RESUME",     "ПРОДОЛЖИТЬ", "CURRÍCULUM", "CURRÍCULO",   "OZGECMIS",
                     "WZNOWIENIE", "RESUME",     "RESUME",     "MELANJUTKAN", "REPRISE"};
    polePrekladu7 = {"JOIN",    "ПРИСОЕДИНИТЬСЯ", "UNIRSE",    "JUNTE-SE", "KATILMAK",
                     "WSTAPIC", "ADERIRE",        "BEITRETEN", "IKUT",     "JOINDRE"};
    // Settled once here; start, the frame methods and the service callbacks return at once when it
    // is false, so single play never touches the room service through them.
    online_ = engine().prefs().getInt("single") == 0;
}

void RoomMultiplayerMenu::start() {
    if (!online_) return;
    RoomService& r = rooms();
    // Step 1: the button font, the queue, the pause window, the touch controls, the teams.
    r.setMessageQueueRunning(true);
    // Holds only while start is working: JoinMatch, its last step, clears the pause again.
    isPaused = true;
    playerList = true;
    enableHelper = Ref<GameObject>(engine().findWithTag("EnableHelper"));
    team_1.teamName = "TEAM A";
    team_2.teamName = "TEAM B";
    team_1_Color = {0, 1, 1, 1};
    team_2_Color = {1, 0.92f, 0.016f, 1};
    // Step 2: only a room this game made has a round.
    const rooms::Table& room = r.roomProperties();
    const rooms::Value* duration = find(room, "RoundDuration");
    if (!duration || !std::get_if<int32_t>(duration)) {
        logLine("room manager: the room has no round length; leaving");
        // Has to be set before disconnect. The disconnect callback fills in the connection-lost
        // text only when failureText is still empty, so this more exact one survives.
        failureText = roomClosedText(language());
        r.disconnect();
        return;
    }
    roundDuration = *std::get_if<int32_t>(duration);
    // The clock shows the full length until the first countdown step replaces it.
    currentRoundTime = static_cast<float>(roundDuration);
    if (const rooms::Value* mode = find(room, "GameMode"); mode && std::get_if<std::string>(mode))
        gameMode = *std::get_if<std::string>(mode);
    // Step 3: the own player's properties, one call each.
    setPlayerProperty("TeamName", std::string("Spectators"));
    // The explicit int32_t matters: compareScore accepts no other type, and a score stored
    // differently would count as none.
    setPlayerProperty("Kills", int32_t{0});
    setPlayerProperty("Deaths", int32_t{0});
    // Step 4: the master starts the round; the others take its start, now or when it arrives.
    if (r.isMasterClient()) {
        referenceTime = static_cast<float>(r.time());
        // The master knows the start already, so takeReferenceTime returns early when its own
        // write comes back as a property change.
        refTimeKnown = true;
        setRoomProperty("RefTime", referenceTime);
        setRoomProperty("Team1Score", int32_t{0});
        setRoomProperty("Team2Score", int32_t{0});
    } else {
        takeReferenceTime();
    }
    // Step 5.
    allSpawnPoints = team_1.spawnPoints;
    allSpawnPoints.insert(allSpawnPoints.end(), team_2.spawnPoints.begin(), team_2.spawnPoints.end());
    // Step 6: the clock waits a second.
    delayAction = true;
    // While delayAction is set, fixedUpdate leaves the clock alone and cannot end the round.
    invoke("endDelay", 1);
    // Step 7: every client adds food, from now on.
    const float interval = foodInterval(engine().scenes().activeScene().name);
    invokeRepeating("zradlo", 0, interval);
    // Step 8.
    JoinMatch();
}

void RoomMultiplayerMenu::takeReferenceTime() {
    // The first start time taken is kept; a later change of RefTime does not move a running clock.
    if (refTimeKnown) return;
    const rooms::Value* ref = find(rooms().roomProperties(), "RefTime");
    if (!ref) return;
    // Float and double are both accepted. With any other type refTimeKnown stays false, the
    // countdown stands still and the next property change tries again.
    if (const float* f = std::get_if<float>(ref)) referenceTime = *f;
    else if (const double* d = std::get_if<double>(ref)) referenceTime = static_cast<float>(*d);
    else return;
    refTimeKnown = true;
}

void RoomMultiplayerMenu::onRoomPropertiesChanged() {
    if (online_) takeReferenceTime();
}

// The type held by the value is part of the contract: readers test for exactly int32_t or
// std::string and pass over anything else.
void RoomMultiplayerMenu::setPlayerProperty(const char* key, rooms::Value value) {
    rooms::Table t;
    t[key] = std::move(value);
    rooms().setLocalPlayerProperties(t);
}

void RoomMultiplayerMenu::setRoomProperty(const char* key, rooms::Value value) {
    rooms::Table t;
    t[key] = std::move(value);
    rooms().setRoomProperties(t);
}

// ---- joining and spawning ----

void RoomMultiplayerMenu::JoinMatch() {
    if (!online_) return;
    joined = true;
    // Both ways put the player in the first team. An existing player object is kept and only told
    // of the change; without one, a new object is created.
    if (Player) swapTeams(team_1.teamName);
    else spawnPlayer(team_1.teamName);
    isPaused = false;
    gameObject()->sendMessage("PlayerJoinedTeam", Value(std::string("battle")));
}

void RoomMultiplayerMenu::swapTeams(const std::string& teamName) {
    setPlayerProperty("TeamName", teamName);
    // PlayerDamage declares a method of this name, so the string has to follow if that is renamed.
    if (Player) engine().sendMessage(Player.get(), "SwapTeams", {}, true);
}

void RoomMultiplayerMenu::spawnPlayer(const std::string& teamName) {
    RoomService& r = rooms();
    // The old object goes before the new one is created, so this client does not keep two players
    // in the room.
    if (Player) r.destroy(Player.get());
    if (enableHelper) enableHelper->setActive(true);
    setPlayerProperty("TeamName", teamName);
    GameObject* spawn = nullptr;
    // With no spawn points, or an empty entry in the list, spawn stays null and the pet is left
    // where it was created. With four points the index lies between 0 and 3.
    if (!team_1.spawnPoints.empty()) {
        const int i = engine().random().range(0, static_cast<int>(team_1.spawnPoints.size()) - 1);
        spawn = team_1.spawnPoints[static_cast<size_t>(i)].get();
    }
    // Created at the origin; only the pet body is moved to the spawn point further down. On
    // failure the return comes before the room camera is switched off, so there is still a view.
    GameObject* player = r.instantiate(playerPrefab, Vec3(0), Quat(1, 0, 0, 0), 0);
    if (!player) {
        logf("room manager: the player object {} could not be created", playerPrefab);
        return;
    }
    Player = Ref<GameObject>(player);
    const std::string nick = r.nickname();
    player->setName(nick);
    CharacterController* body = player->getComponentInChildren<CharacterController>(true);
    if (body) {
        GameObject* pet = body->gameObject();
        kocka = Ref<GameObject>(pet);
        // A nickname of Cat names the player object Cat and its pet Cat_Player.
        pet->setName(nick + "_Player");
        // The pet jumps in this house as it does in single play.
        if (petGravity > 0)
            if (kockaskript* k = pet->getComponentInChildren<kockaskript>(true)) k->gravity = petGravity;
        // Comes before the rotation below, because without a parent the pet's local angles are
        // world angles. From here on the pet is no longer found under Player; kocka is what refers
        // to it.
        pet->transform().setParent(nullptr);
        if (spawn) {
            pet->transform().setPosition(spawn->transform().position());
            // Only the heading is taken over, so the pet stands upright: spawn angles of 10, 90, 5
            // give 0, 90, 0.
            pet->transform().setLocalEulerAngles({0, spawn->transform().localEulerAngles().y, 0});
        }
    } else {
        // Not fatal: the player object stays and the camera is still switched off, but nothing
        // gets placed, renamed or detached.
        logf("room manager: the player object {} has no pet body", playerPrefab);
    }
    if (roomCamera) roomCamera->setActive(false);
}

// ---- food ----

void RoomMultiplayerMenu::zradlo() {
    // The timer can still fire after the room is gone and before leaveForMenu cancels it, hence
    // the room check. The check for an empty list keeps the upper bound of the draw from becoming
    // -1.
    if (!online_ || bodyNaZradlo.empty() || !rooms().inRoom()) return;
    const int i = engine().random().range(0, static_cast<int>(bodyNaZradlo.size()) - 1);
    GameObject* point = bodyNaZradlo[static_cast<size_t>(i)].get();
    // An empty entry only costs this turn; the next call of the timer draws again.
    if (!point) return;
    const int dx = engine().random().range(-1, 0);
    const int dz = engine().random().range(-1, 0);
    GameObject* food =
        rooms().instantiate(foodPrefab, foodPosition(point->transform().position(), dx, dz), Quat(1, 0, 0, 0), 0);
    // Holds just the latest piece this client made, and is null if creating it failed.
    zradloGameobject = Ref<GameObject>(food);
}

void RoomMultiplayerMenu::DestroyZradlo(GameObject* food) {
    if (!food || !online_) return;
    // The owner or the master removes it for everybody; anyone else's copy is removed by them.
    rooms().destroy(food);
}

// ---- the pause window and leaving ----

void RoomMultiplayerMenu::pausezovat() { isPaused = !isPaused; }

void RoomMultiplayerMenu::LeaveRoom() {
    RoomService& r = rooms();
    // Without a connection there is nothing to leave. Otherwise the team name is sent first, while
    // it still can be, and the disconnect callback, not this method, takes the player to the menu.
    if (!r.connected()) return;
    setPlayerProperty("TeamName", std::string("Spectators"));
    r.disconnect();
}

// ---- every frame ----

void RoomMultiplayerMenu::update() {
    if (!online_) return;
    if (engine().module<Input>().pressed(Key::Tab)) pausezovat();
    // Follows the Tab check so that the helper changes in the same frame as the pause.
    if (enableHelper) enableHelper->setActive(!isPaused);
    RoomService& r = rooms();
    if (!r.inRoom()) return;
    const float now = static_cast<float>(engine().time().time);
    // With a rate of 1 and an update due at 10, one sent at 10.4 sets the next to 11, which keeps
    // the rhythm; one sent at 15 sets it to 16, which skips the missed ones.
    if (now >= nextUpdateTime) {
        // Behind by more than a period: start again from now rather than catch up.
        nextUpdateTime = now - nextUpdateTime > updateRate ? now + updateRate : nextUpdateTime + updateRate;
        setPlayerProperty("Ping", static_cast<int32_t>(r.roundTripMs()));
    }
    // A server that has gone says nothing; its players should not wait for the transport's
    // own timeout to tell them.
    if (!leaving_ && r.client().silentFor() > kSilenceLimit) {
        logLine("room manager: the room server stopped answering");
        // Also set ahead of disconnect, so that the callback finds a text and keeps it. leaving_
        // in the condition stops this check once the way to the menu has begun.
        failureText = connectionLostText(language());
        r.disconnect();
    }
}

void RoomMultiplayerMenu::rank() {
    allPlayers = rooms().players();
    rankPlayers(allPlayers);
    // An empty player list leaves the last known leader in place, so the name is not wiped before
    // roundEnd uses it.
    if (!allPlayers.empty()) leadingPlayer = allPlayers.front().nickname;
}

void RoomMultiplayerMenu::fixedUpdate() {
    if (!online_) return;
    RoomService& r = rooms();
    // Ranks only where the order is needed: for the pause window, and in DM, where the leader
    // becomes the winner. It stays above the clock so that the step which ends the round already
    // has a fresh leader.
    if (isPaused || gameMode == "DM") rank();
    if (!delayAction && refTimeKnown) {
        // Measured with the service's time, not the local clock, so that clients which started at
        // different moments count to the same end.
        const float left = remaining(referenceTime, r.time(), roundDuration);
        if (left > 0) {
            currentRoundTime = left;
        } else {
            // Pinned to zero so that the clock does not run below it.
            currentRoundTime = 0;
            // Each later step comes through here again; the flag lets roundEnd start only once. It
            // also tells both leaving callbacks that no failure text is due.
            if (!roundEnded) {
                logf("round over at service time {:.3f}", r.time());
                startRoutine(roundEnd());
                isPaused = false;
                roundEnded = true;
            }
        }
    }
    // A missing score, or one of another type, leaves the last value standing.
    if (r.inRoom()) {
        const rooms::Table& room = r.roomProperties();
        if (const rooms::Value* v = find(room, "Team1Score"); v && std::get_if<int32_t>(v))
            team1Score = *std::get_if<int32_t>(v);
        if (const rooms::Value* v = find(room, "Team2Score"); v && std::get_if<int32_t>(v))
            team2Score = *std::get_if<int32_t>(v);
    }
}

Routine RoomMultiplayerMenu::roundEnd() {
    // The mode is read afresh, and a missing one keeps the value from start. Only DM gets a winner
    // text; other modes go straight to the wait.
    if (const rooms::Value* mode = find(rooms().roomProperties(), "GameMode"); mode && std::get_if<std::string>(mode))
        gameMode = *std::get_if<std::string>(mode);
    if (gameMode == "DM") {
        finalText = winnerText(leadingPlayer);
        logLine(finalText);
    }
    co_await waitSeconds(5);
    logLine("KONEC");
    // Leads to the menu through onDisconnectedFromServer, which adds no failure text because
    // roundEnded is set by then.
    rooms().disconnect();
}

// ---- leaving for the menu ----

void RoomMultiplayerMenu::onDisconnectedFromServer(const std::string& reason) {
    if (!online_) return;
    logLine("Disconnected from Nimbet");
    // Not the round's own end: the player hears why.
    if (!roundEnded && failureText.empty()) failureText = connectionLostText(language());
    (void)reason;
    // The service's reason is not passed on; the player gets failureText or, after a finished
    // round, nothing new.
    leaveForMenu();
}

void RoomMultiplayerMenu::onLeftRoom() {
    if (!online_) return;
    // The room is gone but this client's object may still be there, so it is removed before the
    // menu load begins.
    if (Player) rooms().destroy(Player.get());
    if (!roundEnded && failureText.empty()) failureText = roomClosedText(language());
    leaveForMenu();
}

void RoomMultiplayerMenu::leaveForMenu() {
    // Both callbacks can arrive for one departure. The first sets the flag and the second stops
    // here, so the menu is not loaded twice.
    if (leaving_) return;
    leaving_ = true;
    // Off while the scene is being replaced; start turns the queue on again in the next room.
    rooms().setMessageQueueRunning(false);
    isPaused = false;
    // spawnPlayer switched this camera off, and it takes over the view again here.
    if (roomCamera) roomCamera->setActive(true);
    cancelInvoke("zradlo");
    startRoutine(loadScene("menu"));
}

// The name is taken by value on purpose: the routine outlives the call, and a reference to the
// caller's temporary string would dangle after the first wait.
Routine RoomMultiplayerMenu::loadScene(std::string scene) {
    rooms().setMessageQueueRunning(false);
    fadeDir = 1;
    // Unscaled: leaving must not wait on a stopped game clock.
    co_await waitSecondsUnscaled(1);
    AsyncOperationPtr load = engine().scenes().loadSceneAsync(scene);
    // A null operation is not awaited. A failed load only leaves out the log line; leaving_ stays
    // set, so nothing here tries again.
    if (load) co_await load;
    if (load && !load->failed) logLine("Loading complete");
}

}  // namespace pb
