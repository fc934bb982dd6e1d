/*
 * Runs the online lobby: it connects to the room service while play2 is set, shows the list of
 * rooms and creates or joins one. onGUI() draws either the connection state or, through
 * drawConnected(), the panel, whose buttons call create(), join() and joinRandom(). These send a
 * request and show the loading label; the service answers later through the notification methods,
 * which keep the label up, or hide it and set the error text. play2 gates the connecting and all
 * the answers but that of a lost connection; show gates the drawing.
 */
#include "online/WorkerMenu.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gui/Gui.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneManager.h"
#include "menu/mainmenu.h"
#include "shell/Language.h"

#include <fmt/format.h>

namespace pb {

PB_REGISTER(WorkerMenu);

namespace {

// The place in a table is the language index, so a new language needs an entry in each of these
// tables. Those up to kJoin are copied to fields in awake(); the later ones are read directly.
const Captions kCreate{"CREATE HOUSE", "СОЗДАТЬ ДОМ", "CREAR CASA",     "CRIAR CASA", "EV YARATMAK",
                       "STWORZYC DOM", "CREARE CASA", "ERSTELLEN HOUS", "BUAT RUMAH", "CREER MAISON"};
const Captions kJoinHouse{"JOIN HOUSE",   "ИДТИ ДОМ",       "UNIRSE CASA",    "UJUNTAM CASA",    "EV KATILMAK",
                          "DOLACZYC DOM", "ADERIRE A CASA", "BEITRETEN HAUS", "BERGABUNG RUMAH", "JOINDRE A LA MAISON"};
const Captions kJoinRandom{"JOIN RANDOM",      "идти случайным",   "UNIRSE AZAR",    "JUNTAR ACASO",
                           "RESGELE KATILMAK", "DOLACZYC LOSOWO",  "ADERIRE A CASO", "BEITRETEN ZUFALLS",
                           "BERGABUNG RANDOM", "JOINDRE ALEATOIRE"};
const Captions kNickname{"PLAYER NAME",  "ИМЯ ИГРОКА",         "JOGADOR",     "JOGADOR",     "OYUNCU ISMI",
                         "NAZWA GRACZA", "NOME DEL GIACATORE", "SPIELERNAME", "NAMA PEMAIN", "NOM DE JOUEUR"};
const Captions kHouseName{"HOUSE NAME", "НАЗВАНИЕ ДОМА",   "CASA",     "CASA",       "EVIN ADI",
                          "NAZWA DOMU", "NOME DELLA CASA", "HAUSNAME", "NAMA RUMAH", "NOM DE LA MAISON"};
const Captions kJoin{"JOIN",     "идти",    "UNIRSE",    "UNIR", "KATILMAK",
                     "DOLACZYC", "ADERIRE", "BEITRETEN", "IKUT", "JOINDRE"};

const Captions kCountdownPrefix{"TIME TO CHOOSE ROOM: ",        "время выбрать номер: ",
                                "TEMPO PARA ESCOLHER QUARTO: ", "EL MOMENTO DE ELEGIR LA HABITACION: ",
                                "ODA SECIM ZAMANI: ",           "CZAS WYBRAC POKOJ: ",
                                "TEMPO PER SCEGLIERE SALA: ",   "ZEITRAUM ZU WAHLEN: ",
                                "WAKTU MEMILIH KAMAR: ",        "TEMPS DE CHOISIR LA CHAMBRE: "};
// Stands between two numbers, hence the spaces at its ends; with kOnlineSuffix it makes "12 users
// are online in 3 rooms."
const Captions kOnlineSentence{" users are online in ",
                               " пользователи находятся в оперативном режиме ",
                               " los jugadores estan en linea en ",
                               " jogadores estao online em ",
                               " kisi online olan ",
                               " uzytkownik sa w trybie online ",
                               " gli utenti sono in linea in ",
                               " benutzer sind online im ",
                               " pengguna sedang online di ",
                               " utilisateurs sont en ligne "};
const Captions kOnlineSuffix{" rooms.",  " номера.", " casas.",  " casas.", " odalar.",
                             " pokoje.", " camere.", " zimmer.", " kamar.", " pieces."};
// Shown while there is no connection, with "Try Again" once a connection attempt has failed.
const Captions kNotConnected{"   Not connected. Please connect to WIFI", "   Нет соединения. Подключитесь к WIFI",
                             "   Sin conexion. Conectese a WIFI",        "   Sem conexao. Conecte-se ao WIFI",
                             "   Baglanti yok. Lutfen WIFI'ye baglanin", "   Brak polaczenia. Polacz sie z WIFI",
                             "   Non connesso. Connettiti al WIFI",      "   Nicht verbunden. Bitte mit WLAN verbinden",
                             "   Tidak terhubung. Sambungkan ke WIFI",   "   Non connecte. Connectez-vous au WIFI"};

// An index outside the table gives blank text instead of reading past the end; the static string
// keeps the returned reference valid.
const std::string& at(const Captions& c, int language) {
    static const std::string none;
    return language >= 0 && language < static_cast<int>(c.size()) ? c[static_cast<size_t>(language)] : none;
}

std::string causeText(const ValueArray& cause) {
    return cause.size() > 1 ? cause[1].toStringValue().value_or("") : std::string();
}

bool sameListing(const rooms::RoomListing& a, const rooms::RoomListing& b) {
    return a.name == b.name && a.props == b.props && a.players == b.players && a.maxPlayers == b.maxPlayers &&
           a.open == b.open;
}

// Compares by position, so the same rooms in another order count as a change.
bool sameList(const std::vector<rooms::RoomListing>& a, const std::vector<rooms::RoomListing>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameListing(a[i], b[i])) return false;
    return true;
}

// Gives "" for a missing property, so the room's row keeps its cell with nothing in it.
std::string propertyText(const rooms::Table& props, const char* key) {
    auto it = props.find(key);
    if (it == props.end()) return {};
    if (const std::string* s = std::get_if<std::string>(&it->second)) return *s;
    return rooms::describe(it->second);
}

constexpr Color kRed{1, 0, 0, 1}, kYellow{1, 0.92f, 0.016f, 1}, kGreen{0, 1, 0, 1}, kWhite{1, 1, 1, 1};

}  // namespace

