/*
 * Parses animator graphs from JSON and answers questions about them by time. The readers work top
 * down, from graph to layer to state and transition, and turn names into indices as they go, so
 * parameters are read before layers and states before the transitions that name them. They also
 * establish what the samplers take for granted: lengths above 0, key times that increase within
 * the length, and tracks sorted by path. The samplers check none of this again, so a graph built
 * another way must keep the same rules.
 */
#include "engine/animation/AnimatorGraph.h"

#include "engine/core/DataReader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace pb {

namespace {

// Bounds every number of a graph: far beyond any sensible value, and safe to multiply.
constexpr double kMaxNumber = 1e9;

// The range is checked on the double, before it is narrowed to float.
float numberAt(const DataReader& r, const Json& j, const std::string& where) {
    return static_cast<float>(r.number(j, where, -kMaxNumber, kMaxNumber));
}

// The vector read takes no bounds, so the limit is applied here to each component.
Vec3 vecAt(const DataReader& r, const Json& j, const std::string& where) {
    Vec3 v = r.vec3(j, where);
    for (int i = 0; i < 3; ++i)
        if (std::fabs(v[i]) > kMaxNumber) r.expected(where, "a vector [x, y, z] of numbers up to 1e9", j);
    return v;
}

// Returns at least one key, with times rising strictly inside 0..length. The checks that fail are
// expected not to return: the code after them uses the value as valid.
PoseKeys readKeys(const DataReader& r, const Json& j, const std::string& where, float length) {
    const Json& keys = r.array(j, where);
    if (keys.empty()) r.fail(where, "expected at least one key [time, [x, y, z]]");
    PoseKeys out;
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string at = where + "[" + std::to_string(i) + "]";
        const Json& k = keys[i];
        if (!k.is_array() || k.size() != 2) r.expected(at, "[time, [x, y, z]]", k);
        float t = numberAt(r, k[0], at);
        if (t < 0 || t > length)
            r.fail(at, "time must lie within 0.." + fmt::format("{}", length) + ", got " + describeJson(k[0]));
        // Compared as floats, after rounding, so equal times cannot slip through; the samplers
        // divide by the gap between neighbouring keys.
        if (!out.empty() && t <= out.back().first) r.fail(at, "times must increase");
        out.emplace_back(t, vecAt(r, k[1], at));
    }
    return out;
}

// The object's keys are the part paths, relative to the animated object, hence no slash at either
// end. A track must have at least one channel; those left out stay empty and sample as rest.
std::vector<PoseTrack> readTracks(const DataReader& r, const Json& j, const std::string& where, float length) {
    const Json& tracks = r.object(j, where);
    std::vector<PoseTrack> out;
    for (const auto& item : tracks.items()) {
        std::string at = where + "." + item.key();
        PoseTrack t;
        t.path = item.key();
        if (t.path.empty() || t.path.front() == '/' || t.path.back() == '/')
            r.fail(at, "a track names a part below the object, as \"Model/Head\"");
        const Json& channels = r.object(item.value(), at);
        r.onlyKeys(channels, at, {"position", "rotation", "scale"});
        if (channels.empty()) r.fail(at, "give \"position\", \"rotation\" or \"scale\" keys");
        if (channels.contains("position")) t.position = readKeys(r, channels["position"], at + ".position", length);
        if (channels.contains("rotation")) t.rotation = readKeys(r, channels["rotation"], at + ".rotation", length);
        if (channels.contains("scale")) t.scale = readKeys(r, channels["scale"], at + ".scale", length);
        out.push_back(std::move(t));
    }
    // AnimatorState::track finds a path by binary search and would miss tracks in any other order.
    std::sort(out.begin(), out.end(), [](const PoseTrack& a, const PoseTrack& b) { return a.path < b.path; });
    return out;
}

