#pragma once
// A developer aid: G saves a numbered screenshot into the user's data folder (not the working
// directory, which may be anywhere); Space held writes "space".
#include "engine/core/Component.h"

#include <string>

namespace pb {

class screenshots : public Component {
    PB_COMPONENT(screenshots)
public:
    int counter = 0;
    static void reflect(TypeBuilder<screenshots>& t);
    void update() override;
    // Where screenshot n goes: <user data>/pawbrook/screenshots/screen<n>.png.
    static std::string pathFor(int n);
};

}  // namespace pb
