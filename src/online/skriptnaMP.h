#pragma once
// The player object's local-or-remote switch and its stream. At start the copy of the local
// player keeps its camera rig, joystick rig and HUD; every other copy switches them off, stops
// the pet controller and the online pet half on its body, and is drawn from the stream: the
// animation flags, the six cosmetic indices and the board the pet took or left.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "platform/rooms/NetworkStream.h"

#include <string>

namespace pb {

class Animator;
class kockaskript;
class NetworkView;

class skriptnaMP : public Component, public NetworkObserved {
    PB_COMPONENT(skriptnaMP)
public:
    Ref<GameObject> kamera, easy, ngui;
    Ref<Animator> animator;
    Ref<kockaskript> kocka;
    int skinn = 0, hat = 0, vlajky = 0, obojky = 0, privesky = 0, brejle = 0;
    std::string skateName = "Zadnyskate";
    Vec3 PoziceSkatuVector{0};
    float yRotaceSkate = 0;

    static void reflect(TypeBuilder<skriptnaMP>& t);
    void awake() override;
    void start() override;
    void onSerializeNetworkView(NetworkStream& stream) override;

    void SkateName(const std::string& skate) { skateName = skate; }
    void SkatePozice(Vec3 p) { PoziceSkatuVector = p; }
    void SkateRotace(float y) { yRotaceSkate = y; }

    // The pendant that is streamed: none without a collar.
    static int streamedPendant(int collar, int pendant) { return collar != 0 ? pendant : 0; }
    // Switches the received cosmetics on the controller's lists: the hats one at a time, the
    // other lists only on. An index outside its list changes nothing.
    static void applyCosmetics(kockaskript& k, int skin, int hat, int flag, int collar, int pendant, int glasses);

    bool isMine() const;

private:
    NetworkView* view() const;
};

}  // namespace pb
