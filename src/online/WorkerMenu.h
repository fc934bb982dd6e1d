#pragma once
// The lobby panel, drawn with the GUI over the menu while the menu's multiplayer view is open:
// the nickname and house name, join random, create house, the room list with a join button per
// room, the countdown and the online count. It keeps the connection up while open and reacts to
// the room service's answers; a created room loads the selected map for everyone.
#include "engine/core/Component.h"
#include "engine/gui/GuiSkin.h"
#include "engine/ui/UISprite.h"
#include "platform/rooms/RoomService.h"

#include <string>
#include <vector>

namespace pb {

class mainmenu;

using Captions = std::vector<std::string>;  // one per language index, 0 .. 9

class WorkerMenu : public Component {
    PB_COMPONENT(WorkerMenu)
public:
    bool play2 = false;  // the menu's multiplayer view is open: keep the connection up
    bool show = false;   // the panel is drawn
    std::string roomName = "myRoom";
    bool connectFailed = false;
    double timeToClearDialog = 0;  // game time at which the error text goes
    std::vector<std::string> poleNAzvuLevelu{"dum1", "dum2", "dum3",          "dum4",   "dum5",
                                             "dum6", "dum7", "dum1MPZahrada", "market", "kancelare"};
    int indexCheckboxu = 7;
    std::vector<Ref<UISprite>> sprity;  // one selection button per map
    Captions polePrekladu1, polePrekladu2, polePrekladu3, polePrekladu4, polePrekladu5, polePrekladu6;
    std::vector<rooms::RoomListing> allRooms;
    Vec2 WidthAndHeight{600, 400};
    Vec2 scrollPos{0, 0};
    Ref<GameObject> loadinglabel;
    Ref<GuiSkin> Skin;
    std::string ruskyFont = "cyrillic", CartoonFont = "regular";

    static void reflect(TypeBuilder<WorkerMenu>& t);
    void awake() override;
    void start() override;
    void update() override;
    void onGUI() override;

    const std::string& ErrorDialog() const { return errorDialog_; }
    void setErrorDialog(const std::string& text);

    // The level buttons a1 .. a10.
    void selectLevel(int index);
    // From the menu (mainmenu.play2 / play3).
    void openedFromMenu() { play2 = true; }
    void showPanel() { show = true; }
    void closedByMenu();

    // The room service's notifications.
    void onCreatedRoom();
    void onJoinedRoom();
    void onCreateRoomFailed(const ValueArray& cause);
    void onJoinRoomFailed(const ValueArray& cause);
    void onJoinRandomFailed(const ValueArray& cause);
    void onConnectionFailed(int status);
    void onDisconnectedFromServer(const std::string& reason);
    void onLevelLoadFailed(const std::string& scene);

    // The texts of the panel, by language index; "" outside 0..9.
    static std::string countdownLine(int language, float secondsLeft);
    static std::string onlineLine(int language, int playersOnline, int rooms);
    static std::string notConnectedText(int language);
    // Whether the map at this index is a scene of this build.
    bool mapAvailable(int index) const;
    // Whether the panel offers to create a house with this many rooms on the service.
    static bool offersCreate(int roomCount) { return roomCount <= 20; }

private:
    RoomService& rooms() const;
    int language() const;
    void showLoading(bool on);
    void joinRandom();
    void create();
    void join(const std::string& name);
    void drawConnected(RoomService& rooms, int language);
    std::string errorDialog_;
};

}  // namespace pb
