// RoomMultiplayerMenu: the room's HUD, drawn every GUI pass - the pause button, the goal line,
// the round clock, the leader, the ranked player list, the pause window, the result, the fade.
#include "ads/Handler.h"
#include "engine/core/Engine.h"
#include "engine/gui/Gui.h"
#include "online/RoomMultiplayerMenu.h"
#include "shell/Language.h"

namespace pb {

namespace {

// Tints for the rows: yellow marks the row whose nickname is the local player's, white the others;
// green is for the headings in the pause window.
constexpr Color kWhite{1, 1, 1, 1}, kYellow{1, 0.92f, 0.016f, 1}, kGreen{0, 1, 0, 1};

// Gives an empty caption for a language index outside the table, so an unfilled table or an
// unknown language draws blank text. The empty string is static because the result is a reference
// and must outlive the call.
const std::string& at(const Captions& c, int language) {
    static const std::string none;
    return language >= 0 && language < static_cast<int>(c.size()) ? c[static_cast<size_t>(language)] : none;
}

// Null when the player lacks the property. The pointer leads into the player's own table, so it
// holds only while that table is left unchanged.
const rooms::Value* prop(const RoomPlayer& p, const char* key) {
    auto it = p.props.find(key);
    return it == p.props.end() ? nullptr : &it->second;
}

std::string number(const rooms::Value& v) {
    if (const int32_t* n = std::get_if<int32_t>(&v)) return std::to_string(*n);
    return rooms::describe(v);
}

// A player counts as a spectator only when "TeamName" holds a string equal to "Spectators".
// Without the property, or with another kind of value in it, the player is listed among the
// others.
bool spectator(const RoomPlayer& p) {
    const rooms::Value* team = prop(p, "TeamName");
    const std::string* s = team ? std::get_if<std::string>(team) : nullptr;
    return s && *s == "Spectators";
}

}  // namespace

void RoomMultiplayerMenu::onGUI() {
    if (!online_) return;
    drawHud();
}

// The button style: the skin's, in the font of the player's language.
static GuiStyle buttonStyle(const Gui& gui, const RoomMultiplayerMenu& m, int language) {
    GuiStyle s = gui.style("button");
    s.font = language == kRussian ? m.ruskyFont : m.CartoonFont;
    return s;
}

void RoomMultiplayerMenu::drawPlayerRow(const RoomPlayer& p, bool withScore) {
    Gui& gui = Gui::of(engine());
    gui.setColor(p.nickname == rooms().nickname() ? kYellow : kWhite);
    const GuiStyle box = gui.style("box");
    gui.beginHorizontal(&box);
    gui.layoutLabel(p.nickname, {.width = 150});
    // A property the player lacks leaves out its cell instead of showing a zero. The flexible
    // space below takes up the rest of the row and pushes the ping to its right end.
    if (withScore)
        if (const rooms::Value* kills = prop(p, "Kills")) gui.layoutLabel("SCORE: " + number(*kills), {.width = 115});
    gui.flexibleSpace();
    if (const rooms::Value* ping = prop(p, "Ping")) gui.layoutLabel("PING: " + number(*ping));
    gui.endHorizontal();
}

void RoomMultiplayerMenu::drawHud() {
    Gui& gui = Gui::of(engine());
    const int lang = language();
    const float w = gui.screenWidth(), h = gui.screenHeight();
    const int wi = static_cast<int>(w), hi = static_cast<int>(h);
    const GuiStyle button = buttonStyle(gui, *this, lang);
    if (guiSkin) gui.setSkin(guiSkin.get());
    gui.setFont(lang == kRussian ? ruskyFont : CartoonFont);

    // 1. The pause button.
    gui.beginArea({20, 5, 200, 35});
    if (gui.layoutButton(at(polePrekladu1, lang), {.width = 150, .height = 35}, &button)) pausezovat();
    gui.endArea();
    // 2. The goal line.
    gui.label({20, 90, 190, 20}, at(polePrekladu5, lang));
    // 3. The pause window.
    gui.setColor({1, 1, 1, 0.7f});
    // Halving as integers keeps the window on whole pixels: on a 1280 by 720 screen its corner is
    // at 640 - 300 = 340 across and 360 - 210 = 150 down.
    if (isPaused)
        gui.window(
            0, {static_cast<float>(wi / 2 - 300), static_cast<float>(hi / 2 - 210), 600, 500},
            [this](int) { drawPauseWindow(); }, "");
    // 4. The round clock and 5. the leader, top centre: below the small banner while it shows
    // there, so that both stay readable.
    const Handler* ads = Handler::find(engine());
    // With a banner 50 high the clock moves from 5 to 55 and the leader from 35 to 85; without an
    // ads handler nothing moves.
    const float top = ads ? ads->TopBannerHeight() : 0;
    gui.box({static_cast<float>(wi / 2 - 90), 5 + top, 100, 30}, clockText(currentRoundTime));
    gui.setColor(kWhite);
    gui.box({static_cast<float>(wi / 2 - 150), 35 + top, 220, 30}, at(polePrekladu2, lang) + leadingPlayer);
    // 6. The players by score; spectators only in the pause window.
    gui.beginArea({w - 270, 0, 270, 500});
    for (const RoomPlayer& p : allPlayers)
        if (!spectator(p)) drawPlayerRow(p, true);
    gui.endArea();
    // 7. The result; or why the room is being left.
    gui.setColor(kWhite);
    if (roundEnded) gui.box({static_cast<float>(wi / 2 - 200), static_cast<float>(hi / 2 - 100), 400, 30}, finalText);
    else if (!failureText.empty())
        gui.box({static_cast<float>(wi / 2 - 200), static_cast<float>(hi / 2 - 100), 400, 30}, failureText);
    // 8. The fade.
    if (fadeDir == 1) {
        // Over everything drawn this pass, the notice feed's and this HUD's own areas too.
        const int depth = gui.depth();
        gui.setDepth(-100);
        // The fade grows by fifteen times the frame time on each pass and stops at 1: at 1/60 s
        // that is 0.25 a pass, so full black takes four passes.
        fadeValue = std::clamp(fadeValue + static_cast<float>(engine().time().deltaTime) * 15, 0.f, 1.f);
        gui.setColor({0, 0, 0, fadeValue});
        gui.drawTexture({0, 0, w, h}, blackScreen);
        gui.setColor(kWhite);
        // Drawn after the black so that it stays visible. The failure text is repeated below it
        // for the same reason: the black covers the box drawn earlier.
        gui.label({static_cast<float>(wi / 2 - 75), static_cast<float>(hi / 2 - 15), 150, 30}, "Loading...");
        if (!failureText.empty())
            gui.label({static_cast<float>(wi / 2 - 200), static_cast<float>(hi / 2 + 20), 400, 30}, failureText);
        gui.setDepth(depth);
    }
}

void RoomMultiplayerMenu::drawPauseWindow() {
    Gui& gui = Gui::of(engine());
    const int lang = language();
    const GuiStyle button = buttonStyle(gui, *this, lang);
    const GuiLayout size{.width = 200, .height = 35};
    gui.focusWindow(0);
    gui.space(10);
    gui.beginHorizontal();
    gui.setColor(kWhite);
    gui.space(205);
    gui.beginVertical();
    // The presses are just noted here and acted on after the scroll view is closed, so that
    // joining or leaving cannot change the state in the middle of the layout.
    bool join = gui.layoutButton(at(polePrekladu7, lang), size, &button);
    // Without a local pet the test stops before the button, which then takes no place in the
    // layout: there is no pet to go back to.
    bool resume = kocka && gui.layoutButton(at(polePrekladu6, lang), size, &button);
    bool leave = gui.layoutButton(at(polePrekladu3, lang), size, &button);
    gui.setColor({0, 20, 0, 0.6f});
    if (gui.layoutButton(at(polePrekladu4, lang), size, &button)) playerList = true;
    gui.endVertical();
    gui.endHorizontal();
    gui.space(10);
    gui.beginHorizontal();
    gui.endHorizontal();
    gui.space(5);
    gui.setColor(kWhite);
    scroll3 = gui.beginScrollView(scroll3, {.width = 580, .height = 300});
    if (playerList) {
        gui.setColor({1, 1, 1, 0.8f});
        GuiStyle header = gui.style("label");
        header.textColor = kGreen;
        header.alignment = TextAlign::MiddleCenter;
        gui.layoutLabel("ALL PLAYERS", {}, &header);
        // Both lists walk the same ranked vector, so each keeps the score order.
        for (const RoomPlayer& p : allPlayers)
            if (!spectator(p)) drawPlayerRow(p, true);
        gui.setColor({1, 1, 1, 0.8f});
        gui.layoutLabel("- SPECTATORS -", {}, &header);
        for (const RoomPlayer& p : allPlayers)
            if (spectator(p)) drawPlayerRow(p, false);
    }
    gui.endScrollView();
    if (join) {
        JoinMatch();
    }
    if (resume) isPaused = false;
    if (leave) LeaveRoom();
}

}  // namespace pb
