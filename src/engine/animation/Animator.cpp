/*
 * Runs a bound graph frame by frame: update advances each layer's clocks, gathers sounds and root
 * motion, poses the parts, then looks for a transition to take. The graph is shared and constant;
 * the clocks, parameter values and rest poses belong to this object. Public queries and commands
 * reach the graph through bind, directly or by way of layerPlay, so the first of them loads it.
 * Helpers such as pose, enterState and evaluateTransitions index straight into the bound data and
 * must run only after bind has returned true.
 */
#include "engine/animation/Animator.h"

#include "engine/animation/AnimatorLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace pb {

PB_REGISTER(Animator);

namespace {
// Slack for clocks summed from frame steps: a 0.5 s fade whose steps add up to 0.4999999 counts as
// ended instead of lasting another frame.
constexpr double kTimeEpsilon = 1e-6;
}

void Animator::reflect(TypeBuilder<Animator>& t) {
    t.field("graph", &Animator::graph)
        .field("speed", &Animator::speed)
        .field("applyRootMotion", &Animator::applyRootMotion)
        .field("rootMotionTarget", &Animator::rootMotionTarget)
        .op("play", [](Animator& a, std::string_view state) { a.play(state); })
        .op("setTrue", [](Animator& a, std::string_view name) { a.setBool(name, true); })
        .op("setFalse", [](Animator& a, std::string_view name) { a.setBool(name, false); });
}

// Makes the cached data match the current graph name, and is cheap when it already does. A new
// name resets parameters, layer clocks and rest poses together, because all of them are indexed by
// or belong to the old graph. Pointers into layers_ do not survive such a change.
bool Animator::bind() const {
    if (graph_ && boundName_ == graph) return true;
    if (graph.empty()) {
        graph_.reset();
        return false;
    }
    // A name that failed is not looked up again until another graph has been bound, which keeps a
    // bad name from logging on every frame.
    if (!graph_ && failedName_ == graph) return false;
    std::string error;
    auto g = engine().module<AnimatorLibrary>().get(graph, error);
    if (!g) {
        graph_.reset();
        failedName_ = graph;
        logf("animator {}: {}", gameObject()->path(), error);
        return false;
    }
    graph_ = std::move(g);
    boundName_ = graph;
    failedName_.clear();
    bools_.clear();
    for (const AnimatorParameter& p : graph_->parameters) bools_.push_back(p.defaultValue);
    layers_.assign(graph_->layers.size(), {});
    for (size_t i = 0; i < layers_.size(); ++i) layers_[i].state = graph_->layers[i].defaultState;
    // Collects, per layer, the union of the parts its states pose. pose walks this list rather
    // than one state's tracks, so that a part the current state leaves out is still put back at
    // rest.
    posed_.assign(graph_->layers.size(), {});
    for (size_t i = 0; i < posed_.size(); ++i) {
        std::vector<std::string>& paths = posed_[i];
        for (const AnimatorState& s : graph_->layers[i].states)
            for (const PoseTrack& t : s.tracks) paths.push_back(t.path);
        std::sort(paths.begin(), paths.end());
        paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    }
    // The parts keep the pose they have; it becomes the rest pose of the new graph.
    rest_.clear();
    return true;
}

const AnimatorGraph* Animator::graphData() const { return bind() ? graph_.get() : nullptr; }

// Returns an empty string when all is well. It asks the library directly rather than calling bind,
// so checking changes no playback state.
std::string Animator::validateLoaded() const {
    if (graph.empty()) return "no graph given (graph: a name in data/animators)";
    std::string error;
    if (!engine().module<AnimatorLibrary>().get(graph, error)) return "graph \"" + graph + "\": " + error;
    return {};
}

// Binding first means that a value set right after changing the graph name lands in the new
// graph's parameters and is not wiped by a later bind.
void Animator::setBool(std::string_view name, bool value) {
    if (!bind()) return;
    int i = graph_->parameterIndex(name);
    if (i < 0) {
        logf("animator {}: graph {} has no parameter \"{}\"", gameObject()->path(), graph_->name, name);
        return;
    }
    bools_[static_cast<size_t>(i)] = value;
}

bool Animator::getBool(std::string_view name) const {
    if (!bind()) return false;
    int i = graph_->parameterIndex(name);
    return i >= 0 && bools_[static_cast<size_t>(i)];
}

bool Animator::hasParameter(std::string_view name) const { return bind() && graph_->parameterIndex(name) >= 0; }

int Animator::layerCount() const { return bind() ? static_cast<int>(layers_.size()) : 0; }

