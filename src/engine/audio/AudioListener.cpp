/*
 * Defines the master volume, shared process-wide and starting at full.
 */
#include "engine/audio/AudioListener.h"

namespace pb {

PB_REGISTER(AudioListener);

float AudioListener::volume = 1;

void AudioListener::reflect(TypeBuilder<AudioListener>& t) { t.staticField("volume", &AudioListener::volume); }

}  // namespace pb