RootMotion readRootMotion(const DataReader& r, const Json& j, const std::string& where, float length) {
    r.onlyKeys(j, where, {"velocity", "keys"});
    RootMotion m;
    // The two tests are equal when both keys are given and when neither is, so one comparison
    // refuses both cases.
    if (j.contains("velocity") == j.contains("keys")) r.fail(where, "give either \"velocity\" or \"keys\"");
    if (j.contains("velocity")) {
        m.velocity = vecAt(r, j["velocity"], where + ".velocity");
        return m;
    }
    m.keys = readKeys(r, j["keys"], where + ".keys", length);
    return m;
}

// Length is settled before root motion, tracks and sounds, since their times are checked against
// it.
AnimatorState readState(const DataReader& r, const Json& j, const std::string& where) {
    r.onlyKeys(j, where, {"name", "length", "loop", "rootMotion", "tracks", "sounds"});
    AnimatorState s;
    if (!j.contains("name")) r.fail(where, "missing \"name\"");
    s.name = r.name(j["name"], where + ".name");
    if (j.contains("length")) s.length = numberAt(r, j["length"], where + ".length");
    // Tested on the float, so a tiny positive number that rounds to 0 is refused as well. Looping
    // and normalized time both divide by the length.
    if (!(s.length > 0)) r.fail(where + ".length", "must be above 0, got " + describeJson(j["length"]));
    if (j.contains("loop")) s.loop = r.boolean(j["loop"], where + ".loop");
    if (j.contains("rootMotion")) s.rootMotion = readRootMotion(r, j["rootMotion"], where + ".rootMotion", s.length);
    if (j.contains("tracks")) s.tracks = readTracks(r, j["tracks"], where + ".tracks", s.length);
    if (j.contains("sounds")) {
        const Json& sounds = r.array(j["sounds"], where + ".sounds");
        for (size_t i = 0; i < sounds.size(); ++i) {
            std::string at = where + ".sounds[" + std::to_string(i) + "]";
            const Json& k = sounds[i];
            if (!k.is_array() || k.size() != 2) r.expected(at, "[time, \"clip\"]", k);
            float t = numberAt(r, k[0], at);
            // Unlike pose keys, a sound may not sit exactly at the length: in a loop that moment
            // is already time 0 of the next round. Equal times are allowed, so two clips can start
            // together.
            if (t < 0 || t >= s.length)
                r.fail(at, "time must lie within 0 and below " + fmt::format("{}", s.length) + ", got " +
                               describeJson(k[0]));
            if (!s.sounds.empty() && t < s.sounds.back().first) r.fail(at, "times must not decrease");
            s.sounds.emplace_back(t, r.name(k[1], at));
        }
    }
    return s;
}

// Resolves a name to its index, which stays valid because states are only appended while a layer
// is read. The layer must already hold its states.
int stateRef(const DataReader& r, const AnimatorLayer& layer, const Json& j, const std::string& where) {
    const std::string& name = r.name(j, where);
    int i = layer.stateIndex(name);
    if (i < 0) r.fail(where, "unknown state " + quoteText(name) + " in layer " + quoteText(layer.name));
    return i;
}

