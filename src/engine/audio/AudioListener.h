#pragma once
// The ears of the scene. Its class-wide `volume` (0..1) is the master volume: it scales every
// source except those that ignore the listener's volume, whether or not a listener exists.
#include "engine/core/Component.h"

namespace pb {

class AudioListener : public Component {
    PB_COMPONENT(AudioListener)
public:
    static float volume;

    static void reflect(TypeBuilder<AudioListener>& t);
};

}  // namespace pb
