#pragma once
// Legacy animations: named clips, one of them the default. Playing a clip enables it from time 0
// and stops the others; an enabled clip advances by deltaTime x its speed. A clip that does not
// loop stops at its end and rewinds to 0. Setting a clip's `enabled` plays it too.
#include "engine/core/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace pb {

struct AnimationClip {
    PB_STRUCT(AnimationClip)
    std::string name;
    float length = 1;  // seconds
    bool loop = false;
    bool enabled = false;  // playing
    float speed = 1;
    float time = 0;

    static void reflect(StructBuilder<AnimationClip>& b);
};

class Animation : public Component {
    PB_COMPONENT(Animation)
public:
    std::string clip;  // the default clip
    bool playAutomatically = true;
    std::vector<AnimationClip> clips;

    static void reflect(TypeBuilder<Animation>& t);

    void start() override;
    void update() override;
    std::string validateLoaded() const override;

    // False (and a log line) for an unknown clip.
    bool play(std::string_view name);
    bool play() { return play(clip); }
    void stop();
    void stop(std::string_view name);
    bool isPlaying(std::string_view name) const;
    bool isPlaying() const;  // any clip
    AnimationClip* find(std::string_view name);
    const AnimationClip* find(std::string_view name) const;
    // Adds or replaces a clip.
    void addClip(std::string name, float length, bool loop = false);
};

}  // namespace pb
