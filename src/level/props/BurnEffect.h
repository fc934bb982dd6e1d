#pragma once
// Something a candle sets alight: three seconds after a candle touches it, it looks burnt.
#include "engine/core/Component.h"

#include <string>

namespace pb {

class BurnEffect : public Component {
    PB_COMPONENT(BurnEffect)
public:
    std::string burnMat;  // a material asset

    static constexpr double kDelay = 3;

    static void reflect(TypeBuilder<BurnEffect>& t);
    void onTriggerEnter(Collider& other) override;
    void burn();
};

}  // namespace pb
