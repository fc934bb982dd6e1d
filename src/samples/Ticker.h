#pragma once
// A debugging component: counts ticks of a repeating timer, and stops at a limit.
#include "engine/core/Component.h"

namespace pb {

class Ticker : public Component {
    PB_COMPONENT(Ticker)
public:
    float rate = 1;
    float delay = 0;
    int ticks = 0;
    int limit = 0;  // 0: no limit

    static void reflect(TypeBuilder<Ticker>& t);

    void start() override;
    void tick();
    void stop() { cancelInvoke("tick"); }
};

}  // namespace pb