// Null covers both a missing graph and a layer out of range; a non-null result also guarantees
// that graph_ is set, which the callers below rely on.
const Animator::LayerPlay* Animator::layerPlay(int layer) const {
    if (!bind() || layer < 0 || layer >= static_cast<int>(layers_.size())) return nullptr;
    return &layers_[static_cast<size_t>(layer)];
}

std::string Animator::currentState(int layer) const {
    const LayerPlay* l = layerPlay(layer);
    return l ? graph_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(l->state)].name : std::string();
}

std::string Animator::nextState(int layer) const {
    const LayerPlay* l = layerPlay(layer);
    if (!l || l->next < 0) return {};
    return graph_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(l->next)].name;
}

bool Animator::inTransition(int layer) const {
    const LayerPlay* l = layerPlay(layer);
    return l && l->next >= 0;
}

// The clock is not wrapped, so the result passes 1 even in a state that does not loop. The
// division relies on the parser having refused lengths of 0 or less.
float Animator::normalizedTime(int layer) const {
    const LayerPlay* l = layerPlay(layer);
    if (!l) return 0;
    return static_cast<float>(l->time /
                              graph_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(l->state)].length);
}

// Without a fade the whole record is replaced, which also drops a fade in progress. With one, the
// current state keeps its clock and runs on while the next starts from 0; update promotes it
// later.
void Animator::enterState(int layer, int state, double fade) {
    LayerPlay& l = layers_[static_cast<size_t>(layer)];
    if (fade <= 0) {
        l = LayerPlay{};
        l.state = state;
        return;
    }
    l.next = state;
    l.nextTime = 0;
    l.fade = fade;
    l.fadeElapsed = 0;
}

bool Animator::play(std::string_view state, int layer, float normalizedTime) {
    if (!crossFade(state, 0, layer)) return false;
    LayerPlay& l = layers_[static_cast<size_t>(layer)];
    // A zero fade has already made the requested state current, so its length is the right one:
    // 2.5 in a 2 s state gives a time of 5 s. Negative input starts at 0.
    l.time =
        std::max(0.0f, normalizedTime) *
        static_cast<double>(graph_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(l.state)].length);
    return true;
}

// A fade of 0 or less switches at once. The layer check comes first because it also binds the
// graph used afterwards.
bool Animator::crossFade(std::string_view state, float seconds, int layer) {
    if (!layerPlay(layer)) {
        logf("animator {}: cannot play \"{}\": {}", gameObject()->path(), state,
             graph_ ? "no layer " + std::to_string(layer) : std::string("no graph"));
        return false;
    }
    int s = graph_->layers[static_cast<size_t>(layer)].stateIndex(state);
    if (s < 0) {
        logf("animator {}: graph {} has no state \"{}\" in layer {}", gameObject()->path(), graph_->name, state, layer);
        return false;
    }
    enterState(layer, s, seconds);
    return true;
}

// Takes the first transition in file order whose conditions all hold, so order decides between
// several that are ready.
void Animator::evaluateTransitions(int layer) {
    const AnimatorLayer& g = graph_->layers[static_cast<size_t>(layer)];
    const LayerPlay& l = layers_[static_cast<size_t>(layer)];
    for (const AnimatorTransition& t : g.transitions) {
        // A from below 0 stands for any state; such a transition is skipped only where its target
        // is already current.
        if (t.from >= 0 ? t.from != l.state : t.to == l.state) continue;
        bool met = std::all_of(t.conditions.begin(), t.conditions.end(), [&](const AnimatorCondition& c) {
            return static_cast<bool>(bools_[static_cast<size_t>(c.parameter)]) == c.value;
        });
        // Exit time counts in lengths of the unwrapped clock: 1.5 in a 2 s state is met from 3 s
        // on and stays met, so a condition may come true later.
        if (met && t.exitTime)
            met = l.time / g.states[static_cast<size_t>(l.state)].length + kTimeEpsilon >= *t.exitTime;
        if (!met) continue;
        enterState(layer, t.to, t.fade);
        return;
    }
}

