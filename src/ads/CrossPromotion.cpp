#include "ads/CrossPromotion.h"

#include "engine/core/Engine.h"

namespace pb {

PB_REGISTER(CrossPromotion);

void CrossPromotion::reflect(TypeBuilder<CrossPromotion>& t) {
    t.field("AdsArray", &CrossPromotion::AdsArray).op("CallCrossPromoAd", &CrossPromotion::CallCrossPromoAd);
}

void CrossPromotion::CallCrossPromoAd() {
    // A draw from the half-open range 0..1: always the first entry.
    const size_t pick = 0;
    if (pick < AdsArray.size() && AdsArray[pick]) AdsArray[pick]->setActive(true);
}

}  // namespace pb