void WorkerMenu::reflect(TypeBuilder<WorkerMenu>& t) {
    t.field("play2", &WorkerMenu::play2)
        .field("show", &WorkerMenu::show)
        .field("roomName", &WorkerMenu::roomName)
        .field("connectFailed", &WorkerMenu::connectFailed)
        .field("timeToClearDialog", &WorkerMenu::timeToClearDialog)
        .field("poleNAzvuLevelu", &WorkerMenu::poleNAzvuLevelu)
        .field("indexCheckboxu", &WorkerMenu::indexCheckboxu)
        .field("sprity", &WorkerMenu::sprity)
        .field("polePrekladu1", &WorkerMenu::polePrekladu1)
        .field("polePrekladu2", &WorkerMenu::polePrekladu2)
        .field("polePrekladu3", &WorkerMenu::polePrekladu3)
        .field("polePrekladu4", &WorkerMenu::polePrekladu4)
        .field("polePrekladu5", &WorkerMenu::polePrekladu5)
        .field("polePrekladu6", &WorkerMenu::polePrekladu6)
        .field("WidthAndHeight", &WorkerMenu::WidthAndHeight)
        .field("scrollPos", &WorkerMenu::scrollPos)
        .field("loadinglabel", &WorkerMenu::loadinglabel)
        .field("Skin", &WorkerMenu::Skin)
        .field("ruskyFont", &WorkerMenu::ruskyFont)
        .field("CartoonFont", &WorkerMenu::CartoonFont)
        .op("openedFromMenu", &WorkerMenu::openedFromMenu)
        .op("showPanel", &WorkerMenu::showPanel)
        .op("closedByMenu", &WorkerMenu::closedByMenu)
        .op("onCreatedRoom", &WorkerMenu::onCreatedRoom)
        .op("onJoinedRoom", &WorkerMenu::onJoinedRoom)
        .op("onCreateRoomFailed", &WorkerMenu::onCreateRoomFailed)
        .op("onJoinRoomFailed", &WorkerMenu::onJoinRoomFailed)
        .op("onJoinRandomFailed", &WorkerMenu::onJoinRandomFailed)
        .op("onConnectionFailed", &WorkerMenu::onConnectionFailed)
        .op("onDisconnectedFromServer", &WorkerMenu::onDisconnectedFromServer)
        .op("onLevelLoadFailed", &WorkerMenu::onLevelLoadFailed)
        .op("errorText", [](WorkerMenu& w, const std::string& text) { w.setErrorDialog(text); });
    // The level buttons a1 .. a10 select map 0 .. 9.
    for (int i = 0; i < 10; ++i) t.op("a" + std::to_string(i + 1), [i](WorkerMenu& w) { w.selectLevel(i); });
}

