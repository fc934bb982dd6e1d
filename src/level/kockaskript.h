#pragma once
// The player's pet in a level: movement and jumping, the level's set-up and quest board, quest
// events, level end, and the pet's actions. One component; its code is split by concern:
//   kockaskript.cpp             registration and the frame step
//   kockaskript_controller.cpp  movement, jumping, animator parameters
//   kockaskript_board.cpp       level set-up and the quest board
//   kockaskript_events.cpp      quest events (contacts, eating, breakage)
//   kockaskript_end.cpp         level end and rewards
//   kockaskript_scratch.cpp     scratching and the scratch finisher
#include "engine/core/Component.h"
#include "engine/core/Object.h"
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
    void controllerAwake();   // when the pet is created
    void controllerUpdate();  // the movement step, once a frame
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
