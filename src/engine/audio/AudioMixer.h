#pragma once
// The sound of one engine: the clip catalogue (<data>/sounds.json) and the list of voices that
// play. Headless there is no output, but the timing is exact: a voice plays from the game time it
// started at, at its pitch, until its clip's length has passed (a looping voice plays until
// stopped), so game time that stands still holds every sound. A window backend reads voices()
// and each voice's effective volume to drive a real mixer.
//
// sounds.json: { "clips": { "bark": 1.5, "click": 0.2 } }  (name -> length in seconds, above 0 and
// at most an hour)
#include "engine/core/Engine.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

class AudioSource;

struct SoundClip {
    std::string name;
    float length = 0;  // seconds, above 0
};

struct Voice {
    uint64_t id = 0;
    Ref<AudioSource> source;  // null for a source already gone
    std::string clip;
    double startTime = 0;  // game time
    float length = 0;
    float volumeScale = 1;  // a one-shot's scale; 1 for the source's own clip
    float pitch = 1;
    bool loop = false;
    bool oneShot = false;
};

// The longest clip a catalogue may list, in seconds.
inline constexpr double kMaxClipSeconds = 3600;

// Reads a catalogue. Errors: "LABEL: clips.bark: expected a length in seconds above 0, got -1".
bool parseSoundCatalogue(std::string_view json, const std::string& fileLabel,
                         std::map<std::string, SoundClip, std::less<>>& out, std::string& error);

class AudioMixer : public EngineModule {
public:
    explicit AudioMixer(Engine& engine);

    // A clip of the catalogue, read on first use; null when unknown (or the catalogue is bad:
    // see catalogueError()).
    const SoundClip* clip(std::string_view name);
    const std::string& catalogueError();
    // Adds or replaces a clip, for clips made in code.
    void defineClip(std::string name, float length);

    uint64_t start(AudioSource& source, std::string clip, float length, float volumeScale, float pitch, bool loop,
                   bool oneShot);
    void stop(uint64_t voice);
    void stopAll(const AudioSource& source);
    bool isPlaying(uint64_t voice) const;
    // Seconds into the clip (wrapped for loops); nullopt when the voice is not playing.
    std::optional<double> clipTime(uint64_t voice) const;

    // What plays now, in the order it started.
    std::vector<Voice> voices() const;
    // The voice's source volume x its scale x the listener's volume (unless the source ignores it).
    float effectiveVolume(const Voice& v) const;
    uint64_t startedCount() const { return nextId_ - 1; }

private:
    void loadCatalogue();
    bool ended(const Voice& v) const;
    const Voice* findVoice(uint64_t id) const;
    void prune();

    Engine& engine_;
    bool catalogueLoaded_ = false;
    std::string catalogueError_;
    std::map<std::string, SoundClip, std::less<>> clips_;
    std::vector<Voice> voices_;
    uint64_t nextId_ = 1;
};

}  // namespace pb
