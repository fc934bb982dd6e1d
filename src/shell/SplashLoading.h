#pragma once
// The splash scene's one job: hand over to the loading scene (build index 1) at once.
#include "engine/core/Component.h"

namespace pb {

class SplashLoading : public Component {
    PB_COMPONENT(SplashLoading)
public:
    static void reflect(TypeBuilder<SplashLoading>& t);
    void start() override;
};

}  // namespace pb
