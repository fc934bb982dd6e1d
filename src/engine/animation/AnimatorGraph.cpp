#include "engine/animation/AnimatorGraph.h"

#include "engine/scene/SceneFile.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace pb {

namespace {

using Json = nlohmann::ordered_json;

// Thrown inside the reader only; parseAnimatorGraph turns it into the error line.
struct GraphError {
    std::string where;
    std::string what;
};

[[noreturn]] void fail(const std::string& where, std::string what) { throw GraphError{where, std::move(what)}; }

std::string jsonQuoted(const std::string& s) { return Json(s).dump(); }

// Unknown keys are errors, so that a misspelt "lenght" is caught rather than ignored.
void onlyKeys(const Json& j, const std::string& where, std::initializer_list<const char*> allowed) {
    for (const auto& item : j.items()) {
        bool ok = std::any_of(allowed.begin(), allowed.end(), [&](const char* k) { return item.key() == k; });
        if (!ok) fail(where, "unknown key " + jsonQuoted(item.key()));
    }
}

const Json& objectAt(const Json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "expected an object, got " + describeJson(j));
    return j;
}

const Json& arrayAt(const Json& j, const std::string& where) {
    if (!j.is_array()) fail(where, "expected an array, got " + describeJson(j));
    return j;
}

std::string stringAt(const Json& j, const std::string& where) {
    if (!j.is_string() || j.get<std::string>().empty()) fail(where, "expected a non-empty string, got " + describeJson(j));
    return j.get<std::string>();
}

float numberAt(const Json& j, const std::string& where) {
    if (!j.is_number()) fail(where, "expected a number, got " + describeJson(j));
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e9) fail(where, "number out of range: " + describeJson(j));
    return static_cast<float>(d);
}

bool boolAt(const Json& j, const std::string& where) {
    if (!j.is_boolean()) fail(where, "expected true or false, got " + describeJson(j));
    return j.get<bool>();
}

Vec3 vecAt(const Json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 3 || !std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); }))
        fail(where, "expected a vector [x, y, z], got " + describeJson(j));
    return Vec3(numberAt(j[0], where), numberAt(j[1], where), numberAt(j[2], where));
}

RootMotion readRootMotion(const Json& j, const std::string& where, float length) {
    objectAt(j, where);
    onlyKeys(j, where, {"velocity", "keys"});
    RootMotion m;
    if (j.contains("velocity") == j.contains("keys")) fail(where, "give either \"velocity\" or \"keys\"");
    if (j.contains("velocity")) {
        m.velocity = vecAt(j["velocity"], where + ".velocity");
        return m;
    }
    const Json& keys = arrayAt(j["keys"], where + ".keys");
    if (keys.empty()) fail(where + ".keys", "expected at least one key [time, [x, y, z]]");
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string at = where + ".keys[" + std::to_string(i) + "]";
        const Json& k = keys[i];
        if (!k.is_array() || k.size() != 2) fail(at, "expected [time, [x, y, z]], got " + describeJson(k));
        float t = numberAt(k[0], at);
        if (t < 0 || t > length) fail(at, "time must lie within 0.." + fmt::format("{}", length) + ", got " + describeJson(k[0]));
        if (!m.keys.empty() && t <= m.keys.back().first) fail(at, "times must increase");
        m.keys.emplace_back(t, vecAt(k[1], at));
    }
    return m;
}

AnimatorState readState(const Json& j, const std::string& where) {
    objectAt(j, where);
    onlyKeys(j, where, {"name", "length", "loop", "rootMotion"});
    AnimatorState s;
    if (!j.contains("name")) fail(where, "missing \"name\"");
    s.name = stringAt(j["name"], where + ".name");
    if (j.contains("length")) s.length = numberAt(j["length"], where + ".length");
    if (!(s.length > 0)) fail(where + ".length", "must be above 0, got " + describeJson(j["length"]));
    if (j.contains("loop")) s.loop = boolAt(j["loop"], where + ".loop");
    if (j.contains("rootMotion")) s.rootMotion = readRootMotion(j["rootMotion"], where + ".rootMotion", s.length);
    return s;
}

int stateRef(const AnimatorLayer& layer, const Json& j, const std::string& where) {
    std::string name = stringAt(j, where);
    int i = layer.stateIndex(name);
    if (i < 0) fail(where, "unknown state " + jsonQuoted(name) + " in layer " + jsonQuoted(layer.name));
    return i;
}