// The graph passed in is still being built; only its parameters are used here, and they are
// complete by then.
AnimatorTransition readTransition(const DataReader& r, const Json& j, const std::string& where,
                                  const AnimatorLayer& layer, const AnimatorGraph& graph) {
    r.onlyKeys(j, where, {"from", "to", "when", "exitTime", "fade"});
    AnimatorTransition t;
    if (!j.contains("from")) r.fail(where, "missing \"from\" (a state or \"any\")");
    if (!j.contains("to")) r.fail(where, "missing \"to\"");
    // The word is tested before any lookup, so a state that is itself called "any" cannot be named
    // as a source.
    t.from = j["from"] == "any" ? -1 : stateRef(r, layer, j["from"], where + ".from");
    t.to = stateRef(r, layer, j["to"], where + ".to");
    if (j.contains("when")) {
        const Json& when = r.object(j["when"], where + ".when");
        for (const auto& item : when.items()) {
            int p = graph.parameterIndex(item.key());
            if (p < 0) r.fail(where + ".when", "unknown parameter " + quoteText(item.key()));
            t.conditions.push_back({p, r.boolean(item.value(), where + ".when." + item.key())});
        }
    }
    if (j.contains("exitTime")) {
        t.exitTime = numberAt(r, j["exitTime"], where + ".exitTime");
        if (*t.exitTime < 0) r.fail(where + ".exitTime", "must not be negative");
    }
    if (j.contains("fade")) {
        t.fade = numberAt(r, j["fade"], where + ".fade");
        if (t.fade < 0) r.fail(where + ".fade", "must not be negative");
    }
    // Without either it would fire every frame.
    if (t.conditions.empty() && !t.exitTime) r.fail(where, "needs a \"when\" condition or an \"exitTime\"");
    return t;
}

// Reads all states before the default and the transitions, so a transition may lead to a state
// listed later.
AnimatorLayer readLayer(const DataReader& r, const Json& j, const std::string& where, const AnimatorGraph& graph) {
    r.onlyKeys(j, where, {"name", "default", "states", "transitions"});
    AnimatorLayer layer;
    layer.name = j.contains("name") ? r.name(j["name"], where + ".name") : "Layer";
    if (!j.contains("states")) r.fail(where, "missing \"states\"");
    const Json& states = r.array(j["states"], where + ".states");
    if (states.empty()) r.fail(where + ".states", "a layer needs at least one state");
    for (size_t i = 0; i < states.size(); ++i) {
        std::string at = DataReader::at(where + ".states", i);
        AnimatorState s = readState(r, states[i], at);
        // Checked before the state is added, otherwise it would find itself. Unique names matter
        // because lookups return the first match.
        if (layer.stateIndex(s.name) >= 0) r.fail(at + ".name", "state " + quoteText(s.name) + " appears twice");
        layer.states.push_back(std::move(s));
    }
    if (j.contains("default")) layer.defaultState = stateRef(r, layer, j["default"], where + ".default");
    if (j.contains("transitions")) {
        const Json& ts = r.array(j["transitions"], where + ".transitions");
        for (size_t i = 0; i < ts.size(); ++i)
            layer.transitions.push_back(
                readTransition(r, ts[i], DataReader::at(where + ".transitions", i), layer, graph));
    }
    return layer;
}

}  // namespace

// Offset from the state's start, for a time within one length. Keys are joined by straight lines,
// without the easing used for poses, and the last key's value holds after it.
Vec3 RootMotion::offsetAt(float t) const {
    if (velocity) return *velocity * t;
    if (keys.empty()) return Vec3(0);
    // Motion before the first key grows from zero at time 0: with a first key of [0.5, [0, 0, 1]],
    // time 0.25 gives z = 0.5. A first key at 0 is returned as it is, which avoids dividing by 0.
    if (t <= keys.front().first) return keys.front().second * (keys.front().first > 0 ? t / keys.front().first : 1.0f);
    for (size_t i = 1; i < keys.size(); ++i) {
        const auto& [t1, p1] = keys[i];
        if (t <= t1) {
            const auto& [t0, p0] = keys[i - 1];
            return p0 + (p1 - p0) * ((t - t0) / (t1 - t0));
        }
    }
    return keys.back().second;
}

// Total root motion since the state was entered, for an unwrapped time. A state that does not loop
// stops moving at its length, as the time is capped there.
Vec3 AnimatorState::displacement(double t) const {
    if (rootMotion.empty() || t <= 0) return Vec3(0);
    if (!loop) return rootMotion.offsetAt(static_cast<float>(std::min<double>(t, length)));
    // Whole rounds add the full offset each, and the remainder adds its part. With length 2, an
    // offset of z = 3 per round and t = 5, two rounds give 6 and offsetAt(1) is added, so motion
    // carries on over the wrap.
    double cycles = std::floor(t / length);
    float rest = static_cast<float>(t - cycles * length);
    return rootMotion.offsetAt(length) * static_cast<float>(cycles) + rootMotion.offsetAt(rest);
}

