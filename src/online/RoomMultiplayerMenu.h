#pragma once
// The room manager of a level played online: it joins the local player to the match, spawns its
// pet over the network at a spawn point, keeps the player's properties, spawns food at the
// level's food points, runs the round clock from the room's reference time on the service's
// clock, ranks the players, ends the round with the winner and leaves for the menu. It draws the
// room's HUD (RoomMultiplayerMenu_hud.cpp). In single play it does nothing.
#include "engine/core/Component.h"
#include "engine/gui/GuiSkin.h"
#include "platform/rooms/RoomService.h"

#include <string>
#include <string_view>
#include <vector>

namespace pb {

using Captions = std::vector<std::string>;  // one per language index, 0 .. 9

class RoomMultiplayerMenu : public Component {
    PB_COMPONENT(RoomMultiplayerMenu)
public:
    struct Team {
        PB_STRUCT(Team)
        std::string teamName;
        std::vector<Ref<GameObject>> spawnPoints;
        static void reflect(StructBuilder<Team>& s);
    };

    // ---- configuration ----
    std::string playerPrefab = "Player";  // the player object template, network-created
    std::string foodPrefab = "CatMeal";
    Ref<GameObject> roomCamera;  // the overview camera, on while no local pet exists
    Team team_1, team_2;
    Color team_1_Color{0, 1, 1, 1}, team_2_Color{1, 0.92f, 0.016f, 1};
    std::vector<Ref<GameObject>> bodyNaZradlo;  // food points
    float petGravity = 0;                       // the level's tuned gravity for the spawned pet; 0 keeps the template's
    Ref<GuiSkin> guiSkin;
    std::string ruskyFont = "cyrillic", CartoonFont = "regular";
    std::string blackScreen = "black";  // drawn over everything, tinted black, for the fade

    // ---- run time ----
    Ref<GameObject> Player;  // the local player object
    Ref<GameObject> kocka;   // the local pet's body, once spawned
    Ref<GameObject> enableHelper;
    Ref<GameObject> zradloGameobject;
    std::vector<Ref<GameObject>> allSpawnPoints;
    std::vector<RoomPlayer> allPlayers;  // by score, rebuilt every physics step
    int roundDuration = 0;
    float referenceTime = 0;
    float currentRoundTime = 0;
    std::string gameMode;
    bool roundEnded = false;
    bool delayAction = true;
    int team1Score = 0, team2Score = 0;
    std::string leadingPlayer;
    std::string finalText;
    float updateRate = 5;
    float nextUpdateTime = 0;
    bool isPaused = false;
    bool joined = false;
    bool playerList = true;
    int fadeDir = 0;
    float fadeValue = 0;
    Vec2 scroll3{0, 0};
    bool refTimeKnown = false;  // the round clock runs only once the round's start is known
    std::string failureText;    // why the room is being left, shown during the fade
    Captions polePrekladu1, polePrekladu2, polePrekladu3, polePrekladu4, polePrekladu5, polePrekladu6, polePrekladu7;

    static void reflect(TypeBuilder<RoomMultiplayerMenu>& t);
    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onGUI() override;

    bool online() const { return online_; }

    // ---- operations ----
    void pausezovat();
    void DestroyZradlo(GameObject* food);
    void zradlo();  // the food spawner
    void JoinMatch();
    void LeaveRoom();
    void endDelay() { delayAction = false; }

    // ---- the room service's notifications ----
    void onDisconnectedFromServer(const std::string& reason);
    void onLeftRoom();
    void onRoomPropertiesChanged();

    // ---- rules, on their own for tests ----
    // Score order: 0 when either lacks "Kills", else b's "Kills" minus a's.
    static int compareScore(const RoomPlayer& a, const RoomPlayer& b);
    // Sorts by score, best first; players that compare equal keep their order.
    static void rankPlayers(std::vector<RoomPlayer>& players);
    static std::string clockText(float remainingSeconds);
    static std::string winnerText(const std::string& leader) { return leader + " is Winner... Restarting"; }
    // Seconds between food items of one client on this map.
    static float foodInterval(std::string_view scene);
    static Vec3 foodPosition(Vec3 point, int dx, int dz) { return {point.x + dx, point.y, point.z + dz}; }
    // Seconds left of a round that started at `reference` on the service's clock.
    static float remaining(float reference, double serviceTime, int duration) {
        return static_cast<float>(reference - serviceTime + duration);
    }
    // Why the room was left, for the HUD, by language index; "" outside 0..9.
    static std::string connectionLostText(int language);
    static std::string roomClosedText(int language);

private:
    RoomService& rooms() const;
    int language() const;
    void spawnPlayer(const std::string& teamName);
    void swapTeams(const std::string& teamName);
    void setPlayerProperty(const char* key, rooms::Value value);
    void setRoomProperty(const char* key, rooms::Value value);
    void takeReferenceTime();
    void rank();
    void leaveForMenu();
    Routine roundEnd();
    Routine loadScene(std::string scene);
    // The HUD (RoomMultiplayerMenu_hud.cpp).
    void drawHud();
    void drawPauseWindow();
    void drawPlayerRow(const RoomPlayer& p, bool withScore);

    bool online_ = false;
    bool leaving_ = false;
};

}  // namespace pb
