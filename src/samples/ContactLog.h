#pragma once
// A debugging component: one log line per contact its object receives, so that scenario
// scripts can check them with `log contains`.
//   contact trigger-enter SELF OTHER     contact trigger-exit SELF OTHER
//   contact collision-enter SELF OTHER SPEED (relative speed, one decimal)
//   contact collision-exit SELF OTHER
// Stays are not logged: they come every step.
#include "engine/core/Component.h"

#include <string>

namespace pb {

class ContactLog : public Component {
    PB_COMPONENT(ContactLog)
public:
    static void reflect(TypeBuilder<ContactLog>& t);

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void onCollisionEnter(const Collision& c) override;
    void onCollisionExit(const Collision& c) override;
    // A line of the script's own, to tell where a run of contacts begins.
    void mark(const std::string& text);
};

}  // namespace pb
