#pragma once
// An animator graph as read from data/animators/NAME.json: bool parameters, and layers of states
// joined by transitions. Pure data and a pure reader, so graphs are checked once and shared.
//
//   { "parameters": { "move": false },
//     "layers": [ { "name": "Base", "default": "idle",
//       "states": [ { "name": "idle", "length": 1, "loop": true },
//                   { "name": "walk", "length": 0.8, "loop": true, "rootMotion": { "velocity": [0, 0, 1.5] } } ],
//       "transitions": [ { "from": "idle", "to": "walk", "when": { "move": true }, "fade": 0.1 },
//                        { "from": "any", "to": "idle", "when": { "move": false }, "exitTime": 1 } ] } ] }
//
// A state may also pose the parts below its object: "tracks" maps a relative path ("Model/Head")
// to keys per channel, each [time, [x, y, z]]:
//   "tracks": { "Model/Tail": { "rotation": [[0, [0, -30, 0]], [0.5, [0, 30, 0]]] } }
// position keys are offsets added to the part's rest position, rotation keys Euler degrees turned
// after its rest rotation, scale keys factors on its rest scale. Between keys the value eases in
// and out; a looping state runs from its last key back to its first across the loop.
//
// "sounds" lists [time, "clip"] pairs: each clip plays once as the state's time passes it (in
// every loop of a looping state), through the object's audio source: footfalls, a jump's spring.
#include "engine/core/Math.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pb {

// Displacement of the root over a state's own time, in the object's local frame (z forward).
// Either a constant velocity, or position keys (time, offset from the state's start) joined by
// straight lines; a looping state repeats its whole cycle's displacement every loop.
struct RootMotion {
    std::optional<Vec3> velocity;
    std::vector<std::pair<float, Vec3>> keys;  // ascending times
    bool empty() const { return !velocity && keys.empty(); }
    Vec3 offsetAt(float t) const;  // t within 0..length
};

// Keys of one channel of a pose track, at ascending times within the state's length.
using PoseKeys = std::vector<std::pair<float, Vec3>>;

struct PoseTrack {
    std::string path;  // below the animator's object
    PoseKeys position, rotation, scale;
};

struct AnimatorState {
    std::string name;
    float length = 1;  // seconds, above 0
    bool loop = false;
    RootMotion rootMotion;
    std::vector<PoseTrack> tracks;                      // sorted by path
    std::vector<std::pair<float, std::string>> sounds;  // ascending times
    // Calls `play` for every sound whose time lies in [from, to) of the state's own time.
    template <class F>
    void soundsBetween(double from, double to, F&& play) const;
    // The value of one channel at `t` seconds of this state; `rest` when it has no keys.
    Vec3 sample(const PoseKeys& keys, double t, const Vec3& rest) const;
    const PoseTrack* track(std::string_view path) const;
    // Offset of the root after `t` seconds of this state (t may pass several loops).
    Vec3 displacement(double t) const;
};

template <class F>
void AnimatorState::soundsBetween(double from, double to, F&& play) const {
    if (sounds.empty() || !(to > from)) return;
    if (!loop) {
        for (const auto& [t, clip] : sounds)
            if (t >= from && t < to) play(clip);
        return;
    }
    double cycle = std::floor(from / length);
    for (double base = cycle * length; base < to; base += length)
        for (const auto& [t, clip] : sounds)
            if (base + t >= from && base + t < to) play(clip);
}

struct AnimatorCondition {
    int parameter = 0;  // index into AnimatorGraph::parameters
    bool value = true;
};

struct AnimatorTransition {
    int from = -1;  // state index; -1 for "any"
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    std::optional<float> exitTime;  // normalized time of `from` that must have been reached
    float fade = 0;                 // cross-fade seconds
};

struct AnimatorLayer {
    std::string name;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int stateIndex(std::string_view n) const;  // -1 when there is none
};

struct AnimatorParameter {
    std::string name;
    bool defaultValue = false;
};

struct AnimatorGraph {
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;  // at least one
    int parameterIndex(std::string_view n) const;
};

// Reads a graph. Errors are one line: "LABEL: layers[0].transitions[1].to: unknown state \"rn\"".
bool parseAnimatorGraph(std::string_view json, const std::string& fileLabel, AnimatorGraph& out, std::string& error);

}  // namespace pb
