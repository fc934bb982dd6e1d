/*
 * Keeps the playback clock of a set of named clips; it computes no poses. All state sits in the
 * clips themselves, as an enabled flag and a time: play rewinds every clip and enables one, update
 * moves the enabled ones forward each frame, and stop disables and rewinds. Clips are looked up by
 * name, which is why loaded data is checked for empty and repeated names.
 */
#include "engine/animation/Animation.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace pb {

PB_REGISTER(Animation);

namespace {
// Clip times are floats; this is far below a frame yet above their rounding over a few seconds.
constexpr double kTimeEpsilon = 1e-4;
}

void AnimationClip::reflect(StructBuilder<AnimationClip>& b) {
    b.member("name", &AnimationClip::name)
        .member("length", &AnimationClip::length)
        .member("loop", &AnimationClip::loop)
        .member("enabled", &AnimationClip::enabled)
        .member("speed", &AnimationClip::speed)
        .member("time", &AnimationClip::time);
}

void Animation::reflect(TypeBuilder<Animation>& t) {
    // The "play" operation treats an empty name as a request for the default clip.
    t.field("clip", &Animation::clip)
        .field("playAutomatically", &Animation::playAutomatically)
        .field("clips", &Animation::clips)
        .op("play", [](Animation& a, std::string_view name) { a.play(name.empty() ? std::string_view(a.clip) : name); })
        .op("stop", [](Animation& a) { a.stop(); });
}

// Returns an empty string when the data is valid, otherwise a message for the first problem found.
std::string Animation::validateLoaded() const {
    for (size_t i = 0; i < clips.size(); ++i) {
        const AnimationClip& c = clips[i];
        std::string at = "clips[" + std::to_string(i) + "]";
        if (c.name.empty()) return at + ": a clip needs a name";
        // Written as a negated comparison so that NaN is rejected too.
        if (!(c.length > 0)) return at + ": length must be above 0";
        for (size_t j = 0; j < i; ++j)
            if (clips[j].name == c.name) return at + ": clip \"" + c.name + "\" appears twice";
    }
    if (!clip.empty() && !find(clip)) return "default clip \"" + clip + "\" is not one of the clips";
    return {};
}

// The first match wins. The pointer refers into clips, so do not keep it across addClip, which may
// grow the container.
AnimationClip* Animation::find(std::string_view name) {
    for (AnimationClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

const AnimationClip* Animation::find(std::string_view name) const { return const_cast<Animation*>(this)->find(name); }

void Animation::addClip(std::string name, float length, bool loop) {
    AnimationClip c;
    c.name = std::move(name);
    c.length = length;
    c.loop = loop;
    // Replacing overwrites the whole clip, including its enabled flag and time, so a clip that was
    // playing does not carry on from where it was.
    if (AnimationClip* old = find(c.name)) *old = std::move(c);
    else clips.push_back(std::move(c));
}

void Animation::start() {
    // A clip that is already enabled by now is left alone, as play would rewind it.
    if (playAutomatically && !clip.empty() && !isPlaying()) play();
}

bool Animation::play(std::string_view name) {
    // The lookup comes before the reset, so an unknown name leaves the current playback untouched.
    AnimationClip* target = find(name);
    if (!target) {
        logf("animation {}: no clip \"{}\"", gameObject()->path(), name);
        return false;
    }
    for (AnimationClip& c : clips) {
        c.enabled = false;
        c.time = 0;
    }
    target->enabled = true;
    return true;
}

void Animation::stop() {
    for (AnimationClip& c : clips) {
        c.enabled = false;
        c.time = 0;
    }
}

void Animation::stop(std::string_view name) {
    if (AnimationClip* c = find(name)) {
        c->enabled = false;
        c->time = 0;
    }
}

bool Animation::isPlaying(std::string_view name) const {
    const AnimationClip* c = find(name);
    return c && c->enabled;
}

bool Animation::isPlaying() const {
    return std::any_of(clips.begin(), clips.end(), [](const AnimationClip& c) { return c.enabled; });
}

void Animation::update() {
    const double dt = engine().time().deltaTime;
    for (AnimationClip& c : clips) {
        if (!c.enabled) continue;
        double t = c.time + dt * c.speed;
        if (c.loop) {
            // Wraps by remainder, so a long frame may skip several loops: with length 2, t = 5.5
            // becomes 1.5. A zero length is skipped because fmod would give NaN.
            if (c.length > 0) t = std::fmod(t, static_cast<double>(c.length));
            // fmod keeps the sign, so a clip played backwards needs this: with length 2, -0.5
            // becomes 1.5.
            if (t < 0) t += c.length;
        } else if (t + kTimeEpsilon >= c.length || t < 0) {
            // A finished clip goes back to 0 and does not hold its last time. With length 1, t =
            // 0.99995 already counts as the end, which saves an extra frame caused by rounding.
            c.enabled = false;
            t = 0;
        }
        c.time = static_cast<float>(t);
    }
}

}  // namespace pb
