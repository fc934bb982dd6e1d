#pragma once
// Reads the device's memory size when its scene starts and saves it as "ram" for the quality
// slider, which must therefore run after it.
#include "engine/core/Component.h"

namespace pb {

class GetMemory : public Component {
    PB_COMPONENT(GetMemory)
public:
    int memory = 0;  // megabytes
    static void reflect(TypeBuilder<GetMemory>& t);
    void start() override;
};

}  // namespace pb