void Animator::update() {
    if (!bind()) return;
    const double dt = engine().time().deltaTime * std::max(0.0f, speed);
    Vec3 motion(0);
    for (size_t i = 0; i < layers_.size(); ++i) {
        const AnimatorLayer& g = graph_->layers[i];
        LayerPlay& l = layers_[i];
        const AnimatorState& current = g.states[static_cast<size_t>(l.state)];
        // Displacement is measured from the state's start, so the difference between two times is
        // this frame's motion, also across a loop's end.
        Vec3 delta = current.displacement(l.time + dt) - current.displacement(l.time);
        // A state fading out is heard no more; the one fading in is.
        if (l.next < 0) current.soundsBetween(l.time, l.time + dt, [&](const std::string& c) { playSound(c); });
        l.time += dt;
        if (l.next >= 0) {
            const AnimatorState& next = g.states[static_cast<size_t>(l.next)];
            Vec3 nextDelta = next.displacement(l.nextTime + dt) - next.displacement(l.nextTime);
            next.soundsBetween(l.nextTime, l.nextTime + dt, [&](const std::string& c) { playSound(c); });
            l.nextTime += dt;
            l.fadeElapsed += dt;
            float w = static_cast<float>(std::clamp(l.fadeElapsed / l.fade, 0.0, 1.0));
            delta = delta * (1 - w) + nextDelta * w;
            // The promoted state keeps the time it gained while fading in, so neither its pose nor
            // its motion jumps when the fade ends.
            if (l.fadeElapsed + kTimeEpsilon >= l.fade) {
                LayerPlay done;
                done.state = l.next;
                done.time = l.nextTime;
                l = done;
            }
        }
        if (i == 0) motion = delta;
        pose(static_cast<int>(i));
        // Checked after posing: a state entered here gets its first time step, pose and sounds in
        // the next update.
        if (l.next < 0) evaluateTransitions(static_cast<int>(i));
    }
    if (applyRootMotion && motion != Vec3(0)) moveRoot(motion);
}

void Animator::playSound(const std::string& clip) {
    if (auto* source = gameObject()->getComponent<AudioSource>()) source->playOneShot(clip);
}

// Writes each part from its stored rest pose plus the sampled offset, never from its present pose.
// Offsets therefore do not pile up over frames, and a later layer replaces what an earlier one
// wrote.
void Animator::pose(int layer) {
    const std::vector<std::string>& paths = posed_[static_cast<size_t>(layer)];
    if (paths.empty()) return;
    const AnimatorLayer& g = graph_->layers[static_cast<size_t>(layer)];
    const LayerPlay& l = layers_[static_cast<size_t>(layer)];
    const AnimatorState& current = g.states[static_cast<size_t>(l.state)];
    const AnimatorState* next = l.next >= 0 ? &g.states[static_cast<size_t>(l.next)] : nullptr;
    const float w = next ? static_cast<float>(std::clamp(l.fadeElapsed / l.fade, 0.0, 1.0)) : 0.0f;
    struct Offset {
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1};
    };
    // Defaults are neutral (no shift, no turn, scale 1), so a missing track or channel yields the
    // rest pose.
    auto offsetOf = [](const AnimatorState& s, const std::string& path, double time) {
        Offset o;
        if (const PoseTrack* t = s.track(path)) {
            o.position = s.sample(t->position, time, Vec3(0));
            o.rotation = quatFromEuler(s.sample(t->rotation, time, Vec3(0)));
            o.scale = s.sample(t->scale, time, Vec3(1));
        }
        return o;
    };
    for (const std::string& path : paths) {
        Transform* part = transform().find(path);
        if (!part) continue;
        auto it = rest_.find(path);
        // The rest pose is taken once per path, before the first write to that part, and shared by
        // all layers. Taking it after a write would build the offset into it.
        if (it == rest_.end())
            it = rest_.emplace(path, Rest{part->localPosition(), part->localRotation(), part->localScale()}).first;
        const Rest& rest = it->second;
        Offset o = offsetOf(current, path, l.time);
        if (next) {
            Offset n = offsetOf(*next, path, l.nextTime);
            o.position = glm::mix(o.position, n.position, w);
            o.rotation = glm::slerp(o.rotation, n.rotation, w);
            o.scale = glm::mix(o.scale, n.scale, w);
        }
        part->setLocalPosition(rest.position + o.position);
        // The offset stands on the right, so it turns the part about its own rest axes.
        part->setLocalRotation(rest.rotation * o.rotation);
        part->setLocalScale(rest.scale * o.scale);
    }
}

// Turns the delta by the object's world rotation but does not scale it.
void Animator::moveRoot(const Vec3& localDelta) {
    Vec3 world = transform().rotation() * localDelta;
    if (!rootMotionTarget.empty()) {
        if (Component* mover = gameObject()->getComponent(rootMotionTarget)) {
            // Returning here keeps the same motion from being applied again to the transform
            // below.
            mover->call("move", Value(world));
            return;
        }
    }
    transform().setPosition(transform().position() + world);
}

}  // namespace pb
