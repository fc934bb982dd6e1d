#pragma once
// Plays named clips. The clip's length comes from `clipLength` when it is above 0, otherwise from
// the catalogue (data/sounds.json). `pitch` (above 0) is read when a clip starts and speeds it up
// or slows it down. A source with playOnAwake plays its clip when it starts (its first frame).
// Disabling or destroying the source stops everything it plays.
#include "engine/core/Component.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pb {

class AudioSource : public Component {
    PB_COMPONENT(AudioSource)
public:
    std::string clip;
    float clipLength = 0;
    float volume = 1;  // 0..1
    bool loop = false;
    bool playOnAwake = true;
    bool ignoreListenerVolume = false;
    float pitch = 1;
    float time = 0;  // seconds into the clip; written by the source each frame, reading only

    static void reflect(TypeBuilder<AudioSource>& t);

    void start() override;
    void update() override;
    void onDisable() override;
    void onDestroy() override;
    std::string validateLoaded() const override;

    // Restarts the source's clip from 0. False (and a log line) when the clip is unknown.
    bool play();
    void stop();  // the clip and every one-shot
    // Plays a clip over whatever plays, once, at volume x volumeScale; `time` and `loop` do not
    // apply to it.
    bool playOneShot(const std::string& clipName, float volumeScale = 1);
    // Whether the source's own clip plays (a one-shot does not count).
    bool isPlaying() const;
    // The clip's current time in seconds (0 when not playing).
    double playTime() const;
    float effectiveVolume() const;  // volume x the listener's, unless ignored

    // A temporary object at `position` that plays the clip once and is destroyed when it ends.
    // Null (and a log line) when the clip is unknown.
    static GameObject* playClipAtPoint(Engine& engine, const std::string& clipName, const Vec3& position,
                                       float volume = 1);

private:
    // The clip's length; nullopt (and a log line) when it has none.
    std::optional<float> lengthOf(const std::string& clipName, bool useOwnLength) const;

    uint64_t voice_ = 0;
};

}  // namespace pb