// These fields are registered in reflect(), but whatever they held before is replaced here.
void WorkerMenu::awake() {
    Gui::of(engine());
    polePrekladu1 = kCreate;
    polePrekladu2 = kJoinHouse;
    polePrekladu3 = kJoinRandom;
    polePrekladu4 = kNickname;
    polePrekladu5 = kHouseName;
    polePrekladu6 = kJoin;
}

void WorkerMenu::start() {
    // The random number helps to keep the suggested names of two players apart, since creating a
    // house can fail when its name is already in use.
    roomName += " " + std::to_string(engine().random().range(0, 998));
    allRooms = rooms().roomList();
    // A map this build does not have yet cannot be the one a new house loads.
    if (!mapAvailable(indexCheckboxu))
        for (int i = 0; i < static_cast<int>(poleNAzvuLevelu.size()); ++i)
            if (mapAvailable(i)) {
                // Takes the first map found and lights its button too. If no map is available, the
                // index stays as it was.
                selectLevel(i);
                break;
            }
}

// The range test comes first because it guards the array access. A map counts as available when
// the scene manager has a build index of 0 or more for its name.
bool WorkerMenu::mapAvailable(int index) const {
    return index >= 0 && index < static_cast<int>(poleNAzvuLevelu.size()) &&
           engine().scenes().buildIndexOf(poleNAzvuLevelu[static_cast<size_t>(index)]) >= 0;
}

RoomService& WorkerMenu::rooms() const { return engine().module<RoomService>(); }

int WorkerMenu::language() const { return engine().prefs().getInt("language"); }

// The time is absolute: a text set at 10 s is due to go after 14 s, when drawConnected() clears
// it. An empty text removes the message at once and leaves the time alone.
void WorkerMenu::setErrorDialog(const std::string& text) {
    errorDialog_ = text;
    if (!text.empty()) timeToClearDialog = engine().time().time + 4;
}

void WorkerMenu::showLoading(bool on) {
    if (loadinglabel) loadinglabel->setActive(on);
}

// The buttons all go red first, so that just the chosen one ends up blue. An index outside sprity
// lights none but is still stored, which is why the methods that look up a map name test the range
// themselves.
void WorkerMenu::selectLevel(int index) {
    for (const Ref<UISprite>& s : sprity)
        if (s) s->setSprite("Button Red A");
    if (index >= 0 && index < static_cast<int>(sprity.size()) && sprity[static_cast<size_t>(index)])
        sprity[static_cast<size_t>(index)]->setSprite("Button Blue A");
    indexCheckboxu = index;
}

// With play2 off, answers to requests still under way are dropped and update() stops connecting.
// The connection itself is left as it is.
void WorkerMenu::closedByMenu() {
    play2 = false;
    show = false;
}

void WorkerMenu::update() {
    if (!play2) return;
    RoomService& r = rooms();
    const ConnectionState state = r.connectionState();
    // This runs on every update, so an attempt starts only when none is under way and no
    // disconnect is in progress. Without the state tests connect() would be called again and again
    // during a single attempt.
    if (!r.connected() && state != ConnectionState::Connecting && state != ConnectionState::Initialising &&
        state != ConnectionState::Disconnecting)
        r.connect(mainmenu::kGameVersion);
    // Any change of the list shows: a room that fills keeps the list's length.
    if (r.connected() && !sameList(r.roomList(), allRooms)) allRooms = r.roomList();
}

// ---- the service's answers ----
// Only while the lobby is open: the answers to what someone else asked of the service (a script, a
// tool) are not the lobby's to act on.

void WorkerMenu::onCreatedRoom() {
    if (!play2) return;
    showLoading(true);
    // create() leaves "single" alone, unlike the two ways of joining, so it is set to 0 here, once
    // the room exists and before the level is loaded.
    engine().prefs().setInt("single", 0);
    const int i = indexCheckboxu;
    if (i < 0 || i >= static_cast<int>(poleNAzvuLevelu.size())) {
        logf("lobby: no map at index {}", i);
        return;
    }
    // The creator starts the level from here; onJoinedRoom() just keeps the loading label up.
    rooms().loadLevel(poleNAzvuLevelu[static_cast<size_t>(i)]);
}

void WorkerMenu::onJoinedRoom() {
    if (!play2) return;
    showLoading(true);
    engine().prefs().setInt("single", 0);
}

