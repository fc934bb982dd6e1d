#pragma once
// A full-screen dim panel with a line of text and a spinner, drawn over everything while its
// object is active: for waits the player cannot act through.
#include "engine/core/Component.h"

#include <string>

namespace pb {

class UIOverlay : public Component {
    PB_COMPONENT(UIOverlay)
public:
    std::string text;
    float dim = 0.6f;  // opacity of the black panel

    static void reflect(TypeBuilder<UIOverlay>& t);
};

}  // namespace pb
