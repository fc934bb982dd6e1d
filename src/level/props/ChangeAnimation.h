#pragma once
// A person who reacts to the pet: when it comes near, the person sits down and says something,
// then waits three seconds before reacting again.
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace pb {

class ChangeAnimation : public Component {
    PB_COMPONENT(ChangeAnimation)
public:
    Ref<GameObject> Animace;        // the animated character
    std::vector<std::string> klip;  // sound clips, one picked at random
    bool pauza = false;

    static constexpr float kFade = 0.25f;
    static constexpr double kPause = 3;

    static void reflect(TypeBuilder<ChangeAnimation>& t);
    void onTriggerEnter(Collider& other) override;
    void konecPauzy();
};

}  // namespace pb