// The player reads a fixed text, while the service's own cause goes to the log.
void WorkerMenu::onCreateRoomFailed(const ValueArray& cause) {
    if (!play2) return;
    showLoading(false);
    setErrorDialog("Error: Can't create room (room name maybe already used).");
    logf("lobby: creating room '{}' failed: {}", roomName, causeText(cause));
}

void WorkerMenu::onJoinRoomFailed(const ValueArray& cause) {
    if (!play2) return;
    showLoading(false);
    setErrorDialog("Error: Can't join room (full or unknown room name). " + causeText(cause));
    logf("lobby: joining a room failed: {}", causeText(cause));
}

void WorkerMenu::onJoinRandomFailed(const ValueArray& cause) {
    if (!play2) return;
    showLoading(false);
    setErrorDialog("Error: Can't join random room (none found).");
    logf("lobby: joining a random room failed: {}", causeText(cause));
}

void WorkerMenu::onConnectionFailed(int status) {
    if (!play2) return;
    // Brings up the "Try Again" button in onGUI(); pressing it clears the flag.
    connectFailed = true;
    showLoading(false);
    logf("lobby: connection failed with status {}; server {}", status, rooms().serverAddress());
}

void WorkerMenu::onDisconnectedFromServer(const std::string&) {
    // Not gated by play2: the loading label has to go even if the lobby was closed in the
    // meantime.
    showLoading(false);
    logLine("Disconnected from Nimbet.");
}

void WorkerMenu::onLevelLoadFailed(const std::string& scene) {
    if (!play2) return;
    showLoading(false);
    setErrorDialog("Error: Can't load the house " + scene + ".");
    // The room was already entered when its level failed to load, so it has to be left, or the
    // player would remain in a room with no level.
    rooms().leaveRoom();
}

// ---- operations of the panel ----

void WorkerMenu::joinRandom() {
    engine().prefs().setInt("single", 0);
    // The label stays up until the answer: the failure handlers hide it, the success handlers keep
    // it.
    showLoading(true);
    rooms().joinRandomRoom();
}

void WorkerMenu::create() {
    showLoading(true);
    const int i = indexCheckboxu;
    // An index outside the list gives an empty map name instead of reading past the end.
    const std::string map =
        i >= 0 && i < static_cast<int>(poleNAzvuLevelu.size()) ? poleNAzvuLevelu[static_cast<size_t>(i)] : "";
    rooms().createRoom(roomName, mainmenu::roomOptions(), mainmenu::roomProperties(engine(), map));
}

void WorkerMenu::join(const std::string& name) {
    engine().prefs().setInt("single", 0);
    showLoading(true);
    rooms().joinRoom(name);
}

// ---- texts ----

std::string WorkerMenu::countdownLine(int language, float secondsLeft) {
    // Prints the number as it comes, without rounding to whole seconds: 12.5 gives "TIME TO CHOOSE
    // ROOM: 12.5" in language 0.
    return at(kCountdownPrefix, language) + fmt::format("{}", secondsLeft);
}

std::string WorkerMenu::onlineLine(int language, int playersOnline, int roomCount) {
    // Without this test the captions would be blank but the numbers would remain: 12 players in 3
    // rooms would read "123". drawConnected() leaves out the label when the line is empty.
    if (language < 0 || language > 9) return {};
    return std::to_string(playersOnline) + at(kOnlineSentence, language) + std::to_string(roomCount) +
           at(kOnlineSuffix, language);
}

std::string WorkerMenu::notConnectedText(int language) { return at(kNotConnected, language); }

// ---- the GUI pass ----

void WorkerMenu::onGUI() {
    Gui& gui = Gui::of(engine());
    GuiStyle red = gui.style("label");
    red.font = CartoonFont;
    red.fontStyle = FontStyle::Bold;
    red.fontSize = 20;
    red.textColor = kRed;
    if (!show) return;
    // The consent window is answered first: the panel would cover it and take its clicks.
    if (const mainmenu* menu = gameObject()->getComponent<mainmenu>(); menu && menu->askingConsent()) return;
    if (Skin) gui.setSkin(Skin.get());
    const int lang = language();
    RoomService& r = rooms();
    // The rooms and counts of the panel come from the connected service, so without a connection
    // just the notice and the button are drawn.
    if (!r.connected()) {
        // The failure text is in the player's language, so its font follows it too.
        if (lang == kRussian) red.font = ruskyFont;
        gui.beginArea({0, 0, gui.screenWidth(), gui.screenHeight()});
        gui.space(150);
        if (!r.connecting()) gui.layoutLabel(notConnectedText(lang), {}, &red);
        if (connectFailed) {
            gui.layoutLabel(notConnectedText(lang), {}, &red);
            gui.space(30);
            if (gui.layoutButton("Try Again", {.width = 125})) {
                // Cleared along with the new attempt, so the button goes away until
                // onConnectionFailed() sets the flag again.
                connectFailed = false;
                r.connect(mainmenu::kGameVersion);
            }
        }
        gui.endArea();
        return;
    }
    gui.setFont(lang == kRussian ? ruskyFont : CartoonFont);
    drawConnected(r, lang);
}

