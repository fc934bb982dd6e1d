#pragma once
// The player's pet in a level: movement and jumping, the level's set-up and quest board, quest
// events, level end, and the pet's actions. One component; its code is split by concern:
//   kockaskript.cpp             registration and the frame step
//   kockaskript_controller.cpp  movement, jumping, animator parameters
//   kockaskript_board.cpp       level set-up and the quest board
//   kockaskript_events.cpp      quest events (contacts, eating, breakage)
//   kockaskript_end.cpp         level end and rewards
//   kockaskript_scratch.cpp     scratching and the scratch finisher
#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UISlider.h"
#include "level/DurationTimer.h"

namespace pb {

class kockaskript : public Component {
    PB_COMPONENT(kockaskript)
public:
    static void reflect(TypeBuilder<kockaskript>& t);

    void awake() override;
    void start() override;
    void update() override;

    // ---- Movement and jumping (kockaskript_controller.cpp) -------------------------------------
    Ref<Joystick> joystick;     // forward axis; its vertical speed is the forward speed factor
    Ref<UISlider> skokSlider;   // shows the jump charge
    Ref<UISlider> SliderSkok;   // second charge display; may be absent
    Ref<CharacterController> controller;  // the carrier's, found when the pet is created
    float silaSkoku = 0;        // jump charge, 0..1
    bool skokk = false;         // launched and not landed
    bool skokkk = false;        // requested; blocks charging and a second request until landing
    bool skakani = false;       // jump pressed and not landed since (read by the online sync)
    bool skakani2 = false;
    bool movement = false;      // the stick is dragged (read by the online sync)
    float jumpSpeedNew = 6;     // launch speed of the next jump
    float gravity = 2;          // per-level gravity factor
    Vec3 moveDirection{0};      // own velocity; y is the vertical speed
    float speedCoefficient = 0; // forward multiplier, 1..2.7 after the first frame
    float accelerationSpeed = 0.6f;
    float speed = 0.6f;         // kept for level data; no effect
    float jumpSpeed = 0.8f;     // kept for level data; no effect
    DurationTimer Jumptimer;    // 0.2 s from each launch request
    bool trampoline = false;    // bounce mode
    bool kolotoc = false;       // riding the carousel
    bool naSkatu = false;       // riding a skateboard
    bool SkateRPCStart = true;  // within the first 0.5 s after creation
    Ref<GameObject> kocka;      // the body, tilted and re-parented on the carousel
    Ref<GameObject> rootKocka;  // online: the networked player's root
    Ref<GameObject> skluzavkaObjekt;  // online garden: the slide
    Ref<Animator> animation;

    void controllerAwake();   // when the pet is created
    void controllerStart();   // the controller's share of the level start
    // The movement step, once a frame: controllerMove, then controllerLanding. The level's own
    // per-frame work (completion test, countdown) belongs between the two.
    void controllerUpdate();
    void controllerMove();
    void controllerLanding();
    void zacatekSkok();  // charge the jump (jump button held, Space)
    void skok();         // request a jump (jump button released, Space)
    void pohyb();        // stick drag start
    void pohyb2();       // stick drag end
    void RPCSkate() { SkateRPCStart = false; }
    // The forward speed factor: the stick's vertical speed setting (1.2 on foot, 2 on a board).
    void setForwardSpeed(float factor);
    bool grounded() const;
    // ---- end of movement and jumping ------------------------------------------------------------

    // ---- Scratching (kockaskript_scratch.cpp) ---------------------------------------------------
    // ---- end of scratching ----------------------------------------------------------------------

    // ---- Level set-up and quest board (kockaskript_board.cpp) -----------------------------------
    // ---- end of level set-up and quest board ----------------------------------------------------

    // ---- Quest events (kockaskript_events.cpp) --------------------------------------------------
    // ---- end of quest events --------------------------------------------------------------------

    // ---- Level end and rewards (kockaskript_end.cpp) --------------------------------------------
    // ---- end of level end and rewards -----------------------------------------------------------

private:
    // Each concern registers its own fields and operations.
    static void reflectController(TypeBuilder<kockaskript>& t);
    static void reflectScratch(TypeBuilder<kockaskript>& t);
    static void reflectBoard(TypeBuilder<kockaskript>& t);
    static void reflectEvents(TypeBuilder<kockaskript>& t);
    static void reflectEnd(TypeBuilder<kockaskript>& t);
};

}  // namespace pb
