#pragma once
// Switches on a promo object.
#include "engine/core/Component.h"

#include <vector>

namespace pb {

class CrossPromotion : public Component {
    PB_COMPONENT(CrossPromotion)
public:
    std::vector<Ref<GameObject>> AdsArray;
    static void reflect(TypeBuilder<CrossPromotion>& t);
    void CallCrossPromoAd();
};

}  // namespace pb