AnimatorTransition readTransition(const Json& j, const std::string& where, const AnimatorLayer& layer,
                                  const AnimatorGraph& graph) {
    objectAt(j, where);
    onlyKeys(j, where, {"from", "to", "when", "exitTime", "fade"});
    AnimatorTransition t;
    if (!j.contains("from")) fail(where, "missing \"from\" (a state or \"any\")");
    if (!j.contains("to")) fail(where, "missing \"to\"");
    t.from = j["from"] == "any" ? -1 : stateRef(layer, j["from"], where + ".from");
    t.to = stateRef(layer, j["to"], where + ".to");
    if (j.contains("when")) {
        const Json& when = objectAt(j["when"], where + ".when");
        for (const auto& item : when.items()) {
            int p = graph.parameterIndex(item.key());
            if (p < 0) fail(where + ".when", "unknown parameter " + jsonQuoted(item.key()));
            t.conditions.push_back({p, boolAt(item.value(), where + ".when." + item.key())});
        }
    }
    if (j.contains("exitTime")) {
        t.exitTime = numberAt(j["exitTime"], where + ".exitTime");
        if (*t.exitTime < 0) fail(where + ".exitTime", "must not be negative");
    }
    if (j.contains("fade")) {
        t.fade = numberAt(j["fade"], where + ".fade");
        if (t.fade < 0) fail(where + ".fade", "must not be negative");
    }
    // Without either it would fire every frame.
    if (t.conditions.empty() && !t.exitTime) fail(where, "needs a \"when\" condition or an \"exitTime\"");
    return t;
}

AnimatorLayer readLayer(const Json& j, const std::string& where, const AnimatorGraph& graph) {
    objectAt(j, where);
    onlyKeys(j, where, {"name", "default", "states", "transitions"});
    AnimatorLayer layer;
    layer.name = j.contains("name") ? stringAt(j["name"], where + ".name") : "Layer";
    if (!j.contains("states")) fail(where, "missing \"states\"");
    const Json& states = arrayAt(j["states"], where + ".states");
    if (states.empty()) fail(where + ".states", "a layer needs at least one state");
    for (size_t i = 0; i < states.size(); ++i) {
        std::string at = where + ".states[" + std::to_string(i) + "]";
        AnimatorState s = readState(states[i], at);
        if (layer.stateIndex(s.name) >= 0) fail(at + ".name", "state " + jsonQuoted(s.name) + " appears twice");
        layer.states.push_back(std::move(s));
    }
    if (j.contains("default")) layer.defaultState = stateRef(layer, j["default"], where + ".default");
    if (j.contains("transitions")) {
        const Json& ts = arrayAt(j["transitions"], where + ".transitions");
        for (size_t i = 0; i < ts.size(); ++i)
            layer.transitions.push_back(readTransition(ts[i], where + ".transitions[" + std::to_string(i) + "]", layer, graph));
    }
    return layer;
}

}  // namespace

Vec3 RootMotion::offsetAt(float t) const {
    if (velocity) return *velocity * t;
    if (keys.empty()) return Vec3(0);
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

Vec3 AnimatorState::displacement(double t) const {
    if (rootMotion.empty() || t <= 0) return Vec3(0);
    if (!loop) return rootMotion.offsetAt(static_cast<float>(std::min<double>(t, length)));
    double cycles = std::floor(t / length);
    float rest = static_cast<float>(t - cycles * length);
    return rootMotion.offsetAt(length) * static_cast<float>(cycles) + rootMotion.offsetAt(rest);
}

int AnimatorLayer::stateIndex(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

int AnimatorGraph::parameterIndex(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

bool parseAnimatorGraph(std::string_view text, const std::string& fileLabel, AnimatorGraph& out, std::string& error) {
    Json j;
    if (!parseJsonText(text, fileLabel, j, error)) return false;
    try {
        objectAt(j, "top level");
        onlyKeys(j, "top level", {"parameters", "layers"});
        AnimatorGraph g;
        if (j.contains("parameters")) {
            const Json& ps = objectAt(j["parameters"], "parameters");
            for (const auto& item : ps.items())
                g.parameters.push_back({item.key(), boolAt(item.value(), "parameters." + item.key())});
        }
        if (!j.contains("layers")) fail("top level", "missing \"layers\"");
        const Json& layers = arrayAt(j["layers"], "layers");
        if (layers.empty()) fail("layers", "a graph needs at least one layer");
        for (size_t i = 0; i < layers.size(); ++i)
            g.layers.push_back(readLayer(layers[i], "layers[" + std::to_string(i) + "]", g));
        g.name = std::move(out.name);
        out = std::move(g);
        return true;
    } catch (const GraphError& e) {
        error = fileLabel + ": " + e.where + ": " + e.what;
        return false;
    }
}

}  // namespace pb