void WorkerMenu::drawConnected(RoomService& r, int lang) {
    Gui& gui = Gui::of(engine());
    const float w = WidthAndHeight.x, h = WidthAndHeight.y;
    // Centred, then moved down by 50, on whole pixels: a 700 by 500 panel on a 1280 by 720 screen
    // starts at 580 / 2 = 290 across and 220 / 2 + 50 = 160 down.
    const Rect panel{static_cast<float>(static_cast<int>(gui.screenWidth() - w) / 2),
                     static_cast<float>(static_cast<int>(gui.screenHeight() - h) / 2 + 50), w, h};
    gui.box(panel, "");
    gui.beginArea(panel);
    gui.space(40);

    gui.beginHorizontal();
    gui.layoutLabel(at(polePrekladu4, lang), {.width = 150});
    // changed() below has to tell of the name field alone, so a mark left by earlier controls is
    // cleared first.
    gui.setChanged(false);
    const std::string nick = gui.textField(r.nickname(), {.width = 280});
    if (nick != r.nickname()) r.setNickname(nick);
    gui.space(158);
    gui.endHorizontal();
    if (gui.changed()) engine().prefs().setString("playerName", nick);
    gui.space(15);

    gui.beginHorizontal();
    gui.layoutLabel(at(polePrekladu5, lang), {.width = 150});
    roomName = gui.textField(roomName, {.width = 280});
    // The colour is kept and put back so that the yellow stays on this one button.
    const Color before = gui.color();
    gui.setColor(kYellow);
    const bool random = gui.layoutButton(at(polePrekladu3, lang), {.width = 150, .height = 30});
    gui.setColor(before);
    gui.endHorizontal();
    if (random) joinRandom();
    gui.space(15);
    gui.beginHorizontal();
    gui.endHorizontal();

    if (!errorDialog_.empty()) {
        gui.layoutLabel(errorDialog_);
        // The text is drawn before its time is tested, so an error that ran out while the panel
        // was hidden still shows for one pass.
        if (timeToClearDialog < engine().time().time) {
            timeToClearDialog = 0;
            errorDialog_.clear();
        }
    }
    const mainmenu* menu = gameObject()->getComponent<mainmenu>();
    // The countdown is kept by the mainmenu on the same object; without one the line shows 0.
    gui.layoutLabel(countdownLine(lang, menu ? menu->cas2 : 0));

    gui.beginHorizontal();
    const std::string online = onlineLine(lang, r.playersOnline(), r.roomCount());
    if (!online.empty()) gui.layoutLabel(online);
    bool createPressed = false;
    if (offersCreate(r.roomCount()))
        createPressed = gui.layoutButton(at(polePrekladu1, lang), {.width = 150, .height = 30});
    gui.endHorizontal();
    if (createPressed) create();
    gui.space(15);

    scrollPos = gui.beginScrollView(scrollPos);
    // The pressed room's name is copied here and acted on after the areas are closed, so that
    // joining cannot disturb allRooms while the loop walks it, nor the open layout groups.
    std::string joinName;
    if (allRooms.empty()) {
        gui.layoutLabel("NO ROOMS CREATED...");
    } else {
        for (const rooms::RoomListing& room : allRooms) {
            const GuiStyle box = gui.style("box");
            gui.beginHorizontal(&box);
            gui.layoutLabel(room.name, {.width = 150});
            gui.layoutLabel(propertyText(room.props, "MapName"), {.width = 135});
            gui.layoutLabel(std::to_string(room.players) + "/" + std::to_string(room.maxPlayers), {.width = 60});
            gui.flexibleSpace();
            gui.setColor(kGreen);
            if (gui.layoutButton(at(polePrekladu6, lang), {.width = 150})) joinName = room.name;
            // Set back to white so that the next row's labels do not come out green.
            gui.setColor(kWhite);
            gui.endHorizontal();
        }
    }
    gui.endScrollView();
    gui.endArea();
    if (!joinName.empty()) join(joinName);
}

}  // namespace pb
