#pragma once
// Health of a player object: touch damage from tagged hazards, damage calls over the network,
// the camera shake and health label of a hit, death into a ragdoll copy with the network removal
// of the object, and the team-swap effect.
//
// A damage call names its player and the room service stamps its real sender; this copy takes
// one only when the named player sent it and it is the object's owner (the one damage call the
// game makes is the owner's own fall), so that no other client changes a pet's health.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UILabel.h"

#include <string>
#include <vector>

namespace pb {

class Collider;
class NetworkView;
class RoomMultiplayerMenu;

class PlayerDamage : public Component {
    PB_COMPONENT(PlayerDamage)
public:
    struct HitBox {
        PB_STRUCT(HitBox)
        Ref<Collider> box;
        float damage = 0;
        static void reflect(StructBuilder<HitBox>& s);
    };

    float hp = 100;
    float currentHp = 0;
    Ref<UILabel> zivoty;
    std::string ragdoll;  // prefab of the dead body; none when empty
    std::vector<HitBox> hitBoxes;
    bool disableDamage = false;
    bool weKilled = false;
    Quat camRot{1, 0, 0, 0}, camDefaultRotation{1, 0, 0, 0};
    float fadeValue = 0, fadeValueB = 0;
    Ref<RoomMultiplayerMenu> rmm;
    Ref<GameObject> networkObject;

    static void reflect(TypeBuilder<PlayerDamage>& t);
    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;

    // The health a touch of an object with this tag takes; 0 for other tags.
    static float touchDamage(const std::string& tag);
    // The health a received damage value takes: truncated, then a tenth by integer division.
    static int networkDamage(float damage) { return static_cast<int>(damage) / 10; }

    void applyTouchDamage(float damage);
    void SwapTeams();
    void TotalDamage(float damage);
    void ApplyFallDamage(float damage);
    void DoDamage(const ValueArray& args);
    void DoSwapTeams();
    void shake();
    void shakeBack();
    void removeOverNetwork();

    bool isMine() const;

private:
    NetworkView* view() const;
    void showHealth();
    GameObject* dropRagdoll();
    void addToProperty(bool room, const std::string& key, int by);
};

}  // namespace pb
