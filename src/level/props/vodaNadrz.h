#pragma once
// The effect of scratching a printer or drinking from a water cooler: particles for a while, a
// burnt look, and for the printer a new name so that it is not offered again.
#include "engine/core/Component.h"

#include <string>

namespace pb {

class Renderer;

class vodaNadrz : public Component {
    PB_COMPONENT(vodaNadrz)
public:
    Ref<GameObject> partikly;  // the particle object
    std::string burnMat;       // a material asset
    Ref<Renderer> bottle;      // optional

    static constexpr double kPrinterEffect = 20, kTankEffect = 7;

    static void reflect(TypeBuilder<vodaNadrz>& t);

    void funkce();
    void konec();
};

}  // namespace pb
