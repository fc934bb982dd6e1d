#pragma once
// Switches its renderer between materials, from buttons or animation events.
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace pb {

class MaterialChange : public Component {
    PB_COMPONENT(MaterialChange)
public:
    std::vector<std::string> mats;  // material assets: [0] custom, [1] unlit
    int index = 0;

    static void reflect(TypeBuilder<MaterialChange>& t);

    void custom();
    void unlit();
    // Registered as "start": an operation of that name, not the engine's start; nothing calls it.
    void startMaterial();

private:
    void use(int i);
};

}  // namespace pb
