#pragma once
// The room's notice feed: short lines ("DOG 12 connected", "Rex left") sent to every player in
// the room and shown at the right for 30 s, at most five at once.
#include "engine/core/Component.h"
#include "engine/gui/GuiSkin.h"

#include <string>
#include <vector>

namespace pb {

class RoomMultiplayerMenu;
class NetworkView;

class WhoKilledWho : public Component {
    PB_COMPONENT(WhoKilledWho)
public:
    struct WhoKillWho {
        PB_STRUCT(WhoKillWho)
        std::string killer, killed, middleText;
        Color killerColor, killedColor;
        float timer = 0;
        static void reflect(StructBuilder<WhoKillWho>& s);
    };

    Ref<GuiSkin> guiSkin;
    Ref<RoomMultiplayerMenu> rmm;
    std::vector<WhoKillWho> whoKillWho;
    bool feedOn = true;

    static constexpr size_t kMaxLines = 5;
    static constexpr float kLineSeconds = 30;

    static void reflect(TypeBuilder<WhoKilledWho>& t);
    void awake() override;
    void start() override;
    void update() override;
    void onGUI() override;

    // Messages by name.
    void PlayerJoinedTeam(const std::string& team);
    void PlayerLeftRoom(const std::string& nickname);
    void PlayerFellDown(const std::string& nickname);
    void AddKillNotification(const std::string& other);
    // The remote call: killer, killed, middle text, team name.
    void networkAddMessage(const ValueArray& args);
    // The line as a client shows it, in this game mode.
    static WhoKillWho makeLine(const std::string& killer, const std::string& killed, const std::string& middle,
                               const std::string& teamName, const std::string& gameMode, const std::string& firstTeam,
                               Color firstColor, Color secondColor);
    // Appends, dropping the oldest beyond five.
    static void append(std::vector<WhoKillWho>& lines, WhoKillWho line);

    // The room service's notifications.
    void onPlayerLeft(int actor);
    void onLeftRoom();
    void onJoinedRoom() { feedOn = true; }
    void onCreatedRoom() { feedOn = true; }

private:
    void send(const std::string& killer, const std::string& killed, const std::string& middle, const std::string& team);
    bool online() const;
    std::string ownNickname() const;
};

}  // namespace pb
