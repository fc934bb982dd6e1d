/*
 * Keeps a list of short notices that the clients of a room send one another and draws it as a
 * feed. The message methods turn an event into four strings, and send() passes them by remote call
 * to networkAddMessage(), where the receiving client colours the line by its own game mode and
 * appends it. update() ages the lines and removes expired ones; onGUI() draws the rest while
 * feedOn is set. The online state, team colours and ranked players come from the
 * RoomMultiplayerMenu on the same game object, found in awake().
 */
#include "online/WhoKilledWho.h"

#include "engine/core/Engine.h"
#include "engine/gui/Gui.h"
#include "online/RoomMultiplayerMenu.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomService.h"

namespace pb {

PB_REGISTER(WhoKilledWho);

namespace {

RoomService& service(Engine& e) { return e.module<RoomService>(); }

// A missing argument, or one without a text form, becomes "", so a short remote call still gives a
// line.
std::string text(const ValueArray& a, size_t i) {
    return i < a.size() ? a[i].toStringValue().value_or("") : std::string();
}

}  // namespace

void WhoKilledWho::WhoKillWho::reflect(StructBuilder<WhoKillWho>& s) {
    s.member("killer", &WhoKillWho::killer)
        .member("killed", &WhoKillWho::killed)
        .member("middleText", &WhoKillWho::middleText)
        .member("killerColor", &WhoKillWho::killerColor)
        .member("killedColor", &WhoKillWho::killedColor)
        .member("timer", &WhoKillWho::timer);
}

// "networkAddMessage" is the name send() calls remotely, so the two must stay the same;
// networkCallable() directly follows that op and applies to it.
void WhoKilledWho::reflect(TypeBuilder<WhoKilledWho>& t) {
    t.field("guiSkin", &WhoKilledWho::guiSkin)
        .field("rmm", &WhoKilledWho::rmm)
        .field("whoKillWho", &WhoKilledWho::whoKillWho)
        .field("feedOn", &WhoKilledWho::feedOn)
        .op("PlayerJoinedTeam", &WhoKilledWho::PlayerJoinedTeam)
        .op("PlayerLeftRoom", &WhoKilledWho::PlayerLeftRoom)
        .op("PlayerFellDown", &WhoKilledWho::PlayerFellDown)
        .op("AddKillNotification", &WhoKilledWho::AddKillNotification)
        .op("networkAddMessage", &WhoKilledWho::networkAddMessage)
        .networkCallable()
        .op("onPlayerLeft", &WhoKilledWho::onPlayerLeft)
        .op("onLeftRoom", &WhoKilledWho::onLeftRoom)
        .op("onJoinedRoom", &WhoKilledWho::onJoinedRoom)
        .op("onCreatedRoom", &WhoKilledWho::onCreatedRoom);
}

void WhoKilledWho::awake() {
    Gui::of(engine());
    rmm = Ref<RoomMultiplayerMenu>(gameObject()->getComponent<RoomMultiplayerMenu>());
}

bool WhoKilledWho::online() const { return rmm && rmm->online(); }

std::string WhoKilledWho::ownNickname() const { return service(engine()).nickname(); }

void WhoKilledWho::start() {
    if (online() && service(engine()).inRoom()) send(ownNickname(), "", "connected", "");
}

// Nothing is appended here: the sender's own line arrives through the remote call too, so adding
// it here would show it twice. Without a NetworkView on this object the notice is dropped.
void WhoKilledWho::send(const std::string& killer, const std::string& killed, const std::string& middle,
                        const std::string& team) {
    if (!online()) return;
    NetworkView* view = gameObject()->getComponent<NetworkView>();
    if (!view) return;
    view->rpc("networkAddMessage", rooms::Target::All, {killer, killed, middle, team});
}

void WhoKilledWho::PlayerJoinedTeam(const std::string& team) { send(ownNickname(), "", "joined " + team, ""); }
void WhoKilledWho::PlayerLeftRoom(const std::string& nickname) { send(nickname, "", "left", ""); }
void WhoKilledWho::PlayerFellDown(const std::string& nickname) { send(nickname, "", "fell down", ""); }

// The local player is the killer, and the team sent along is the killer's. Without a "TeamName"
// string it is "", which makeLine() turns into white names in "TDM".
void WhoKilledWho::AddKillNotification(const std::string& other) {
    const RoomPlayer me = service(engine()).localPlayer();
    auto team = me.props.find("TeamName");
    const std::string* name = team == me.props.end() ? nullptr : std::get_if<std::string>(&team->second);
    send(ownNickname(), other, "killed", name ? *name : "");
}

void WhoKilledWho::onPlayerLeft(int actor) {
    // One notice for everybody: the master's.
    RoomService& r = service(engine());
    if (!online() || !r.isMasterClient()) return;
    // The service has already let the player go; the ranking of the last physics step still
    // holds it.
    std::string nick = r.nicknameOf(actor);
    // The ranking supplies the name only if the service no longer knows it. If neither does, the
    // notice names the actor, as "#7" for actor 7.
    for (const RoomPlayer& p : rmm->allPlayers)
        if (nick.empty() && p.actor == actor) nick = p.nickname;
    PlayerLeftRoom(nick.empty() ? "#" + std::to_string(actor) : nick);
}

// The old room's lines go at once, and the feed stays off until onJoinedRoom() or onCreatedRoom()
// turns it on.
void WhoKilledWho::onLeftRoom() {
    whoKillWho.clear();
    feedOn = false;
}

WhoKilledWho::WhoKillWho WhoKilledWho::makeLine(const std::string& killer, const std::string& killed,
                                                const std::string& middle, const std::string& teamName,
                                                const std::string& gameMode, const std::string& firstTeam,
                                                Color firstColor, Color secondColor) {
    // Outside "TDM" both names keep the first team's colour. In it the killer gets the colour of
    // teamName and the killed the other one: with "A" as the first team, a kill by "B" shows the
    // killer in the second colour and the killed in the first. Any other non-empty name counts as
    // the second team.
    WhoKillWho line{killer, killed, middle, firstColor, firstColor, kLineSeconds};
    if (gameMode == "TDM") {
        if (teamName.empty()) {
            line.killerColor = line.killedColor = Color{1, 1, 1, 1};
        } else if (teamName == firstTeam) {
            line.killedColor = secondColor;
        } else {
            line.killerColor = secondColor;
            line.killedColor = firstColor;
        }
    }
    return line;
}

void WhoKilledWho::append(std::vector<WhoKillWho>& lines, WhoKillWho line) {
    lines.push_back(std::move(line));
    if (lines.size() > kMaxLines) lines.erase(lines.begin());
}

void WhoKilledWho::networkAddMessage(const ValueArray& args) {
    if (!rmm) return;
    append(whoKillWho, makeLine(text(args, 0), text(args, 1), text(args, 2), text(args, 3), rmm->gameMode,
                                rmm->team_1.teamName, rmm->team_1_Color, rmm->team_2_Color));
}

void WhoKilledWho::update() {
    const float dt = static_cast<float>(engine().time().deltaTime);
    // Lines age while the feed is off too, so they do not wait for it to be shown.
    for (WhoKillWho& l : whoKillWho) l.timer -= dt;
    std::erase_if(whoKillWho, [](const WhoKillWho& l) { return l.timer <= 0; });
}

void WhoKilledWho::onGUI() {
    if (!feedOn || whoKillWho.empty()) return;
    Gui& gui = Gui::of(engine());
    if (guiSkin) gui.setSkin(guiSkin.get());
    const float w = gui.screenWidth();
    // Takes the right end of the screen: at a width of 1400 the area starts at 1000 and is 400
    // wide.
    gui.beginArea({w - w / 3.5f, 85, w / 3.5f, 400});
    const Color faint{1, 1, 1, 0.65f};
    for (const WhoKillWho& l : whoKillWho) {
        gui.setColor(faint);
        const GuiStyle box = gui.style("box");
        gui.beginHorizontal(&box);
        gui.flexibleSpace();
        gui.setColor(l.killerColor);
        gui.layoutLabel(l.killer);
        gui.space(5);
        gui.setColor(faint);
        gui.layoutLabel(l.middleText);
        gui.space(5);
        gui.setColor(l.killedColor);
        gui.layoutLabel(l.killed);
        gui.space(10);
        gui.endHorizontal();
    }
    gui.endArea();
}

}  // namespace pb
