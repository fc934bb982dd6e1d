/*
 * Plays clips for one object by starting voices in the engine's AudioMixer. The source remembers
 * only the id of its own clip's voice, with 0 for none; one-shots are started without keeping
 * their ids. That is why play() replaces just the main clip, while stop() removes voices by source
 * and so reaches the one-shots too. Position and playing state are asked of the mixer each time,
 * and update() copies the position into the reflected time field.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace pb {

PB_REGISTER(AudioSource);

void AudioSource::reflect(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("clipLength", &AudioSource::clipLength)
        .field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("ignoreListenerVolume", &AudioSource::ignoreListenerVolume)
        .field("pitch", &AudioSource::pitch)
        .field("time", &AudioSource::time)
        .op("play", &AudioSource::play)
        .op("stop", &AudioSource::stop)
        .op("playOneShot", [](AudioSource& s, const std::string& clip) { s.playOneShot(clip); });
}

// An empty result means valid. The catalogue is consulted only for a named clip without its own
// clipLength, so such sources load without it.
std::string AudioSource::validateLoaded() const {
    if (!(pitch > 0)) return "pitch must be above 0";
    if (volume < 0 || volume > 1) return "volume must lie within 0..1";
    if (clip.empty() || clipLength > 0) return {};
    AudioMixer& mixer = engine().module<AudioMixer>();
    if (mixer.clip(clip)) return {};
    // A broken catalogue makes its clips look unknown, so its own error is reported in preference
    // to the generic reason.
    const std::string& bad = mixer.catalogueError();
    return "unknown sound clip \"" + clip + "\" (" + (bad.empty() ? "not in sounds.json and no clipLength" : bad) + ")";
}

std::optional<float> AudioSource::lengthOf(const std::string& clipName, bool useOwnLength) const {
    if (useOwnLength && clipLength > 0) return clipLength;
    if (const SoundClip* c = engine().module<AudioMixer>().clip(clipName)) return c->length;
    logf("audio source {}: unknown sound clip \"{}\"", gameObject()->path(), clipName);
    return std::nullopt;
}

void AudioSource::start() {
    if (playOnAwake && !clip.empty()) play();
}

void AudioSource::update() { time = static_cast<float>(playTime()); }

// Voices live in the mixer and would play on after the source is disabled, so they are removed
// explicitly.
void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() { stop(); }

bool AudioSource::play() {
    AudioMixer& mixer = engine().module<AudioMixer>();
    // Only the previous main voice is stopped; one-shots keep playing. The id is cleared before
    // the checks below, so a failed play() leaves the source silent with time 0.
    if (voice_) mixer.stop(voice_);
    voice_ = 0;
    time = 0;
    if (!isActiveAndEnabled()) return false;
    auto length = lengthOf(clip, true);
    if (!length) return false;
    voice_ = mixer.start(*this, clip, *length, 1, pitch, loop, false);
    return true;
}

void AudioSource::stop() {
    // Without a mixer there are no voices to stop, and only the fields need resetting.
    if (AudioMixer* mixer = engine().findModule<AudioMixer>()) mixer->stopAll(*this);
    voice_ = 0;
    time = 0;
}

bool AudioSource::playOneShot(const std::string& clipName, float volumeScale) {
    if (!isActiveAndEnabled()) return false;
    // The source's clipLength describes its own clip, so it applies to a one-shot only when the
    // names match; other clips need a catalogue entry.
    auto length = lengthOf(clipName, clipName == clip);
    if (!length) return false;
    engine().module<AudioMixer>().start(*this, clipName, *length, volumeScale, pitch, false, true);
    return true;
}

bool AudioSource::isPlaying() const {
    const AudioMixer* mixer = engine().findModule<AudioMixer>();
    return voice_ && mixer && mixer->isPlaying(voice_);
}

double AudioSource::playTime() const {
    const AudioMixer* mixer = engine().findModule<AudioMixer>();
    if (!voice_ || !mixer) return 0;
    return mixer->clipTime(voice_).value_or(0);
}

float AudioSource::effectiveVolume() const {
    // The master volume is a plain static that code can set to anything, so it is clamped here on
    // each read.
    float listener = ignoreListenerVolume ? 1.0f : std::clamp(AudioListener::volume, 0.0f, 1.0f);
    return std::clamp(volume, 0.0f, 1.0f) * listener;
}

GameObject* AudioSource::playClipAtPoint(Engine& engine, const std::string& clipName, const Vec3& position,
                                         float volume) {
    GameObject* g = engine.createObject("One shot audio");
    g->transform().setPosition(position);
    auto* s = g->addComponent<AudioSource>();
    // Left on, start() would call play() a second time and restart the clip.
    s->playOnAwake = false;
    s->clip = clipName;
    s->volume = std::clamp(volume, 0.0f, 1.0f);
    // Nothing will sound, so the object just created is destroyed instead of being left in the
    // scene.
    if (!s->play()) {
        engine.destroy(g);
        return nullptr;
    }
    // Dividing by pitch turns clip seconds into game seconds, matching the mixer's end test. A 1.5
    // second clip at the default pitch of 1 keeps the object for 1.5 seconds.
    engine.destroy(g, s->lengthOf(clipName, false).value_or(0) / s->pitch);
    return g;
}

}  // namespace pb