namespace {
// Eases between two keys: no jolt where the motion turns at a key.
Vec3 ease(const Vec3& a, const Vec3& b, double u) {
    u = std::clamp(u, 0.0, 1.0);
    return a + (b - a) * static_cast<float>(u * u * (3 - 2 * u));
}
}  // namespace

// Samples one channel at any time, with the given rest value when it has no keys. Each component
// is eased on its own, so rotation keys going from 350 to 10 pass through 180, not through 0.
Vec3 AnimatorState::sample(const PoseKeys& keys, double t, const Vec3& rest) const {
    if (keys.empty()) return rest;
    if (loop) {
        t = std::fmod(t, static_cast<double>(length));
        if (t < 0) t += length;
    } else {
        t = std::clamp(t, 0.0, static_cast<double>(length));
    }
    const auto& first = keys.front();
    const auto& last = keys.back();
    if (t < first.first || t > last.first) {
        // Outside the keys, a state that does not loop holds the nearest one; a single key gives
        // its value at all times.
        if (!loop || keys.size() == 1) return t < first.first ? first.second : last.second;
        // Across the loop: from the last key to the first one, a length later.
        double span = static_cast<double>(first.first) + length - last.first;
        // Time passed since the last key, also when the clock has already wrapped. With length 2
        // and keys at 0.5 and 1.5 the span is 1: t = 1.75 gives 0.25 and t = 0.25 gives 0.75.
        double since = t > last.first ? t - last.first : t + length - last.first;
        return span > 0 ? ease(last.second, first.second, since / span) : first.second;
    }
    for (size_t i = 1; i < keys.size(); ++i) {
        const auto& [t1, v1] = keys[i];
        if (t <= t1) {
            const auto& [t0, v0] = keys[i - 1];
            return ease(v0, v1, (t - t0) / (t1 - t0));
        }
    }
    return last.second;
}

// Needs tracks sorted by path. The pointer refers into that vector and is null when the state does
// not move the part.
const PoseTrack* AnimatorState::track(std::string_view path) const {
    auto it = std::lower_bound(tracks.begin(), tracks.end(), path,
                               [](const PoseTrack& t, std::string_view p) { return t.path < p; });
    return it != tracks.end() && it->path == path ? &*it : nullptr;
}

int AnimatorLayer::stateIndex(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// The result also indexes an Animator's list of parameter values, which is filled in this same
// order.
int AnimatorGraph::parameterIndex(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

// Builds into a local graph, so out keeps its old contents when parsing fails and error says why.
bool parseAnimatorGraph(std::string_view text, const std::string& fileLabel, AnimatorGraph& out, std::string& error) {
    AnimatorGraph g;
    bool ok = readData(text, fileLabel, error, [&](const DataReader& r, const Json& j) {
        r.onlyKeys(j, "top level", {"parameters", "layers"});
        if (j.contains("parameters")) {
            const Json& ps = r.object(j["parameters"], "parameters");
            for (const auto& item : ps.items())
                g.parameters.push_back({item.key(), r.boolean(item.value(), "parameters." + item.key())});
        }
        if (!j.contains("layers")) r.fail("top level", "missing \"layers\"");
        const Json& layers = r.array(j["layers"], "layers");
        if (layers.empty()) r.fail("layers", "a graph needs at least one layer");
        for (size_t i = 0; i < layers.size(); ++i)
            g.layers.push_back(readLayer(r, layers[i], DataReader::at("layers", i), g));
    });
    if (!ok) return false;
    // The text carries no name for the graph, so the one the caller put in out is carried over
    // before out is replaced.
    g.name = std::move(out.name);
    out = std::move(g);
    return true;
}

}  // namespace pb
